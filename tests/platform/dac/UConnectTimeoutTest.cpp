// Connects to a server that takes the connection and never answers (TSilentServer): every kind's
// connect ends after the bound its connection sets, with a message that says the server did not
// answer in time and names host and port. The client libraries and ODBC drivers are the real ones;
// the silent listener stands for a hung server (or a port held by something that is not one).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "OdbcTestDsn.h"
#include "QxSilentServer.h"
#include "QxTestEnv.h"
#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UUniConnection.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::TSilentServer;

// One silent server for the whole run: the ODBC data sources below must name it before the
// driver manager is first used, since it keeps the places of its files from then on.
TSilentServer& Silent() {
    static TSilentServer server;
    return server;
}

// ODBC data sources whose server is the silent one, in files of their own that the driver manager
// reads for this process (this executable has no other ODBC tests).
bool WriteSilentDataSources() {
    static test::TTempDir dir;
    const std::string port = IntToStr(Silent().Port());
    test::WriteWholeFile(dir.File("odbcinst.ini"),
                         "[QxPostgreSQL]\nDriver=" + test::OdbcDriverFile("psqlodbcw.so") +
                             "\n\n[QxMariaDB]\nDriver=" + test::OdbcDriverFile("libmaodbc.so") + "\n");
    test::WriteWholeFile(dir.File("odbc.ini"),
                         "[qx_silent_pg]\nDriver=QxPostgreSQL\nServername=127.0.0.1\nPort=" + port +
                             "\nDatabase=x\n\n[qx_silent_maria]\nDriver=QxMariaDB\n"
                             "Server=127.0.0.1\nPort=" +
                             port + "\nDatabase=x\n");
    setenv("ODBCSYSINI", dir.Path().c_str(), 1);
    setenv("ODBCINI", dir.File("odbc.ini").c_str(), 1);
    return true;
}
const bool kSilentDataSources = WriteSilentDataSources();

// A MariaDB server's first packet (protocol 10, native password logins, no TLS): the client
// answers it with its login and then waits for the server's verdict, which never comes.
std::string MariaDBGreeting() {
    std::string body(
        "\x0a"
        "5.5.5-10.11.6-MariaDB",
        22);
    body += std::string(
        "\0\1\0\0\0"
        "abcdefgh"
        "\0",
        14);
    body += std::string(
        "\x0f\xa2"
        "\x2d"
        "\x02\x00"
        "\x0b\x00"
        "\x15",
        8);
    body += std::string(10, '\0');
    body += std::string("ijklmnopqrst\0", 13);
    body += std::string("mysql_native_password\0", 22);
    const std::string header{static_cast<char>(body.size()), 0, 0, 0};
    return header + body;
}

TSilentServer& SilentAfterGreeting() {
    static TSilentServer server(MariaDBGreeting());
    return server;
}

