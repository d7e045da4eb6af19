// Logons from session sections and parameters against the servers scripts/test starts, directly
// and through the SSH tunnel.
#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "CutProxy.h"
#include "QxHttpTestServer.h"
#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "app/ULog.h"
#include "app/UPasswordCrypt.h"
#include "db/factory/UDBLogon.h"
#include "db/logon/UInterbaseDBLogonOption.h"
#include "db/logon/UMysqlDBLogonOption.h"
#include "db/logon/UPostgresDBLogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {

namespace {

// Debug messages of the global logger while the object lives.
class TLogCapture {
public:
    // Registration lasts as long as the object: the destructor removes the same appender. A
    // capture declared inside a block therefore collects what the global logger writes only while
    // that block runs.
    TLogCapture() { TLog::Global().AddAppender(&Appender); }
    ~TLogCapture() { TLog::Global().RemoveAppender(&Appender); }
    // Has is a substring search over all text collected since construction or the last Clear. For
    // example, "server encoding UTF8." matches anywhere inside a longer log line.
    bool Has(const std::string& text) const { return Appender.GetText().find(text) != std::string::npos; }
    std::string Text() const { return Appender.GetText(); }
    // Clearing lets a later Has see only messages logged after this point, as the MySQL test does
    // before its second logon on the same object.
    void Clear() { Appender.Clear(); }

private:
    TMemoryLogAppender Appender;
};

// Opens the query and reads the chosen zero-based column of the first row as a string. A query
// with no rows gives the empty string, so callers cannot tell "no row" from an empty value. The
// query is closed before returning, which leaves the connection free for the next statement.
std::string FirstValue(TUniConnection& c, const std::string& sql, size_t column = 0) {
    TUniQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    // A column other than 0 is needed for results like "show session status", where column 1 holds
    // the value beside the variable name in column 0.
    std::string v = q.Eof() ? std::string() : q.Fields()[column].AsString();
    q.Close();
    return v;
}

// Copies host, port, user, password and database of the PG test service into the option. Tests may
// overwrite single fields afterwards, for example the server name or port in the TLS cases.
void FillPostgres(TPostgresDBLogonOption& o) {
    o.Server = ServiceVar("PG", "HOST");
    o.Port = ServiceVar("PG", "PORT");
    o.Username = ServiceVar("PG", "USER");
    o.Password = ServiceVar("PG", "PASSWORD");
    // With SavePassword set, SaveToIni writes the password into the section. The failure test
    // clears this flag to produce a section that yields the "(Empty Password)" message.
    o.SavePassword = true;
    o.Database = ServiceVar("PG", "DATABASE");
}

// Same as FillPostgres for the MYSQL service. The TLS cases then replace Server and Port through
// the shared base reference.
void FillMysql(TMysqlDBLogonOption& o) {
    o.Server = ServiceVar("MYSQL", "HOST");
    o.Port = ServiceVar("MYSQL", "PORT");
    o.Username = ServiceVar("MYSQL", "USER");
    o.Password = ServiceVar("MYSQL", "PASSWORD");
    o.SavePassword = true;
    o.Database = ServiceVar("MYSQL", "DATABASE");
}

// Builds the name=value list that LogonFromParams reads, using the "postgres_" keys. An empty
// password leaves the postgres_password key out altogether instead of writing it empty. The
// failure test uses this to check that the parameter path never adds "Empty Password".
TStringList PostgresParams(const std::string& password) {
    TStringList p;
    p.Add("postgres_server=" + ServiceVar("PG", "HOST"));
    p.Add("postgres_port=" + ServiceVar("PG", "PORT"));
    p.Add("postgres_username=" + ServiceVar("PG", "USER"));
    if (!password.empty()) p.Add("postgres_password=" + password);
    p.Add("postgres_database=" + ServiceVar("PG", "DATABASE"));
    return p;
}

// A superuser connection to the test server's own database.
void ConnectAdmin(TUniConnection& c, const std::string& kind) {
    // Any kind other than "PG" selects the MySQL provider. The port string from the environment is
    // converted with StrToInt because the connection's Port is numeric.
    c.ProviderName = kind == "PG" ? "PostgreSQL" : "MySQL";
    c.Server = ServiceVar(kind, "HOST");
    c.Port = StrToInt(ServiceVar(kind, "PORT"));
    c.Username = ServiceVar(kind, "USER");
    c.Password = ServiceVar(kind, "PASSWORD");
    c.Database = ServiceVar(kind, "DATABASE");
    // Connects at once. Callers use this separate connection for server-wide statements (create or
    // drop database, set global) whose effect the logon under test must observe.
    c.Connect();
}

// The test server's CA (QX_TEST_PG_SSL_CA): skips the test when the server offers no TLS, fails
// it under CI.
#define QX_REQUIRE_PG_SSL()                                                                       \
    do {                                                                                          \
        QX_REQUIRE_SERVICE("PG");                                                                 \
        if (ServiceVar("PG", "SSL_CA").empty()) {                                                 \
            if (RunningUnderCI()) FAIL() << "QX_TEST_PG_SSL_CA is not set under CI";              \
            GTEST_SKIP() << "the PostgreSQL test server offers no TLS (QX_TEST_PG_SSL_CA unset)"; \
        }                                                                                         \
    } while (0)

// "tls" when the session is encrypted, else "plain".
std::string PgTransport(TUniConnection& c) {
    // Looks up the current backend's row in pg_stat_ssl and maps its ssl flag to "tls" or "plain".
    // If no row matched, FirstValue returns "", which equals neither word and fails the
    // comparison.
    return FirstValue(
        c, "select case when ssl then 'tls' else 'plain' end from pg_stat_ssl where pid = pg_backend_pid()");
}

// Fixture shared by all logon tests: Home provides a temporary config home, Dir a temporary
// directory, and Session the session file path inside Dir.
class LogonTest : public ::testing::Test {
protected:
    TTempConfigHome Home;
    TTempDir Dir;
    // Must stay declared after Dir: members are initialized in declaration order, and Dir.File
    // needs a constructed Dir.
    std::string Session = Dir.File("session.uld");
};

}  // namespace

