#pragma once
// The logon option of InterBase and Firebird: server, port, database file and an optional client
// library; may go through an SSH tunnel.
#include "db/logon/UServerDBLogonOption.h"

namespace quorlix {

// Parameters "interbase_*" only (no plain fallbacks); port 3050. The client library is the
// kind's own key "ClientLibrary", parameter "interbase_client_library" and provider option.
class TInterbaseDBLogonOption : public TKeyedLogon<TInterbaseDBLogonOption, TServerDBLogonOption> {
public:
    std::string ClientLibrary;

    std::string GetDBType() const override { return "InterBase"; }
    static const TLogonKeys<TInterbaseDBLogonOption>& LogonKeys();
    // A database is named, and a client library is one of InterbaseClientLibraryNames (a library of
    // another name is never loaded: its code would run).
    void CheckSettings(const TSettingPlace& place) const override;
    // Empty when library (a path or file name) is one of the client libraries of InterBase and
    // Firebird (libfbclient.so*, libgds.so*); else the message refusing it, naming place when given.
    static std::string ClientLibraryFault(const std::string& library,
                                          const std::string& place = std::string());
    // Through an open tunnel the connection points at the tunnel's local end: server and port are
    // taken from the tunnel's destination instead.
    void LoadFromConnectionWithSSH(const TUniConnection& connection, const TSSHConnection& ssh) override;
    // "SSH user@sshhost:port:database" through SSH, else the plain description.
    std::string GetConnectionDescription(const TUniConnection& connection) const override;

protected:
    // The database (without one the client would open a local file of the server's name), then a
    // client library of the kind's names (ClientLibraryFault).
    TLogonFault KindFault(const TLogonCheck& check) const override;
};

}  // namespace quorlix
