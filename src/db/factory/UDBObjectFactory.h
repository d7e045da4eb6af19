#pragma once
// TDBObjectFactory: the object set of one target database type (logon with its connection,
// dictionary, SQL executor and query on that connection), and the class-level creators that pick
// the per-database class of every family by the type name: the target kinds of UDBKind.h
//   (compared exactly), through the kind tables of the database and dialect layers. Azure SQL
//   connects through the "SQL Server" provider and shares its dialect, option, dictionary and table
//   creator.
// A name outside the list gives no object (nullptr). Objects returned by the creators belong to the
// caller.
//
// TDBGlobalStore holds the destination object set of the run.
#include <functional>
#include <memory>
#include <string>

namespace quorlix {

class IDBLogonForm;
class TDBDictionary;
class TDBHelper;
class TDBLogon;
class TDBLogonOption;
class TMultipleProxyDBObjectFactory;
class TTableCreator;
class TUniConnection;
class TUniQuery;
class TUniSqlExecutor;

class TDBObjectFactory {
public:
    // Builds the set: logon, then dictionary, SQL executor and query on the logon's connection.
    explicit TDBObjectFactory(const std::string& dbType);
    virtual ~TDBObjectFactory();
    TDBObjectFactory(const TDBObjectFactory&) = delete;
    TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;

    std::string DBType;
    std::unique_ptr<TDBDictionary> Dictionary;  // none for a type without one
    std::unique_ptr<TDBLogon> DBLogon;
    std::unique_ptr<TUniSqlExecutor> SqlExecutor;
    std::unique_ptr<TUniQuery> Query;

    virtual std::string GetDBType() const { return DBType; }
    virtual TDBDictionary* GetDictionary() { return Dictionary.get(); }
    virtual TDBLogon* GetDBLogon() { return DBLogon.get(); }
    virtual TUniSqlExecutor* GetSqlExecutor() { return SqlExecutor.get(); }
    virtual TUniQuery* GetQuery() { return Query.get(); }
    // The connection of GetDBLogon (so on the proxy the current type's).
    TUniConnection* GetConnection();

    // A connection with its login prompt off and the type's provider name.
    static std::unique_ptr<TUniConnection> CreateConnection(const std::string& dbType);
    // The dictionary of the connection's provider name, its connection set.
    static std::unique_ptr<TDBDictionary> CreateDictionary(TUniConnection* connection);
    static std::unique_ptr<TUniSqlExecutor> CreateSqlExecutor(TUniConnection* connection);
    static std::unique_ptr<TUniQuery> CreateQuery(TUniConnection* connection);
    // The dialect of a type (or provider) name.
    static std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& dbType);
    // The logon form made by the creator the window layer registered; nullptr without one.
    static std::unique_ptr<IDBLogonForm> CreateLogonForm(const std::string& dbType);
    static std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const std::string& dbType);
    static std::unique_ptr<TDBLogon> CreateDBLogon(const std::string& dbType);
    static std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& dbType);

    // The window layer registers the maker of its logon forms (one per type name; for "Azure SQL"
    // the SQL Server form with its Azure flag set; nullptr for an unknown name).
    using TLogonFormCreator = std::function<std::unique_ptr<IDBLogonForm>(const std::string& dbType)>;
    static void SetLogonFormCreator(TLogonFormCreator creator);
    static bool HasLogonFormCreator();

protected:
    // For a set that builds no objects of its own (the proxy).
    TDBObjectFactory() = default;
};

// The destination object set of the run (not owned: the application object owns it), set once at
// start-up; and a source-side set for a relational source (a table source), which only a transfer
// from a database table sets.
struct TDBGlobalStore {
    static TMultipleProxyDBObjectFactory* DestDBObjectFactory;
    static TDBObjectFactory* SourceDBObjectFactory;
};

// True when the store holds both a source and a destination set and they are different objects.
bool HasSeparateSourceAndDest();
// The prefix of the recent-logon list of a logon form that edits connection (not owned): "Source"
// for the connection of the source set and "Dest" for any other, both only when
// HasSeparateSourceAndDest; otherwise empty, so that a single target keeps its plain list.
std::string GetRecentListPrefix(const TUniConnection* connection);

}  // namespace quorlix
