#pragma once
// The SSL settings of a logon option (file names and settings handed to the providers that support
// SSL), stored as "SSLCACert", "SSLCert", "SSLKey", "SSLCipherList", "SSLServerCertDN".
#include <string>

namespace quorlix {

class TUniConnection;

class TSSLConnectionOption {
public:
    std::string CACert;
    std::string Cert;
    std::string Key;
    std::string CipherList;
    std::string ServerCertDN;

    void LoadFromIni(const std::string& fileName, const std::string& section);
    void SaveToIni(const std::string& fileName, const std::string& section) const;
    // The file options of the MySQL and PostgreSQL providers ("SSLCACert", "SSLCert", "SSLKey"):
    // applied, and read back (cleared when the connection does not use SSL).
    void ApplyFiles(TUniConnection& connection) const;
    void LoadFiles(const TUniConnection& connection, bool useSSL);
};

}  // namespace quorlix
