#include "transfer/file/UHttpProxySettings.h"

#include "app/UPasswordCrypt.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

namespace {

// The password is written enciphered, with the flag before it; a password stored without the flag
// (older files) is read as it stands.
void SavePasswordFlag(const THttpProxySettings& o, const TSessionKeyPlace& key) {
    key.Ini.WriteBool(key.Section, key.Key, !o.HttpProxyPassword.empty());
}

void SavePassword(const THttpProxySettings& o, const TSessionKeyPlace& key) {
    key.Write(o.HttpProxyPassword.empty() ? std::string() : EncryptPassword(o.HttpProxyPassword));
}

void LoadPassword(THttpProxySettings& o, const TSessionKeyPlace& key) {
    const std::string stored = key.Read();
    const bool encrypted = key.Ini.ReadBool(key.Section, "HttpProxyPasswordEncrypted", false);
    o.HttpProxyPassword = encrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

using TProxyKey = TSessionKey<THttpProxySettings>;
constexpr TProxyKey kProxyKeys[] = {
    {"UseHttpProxy", &THttpProxySettings::UseHttpProxy, false},
    {"HttpProxyHost", &THttpProxySettings::HttpProxyHost},
    {"HttpProxyPort", &THttpProxySettings::HttpProxyPort, "8080"},
    {"HttpProxyUsername", &THttpProxySettings::HttpProxyUsername},
    {"HttpProxyPasswordEncrypted", SavePasswordFlag, nullptr, nullptr},
    TProxyKey("HttpProxyPassword", &THttpProxySettings::HttpProxyPassword)
        .SavedBy(SavePassword)
        .LoadedBy(LoadPassword),
};

}  // namespace

void THttpProxySettings::SaveToFile(const std::string& fileName, const std::string& section) const {
    // A file this creates to hold a password is readable by its owner only.
    TIniFile ini(fileName, HttpProxyPassword.empty() ? 0666 : 0600);
    SaveSessionKeys(kProxyKeys, *this, ini, section);
}

void THttpProxySettings::LoadFromFile(const std::string& fileName, const std::string& section) {
    LoadSessionKeys(kProxyKeys, *this, fileName, section);
}

bool THttpProxySettings::Equals(const THttpProxySettings& other) const {
    return SameSessionKeys(kProxyKeys, *this, other);
}

}  // namespace quorlix
