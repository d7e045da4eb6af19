/*
 * Builds the database objects of one type. A factory made for a type name creates its logon first,
 * then a dictionary, an SQL executor and a query, all given the logon's connection. Static
 * creators make connections, logon options (chosen by name from a table), helpers, table creators
 * and logon forms. Logon forms come from a replaceable creator stored through SetLogonFormCreator.
 */
#include "db/UDBObjectFactory.h"

#include "db/UAccessDBLogonOption.h"
#include "db/UDB2DBLogonOption.h"
#include "db/UDBDictionary.h"
#include "db/UDBFDBLogonOption.h"
#include "db/UDBLogon.h"
#include "db/UInterbaseDBLogonOption.h"
#include "db/UMsSqlDBLogonOption.h"
#include "db/UMysqlDBLogonOption.h"
#include "db/UODBCDBLogonOption.h"
#include "db/UOracleDBLogonOption.h"
#include "db/UPostgresDBLogonOption.h"
#include "db/URedshiftDBLogonOption.h"
#include "db/USqlExecutor.h"
#include "db/USqliteDBLogonOption.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/oracle/UOracleProvider.h"

namespace quorlix {

// Both pointers start null; nothing in this file sets or frees them.
TMultipleProxyDBObjectFactory* TDBGlobalStore::DestDBObjectFactory = nullptr;
TDBObjectFactory* TDBGlobalStore::SourceDBObjectFactory = nullptr;

namespace {

// A function-local static exists before first use, so SetLogonFormCreator works even when called
// from another file's static initialiser.
TDBObjectFactory::TLogonFormCreator& LogonFormCreator() {
    static TDBObjectFactory::TLogonFormCreator creator;
    return creator;
}

template <class T>
std::unique_ptr<TDBLogonOption> NewOption() {
    return std::make_unique<T>();
}

struct TOptionRow {
    const char* DBType;
    std::unique_ptr<TDBLogonOption> (*Create)();
};

// Names are matched exactly. "Azure SQL" gets the plain SQL Server option here, and no IsAzure is
// set, unlike the Azure row of DBKindRow.
constexpr TOptionRow kOptionClasses[] = {
    {"Access", &NewOption<TAccessDBLogonOption>},
    {"DB2", &NewOption<TDB2DBLogonOption>},
    {"InterBase", &NewOption<TInterbaseDBLogonOption>},
    {"DBF", &NewOption<TDBFDBLogonOption>},
    {"SQL Server", &NewOption<TMsSqlDBLogonOption>},
    {"Azure SQL", &NewOption<TMsSqlDBLogonOption>},
    {"MySQL", &NewOption<TMysqlDBLogonOption>},
    {"ODBC", &NewOption<TODBCDBLogonOption>},
    {"Oracle", &NewOption<TOracleDBLogonOption>},
    {"PostgreSQL", &NewOption<TPostgresDBLogonOption>},
    {"SQLite", &NewOption<TSqliteDBLogonOption>},
    {"Redshift", &NewOption<TRedshiftDBLogonOption>},
};

}  // namespace

TDBObjectFactory::TDBObjectFactory(const std::string& dbType) : DBType(dbType) {
    // DBLogon must be made first, because the dictionary, executor and query are all built from
    // its connection.
    DBLogon = CreateDBLogon(dbType);
    // Without a connection the dictionary stays null, while the executor and query are still made
    // and given a null connection.
    Dictionary = CreateDictionary(GetConnection());
    SqlExecutor = CreateSqlExecutor(GetConnection());
    Query = CreateQuery(GetConnection());
}

TDBObjectFactory::~TDBObjectFactory() {
    // The executor and dictionary are dropped before the logon that supplied their connection;
    // Query is dropped last.
    SqlExecutor.reset();
    Dictionary.reset();
    DBLogon.reset();
    Query.reset();
}

TUniConnection* TDBObjectFactory::GetConnection() {
    TDBLogon* logon = GetDBLogon();
    // Without a logon there is no connection and null is returned.
    return logon ? logon->GetConnection() : nullptr;
}

std::unique_ptr<TUniConnection> TDBObjectFactory::CreateConnection(const std::string& dbType) {
    auto connection = std::make_unique<TUniConnection>();
    connection->LoginPrompt = false;
    // Azure SQL connects through the SQL Server provider; any other type name is used as the
    // provider name itself.
    connection->ProviderName = dbType == "Azure SQL" ? std::string("SQL Server") : dbType;
    // XML documents read as wide strings, as the windows show any other text.
    if (dbType == "Oracle") connection->DataTypeMap.AddDBTypeRule(odtXmlType, ftWideString, 8192);
    return connection;
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TUniConnection* connection) {
    if (!connection) return nullptr;
    // The dictionary is chosen by provider name, so an Azure SQL connection gets the one for "SQL
    // Server".
    std::unique_ptr<TDBDictionary> dictionary = CreateDBDictionary(connection->ProviderName);
    // A null dictionary is returned as it is, without a connection.
    if (dictionary) dictionary->SetConnection(connection);
    return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TUniConnection* connection) {
    auto executor = std::make_unique<TUniSqlExecutor>();
    executor->SetConnection(connection);
    return executor;
}

std::unique_ptr<TUniQuery> TDBObjectFactory::CreateQuery(TUniConnection* connection) {
    auto query = std::make_unique<TUniQuery>();
    query->SetConnection(connection);
    return query;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const std::string& dbType) {
    return quorlix::CreateDBHelper(dbType);
}

std::unique_ptr<IDBLogonForm> TDBObjectFactory::CreateLogonForm(const std::string& dbType) {
    const TLogonFormCreator& creator = LogonFormCreator();
    // Without a registered creator no form is made and the result is null.
    return creator ? creator(dbType) : nullptr;
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateDBLogonOption(const std::string& dbType) {
    for (const TOptionRow& row : kOptionClasses)
        if (dbType == row.DBType) return row.Create();
    // A name not in the table, "MongoDB" for one, gives null.
    return nullptr;
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateDBLogon(const std::string& dbType) {
    return std::make_unique<TDBLogon>(dbType);
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator(const std::string& dbType) {
    return quorlix::CreateTableCreator(dbType);
}

// Replaces any earlier creator; an empty function removes it, and CreateLogonForm then returns
// null.
void TDBObjectFactory::SetLogonFormCreator(TLogonFormCreator creator) { LogonFormCreator() = std::move(creator); }

bool TDBObjectFactory::HasLogonFormCreator() { return static_cast<bool>(LogonFormCreator()); }

}  // namespace quorlix