// Logs on from a saved section, then checks the user, the encoding log lines and the description.
// It then logs on again from parameters on the same TDBLogon object and logs off.
TEST_F(LogonTest, PostgresFromSectionAndParameters) {
    QX_REQUIRE_SERVICE("PG");
    TPostgresDBLogonOption o;
    FillPostgres(o);
    o.SaveToIni(Session, "TargetDB");
    TLogCapture log;
    TDBLogon logon("PostgreSQL");
    EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
    EXPECT_EQ(FirstValue(*logon.GetConnection(), "select current_user"), ServiceVar("PG", "USER"));
    // The test database is UTF8: the client encoding is set to it.
    EXPECT_TRUE(log.Has("server encoding UTF8.")) << log.Text();
    // The expected text has nothing between "from" and "to", so the log line must show an empty
    // previous client encoding.
    EXPECT_TRUE(log.Has("set client_encoding from  to UTF8, ok.")) << log.Text();
    // The description has the form user@host:port:database, e.g. "app@localhost:5432:test" for
    // user app, host localhost, port 5432 and database test.
    EXPECT_EQ(logon.GetConnectionDescription(), ServiceVar("PG", "USER") + "@" + ServiceVar("PG", "HOST") +
                                                    ":" + ServiceVar("PG", "PORT") + ":" +
                                                    ServiceVar("PG", "DATABASE"));
    // This second logon runs on an object already connected from the section; the test asserts
    // only that it returns true and leaves the object connected.
    EXPECT_TRUE(logon.LogonFromParams(PostgresParams(ServiceVar("PG", "PASSWORD"))));
    EXPECT_TRUE(logon.IsConnected());
    logon.Logoff();
    EXPECT_FALSE(logon.IsConnected());
}

