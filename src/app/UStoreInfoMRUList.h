#pragma once
// A named most-recently-used list of stored items (saved logons, session copies): each entry names a
// file the program wrote, with the time and a display name. The list lives in
// GetAppConfigPath("Quorlix") + "recent_" + list name + "_list.txt", one entry per line as
// Time + "|" + FileName + "|" + Name, newest first.
//
// When an entry leaves the list its file is deleted from the disk, with two safeguards: a file outside
// the configuration folder is never deleted, and neither is a file that an entry still in the list
// (the new one included) names. A file that is already gone is ignored.
#include <memory>
#include <string>
#include <string_view>

#include "app/UMRUListFileStore.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

// One entry of a TStoreInfoMRUList. Time is written by the callers as "yyyy-mm-dd hh:nn:ss".
struct TStoreInfoDesc {
    std::string Time;
    std::string FileName;
    std::string Name;

    std::string ToText() const;
    // Clears the fields, then takes the "|"-separated items of the trimmed line in order (missing
    // items leave their fields empty, items after the third are ignored).
    void FromText(std::string_view line);
};

class TStoreInfoMRUList {
public:
    TStoreInfoMRUList(const std::string& listName, int maxCount);

    // Lists desc as the newest entry; an entry of the same name leaves the list first.
    void Add(const TStoreInfoDesc& desc);
    // Every entry whose Name equals name exactly leaves the list.
    void Remove(const std::string& name);
    // Entry i, 0 = newest.
    void GetItem(size_t i, TStoreInfoDesc& desc) const;
    // The file stored for name (looked up without regard to letter case); empty when unknown, as an
    // entry that left the list is.
    std::string FindFileName(const std::string& name) const;
    size_t Count() const { return Store->Count(); }

    int MaxCount() const { return MaxCountValue; }
    const TMRUListFileStore& GetStore() const { return *Store; }

private:
    static std::string IndexKey(const std::string& name);
    void RebuildIndex();
    // Deletes the file of an entry that left the list, unless keepFileName or a listed entry names
    // it or it lies outside the configuration folder.
    void DeleteLeftFile(const std::string& fileName, const std::string& keepFileName) const;
    void RemoveEntries(const std::string& name, const std::string& keepFileName);

    int MaxCountValue;
    std::unique_ptr<TMRUListFileStore> Store;
    TStringList Index;  // IndexKey(Name)=FileName, names without regard to letter case
};

}  // namespace quorlix
