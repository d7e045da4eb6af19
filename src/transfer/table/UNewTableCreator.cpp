/*
 * Runs the create-table command for a new table of the factory's database. The command is given
 * the database's dictionary, a new table-create helper and the table creator that the factory
 * makes for the database's type. That creator runs its SQL through the database's SQL executor.
 */
#include "transfer/table/UNewTableCreator.h"

#include "db/USqlExecutor.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UCreateTableCommand.h"
#include "transfer/table/UTableCreateHelper.h"

namespace quorlix {

bool TNewTableCreator::Execute() {
    if (!Factory) throw Exception("TNewTableCreator: no database");
    TCreateTableCommand command;
    TTableCreateHelper helper;
    command.SetDictionary(Factory->GetDictionary());
    command.SetTableCreateHelper(&helper);
    TSqlExecutor* executor = Factory->GetSqlExecutor();
    const std::string type = Factory->GetDBType();
    // The creator and the helper are locals that the command is given only by pointer, so they
    // live just through this call.
    std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(type);
    if (!creator) throw Exception("No table creator for the database type \"" + type + "\"");
    creator->SetSqlExecutor(executor);
    command.SetTableCreator(creator.get());
    helper.TableName.clear();
    const bool created = command.Execute();
    // TableName is read back whether or not a table was created.
    TableName = command.GetTableName();
    return created;
}

}  // namespace quorlix
