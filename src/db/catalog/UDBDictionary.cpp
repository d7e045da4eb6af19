/*
 * Reads table descriptions for any provider into TTableInfo through the data-access layer's
 * metadata: GetTableInfo fills columns, then indexes, then the constraints each subclass supplies.
 * SetConnection must run first, since it sets both Connection and the DBHelper that quotes and
 * qualifies names; the qualifying methods throw without it. The key, unique-index, type and
 * SQL-text methods are built on these readings. TUniDBDictionary adds the query helpers
 * ForEachRow, FirstField and FieldList, and a GetTableNames whose errors come out as Exception;
 * the catalog subclasses use these for their own SQL.
 */
#include "db/catalog/UDBDictionary.h"

#include "app/UDBUtil.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TDBDictionary::~TDBDictionary() = default;

// Call before any reading: the helper is made from the provider name and cleared by a null
// connection, after which the qualifying methods throw.
void TDBDictionary::SetConnection(TUniConnection* connection) {
    Connection = connection;
    DBHelper = connection ? CreateDBHelper(connection->ProviderName) : nullptr;
    // Names as the server behind the connection quotes them (an ODBC data source).
    if (DBHelper) DBHelper->ReadServer(connection);
}

std::string TDBDictionary::GetProviderName() const { return Connection ? Connection->ProviderName : ""; }

// Without a helper, schemas are assumed.
bool TDBDictionary::HasSchema() const { return !DBHelper || DBHelper->HasSchemas(); }

std::string TDBDictionary::GetDatabaseName() const { return Connection ? Connection->Database : ""; }

std::string TDBDictionary::GetQualifiedName(const std::string& schema, const std::string& table) const {
    if (!DBHelper) throw Exception("The dictionary has no connection.");
    return DBHelper->GetFullTableName(schema, table);
}

std::string TDBDictionary::GetCatalogQualifiedName(const std::string& schema,
                                                   const std::string& table) const {
    if (!DBHelper) throw Exception("The dictionary has no connection.");
    std::string t = Trim(table);
    // A name that the server form leaves unchanged takes the ordinary qualified path. Otherwise
    // the table gets the server's quoting, and the trimmed schema, if any, gets the ordinary
    // quoting joined by a dot.
    if (DBHelper->GetServerName(t) == t) return GetQualifiedName(schema, table);
    std::string quoted = DBHelper->QuoteServerName(t);
    std::string s = Trim(schema);
    return s.empty() ? quoted : DBHelper->QuoteName(s) + "." + quoted;
}

// Builds the full table info (columns, indexes and constraints). The first primary flag in
// PrimaryKeys list order wins, then the first auto-increment; with neither, the result is empty.
std::string TDBDictionary::GetKeyFieldName(const std::string& schema, const std::string& table) {
    std::unique_ptr<TTableInfo> info = GetTableInfo(schema, table);
    for (size_t i = 0; i < info->PrimaryKeys.Count(); ++i)
        if (ReadFlag(info->PrimaryKeys.ValueFromIndex(i))) return info->PrimaryKeys.Names(i);
    for (size_t i = 0; i < info->AutoIncrements.Count(); ++i)
        if (ReadFlag(info->AutoIncrements.ValueFromIndex(i))) return info->AutoIncrements.Names(i);
    return "";
}

std::vector<std::string> TDBDictionary::GetKeyFieldNames(const std::string& schema,
                                                         const std::string& table) {
    std::unique_ptr<TTableInfo> info = GetTableInfo(schema, table);
    std::vector<std::string> keys;
    // Primary columns come in FieldNames order; without any, a single auto-increment column is
    // returned; without that, an empty list.
    for (const std::string& name : info->FieldNames)
        if (TTableInfo::Flag(info->PrimaryKeys, name)) keys.push_back(name);
    if (!keys.empty()) return keys;
    for (size_t i = 0; i < info->AutoIncrements.Count(); ++i)
        if (ReadFlag(info->AutoIncrements.ValueFromIndex(i))) return {info->AutoIncrements.Names(i)};
    return keys;
}

bool TDBDictionary::CanCountRecords(const std::string& sql) const {
    // Without a helper, counting is allowed.
    return DBHelper ? DBHelper->CanCountRecords(Connection, sql) : true;
}

