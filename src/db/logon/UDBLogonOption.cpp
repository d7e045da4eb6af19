/*
 * Base of the database logon options. It owns the SSH and SSL option objects and keeps the shared
 * flags (UseUnicode, UseSSH, UseSSL, DBType) in an INI section. Validate and
 * ValidateWithoutPassword run the kind's FindFault and keep its message. It also holds the fault
 * checks that several kinds share for port, SSH and SSL settings, the tunnel and description
 * helpers, and the collection of the parameter names a kind's LoadFromParams reads.
 */
#include "db/logon/UDBLogonOption.h"

#include "app/UDBUtil.h"
#include "db/logon/ULogonKeys.h"
#include "platform/dac/UUniConnection.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Both sub-options exist from construction onward, so SSHFault, SSLFault and the INI and SSH
// methods dereference them without checks.
TDBLogonOption::TDBLogonOption()
    : SSHOption(std::make_unique<TSSHConnectionOption>()),
      SSLOption(std::make_unique<TSSLConnectionOption>()) {}

TDBLogonOption::~TDBLogonOption() = default;

std::string TDBLogonOption::GetStoreName() const { return GetDBTypeShortName(GetDBType()); }

// The base fields load first. The shared flags follow from a reader whose scope ends before the
// SSH and SSL options read the same file. When a flag is off, that option's fields keep the values
// they already had.
void TDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    TLogonOption::LoadFromIni(fileName, section);
    {
        auto ini = OpenIniForLoad(fileName);
        // UseUnicode is kept as the text "True" or "False", not as a bool.
        UseUnicode = ini->ReadBool(section, "UseUnicode", false) ? "True" : "False";
        UseSSH = ini->ReadBool(section, "UseSSH", false);
        UseSSL = ini->ReadBool(section, "UseSSL", false);
    }
    if (UseSSH) SSHOption->LoadFromIni(fileName, section);
    if (UseSSL) SSLOption->LoadFromIni(fileName, section);
}

void TDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TLogonOption::SaveToIni(fileName, section);
    {
        auto ini = OpenIniForSave(fileName);
        // A UseUnicode text that is not a boolean is written as false. DBType is written so that a
        // section records its kind.
        ini->WriteBool(section, "UseUnicode", StrToBoolDef(Trim(UseUnicode), false));
        ini->WriteBool(section, "UseSSH", UseSSH);
        ini->WriteBool(section, "UseSSL", UseSSL);
        ini->WriteString(section, "DBType", GetDBType());
    }
    if (UseSSH) SSHOption->SaveToIni(fileName, section);
    if (UseSSL) SSLOption->SaveToIni(fileName, section);
}

std::string TDBLogonOption::ToLogString() const {
    // The SSH flag is written as "-1" or "0". For example: "DBType: DB2, UseSSH: -1, UseUnicode:
    // True".
    return Format("DBType: %s, UseSSH: %s, UseUnicode: %s", GetDBType(), std::string(UseSSH ? "-1" : "0"),
                  UseUnicode);
}

// UseSSH follows whether the tunnel is open now, not the saved flag. SSH settings are read before
// the database fields.
void TDBLogonOption::LoadFromConnectionWithSSH(const TUniConnection& connection, const TSSHConnection& ssh) {
    UseSSH = ssh.IsTunnelOpen();
    SSHOption->LoadFromSSHConnection(ssh);
    LoadFromConnection(connection);
}

// SSH settings are applied whatever UseSSH says, and before the database connection's fields.
void TDBLogonOption::ApplyToConnectionWithSSH(TUniConnection& connection, TSSHConnection& ssh) {
    SSHOption->ApplyToSSHConnection(ssh);
    ApplyToConnection(connection);
}

std::string TDBLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    return DescribeConnection(connection);
}

// A default TLogonCheck is used; an empty fault message means valid, and the message stays in
// ValidateMessage for the caller.
bool TDBLogonOption::Validate() {
    ValidateMessage = FindFault(TLogonCheck{}).Message;
    return ValidateMessage.empty();
}

bool TDBLogonOption::ValidateWithoutPassword() {
    TLogonCheck check;
    check.Password = false;
    ValidateMessage = FindFault(check).Message;
    return ValidateMessage.empty();
}

// Without a Place nothing is checked. Otherwise the fault names key and carries PortFault's
// message for the text and key's place.
TLogonFault TDBLogonOption::PortSettingFault(const std::string& key, const std::string& text,
                                             const TLogonCheck& check) {
    if (!check.Place) return {};
    return {key, PortFault(text, check.Place(key))};
}

