/*
 * Maps the PostgreSQL logon option onto a provider connection and tunes the session once it is
 * open. The key table joins the server rows (port 5432, plain fallbacks) with the Unicode row and
 * an SSL row, whose ApplySsl and ReadSsl write and read "SSLMode", the certificate files and
 * "SSLHostName". KindFault and CheckSettings both refuse a Server that is empty after trimming.
 * AfterConnect runs AdjustClientEncoding only on an open connection, swallowing its errors.
 */
#include "db/logon/UPostgresDBLogonOption.h"

#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

using O = TPostgresDBLogonOption;
using logon_keys::GetOption;
using logon_keys::SetOption;

void ApplySsl(O& o, TUniConnection& connection) {
    // Both options are reset before UseSSL is tested, so a connection that carried SSL settings
    // before falls back to smAllow and an empty host name when UseSSL is off.
    SetOption(connection, "SSLMode", "smAllow");
    SetOption(connection, "SSLHostName", "");
    if (!o.UseSSL) return;
    SetOption(connection, "SSLMode", "smVerifyFull");
    // The certificate and key files reach the connection only in the SSL branch.
    o.SSLOption->ApplyFiles(connection);
    // The tunnel's local end is an address no certificate names: the name checked stays this.
    if (o.UseSSH) SetOption(connection, "SSLHostName", Trim(o.Server));
}

void ReadSsl(O& o, const TUniConnection& connection) {
    const std::string mode = GetOption(connection, "SSLMode");
    // Only these three modes count as SSL; smAllow, which ApplySsl writes when UseSSL is off,
    // reads back as false.
    o.UseSSL = mode == "smRequire" || mode == "smVerifyCA" || mode == "smVerifyFull";
    // With UseSSL false, LoadFiles clears the three file names instead of copying them.
    o.SSLOption->LoadFiles(connection, o.UseSSL);
}

// The server rows come first, so the Unicode and SSL rows follow the user, password, server,
// database and port rows.
constexpr auto kRows =
    JoinKeys(ServerKeys<O>(5432, true), std::array{UnicodeKey<O>().OrPlain(), SslKey<O>(ApplySsl, ReadSsl)});
constexpr TLogonKeys<O> kKeys{"postgres", kRows, kServerSectionLead};
// Checked at compile time, so an incomplete key table fails the build.
static_assert(LogonKeysComplete(kKeys));

}  // namespace

const TLogonKeys<TPostgresDBLogonOption>& TPostgresDBLogonOption::LogonKeys() { return kKeys; }

TLogonFault TPostgresDBLogonOption::KindFault(const TLogonCheck&) const {
    // The trim makes a Server of only spaces a fault too, just as an empty one is.
    if (Trim(Server).empty()) return {"Server", "Please enter Server (hostname or ip)."};
    return {};
}

void TPostgresDBLogonOption::CheckSettings(const TSettingPlace& place) const {
    // The message names where the setting comes from, as place renders the section key "Server"
    // and the parameter "postgres_server".
    if (Trim(Server).empty())
        throw Exception("No server is named (" + place("Server", "postgres_server") +
                        "): a PostgreSQL logon needs the server's host name or address.");
}

void TPostgresDBLogonOption::AdjustClientEncoding(TUniConnection& connection) {
    TUniQuery query;
    query.SetConnection(&connection);
    std::string serverEncoding;
    // Any Exception from the query leaves serverEncoding empty, so no encoding change follows.
    try {
        query.SetSQL("select pg_encoding_to_char(encoding) from pg_database where datname = :datname");
        query.ParamByName("datname").SetAsString(connection.Database);
        query.Open();
        // A database name with no row in pg_database returns no row, which leaves serverEncoding
        // empty.
        if (!query.Eof() && query.FieldCount() > 0) serverEncoding = query.Fields()[0].AsString();
        query.Close();
    } catch (const Exception&) {
        serverEncoding.clear();
    }
    const std::string clientEncoding;  // not asked: the client's own setting counts as unknown
    TLogger& log = TLog::Global();
    log.Debug("server encoding " + serverEncoding + ".");
    log.Debug("client encoding " + clientEncoding + ".");
    log.Debug("system language " + GetUILanguage() + ".");
    log.Debug("use unicode " + UseUnicode + ".");
    // clientEncoding is always empty, so a server encoding of "UTF8" differs from it and the set
    // runs; any other or empty server encoding skips it.
    if (serverEncoding == "UTF8" && serverEncoding != clientEncoding) {
        const std::string change = "set client_encoding from " + clientEncoding + " to " + serverEncoding;
        // A failed set is only logged at debug level; the session keeps its encoding.
        try {
            connection.ExecSQL("set client_encoding to " + serverEncoding);
            log.Debug(change + ", ok.");
        } catch (const Exception&) {
            log.Debug(change + ", failed.");
        }
    }
}

void TPostgresDBLogonOption::AfterConnect(TUniConnection& connection) {
    if (!connection.Connected()) return;
    // The catch takes any std::exception, wider than the Exception that AdjustClientEncoding
    // itself catches, so nothing from it reaches the caller.
    try {
        AdjustClientEncoding(connection);
    } catch (const std::exception&) {
        // The encoding step only tunes the session; a logon never fails for it.
    }
}

}  // namespace quorlix