std::string TDBDictionary::CleanDefaultValue(const std::string& value) {
    std::string d = value;
    // Strip parentheses that enclose the whole text: ((0)) -> 0, (getdate()) -> getdate().
    while (d.size() >= 2 && d.front() == '(') {
        int depth = 0;
        size_t close = std::string::npos;
        for (size_t i = 0; i < d.size(); ++i) {
            if (d[i] == '(') ++depth;
            if (d[i] == ')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close != d.size() - 1) break;
        d = d.substr(1, d.size() - 2);
    }
    // A quoted text is then dequoted: "'abc'" gives abc.
    if (!d.empty() && d.front() == '\'') d = DequoteText(d, '\'');
    return d;
}

void TDBDictionary::AppendIndexColumn(TTableInfo& info, const std::string& index, const std::string& column) {
    // Columns arrive one row at a time: the first creates the pair and later ones append, so rows
    // A then B give "A,B".
    int i = info.IndexColumns.IndexOfName(index);
    if (i < 0)
        info.IndexColumns.AddPair(index, column);
    else
        info.IndexColumns.SetValueFromIndex(i, info.IndexColumns.ValueFromIndex(i) + "," + column);
}

void TDBDictionary::ReadMetaData(const std::string& kind,
                                 const std::vector<std::pair<std::string, std::string>>& restrictions,
                                 const std::function<void(TUniMetaData&)>& row) const {
    // Each restriction is set by name on the metadata kind; the callback sees every row in order.
    TUniMetaData meta(Connection);
    meta.MetaDataKind = kind;
    for (const auto& [name, value] : restrictions) meta.Restrictions.SetValue(name, value);
    meta.Open();
    for (; !meta.Eof(); meta.Next()) row(meta);
    meta.Close();
}

std::string TDBDictionary::MetaTypeText(TUniMetaData& meta, bool forFieldTypes) {
    std::string t = LowerCase(meta.FieldByName("DATA_TYPE").AsString());
    // Decimal needs both precision and scale, else it stays bare: 10 and 2 give "decimal(10,2)".
    if (t == "decimal" || t == "numeric") {
        std::string p = Trim(meta.FieldByName("DATA_PRECISION").AsString());
        std::string s = Trim(meta.FieldByName("DATA_SCALE").AsString());
        return p.empty() || s.empty() ? t : t + "(" + p + "," + s + ")";
    }
    std::string len = meta.FieldByName("DATA_LENGTH").AsString();
    // The field-types mode, used by GetDBFieldTypes, adds date-time precision, e.g. scale 3 gives
    // "datetime2(3)". The mode used by GetColumns instead knows varchar2 and maps length -1 to
    // MAX.
    if (forFieldTypes) {
        if (t == "varchar" || t == "nvarchar" || t == "char" || t == "nchar" || t == "vargraphic" ||
            t == "varbinary")
            return t + "(" + len + ")";
        // The digits of a second of a date-time or time, where the metadata gives them (ODBC's
        // DECIMAL_DIGITS): the writers refuse a value with more.
        const std::string fraction = Trim(meta.FieldByName("DATA_SCALE").AsString());
        if (!fraction.empty() && (t == "timestamp" || t == "datetime" || t == "time" || t == "datetime2"))
            return t + "(" + fraction + ")";
        return t;
    }
    if (t == "varchar" || t == "nvarchar" || t == "varchar2" || t == "nvarchar2" || t == "vargraphic" ||
        t == "varbinary")
        return t + "(" + (len == "-1" ? std::string("MAX") : len) + ")";
    if (t == "char" || t == "nchar") return t + "(" + len + ")";
    return t;
}

void TDBDictionary::GetColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
    // Schema and table pass through QuoteName before use as restrictions; the rows set the column
    // order in FieldNames.
    ReadMetaData("Columns", {{"TABLE_SCHEMA", QuoteName(schema)}, {"TABLE_NAME", QuoteName(table)}},
                 [&](TUniMetaData& meta) {
                     std::string name = meta.FieldByName("COLUMN_NAME").AsString();
                     info.FieldNames.Add(name);
                     info.FieldTypes.SetValue(name, MetaTypeText(meta, false));
                     // NULLABLE "0" marks not null; any other text leaves the flag at "0".
                     info.NotNulls.SetValue(name, FlagText(meta.FieldByName("NULLABLE").AsString() == "0"));
                     info.DefaultValues.SetValue(
                         name, CleanDefaultValue(meta.FieldByName("DEFAULT_VALUE").AsString()));
                 });
}

void TDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
    std::vector<std::pair<std::string, std::string>> r = {{"TABLE_SCHEMA", QuoteName(schema)},
                                                          {"TABLE_NAME", QuoteName(table)}};
    // Two readings: Indexes gives each index's uniqueness, and IndexColumns gives its columns in
    // row order.
    ReadMetaData("Indexes", r, [&](TUniMetaData& meta) {
        std::string index = meta.FieldByName("INDEX_NAME").AsString();
        info.IndexTypes.SetValue(index,
                                 ReadFlag(meta.FieldByName("UNIQUE").AsString()) ? "UNIQUE" : "NON_UNIQUE");
    });
    ReadMetaData("IndexColumns", r, [&](TUniMetaData& meta) {
        std::string index = meta.FieldByName("INDEX_NAME").AsString();
        std::string column = meta.FieldByName("COLUMN_NAME").AsString();
        AppendIndexColumn(info, index, column);
    });
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    TLog::Global().Debug("TDBDictionary.GetTableInfo: " + QuoteName(schema) + "." + QuoteName(table));
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    GetColumns(schema, table, *info);
    GetIndexes(schema, table, *info);
    // Constraints come last because some overrides read the columns, e.g. the Access guess walks
    // FieldNames and FieldTypes.
    GetConstraints(schema, table, *info);
    return info;
}