TEST_F(LogonTest, PostgresFailuresNameTheLogonSource) {
    QX_REQUIRE_SERVICE("PG");
    // This source text must follow "Can not via ini login " or "Can not via cmd login " in every
    // message checked below.
    const std::string where =
        "PostgreSQL database " + ServiceVar("PG", "HOST") + " " + ServiceVar("PG", "DATABASE");
    TDBLogon logon("PostgreSQL");
    TPostgresDBLogonOption o;
    FillPostgres(o);
    // The prefix keeps the password non-empty but wrong. The same option is saved twice: once with
    // the password to "Wrong", then without it (SavePassword false) to "NoPassword".
    o.Password = "wrong-" + o.Password;
    o.SaveToIni(Session, "Wrong");
    o.SavePassword = false;
    o.SaveToIni(Session, "NoPassword");
    // Runs a call and returns the text of the Exception it throws. If nothing is thrown it returns
    // "(no exception)", so an unexpected success fails the prefix checks instead of ending the
    // test early.
    auto message = [&](auto call) {
        try {
            call();
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string("(no exception)");
    };
    std::string m = message([&] { logon.LogonFromIni(Session, "Wrong"); });
    // rfind(prefix, 0) == 0 works as a starts-with test, because a search that begins at position
    // 0 can only match there.
    EXPECT_EQ(m.rfind("Can not via ini login " + where + ". ", 0), 0u) << m;
    // The message must be longer than its prefix, that is, carry a reason after "login ... . ".
    EXPECT_GT(m.size(), ("Can not via ini login " + where + ". ").size());
    m = message([&] { logon.LogonFromIni(Session, "NoPassword"); });
    // "(Empty Password)" goes before the period, and only for the section saved without a
    // password.
    EXPECT_EQ(m.rfind("Can not via ini login " + where + " (Empty Password). ", 0), 0u) << m;
    m = message([&] { logon.LogonFromParams(PostgresParams("wrong")); });
    EXPECT_EQ(m.rfind("Can not via cmd login " + where + ". ", 0), 0u) << m;
    // An empty parameter password omits the key entirely (see PostgresParams), and the cmd message
    // must still not claim an empty password.
    m = message([&] { logon.LogonFromParams(PostgresParams("")); });
    EXPECT_EQ(m.rfind("Can not via cmd login " + where + ". ", 0), 0u) << m;
    EXPECT_EQ(m.find("Empty Password"), std::string::npos) << m;
    EXPECT_FALSE(logon.IsConnected());
}

TEST_F(LogonTest, PostgresLatin1DatabaseKeepsItsClientEncoding) {
    QX_REQUIRE_SERVICE("PG");
    // A LATIN1 database is created from template0, which PostgreSQL requires when the encoding
    // differs from template1's. It is dropped at the end.
    const std::string db = UniqueName("latin1");
    TUniConnection admin;
    ConnectAdmin(admin, "PG");
    admin.ExecSQL("create database " + db +
                  " encoding 'LATIN1' lc_collate 'C' lc_ctype 'C' template template0");
    {
        TPostgresDBLogonOption o;
        FillPostgres(o);
        o.Database = db;
        o.SaveToIni(Session, "TargetDB");
        TLogCapture log;
        TDBLogon logon("PostgreSQL");
        EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
        EXPECT_TRUE(log.Has("server encoding LATIN1.")) << log.Text();
        // No "set client_encoding" line at all: for a LATIN1 server encoding, the logon leaves the
        // client encoding as it is.
        EXPECT_FALSE(log.Has("set client_encoding")) << log.Text();
        logon.Logoff();
    }
    admin.ExecSQL("drop database " + db);
}

// UseSSL=1 is TLS to a verified server, on both kinds that have it. The test servers' certificates
// name "localhost" only and come from a CA of their start: the host name check passes for
// "localhost" and fails for 127.0.0.1; a CA that did not sign the certificate fails the chain, and
// so does the system's trust store (no SSLCACert), which does not hold the test CA - as a real
// server's certificate from a private CA would. A server without TLS (the proxy answers for one) is
// refused, never used in the clear.
enum class TCaFile { Servers, Other, None };
// One row of the TLS table. Kind selects the test service and option type, Server is the name
// written to the section, and Ca selects which CA file goes into SSLCACert.
struct TTlsCase {
    const char* Name;
    const char* Kind;  // "PG" or "MYSQL"
    const char* Server;
    TCaFile Ca;
    bool WithoutTls;      // reached through a proxy that stands for a server without TLS
    const char* Failure;  // part of the error message; "" = the logon succeeds, encrypted
};

// Gives gtest the case name to print in failure output instead of the struct's bytes.
void PrintTo(const TTlsCase& c, std::ostream* os) { *os << c.Name; }

class TlsLogon : public LogonTest, public ::testing::WithParamInterface<TTlsCase> {};

TEST_P(TlsLogon, VerifiesTheServerOrRefusesIt) {
    const TTlsCase& c = GetParam();
    const std::string kind = c.Kind;
    QX_REQUIRE_SERVICE(kind);
    // Same rule as QX_REQUIRE_PG_SSL, applied to the case's kind: skip when no CA is configured,
    // but fail under CI.
    if (ServiceVar(kind, "SSL_CA").empty()) {
        if (RunningUnderCI()) FAIL() << "QX_TEST_" << kind << "_SSL_CA is not set under CI";
        GTEST_SKIP() << "the " << kind << " test server offers no TLS";
    }
    // Only WithoutTls cases get a proxy. It forwards to the real service port, and for MySQL
    // HideMysqlTls is also called. The unique_ptr keeps the proxy alive until the test ends, and
    // its own port replaces the service port below.
    std::unique_ptr<TCutProxy> proxy;
    if (c.WithoutTls) {
        proxy = std::make_unique<TCutProxy>(ServiceVar(kind, "HOST"), StrToInt(ServiceVar(kind, "PORT")), "",
                                            0, false, kind == "PG");
        if (kind == "MYSQL") proxy->HideMysqlTls();
    }
    // The option's Port is a string, so the proxy's numeric port is turned into text with
    // IntToStr.
    const std::string port = proxy ? IntToStr(static_cast<int64_t>(proxy->Port())) : ServiceVar(kind, "PORT");
    TPostgresDBLogonOption pg;
    TMysqlDBLogonOption my;
    // Both option objects exist, and o refers to the one for the kind, so the shared fields below
    // are set once through the base. The static_cast gives both branches of ?: the same type.
    TServerDBLogonOption& o = kind == "PG" ? static_cast<TServerDBLogonOption&>(pg) : my;
    if (kind == "PG")
        FillPostgres(pg);
    else
        FillMysql(my);
    o.Server = c.Server;
    o.Port = port;
    o.UseSSL = true;
    // Servers uses the test server's CA. Other uses a certificate made by THttpTestCert in Dir,
    // which did not sign the server's certificate. None uses an empty string, leaving SSLCACert
    // unset.
    o.SSLOption->CACert = c.Ca == TCaFile::Servers ? ServiceVar(kind, "SSL_CA")
                          : c.Ca == TCaFile::Other ? THttpTestCert::Make(Dir.Path()).CertFile
                                                   : std::string();
    o.SaveToIni(Session, "TargetDB");
    TDBLogon logon(kind == "PG" ? "PostgreSQL" : "MySQL");
    // Failure's first character is zero exactly when it is the empty string, which marks a case
    // that must log on.
    if (!*c.Failure) {
        EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
        TUniConnection& conn = *logon.GetConnection();
        if (kind == "PG") {
            // For PostgreSQL the logon must have chosen full verification, and the session must
            // report TLS. For MySQL a non-empty Ssl_cipher status value (column 1) shows
            // encryption.
            EXPECT_EQ(conn.SpecificOptions.Values("SSLMode"), "smVerifyFull");
            EXPECT_EQ(PgTransport(conn), "tls");
        } else {
            EXPECT_NE(FirstValue(conn, "show session status like 'Ssl_cipher'", 1), "");
        }
        logon.Logoff();
        // Returning here keeps a success case out of the failure checks below.
        return;
    }
    try {
        // A failure case must throw. If the logon returns, FAIL() ends the test. The caught text
        // must contain the case's Failure words.
        logon.LogonFromIni(Session, "TargetDB");
        FAIL() << "logged on";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.Failure), std::string::npos) << e.what();
    }
    EXPECT_FALSE(logon.IsConnected());
}