// Checks run in order (host, port, user name, password) and the first one that fails is returned.
// The port is checked as the text of the integer ssh.Port.
TLogonFault TDBLogonOption::SSHFault(const TLogonCheck& check) const {
    if (!UseSSH) return {};
    const TSSHConnectionOption& ssh = *SSHOption;
    if (Trim(ssh.Host).empty()) return {"SSHHost", "Please input SSH Host Address."};
    if (TLogonFault fault = PortSettingFault("SSHPort", IntToStr(ssh.Port), check)) return fault;
    if (Trim(ssh.UserName).empty()) return {"SSHUserName", "Please input SSH Username."};
    if (ssh.Password.empty()) return {"SSHPassword", "Please input SSH Password."};
    return {};
}

// Order: first whether the kind can make a TLS connection at all, then that every setting the kind
// cannot apply is empty, then that a key has a certificate, and last that each named file exists.
// "at" appends " (place)" only when a place function is given.
TLogonFault TDBLogonOption::SSLFault(const std::function<std::string(const std::string& key)>& place) const {
    if (!UseSSL) return {};
    auto at = [&](const std::string& key) { return place ? " (" + place(key) + ")" : std::string(); };
    const TSSLKeys applied = AppliedSSLKeys();
    if (!applied.Tls)
        return {"UseSSL", "The " + GetDBType() + " logon cannot make an encrypted connection" + at("UseSSL") +
                              ": UseSSL asks for one, and none is made in the clear; connect without SSL "
                              "(UseSSL=0)."};
    const TSSLConnectionOption& ssl = *SSLOption;
    // The entries hold references to the SSL option's strings, so the array must not outlive this
    // call.
    struct TKey {
        const char* Name;
        const std::string& Value;
        bool Applied;
        const char* What;
    };
    const TKey keys[] = {
        {"SSLCert", ssl.Cert, applied.ClientFiles, "a client certificate"},
        {"SSLKey", ssl.Key, applied.ClientFiles, "a client key"},
        {"SSLCipherList", ssl.CipherList, applied.CipherList, "the TLS ciphers"},
        {"SSLServerCertDN", ssl.ServerCertDN, applied.ServerCertDN,
         "the subject of the server's certificate"},
    };
    for (const TKey& key : keys)
        if (!key.Applied && !Trim(key.Value).empty())
            return {key.Name, "The " + GetDBType() + " logon cannot apply " + key.What + at(key.Name) +
                                  ": leave " + key.Name + " empty."};
    if (!Trim(ssl.Key).empty() && Trim(ssl.Cert).empty())
        return {"SSLKey", "SSLKey names the private key of a client certificate" + at("SSLKey") +
                              ", but SSLCert names no certificate."};
    // Names are trimmed before the existence test, so " ca.pem " is looked up as "ca.pem".
    const std::pair<const char*, const std::string&> files[] = {
        {"SSLCACert", ssl.CACert}, {"SSLCert", ssl.Cert}, {"SSLKey", ssl.Key}};
    for (const auto& [name, file] : files)
        if (!Trim(file).empty() && !FileExists(Trim(file)))
            return {name, "The file \"" + Trim(file) + "\" of " + name + at(name) + " does not exist."};
    return {};
}

void TDBLogonOption::CheckSSLSettings(const TSettingPlace& place) const {
    // The two-argument place is called with an empty second argument. Any fault becomes an
    // Exception carrying only its message.
    const TLogonFault fault = SSLFault([&](const std::string& key) { return place(key, std::string()); });
    if (fault) throw Exception(fault.Message);
}

void TDBLogonOption::TakeTunnelDestination(const TSSHConnection& ssh, std::string& server,
                                           std::string& port) {
    // Nothing changes without an open tunnel. With one, the port always becomes the tunnel's
    // destination port, and the server changes only when DestHost is not empty.
    if (!ssh.IsTunnelOpen()) return;
    port = IntToStr(ssh.DestPort);
    if (!ssh.DestHost.empty()) server = ssh.DestHost;
}

std::string TDBLogonOption::SSHDescription(const std::string& username, const std::string& port,
                                           const std::string& database) const {
    // The port and database are the callers' texts. For example: "SSH scott@gateway:50000:SAMPLE".
    return "SSH " + username + "@" + SSHOption->Host + ":" + port + ":" + database;
}

void TDBLogonOption::LoadNotingNames(const TStringList& params, std::vector<std::string>& names) {
    // The note is bound to names for the whole of LoadFromParams and goes out of scope right after
    // it.
    const logon_keys::TParamNameNote note(names);
    LoadFromParams(params);
}

std::vector<std::string> TDBLogonOption::LoadFromParamsNoting(const TStringList& params) {
    std::vector<std::string> names;
    LoadNotingNames(params, names);
    return names;
}

std::vector<std::string> TDBLogonOption::ReadParamNames() {
    std::vector<std::string> names;
    try {
        // Loading an empty list collects the names the kind reads. A std::exception thrown
        // afterwards is swallowed, and the names gathered so far are returned.
        LoadNotingNames(TStringList(), names);
    } catch (const std::exception&) {
        // A kind that refuses empty parameters has read its names before it refused them.
    }
    return names;
}

}  // namespace quorlix
