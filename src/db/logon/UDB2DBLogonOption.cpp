/*
 * DB2 logon option: FindFault checks the TCP/IP host and port first, then the database, user and
 * password. In the key table, Database carries the whole connection step. ApplyServer writes host,
 * port and database together. ReadServer fills Database, Protocol, Hostname and Port back from the
 * connection, so those three keys need no connection field of their own. Constructing an option
 * calls AddCLIDriverFolderToPath.
 */
#include "db/logon/UDB2DBLogonOption.h"

#include "db/logon/UDB2CliDriver.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// Shared by ApplyServer and the Port key's WhenEmpty, so an empty port means the same port in both
// places.
constexpr const char* kDefaultPort = "50000";
}  // namespace

TDB2DBLogonOption::TDB2DBLogonOption() { AddCLIDriverFolderToPath(); }

TLogonFault TDB2DBLogonOption::FindFault(const TLogonCheck& check) const {
    // Any protocol text containing "TCP" (such as "TCPIP") asks for host and port; "Standard"
    // skips both.
    if (Protocol.find("TCP") != std::string::npos) {
        if (Hostname.empty()) return {"Hostname", "Please input Hostname."};
        if (Port.empty()) return {"Port", "Please input Port."};
        // PortSettingFault gives a fault only when the check carries a Place.
        if (TLogonFault fault = PortSettingFault("Port", Port, check)) return fault;
    }
    if (Database.empty()) return {"Database", "Please enter Database."};
    if (Username.empty()) return {"Username", "Please enter Username."};
    // ValidateWithoutPassword turns check.Password off, so the password can stay empty there.
    if (check.Password && Password.empty()) return {"Password", "Please enter Password."};
    return {};
}

namespace {

using O = TDB2DBLogonOption;
using K = TLogonKey<O>;

constexpr const char* kWithDatabase = "applied and read back with the database (the server text)";

void ApplyServer(O& o, TUniConnection& connection) {
    // The host is written whatever the Protocol is; for a catalogued database it is the empty
    // Hostname.
    connection.Server = o.Hostname;
    // No port at all is the default one (a catalogued database needs none); a text that is no
    // number is still an error.
    connection.Port = StrToInt(Trim(o.Port).empty() ? std::string(kDefaultPort) : o.Port);
    connection.Database = o.Database;
}

void ReadServer(O& o, const TUniConnection& connection) {
    // A server text containing "=" is read as ";"-separated pairs. For example, "Database=SAMPLE;
    // Protocol=TCPIP; Hostname=db1; Port=50000" fills all four fields, each pair trimmed. A
    // missing pair leaves its field empty.
    if (Pos("=", connection.Server) > 0) {
        TStringList pairs;
        for (const std::string& item : SplitString(connection.Server, ";")) pairs.Add(Trim(item));
        o.Database = pairs.Values("Database");
        o.Protocol = pairs.Values("Protocol");
        o.Hostname = pairs.Values("Hostname");
        o.Port = pairs.Values("Port");
    } else {
        // What ApplyServer leaves there: the bare host name (empty for a catalogued database).
        o.Hostname = connection.Server;
        o.Database = connection.Database;
        o.Protocol = o.Hostname.empty() ? "Standard" : "TCPIP";
        // A zero port reads back as empty text rather than "0".
        o.Port = connection.Port != 0 ? IntToStr(connection.Port) : std::string();
    }
}

// Database is the only row with its own apply and read-back steps. Protocol, Hostname and Port
// travel with it through ApplyServer and ReadServer.
constexpr K kRows[] = {
    K("Username", &O::Username).Param("username").OrPlain().Field(&TUniConnection::Username),
    PasswordKey<O>().OrPlain(),
    // The command line calls the catalogued database "server".
    K("Database", &O::Database).Param("server").OrPlain().AppliedBy(ApplyServer).ReadBackBy(ReadServer),
    K("Protocol", &O::Protocol).Param("protocol").OrPlain().WhenEmpty("Standard").NoConnection(kWithDatabase),
    K("Hostname", &O::Hostname).Param("hostname").OrPlain().NoConnection(kWithDatabase),
    K("Port", &O::Port)
        .Port(50000)
        .Param("port")
        .OrPlain()
        .WhenEmpty(kDefaultPort)
        .NoConnection(kWithDatabase),
    UnicodeKey<O>().WhenEmpty("False"),
};
constexpr const char* kSectionLead[] = {"Hostname", "Port", "Username", "Database", "Protocol"};
constexpr TLogonKeys<O> kKeys{"db2", kRows, kSectionLead};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TDB2DBLogonOption>& TDB2DBLogonOption::LogonKeys() { return kKeys; }

// The connection argument is not used. "Standard" gives "user@SAMPLE"; otherwise the result is
// "user@db1:50000:SAMPLE", built from the option's own text fields.
std::string TDB2DBLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    if (Protocol == "Standard") return Username + "@" + Database;
    return Username + "@" + Hostname + ":" + Port + ":" + Database;
}

}  // namespace quorlix
