// The MongoDB logon, catalog and commands against the server of QX_TEST_MONGO_URI.
#include <gtest/gtest.h>

#include <functional>

#include "MongoTestServer.h"
#include "QxHttpTestServer.h"
#include "QxSilentServer.h"
#include "QxTestEnv.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/logon/UMongoCommand.h"
#include "db/logon/UMongoConnectionString.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UDacLog.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// The URI with its database path set to database (options kept).
std::string WithDatabase(const std::string& uri, const std::string& database) {
    size_t hosts = uri.find("://");
    size_t q = uri.find('?');
    std::string head = uri.substr(0, q);
    std::string query = q == std::string::npos ? std::string() : uri.substr(q);
    size_t slash = head.find('/', hosts + 3);
    if (slash != std::string::npos) head.resize(slash);
    return head + "/" + database + query;
}

// The host list of a "mongodb://[user@]hosts/..." URI.
std::string HostsOf(const std::string& uri) {
    std::string rest = uri.substr(uri.find("://") + 3);
    rest = rest.substr(0, rest.find_first_of("/?"));
    size_t at = rest.rfind('@');
    return at == std::string::npos ? rest : rest.substr(at + 1);
}

// A logged-on object set on a database of its own, dropped at the end.
class MongoLogonTest : public ::testing::Test {
protected:
    void SetUp() override {
        QX_REQUIRE_SERVICE("MONGO");
        Own = std::make_unique<test::TMongoTestDatabase>("mongologon");
        Database = Own->Name;
        Ini = Dir.File("session.uld");
        TIniFile ini(Ini);
        ini.WriteString("SourceDB", "ConnectType", "URI");
        ini.WriteString("SourceDB", "URI", WithDatabase(test::ServiceVar("MONGO", "URI"), Database));
        Factory = std::make_unique<TMongoObjectFactory>();
        ASSERT_TRUE(Factory->GetMongoLogon().LogonFromIni(Ini, "SourceDB"));
    }
    void Run(const std::string& command) {
        TUniQuery& q = Factory->GetQuery();
        q.Close();
        q.SetSQL(command);
        q.Execute();
    }

    test::TTempConfigHome Home;
    test::TTempDir Dir;
    std::unique_ptr<test::TMongoTestDatabase> Own;  // dropped after the logon ends
    std::string Database, Ini;
    std::unique_ptr<TMongoObjectFactory> Factory;
};

TEST_F(MongoLogonTest, LogsOnFromSessionSectionAndListsTheCatalog) {
    EXPECT_EQ(Factory->GetConnection().Database, Database);
    Run("{\"create\": \"zeta\"}");
    Run("{\"create\": \"Alpha\"}");
    Run("{\"create\": " + MongoJsonString("quo\"te") + "}");
    auto dbs = Factory->GetDictionary().GetDatabaseNames();
    EXPECT_GE(dbs->IndexOf(Database), 0);
    EXPECT_EQ(Factory->GetDictionary().GetCurrentDatabase(), Database);
    auto colls = Factory->GetDictionary().GetCollectionNames();
    EXPECT_EQ(colls->CommaText(), "Alpha,\"quo\"\"te\",zeta");
    EXPECT_FALSE(Factory->GetMongoLogon().GetConnectionDescription().empty());
    Factory->GetMongoLogon().Logoff();
    EXPECT_FALSE(Factory->GetMongoLogon().IsConnected());
    Factory->GetConnection().Connect();
}

