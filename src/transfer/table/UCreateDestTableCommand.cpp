/*
 * Creates a destination table without a dialog, either from "column=type" lines or as a translated
 * copy of a source table, through a table creator chosen by the destination type. Each create call
 * replaces Info and AskedFieldNames, hands Info to the creator by raw pointer and returns the name
 * the creator made valid. CreateIndexes and DescribeChangedNames then work on the table made last,
 * so they belong after a create call.
 */
#include "transfer/table/UCreateDestTableCommand.h"

#include "db/USqlExecutor.h"
#include "db/UTableInfo.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UTableInfoMapper.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TCreateDestTableCommand::TCreateDestTableCommand(const std::string& dbType, TSqlExecutor* sqlExecutor)
    : DBType(dbType), SqlExecutor(sqlExecutor), TableCreator(CreateTableCreator(dbType)) {
    // A type without a creator is refused here, so every later method uses TableCreator without a
    // check.
    if (!TableCreator)
        throw Exception("TCreateDestTableCommand: no table creator for the database type \"" + dbType + "\"");
    TableCreator->SetSqlExecutor(SqlExecutor);
}

// Delegates to the type-and-executor constructor, so the same no-creator check applies.
TCreateDestTableCommand::TCreateDestTableCommand(TDBObjectFactory& factory)
    : TCreateDestTableCommand(factory.GetDBType(), factory.GetSqlExecutor()) {}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

void TCreateDestTableCommand::CreateFromColumns(const std::string& schema, const std::string& tableName,
                                                const TStringList& columnTypes, std::string& createdName,
                                                const std::string& keyColumn) {
    // The description must outlive the creator's use of it (CreateIndexes comes later).
    Info = std::make_unique<TTableInfo>();
    Info->Schema = schema;
    // The name is made valid before the columns are read, and createdName reports this form rather
    // than tableName.
    Info->TableName = TableCreator->GetValidTableName(tableName);
    AskedFieldNames.clear();
    for (const std::string& line : columnTypes) {
        // The line is split at the first separator only, so "addr.city=varchar(50)" gives the
        // column "addr.city" and the type "varchar(50)".
        const size_t eq = line.find(columnTypes.NameValueSeparator);
        const std::string column = eq == std::string::npos ? line : line.substr(0, eq);
        // The raw name is kept, so DescribeChangedNames can compare it with the name the creator
        // made.
        AskedFieldNames.push_back(column);
        const std::string name = TableCreator->GetValidFieldName(column);
        const std::string type = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        Info->FieldNames.Add(name);
        Info->FieldTypes.AddPair(name, type);
        Info->NotNulls.AddPair(name, "false");
        // The key test compares keyColumn with the raw column name, not the cleaned one, so
        // keyColumn must be given as columnTypes writes it.
        Info->PrimaryKeys.AddPair(name, !keyColumn.empty() && column == keyColumn ? "true" : "false");
        Info->AutoIncrements.AddPair(name, "false");
    }
    TableCreator->SetTableInfo(Info.get());
    // Execute is called here, whereas the copy path calls only ExecuteCreateTable.
    TableCreator->Execute();
    createdName = Info->TableName;
}

void TCreateDestTableCommand::CreateFromSourceTable(const std::string& sourceDBType,
                                                    const std::string& sourceSchema,
                                                    const std::string& sourceTable,
                                                    const std::string& destSchema,
                                                    const std::string& destTable, std::string& createdName) {
    TTableInfoMapper mapper;
    // Named as a table made from columns would be, so the item map finds it under that name.
    Info = mapper.Map(sourceDBType, sourceSchema, sourceTable, DBType, destSchema,
                      TableCreator->GetValidTableName(destTable));
    // For a copy, the names asked for are the mapped description's field names.
    AskedFieldNames.assign(Info->FieldNames.Lines().begin(), Info->FieldNames.Lines().end());
    TableCreator->SetTableInfo(Info.get());
    TableCreator->ExecuteCreateTable();
    createdName = Info->TableName;
}

void TCreateDestTableCommand::CreateIndexes() { TableCreator->ExecuteCreateIndexes(); }

std::string TCreateDestTableCommand::DescribeChangedNames(const std::string& tableName,
                                                          const std::vector<std::string>& fieldNames) const {
    // Before any create call there is nothing to compare, so the result is empty.
    if (!Info) return std::string();
    std::vector<std::string> changes;
    if (Info->TableName != tableName)
        changes.push_back("the table \"" + tableName + "\" is \"" + Info->TableName + "\"");
    // The pairs are compared by position, and the loop stops at the shorter of the two lists.
    const TStringList& made = TableCreator->UniqueFieldNames;
    for (size_t i = 0; i < AskedFieldNames.size() && i < made.Count(); ++i) {
        // A source name, when given and not empty, replaces the name asked for, so the log names
        // the source's field.
        const std::string& field =
            i < fieldNames.size() && !fieldNames[i].empty() ? fieldNames[i] : AskedFieldNames[i];
        // The comparison ignores letter case, so "ID" made as "id" is not reported, while
        // "order.id" made as "order_id" is.
        if (!SameText(field, made[i]))
            changes.push_back("the field \"" + field + "\" is the column \"" + made[i] + "\"");
    }
    if (changes.empty()) return std::string();
    // Example: "Names changed to fit the target <type>: the field "order.id" is the column
    // "order_id"."
    return "Names changed to fit the target " + DBType + ": " + JoinStrings(changes, ", ") + ".";
}

}  // namespace quorlix
