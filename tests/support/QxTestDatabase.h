#pragma once
// The one way a test reaches an SQL server that scripts/test starts: a kind (the provider and the
// service behind it), a connection set up for its server from the QX_TEST_<service>_* variables,
// and a database of the test's own on it, removed again at the end:
//   SQLite      a file of its own (in Dir)
//   PostgreSQL  a schema of its own (also Redshift and ODBC, which the PostgreSQL server serves)
//   MariaDB     a database of its own (also ODBC through the MariaDB driver)
//   Firebird    a database file of its own below QX_TEST_FB_DBDIR
// Under CI a missing service fails the test, elsewhere it skips it: QX_REQUIRE_KIND.
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QxTestEnv.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix::test {

// One kind of database and the test service that serves it.
struct TKind {
    const char* DBType;    // the provider: "SQLite", "PostgreSQL", "Redshift", "MySQL", "InterBase", "ODBC"
    const char* Service;   // its QX_TEST_<Service>_* variables ("PG", "MYSQL", "FB"); "" for SQLite
    const char* Dsn = "";  // ODBC: the data source of OdbcTestDsn.h
};
// The provider, and for ODBC its data source: how a parameterised test names the kind.
inline void PrintTo(const TKind& kind, std::ostream* os) {
    *os << kind.DBType << (*kind.Dsn ? " " : "") << kind.Dsn;
}

inline const TKind kSqlite{"SQLite", ""};
inline const TKind kPostgres{"PostgreSQL", "PG"};
inline const TKind kMysql{"MySQL", "MYSQL"};
inline const TKind kFirebird{"InterBase", "FB"};
// ODBC through the PostgreSQL, the MariaDB and the SQLite driver (the data sources of
// OdbcTestDsn.h; SQLite's is a file of the test process).
inline const TKind kOdbcPostgres{"ODBC", "PG", "qx_pg"};
inline const TKind kOdbcMariadb{"ODBC", "MYSQL", "qx_maria"};
inline const TKind kOdbcSqlite{"ODBC", "", "qx_sqlite"};
// The same servers through data sources that keep their drivers' defaults (a user's data source).
inline const TKind kOdbcPostgresDefault{"ODBC", "PG", "qx_pg_default"};
inline const TKind kOdbcMariadbDefault{"ODBC", "MYSQL", "qx_maria_default"};
// Those whose sessions start in the zone UTC-3:30 (America/St_Johns): a server in that zone.
inline const TKind kOdbcPostgresZoned{"ODBC", "PG", "qx_pg_zoned"};
inline const TKind kOdbcMariadbZoned{"ODBC", "MYSQL", "qx_maria_zoned"};

// Sets the connection up for the server of the kind, not connected: the provider, the address,
// the services' user and password, and the server's own test database (PostgreSQL, MariaDB; a
// Firebird or SQLite file is the caller's to name). ODBC: the kind's data source.
void SetUpKindConnection(TUniConnection& connection, const TKind& kind);

// A database of the test's own on the server of its kind (see above), made and connected by the
// constructor, removed by the destructor, which never throws: a failed clean-up must not hide the
// test's own result. The connection is the caller's (it outlives this object) or one of its own.
// A connection already connected (the program's logon to the kind's server) is taken as it is:
// only the schema or database is made on it.
class TTestDatabase {
public:
    explicit TTestDatabase(const TKind& kind, const std::string& prefix = "db");
    TTestDatabase(const TKind& kind, TUniConnection& connection, const std::string& prefix = "db");
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    TUniConnection& Connection() const { return Conn; }
    // Sets another connection up for the same database, not connected.
    void SetUpConnection(TUniConnection& other) const;
    // MariaDB: reconnects the connection with the test's database as its current one, so that
    // names without a database are of its tables. The other kinds keep the connection as it is.
    void MakeCurrent();

    const TKind Kind;
    TTempDir Dir;
    // The schema (PostgreSQL) or database (MariaDB) of the test; empty for the file kinds.
    const std::string Schema;
    // The database file of the file kinds (SQLite, Firebird); empty for the others.
    const std::string File;

private:
    TTestDatabase(const TKind& kind, TUniConnection* connection, const std::string& prefix);

    std::unique_ptr<TUniConnection> Own;
    TUniConnection& Conn;
};

// Global settings of the MariaDB test server changed for as long as the object lives, as a server
// configured that way would have them for the sessions that connect meanwhile. One such change at
// a time on the server: a lock of the server (GET_LOCK, held by the object's own connection) keeps
// two tests from restoring each other's values. The destructor restores what the constructor read
// and never throws. settings: the names and their new values as SQL texts ("'NO_BACKSLASH_ESCAPES'").
class TMysqlGlobalSettings {
public:
    explicit TMysqlGlobalSettings(const std::vector<std::pair<std::string, std::string>>& settings);
    ~TMysqlGlobalSettings();
    TMysqlGlobalSettings(const TMysqlGlobalSettings&) = delete;
    TMysqlGlobalSettings& operator=(const TMysqlGlobalSettings&) = delete;

private:
    TUniConnection Conn;
    std::vector<std::pair<std::string, std::string>> Saved;  // names and their values, as read
};

}  // namespace quorlix::test

// Skips the test when the service of kind (anything with a Service text, "" for none) is not
// started, fails it under CI (QX_REQUIRE_SERVICE).
#define QX_REQUIRE_KIND(kind)                   \
    do {                                        \
        if (*(kind).Service) {                  \
            QX_REQUIRE_SERVICE((kind).Service); \
        }                                       \
    } while (0)
