/*
 * Holds a logon's SSH tunnel settings and copies them between a tunnel, the option and a section
 * of an ini file. The tunnel copy moves only host, port, user name and password. LoadFromIni
 * expands the file name and reads the password only when the section says it is saved. SaveToIni
 * always enciphers a saved, non-empty password and marks it enciphered.
 */
#include "db/logon/USSHConnectionOption.h"

#include "app/UPasswordCrypt.h"
#include "db/logon/ULogonOption.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"

namespace quorlix {

// SavePassword and PasswordEncrypted are left as they are, since the tunnel carries neither.
void TSSHConnectionOption::LoadFromSSHConnection(const TSSHConnection& ssh) {
    Host = ssh.Host;
    Port = ssh.Port;
    UserName = ssh.UserName;
    Password = ssh.Password;
}

void TSSHConnectionOption::ApplyToSSHConnection(TSSHConnection& ssh) const {
    ssh.Host = Host;
    ssh.Port = Port;
    ssh.UserName = UserName;
    ssh.Password = Password;
}

void TSSHConnectionOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    // An empty file name is passed on empty instead of being expanded.
    TIniFile ini(fileName.empty() ? std::string() : ExpandFileName(fileName));
    Host = ini.ReadString(section, "SSHHost", "");
    Port = ReadPort(ini, section, "SSHPort", 22);
    UserName = ini.ReadString(section, "SSHUserName", "");
    SavePassword = ini.ReadBool(section, "SSHSavePassword", false);
    PasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
    // A password the file says is not saved is not used, as the logon's own "SavePassword" says.
    Password = SavePassword ? ReadStoredPassword(ini, section, "SSHPassword", "SSHPasswordEncrypted",
                                                 PasswordEncrypted)
                            : std::string();
}

void TSSHConnectionOption::SaveToIni(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName, 0600);
    ini.WriteString(section, "SSHHost", Host);
    ini.WriteInteger(section, "SSHPort", Port);
    ini.WriteString(section, "SSHUserName", UserName);
    ini.WriteBool(section, "SSHSavePassword", SavePassword);
    if (SavePassword) {
        // The flag is written true even for an empty password, which is stored as an empty text,
        // not enciphered.
        ini.WriteBool(section, "SSHPasswordEncrypted", true);
        ini.WriteString(section, "SSHPassword", Password.empty() ? std::string() : EncryptPassword(Password));
    } else {
        ini.WriteBool(section, "SSHPasswordEncrypted", false);
        // Writing an empty password removes a password saved earlier in this section.
        ini.WriteString(section, "SSHPassword", "");
    }
}

}  // namespace quorlix
