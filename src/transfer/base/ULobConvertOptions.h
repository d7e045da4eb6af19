#pragma once
// How large binary and character values of a database source are exported: whether BLOB and CLOB
// columns are exported at all (TLobConvertOptions), and whether BLOB values go to files of their own,
// one file per row and column in sub-folders of FolderFileCount rows each (TBlobUnloadOptions).
#include <cstdint>
#include <string>

#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

class TLobConvertOptions : public TKeyedModel<TLobConvertOptions> {
public:
    bool ExportClob = false;
    bool ExportBlob = false;

    // Copies the flags of another TLobConvertOptions (a subclass copies its own fields too).
    virtual void Assign(const TLobConvertOptions& source);

    // The keys: the table kLobKeys beside them.
    static std::span<const TSessionKey<TLobConvertOptions>> SessionKeys();
    std::string ClassName() const override { return "TLobConvertOptions"; }
};

class TBlobUnloadOptions : public TKeyedModel<TBlobUnloadOptions, TLobConvertOptions> {
public:
    bool ToSeparateFile = false;
    std::string FolderRoot;
    // Rows per sub-folder; a value below 1 counts as 1.
    int32_t FolderFileCount = 1000;

    void Assign(const TLobConvertOptions& source) override;

    // The file base name of row index: FolderRoot/<group, 8 digits>/<index, 8 digits>, the group
    // being index div FolderFileCount.
    std::string GetLobFileName(int64_t index) const;
    // Creates FolderRoot (one level: its parent must exist) and the row's sub-folder when missing.
    // A folder that cannot be created is not reported here: writing the file into it fails.
    void EnsureLobFolder(int64_t index) const;

    // The inherited keys, then those of kBlobUnloadKeys.
    static std::span<const TSessionKey<TBlobUnloadOptions>> SessionKeys();
    std::string ClassName() const override { return "TBlobUnloadOptions"; }

private:
    std::string GroupFolder(int64_t index) const;
};

}  // namespace quorlix