// Ten cases, five per kind. The name generator uses Name, so results read e.g.
// Logons/TlsLogon.VerifiesTheServerOrRefusesIt/PgOtherCA.
INSTANTIATE_TEST_SUITE_P(
    Logons, TlsLogon,
    ::testing::Values(
        TTlsCase{"PgNameOnTheCertificate", "PG", "localhost", TCaFile::Servers, false, ""},
        TTlsCase{"PgAddressNotOnTheCertificate", "PG", "127.0.0.1", TCaFile::Servers, false,
                 "does not match host name \"127.0.0.1\""},
        TTlsCase{"PgOtherCA", "PG", "localhost", TCaFile::Other, false, "certificate verify failed"},
        TTlsCase{"PgSystemTrustStore", "PG", "localhost", TCaFile::None, false, "certificate verify failed"},
        TTlsCase{"PgServerWithoutTls", "PG", "localhost", TCaFile::Servers, true,
                 "server does not support SSL, but SSL was required"},
        TTlsCase{"MysqlNameOnTheCertificate", "MYSQL", "localhost", TCaFile::Servers, false, ""},
        TTlsCase{"MysqlAddressNotOnTheCertificate", "MYSQL", "127.0.0.1", TCaFile::Servers, false,
                 "Validation of SSL server certificate failed"},
        TTlsCase{"MysqlOtherCA", "MYSQL", "localhost", TCaFile::Other, false,
                 "self-signed certificate in certificate chain"},
        TTlsCase{"MysqlSystemTrustStore", "MYSQL", "localhost", TCaFile::None, false,
                 "self-signed certificate in certificate chain"},
        TTlsCase{"MysqlServerWithoutTls", "MYSQL", "localhost", TCaFile::Servers, true,
                 "SSL is required, but the server does not support it"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The SSL keys a kind cannot apply, and files that are not there, are refused by name before
// anything connects (the logon names no reachable server: a connect would fail otherwise).
TEST_F(LogonTest, SslKeysAKindCannotApplyAreRefusedByName) {
    // An existing file whose content is not a certificate. PgMissingKey pairs it as SSLCert with a
    // missing SSLKey, so only the key check can fail; PgKeyWithoutCert names it as SSLKey with no
    // SSLCert.
    const std::string cert = Dir.File("client.crt");
    WriteWholeFile(cert, "not read: refused before");
    struct TCase {
        const char* Name;
        const char* DBType;
        std::vector<std::pair<const char*, std::string>> Keys;
        std::string Words;
    };
    // A path inside Dir that is never created; the missing-file cases name it.
    const std::string missing = Dir.File("missing.pem");
    const TCase cases[] = {
        {"PgCipherList",
         "PostgreSQL",
         {{"SSLCipherList", "HIGH"}},
         "cannot apply the TLS ciphers (key \"SSLCipherList\""},
        {"PgServerCertDN", "PostgreSQL", {{"SSLServerCertDN", "CN=db"}}, "(key \"SSLServerCertDN\""},
        {"PgMissingCert",
         "PostgreSQL",
         {{"SSLCert", missing}},
         "The file \"" + missing + "\" of SSLCert (key \"SSLCert\""},
        {"PgMissingKey", "PostgreSQL", {{"SSLCert", cert}, {"SSLKey", missing}}, "of SSLKey (key \"SSLKey\""},
        {"PgKeyWithoutCert", "PostgreSQL", {{"SSLKey", cert}}, "SSLCert names no certificate"},
        {"PgMissingCA", "PostgreSQL", {{"SSLCACert", missing}}, "of SSLCACert (key \"SSLCACert\""},
        {"MysqlServerCertDN", "MySQL", {{"SSLServerCertDN", "CN=db"}}, "(key \"SSLServerCertDN\""},
        {"MysqlMissingCert", "MySQL", {{"SSLCert", missing}}, "of SSLCert (key \"SSLCert\""},
        {"InterBaseHasNoTls", "InterBase", {}, "cannot make an encrypted connection (key \"UseSSL\""},
    };
    // Each case starts from a deleted session file, so keys written by an earlier case cannot leak
    // into this one.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DeleteFile(Session);
        TIniFile ini(Session);
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, std::string>>{{"DBType", c.DBType},
                                                              {"Server", "127.0.0.1"},
                                                              {"Port", "1"},
                                                              {"Username", "u"},
                                                              {"Database", "/srv/orders.fdb"},
                                                              {"UseSSL", "1"}})
            ini.WriteString("TargetDB", key, value);
        // Case keys are written after the base keys into the same section, adding SSL keys such as
        // SSLCert or SSLKey.
        for (const auto& [key, value] : c.Keys) ini.WriteString("TargetDB", key, value);
        TDBLogon logon(c.DBType);
        try {
            logon.LogonFromIni(Session, "TargetDB");
            ADD_FAILURE() << "logged on";
        } catch (const Exception& e) {
            // Each message must name the offending key and the session file. It must lack the "Can
            // not via" wrapper that connect failures carry, which shows the refusal happened
            // before connecting.
            EXPECT_NE(std::string(e.what()).find(c.Words), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("in the file " + Session), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("Can not via"), std::string::npos) << e.what();
        }
    }
}

// Without a server libpq would connect to its default Unix socket, another server than any the
// file names: the logon is refused by name before that.
TEST_F(LogonTest, PostgresWithoutAServerIsRefusedByName) {
    // Username and Database are set but Server is left unset. The exact message must name the key,
    // the section and the file.
    TPostgresDBLogonOption o;
    o.Username = "u";
    o.Database = "d";
    o.SaveToIni(Session, "TargetDB");
    TDBLogon logon("PostgreSQL");
    try {
        logon.LogonFromIni(Session, "TargetDB");
        FAIL() << "logged on";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "No server is named (key \"Server\" of section \"TargetDB\" in the file " + Session +
                      "): a PostgreSQL logon needs the server's host name or address.");
    }
    EXPECT_FALSE(logon.IsConnected());
}

