#include "transfer/base/ULobConvertOptions.h"

#include <sys/stat.h>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"

namespace quorlix {

void TLobConvertOptions::Assign(const TLobConvertOptions& source) {
    ExportClob = source.ExportClob;
    ExportBlob = source.ExportBlob;
}

void TLobConvertOptions::SaveToFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ini.WriteBool(section, "ExportBlob", ExportBlob);
    ini.WriteBool(section, "ExportClob", ExportClob);
}

void TLobConvertOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    ExportBlob = ini.ReadBool(section, "ExportBlob", false);
    ExportClob = ini.ReadBool(section, "ExportClob", false);
}

bool TLobConvertOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TLobConvertOptions>(other, "TLobConvertOptions");
    return ExportClob == o.ExportClob && ExportBlob == o.ExportBlob;
}

void TBlobUnloadOptions::Assign(const TLobConvertOptions& source) {
    TLobConvertOptions::Assign(source);
    const auto& o = ModelCast<TBlobUnloadOptions>(source, "TBlobUnloadOptions");
    ToSeparateFile = o.ToSeparateFile;
    FolderRoot = o.FolderRoot;
    FolderFileCount = o.FolderFileCount;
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
    TIniFile ini(fileName);
    ini.WriteBool(section, "ToSeparateFile", ToSeparateFile);
    ini.WriteString(section, "FolderRoot", FolderRoot);
    ini.WriteInteger(section, "FolderFileCount", FolderFileCount);
}

void TBlobUnloadOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
    TLobConvertOptions::LoadFromFile(fileName, section);
    TIniFile ini(fileName);
    ToSeparateFile = ini.ReadBool(section, "ToSeparateFile", false);
    FolderRoot = ini.ReadString(section, "FolderRoot", "");
    FolderFileCount = ini.ReadInteger(section, "FolderFileCount", 1000);
}

bool TBlobUnloadOptions::SameAs(const TDataConvertModel& other) const {
    const auto& o = ModelCast<TBlobUnloadOptions>(other, "TBlobUnloadOptions");
    return ToSeparateFile == o.ToSeparateFile && FolderRoot == o.FolderRoot &&
           FolderFileCount == o.FolderFileCount && TLobConvertOptions::SameAs(other);
}

}  // namespace quorlix
