// SQL Server over FreeTDS: no server runs here, so the connection text is checked as text and a
// connect to a closed port must fail with the driver's own message.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "OdbcTestDsn.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/providers/sqlserver/UMsSqlProvider.h"

namespace quorlix::test {

struct TMsSqlTextCase {
    const char* Name;
    const char* ProviderName;
    const char* Server;
    int Port;
    const char* Authentication;
    const char* Encrypt;
    const char* Username;
    const char* Password;
    const char* Expected;
};
void PrintTo(const TMsSqlTextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MsSqlConnectionText : public ::testing::TestWithParam<TMsSqlTextCase> {};

TEST_P(MsSqlConnectionText, IsBuiltFromTheOptions) {
    const auto& c = GetParam();
    TStringList options;
    options.SetValue("Provider", "prDirect");
    if (*c.Authentication) options.SetValue("Authentication", c.Authentication);
    if (*c.Encrypt) options.SetValue("Encrypt", c.Encrypt);
    TConnectParams p;
    p.ProviderName = c.ProviderName;
    p.Server = c.Server;
    p.Port = c.Port;
    p.Database = "sales";
    p.Username = c.Username;
    p.Password = c.Password;
    p.Options = &options;
    EXPECT_EQ(MsSqlConnectionString(p, "FreeTDS"), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, MsSqlConnectionText,
    ::testing::Values(
        TMsSqlTextCase{"ServerLogin", "SQL Server", "db1", 1433, "auServer", "False", "sa", "pw",
                       "DRIVER=FreeTDS;SERVER=db1;PORT=1433;DATABASE=sales;UID=sa;PWD=pw;Encryption=request;"
                       "ClientCharset=UTF-8;TDS_Version=7.4"},
        TMsSqlTextCase{
            "WindowsLoginEncrypted", "SQL Server", "db1", 14330, "auWindows", "True", "", "",
            "DRIVER=FreeTDS;SERVER=db1;PORT=14330;DATABASE=sales;Trusted_Connection=Yes;Encryption=require;"
            "ClientCharset=UTF-8;TDS_Version=7.4"},
        TMsSqlTextCase{"PasswordCannotAddAttributes", "SQL Server", "db1", 1433, "auServer", "", "sa",
                       "x;Encryption=off",
                       "DRIVER=FreeTDS;SERVER=db1;PORT=1433;DATABASE=sales;UID=sa;PWD={x;Encryption=off};"
                       "Encryption=request;ClientCharset=UTF-8;TDS_Version=7.4"},
        TMsSqlTextCase{"NamedInstanceOnTheDefaultPort", "SQL Server", "db1\\SQLEXPRESS", 1433, "auServer", "",
                       "u", "p",
                       "DRIVER=FreeTDS;SERVER=db1\\SQLEXPRESS;DATABASE=sales;UID=u;PWD=p;Encryption=request;"
                       "ClientCharset=UTF-8;TDS_Version=7.4"},
        TMsSqlTextCase{"HostCommaPort", "SQL Server", "db1,2433", 1433, "auServer", "", "u", "p",
                       "DRIVER=FreeTDS;SERVER=db1;PORT=2433;DATABASE=sales;UID=u;PWD=p;Encryption=request;"
                       "ClientCharset=UTF-8;TDS_Version=7.4"},
        TMsSqlTextCase{"AzureAlwaysEncrypts", "Azure SQL", "x.database.windows.net", 1433, "auServer",
                       "False", "u", "p",
                       "DRIVER=FreeTDS;SERVER=x.database.windows.net;PORT=1433;DATABASE=sales;UID=u;PWD=p;"
                       "Encryption=require;ClientCharset=UTF-8;TDS_Version=7.4"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A loopback port that nothing listens on: bound once to learn a free number, then closed.
int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

TEST(MsSqlConnect, ClosedPortFailsWithTheDriversMessage) {
    OdbcTestConfig();  // registers FreeTDS's driver as QxFreeTDS
    for (const char* name : {"SQL Server", "Azure SQL"}) {
        TUniConnection c;
        c.ProviderName = name;
        c.Server = "127.0.0.1";
        c.Port = ClosedPort();
        c.Database = "master";
        c.Username = "sa";
        c.Password = "secret";
        c.SpecificOptions.SetValue("Authentication", "auServer");
        try {
            c.Connect();
            FAIL() << name;
        } catch (const EDatabaseError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("FreeTDS"), std::string::npos) << m;
            EXPECT_NE(m.find("Unable to connect"), std::string::npos) << m;
            EXPECT_EQ(m.find("secret"), std::string::npos) << "the password must not show in " << m;
        }
        EXPECT_FALSE(c.Connected());
    }
}

TEST(MsSqlConnect, ServerIsRequired) {
    OdbcTestConfig();
    TUniConnection c;
    c.ProviderName = "SQL Server";
    EXPECT_THROW(c.Connect(), EDatabaseError);
}

}  // namespace quorlix::test
