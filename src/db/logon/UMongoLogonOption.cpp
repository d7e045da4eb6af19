#include "db/logon/UMongoLogonOption.h"

#include <initializer_list>

#include "app/UStringUtils.h"
#include "db/logon/UMongoConnectionString.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Finds key in an "a=1&b=2" option text (letter case of the key ignored): where its item starts,
// where its value starts and where the item ends.
bool FindOption(const std::string& options, const std::string& key, size_t& start, size_t& valueStart,
                size_t& end) {
    size_t pos = 0;
    while (pos <= options.size()) {
        size_t amp = options.find('&', pos);
        if (amp == std::string::npos) amp = options.size();
        std::string item = options.substr(pos, amp - pos);
        size_t eq = item.find('=');
        if (SameText(Trim(item.substr(0, eq)), key)) {
            start = pos;
            valueStart = eq == std::string::npos ? amp : pos + eq + 1;
            end = amp;
            return true;
        }
        pos = amp + 1;
    }
    return false;
}

// The first of keys that options name, as written there ("SSL=0"); empty when none is named.
std::string FindOptionItem(const std::string& options, std::initializer_list<const char*> keys) {
    size_t start, valueStart, end;
    for (const char* key : keys)
        if (FindOption(options, key, start, valueStart, end)) return options.substr(start, end - start);
    return std::string();
}

bool NamesOption(const std::string& options, std::initializer_list<const char*> keys) {
    return !FindOptionItem(options, keys).empty();
}

std::string WithOption(const std::string& options, const std::string& key, const std::string& value) {
    return (options.empty() ? "" : options + "&") + key + "=" + value;
}

// The options of a seed-list connection: "ssl=true" added when the text names neither "ssl" nor
// "tls" (in any letter case); a choice the text makes stands.
std::string WithDefaultTls(const std::string& options) {
    if (NamesOption(options, {"ssl", "tls"})) return options;
    return WithOption(options, "ssl", "true");
}

// The client's options that weaken its check of the server (the older "ssl" spellings too), and
// what each turns off. The client reads "true", "1", "yes", "t" and "y" as on, so only "false"
// leaves the check as it is.
struct TWeakeningTlsOption {
    const char* Name;
    const char* TurnsOff;
};
constexpr TWeakeningTlsOption kWeakeningTlsOptions[] = {
    {"tlsInsecure", "the checks of the server's certificate and of its host name"},
    {"tlsAllowInvalidCertificates", "the check of the server's certificate"},
    {"sslAllowInvalidCertificates", "the check of the server's certificate"},
    {"tlsAllowInvalidHostnames", "the check that the server's certificate names its host"},
    {"sslAllowInvalidHostnames", "the check that the server's certificate names its host"},
    {"tlsDisableCertificateRevocationCheck", "the check whether the server's certificate was revoked"},
    {"tlsDisableOCSPEndpointCheck", "asking the certificate's OCSP responder whether it was revoked"},
};

// Why options do not give the connection that UseSSL asks for (encrypted, with the server's
// certificate and host name checked), naming the option as written; empty when they do. Every
// item counts (the client takes the last of a repeated option), its name in any letter case and
// percent-decoded, its value decoded as the client decodes it. where follows the option in the
// message (where it was read).
std::string TlsOptionsFault(const std::string& options, const std::string& where) {
    for (const std::string& item : SplitString(options, "&")) {
        const std::string name = PercentDecodeUriPart(Trim(TextBefore(item + "=", "=")));
        const std::string value =
            PercentDecodeUriPart(item.find('=') == std::string::npos ? "" : TextAfter(item, "="));
        if ((SameText(name, "tls") || SameText(name, "ssl")) && !SameText(Trim(value), "true"))
            return "UseSSL asks for an encrypted connection, but the connection string says \"" + item +
                   "\"" + where + ": the connection is not made in the clear.";
        for (const TWeakeningTlsOption& weak : kWeakeningTlsOptions)
            if (SameText(name, weak.Name) && !SameText(value, "false"))
                return "UseSSL asks for an encrypted connection to a server whose certificate is checked, "
                       "but "
                       "the connection string says \"" +
                       item + "\"" + where + ", which turns off " + weak.TurnsOff +
                       ": take the option out of the URI.";
    }
    return std::string();
}

