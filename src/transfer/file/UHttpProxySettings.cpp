#include "transfer/file/UHttpProxySettings.h"

#include "app/UPasswordCrypt.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

namespace {

// Says that the password after it is enciphered.
constexpr const char* kPasswordFlagKey = "HttpProxyPasswordEncrypted";

// The password is written enciphered, with the flag before it; a password stored without the flag
// (older files) is read as it stands.
void SavePassword(const THttpProxySettings& o, const TSessionKeyPlace& key) {
    key.Ini.WriteBool(key.Section, kPasswordFlagKey, !o.HttpProxyPassword.empty());
    key.Write(o.HttpProxyPassword.empty() ? std::string() : EncryptPassword(o.HttpProxyPassword));
}

void LoadPassword(THttpProxySettings& o, const TSessionKeyPlace& key) {
    const std::string stored = key.Read();
    const bool encrypted = key.Ini.ReadBool(key.Section, kPasswordFlagKey, false);
    o.HttpProxyPassword = encrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

using TProxyKey = TSessionKey<THttpProxySettings>;
constexpr TProxyKey kProxyKeys[] = {
    {"UseHttpProxy", &THttpProxySettings::UseHttpProxy, false},
    {"HttpProxyHost", &THttpProxySettings::HttpProxyHost},
    {"HttpProxyPort", &THttpProxySettings::HttpProxyPort, "8080"},
    {"HttpProxyUsername", &THttpProxySettings::HttpProxyUsername},
    TProxyKey("HttpProxyPassword", &THttpProxySettings::HttpProxyPassword)
        .SavedBy(SavePassword)
        .LoadedBy(LoadPassword),
};
static_assert(SessionKeysComplete(kProxyKeys));

}  // namespace

std::span<const TSessionKey<THttpProxySettings>> THttpProxySettings::SessionKeys() { return kProxyKeys; }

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
