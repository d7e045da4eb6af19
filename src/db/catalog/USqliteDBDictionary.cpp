#include "db/catalog/USqliteDBDictionary.h"

#include "app/ULog.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::unique_ptr<TStringList> TSqliteDBDictionary::GetTables(const std::string& schema) {
    std::unique_ptr<TStringList> list = TUniDBDictionary::GetTables(schema);
    int i = list->IndexOf("sqlite_sequence");
    if (i >= 0) list->Delete(static_cast<size_t>(i));
    return list;
}

std::unique_ptr<TStringList> TSqliteDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                                       const std::string& table) {
    TLog::Global().Debug("TSqliteDBDictionary.GetUniqueIndexFields: " + schema + "." + table);
    auto list = std::make_unique<TStringList>();
    // pk is nonzero for each column of the primary key, so the list holds the key columns in table
    // order.
    ForEachRow("pragma table_info(" + QuotedStr(table) + ")", {}, [&](TUniQuery& q) {
        if (q.FieldByName("pk").AsString() != "0") list->Add(q.FieldByName("name").AsString());
    });
    return list;
}

void TSqliteDBDictionary::GetConstraints(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
    TLog::Global().Debug("TSqliteDBDictionary.GetConstraints: " + schema + "." + table);
    std::string lastKey;
    ForEachRow("pragma table_info(" + QuotedStr(table) + ")", {}, [&](TUniQuery& q) {
        // pk is 0 for columns outside the key and otherwise the column's position in it, which is
        // stored as the flag value. lastKey ends as the last key column in table order.
        std::string pk = q.FieldByName("pk").AsString();
        if (pk == "0") return;
        lastKey = q.FieldByName("name").AsString();
        info.PrimaryKeys.SetValue(lastKey, pk);
    });
    if (lastKey.empty()) return;
    try {
        int64_t count = 0;
        ForEachRow("select count(*) as c from sqlite_sequence where name = :t", {{"t", table}},
                   [&](TUniQuery& q) { count = q.FieldByName("c").AsLargeInt(); });
        // Only a row count above zero for this table in sqlite_sequence marks that last key column
        // as auto-increment.
        if (count > 0) info.AutoIncrements.SetValue(lastKey, FlagText(true));
    } catch (const Exception& e) {
        // sqlite_sequence exists only once a table with AUTOINCREMENT was created.
        TLog::Global().Debug("TSqliteDBDictionary.GetConstraints: " + e.Message());
    }
}

bool TSqliteDBDictionary::HoldsOnlyDeclaredTypes(const std::string& schema, const std::string& table) {
    bool strict = false;
    try {
        // The table an unqualified name finds: temp's before main's.
        ForEachRow(
            "select \"strict\" as s from pragma_table_list(:t) order by case \"schema\" when 'temp' "
            "then 0 when 'main' then 1 else 2 end limit 1",
            {{"t", table}}, [&](TUniQuery& q) { strict = q.FieldByName("s").AsString() == "1"; });
    } catch (const Exception& e) {
        TLog::Global().Debug("TSqliteDBDictionary.HoldsOnlyDeclaredTypes: " + schema + "." + table + ": " +
                             e.Message());
    }
    return strict;
}

std::string TSqliteDBDictionary::GetSelectAllSql(const std::string& schema, const std::string& table) {
    std::unique_ptr<TTableInfo> info = GetTableInfo(schema, table);
    // A table the catalog does not know has no columns to list: SQLite's own answer to the plain
    // select names it ("no such table: ..."), where an empty column list would only be a syntax
    // error.
    if (info->FieldNames.Empty()) return "select * from " + DBHelper->GetFullTableName(schema, table);
    // One query object is reused for every column's length probe.
    std::unique_ptr<TUniQuery> query = NewQuery();
    // Every item is quoted here: a column name that itself begins with "CAST " stays a name.
    std::string items;
    for (const std::string& column : info->FieldNames) {
        std::string type = info->FieldTypes.Values(column);
        std::string item = DBHelper->QuoteName(column);
        if (ContainsText(type, "varchar")) {
            // The length is read between the first parentheses, and is 255 when missing or not a
            // number. varchar(300) is cast because it is 256 or more. varchar(10) is cast when the
            // longest stored value exceeds 10, while varchar(100) holding at most 100 stays as it
            // is.
            size_t open = type.find('('), close = type.find(')');
            int n = 255;
            if (open != std::string::npos && close != std::string::npos && close > open)
                n = StrToIntDef(type.substr(open + 1, close - open - 1), 255);
            if (n >= 256 || n < DBHelper->GetMaxDataLength(*query, DBHelper->GetFullTableName(schema, table),
                                                           DBHelper->QuoteName(column)))
                item = "CAST (" + DBHelper->QuoteName(column) + " AS TEXT) " + DBHelper->QuoteName(column);
        }
        if (!items.empty()) items += ",";
        items += item;
    }
    return "select " + items + " from " + DBHelper->GetFullTableName(schema, table);
}

}  // namespace quorlix