// The options of a connection that UseSSL asks to be encrypted: TLS on, and the CA file and the
// client certificate of the SSL keys where the options do not name their own. The server's
// certificate and host name are checked (the client's default). Raises when the options switch
// TLS off or weaken that check (TlsOptionsFault).
std::string WithTlsOptions(const std::string& options, const TSSLConnectionOption& ssl) {
    std::string out = options;
    if (const std::string fault = TlsOptionsFault(options, std::string()); !fault.empty())
        throw Exception(fault);
    if (FindOptionItem(options, {"tls", "ssl"}).empty()) out = WithOption(out, "tls", "true");
    const std::string ca = Trim(ssl.CACert), cert = Trim(ssl.Cert);
    if (!ca.empty() && !NamesOption(options, {"tlsCAFile", "sslCertificateAuthorityFile"}))
        out = WithOption(out, "tlsCAFile", PercentEncodeUriPart(ca));
    if (!cert.empty() && !NamesOption(options, {"tlsCertificateKeyFile", "sslClientCertificateKeyFile"}))
        out = WithOption(out, "tlsCertificateKeyFile", PercentEncodeUriPart(cert));
    return out;
}

}  // namespace

namespace {

using O = TMongoLogonOption;
using K = TLogonKey<O>;

bool InOptionsMode(const O& o) { return o.IsOptionsMode(); }

// The password is the password itself; in the URI it is written percent-encoded.
void LoadUri(O& o, const TLogonKeyPlace& place) {
    if (o.IsOptionsMode()) return;
    o.URI = place.Read();
    if (!o.Password.empty()) o.URI = ReplaceFirst(o.URI, "<password>", PercentEncodeUriPart(o.Password));
}

// The password never stays in the URI text; it is stored (enciphered, as the password itself, not
// its encoded form) only when the user chose to save the password.
void TakeUriPassword(O& o) {
    if (o.ConnectType != "URI") return;
    const std::string uriPassword = GetUriPassword(o.URI);
    if (!uriPassword.empty()) o.Password = PercentDecodeUriPart(uriPassword);
}

void SaveUri(const O& o, const TLogonKeyPlace& place) {
    if (o.IsOptionsMode()) return;
    const std::string uriPassword = o.ConnectType == "URI" ? GetUriPassword(o.URI) : std::string();
    place.Write(uriPassword.empty() ? o.URI : ReplaceUriPassword(o.URI, uriPassword));
}

// Read in either way of connecting, so that ReadParamNames finds it.
void ReadUri(O& o, const TStringList& params, const std::string& name) {
    const std::string uri = logon_keys::ParamValue(params, name);
    if (!o.IsOptionsMode()) {
        o.URI = uri;
        return;
    }
    // A connection string given and not used would let the run log on to another server.
    if (!uri.empty())
        throw Exception("The parameter \"" + name + "\" is given, but the logon connects by Options (" +
                        ParamPlace("mongo_connect_type") +
                        " is not URI): give mongo_connect_type=URI with it, or the server and database "
                        "without it. Nothing was run.");
}

std::string UriPair(const O& o, const std::string& name) {
    return o.IsOptionsMode() ? std::string() : logon_keys::CmdLinePair(name, MaskUriPassword(o.URI));
}

// The connection options, before the settings: URI mode parses the URI into them.
void ApplyUri(O& o, TUniConnection&) {
    o.ConnectionOptions.clear();
    if (o.ConnectType == "URI") o.ParseUri();
    // A user is authenticated against the database it is defined in: the one the logon names, or
    // the one AuthDatabase gives, as a URI's path and its authSource do (never "admin" unasked).
    if (o.IsOptionsMode() && !Trim(o.Username).empty()) {
        const std::string source = Trim(o.AuthDatabase).empty() ? Trim(o.Database) : Trim(o.AuthDatabase);
        if (!source.empty())
            o.ConnectionOptions = WithOption(o.ConnectionOptions, "authSource", PercentEncodeUriPart(source));
    }
    if (o.UseSSL) o.ConnectionOptions = WithTlsOptions(o.ConnectionOptions, *o.SSLOption);
}

void ApplyProviderOptions(O& o, TUniConnection& connection) {
    logon_keys::SetOption(connection, "MongoDB.ConnectionOptions", o.ConnectionOptions);
    logon_keys::SetOption(connection, "MongoDB.BSONLibrary", GetBsonLibraryPath());
    logon_keys::SetOption(connection, "MongoDB.ClientLibrary", GetMongoClientLibraryPath());
}

constexpr const char* kMadeByApply = "made anew by each apply, from the URI or the settings";

constexpr K kRows[] = {
    K("ConnectType", &O::ConnectType, "Options")
        .Param("connect_type")
        .WhenEmpty("Options")
        .NotInCmdLine("the text names the URI or the settings, which tell the way")
        .NoConnection("read by the URI's row when it is applied"),
    K("URI", &O::URI)
        .LoadedBy(LoadUri)
        .SavedBy(SaveUri)
        .BeforeSave(TakeUriPassword)
        .Param("uri")
        .ReadBy(ReadUri)
        .CmdLineBy(UriPair)
        .AppliedBy(ApplyUri)
        .NotReadBack("a connection holds the settings the URI gave"),
    K("Username", &O::Username)
        .When(InOptionsMode)
        .Param("username")
        .Or("Username")
        .Field(&TUniConnection::Username),
    PasswordKey<O>().When(InOptionsMode).Or("Password"),
    K("Server", &O::Server)
        .OrOlder("Host", "localhost")
        .When(InOptionsMode)
        .Param("server")
        .Or("mongo_host")
        .Field(&TUniConnection::Server),
    K("Port", &O::Port, 27017)
        .Port(27017)
        .When(InOptionsMode)
        .Param("port")
        .Or("Port")
        .PortField()
        .ZeroReadsDefault(),
    K("Database", &O::Database)
        .When(InOptionsMode)
        .Param("database")
        .Or("Database")
        .Field(&TUniConnection::Database),
    K("AuthDatabase", &O::AuthDatabase)
        .Optional()
        .When(InOptionsMode)
        .Param("auth_database")
        .NoConnection("goes into the connection options as authSource"),
    K("MongoDB.ConnectionOptions").AppliedBy(ApplyProviderOptions).NotReadBack(kMadeByApply),
};
constexpr const char* kSectionLead[] = {"ConnectType", "URI", "Server", "Port", "Username", "Database"};
constexpr TLogonKeys<O> kKeys{"mongo", kRows, kSectionLead};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TMongoLogonOption>& TMongoLogonOption::LogonKeys() { return kKeys; }

TLogonFault TMongoLogonOption::FindFault(const TLogonCheck& check) const {
    if (IsOptionsMode()) {
        if (Server.empty()) return {"Server", "Please choose Server."};
        if (TLogonFault fault = PortSettingFault("Port", IntToStr(Port), check)) return fault;
        if (check.Complete && Database.empty()) return {"Database", "Please choose Database."};
        return {};
    }
    const std::string uri = Trim(URI);
    if (uri.empty()) return {"URI", "Please input URL."};
    if (!StartsStr("mongodb", uri)) return {"URI", "Please check your URL."};
    if (check.Complete && !UriNamesDatabase(uri)) return {"URI", kUriWithoutDatabaseMessage};
    return {};
}

bool TMongoLogonOption::UriNamesDatabase(const std::string& uri) {
    return !Trim(SplitMongoUri(Trim(uri)).Database).empty();
}

void TMongoLogonOption::FollowDatabase(const std::string& database) {
    const std::string before = Trim(Database);
    if (IsOptionsMode() && !Trim(Username).empty() && Trim(AuthDatabase).empty() && before != Trim(database))
        AuthDatabase = before;
    Database = database;
    if (IsOptionsMode()) return;
    const TMongoUriParts parts = SplitMongoUri(Trim(URI));
    size_t s, v, e;
    const std::string path = Trim(parts.Database);
    if (parts.HasUser && !path.empty() && path != Trim(database) &&
        !FindOption(parts.Options, "authSource", s, v, e))
        URI = Trim(URI) + (URI.find('?') == std::string::npos ? "?" : "&") + "authSource=" + path;
    URI = ReplaceUriDatabase(URI, database);
}

std::string TMongoLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    if (!IsOptionsMode()) {
        // The database chosen after the logon (the main window's list) is the one the URI names now.
        const std::string uri =
            connection.Database != Database ? ReplaceUriDatabase(URI, connection.Database) : URI;
        return ReplaceFirst(MaskUriPassword(uri), ":<password>", "");
    }
    return TDBLogonOption::GetConnectionDescription(connection);
}

