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

constexpr TSessionKey<TBlobUnloadOptions> kBlobUnloadKeys[] = {
    {"ToSeparateFile", &TBlobUnloadOptions::ToSeparateFile, false},
    {"FolderRoot", &TBlobUnloadOptions::FolderRoot},
    {"FolderFileCount", &TBlobUnloadOptions::FolderFileCount, 1000},
};

}  // namespace

void TLobConvertOptions::Assign(const TLobConvertOptions& source) {
    AssignSessionKeys(kLobKeys, *this, source);
}

void TLobConvertOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    SaveSessionKeys(kLobKeys, *this, fileName, section);
}

void TLobConvertOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    LoadSessionKeys(kLobKeys, *this, fileName, section);
}

bool TLobConvertOptions::SameAs(const TDataConvertModel& other) const {
    return SameSessionKeys(kLobKeys, *this, ModelCast<TLobConvertOptions>(other, "TLobConvertOptions"));
}

void TBlobUnloadOptions::Assign(const TLobConvertOptions& source) {
    TLobConvertOptions::Assign(source);
    AssignSessionKeys(kBlobUnloadKeys, *this, ModelCast<TBlobUnloadOptions>(source, "TBlobUnloadOptions"));
}

std::string TBlobUnloadOptions::GroupFolder(int64_t index) const {
    // Nothing in the program sets the count below 1; guard the division all the same.
    int64_t perFolder = FolderFileCount < 1 ? 1 : FolderFileCount;
    return FolderRoot + "/" + Format("%.8lld", static_cast<long long>(index / perFolder));
}

std::string TBlobUnloadOptions::GetLobFileName(int64_t index) const {
    return GroupFolder(index) + "/" + Format("%.8lld", static_cast<long long>(index));
}

void TBlobUnloadOptions::EnsureLobFolder(int64_t index) const {
    if (!DirectoryExists(FolderRoot)) ::mkdir(FolderRoot.c_str(), 0777);
    std::string sub = GroupFolder(index);
    if (!DirectoryExists(sub)) ::mkdir(sub.c_str(), 0777);
}

void TBlobUnloadOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TLobConvertOptions::SaveToFile(fileName, section);
    SaveSessionKeys(kBlobUnloadKeys, *this, fileName, section);
}

void TBlobUnloadOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TLobConvertOptions::LoadFromFile(fileName, section);
    LoadSessionKeys(kBlobUnloadKeys, *this, fileName, section);
}

bool TBlobUnloadOptions::SameAs(const TDataConvertModel& other) const {
    return SameSessionKeys(kBlobUnloadKeys, *this,
                           ModelCast<TBlobUnloadOptions>(other, "TBlobUnloadOptions")) &&
           TLobConvertOptions::SameAs(other);
}

}  // namespace quorlix