// The admin connection first lowers the global max_allowed_packet to 16777216 (16 MiB), so the
// logon has something to raise. It saves the original value and restores it at the end.
TEST_F(LogonTest, MysqlRaisesMaxAllowedPacketAndSwitchesDatabases) {
    QX_REQUIRE_SERVICE("MYSQL");
    TUniConnection admin;
    ConnectAdmin(admin, "MYSQL");
    const std::string original = FirstValue(admin, "select @@global.max_allowed_packet");
    admin.ExecSQL("set global max_allowed_packet = 16777216");
    const std::string other = UniqueName("logon");
    admin.ExecSQL("create database " + other);
    {
        TLogCapture log;
        TDBLogon logon("MySQL");
        TStringList p;
        p.Add("mysql_server=" + ServiceVar("MYSQL", "HOST"));
        p.Add("mysql_port=" + ServiceVar("MYSQL", "PORT"));
        p.Add("mysql_username=" + ServiceVar("MYSQL", "USER"));
        p.Add("mysql_password=" + ServiceVar("MYSQL", "PASSWORD"));
        p.Add("mysql_database=" + ServiceVar("MYSQL", "DATABASE"));
        EXPECT_TRUE(logon.LogonFromParams(p));
        // 524288000 is 500 × 1048576, i.e. 500 MiB, the value the logon sets globally.
        EXPECT_TRUE(log.Has("set max_allowed_packet to 524288000")) << log.Text();
        // Reconnected: the session sees the new global value.
        EXPECT_EQ(FirstValue(*logon.GetConnection(), "select @@session.max_allowed_packet"), "524288000");
        log.Clear();
        // The second logon finds the global value already at 524288000 and logs no change.
        EXPECT_TRUE(logon.LogonFromParams(p));
        EXPECT_FALSE(log.Has("set max_allowed_packet")) << log.Text();
        EXPECT_TRUE(logon.IsConnected());

        // Switches the database on the existing logon. The connection must stay up, and database()
        // must report the new name.
        logon.SetDatabase(other);
        EXPECT_TRUE(logon.IsConnected());
        EXPECT_EQ(FirstValue(*logon.GetConnection(), "select database()"), other);

        // SetValue replaces the password in the same list, so the next logon from parameters must
        // throw with the cmd prefix.
        p.SetValue("mysql_password", "wrong");
        try {
            logon.LogonFromParams(p);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Can not via cmd login MySQL database " +
                                                      ServiceVar("MYSQL", "HOST") + " " +
                                                      ServiceVar("MYSQL", "DATABASE") + ". ",
                                                  0),
                      0u)
                << e.what();
        }
    }
    // The extra database is dropped and the original global packet size restored after the logon's
    // block has ended.
    admin.ExecSQL("drop database " + other);
    admin.ExecSQL("set global max_allowed_packet = " + original);
}

// Like FillPostgres for the FB service, except that the database path is passed in because each
// test creates its own database file.
void FillFirebird(TInterbaseDBLogonOption& o, const std::string& database) {
    o.Server = ServiceVar("FB", "HOST");
    o.Port = ServiceVar("FB", "PORT");
    o.Username = ServiceVar("FB", "USER");
    o.Password = ServiceVar("FB", "PASSWORD");
    o.SavePassword = true;
    o.Database = database;
}

TEST_F(LogonTest, FirebirdFromSection) {
    QX_REQUIRE_SERVICE("FB");
    const TTestDatabase firebird(kFirebird, "logon");
    const std::string file = firebird.File;
    TInterbaseDBLogonOption o;
    FillFirebird(o, file);
    o.SaveToIni(Session, "TargetDB");
    {
        TDBLogon logon("InterBase");
        EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
        // The trimmed result is compared with the literal SYSDBA, so this check holds only when
        // the FB service user is SYSDBA.
        EXPECT_EQ(Trim(FirstValue(*logon.GetConnection(), "select current_user from rdb$database")),
                  "SYSDBA");
        EXPECT_EQ(logon.GetConnectionDescription(),
                  ServiceVar("FB", "USER") + "@" + o.Server + ":" + o.Port + ":" + file);
        logon.Logoff();
        // Empties the saved password in the file itself after logging off. The next section logon
        // must fail with the "(Empty Password)" note.
        TIniFile(Session).WriteString("TargetDB", "Password", "");
        try {
            logon.LogonFromIni(Session, "TargetDB");
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Can not via ini login InterBase database " + o.Server +
                                                      " " + file + " (Empty Password). ",
                                                  0),
                      0u)
                << e.what();
        }
    }
}

