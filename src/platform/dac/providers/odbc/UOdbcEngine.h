#pragma once
// The engine behind every provider that speaks the ODBC call-level interface: "ODBC" (any data
// source of unixODBC's driver manager), "SQL Server" (FreeTDS's driver), "Access" (the installed
// Access driver) and "DB2" (the DB2 CLI driver library, which exports the same calls with the same
// signatures). A kind describes itself in a TCliProfile: which library exports the calls, how a
// connection is addressed and the few statements that differ; the engine does the rest (queries,
// parameters, array execution, transactions, catalog metadata, the loader).
//
// Texts travel as UTF-8 through the narrow ("A") calls and SQL_C_CHAR buffers: every driver here
// passes UTF-8 through them, while wide buffers depend on the process locale in some drivers.
// Threading and ownership: as IProviderConnection.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UTransactionGuard.h"
#include "platform/dac/UUniProvider.h"

namespace quorlix {

class TClientLibrary;

// How one connection is addressed: a data-source name (SQLConnect) or a connection string for the
// driver (SQLDriverConnect).
struct TCliConnectTarget {
    std::string Dsn;  // when not empty: SQLConnect(Dsn, Username, Password)
    std::string Username;
    std::string Password;
    std::string ConnectionString;  // otherwise: SQLDriverConnect with this text
    // The server as a message names it ("host:port"); empty for a kind that opens a local file,
    // whose connect is never reported as a server that did not answer.
    std::string Server;
};

struct TCliProfile {
    std::string KindName;  // "ODBC", "SQL Server", "Access", "DB2": used in messages
    // Loads the library that exports the calls; raises EDatabaseError naming the library and every
    // place it was looked for.
    std::function<TClientLibrary&(const TConnectParams&)> LoadLibrary;
    // What to connect with; raises EDatabaseError when the options cannot address a database.
    std::function<TCliConnectTarget(const TConnectParams&)> Target;
    // The savepoint statements that make a unit inside the caller's transaction undoable (its own
    // transaction goes through SQLEndTran, so those texts stay empty); an empty Savepoint: the kind
    // has no savepoints and a failed array inside a transaction may leave its earlier rows. A data
    // source that refuses the savepoint is used without one from then on. The default releases an
    // undone savepoint too, since data sources whose savepoints of one name stack (PostgreSQL,
    // SQLite) would otherwise keep one per failed unit.
    TTransactionStatements Unit{
        "", "", "", "SAVEPOINT qx_unit", "ROLLBACK TO SAVEPOINT qx_unit", "RELEASE SAVEPOINT qx_unit", true};
    // Run after an INSERT to read the generated id (first column of its row); empty: none.
    std::string LastIdentitySql;
    // Text parameters bound as wide SQL types (SQL_WVARCHAR), so a driver that converts them to the
    // server's national types keeps every character (SQL Server's nvarchar).
    bool WideTextParams = false;
    // Names (parts, letter case ignored) of drivers that can only read: any statement but a query
    // then fails with an error naming the driver, before it reaches the driver.
    std::vector<std::string> ReadOnlyDrivers;
    // The statements a new session runs first, for the server the driver names (SQL_DBMS_NAME);
    // none when empty. A failure of one fails the connect.
    std::function<std::vector<std::string>(const std::string& dbmsName)> SessionStatements;
};

// A connection of the kind the profile describes.
std::unique_ptr<IProviderConnection> CreateCliConnection(const TCliProfile& profile);

// A value as it may stand in a connection string: unchanged when it is plain, else enclosed in
// braces with every "}" doubled, so that no value can add attributes of its own.
std::string CliConnectValue(const std::string& value);

// Loads the first of candidates (file paths, or bare names the dynamic loader looks up along
// LD_LIBRARY_PATH and its cache). When none loads, raises EDatabaseError naming `library`, every
// candidate tried and the loader's reason for the first.
TClientLibrary& LoadClientLibraryFrom(const std::string& library, const std::vector<std::string>& candidates);

// The driver manager's library (unixODBC's libodbc.so.2).
TClientLibrary& LoadOdbcDriverManager();

// Data sources that the driver manager in library knows: the system ones, then the user's (a name
// defined in both is listed twice). Raises EDatabaseError when the library fails.
std::vector<std::string> ListCliDataSources(TClientLibrary& library);
// Drivers that the driver manager in library knows, by their registered names.
std::vector<std::string> ListCliDrivers(TClientLibrary& library);

}  // namespace quorlix