void TMongoLogonOption::CheckRunSettings(
    const std::function<std::string(const std::string& key)>& place) const {
    if (ConnectType != "Options" && ConnectType != "URI")
        throw Exception("\"" + ConnectType + "\" is not a way to connect (" + place("ConnectType") +
                        "): write Options (the keys Server, Port, Database) or URI (a connection string).");
    // A tunnel asked for and not made would reach the server some other way than the user meant.
    if (UseSSH)
        throw Exception("UseSSH=1 asks for an SSH tunnel to the MongoDB server (" + place("UseSSH") +
                        "), but the MongoDB logon has no SSH tunnel, and the run does not connect without "
                        "it: write UseSSH=0 to connect to the server directly.");
    if (UseSSL) CheckTlsSettings(place);
    if (IsOptionsMode()) {
        if (Trim(Database).empty())
            throw Exception("No source database is named (" + place("Database") +
                            "): the run copies from the collections of one database.");
        return;
    }
    if (Trim(URI).empty())
        throw Exception("No URI is given (" + place("URI") + "): write mongodb://host:port/database.");
    // A logon saved without its password keeps "<password>" in the URI: sent as it stands, it would
    // only fail as "Authentication failed.", which does not say why.
    if (GetUriPassword(Trim(URI)) == "<password>")
        throw Exception("The URI \"" + MaskUriPassword(Trim(URI)) + "\" (" + place("URI") +
                        ") holds \"<password>\" in place of its password, and no password was saved for "
                        "this logon (SavePassword=0): save the logon again with Save Password ticked, or "
                        "give the password in the URI. Nothing was sent to the server.");
    CheckMongoUri(URI, place("URI"));
    if (!UriNamesDatabase(URI))
        throw Exception(
            "The URI \"" + MaskUriPassword(Trim(URI)) + "\" (" + place("URI") +
            ") names no database: the run copies from the collections of one database, named after "
            "the server: mongodb://host:port/database.");
    // After CheckMongoUri: the options are then those of a URI whose password is not among them.
    if (UseSSL) {
        const std::string fault =
            TlsOptionsFault(SplitMongoUri(Trim(URI)).Options, " (" + place("URI") + ")");
        if (!fault.empty()) throw Exception(fault + " Nothing was sent to the server.");
    }
}