// The path the dynamic loader opened for a library it has loaded already.
std::string LoadedLibraryPath(const char* name) {
    // RTLD_NOLOAD returns a handle only for a library already in the process and never loads one.
    // dlinfo then yields the link_map, whose l_name is the opened path. dlclose releases the
    // reference this dlopen added. The result is "" when the library is not loaded or has no name.
    void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return std::string();
    link_map* map = nullptr;
    std::string path;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) path = map->l_name;
    dlclose(handle);
    return path;
}

// A client library is taken from a session section or a parameter only when its file name is one
// of Firebird's and InterBase's (libfbclient.so*, libgds.so*): another file is refused by name
// before it is loaded (its code would run first), the defaults are not tried in its place, and a
// logon without a database is refused before it connects.
TEST_F(LogonTest, FirebirdTakesOnlyItsOwnClientLibraryAndNeedsADatabase) {
    QX_REQUIRE_SERVICE("FB");
    const TTestDatabase firebird(kFirebird, "logon");
    const std::string database = firebird.File;
    // The foreign library is told through this variable where its mark file goes. The end of the
    // test shows that loading it creates the mark, so an absent mark means its code never ran.
    const std::string mark = Dir.File("loaded");
    const TScopedEnv markEnv("QX_FOREIGN_LIBRARY_MARK", mark);
    // The same foreign library under a name that looks like a client's, but is not one of them.
    const std::string renamed = Dir.File("fbclient.so");
    // The copy is named "fbclient.so", without the "lib" prefix, so it matches neither
    // libfbclient.so* nor libgds.so*.
    std::filesystem::copy_file(QX_FOREIGN_LIBRARY, renamed);
    TStringList params;
    params.Add("interbase_server=" + ServiceVar("FB", "HOST"));
    params.Add("interbase_port=" + ServiceVar("FB", "PORT"));
    params.Add("interbase_username=" + ServiceVar("FB", "USER"));
    params.Add("interbase_password=" + ServiceVar("FB", "PASSWORD"));
    params.Add("interbase_database=" + database);
    // Each case gives the library and database to try, and the text expected in the section
    // message and in the parameter message. Section messages name the file as ExpandFileName gives
    // it.
    const struct {
        const char* Name;
        std::string Library;
        std::string Database;
        std::string SectionSays;  // in the message of the logon from the section
        std::string ParamSays;    // ... from the parameters
    } cases[] = {
        {"ForeignLibrary", QX_FOREIGN_LIBRARY, database,
         std::string("The client library \"") + QX_FOREIGN_LIBRARY +
             "\" (key \"ClientLibrary\" of section \"TargetDB\" in the file " + ExpandFileName(Session) +
             ") is not loaded: its file name is none of the client libraries libfbclient.so*, libgds.so*.",
         "(parameter \"interbase_client_library\") is not loaded"},
        {"LookalikeName", renamed, database, "\"" + renamed + "\" (key \"ClientLibrary\"",
         "\"" + renamed + "\" (parameter \"interbase_client_library\")"},
        {"NoDatabase", "", "",
         "No database is named (key \"Database\" of section \"TargetDB\" in the file " +
             ExpandFileName(Session) +
             "): an InterBase or Firebird logon needs the database's path or alias on the server.",
         "No database is named (parameter \"interbase_database\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TInterbaseDBLogonOption o;
        FillFirebird(o, c.Database);
        o.ClientLibrary = c.Library;
        o.SaveToIni(Session, "TargetDB");
        // Each case copies the shared parameters and overwrites the database and client library
        // with its own values, empty values included.
        TStringList p = params;
        p.SetValue("interbase_database", c.Database);
        p.SetValue("interbase_client_library", c.Library);
        // Pairs each expected text with one way to log on, so both sources run against a fresh
        // TDBLogon per way.
        const std::pair<std::string, std::function<bool(TDBLogon&)>> ways[] = {
            {c.SectionSays, [&](TDBLogon& l) { return l.LogonFromIni(Session, "TargetDB"); }},
            {c.ParamSays, [&](TDBLogon& l) { return l.LogonFromParams(p); }}};
        for (const auto& [says, logonFrom] : ways) {
            TDBLogon logon("InterBase");
            try {
                logonFrom(logon);
                ADD_FAILURE() << "logged on";
            } catch (const Exception& e) {
                EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
                // A missing "Can not via" wrapper shows the refusal came before any connect or
                // library load.
                EXPECT_EQ(std::string(e.what()).find("Can not via"), std::string::npos) << e.what();
            }
            EXPECT_FALSE(logon.IsConnected());
        }
        // Checked after both ways of each case: neither the section nor the parameter logon ran
        // the foreign library's code.
        EXPECT_FALSE(std::filesystem::exists(mark)) << "the foreign library was loaded";
    }

    // The client library itself, named by its path, as a client folder chosen in the window gives it.
    {
        // The first logon uses the default client library, so libfbclient.so.2 is in the process
        // when LoadedLibraryPath asks for it afterwards.
        TDBLogon first("InterBase");
        TInterbaseDBLogonOption o;
        FillFirebird(o, database);
        o.SaveToIni(Session, "TargetDB");
        ASSERT_TRUE(first.LogonFromIni(Session, "TargetDB"));
    }
    const std::string client = LoadedLibraryPath("libfbclient.so.2");
    // The path must be absolute, because the next logon names the client library by that full
    // path.
    ASSERT_TRUE(StartsStr("/", client)) << client;
    TInterbaseDBLogonOption o;
    FillFirebird(o, database);
    o.ClientLibrary = client;
    o.SaveToIni(Session, "TargetDB");
    TDBLogon logon("InterBase");
    EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
    EXPECT_EQ(Trim(FirstValue(*logon.GetConnection(), "select current_user from rdb$database")), "SYSDBA");
    logon.Logoff();

    // The check above means something: loading the foreign library does make the mark.
    void* foreign = dlopen(QX_FOREIGN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(foreign, nullptr) << dlerror();
    EXPECT_TRUE(std::filesystem::exists(mark));
    dlclose(foreign);
}

// --- through the SSH tunnel -----------------------------------------------------------------------

class TunnelLogonTest : public LogonTest {
protected:
    // Runs before each tunnel test. A missing SSH service, or one without a password login, skips
    // the test body.
    void SetUp() override {
        QX_REQUIRE_SERVICE("SSH");
        if (ServiceVar("SSH", "PASSWORD").empty())
            GTEST_SKIP() << "the SSH test server has no password login";
    }
    // Writes a known_hosts entry of the form "[host]:port key" into the temporary config home, so
    // the tunnel accepts the server. UnknownServerKeyIsRefusedWithoutTheWindow deliberately leaves
    // it out.
    void TrustServer() {
        std::filesystem::create_directories(Home.ConfigPath());
        std::ofstream(Home.ConfigPath() + "ssh_known_hosts")
            << "[" << ServiceVar("SSH", "HOST") << "]:" << ServiceVar("SSH", "PORT") << " "
            << ServiceVar("SSH", "HOSTKEY") << "\n";
    }
    // SavePassword is set so that SaveToIni writes the SSH password into the section along with
    // the other SSH keys.
    void SetTunnel(TDBLogonOption& o) {
        o.UseSSH = true;
        o.SSHOption->Host = ServiceVar("SSH", "HOST");
        o.SSHOption->Port = StrToInt(ServiceVar("SSH", "PORT"));
        o.SSHOption->UserName = ServiceVar("SSH", "USER");
        o.SSHOption->Password = ServiceVar("SSH", "PASSWORD");
        o.SSHOption->SavePassword = true;
    }
};

TEST_F(TunnelLogonTest, PostgresReachedThroughTheTunnel) {
    QX_REQUIRE_SERVICE("PG");
    TrustServer();
    TPostgresDBLogonOption o;
    FillPostgres(o);
    SetTunnel(o);
    o.SaveToIni(Session, "TargetDB");
    TDBLogon logon("PostgreSQL");
    EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
    TUniConnection& c = *logon.GetConnection();
    EXPECT_EQ(c.Server, "127.0.0.1");
    EXPECT_EQ(c.Port, logon.SSHConnection->LocalPort);
    EXPECT_NE(IntToStr(c.Port), ServiceVar("PG", "PORT"));
    EXPECT_TRUE(logon.SSHConnection->IsTunnelOpen());
    // The server sees the connection arrive on its own port, from the SSH server.
    EXPECT_EQ(FirstValue(c, "select inet_server_port()"), ServiceVar("PG", "PORT"));
    EXPECT_EQ(logon.SSHConnection->DestHost, ServiceVar("PG", "HOST"));
    logon.Logoff();
    // Logoff closes the tunnel as well as the database connection.
    EXPECT_FALSE(logon.SSHConnection->IsTunnelOpen());

    // A tunnel password the file says is not saved (SSHSavePassword=0) is not used, though the
    // file holds the right one: the SSH server refuses the login, and nothing reaches the database.
    TIniFile ini(Session);
    // The saved-password flag is turned off while the right password stays in the file, tried both
    // enciphered and plain. The same logon object is reused after Logoff.
    ini.WriteString("TargetDB", "SSHSavePassword", "0");
    for (const bool encrypted : {true, false}) {
        SCOPED_TRACE(encrypted ? "enciphered" : "plain");
        ini.WriteString("TargetDB", "SSHPasswordEncrypted", encrypted ? "1" : "0");
        ini.WriteString(
            "TargetDB", "SSHPassword",
            encrypted ? EncryptPassword(ServiceVar("SSH", "PASSWORD")) : ServiceVar("SSH", "PASSWORD"));
        EXPECT_ANY_THROW(logon.LogonFromIni(Session, "TargetDB"));
        EXPECT_FALSE(logon.IsConnected());
        EXPECT_FALSE(logon.SSHConnection->IsTunnelOpen());
    }
}

// Through the tunnel the connection reaches 127.0.0.1, the tunnel's local end; the name checked on
// the server's certificate is still the server the logon names: "localhost" passes, 127.0.0.1 (not
// on the certificate) fails as it does without a tunnel, and so does a CA that did not sign it.
TEST_F(TunnelLogonTest, PostgresSslThroughTheTunnelVerifiesTheServersName) {
    // Skips without a PostgreSQL CA, but fails under CI, as the macro defines.
    QX_REQUIRE_PG_SSL();
    TrustServer();
    TPostgresDBLogonOption o;
    FillPostgres(o);
    SetTunnel(o);
    // "localhost" is the name on the certificate. It must end up as SSLHostName while the
    // connection itself goes to 127.0.0.1.
    o.Server = "localhost";
    o.UseSSL = true;
    o.SSLOption->CACert = ServiceVar("PG", "SSL_CA");
    o.SaveToIni(Session, "TargetDB");
    TDBLogon logon("PostgreSQL");
    EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
    TUniConnection& c = *logon.GetConnection();
    EXPECT_EQ(c.Server, "127.0.0.1");
    EXPECT_EQ(c.SpecificOptions.Values("SSLMode"), "smVerifyFull");
    EXPECT_EQ(c.SpecificOptions.Values("SSLHostName"), "localhost");
    EXPECT_EQ(PgTransport(c), "tls");
    logon.Logoff();

    // Logs on from the edited section and expects an exception whose text contains the given
    // words, with the logon left disconnected.
    auto refused = [&](const char* words) {
        try {
            logon.LogonFromIni(Session, "TargetDB");
            ADD_FAILURE() << "logged on";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
        }
        EXPECT_FALSE(logon.IsConnected());
    };
    // Edits the file between logons: first a server name missing from the certificate, then the
    // correct name again with a CA that did not sign it.
    TIniFile(Session).WriteString("TargetDB", "Server", "127.0.0.1");
    refused("does not match host name \"127.0.0.1\"");
    TIniFile(Session).WriteString("TargetDB", "Server", "localhost");
    TIniFile(Session).WriteString("TargetDB", "SSLCACert", THttpTestCert::Make(Dir.Path()).CertFile);
    refused("certificate verify failed");
}

TEST_F(TunnelLogonTest, MysqlReachedThroughTheTunnelAndReadBack) {
    QX_REQUIRE_SERVICE("MYSQL");
    TrustServer();
    TUniConnection admin;
    ConnectAdmin(admin, "MYSQL");
    // Saved because the logon raises the global max_allowed_packet, as
    // MysqlRaisesMaxAllowedPacketAndSwitchesDatabases shows; it is restored at the end.
    const std::string original = FirstValue(admin, "select @@global.max_allowed_packet");
    TMysqlDBLogonOption o;
    FillMysql(o);
    SetTunnel(o);
    o.SaveToIni(Session, "TargetDB");
    {
        TDBLogon logon("MySQL");
        EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));  // the after-connect reconnect goes through too
        TUniConnection& c = *logon.GetConnection();
        EXPECT_EQ(c.Port, logon.SSHConnection->LocalPort);
        EXPECT_EQ(FirstValue(c, "select @@port"), ServiceVar("MYSQL", "PORT"));

        TMysqlDBLogonOption back;
        back.LoadFromConnectionWithSSH(c, *logon.SSHConnection);
        EXPECT_TRUE(back.UseSSH);
        EXPECT_EQ(back.Port, ServiceVar("MYSQL", "PORT"));
        EXPECT_EQ(back.Server, ServiceVar("MYSQL", "HOST"));
        EXPECT_EQ(back.SSHOption->Host, ServiceVar("SSH", "HOST"));
        // Through a tunnel the description starts with "SSH " and shows the SSH host, with the
        // MySQL port and database.
        EXPECT_EQ(back.GetConnectionDescription(c),
                  "SSH " + ServiceVar("MYSQL", "USER") + "@" + ServiceVar("SSH", "HOST") + ":" +
                      ServiceVar("MYSQL", "PORT") + ":" + ServiceVar("MYSQL", "DATABASE"));
        logon.Logoff();
    }
    admin.ExecSQL("set global max_allowed_packet = " + original);
}

