/*
 * Maps each database kind to factories for its logon option and its dictionary. The map is one
 * constant table, read by position through KindIndex. The build fails unless CoversEveryKind
 * accepts the table. The MongoDB row has null factories, so callers of DBKindRow must check a
 * factory before calling it.
 */
#include "db/UDBKindTable.h"

#include "db/UAccessDBDictionary.h"
#include "db/UAccessDBLogonOption.h"
#include "db/UDB2DBDictionary.h"
#include "db/UDB2DBLogonOption.h"
#include "db/UDBFDBDictionary.h"
#include "db/UDBFDBLogonOption.h"
#include "db/UInterbaseDBDictionary.h"
#include "db/UInterbaseDBLogonOption.h"
#include "db/UMsSqlDBDictionary.h"
#include "db/UMsSqlDBLogonOption.h"
#include "db/UMysqlDBDictionary.h"
#include "db/UMysqlDBLogonOption.h"
#include "db/UODBCDBDictionary.h"
#include "db/UODBCDBLogonOption.h"
#include "db/UOracleDBDictionary.h"
#include "db/UOracleDBLogonOption.h"
#include "db/UPostgresDBDictionary.h"
#include "db/UPostgresDBLogonOption.h"
#include "db/URedshiftDBDictionary.h"
#include "db/URedshiftDBLogonOption.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteDBLogonOption.h"

namespace quorlix {

namespace {

// Each factory is a lambda without captures that upcasts its new object to the base pointer; this
// keeps the row usable in a constant expression.
template <class TOption, class TDictionary>
constexpr TDBKindRow Row(TDBKind kind) {
    return {kind, [] { return std::unique_ptr<TDBLogonOption>(std::make_unique<TOption>()); },
            [] { return std::unique_ptr<TDBDictionary>(std::make_unique<TDictionary>()); }};
}

constexpr TDBKindRow kDBLayerKinds[] = {
    Row<TAccessDBLogonOption, TAccessDBDictionary>(TDBKind::dkAccess),
    Row<TDB2DBLogonOption, TDB2DBDictionary>(TDBKind::dkDB2),
    Row<TDBFDBLogonOption, TDBFDBDictionary>(TDBKind::dkDBF),
    Row<TInterbaseDBLogonOption, TInterbaseDBDictionary>(TDBKind::dkInterBase),
    Row<TMysqlDBLogonOption, TMysqlDBDictionary>(TDBKind::dkMySQL),
    Row<TODBCDBLogonOption, TODBCDBDictionary>(TDBKind::dkODBC),
    Row<TOracleDBLogonOption, TOracleDBDictionary>(TDBKind::dkOracle),
    Row<TPostgresDBLogonOption, TPostgresDBDictionary>(TDBKind::dkPostgreSQL),
    Row<TRedshiftDBLogonOption, TRedshiftDBDictionary>(TDBKind::dkRedshift),
    Row<TMsSqlDBLogonOption, TMsSqlDBDictionary>(TDBKind::dkSQLServer),
    // Azure SQL logs on with the SQL Server option (stored as "SQL Server"), marked as Azure so that
    // it always encrypts, and with its dictionary.
    TDBKindRow{TDBKind::dkAzureSQL,
               [] {
                   auto option = std::make_unique<TMsSqlDBLogonOption>();
                   // IsAzure is what tells this option apart from plain SQL Server, whose row uses
                   // the same option class.
                   option->IsAzure = true;
                   return std::unique_ptr<TDBLogonOption>(std::move(option));
               },
               [] { return std::unique_ptr<TDBDictionary>(std::make_unique<TMsSqlDBDictionary>()); }},
    Row<TSqliteDBLogonOption, TSqliteDBDictionary>(TDBKind::dkSQLite),
    TDBKindRow{TDBKind::dkMongoDB, nullptr, nullptr},
};
// Compilation stops here if CoversEveryKind rejects the table.
static_assert(CoversEveryKind(kDBLayerKinds));

}  // namespace

// The lookup goes by position, not by the kind field, so each row's place in kDBLayerKinds must
// equal KindIndex of its kind.
const TDBKindRow& DBKindRow(TDBKind kind) { return kDBLayerKinds[KindIndex(kind)]; }

}  // namespace quorlix
