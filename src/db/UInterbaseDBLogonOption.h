#pragma once
// The logon option of InterBase and Firebird: server, port, database file and an optional client
// library; may go through an SSH tunnel.
#include "db/UDBLogonOption.h"

namespace quorlix {

class TInterbaseDBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Server;
    std::string Database;
    std::string Port;  // text; 3050 when applied and not a number
    std::string ClientLibrary;

    std::string GetDBType() const override { return "InterBase"; }
    bool Validate() override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    // interbase_* names only (no plain fallbacks).
    void LoadFromParams(const TStringList& params) override;
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
    // Through an open tunnel the connection points at the tunnel's local end: server and port are
    // taken from the tunnel's destination instead.
    void LoadFromConnectionWithSSH(const TUniConnection& connection, const TSSHConnection& ssh) override;
    // "SSH user@sshhost:port:database" through SSH, else the plain description.
    std::string GetConnectionDescription(const TUniConnection& connection) const override;
};

}  // namespace quorlix
