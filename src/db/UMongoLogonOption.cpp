/*
 * Reads, stores and applies MongoDB logon settings in one of two modes chosen by ConnectType:
 * separate server settings, or one connection-string URI. LoadFromIni and SaveToIni handle the
 * general keys first (the password and its flags, Unicode, SSH and SSL), then only the keys of the
 * current mode. ApplyToConnection runs ParseUri in URI mode, which splits the URI into the same
 * fields the options mode fills. As a result, the connection is always set from Server, Port,
 * Database, Username and Password.
 */
#include "db/UMongoLogonOption.h"

#include "app/UDBUtil.h"
#include "app/UPasswordCrypt.h"
#include "app/UStringUtils.h"
#include "db/UMongoConnectionString.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Saved-logon files and session files hold enciphered passwords: readable by the user only.
constexpr unsigned kSecretFileMode = 0600;

// Values are trimmed, and a missing name gives the empty text.
std::string Param(const TStringList& params, const std::string& name) { return Trim(params.Values(name)); }

// The first name wins unless its trimmed value is empty. For example, a blank mongo_username falls
// back to Username.
std::string ParamOr(const TStringList& params, const std::string& first, const std::string& second) {
    std::string v = Param(params, first);
    return v.empty() ? Param(params, second) : v;
}

// The value of key in an "a=1&b=2" option text (letter case of the key ignored), or -1 position.
bool FindOption(const std::string& options, const std::string& key, size_t& start, size_t& valueStart, size_t& end) {
    // Walks the '&'-separated items, comparing each trimmed key without letter case. For
    // "a=1&authSource=x" and key "authsource", the second item matches with start 4, valueStart 15
    // and end 16.
    size_t pos = 0;
    while (pos <= options.size()) {
        size_t amp = options.find('&', pos);
        if (amp == std::string::npos) amp = options.size();
        std::string item = options.substr(pos, amp - pos);
        size_t eq = item.find('=');
        if (SameText(Trim(item.substr(0, eq)), key)) {
            start = pos;
            // A key with no '=' gives valueStart equal to end, which is an empty value.
            valueStart = eq == std::string::npos ? amp : pos + eq + 1;
            end = amp;
            return true;
        }
        // After the last item, amp equals the size, so pos becomes size+1 and the loop ends.
        pos = amp + 1;
    }
    return false;
}

// TLS switched on in an option text: an "ssl" or "tls" option is set to true, and "ssl=true" is
// added when the text has neither.
std::string ForceTls(const std::string& options) {
    // An empty option text becomes just "ssl=true", with no leading '&'.
    if (options.empty()) return "ssl=true";
    std::string out = options;
    bool found = false;
    for (const char* key : {"ssl", "tls"}) {
        size_t start, valueStart, end;
        if (FindOption(out, key, start, valueStart, end)) {
            found = true;
            // The whole item is rewritten unless its value is already "true" in any letter case.
            // For example, "SSL=false&w=1" becomes "ssl=true&w=1".
            if (valueStart == end || !SameText(out.substr(valueStart, end - valueStart), "true"))
                out = out.substr(0, start) + key + "=true" + out.substr(end);
        }
    }
    // When neither key is present, "w=1" becomes "w=1&ssl=true".
    return found ? out : out + "&ssl=true";
}

}  // namespace

// Options mode checks Server, then Database, and stops at the first missing one. Username is not
// required in either mode.
bool TMongoLogonOption::Validate() {
    ValidateMessage.clear();
    if (IsOptionsMode()) {
        if (Server.empty()) {
            ValidateMessage = "Please choose Server.";
            return false;
        }
        if (Database.empty()) {
            ValidateMessage = "Please choose Database.";
            return false;
        }
        return true;
    }
    if (URI.empty()) {
        ValidateMessage = "Please input URI.";
        return false;
    }
    return true;
}

void TMongoLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    // The file name is expanded here, while SaveToIni opens the name exactly as given.
    TIniFile ini(ExpandFileName(fileName), kSecretFileMode);
    // The keys every logon option has.
    SavePassword = ini.ReadBool(section, "SavePassword", false);
    // The password is read only when it was saved. Otherwise the in-memory password is cleared, so
    // an earlier one does not survive the load.
    if (SavePassword) {
        PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
        Password = ini.ReadString(section, "Password", "");
        // Decryption runs only for text marked as enciphered and non-empty.
        if (PasswordEncrypted && !Password.empty()) Password = DecryptPassword(Password);
    } else {
        PasswordEncrypted = false;
        Password.clear();
    }
    // The stored boolean is kept as the text "True" or "False".
    UseUnicode = ini.ReadBool(section, "UseUnicode", false) ? "True" : "False";
    UseSSH = ini.ReadBool(section, "UseSSH", false);
    UseSSL = ini.ReadBool(section, "UseSSL", false);

    ConnectType = ini.ReadString(section, "ConnectType", "Options");
    if (!IsOptionsMode()) {
        URI = ini.ReadString(section, "URI", "");
        // The stored URI holds "<password>" in place of its password; the saved password is put
        // back into the first occurrence. With no saved password, the placeholder stays in the
        // URI.
        if (!Password.empty()) URI = ReplaceFirst(URI, "<password>", Password);
    } else {
        Server = ini.ReadString(section, "Server", "");
        // An empty Server falls back to an older "Host" key, and then to "localhost".
        if (Server.empty()) Server = ini.ReadString(section, "Host", "localhost");
        Port = ini.ReadInteger(section, "Port", 27017);
        Username = ini.ReadString(section, "Username", "");
        Database = ini.ReadString(section, "Database", "");
    }
}

void TMongoLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    std::string storedUri = URI;
    if (ConnectType == "URI") {
        std::string uriPassword = GetUriPassword(URI);
        if (!uriPassword.empty()) {
            // The password never stays in the URI text; it is stored (enciphered) only when the
            // user chose to save the password.
            storedUri = ReplaceUriPassword(URI, uriPassword);
            // Password takes the URI's password here, before the writes below, so the SavePassword
            // branch stores it enciphered.
            Password = uriPassword;
        }
    }
    TIniFile ini(fileName, kSecretFileMode);
    ini.WriteBool(section, "SavePassword", SavePassword);
    if (SavePassword) {
        // Saving always enciphers, so the flag is true whenever a password is kept.
        ini.WriteBool(section, "PasswordEncrypted", true);
        ini.WriteString(section, "Password", Password.empty() ? std::string() : EncryptPassword(Password));
    } else {
        ini.WriteBool(section, "PasswordEncrypted", false);
        ini.WriteString(section, "Password", "");
    }
    // UseUnicode text that is not a boolean is stored as false.
    ini.WriteBool(section, "UseUnicode", StrToBoolDef(UseUnicode, false));
    ini.WriteBool(section, "UseSSH", UseSSH);
    ini.WriteBool(section, "UseSSL", UseSSL);
    // DBType is written for the file, but LoadFromIni does not read it back.
    ini.WriteString(section, "DBType", GetDBType());

    ini.WriteString(section, "ConnectType", ConnectType);
    if (!IsOptionsMode()) {
        ini.WriteString(section, "URI", storedUri);
    } else {
        ini.WriteString(section, "Server", Server);
        ini.WriteInteger(section, "Port", Port);
        ini.WriteString(section, "Username", Username);
        ini.WriteString(section, "Database", Database);
    }
}

void TMongoLogonOption::LoadFromParams(const TStringList& params) {
    // An empty or missing type means Options. In URI mode only the URI is read, and every other
    // field is left as it was.
    ConnectType = Param(params, "mongo_connect_type");
    if (ConnectType.empty()) ConnectType = "Options";
    if (!IsOptionsMode()) {
        URI = Param(params, "mongo_uri");
        return;
    }
    Username = ParamOr(params, "mongo_username", "Username");
    Password = ParamOr(params, "mongo_password", "Password");
    Server = ParamOr(params, "mongo_server", "mongo_host");
    // A missing or non-numeric port gives 27017.
    Port = StrToIntDef(ParamOr(params, "mongo_port", "Port"), 27017);
    Database = ParamOr(params, "mongo_database", "Database");
}

