/*
 * Checks and maps the Oracle logon option. The key table keeps Protocol, Server and Port out of
 * the connection and the parameters: ApplyServerText joins them with Database into one server
 * text, and ReadServerText splits that text back, choosing OCI Connect for a text without colons.
 * Mode and Unicode become the ConnectMode, UseUnicode and CharLength provider options. When a
 * connect fails with ORA-12505, RetryConnect tries the database as a service name, then as a SID.
 */
#include "db/logon/UOracleDBLogonOption.h"

#include "app/UStringUtils.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TLogonFault TOracleDBLogonOption::FindFault(const TLogonCheck& check) const {
    // The checks run in order and the first failure is returned; the password is only required
    // when the check asks for it.
    if (Username.empty()) return {"Username", "Please enter Oracle Username"};
    if (check.Password && Password.empty()) return {"Password", "Please enter Oracle Password"};
    if (UsesTcpIp()) {
        if (Server.empty()) return {"Server", "Please enter Oracle Server IP"};
        if (Trim(Port).empty()) return {"Port", "Please enter Oracle Port"};
        if (TLogonFault fault = PortSettingFault("Port", Port, check)) return fault;
        if (Database.empty()) return {"Database", "Please enter Oracle Database"};
        // A proxy user written as "user[proxy]" is refused over TCP/IP.
        if (Username.find('[') != std::string::npos && Username.find(']') != std::string::npos)
            return {"Username", "Only \"OCI Connect\" suport Proxy User"};
    } else if (Database.empty()) {
        // Without a protocol the option came from parameters, and Database holds the whole server
        // text.
        return {"Database", Protocol.empty() ? "Please enter Database." : "Please select or input Database"};
    }
    if (TLogonFault fault = SSHFault(check)) return fault;
    // A net service name is resolved by the Oracle client itself: a tunnel cannot stand in for it.
    if (UseSSH && !UsesTcpIp()) return {"Protocol", "SSH tunneling needs the protocol \"TCP/IP Connect\"."};
    return {};
}

namespace {

using O = TOracleDBLogonOption;
using K = TLogonKey<O>;
using logon_keys::GetOption;
using logon_keys::SetOption;

// Reason texts passed to the key rows of fields that have no parameter or connection field of
// their own.
constexpr const char* kInServerText = "applied and read back with the database, in the server text";
constexpr const char* kNotInParams =
    "parameters name the database only: an alias or host:port:sid as the server text";

std::string ServerTextPair(const O& o, const std::string& name) {
    // The command line carries the full server text under the database name, so the host and port
    // travel with it.
    return logon_keys::CmdLinePair(name, o.GetServerText());
}

void ApplyServerText(O& o, TUniConnection& connection) {
    // A Database that is already host:port:sid (two or more colons, as from parameters) is used as
    // it stands.
    connection.Server = CountSubText(":", o.Database) >= 2 ? o.Database : o.GetServerText();
    // Example: "db:1521:XE" has two colons, so Direct is set; an alias such as "PROD" has none and
    // leaves Direct untouched.
    if (CountSubText(":", connection.Server) > 1) SetOption(connection, "Direct", "True");
}

void ReadServerText(O& o, const TUniConnection& connection) {
    o.Server.clear();
    o.Port.clear();
    o.Database.clear();
    const std::string text = connection.Server;
    // Example: "PROD" reads as OCI Connect with Database PROD; "db:1522" gives Server db, Port
    // 1522 and the default Database ORCL.
    if (Pos(":", text) == 0) {
        o.Protocol = "OCI Connect";
        o.Database = text;
    } else {
        o.Protocol = "TCP/IP Connect";
        const std::vector<std::string> parts = SplitString(text, ":");
        o.Server = parts[0];
        o.Port = parts.size() >= 2 ? parts[1] : "1521";
        o.Database = parts.size() >= 3 ? parts[2] : "ORCL";
    }
}

void ApplyMode(O& o, TUniConnection& connection) {
    // Example: Mode "SYSDBA" gives cmSYSDBA, and an empty Mode gives cmNormal.
    SetOption(connection, "ConnectMode", o.Mode.empty() ? std::string("cmNormal") : "cm" + o.Mode);
}

void ReadMode(O& o, const TUniConnection& connection) {
    // Takes the text after "cm" and lower-cases it, so cmNormal reads back as "normal".
    o.Mode = LowerCase(TextAfter(GetOption(connection, "ConnectMode"), "cm"));
    if (o.Mode.empty()) o.Mode = "normal";
}

void ApplyUnicode(O& o, TUniConnection& connection) {
    SetOption(connection, "UseUnicode", o.UseUnicode);
    // CharLength is 1 only when UseUnicode is "true" in any letter case; otherwise it is 0.
    SetOption(connection, "CharLength", LowerCase(o.UseUnicode) == "true" ? "1" : "0");
}

constexpr K kRows[] = {
    K("Username", &O::Username).Param("username").OrPlain().Field(&TUniConnection::Username),
    PasswordKey<O>().OrPlain(),
    K("Protocol", &O::Protocol).ClearedByParams(kNotInParams).NoConnection(kInServerText),
    K("Server", &O::Server).ClearedByParams(kNotInParams).NoConnection(kInServerText),
    K("Port", &O::Port).Port(1521).ClearedByParams(kNotInParams).NoConnection(kInServerText),
    K("Database", &O::Database)
        .Param("database")
        .OrPlain()
        .CmdLineBy(ServerTextPair)
        .AppliedBy(ApplyServerText)
        .ReadBackBy(ReadServerText),
    K("Mode", &O::Mode).Param("mode").OrPlain().LowerPrefixed().AppliedBy(ApplyMode).ReadBackBy(ReadMode),
    UnicodeKey<O>().OrPlain().LowerPrefixed().WhenEmpty("False").AppliedBy(ApplyUnicode),
};
constexpr TLogonKeys<O> kKeys{"oracle", kRows};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TOracleDBLogonOption>& TOracleDBLogonOption::LogonKeys() { return kKeys; }

std::string TOracleDBLogonOption::GetServerText() const {
    // Example: Server "db", Port "1521" and Database "XE" over TCP/IP give "db:1521:XE".
    if (Protocol == "OCI Connect" || Protocol.empty()) return Database;
    return Server + ":" + Port + ":" + Database;
}

bool IsOracleError(const std::exception& e, int code) {
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    return db && db->ErrorCode == code;
}

bool IsOracleConnectFinal(const std::exception& e) {
    return IsOracleError(e, kOraDatabaseNotOpen) || IsOracleError(e, kOraLogonDenied);
}

void TOracleDBLogonOption::RetryConnect(TUniConnection& connection, const std::exception& error) {
    // Only "listener does not know the SID" is retried: the name may be a service name.
    if (!IsOracleError(error, kOraUnknownSid)) throw Exception(error.what());
    // The service-name attempt comes first, for example "db:1521:sn=XE".
    connection.Server = Server + ":" + Port + ":sn=" + Database;
    try {
        connection.Connect();
        return;
    } catch (const Exception& e) {
        // Database not open, or wrong user name or password: a SID attempt would fail the same way.
        if (IsOracleConnectFinal(e)) throw Exception(e.Message());
    }
    // Other failures fall through to the SID attempt, whose error is left to the caller.
    connection.Server = Server + ":" + Port + ":sid=" + Database;
    connection.Connect();
}

}  // namespace quorlix
