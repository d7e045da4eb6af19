// The PostgreSQL server of the test harness, reached through libpq directly: a password login
// works, a wrong password is refused, and rows come back as written.
#include <gmock/gmock.h>
#include <libpq-fe.h>

#include <array>
#include <memory>
#include <string>

#include "QxTestEnv.h"

namespace quorlix::test {
namespace {

using TPgConn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using TPgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

TPgConn Connect(const std::string& password, const std::string& user = ServiceVar("PG", "USER")) {
    const std::string host = ServiceVar("PG", "HOST"), port = ServiceVar("PG", "PORT"),
                      db = ServiceVar("PG", "DATABASE");
    // Notices such as "table ... does not exist, skipping" are noise in test output.
    const char* keys[] = {"host",    "port", "user", "password", "dbname", "connect_timeout",
                          "options", nullptr};
    const char* values[] = {host.c_str(),
                            port.c_str(),
                            user.c_str(),
                            password.c_str(),
                            db.c_str(),
                            "10",
                            "-c client_min_messages=warning",
                            nullptr};
    return TPgConn(PQconnectdbParams(keys, values, 0), &PQfinish);
}

// Runs a statement; a failure is reported with the server's message and an empty result returned.
TPgResult Exec(PGconn* conn, const std::string& sql, int paramCount = 0,
               const char* const* params = nullptr) {
    TPgResult r(PQexecParams(conn, sql.c_str(), paramCount, nullptr, params, nullptr, nullptr, 0), &PQclear);
    const ExecStatusType status = PQresultStatus(r.get());
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << sql << ": " << PQerrorMessage(conn);
    return r;
}

// Drops the table whatever the test did before.
struct TDropTable {
    PGconn* Conn;  // not owned
    std::string Name;
    ~TDropTable() { PQclear(PQexec(Conn, ("DROP TABLE IF EXISTS " + Name).c_str())); }
};

TEST(PostgresService, PasswordLoginStoresAndReturnsRows) {
    QX_REQUIRE_SERVICE("PG");
    TPgConn conn = Connect(ServiceVar("PG", "PASSWORD"));
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
    // The harness promises a password login on TCP, never a trusted one.
    EXPECT_EQ(PQconnectionUsedPassword(conn.get()), 1);
    EXPECT_STREQ(PQparameterStatus(conn.get(), "server_encoding"), "UTF8");

    const std::string table = UniqueName("svc");
    TDropTable drop{conn.get(), table};
    Exec(conn.get(), "CREATE TABLE " + table + " (id integer PRIMARY KEY, name text)");
    const char* row1[] = {"1", "Zürich €"};
    const char* row2[] = {"2", nullptr};
    Exec(conn.get(), "INSERT INTO " + table + " VALUES ($1, $2)", 2, row1);
    Exec(conn.get(), "INSERT INTO " + table + " VALUES ($1, $2)", 2, row2);

    TPgResult rows = Exec(conn.get(), "SELECT id, name FROM " + table + " ORDER BY id");
    ASSERT_EQ(PQntuples(rows.get()), 2);
    EXPECT_STREQ(PQgetvalue(rows.get(), 0, 0), "1");
    EXPECT_STREQ(PQgetvalue(rows.get(), 0, 1), "Zürich €");
    EXPECT_STREQ(PQgetvalue(rows.get(), 1, 0), "2");
    EXPECT_TRUE(PQgetisnull(rows.get(), 1, 1));

    Exec(conn.get(), "DROP TABLE " + table);
    TPgResult gone = Exec(conn.get(), "SELECT to_regclass($1) IS NULL", 1,
                          std::array<const char*, 1>{table.c_str()}.data());
    EXPECT_STREQ(PQgetvalue(gone.get(), 0, 0), "t");
}

TEST(PostgresService, WrongPasswordIsRefused) {
    QX_REQUIRE_SERVICE("PG");
    TPgConn conn = Connect(ServiceVar("PG", "PASSWORD") + "-wrong");
    EXPECT_EQ(PQstatus(conn.get()), CONNECTION_BAD);
    EXPECT_THAT(PQerrorMessage(conn.get()), ::testing::HasSubstr("password authentication failed"));
}

// The one role of logons without a password: in without one, able to make a table of its own, no
// superuser; the superuser still needs its password.
TEST(PostgresService, TrustedRoleLogsOnWithoutPassword) {
    QX_REQUIRE_SERVICE("PG");
    const std::string trusted = ServiceVar("PG", "TRUST_USER");
    ASSERT_FALSE(trusted.empty()) << "QX_TEST_PG_TRUST_USER unset";
    TPgConn conn = Connect("", trusted);
    ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
    EXPECT_EQ(PQconnectionUsedPassword(conn.get()), 0);
    TPgResult super = Exec(conn.get(), "SELECT rolsuper FROM pg_roles WHERE rolname = current_user");
    EXPECT_STREQ(PQgetvalue(super.get(), 0, 0), "f");
    const std::string table = UniqueName("trusted");
    TDropTable drop{conn.get(), table};
    Exec(conn.get(), "CREATE TABLE " + table + " (id integer)");

    TPgConn superuser = Connect("");
    EXPECT_EQ(PQstatus(superuser.get()), CONNECTION_BAD);
}

}  // namespace
}  // namespace quorlix::test