void TMongoLogonOption::CheckTlsSettings(
    const std::function<std::string(const std::string& key)>& place) const {
    const TSSLConnectionOption& ssl = *SSLOption;
    if (!Trim(ssl.Key).empty() && Trim(ssl.Key) != Trim(ssl.Cert))
        throw Exception(
            "The MongoDB logon takes the client certificate and its private key from one PEM "
            "file, the file of SSLCert (" +
            place("SSLKey") + "): put the key into that file and leave SSLKey empty.");
    if (!Trim(ssl.CipherList).empty())
        throw Exception("The MongoDB logon cannot choose the TLS ciphers (" + place("SSLCipherList") +
                        "): leave the key empty.");
    if (!Trim(ssl.ServerCertDN).empty())
        throw Exception("The MongoDB logon cannot check the subject of the server's certificate (" +
                        place("SSLServerCertDN") +
                        "): it checks the certificate against the CA file (SSLCACert) and the server's host "
                        "name; leave the key empty.");
}

void TMongoLogonOption::ParseUri() {
    // A URI that names no server would connect to localhost, another server than the one meant.
    CheckMongoUri(URI, std::string());
    Server.clear();
    Port = 27017;
    Database.clear();
    Username.clear();
    Password.clear();
    const TMongoUriParts parts = SplitMongoUri(Trim(URI));
    if (URI.find('?') != std::string::npos) ConnectionOptions = parts.Options;
    const bool srv = parts.Srv;
    Database = parts.Database;
    const std::string& hostPart = parts.Hosts;
    if (parts.HasUser && parts.UserPart.find(':') != std::string::npos) {
        Username = PercentDecodeUriPart(TextBefore(parts.UserPart, ":"));
        Password = PercentDecodeUriPart(TextAfter(parts.UserPart, ":"));
    }

    if (srv) {
        Server = ResolveMongoSrvHosts(hostPart);
        // A seed-list connection uses TLS unless its options say otherwise.
        ConnectionOptions = WithDefaultTls(ConnectionOptions);
    } else if (URI.find(',') == std::string::npos) {
        if (hostPart.find(':') != std::string::npos) {
            Server = TextBefore(hostPart, ":");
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
    if (!Username.empty() && !Database.empty() && !FindOption(ConnectionOptions, "authSource", s, v, e))
        ConnectionOptions += (ConnectionOptions.empty() ? "" : "&") + std::string("authSource=") + Database;
}

}  // namespace quorlix