std::unique_ptr<TStringList> TDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                            const std::string& table) {
    TLog::Global().Debug("TDBDictionary.GetDBFieldTypes: " + QuoteName(schema) + "." + QuoteName(table));
    auto list = std::make_unique<TStringList>();
    ReadMetaData("Columns", {{"TABLE_SCHEMA", QuoteName(schema)}, {"TABLE_NAME", QuoteName(table)}},
                 [&](TUniMetaData& meta) {
                     list->SetValue(meta.FieldByName("COLUMN_NAME").AsString(), MetaTypeText(meta, true));
                 });
    return list;
}

std::unique_ptr<TStringList> TDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                                 const std::string& table) {
    TTableInfo info;
    GetIndexes(schema, table, info);
    auto list = std::make_unique<TStringList>();
    for (size_t i = 0; i < info.IndexTypes.Count(); ++i) {
        if (info.IndexTypes.ValueFromIndex(i) != "UNIQUE") continue;
        std::string columns = info.IndexColumns.Values(info.IndexTypes.Names(i));
        // Keeps only single-column unique indexes: "A" is kept, "A,B" is skipped.
        if (!columns.empty() && columns.find(',') == std::string::npos) list->Add(columns);
    }
    return list;
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) {
    // The tree offers the names the catalog lists: the statement names exactly that table.
    return "drop table " + GetCatalogQualifiedName(schema, table);
}

// Unlike the drop statement, the select uses the ordinary qualified name.
std::string TDBDictionary::GetSelectAllSql(const std::string& schema, const std::string& table) {
    return "select * from " + GetQualifiedName(schema, table);
}

std::string TUniDBDictionary::GetConnectionDescription() {
    return Connection ? DescribeConnection(*Connection) : "";
}

std::unique_ptr<TStringList> TUniDBDictionary::GetTableNames(const std::string& schema,
                                                             const std::string& tableType) {
    auto list = std::make_unique<TStringList>();
    try {
        // TABLE_CATALOG restricts the reading to the connection's database; an empty type is
        // passed as it is.
        ReadMetaData("Tables",
                     {{"TABLE_CATALOG", GetDatabaseName()},
                      {"TABLE_SCHEMA", QuoteName(schema)},
                      {"TABLE_TYPE", tableType}},
                     [&](TUniMetaData& meta) { list->Add(meta.FieldByName("TABLE_NAME").AsString()); });
    } catch (const std::exception& e) {
        // Rethrown as Exception with the same message, so the DB2 fallbacks, which catch only
        // Exception, still run.
        throw Exception(e.what());
    }
    return list;
}

std::unique_ptr<TUniQuery> TUniDBDictionary::NewQuery() { return std::make_unique<TUniQuery>(Connection); }

void TUniDBDictionary::ForEachRow(const std::string& sql, const TParamList& params,
                                  const std::function<void(TUniQuery&)>& row) {
    std::unique_ptr<TUniQuery> query = NewQuery();
    query->SetSQL(sql);
    // Parameters are bound by name as strings.
    for (const auto& [name, value] : params) query->ParamByName(name).SetAsString(value);
    query->Open();
    for (; !query->Eof(); query->Next()) row(*query);
    query->Close();
}

std::string TUniDBDictionary::FirstField(const std::string& sql) {
    std::string value;
    bool first = true;
    ForEachRow(sql, {}, [&](TUniQuery& q) {
        // Only the first row's first column counts, trimmed; no rows or no columns give an empty
        // text.
        if (first && q.FieldCount() > 0) value = Trim(q.Fields()[0].AsString());
        first = false;
    });
    return value;
}

std::unique_ptr<TStringList> TUniDBDictionary::FieldList(const std::string& sql, const std::string& field,
                                                         bool trim) {
    auto list = std::make_unique<TStringList>();
    ForEachRow(sql, {}, [&](TUniQuery& q) {
        // Each row adds the named field, trimmed when asked.
        std::string v = q.FieldByName(field).AsString();
        list->Add(trim ? Trim(v) : v);
    });
    return list;
}

}  // namespace quorlix
