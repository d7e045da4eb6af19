/*
 * Scan resets the results, gives the folder exactly one trailing slash and hands it to ScanFolder,
 * which adds matching files, tracks FirstFile and AllNumeric and then descends into sub-folders in
 * sorted order. When every name is a whole number, Scan re-sorts the collected paths by that
 * number. ListFolderFiles and CompareNumericFileNames reuse the same numeric reading of names.
 */
#include "app/UFolderScanner.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/UStringUtils.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

bool IsWholeNumber(std::string_view text, int64_t& value) {
    // At most 18 digits keeps the value below the int64 limit of 19 digits, so StrToInt64 cannot
    // overflow; empty names and names with signs or spaces are not whole numbers.
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = StrToInt64(text);
    return true;
}

int64_t NumericName(const std::string& fileName) {
    int64_t value = 0;
    // A name that is not a whole number counts as 0.
    IsWholeNumber(ExtractFileNameNoExt(fileName), value);
    return value;
}

}  // namespace

void TFolderScanner::Scan() {
    Files.Clear();
    FileCount = 0;
    FirstFile.clear();
    AllNumeric = true;
    std::string folder = Folder;
    if (!EndsStr("/", folder)) folder += "/";
    while (RightText(folder, 2) == "//") folder = RemoveRightChars(folder, 1);
    ScanFolder(folder, ExtractFileExt(Mask));
    if (AllNumeric && Files.Count() > 1) {
        std::vector<std::string> lines = Files.Lines();
        // A stable sort keeps the found order for equal numbers, such as "7.txt" and "007.txt".
        std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return NumericName(a) < NumericName(b);
        });
        Files.Clear();
        Files.AddStrings(lines);
    }
}

void TFolderScanner::ScanFolder(const std::string& folder, const std::string& maskExt) {
    for (const std::string& path : FindFiles(folder, Mask, false)) {
        const std::string name = ExtractFileName(path);
        if (name.find("DS_Store") != std::string::npos) continue;
        // The extension of the mask is re-checked exactly, whatever FindFiles matched.
        if (maskExt != ".*" && ExtractFileExt(name) != maskExt) continue;
        ++FileCount;
        Files.Add(folder + name);
        int64_t number;
        // Once one name fails, AllNumeric stays false for the rest of the scan, sub-folders
        // included.
        AllNumeric = AllNumeric && IsWholeNumber(ExtractFileNameNoExt(name), number);
        if (FirstFile.empty()) {
            FirstFile = folder + name;
            // An empty first file clears FirstFile again, so the next file found gets its turn.
            if (!AllowEmptyFirstFile && FileSize(FirstFile) == 0) FirstFile.clear();
        }
    }
    if (!Recursive) return;
    namespace fs = std::filesystem;
    std::vector<std::string> subFolders;
    std::error_code ec;
    // Any error ends the listing quietly; an unreadable folder just adds no sub-folders.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Symbolic links are skipped so a link back to a parent cannot make the descent endless;
        // an entry whose type cannot be read counts as no folder.
        if (it->is_directory(typeError) && !it->is_symlink(typeError))
            subFolders.push_back(it->path().filename().string());
    }
    // Sorting makes the descent order independent of the order the system lists entries in.
    std::sort(subFolders.begin(), subFolders.end());
    for (const std::string& sub : subFolders) ScanFolder(folder + sub + "/", maskExt);
}

void ListFolderFiles(const std::string& folder, const std::string& mask, std::string& text) {
    TFolderScanner scanner;
    scanner.Folder = folder;
    scanner.Mask = mask;
    scanner.Scan();
    text.clear();
    for (const std::string& file : scanner.Files) text += file + "\r\n";
}

int CompareNumericFileNames(const TStringList& list, size_t i, size_t j) {
    const int64_t a = NumericName(list[i]);
    const int64_t b = NumericName(list[j]);
    // Compares instead of subtracting, so the 64-bit difference cannot overflow into an int.
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace quorlix
