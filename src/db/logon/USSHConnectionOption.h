#pragma once
// The SSH-tunnel settings of a logon option, stored beside the logon's own keys ("SSHHost",
// "SSHPort", "SSHUserName", "SSHSavePassword", "SSHPasswordEncrypted", "SSHPassword").
#include <string>

namespace quorlix {

class TSSHConnection;

class TSSHConnectionOption {
public:
    std::string Host;
    int Port = 0;  // 22 when a file lacks the key
    std::string UserName;
    bool SavePassword = false;
    std::string Password;  // plain in memory, kept as typed
    bool PasswordEncrypted = false;

    // Copy host, port, user name and password from / to the tunnel.
    void LoadFromSSHConnection(const TSSHConnection& ssh);
    void ApplyToSSHConnection(TSSHConnection& ssh) const;
    // Reads the six keys; the password only when "SSHSavePassword" is set (an enciphered one is
    // deciphered), else it stays empty: a password the file says is not saved is not used.
    void LoadFromIni(const std::string& fileName, const std::string& section);
    // Writes the password (enciphered) only when SavePassword is set, else an empty one.
    void SaveToIni(const std::string& fileName, const std::string& section) const;
};

}  // namespace quorlix
