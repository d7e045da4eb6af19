/*
 * Reads Oracle's data dictionary views to list schemas, the current schema, column types and a
 * table's full description. Schema and table names are unquoted first and bound as parameters, and
 * an empty schema drops the owner filter entirely. GetTableInfo runs three queries in turn into
 * one TTableInfo: columns in COLUMN_ID order, then index columns, then primary-key columns.
 */
#include "db/catalog/UOracleDBDictionary.h"

#include "app/ULog.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Names given in double quotes are looked up without them, keeping their letter case.
std::string Unquoted(const std::string& name) {
    // Only a leading double quote marks a quoted name: "Orders" becomes Orders with its case kept,
    // while Orders or ORDERS pass through as given.
    std::string n = Trim(name);
    return StartsStr("\"", n) ? DequotedStr(n, '"') : n;
}

}  // namespace

std::unique_ptr<TStringList> TOracleDBDictionary::GetSchemas() {
    auto list = std::make_unique<TStringList>();
    // The union adds PUBLIC to the user names, and order by 1 sorts the combined list on that
    // single column.
    ForEachRow(
        "select username from sys.all_users  union all  select 'PUBLIC' username from dual  order by 1", {},
        [&](TUniQuery& q) { list->Add(q.Fields()[0].AsString()); });
    return list;
}

std::string TOracleDBDictionary::GetCurrentSchema() {
    // Any error reading the session context yields an empty schema rather than an exception.
    try {
        return FirstField("select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual");
    } catch (const Exception&) {
        return "";
    }
}

std::unique_ptr<TStringList> TOracleDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                                  const std::string& table) {
    auto list = std::make_unique<TStringList>();
    std::string owner = Unquoted(schema);
    TParamList params = {{"t", Unquoted(table)}};
    // The :s parameter is bound only when the owner filter is added to the SQL, so the parameter
    // list matches the text in both cases.
    if (!owner.empty()) params.push_back({"s", owner});
    ForEachRow(std::string("select COLUMN_NAME, DATA_TYPE from ALL_TAB_COLUMNS where TABLE_NAME = :t") +
                   (owner.empty() ? "" : " and OWNER = :s") + " order by COLUMN_ID",
               params, [&](TUniQuery& q) {
                   list->SetValue(q.FieldByName("COLUMN_NAME").AsString(),
                                  q.FieldByName("DATA_TYPE").AsString());
               });
    return list;
}

std::unique_ptr<TTableInfo> TOracleDBDictionary::GetTableInfo(const std::string& schema,
                                                              const std::string& table) {
    TLog::Global().Debug("TOracleDBDictionary.GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    std::string owner = Unquoted(schema);
    TParamList params = {{"t", Unquoted(table)}};
    if (!owner.empty()) params.push_back({"s", owner});
    ForEachRow(
        std::string(
            "select COLUMN_NAME, DATA_TYPE, CHAR_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, DATA_DEFAULT "
            "from ALL_TAB_COLUMNS where TABLE_NAME = :t") +
            (owner.empty() ? "" : " and OWNER = :s") + " order by COLUMN_ID",
        params, [&](TUniQuery& q) {
            std::string name = q.FieldByName("COLUMN_NAME").AsString();
            std::string t = LowerCase(q.FieldByName("DATA_TYPE").AsString());
            std::string p = q.FieldByName("DATA_PRECISION").AsString(),
                        s = q.FieldByName("DATA_SCALE").AsString();
            // Numbers keep precision and scale only when both are reported, so 10 and 2 give
            // number(10,2) while a bare NUMBER stays number. Any type containing char gets its
            // length in characters, as in varchar2(30).
            if (t == "number")
                t = p.empty() || s.empty() ? t : t + "(" + p + "," + s + ")";
            else if (t.find("char") != std::string::npos)
                t += "(" + q.FieldByName("CHAR_LENGTH").AsString() + ")";
            info->FieldNames.Add(name);
            info->FieldTypes.SetValue(name, t);
            info->DefaultValues.SetValue(name,
                                         CleanDefaultValue(Trim(q.FieldByName("DATA_DEFAULT").AsString())));
            // Only an N in NULLABLE marks the column as not null.
            info->NotNulls.SetValue(name, FlagText(q.FieldByName("NULLABLE").AsString() == "N"));
        });
    // Rows come ordered by index and then by column position, so each index's columns are appended
    // in key order. Any UNIQUENESS other than UNIQUE is recorded as NON_UNIQUE.
    ForEachRow(
        std::string("select c.COLUMN_NAME, c.INDEX_NAME, i.UNIQUENESS from USER_IND_COLUMNS c "
                    "join USER_INDEXES i on i.INDEX_NAME = c.INDEX_NAME and i.TABLE_NAME = c.TABLE_NAME "
                    "where c.TABLE_NAME = :t") +
            (owner.empty() ? "" : " and i.TABLE_OWNER = :s") + " order by c.INDEX_NAME, c.COLUMN_POSITION",
        params, [&](TUniQuery& q) {
            std::string index = q.FieldByName("INDEX_NAME").AsString();
            std::string column = q.FieldByName("COLUMN_NAME").AsString();
            AppendIndexColumn(*info, index, column);
            info->IndexTypes.SetValue(
                index, q.FieldByName("UNIQUENESS").AsString() == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
        });
    // Columns of the table's primary-key constraint (type P) are marked; other columns get no
    // PrimaryKeys entry here.
    ForEachRow(std::string("select cc.COLUMN_NAME from all_constraints c join all_cons_columns cc "
                           "on cc.CONSTRAINT_NAME = c.CONSTRAINT_NAME and cc.TABLE_NAME = c.TABLE_NAME and "
                           "cc.OWNER = c.OWNER "
                           "where c.CONSTRAINT_TYPE = 'P' and c.TABLE_NAME = :t") +
                   (owner.empty() ? "" : " and c.OWNER = :s"),
               params, [&](TUniQuery& q) {
                   info->PrimaryKeys.SetValue(q.FieldByName("COLUMN_NAME").AsString(), FlagText(true));
               });
    return info;
}

}  // namespace quorlix
