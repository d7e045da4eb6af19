// The MariaDB server of the test harness, reached through Connector/C directly: the test user may
// create databases, text is utf8mb4 end to end, LOAD DATA LOCAL is allowed, and a wrong password is
// refused.
#include <gmock/gmock.h>
#include <mysql.h>

#include <memory>
#include <string>
#include <vector>

#include "QxTestEnv.h"

namespace quorlix::test {
namespace {

using TMysql = std::unique_ptr<MYSQL, decltype(&mysql_close)>;
using TMysqlResult = std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)>;

// Even when the connection fails, the handle is returned and the failure is only recorded. Callers
// therefore check HasFailure before using it.
TMysql Connect(const std::string& password) {
    TMysql conn(mysql_init(nullptr), &mysql_close);
    const unsigned timeout = 10;
    const my_bool localInfile = 1;
    mysql_options(conn.get(), MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // The client must allow LOCAL INFILE, or LOAD DATA LOCAL is refused.
    mysql_options(conn.get(), MYSQL_OPT_LOCAL_INFILE, &localInfile);
    // Sets the connection's character set to utf8mb4 before connecting, so four-byte characters
    // survive the trip.
    mysql_options(conn.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(conn.get(), ServiceVar("MYSQL", "HOST").c_str(),
                            ServiceVar("MYSQL", "USER").c_str(), password.c_str(),
                            ServiceVar("MYSQL", "DATABASE").c_str(),
                            static_cast<unsigned>(std::stoul(ServiceVar("MYSQL", "PORT"))), nullptr, 0))
        ADD_FAILURE() << "mysql_real_connect: " << mysql_error(conn.get());
    return conn;
}

void Exec(MYSQL* conn, const std::string& sql) {
    // A failure is recorded with the SQL and the server's message, and the test goes on.
    EXPECT_EQ(mysql_real_query(conn, sql.data(), sql.size()), 0) << sql << ": " << mysql_error(conn);
}

// Every row of a query, NULL as "<null>".
std::vector<std::vector<std::string>> Rows(MYSQL* conn, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    Exec(conn, sql);
    // Statements with no result set give null here, and then the rows come back empty.
    TMysqlResult res(mysql_store_result(conn), &mysql_free_result);
    if (!res) return rows;
    const unsigned fields = mysql_num_fields(res.get());
    while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
        // Each value is copied using its length, so bytes past an embedded NUL are kept.
        const unsigned long* lengths = mysql_fetch_lengths(res.get());
        auto& out = rows.emplace_back();
        for (unsigned i = 0; i < fields; ++i)
            out.push_back(row[i] ? std::string(row[i], lengths[i]) : std::string("<null>"));
    }
    return rows;
}

// Drops the test's own database whatever the test did before.
struct TDropDatabase {
    MYSQL* Conn;  // not owned
    std::string Name;
    ~TDropDatabase() {
        // IF EXISTS and an ignored result let cleanup run even when the test dropped the database
        // itself.
        const std::string sql = "DROP DATABASE IF EXISTS " + Name;
        mysql_real_query(Conn, sql.data(), sql.size());
    }
};

class MysqlService : public ::testing::Test {
protected:
    void SetUp() override {
        QX_REQUIRE_SERVICE("MYSQL");
        Conn = Connect(ServiceVar("MYSQL", "PASSWORD"));
        // Stops before the database is made when Connect recorded a failure.
        ASSERT_FALSE(HasFailure());
        Database = UniqueName("svc");
        // Cleanup is armed before CREATE DATABASE, so a setup that fails partway still drops
        // whatever was made.
        Drop = std::make_unique<TDropDatabase>(TDropDatabase{Conn.get(), Database});
        Exec(Conn.get(), "CREATE DATABASE " + Database);
        Exec(Conn.get(), "USE " + Database);
        ASSERT_FALSE(HasFailure());
    }

    TMysql Conn{nullptr, &mysql_close};
    std::string Database;
    // Declared last, Drop is destroyed before Conn, so the drop runs while the connection is still
    // open.
    std::unique_ptr<TDropDatabase> Drop;
};

TEST_F(MysqlService, OwnDatabaseStoresAndReturnsUtf8mb4Rows) {
    // No character set was given when the database was created, so this checks the server's
    // default.
    EXPECT_EQ(Rows(Conn.get(),
                   "SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                   "WHERE SCHEMA_NAME = '" +
                       Database + "'"),
              (std::vector<std::vector<std::string>>{{"utf8mb4"}}));
    Exec(Conn.get(), "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40))");
    // Four-byte characters need utf8mb4 in the table, the connection and the server.
    Exec(Conn.get(), "INSERT INTO t VALUES (1, 'Zürich 😀'), (2, NULL)");
    EXPECT_EQ(Rows(Conn.get(), "SELECT id, name FROM t ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"1", "Zürich 😀"}, {"2", "<null>"}}));
    // Dropping the database here leaves Drop's IF EXISTS with nothing to do.
    Exec(Conn.get(), "DROP DATABASE " + Database);
    EXPECT_TRUE(Rows(Conn.get(), "SHOW DATABASES LIKE '" + Database + "'").empty());
}

TEST_F(MysqlService, LoadDataLocalReadsAClientFile) {
    TTempDir dir;
    const std::string file = dir.File("rows.txt");
    WriteWholeFile(file, "1\tone\n2\ttwo\n3\tthree\n");
    Exec(Conn.get(), "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40))");
    // The file path is quoted straight into the SQL, and the client sends the file itself.
    Exec(Conn.get(), "LOAD DATA LOCAL INFILE '" + file + "' INTO TABLE t");
    EXPECT_EQ(Rows(Conn.get(), "SELECT id, name FROM t ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"1", "one"}, {"2", "two"}, {"3", "three"}}));
}

TEST(MysqlServiceLogin, WrongPasswordIsRefused) {
    QX_REQUIRE_SERVICE("MYSQL");
    TMysql conn(mysql_init(nullptr), &mysql_close);
    const std::string password = ServiceVar("MYSQL", "PASSWORD") + "-wrong";
    // No database is named, so the refusal can come only from the user and password.
    EXPECT_EQ(mysql_real_connect(conn.get(), ServiceVar("MYSQL", "HOST").c_str(),
                                 ServiceVar("MYSQL", "USER").c_str(), password.c_str(), nullptr,
                                 static_cast<unsigned>(std::stoul(ServiceVar("MYSQL", "PORT"))), nullptr, 0),
              nullptr);
    EXPECT_EQ(mysql_errno(conn.get()), 1045u) << mysql_error(conn.get());  // access denied
}

}  // namespace
}  // namespace quorlix::test
