#include "db/catalog/UMysqlDBDictionary.h"

#include "app/ULog.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// An empty schema means the connection's current database.
const char* const kTableFilter = "TABLE_SCHEMA = coalesce(nullif(:s, ''), database()) and TABLE_NAME = :t";

// A column type in lower case but for its quoted parts: the members of an ENUM or SET keep their
// letter case ("enum('A','b')"), which tells them apart from other spellings.
std::string LowerCaseType(const std::string& type) {
    std::string out = type;
    bool quoted = false;
    for (char& c : out) {
        if (c == '\'') quoted = !quoted;  // a doubled quote inside a member toggles twice
        if (!quoted && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
}  // namespace

std::unique_ptr<TStringList> TMysqlDBDictionary::GetSchemas() {
    return FieldList("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA", "SCHEMA_NAME");
}

std::unique_ptr<TStringList> TMysqlDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                                 const std::string& table) {
    TLog::Global().Debug("TMysqlDBDictionary.GetDBFieldTypes: " + schema + "." + table);
    return catalog::MysqlDBFieldTypes(*this, schema, table);
}

namespace catalog {

std::unique_ptr<TStringList> MysqlDBFieldTypes(TUniDBDictionary& dictionary, const std::string& schema,
                                               const std::string& table) {
    auto list = std::make_unique<TStringList>();
    dictionary.ForEachRow(
        std::string("select COLUMN_NAME, COLUMN_TYPE from INFORMATION_SCHEMA.COLUMNS where ") + kTableFilter +
            " order by ORDINAL_POSITION",
        {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
            list->SetValue(q.FieldByName("COLUMN_NAME").AsString(),
                           LowerCaseType(q.FieldByName("COLUMN_TYPE").AsString()));
        });
    // MariaDB's JSON is a LONGTEXT whose column check is json_valid(`column`): it is named json
    // here, as MySQL names its own, so that a writer knows the column takes no empty text. (MySQL's
    // catalog has no such table by table name; nothing then changes.)
    try {
        dictionary.ForEachRow(
            "select CONSTRAINT_NAME, CHECK_CLAUSE from INFORMATION_SCHEMA.CHECK_CONSTRAINTS where "
            "CONSTRAINT_SCHEMA = coalesce(nullif(:s, ''), database()) and TABLE_NAME = :t and "
            "LEVEL = 'Column'",
            {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
                const std::string column = q.FieldByName("CONSTRAINT_NAME").AsString();
                const std::string clause = LowerCase(q.FieldByName("CHECK_CLAUSE").AsString());
                // The server quotes the name as the session does: ` or, under ANSI_QUOTES, ".
                const std::string name = LowerCase(column);
                if (list->IndexOfName(column) >= 0 && list->Values(column) == "longtext" &&
                    (clause == "json_valid(`" + name + "`)" || clause == "json_valid(\"" + name + "\")"))
                    list->SetValue(column, "json");
            });
    } catch (const Exception& e) {
        TLog::Global().Debug("TMysqlDBDictionary.GetDBFieldTypes, column checks: " + e.Message());
    }
    return list;
}

}  // namespace catalog

std::unique_ptr<TTableInfo> TMysqlDBDictionary::GetTableInfo(const std::string& schema,
                                                             const std::string& table) {
    TLog::Global().Debug("TMysqlDBDictionary.GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    ForEachRow(std::string("select COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, IS_NULLABLE, EXTRA "
                           "from INFORMATION_SCHEMA.COLUMNS where ") +
                   kTableFilter + " order by ORDINAL_POSITION",
               {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
                   std::string name = q.FieldByName("COLUMN_NAME").AsString();
                   info->FieldNames.Add(name);
                   info->FieldTypes.SetValue(name, LowerCase(q.FieldByName("COLUMN_TYPE").AsString()));
                   TField& def = q.FieldByName("COLUMN_DEFAULT");
                   // MariaDB reports "no default" of a nullable column as the word NULL.
                   std::string d = def.IsNull() || def.AsString() == "NULL" ? "" : def.AsString();
                   info->DefaultValues.SetValue(name, CleanDefaultValue(d));
                   info->NotNulls.SetValue(name, FlagText(q.FieldByName("IS_NULLABLE").AsString() == "NO"));
                   if (q.FieldByName("EXTRA").AsString() == "auto_increment")
                       info->AutoIncrements.SetValue(name, FlagText(true));
               });
    ForEachRow(
        std::string("select INDEX_NAME, COLUMN_NAME, NON_UNIQUE from INFORMATION_SCHEMA.STATISTICS where ") +
            kTableFilter + " order by INDEX_NAME, SEQ_IN_INDEX",
        {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
            std::string index = q.FieldByName("INDEX_NAME").AsString();
            std::string column = q.FieldByName("COLUMN_NAME").AsString();
            if (index == "PRIMARY") {
                info->PrimaryKeys.SetValue(column, FlagText(true));
                return;
            }
            AppendIndexColumn(*info, index, column);
            info->IndexTypes.SetValue(
                index, q.FieldByName("NON_UNIQUE").AsString() == "0" ? "UNIQUE" : "NON_UNIQUE");
        });
    return info;
}

}  // namespace quorlix