TEST_F(MongoLogonTest, RunsCommandsAndCountsFinds) {
    const std::string coll = "it\"ems";
    std::string docs;
    for (int i = 0; i < 30; ++i)
        docs += Format("%s{\"i\": %d, \"even\": %s}", i ? "," : "", i, i % 2 ? "false" : "true");
    Run("{\"insert\": " + MongoJsonString(coll) + ", \"documents\": [" + docs + "]}");
    TUniConnection& conn = Factory->GetConnection();
    std::string reply = RunMongoCommand(conn, "{\"count\": " + MongoJsonString(coll) + "}");
    EXPECT_NE(reply.find("\"n\" : 30"), std::string::npos) << reply;
    const std::string name = MongoJsonString(coll);
    EXPECT_EQ(GetMongoFindCount(conn, "{\"find\": " + name + "}"), 30);
    EXPECT_EQ(GetMongoFindCount(conn, "{\"find\": " + name + ", \"filter\": {\"even\": true}}"), 15);
    EXPECT_EQ(GetMongoFindCount(conn, "{\"find\": " + name + ", \"filter\": {\"i\": {\"$gte\": 25}}}"), 5);
    EXPECT_EQ(GetMongoFindCount(conn, "{\"find\": " + name + ", \"skip\": 25, \"limit\": 3}"), 3);
    // The server refuses the count (a filter that is no document): -1, no exception.
    EXPECT_EQ(GetMongoFindCount(conn, "{\"find\": " + name + ", \"filter\": 5}"), -1);
    EXPECT_EQ(GetMongoFindCount(conn, "not json"), -1);
    EXPECT_EQ(GetMongoFindCount(conn, "{\"aggregate\": " + name + "}"), -1);
    EXPECT_THROW(RunMongoCommand(conn, "{\"qxNoSuchCommand\": 1}"), EDatabaseError);
}

