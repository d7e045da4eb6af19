/*
 * Decides for each kind where a test's own tables live (a schema, a database, a file or nowhere)
 * and fills a connection from the service's variables. All TTestDatabase constructors lead to the
 * private one, which connects if needed and creates the schema or database. The destructor drops
 * that schema or database, or removes the Firebird file. TMysqlGlobalSettings takes a server lock
 * on its own session, saves and changes global variables, and restores them when destroyed.
 */
#include "QxTestDatabase.h"

#include <filesystem>

#include "OdbcTestDsn.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {

namespace {

// Where the tables of a test of the kind go.
enum class TOwnPlace { None, File, Schema, Database };

// Service is checked before DBType, so ODBC kinds on PG or MYSQL get a schema or database like the
// native ones, while kOdbcSqlite ("ODBC", "") falls through to None.
TOwnPlace PlaceOf(const TKind& kind) {
    const std::string service = kind.Service;
    if (service == "PG") return TOwnPlace::Schema;
    if (service == "MYSQL") return TOwnPlace::Database;
    if (service == "FB" || std::string(kind.DBType) == "SQLite") return TOwnPlace::File;
    return TOwnPlace::None;  // an ODBC data source of a file its driver names
}

std::string SchemaOf(const TKind& kind, const std::string& prefix) {
    const TOwnPlace place = PlaceOf(kind);
    return place == TOwnPlace::Schema || place == TOwnPlace::Database ? UniqueName(prefix) : std::string();
}

// The SQLite file goes into Dir under the prefix alone, e.g. prefix "db" gives Dir's "db.db"; only
// Firebird's name gets a unique part.
std::string FileOf(const TKind& kind, const TTempDir& dir, const std::string& prefix) {
    if (PlaceOf(kind) != TOwnPlace::File) return std::string();
    if (std::string(kind.Service) == "FB")
        return ServiceVar("FB", "DBDIR") + "/" + UniqueName(prefix) + ".fdb";
    return dir.File(prefix + ".db");
}

}  // namespace

void SetUpKindConnection(TUniConnection& connection, const TKind& kind) {
    const std::string service = kind.Service;
    // ODBC is set up entirely through the data source; neither ProviderName nor the service
    // variables are used.
    if (std::string(kind.DBType) == "ODBC") {
        ConfigureOdbc(connection, kind.Dsn, service);
        return;
    }
    connection.ProviderName = kind.DBType;
    // SQLite has no service: only the provider is set, and the file is the caller's to name.
    if (service.empty()) return;
    connection.Server = ServiceVar(service, "HOST");
    connection.Port = StrToIntDef(ServiceVar(service, "PORT"), 0);
    connection.Database = ServiceVar(service, "DATABASE");
    connection.Username = ServiceVar(service, "USER");
    connection.Password = ServiceVar(service, "PASSWORD");
}

TTestDatabase::TTestDatabase(const TKind& kind, const std::string& prefix)
    : TTestDatabase(kind, nullptr, prefix) {}

TTestDatabase::TTestDatabase(const TKind& kind, TUniConnection& connection, const std::string& prefix)
    : TTestDatabase(kind, &connection, prefix) {}

// Initialisation follows declaration order: Dir precedes File, so FileOf can use it, and Own
// precedes Conn, so Conn can bind to *Own. A caller's connection that is already connected gets no
// File, so the destructor leaves its database alone.
TTestDatabase::TTestDatabase(const TKind& kind, TUniConnection* connection, const std::string& prefix)
    : Kind(kind),
      Schema(SchemaOf(kind, prefix)),
      File(connection && connection->Connected() ? std::string() : FileOf(kind, Dir, prefix)),
      Own(connection ? nullptr : std::make_unique<TUniConnection>()),
      Conn(connection ? *connection : *Own) {
    if (!Conn.Connected()) {
        SetUpConnection(Conn);
        if (!File.empty()) Conn.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        Conn.Connect();
    }
    // Also on a connection that was already connected, which the block above leaves untouched.
    if (PlaceOf(Kind) == TOwnPlace::Schema) Conn.ExecSQL("create schema " + Schema);
    if (PlaceOf(Kind) == TOwnPlace::Database)
        Conn.ExecSQL("create database " + Schema + " default charset utf8mb4");
}

TTestDatabase::~TTestDatabase() {
    try {
        switch (PlaceOf(Kind)) {
            case TOwnPlace::Schema:
            case TOwnPlace::Database:
                // Also after the test left its connection closed or in a failed transaction.
                if (!Conn.Connected()) Conn.Connect();
                if (Conn.InTransaction()) Conn.Rollback();
                // Cascade drops the schema's tables with it; drop database removes MariaDB's
                // tables too.
                Conn.ExecSQL((PlaceOf(Kind) == TOwnPlace::Schema ? "drop schema " + Schema + " cascade"
                                                                 : "drop database " + Schema));
                break;
            case TOwnPlace::File: {
                if (File.empty()) break;  // a file of the caller's
                // Closed first: the file goes (SQLite's with Dir).
                Conn.Disconnect();
                // The error_code overload keeps a missing or locked file from throwing.
                std::error_code ignored;
                if (std::string(Kind.Service) == "FB") std::filesystem::remove(File, ignored);
                break;
            }
            case TOwnPlace::None: break;
        }
    } catch (...) {
        // Clean-up must not hide the test's own result.
    }
}

void TTestDatabase::SetUpConnection(TUniConnection& other) const {
    SetUpKindConnection(other, Kind);
    if (!File.empty()) other.Database = File;
}

void TTestDatabase::MakeCurrent() {
    // ODBC MariaDB kinds keep the database their data source names, just as the schema and file
    // kinds keep theirs.
    if (PlaceOf(Kind) != TOwnPlace::Database || std::string(Kind.DBType) == "ODBC") return;
    Conn.Disconnect();
    Conn.Database = Schema;
    Conn.Connect();
}

TMysqlGlobalSettings::TMysqlGlobalSettings(const std::vector<std::pair<std::string, std::string>>& settings) {
    // A connection of its own: the GET_LOCK below belongs to this session alone.
    SetUpKindConnection(Conn, kMysql);
    Conn.Open();
    const auto scalar = [this](const std::string& sql) {
        TUniQuery q(&Conn);
        q.SetSQL(sql);
        q.Open();
        const std::string value = q.Fields()[0].AsString();
        q.Close();
        return value;
    };
    // Another test's change ends within its test; two minutes is far beyond any.
    if (scalar("select get_lock('qx_test_globals', 120)") != "1")
        throw Exception("the lock of the test server's global settings was not granted");
    for (const auto& [name, value] : settings) {
        // Read before the change, so Saved holds each original value for the destructor.
        Saved.emplace_back(name, scalar("select @@global." + name));
        Conn.ExecSQL("set global " + name + " = " + value);
    }
}

TMysqlGlobalSettings::~TMysqlGlobalSettings() {
    try {
        // Each value read as text goes back quoted, e.g. a saved sql_mode of STRICT_TRANS_TABLES
        // is set as 'STRICT_TRANS_TABLES'.
        for (const auto& [name, value] : Saved) Conn.ExecSQL("set global " + name + " = '" + value + "'");
        Conn.ExecSQL("do release_lock('qx_test_globals')");
    } catch (const std::exception& e) {
        // Marks the test failed without throwing from the destructor.
        ADD_FAILURE() << "the test server's global settings were not restored: " << e.what();
    }
}

}  // namespace quorlix::test
