/*
 * Keeps a named MRU list of stored items on top of a TMRUListFileStore limited in total, plus an
 * in-memory name-to-file index that is rebuilt from the store whenever entries leave. Entries
 * travel through TStoreInfoDesc as "|"-joined lines. Every removal, whether by name or by the
 * store's own trimming inside Add, is followed by DeleteLeftFile. That call runs only after the
 * entry is gone from the store, so the leaving entry does not protect its own file.
 */
#include "app/UStoreInfoMRUList.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/UAppConfig.h"
#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace fs = std::filesystem;

std::string TStoreInfoDesc::ToText() const { return Time + "|" + FileName + "|" + Name; }

void TStoreInfoDesc::FromText(std::string_view line) {
    Time.clear();
    FileName.clear();
    Name.clear();
    if (line.empty()) return;
    TStringList items;
    SplitText(line, "|", items);
    if (items.Count() > 0) Time = items[0];
    if (items.Count() > 1) FileName = items[1];
    if (items.Count() > 2) Name = items[2];
}

namespace {

// The path with symbolic links and "." / ".." resolved as far as it exists; empty on failure.
fs::path ResolvedPath(const std::string& fileName) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(fileName), ec);
    return ec ? fs::path() : p;
}

bool SameFile(const std::string& a, const std::string& b) {
    // Equal texts count as the same file even when neither resolves. Otherwise both must resolve,
    // and a path that fails to resolve never matches.
    if (a == b) return true;
    const fs::path pa = ResolvedPath(a);
    return !pa.empty() && pa == ResolvedPath(b);
}

bool InsideConfigFolder(const fs::path& file) {
    const fs::path config = ResolvedPath(GetAppConfigPath("Quorlix"));
    if (config.empty() || file.empty()) return false;
    const fs::path rel = file.lexically_relative(config);
    // An empty relative path means no relative path exists, a leading ".." means the file lies
    // above the folder, and "." is the folder itself; none of these counts as inside.
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

TStoreInfoMRUList::TStoreInfoMRUList(const std::string& listName, int maxCount)
    : MaxCountValue(maxCount),
      Store(std::make_unique<TMRUListFileStore>(
          GetAppConfigPath("Quorlix") + "recent_" + listName + "_list.txt", maxCount, true)) {
    RebuildIndex();
}

// The index holds name=value pairs, so "=" in a name is replaced. As a result, "a=b" and "a~b"
// share one key.
std::string TStoreInfoMRUList::IndexKey(const std::string& name) { return ReplaceAll(name, "=", "~"); }

void TStoreInfoMRUList::RebuildIndex() {
    Index.Clear();
    TStoreInfoDesc desc;
    for (size_t i = 0; i < Store->Count(); ++i) {
        desc.FromText(Store->Get(i));
        Index.SetValue(IndexKey(desc.Name), desc.FileName);
    }
}

void TStoreInfoMRUList::DeleteLeftFile(const std::string& fileName, const std::string& keepFileName) const {
    if (fileName.empty()) return;
    if (!keepFileName.empty() && SameFile(fileName, keepFileName)) return;
    TStoreInfoDesc listed;
    for (size_t i = 0; i < Store->Count(); ++i) {
        listed.FromText(Store->Get(i));
        if (!listed.FileName.empty() && SameFile(fileName, listed.FileName)) return;
    }
    // Relative paths are never deleted, whatever they would resolve to.
    if (!fs::path(fileName).is_absolute()) return;
    const fs::path target = ResolvedPath(fileName);
    if (!InsideConfigFolder(target)) return;
    std::error_code ec;
    if (fs::is_directory(target, ec)) return;
    fs::remove(target, ec);  // a file that is already gone, or cannot go, is left as it is
}

void TStoreInfoMRUList::RemoveEntries(const std::string& name, const std::string& keepFileName) {
    std::vector<std::string> leftFiles;
    TStoreInfoDesc desc;
    // Walking from the oldest end keeps the indices still to be visited valid while lines are
    // deleted. Each Store->Delete rewrites the file.
    for (size_t i = Store->Count(); i-- > 0;) {
        desc.FromText(Store->Get(i));
        if (desc.Name == name) {
            Store->Delete(i);
            leftFiles.push_back(desc.FileName);
        }
    }
    // The files are checked only after all matching lines are gone, so none of the removed entries
    // still counts as naming its file.
    for (const std::string& file : leftFiles) DeleteLeftFile(file, keepFileName);
    if (!leftFiles.empty()) RebuildIndex();
}

void TStoreInfoMRUList::Remove(const std::string& name) { RemoveEntries(name, std::string()); }

void TStoreInfoMRUList::Add(const TStoreInfoDesc& desc) {
    RemoveEntries(desc.Name, desc.FileName);
    // The store drops the oldest line over the limit, or an equal line in other letter case; the
    // files of exactly those lines leave with them.
    const std::vector<std::string> before = Store->Lines().Lines();
    Store->Add(desc.ToText());
    std::vector<std::string> after = Store->Lines().Lines();
    bool anyLeft = false;
    for (const std::string& line : before) {
        auto it = std::find(after.begin(), after.end(), line);
        if (it != after.end()) {
            after.erase(it);
            continue;
        }
        TStoreInfoDesc left;
        left.FromText(line);
        DeleteLeftFile(left.FileName, desc.FileName);
        anyLeft = true;
    }
    if (anyLeft) RebuildIndex();  // an entry that left is no longer found
    // This is set after any rebuild, so the new entry is indexed even when no rebuild ran.
    Index.SetValue(IndexKey(desc.Name), desc.FileName);
}

void TStoreInfoMRUList::GetItem(size_t i, TStoreInfoDesc& desc) const { desc.FromText(Store->Get(i)); }

std::string TStoreInfoMRUList::FindFileName(const std::string& name) const {
    return Index.Values(IndexKey(name));
}

}  // namespace quorlix