TEST(MongoLogon, FailedLogonNamesDatabaseAndServerMessage) {
    test::TTempDir dir;
    const std::string ini = dir.File("s.uld");
    TIniFile f(ini);
    f.WriteString("SourceDB", "ConnectType", "URI");
    f.WriteString("SourceDB", "URI", "mongodb://127.0.0.1:1/faildb?serverSelectionTimeoutMS=1000");
    TMongoLogon logon;
    try {
        logon.LogonFromIni(ini, "SourceDB");
        FAIL() << "logged on to a closed port";
    } catch (const Exception& e) {
        EXPECT_TRUE(StartsStr("Can not via ini login database faildb. ", e.what())) << e.what();
        EXPECT_NE(std::string(e.what()).find("127.0.0.1:1"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(logon.IsConnected());
    EXPECT_THROW(logon.GetLogonForm(), Exception);  // no window in this run
}

// A server that takes the connection and never answers: the logon from a session section and
// from the command line both end at the bound the connection string sets, naming the server.
TEST(MongoLogon, SilentServerEndsTheLogonAtTheConnectionStringsBound) {
    test::TSilentServer server;
    const std::string uri =
        "mongodb://127.0.0.1:" + IntToStr(server.Port()) + "/silentdb?connectTimeoutMS=1000";
    test::TTempDir dir;
    const std::string ini = dir.File("s.uld");
    TIniFile f(ini);
    f.WriteString("SourceDB", "ConnectType", "URI");
    f.WriteString("SourceDB", "URI", uri);
    TStringList params;
    params.SetValue("mongo_connect_type", "URI");
    params.SetValue("mongo_uri", uri);
    const struct {
        const char* Prefix;
        std::function<void(TMongoLogon&)> Logon;
    } cases[] = {
        {"Can not via ini login database silentdb. ",
         [&](TMongoLogon& l) { l.LogonFromIni(ini, "SourceDB"); }},
        {"Can not via cmd login database silentdb. ", [&](TMongoLogon& l) { l.LogonFromParams(params); }}};
    for (const auto& c : cases) {
        TMongoLogon logon;
        try {
            c.Logon(logon);
            ADD_FAILURE() << c.Prefix << "logged on to a server that never answers";
        } catch (const Exception& e) {
            const std::string m = e.what();
            EXPECT_TRUE(StartsStr(c.Prefix, m)) << m;
            EXPECT_NE(m.find("The server 127.0.0.1:" + IntToStr(server.Port()) +
                             " did not answer in time (waited 1 second)"),
                      std::string::npos)
                << m;
        }
        EXPECT_FALSE(logon.IsConnected());
    }
}

TEST(MongoLogon, LogsOnFromParametersWithCredentials) {
    QX_REQUIRE_SERVICE("MONGO_AUTH");
    std::string hosts = HostsOf(test::ServiceVar("MONGO", "AUTH_URI"));
    TStringList p;
    p.SetValue("mongo_server", hosts.substr(0, hosts.rfind(':')));
    p.SetValue("mongo_port", hosts.substr(hosts.rfind(':') + 1));
    p.SetValue("mongo_username", test::ServiceVar("MONGO", "USER"));
    p.SetValue("mongo_password", test::ServiceVar("MONGO", "PASSWORD"));
    p.SetValue("mongo_database", test::UniqueName("mongoparams"));
    p.SetValue("mongo_auth_database", "admin");  // where the user is defined
    TMongoLogon logon;
    ASSERT_TRUE(logon.LogonFromParams(p));
    EXPECT_NE(RunMongoCommand(logon.GetConnection(), "{\"ping\": 1}").find("\"ok\""), std::string::npos);
    logon.Logoff();

    p.SetValue("mongo_password", test::ServiceVar("MONGO", "PASSWORD") + "x");
    try {
        logon.LogonFromParams(p);
        FAIL() << "a wrong password logged on";
    } catch (const Exception& e) {
        EXPECT_TRUE(StartsStr("Can not via cmd login database ", e.what())) << e.what();
        EXPECT_NE(std::string(e.what()).find("Authentication failed"), std::string::npos) << e.what();
    }
}

// The second user of the authenticating test server, whose password holds the characters a
// connection string reserves (@ / : ? # %41 and a blank).
#define QX_REQUIRE_MONGO_USER2()                                                             \
    do {                                                                                     \
        QX_REQUIRE_SERVICE("MONGO_AUTH");                                                    \
        if (test::ServiceVar("MONGO", "USER2").empty()) {                                    \
            if (test::RunningUnderCI()) FAIL() << "QX_TEST_MONGO_USER2 is not set under CI"; \
            GTEST_SKIP() << "the MongoDB test server has no second user";                    \
        }                                                                                    \
    } while (0)

// A password is the password itself wherever a run reads it: beside the options, for the
// "<password>" of a URI, or percent-encoded inside a URI the user writes. A wrong one fails, and
// no message shows a part of it.
TEST(MongoLogon, PasswordsOfReservedCharactersLogOnAsTheyAre) {
    QX_REQUIRE_MONGO_USER2();
    const std::string hosts = HostsOf(test::ServiceVar("MONGO", "AUTH_URI"));
    const std::string user = test::ServiceVar("MONGO", "USER2");
    const std::string password = test::ServiceVar("MONGO", "PASSWORD2");
    const std::string database = test::UniqueName("mongopw");
    test::TTempDir dir;
    const std::string ini = dir.File("s.uld");
    auto options = [&](const std::string& pw) {
        TIniFile(ini).EraseSection("SourceDB");
        TIniFile f(ini);
        f.WriteString("SourceDB", "ConnectType", "Options");
        f.WriteString("SourceDB", "Server", hosts.substr(0, hosts.rfind(':')));
        f.WriteString("SourceDB", "Port", hosts.substr(hosts.rfind(':') + 1));
        f.WriteString("SourceDB", "Database", database);
        f.WriteString("SourceDB", "Username", user);
        f.WriteString("SourceDB", "AuthDatabase", "admin");
        f.WriteString("SourceDB", "SavePassword", "1");
        f.WriteString("SourceDB", "Password", pw);
    };
    auto placeholder = [&](const std::string& pw) {
        TIniFile(ini).EraseSection("SourceDB");
        TIniFile f(ini);
        f.WriteString("SourceDB", "ConnectType", "URI");
        f.WriteString("SourceDB", "URI",
                      "mongodb://" + user + ":<password>@" + hosts + "/" + database + "?authSource=admin");
        f.WriteString("SourceDB", "SavePassword", "1");
        f.WriteString("SourceDB", "Password", pw);
    };
    auto params = [&](const std::string& pw) {
        TStringList p;
        p.SetValue("mongo_server", hosts.substr(0, hosts.rfind(':')));
        p.SetValue("mongo_port", hosts.substr(hosts.rfind(':') + 1));
        p.SetValue("mongo_database", database);
        p.SetValue("mongo_username", user);
        p.SetValue("mongo_password", pw);
        p.SetValue("mongo_auth_database", "admin");
        return p;
    };
    auto uriParams = [&](const std::string& pw) {
        TStringList p;
        p.SetValue("mongo_connect_type", "URI");
        p.SetValue("mongo_uri", "mongodb://" + user + ":" + PercentEncodeUriPart(pw) + "@" + hosts + "/" +
                                    database + "?authSource=admin");
        return p;
    };
    const struct {
        const char* Name;
        std::function<bool(TMongoLogon&, const std::string&)> Logon;
    } cases[] = {
        {"SectionOptions",
         [&](TMongoLogon& l, const std::string& pw) {
             options(pw);
             return l.LogonFromIni(ini, "SourceDB");
         }},
        {"SectionUriPlaceholder",
         [&](TMongoLogon& l, const std::string& pw) {
             placeholder(pw);
             return l.LogonFromIni(ini, "SourceDB");
         }},
        {"ParameterOptions",
         [&](TMongoLogon& l, const std::string& pw) { return l.LogonFromParams(params(pw)); }},
        {"ParameterUri",
         [&](TMongoLogon& l, const std::string& pw) { return l.LogonFromParams(uriParams(pw)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMongoLogon logon;
        ASSERT_TRUE(c.Logon(logon, password));
        EXPECT_EQ(logon.GetConnection().Database, database);
        EXPECT_NE(RunMongoCommand(logon.GetConnection(), "{\"ping\": 1}").find("\"ok\""), std::string::npos);
        const std::string description = logon.GetConnectionDescription();
        EXPECT_EQ(description.find("w:rd"), std::string::npos) << description;
        logon.Logoff();

        // One character more: refused by the server, and the message keeps the password to itself.
        try {
            c.Logon(logon, password + "@x");
            ADD_FAILURE() << "a wrong password logged on";
        } catch (const Exception& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("database " + database + ". "), std::string::npos) << m;
            EXPECT_NE(m.find("Authentication failed"), std::string::npos) << m;
            for (const std::string& part : {std::string("ss/w"), std::string("w:rd"), password.substr(15)})
                EXPECT_EQ(m.find(part), std::string::npos) << part << " in " << m;
        }
        EXPECT_FALSE(logon.IsConnected());
    }
}

// A user is authenticated against the database it is defined in: the database the logon names,
// or the one AuthDatabase (mongo_auth_database) gives, as a URI's path and its authSource do. A
// user made in the source database logs on in every form; a user of "admin" logs on by the options
// when AuthDatabase names "admin", and not without it. The test server keeps its users per
// database, as a MongoDB server does.
TEST(MongoLogon, UsersAreAuthenticatedAgainstTheirOwnDatabase) {
    QX_REQUIRE_SERVICE("MONGO_AUTH");
    const std::string own = test::ServiceVar("MONGO", "DB_USER_DB");
    if (own.empty()) {
        if (test::RunningUnderCI()) FAIL() << "QX_TEST_MONGO_DB_USER is not set under CI";
        GTEST_SKIP() << "the MongoDB test server has no user of another database";
    }
    const std::string hosts = HostsOf(test::ServiceVar("MONGO", "AUTH_URI"));
    const std::string dbUser = test::ServiceVar("MONGO", "DB_USER"),
                      dbPw = test::ServiceVar("MONGO", "DB_PASSWORD");
    const std::string adminUser = test::ServiceVar("MONGO", "USER"),
                      adminPw = test::ServiceVar("MONGO", "PASSWORD");
    test::TTempDir dir;
    const std::string ini = dir.File("s.uld");
    enum TForm { Section, Params, Uri };
    const struct {
        const char* Name;
        TForm Form;
        const std::string& User;
        const std::string& Password;
        const char* AuthDatabase;
        bool LogsOn;
    } cases[] = {
        {"OwnUserBySection", Section, dbUser, dbPw, "", true},
        {"OwnUserByParameters", Params, dbUser, dbPw, "", true},
        {"OwnUserByUri", Uri, dbUser, dbPw, "", true},
        {"OwnUserAskedForInAdmin", Section, dbUser, dbPw, "admin", false},
        {"AdminUserWithAuthDatabase", Section, adminUser, adminPw, "admin", true},
        {"AdminUserWithAuthDatabaseParameter", Params, adminUser, adminPw, "admin", true},
        {"AdminUserWithAuthSource", Uri, adminUser, adminPw, "admin", true},
        {"AdminUserInTheSourceDatabase", Section, adminUser, adminPw, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMongoLogon logon;
        auto logOn = [&] {
            if (c.Form == Params) {
                TStringList p;
                p.SetValue("mongo_server", hosts.substr(0, hosts.rfind(':')));
                p.SetValue("mongo_port", hosts.substr(hosts.rfind(':') + 1));
                p.SetValue("mongo_database", own);
                p.SetValue("mongo_username", c.User);
                p.SetValue("mongo_password", c.Password);
                p.SetValue("mongo_auth_database", c.AuthDatabase);
                return logon.LogonFromParams(p);
            }
            TIniFile(ini).EraseSection("SourceDB");
            TIniFile f(ini);
            if (c.Form == Uri) {
                f.WriteString("SourceDB", "ConnectType", "URI");
                f.WriteString("SourceDB", "URI",
                              "mongodb://" + PercentEncodeUriPart(c.User) + ":<password>@" + hosts + "/" +
                                  own +
                                  (*c.AuthDatabase ? "?authSource=" + std::string(c.AuthDatabase) : ""));
            } else {
                f.WriteString("SourceDB", "ConnectType", "Options");
                f.WriteString("SourceDB", "Server", hosts.substr(0, hosts.rfind(':')));
                f.WriteString("SourceDB", "Port", hosts.substr(hosts.rfind(':') + 1));
                f.WriteString("SourceDB", "Database", own);
                f.WriteString("SourceDB", "Username", c.User);
                f.WriteString("SourceDB", "AuthDatabase", c.AuthDatabase);
            }
            f.WriteString("SourceDB", "SavePassword", "1");
            f.WriteString("SourceDB", "Password", c.Password);
            return logon.LogonFromIni(ini, "SourceDB");
        };
        if (c.LogsOn) {
            ASSERT_TRUE(logOn());
            EXPECT_EQ(logon.GetConnection().Database, own);
            EXPECT_NE(RunMongoCommand(logon.GetConnection(), "{\"ping\": 1}").find("\"ok\""),
                      std::string::npos);
            continue;
        }
        // (The test server offers no mechanism for a user a database does not have, where a
        // server answers "Authentication failed.": the refusal is what counts.)
        try {
            logOn();
            ADD_FAILURE() << "logged on against another database than the user's";
        } catch (const Exception& e) {
            EXPECT_TRUE(StartsStr("Can not via ", e.what())) << e.what();
        }
        EXPECT_FALSE(logon.IsConnected());
    }
}

// The MongoDB logon has no SSH tunnel: a session asking for one is refused before anything
// connects, instead of connecting directly.
TEST(MongoLogon, UseSshIsRefusedBeforeAnythingConnects) {
    test::TSilentServer server;
    test::TTempDir dir;
    const std::string ini = dir.File("s.uld");
    TIniFile f(ini);
    f.WriteString("SourceDB", "ConnectType", "URI");
    f.WriteString("SourceDB", "URI", "mongodb://127.0.0.1:" + IntToStr(server.Port()) + "/db");
    f.WriteString("SourceDB", "UseSSH", "1");
    f.WriteString("SourceDB", "SSHHost", "127.0.0.1");
    TMongoLogon logon;
    try {
        logon.LogonFromIni(ini, "SourceDB");
        FAIL() << "logged on";
    } catch (const Exception& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("UseSSH=1 asks for an SSH tunnel to the MongoDB server (key \"UseSSH\" of section "
                         "\"SourceDB\" in the file " +
                         ini + ")"),
                  std::string::npos)
            << m;
        EXPECT_EQ(m.find("Can not via"), std::string::npos) << m;
    }
    EXPECT_FALSE(logon.IsConnected());
    EXPECT_EQ(server.Accepted(), 0u);
}

// A URI whose password is written as it stands ("p@qx-looked-up.invalid/w:rd?#%41 x") is refused
// before the client library sees it: nothing connects to the server its last "@" names, no host
// is looked up (the client is never made), the library logs nothing of it, and the message shows
// no piece of the password.
TEST(MongoLogon, RawPasswordIsRefusedBeforeTheClientSeesIt) {
    test::TSilentServer server;
    test::TTempDir dir;
    std::string log;
    const TDacLevelLogSink previous =
        SetDacLevelLogSink([&](TDacLogLevel, const std::string& line) { log += line + "\n"; });
    TScopeExit restoreSink([&previous] { SetDacLevelLogSink(previous); });
    const std::string ini = dir.File("s.uld");
    TIniFile f(ini);
    f.WriteString("SourceDB", "ConnectType", "URI");
    f.WriteString("SourceDB", "URI",
                  "mongodb://reader:p@qx-looked-up.invalid/w:rd?#%41 x@127.0.0.1:" + IntToStr(server.Port()) +
                      "/db?authSource=admin");
    for (const bool fromIni : {true, false}) {
        SCOPED_TRACE(fromIni ? "session section" : "logon form");
        TMongoLogon logon;
        try {
            if (fromIni) {
                logon.LogonFromIni(ini, "SourceDB");
            } else {
                // The window's road: the option applied to the connection without the run's checks.
                logon.GetLogonOption().LoadFromIni(ini, "SourceDB");
                logon.GetLogonOption().ApplyToConnection(logon.GetConnection());
            }
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("holds a user name or password that is not percent-encoded"), std::string::npos)
                << m;
            EXPECT_NE(m.find("mongodb://<user>:<password>@127.0.0.1:"), std::string::npos) << m;
            for (const char* piece : {"looked-up", "w:rd", "%41", "41 x", "p@"})
                EXPECT_EQ(m.find(piece), std::string::npos) << piece << " in " << m;
        }
        EXPECT_FALSE(logon.IsConnected());
    }
    EXPECT_EQ(server.Accepted(), 0u);
    EXPECT_EQ(log, "");
}

// UseSSL=1 makes the connection use TLS in both forms, with the CA file of SSLCACert and the
// server's host name checked; a URI option that would weaken that check (in any spelling the
// client takes: any letter case, the older ssl names) is refused by name before anything
// connects, where without UseSSL it is the connection string's own choice. Our TLS-only test
// server stands for a MongoDB server with net.tls.mode requireTLS; its certificate names
// "localhost", not 127.0.0.1, and another CA did not sign it.
TEST(MongoLogon, UseSslConnectsOnlyEncryptedAndChecksTheServer) {
    QX_REQUIRE_SERVICE("MONGO_TLS");
    const std::string tlsHosts = HostsOf(test::ServiceVar("MONGO", "TLS_URI"));
    const std::string tlsPort = tlsHosts.substr(tlsHosts.rfind(':') + 1);
    const std::string plainHosts = HostsOf(test::ServiceVar("MONGO", "URI"));
    test::TTempDir dir;
    const std::string otherCa = test::THttpTestCert::Make(dir.Path()).CertFile;
    const std::string ca = test::ServiceVar("MONGO", "TLS_CA");
    const std::string named = "localhost:" + tlsPort, unnamed = "127.0.0.1:" + tlsPort;
    enum TOutcome { kConnects, kFails, kRefused };
    const struct {
        const char* Name;
        const char* ConnectType;
        std::string Hosts;
        bool UseSSL;
        std::string CACert;
        TOutcome Outcome;
        std::string Options = "";  // more URI options
        std::string Refused = "";  // in the message of kRefused
    } cases[] = {
        {"Options", "Options", named, true, ca, kConnects},
        {"Uri", "URI", named, true, ca, kConnects},
        {"NameNotOnTheCertificate", "Options", unnamed, true, ca, kFails},
        {"OtherCA", "Options", named, true, otherCa, kFails},
        // The server takes nothing in the clear: the cases above went through TLS.
        {"WithoutSsl", "Options", named, false, "", kFails},
        // Against a server without TLS nothing is sent in the clear either.
        {"PlainServer", "Options", plainHosts, true, ca, kFails},
        {"InsecureForAnotherName", "URI", unnamed, true, ca, kRefused, "&tlsInsecure=true",
         "says \"tlsInsecure=true\" (key \"URI\""},
        {"InvalidHostnames", "URI", unnamed, true, ca, kRefused, "&tlsAllowInvalidHostnames=true",
         "\"tlsAllowInvalidHostnames=true\""},
        {"InvalidHostnamesOldSpelling", "URI", unnamed, true, ca, kRefused, "&sslAllowInvalidHostnames=1",
         "\"sslAllowInvalidHostnames=1\""},
        {"InvalidCertificatesOfAnotherCA", "URI", named, true, otherCa, kRefused,
         "&TLSALLOWINVALIDCERTIFICATES=true", "\"TLSALLOWINVALIDCERTIFICATES=true\""},
        {"InvalidCertificatesOldSpelling", "URI", named, true, otherCa, kRefused,
         "&sslAllowInvalidCertificates=yes", "\"sslAllowInvalidCertificates=yes\""},
        {"NoRevocationCheck", "URI", named, true, ca, kRefused, "&tlsDisableCertificateRevocationCheck=true",
         "\"tlsDisableCertificateRevocationCheck=true\""},
        {"NoOcspResponder", "URI", named, true, ca, kRefused, "&tlsDisableOCSPEndpointCheck=true",
         "\"tlsDisableOCSPEndpointCheck=true\""},
        // The client takes the last of a repeated option.
        {"SecondSpellingWeakens", "URI", unnamed, true, ca, kRefused, "&tlsInsecure=false&tlsinsecure=true",
         "\"tlsinsecure=true\""},
        {"WeakeningOptionSaidFalse", "URI", named, true, ca, kConnects, "&tlsAllowInvalidHostnames=false"},
        // Without UseSSL the connection string decides: these options do weaken the check.
        {"InsecureWithoutUseSsl", "URI", unnamed, false, "", kConnects, "&tls=true&tlsInsecure=true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string database = test::UniqueName("mongotls");
        const std::string ini = dir.File(std::string(c.Name) + ".uld");
        TIniFile f(ini);
        f.WriteString("SourceDB", "ConnectType", c.ConnectType);
        f.WriteString("SourceDB", "URI",
                      "mongodb://" + c.Hosts + "/" + database + "?serverSelectionTimeoutMS=5000" + c.Options);
        f.WriteString("SourceDB", "Server", c.Hosts.substr(0, c.Hosts.rfind(':')));
        f.WriteString("SourceDB", "Port", c.Hosts.substr(c.Hosts.rfind(':') + 1));
        f.WriteString("SourceDB", "Database", database);
        f.WriteString("SourceDB", "UseSSL", c.UseSSL ? "1" : "0");
        f.WriteString("SourceDB", "SSLCACert", c.CACert);
        TMongoLogon logon;
        if (c.Outcome == kConnects) {
            ASSERT_TRUE(logon.LogonFromIni(ini, "SourceDB"));
            EXPECT_NE(RunMongoCommand(logon.GetConnection(), "{\"ping\": 1}").find("\"ok\""),
                      std::string::npos);
            continue;
        }
        try {
            logon.LogonFromIni(ini, "SourceDB");
            ADD_FAILURE() << "logged on";
        } catch (const Exception& e) {
            if (c.Outcome == kFails) {
                EXPECT_TRUE(StartsStr("Can not via ini login database " + database + ". ", e.what()))
                    << e.what();
            } else {
                // Refused before a connection was tried.
                EXPECT_TRUE(
                    StartsStr("UseSSL asks for an encrypted connection to a server whose certificate "
                              "is checked, but the connection string says ",
                              e.what()))
                    << e.what();
                EXPECT_NE(std::string(e.what()).find(c.Refused), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("Nothing was sent to the server."), std::string::npos)
                    << e.what();
            }
        }
        EXPECT_FALSE(logon.IsConnected());
    }
}

}  // namespace
}  // namespace quorlix
