/*
 * Holds the key tables of the two LOB option models and the folder layout for BLOB values written
 * to files of their own. Rows are saved and loaded in table order. TBlobUnloadOptions::Assign
 * copies the base flags first, then its own keys. Every file path goes through GroupFolder, so a
 * row index always maps to the same folder.
 */
#include "transfer/base/ULobConvertOptions.h"

#include <sys/stat.h>

#include "platform/rtl/UFileUtils.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

namespace {

constexpr TSessionKey<TLobConvertOptions> kLobKeys[] = {
    {"ExportBlob", &TLobConvertOptions::ExportBlob, false},
    {"ExportClob", &TLobConvertOptions::ExportClob, false},
};
// Fails the build if any row lacks a function that its form needs.
static_assert(SessionKeysComplete(kLobKeys));

constexpr TSessionKey<TBlobUnloadOptions> kBlobUnloadKeys[] = {
    {"ToSeparateFile", &TBlobUnloadOptions::ToSeparateFile, false},
    {"FolderRoot", &TBlobUnloadOptions::FolderRoot},
    {"FolderFileCount", &TBlobUnloadOptions::FolderFileCount, 1000},
};
static_assert(SessionKeysComplete(kBlobUnloadKeys));

}  // namespace

std::span<const TSessionKey<TLobConvertOptions>> TLobConvertOptions::SessionKeys() { return kLobKeys; }
std::span<const TSessionKey<TBlobUnloadOptions>> TBlobUnloadOptions::SessionKeys() { return kBlobUnloadKeys; }

void TLobConvertOptions::Assign(const TLobConvertOptions& source) {
    AssignSessionKeys(kLobKeys, *this, source);
}

// AssignSessionKeys copies only compared rows with a member; these three rows all qualify.
void TBlobUnloadOptions::Assign(const TLobConvertOptions& source) {
    TLobConvertOptions::Assign(source);
    AssignSessionKeys(kBlobUnloadKeys, *this, ModelCast<TBlobUnloadOptions>(source, "TBlobUnloadOptions"));
}

std::string TBlobUnloadOptions::GroupFolder(int64_t index) const {
    // Nothing in the program sets the count below 1; guard the division all the same.
    int64_t perFolder = FolderFileCount < 1 ? 1 : FolderFileCount;
    // Example: index 2500, count 1000 gives group 2, so "FolderRoot/00000002". Numbers longer than
    // 8 digits just grow.
    return FolderRoot + "/" + Format("%.8lld", static_cast<long long>(index / perFolder));
}

std::string TBlobUnloadOptions::GetLobFileName(int64_t index) const {
    // Index 2500 gives "FolderRoot/00000002/00002500".
    return GroupFolder(index) + "/" + Format("%.8lld", static_cast<long long>(index));
}

void TBlobUnloadOptions::EnsureLobFolder(int64_t index) const {
    // mkdir results are ignored; the mode is reduced by the process umask.
    if (!DirectoryExists(FolderRoot)) ::mkdir(FolderRoot.c_str(), 0777);
    std::string sub = GroupFolder(index);
    if (!DirectoryExists(sub)) ::mkdir(sub.c_str(), 0777);
}

}  // namespace quorlix
