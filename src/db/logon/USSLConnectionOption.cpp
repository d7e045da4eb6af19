/*
 * Moves the five SSL settings between the option and an ini section, and the three file names
 * between the option and a connection's provider options. CipherList and ServerCertDN go only to
 * and from the file; the connection never receives them.
 */
#include "db/logon/USSLConnectionOption.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"

namespace quorlix {

void TSSLConnectionOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    // An empty file name is passed on empty instead of being expanded.
    TIniFile ini(fileName.empty() ? std::string() : ExpandFileName(fileName));
    CACert = ini.ReadString(section, "SSLCACert", "");
    Cert = ini.ReadString(section, "SSLCert", "");
    Key = ini.ReadString(section, "SSLKey", "");
    CipherList = ini.ReadString(section, "SSLCipherList", "");
    ServerCertDN = ini.ReadString(section, "SSLServerCertDN", "");
}

void TSSLConnectionOption::SaveToIni(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName, 0600);
    ini.WriteString(section, "SSLCACert", CACert);
    ini.WriteString(section, "SSLCert", Cert);
    ini.WriteString(section, "SSLKey", Key);
    ini.WriteString(section, "SSLCipherList", CipherList);
    ini.WriteString(section, "SSLServerCertDN", ServerCertDN);
}

void TSSLConnectionOption::ApplyFiles(TUniConnection& connection) const {
    // Each of the three is set even when empty, overwriting any earlier value on the connection.
    connection.SpecificOptions.SetValue("SSLCACert", CACert);
    connection.SpecificOptions.SetValue("SSLCert", Cert);
    connection.SpecificOptions.SetValue("SSLKey", Key);
}

// With useSSL false all three names are cleared, so a connection without SSL never leaves file
// names in the option; CipherList and ServerCertDN are not touched.
void TSSLConnectionOption::LoadFiles(const TUniConnection& connection, bool useSSL) {
    const TStringList& options = connection.SpecificOptions;
    CACert = useSSL ? options.Values("SSLCACert") : std::string();
    Cert = useSSL ? options.Values("SSLCert") : std::string();
    Key = useSSL ? options.Values("SSLKey") : std::string();
}

}  // namespace quorlix
