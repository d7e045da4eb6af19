#pragma once
// The logon option of MySQL and MariaDB; may go through an SSH tunnel or use SSL. After a logon
// from a session or the command line it raises the server's max_allowed_packet for big rows.
#include "db/UDBLogonOption.h"

namespace quorlix {

class TMysqlDBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Server;
    std::string Database;
    std::string Port;  // text; 3306 when applied and not a number

    std::string GetDBType() const override { return "MySQL"; }
    bool Validate() override;
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    void LoadFromParams(const TStringList& params) override;
    std::string ToCmdLineParams() const override;
    void LoadFromConnection(const TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
    // Through an open tunnel server and port are the tunnel's destination.
    void LoadFromConnectionWithSSH(const TUniConnection& connection, const TSSHConnection& ssh) override;
    // On an open connection: RaiseMaxAllowedPacket (errors only logged), then reconnect so the
    // session sees the new global value.
    void AfterConnect(TUniConnection& connection) override;
    std::string GetConnectionDescription(const TUniConnection& connection) const override;

    // Sets the global max_allowed_packet to 500 MiB when it is smaller; a refused SET is logged at
    // debug level and dropped.
    void RaiseMaxAllowedPacket(TUniConnection& connection);
};

}  // namespace quorlix