// TrustServer is not called, so the server's key is unknown and the logon must throw.
TEST_F(TunnelLogonTest, UnknownServerKeyIsRefusedWithoutTheWindow) {
    QX_REQUIRE_SERVICE("PG");
    TPostgresDBLogonOption o;
    FillPostgres(o);
    SetTunnel(o);
    o.SaveToIni(Session, "TargetDB");
    TDBLogon logon("PostgreSQL");
    try {
        logon.LogonFromIni(Session, "TargetDB");
        FAIL() << "logged on through an unknown server";
    } catch (const Exception& e) {
        const std::string m = e.what();
        // The message starts with the ini prefix and names only the database, then "At SSH
        // connect: ". It must also contain the server's fingerprint and the hint about the
        // program's window.
        EXPECT_EQ(
            m.rfind("Can not via ini login database " + ServiceVar("PG", "DATABASE") + ". At SSH connect: ",
                    0),
            0u)
            << m;
        EXPECT_NE(m.find(ServiceVar("SSH", "FINGERPRINT")), std::string::npos) << m;
        EXPECT_NE(m.find("once in the program's window"), std::string::npos) << m;
    }
    EXPECT_FALSE(logon.IsConnected());
    // The refused logon must not have recorded the key: either no known_hosts file exists, or it
    // holds no "ssh-ed25519" entry.
    EXPECT_FALSE(std::filesystem::exists(Home.ConfigPath() + "ssh_known_hosts") &&
                 ReadWholeFile(Home.ConfigPath() + "ssh_known_hosts").find("ssh-ed25519") !=
                     std::string::npos);
}

}  // namespace quorlix::test
