/*
 * Keeps a most-recently-used list of text lines in memory and mirrors it to one file. The
 * constructor loads the file once; Add and Delete change the in-memory list and then rewrite the
 * whole file through Save. Add finds an existing copy of the line through IndexOfLine, which
 * ignores letter case, then trims the list either to a total count or, through LineExtension, to a
 * count per extension.
 */
#include "app/UMRUListFileStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/UAppConfig.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TMRUListFileStore::TMRUListFileStore(const std::string& fileName, int maxCount, bool limitTotal)
    : FileNameValue(fileName), MaxCountValue(maxCount), LimitTotalValue(limitTotal) {
    struct stat st {};
    // A missing file leaves the list empty instead of handing LoadFromFile a path that does not
    // exist.
    if (stat(fileName.c_str(), &st) == 0) LinesValue.LoadFromFile(fileName);
}

std::string TMRUListFileStore::LineExtension(std::string_view line) {
    const size_t dot = line.rfind('.');
    if (dot == std::string_view::npos) return std::string();
    // A separator after the last dot means the dot belongs to a folder name, so "dir.v2/file" has
    // no extension, while "a.TXT" gives ".TXT".
    if (line.find_first_of("\\/:", dot + 1) != std::string_view::npos) return std::string();
    return std::string(line.substr(dot));
}

int TMRUListFileStore::IndexOfLine(std::string_view line) const {
    for (size_t i = 0; i < LinesValue.Count(); ++i)
        if (SameText(LinesValue[i], line)) return static_cast<int>(i);
    return -1;
}

bool TMRUListFileStore::Contains(std::string_view line) const { return IndexOfLine(line) >= 0; }

void TMRUListFileStore::Add(const std::string& line) {
    const int existing = IndexOfLine(line);
    if (existing >= 0) LinesValue.Delete(static_cast<size_t>(existing));
    LinesValue.Insert(0, line);
    if (LimitTotalValue) {
        // One call removes at most one line, the last and therefore oldest one.
        if (LinesValue.Count() > static_cast<size_t>(std::max(MaxCountValue, 0)))
            LinesValue.Delete(LinesValue.Count() - 1);
    } else {
        const std::string ext = LineExtension(line);
        int sameExt = 0;
        int oldest = -1;
        for (size_t i = 0; i < LinesValue.Count(); ++i)
            if (LineExtension(LinesValue[i]) == ext) {
                ++sameExt;
                oldest = static_cast<int>(i);
            }
        // Example with MaxCount 2: lines a.txt, b.txt and c.txt after the insert give sameExt 3
        // and oldest 2, so c.txt is dropped. Lines of other extensions are never counted.
        if (sameExt > MaxCountValue) LinesValue.Delete(static_cast<size_t>(oldest));
    }
    Save();
}

void TMRUListFileStore::Delete(size_t i) {
    LinesValue.Delete(i);
    Save();
}

void TMRUListFileStore::Save() const {
    // The lists live in the configuration folder, which the first change of a fresh profile creates
    // with its private permissions.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(FileNameValue).parent_path();
    std::error_code ec;
    // Appending "" gives the folder a trailing separator so it compares with the configuration
    // path. Only the configuration folder is created here; any other missing folder is left alone.
    if (!folder.empty() && !fs::exists(folder, ec) &&
        fs::path(GetAppConfigPath("Quorlix")).lexically_normal() == (folder / "").lexically_normal())
        ForceAppConfigPath();
    LinesValue.SaveToFile(FileNameValue);  // every line followed by CR LF
}

}  // namespace quorlix
