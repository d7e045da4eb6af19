#include "transfer/file/UHttpProxySettings.h"

#include "app/UPasswordCrypt.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"

namespace quorlix {

void THttpProxySettings::SaveToFile(const std::string& fileName, const std::string& section) const {
    // A file this creates to hold a password is readable by its owner only.
    TIniFile ini(fileName, HttpProxyPassword.empty() ? 0666 : 0600);
    ini.WriteBool(section, "UseHttpProxy", UseHttpProxy);
    ini.WriteString(section, "HttpProxyHost", HttpProxyHost);
    ini.WriteString(section, "HttpProxyPort", HttpProxyPort);
    ini.WriteString(section, "HttpProxyUsername", HttpProxyUsername);
    if (!HttpProxyPassword.empty()) {
        ini.WriteBool(section, "HttpProxyPasswordEncrypted", true);
        ini.WriteString(section, "HttpProxyPassword", EncryptPassword(HttpProxyPassword));
    } else {
        ini.WriteBool(section, "HttpProxyPasswordEncrypted", false);
        ini.WriteString(section, "HttpProxyPassword", "");
    }
}

void THttpProxySettings::LoadFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(ExpandFileName(fileName));
    UseHttpProxy = ini.ReadBool(section, "UseHttpProxy", false);
    HttpProxyHost = ini.ReadString(section, "HttpProxyHost", "");
    HttpProxyPort = ini.ReadString(section, "HttpProxyPort", "8080");
    HttpProxyUsername = ini.ReadString(section, "HttpProxyUsername", "");
    const std::string stored = ini.ReadString(section, "HttpProxyPassword", "");
    const bool encrypted = ini.ReadBool(section, "HttpProxyPasswordEncrypted", false);
    HttpProxyPassword = encrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

bool THttpProxySettings::Equals(const THttpProxySettings& other) const {
    return UseHttpProxy == other.UseHttpProxy && HttpProxyHost == other.HttpProxyHost &&
           HttpProxyPort == other.HttpProxyPort && HttpProxyUsername == other.HttpProxyUsername &&
           HttpProxyPassword == other.HttpProxyPassword;
}

}  // namespace quorlix
