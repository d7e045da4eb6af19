/*
 * Configures the MySQL and MariaDB logon. A key table maps the fields to "mysql_*" parameters and
 * provider options, with ApplySsl and ReadSsl writing and reading the SSL protocol, files and
 * cipher list. After a connect, AfterConnect tries to raise the server's global
 * max_allowed_packet, then reopens the connection so the session picks up the global value. With
 * an SSH tunnel, the server and port loaded from a connection are replaced by the tunnel's
 * destination.
 */
#include "db/logon/UMysqlDBLogonOption.h"

#include <cstdint>

#include "app/ULog.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

constexpr int64_t kWantedMaxAllowedPacket = 524288000;  // 500 MiB

using O = TMysqlDBLogonOption;
using logon_keys::GetOption;
using logon_keys::SetOption;

void ApplySsl(O& o, TUniConnection& connection) {
    // Protocol is always written first, so an option without SSL resets a connection left at
    // mpSSL.
    SetOption(connection, "Protocol", "mpDefault");
    if (!o.UseSSL) return;
    SetOption(connection, "Protocol", "mpSSL");
    o.SSLOption->ApplyFiles(connection);
    SetOption(connection, "SSLCipherList", o.SSLOption->CipherList);
}

void ReadSsl(O& o, const TUniConnection& connection) {
    o.UseSSL = GetOption(connection, "Protocol") == "mpSSL";
    o.SSLOption->LoadFiles(connection, o.UseSSL);
    // The cipher list is only read when SSL is on; otherwise it is cleared.
    o.SSLOption->CipherList = o.UseSSL ? GetOption(connection, "SSLCipherList") : std::string();
}

constexpr auto kRows =
    JoinKeys(ServerKeys<O>(3306, true), std::array{UnicodeKey<O>().OrPlain(), SslKey<O>(ApplySsl, ReadSsl)});
constexpr TLogonKeys<O> kKeys{"mysql", kRows, kServerSectionLead};
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TMysqlDBLogonOption>& TMysqlDBLogonOption::LogonKeys() { return kKeys; }

void TMysqlDBLogonOption::LoadFromConnectionWithSSH(const TUniConnection& connection,
                                                    const TSSHConnection& ssh) {
    // The base reads the connection, which points at the tunnel's local end; TakeTunnelDestination
    // then overwrites Server and Port.
    TDBLogonOption::LoadFromConnectionWithSSH(connection, ssh);
    TakeTunnelDestination(ssh, Server, Port);
}

void TMysqlDBLogonOption::RaiseMaxAllowedPacket(TUniConnection& connection) {
    int64_t current = 0;
    {
        TUniQuery query;
        query.SetConnection(&connection);
        try {
            query.SetSQL("SHOW VARIABLES LIKE '%max_allowed_packet%'");
            query.Open();
            if (!query.Eof() && query.FieldCount() > 1)
                current = StrToInt64Def(Trim(query.Fields()[1].AsString()), 0);
            query.Close();
        } catch (const Exception&) {
            // An unreadable value counts as 0: the SET below is tried anyway.
            current = 0;
        }
    }
    // Example: a server at 64 MiB (67108864) gets the SET, while one already at 1 GiB is left
    // alone.
    if (current >= kWantedMaxAllowedPacket) return;
    try {
        // SET GLOBAL needs a privilege the user may lack. A refusal is logged together with the
        // value that was read.
        connection.ExecSQL("set global max_allowed_packet = " + IntToStr(kWantedMaxAllowedPacket));
        TLog::Global().Debug("set max_allowed_packet to " + IntToStr(kWantedMaxAllowedPacket));
    } catch (const Exception& e) {
        TLog::Global().Debug("max_allowed_packet system value: " + IntToStr(current));
        TLog::Global().Debug("max_allowed_packet set exception: " + e.Message());
    }
}

void TMysqlDBLogonOption::AfterConnect(TUniConnection& connection) {
    if (!connection.Connected()) return;
    try {
        RaiseMaxAllowedPacket(connection);
    } catch (const std::exception&) {
        // The larger packet only helps big rows; a logon never fails for it.
    }
    // A change to a global value reaches only new sessions, so the connection is reopened every
    // time it was open, even when nothing changed.
    connection.Close();
    connection.Open();
}

std::string TMysqlDBLogonOption::GetConnectionDescription(const TUniConnection& connection) const {
    if (UseSSH) return SSHDescription(Username, Port, Database);
    return TDBLogonOption::GetConnectionDescription(connection);
}

}  // namespace quorlix
