/*
 * Prepares and runs the destination database's create-table dialog for one source. The constructor
 * wires the command, the helper and the dialect's table creator to the destination factory's
 * dictionary and SQL executor. Execute then maps either a source table's full description or the
 * source's column types. The dialog's result says whether a table was made.
 */
#include "transfer/options/UDestTableCreator.h"

#include "db/USqlExecutor.h"
#include "db/UTableInfo.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/factory/UTableInfoMapper.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/UTableSourceOptions.h"
#include "transfer/table/UCreateTableCommand.h"
#include "transfer/table/UTableCreateHelper.h"

namespace quorlix {

TDestTableCreator::TDestTableCreator() {
    TMultipleProxyDBObjectFactory* factory = TDBGlobalStore::DestDBObjectFactory;
    // Every later step reads this factory, so a missing destination fails before anything is
    // built.
    if (!factory) throw Exception("TDestTableCreator: no target database");
    CreateTableCommand = std::make_unique<TCreateTableCommand>();
    TableCreateHelper = std::make_unique<TTableCreateHelper>();
    CreateTableCommand->SetDictionary(factory->GetDictionary());
    // The helper is owned here and lent to the command, so it must outlive the command's use of
    // it.
    CreateTableCommand->SetTableCreateHelper(TableCreateHelper.get());
    DBType = factory->GetDBType();
    SqlExecutor = factory->GetSqlExecutor();
    // The table creator is chosen by the destination's DBType; a type with none raises below.
    TableCreator = TDBObjectFactory::CreateTableCreator(DBType);
    if (!TableCreator) throw Exception("No table creator for the target database type \"" + DBType + "\"");
    TableCreator->SetSqlExecutor(SqlExecutor);
    CreateTableCommand->SetTableCreator(TableCreator.get());
}

TDestTableCreator::~TDestTableCreator() = default;

bool TDestTableCreator::Execute() {
    if (!SourceOptions) throw Exception("TDestTableCreator.Execute: no source");
    // A database table is copied with its keys, defaults and indexes, not from its columns alone.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(SourceOptions))
        return ExecuteForSourceTable(table->GetDBType(), table->GetSchema(), table->GetTable(),
                                     table->TableName);
    // Other sources fill the helper instead: the target schema and the source's table name as the
    // proposed name.
    TableCreateHelper->Schema = Schema;
    TableCreateHelper->TableName = SourceOptions->TableName;
    // Loads every column into the table structure, so the type list below covers all of them.
    SourceOptions->FillTableStructWithAllColumns();
    std::unique_ptr<TStringList> columns = SourceOptions->GetFieldTypeNames();
    TableCreateHelper->MapFieldTypes(*columns, SourceOptions->HasColumnNames(), DBType, TableCreator.get());
    return CreateTableCommand->Execute();
}

bool TDestTableCreator::ExecuteForSourceTable(const std::string& sourceDBType,
                                              const std::string& sourceSchema, const std::string& sourceTable,
                                              const std::string& destTable) {
    TTableInfoMapper mapper;
    std::unique_ptr<TTableInfo> info =
        mapper.Map(sourceDBType, sourceSchema, sourceTable, DBType, Schema, destTable);
    // The source's description is mapped into DBType and Schema under the requested destination
    // name.
    return CreateTableCommand->ExecuteWithTableInfo(*info);
}

std::string TDestTableCreator::GetTableName() { return CreateTableCommand->GetTableName(); }

}  // namespace quorlix