struct TSilentCase {
    const char* Name;
    // Connects to the server with a bound of one or two seconds, as the kind's logon sets it.
    std::function<void(const TSilentServer&)> Connect;
    TSilentServer& (*Server)() = Silent;
};
void PrintTo(const TSilentCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

void ConnectKind(const char* provider, const TSilentServer& server, const char* database,
                 const std::function<void(TUniConnection&)>& more = nullptr) {
    TUniConnection c;
    c.ProviderName = provider;
    c.Server = server.Host();
    c.Port = server.Port();
    c.Database = database;
    c.Username = "quorlix";
    c.Password = "secret";
    c.SpecificOptions.SetValue("ConnectionTimeout", "1");
    if (more) more(c);
    c.Connect();
}

void ConnectDataSource(const char* dsn) {
    TUniConnection c;
    c.ProviderName = "ODBC";
    c.Server = dsn;
    c.Username = "quorlix";
    c.Password = "secret";
    c.SpecificOptions.SetValue("ConnectionTimeout", "2");
    c.Connect();
}

const TSilentCase kSilentCases[] = {
    // The logon's SSL mode "allow" tries without and then with SSL: one bound for both.
    {"PostgreSQL",
     [](const TSilentServer& s) {
         ConnectKind("PostgreSQL", s, "x",
                     [](TUniConnection& c) { c.SpecificOptions.SetValue("SSLMode", "smAllow"); });
     }},
    {"Redshift", [](const TSilentServer& s) { ConnectKind("Redshift", s, "x"); }},
    {"MySQL", [](const TSilentServer& s) { ConnectKind("MySQL", s, "x"); }},
    // The login's answer is waited for within the same bound.
    {"MySQLAfterGreeting", [](const TSilentServer& s) { ConnectKind("MySQL", s, "x"); }, SilentAfterGreeting},
    {"InterBase", [](const TSilentServer& s) { ConnectKind("InterBase", s, "/tmp/qx_silent.fdb"); }},
    // A database that cannot be opened is not created on a server that never answered.
    {"InterBaseForceCreate",
     [](const TSilentServer& s) {
         ConnectKind("InterBase", s, "/tmp/qx_silent.fdb",
                     [](TUniConnection& c) { c.SpecificOptions.SetValue("ForceCreateDatabase", "True"); });
     }},
    {"SQLServer", [](const TSilentServer& s) { ConnectKind("SQL Server", s, "x"); }},
    {"ODBCPostgreSQL", [](const TSilentServer&) { ConnectDataSource("qx_silent_pg"); }},
    {"ODBCMariaDB", [](const TSilentServer&) { ConnectDataSource("qx_silent_maria"); }},
    // MongoDB's own setting of the connection string.
    {"MongoDB",
     [](const TSilentServer& s) {
         ConnectKind("MongoDB", s, "x", [](TUniConnection& c) {
             c.SpecificOptions.SetValue("ConnectionTimeout", "");
             c.SpecificOptions.SetValue("MongoDB.ConnectionOptions", "connectTimeoutMS=1000");
         });
     }},
    {"MongoDBServerSelection",
     [](const TSilentServer& s) {
         ConnectKind("MongoDB", s, "x", [](TUniConnection& c) {
             c.SpecificOptions.SetValue("ConnectionTimeout", "");
             c.SpecificOptions.SetValue("MongoDB.ConnectionOptions", "serverSelectionTimeoutMS=1000");
         });
     }},
    {"SSHTunnel",
     [](const TSilentServer& s) {
         TSSHConnection ssh;
         ssh.Host = s.Host();
         ssh.Port = s.Port();
         ssh.UserName = "quorlix";
         ssh.Password = "secret";
         ssh.Timeout = 1;
         ssh.OpenTunnel();
     }},
};

class SilentServer : public ::testing::TestWithParam<TSilentCase> {};

TEST_P(SilentServer, ConnectEndsAfterTheBoundNamingTheServer) {
    ASSERT_TRUE(kSilentDataSources);
    const TSilentServer& server = GetParam().Server();
    const size_t accepted = server.Accepted();
    std::string message;
    try {
        GetParam().Connect(server);
        FAIL() << "connected to a server that never answers";
    } catch (const std::exception& e) {
        message = e.what();
    }
    EXPECT_GT(server.Accepted(), accepted) << message;  // the client reached the server

    EXPECT_NE(message.find("did not answer in time"), std::string::npos) << message;
    EXPECT_NE(message.find("127.0.0.1:" + IntToStr(server.Port())), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SilentServer, ::testing::ValuesIn(kSilentCases),
                         [](const ::testing::TestParamInfo<TSilentCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(ConnectTimeout, BoundComesFromTheOptionOrIsFifteenSeconds) {
    const struct {
        const char* Value;
        int Seconds;
    } cases[] = {{nullptr, 15}, {"", 15}, {"3", 3}, {" 40 ", 40}, {"0", 15}, {"-2", 15}, {"soon", 15}};
    for (const auto& c : cases) {
        TStringList options;
        if (c.Value) options.SetValue("ConnectionTimeout", c.Value);
        EXPECT_EQ(ConnectTimeoutSeconds(&options), c.Seconds) << (c.Value ? c.Value : "(none)");
    }
    EXPECT_EQ(ConnectTimeoutSeconds(nullptr), kDefaultConnectTimeout);
}

TEST(ConnectTimeout, MessageNamesTheServer) {
    EXPECT_STREQ(NoAnswerError(ServerAddress("db.example", 5432), 15000).what(),
                 "The server db.example:5432 did not answer in time (waited 15 seconds).");
    EXPECT_STREQ(NoAnswerError(ServerAddress("", 3306), 1000, "timeout expired").what(),
                 "The server localhost:3306 did not answer in time (waited 1 second): timeout expired");
    EXPECT_STREQ(NoAnswerError(ServerAddress("h1:1,h2:2", 0), 2500).what(),
                 "The server h1:1,h2:2 did not answer in time (waited 3 seconds).");
    EXPECT_EQ(ServerAddress("::1", 5432), "[::1]:5432");
}

}  // namespace
}  // namespace quorlix
