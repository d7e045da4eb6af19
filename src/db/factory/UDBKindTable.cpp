/*
 * Builds a compile-time table that maps each database kind to makers for its logon option and its
 * dictionary, an optional hook that readies new connections, and a flag for database switching.
 * Row fills both makers from two template types, and a static_assert checks the finished table
 * with CoversEveryKind. DBKindRow reads the table by KindIndex. CreateDBDictionary uses that
 * lookup, while LogonParamNames walks the rows in order.
 */
#include "db/factory/UDBKindTable.h"

#include <algorithm>

#include "db/catalog/UAccessDBDictionary.h"
#include "db/catalog/UDB2DBDictionary.h"
#include "db/catalog/UDBFDBDictionary.h"
#include "db/catalog/UInterbaseDBDictionary.h"
#include "db/catalog/UMsSqlDBDictionary.h"
#include "db/catalog/UMysqlDBDictionary.h"
#include "db/catalog/UODBCDBDictionary.h"
#include "db/catalog/UOracleDBDictionary.h"
#include "db/catalog/UPostgresDBDictionary.h"
#include "db/catalog/URedshiftDBDictionary.h"
#include "db/catalog/USqliteDBDictionary.h"
#include "db/logon/UAccessDBLogonOption.h"
#include "db/logon/UDB2DBLogonOption.h"
#include "db/logon/UDBFDBLogonOption.h"
#include "db/logon/UInterbaseDBLogonOption.h"
#include "db/logon/UMongoLogonOption.h"
#include "db/logon/UMsSqlDBLogonOption.h"
#include "db/logon/UMysqlDBLogonOption.h"
#include "db/logon/UODBCDBLogonOption.h"
#include "db/logon/UOracleDBLogonOption.h"
#include "db/logon/UPostgresDBLogonOption.h"
#include "db/logon/URedshiftDBLogonOption.h"
#include "db/logon/USqliteDBLogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/oracle/UOracleProvider.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// The defaults give a row with no set-up hook and no database switching, which is what most kinds
// use.
template <class TOption, class TDictionary>
constexpr TDBKindRow Row(TDBKind kind, void (*setUpConnection)(TUniConnection&) = nullptr,
                         bool switchesDatabase = false) {
    // Captureless lambdas convert to the plain function pointers in TDBKindRow, which keeps the
    // row constexpr. Each lambda upcasts the new object to the base class's unique_ptr.
    return {kind, [] { return std::unique_ptr<TDBLogonOption>(std::make_unique<TOption>()); },
            [] { return std::unique_ptr<TDBDictionary>(std::make_unique<TDictionary>()); }, setUpConnection,
            switchesDatabase};
}

// XML documents read as wide strings, as the windows show any other text.
void SetUpOracleConnection(TUniConnection& connection) {
    connection.DataTypeMap.AddDBTypeRule(odtXmlType, ftWideString, 8192);
}

// A row is found by its position, because DBKindRow reads kDBLayerKinds[KindIndex(kind)] and never
// compares the Kind field. The dkMongoDB row has null makers, so the creators return nullptr for
// it.
constexpr TDBKindRow kDBLayerKinds[] = {
    Row<TAccessDBLogonOption, TAccessDBDictionary>(TDBKind::dkAccess),
    Row<TDB2DBLogonOption, TDB2DBDictionary>(TDBKind::dkDB2),
    Row<TDBFDBLogonOption, TDBFDBDictionary>(TDBKind::dkDBF),
    Row<TInterbaseDBLogonOption, TInterbaseDBDictionary>(TDBKind::dkInterBase),
    // A MySQL logon lists the server's databases and switches between them.
    Row<TMysqlDBLogonOption, TMysqlDBDictionary>(TDBKind::dkMySQL, nullptr, true),
    Row<TODBCDBLogonOption, TODBCDBDictionary>(TDBKind::dkODBC),
    Row<TOracleDBLogonOption, TOracleDBDictionary>(TDBKind::dkOracle, &SetUpOracleConnection),
    Row<TPostgresDBLogonOption, TPostgresDBDictionary>(TDBKind::dkPostgreSQL),
    Row<TRedshiftDBLogonOption, TRedshiftDBDictionary>(TDBKind::dkRedshift),
    Row<TMsSqlDBLogonOption, TMsSqlDBDictionary>(TDBKind::dkSQLServer),
    // Azure SQL logs on with the SQL Server option (stored as "SQL Server"), marked as Azure so that
    // it always encrypts, and with its dictionary.
    TDBKindRow{TDBKind::dkAzureSQL,
               [] {
                   // This row is written by hand rather than through Row because the option needs
                   // IsAzure set before it is returned.
                   auto option = std::make_unique<TMsSqlDBLogonOption>();
                   option->IsAzure = true;
                   return std::unique_ptr<TDBLogonOption>(std::move(option));
               },
               [] { return std::unique_ptr<TDBDictionary>(std::make_unique<TMsSqlDBDictionary>()); }, nullptr,
               false},
    Row<TSqliteDBLogonOption, TSqliteDBDictionary>(TDBKind::dkSQLite),
    TDBKindRow{TDBKind::dkMongoDB, nullptr, nullptr, nullptr, false},
};
// Runs at compile time: if CoversEveryKind returns false for this table, the build fails.
static_assert(CoversEveryKind(kDBLayerKinds));

}  // namespace

const TDBKindRow& DBKindRow(TDBKind kind) { return kDBLayerKinds[KindIndex(kind)]; }

std::unique_ptr<TDBDictionary> CreateDBDictionary(const std::string& providerName) {
    const std::optional<TDBKind> kind = FindDBKind(providerName);
    // There are two ways to get nullptr: an unknown name, where FindDBKind returns no value, or a
    // row whose NewDictionary is null, such as dkMongoDB's.
    const auto make = kind ? DBKindRow(*kind).NewDictionary : nullptr;
    return make ? make() : nullptr;
}

// Each call builds a temporary logon option per row just to ask it for its names, so the result
// depends only on the table.
std::vector<std::string> LogonParamNames() {
    std::vector<std::string> names;
    auto add = [&](TDBLogonOption& option) {
        for (const std::string& name : option.ReadParamNames()) {
            // The linear SameText search keeps the first spelling it sees. For example, if one
            // option gives "Server" and a later one gives "server", only "Server" stays.
            const bool known = std::any_of(names.begin(), names.end(),
                                           [&](const std::string& n) { return SameText(n, name); });
            if (!known) names.push_back(name);
        }
    };
    // The MongoDB option is read on its own, and first, because its row has no NewLogonOption to
    // call.
    TMongoLogonOption mongo;
    add(mongo);
    for (const TDBKindRow& row : kDBLayerKinds)
        if (row.NewLogonOption) add(*row.NewLogonOption());
    return names;
}

}  // namespace quorlix