std::string TMongoLogonOption::ToCmdLineParams() const {
    auto one = [](const std::string& name, const std::string& value) { return " " + name + "=\"" + value + "\""; };
    // The URI passes through MaskUriPassword, so its password is not written out as typed.
    if (!IsOptionsMode()) return one("mongo_uri", MaskUriPassword(URI));
    return one("mongo_username", Username) + one("mongo_server", Server) + one("mongo_port", IntToStr(Port)) +
           one("mongo_database", Database);
}

std::string TMongoLogonOption::ToLogString() const {
    // UseSSH prints as "-1" or "0", while UseUnicode prints its text as it stands.
    return Format("DBType: %s, UseSSH: %s, UseUnicode: %s", GetDBType(), std::string(UseSSH ? "-1" : "0"), UseUnicode);
}

void TMongoLogonOption::LoadFromConnection(const TUniConnection& connection) {
    Username = connection.Username;
    Password = connection.Password;
    Server = connection.Server;
    Database = connection.Database;
    // A connection port of 0 is taken as 27017.
    Port = connection.Port == 0 ? 27017 : connection.Port;
}

void TMongoLogonOption::ApplyToConnection(TUniConnection& connection) {
    // The options are cleared first so that an earlier URI's query part does not carry over into
    // Options mode. ParseUri refills them in URI mode.
    ConnectionOptions.clear();
    if (ConnectType == "URI") ParseUri();
    connection.Server = Server;
    connection.Port = Port;
    connection.Database = Database;
    connection.Username = Username;
    connection.Password = Password;
    connection.SpecificOptions.SetValue("MongoDB.ConnectionOptions", ConnectionOptions);
    connection.SpecificOptions.SetValue("MongoDB.BSONLibrary", GetBsonLibraryPath());
    connection.SpecificOptions.SetValue("MongoDB.ClientLibrary", GetMongoClientLibraryPath());
}

std::string TMongoLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    if (!IsOptionsMode()) return ReplaceFirst(ReplaceUriPassword(URI, connection.Password), ":<password>", "");
    return DescribeConnection(connection);
}

void TMongoLogonOption::ParseUri() {
    Server.clear();
    Port = 27017;
    Database.clear();
    Username.clear();
    Password.clear();
    if (URI.find('?') != std::string::npos) ConnectionOptions = TextAfter(URI, "?");

    bool srv = StartsStr("mongodb+srv://", URI);
    std::string rest = srv ? TextAfter(URI, "mongodb+srv://") : TextAfter(URI, "mongodb://");
    // The query part is removed before the database is split off, so the database name never
    // contains it.
    if (rest.find('?') != std::string::npos) rest = TextBefore(rest, "?");
    if (rest.find('/') != std::string::npos) {
        Database = TextAfter(rest, "/");
        rest = TextBefore(rest, "/");
    }
    std::string hostPart = rest, userPart;
    bool hasUser = rest.find('@') != std::string::npos;
    if (hasUser) {
        hostPart = TextAfter(rest, "@");
        userPart = TextBefore(rest, "@");
        if (userPart.find(':') != std::string::npos) {
            Username = TextBefore(userPart, ":");
            Password = TextAfter(userPart, ":");
        }
    }

    if (srv) {
        Server = ResolveMongoSrvHosts(hostPart);
        // A seed-list connection is a TLS connection whatever else its options say.
        ConnectionOptions = ForceTls(ConnectionOptions);
    } else if (URI.find(',') == std::string::npos) {
        if (hostPart.find(':') != std::string::npos) {
            Server = TextBefore(hostPart, ":");
            // A port that does not parse gives 27017.
            Port = StrToIntDef(TextAfter(hostPart, ":"), 27017);
        } else {
            Server = hostPart;
        }
    } else {
        Server = hostPart;
    }

    // The database of a URI with credentials is where they are defined unless authSource says
    // otherwise; the connection authenticates against "admin" by default, so that is made explicit.
    size_t s, v, e;
    // FindOption ignores letter case, so an existing "AUTHSOURCE=x" counts as present and nothing
    // is added.
    if (!Username.empty() && !Database.empty() && !FindOption(ConnectionOptions, "authSource", s, v, e))
        ConnectionOptions += (ConnectionOptions.empty() ? "" : "&") + std::string("authSource=") + Database;
}

}  // namespace quorlix
