/*
 * Reads DB2 catalogs. Schemas and the current schema come from SYSIBM queries. Table names,
 * indexes, field types and columns first try the shared metadata reading; on an Exception they log
 * it and query the SYSCAT views instead. Constraints always come from SYSCAT.COLUMNS. The SYSCAT
 * readings write the same TTableInfo encodings as the shared ones, with type texts built by
 * SyscatType.
 */
#include "db/catalog/UDB2DBDictionary.h"

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Builds a type text from a SYSCAT row: DECIMAL with length 10 and scale 2 gives "decimal(10,2)",
// VARCHAR of 20 gives "varchar(20)", INTEGER gives "integer".
std::string SyscatType(TUniQuery& q) {
    std::string t = LowerCase(Trim(q.FieldByName("TYPENAME").AsString()));
    std::string len = q.FieldByName("LENGTH").AsString();
    if (t == "decimal" || t == "numeric")
        return t + "(" + len + "," + q.FieldByName("SCALE").AsString() + ")";
    if (t == "varchar" || t == "nvarchar" || t == "char" || t == "nchar" || t == "vargraphic" ||
        t == "varbinary")
        return t + "(" + len + ")";
    return t;
}

// The metadata call of a reading failed: the SYSCAT fallback runs next, and its own failure
// reaches the caller.
void LogFallback(const char* reading, const std::exception& e) {
    TLog::Global().Debug(std::string("TDB2DBDictionary.") + reading + ": " + e.what() + "; reading SYSCAT");
}

}  // namespace

std::unique_ptr<TStringList> TDB2DBDictionary::GetSchemas() {
    std::unique_ptr<TStringList> list = FieldList("select name from sysibm.SYSSCHEMATA", "NAME", true);
    // An empty result, not an error, moves to the second query; an error from either query reaches
    // the caller.
    if (list->Empty()) list = FieldList("select distinct table_schema from systables", "TABLE_SCHEMA", true);
    return list;
}

std::string TDB2DBDictionary::GetCurrentSchema() {
    // Any Exception yields an empty schema.
    try {
        return FirstField("select CURRENT schema from sysibm.sysdummy1");
    } catch (const Exception&) {
        return "";
    }
}

std::unique_ptr<TStringList> TDB2DBDictionary::GetTableNames(const std::string& schema,
                                                             const std::string& tableType) {
    try {
        return TUniDBDictionary::GetTableNames(schema, tableType);
    } catch (const Exception& e) {
        LogFallback("GetTableNames", e);
        auto list = std::make_unique<TStringList>();
        // SYSCAT table types are one letter: "VIEW" gives "V", "TABLE" gives "T", and no type
        // means tables.
        std::string type = tableType.empty() ? "T" : tableType.substr(0, 1);
        ForEachRow("select TABNAME from SYSCAT.TABLES where TABSCHEMA = :s and TYPE = :k order by TABNAME",
                   {{"s", schema}, {"k", type}},
                   [&](TUniQuery& q) { list->Add(Trim(q.FieldByName("TABNAME").AsString())); });
        return list;
    }
}

// Each fallback catches only Exception, which the shared GetTableNames also raises for other
// errors.
void TDB2DBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
    try {
        TUniDBDictionary::GetIndexes(schema, table, info);
    } catch (const Exception& e) {
        LogFallback("GetIndexes", e);
        ForEachRow(
            "select INDNAME, UNIQUERULE, COLNAMES from SYSCAT.INDEXES where TABSCHEMA = :s and TABNAME = "
            ":t "
            "order by IID",
            {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
                std::string index = Trim(q.FieldByName("INDNAME").AsString());
                std::string rule = q.FieldByName("UNIQUERULE").AsString();
                // Rules P and U are unique; any other rule is non-unique.
                info.IndexTypes.SetValue(index, rule == "P" || rule == "U" ? "UNIQUE" : "NON_UNIQUE");
                // Takes the text after the first '+' and turns the remaining '+' signs into
                // commas: "+A+B" gives "A,B".
                info.IndexColumns.SetValue(
                    index, ReplaceAll(TextAfter(q.FieldByName("COLNAMES").AsString(), "+"), "+", ","));
            });
    }
}

std::unique_ptr<TStringList> TDB2DBDictionary::GetDBFieldTypes(const std::string& schema,
                                                               const std::string& table) {
    try {
        return TUniDBDictionary::GetDBFieldTypes(schema, table);
    } catch (const Exception& e) {
        LogFallback("GetDBFieldTypes", e);
        auto list = std::make_unique<TStringList>();
        // Rows come in column order, and each name maps to its SyscatType text.
        ForEachRow(
            "select COLNAME, TYPENAME, LENGTH, SCALE from syscat.columns where TABSCHEMA = :s and "
            "TABNAME = :t "
            "order by COLNO",
            {{"s", schema}, {"t", table}},
            [&](TUniQuery& q) { list->SetValue(q.FieldByName("COLNAME").AsString(), SyscatType(q)); });
        return list;
    }
}

void TDB2DBDictionary::GetColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
    try {
        TUniDBDictionary::GetColumns(schema, table, info);
    } catch (const Exception& e) {
        LogFallback("GetColumns", e);
        ForEachRow(
            "select COLNAME, TYPENAME, LENGTH, SCALE, NULLS, DEFAULT from syscat.columns "
            "where TABSCHEMA = :s and TABNAME = :t order by COLNO",
            {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
                std::string name = q.FieldByName("COLNAME").AsString();
                // FieldNames takes the column order from COLNO; NULLS "N" marks the column not
                // null.
                info.FieldNames.Add(name);
                info.FieldTypes.SetValue(name, SyscatType(q));
                info.DefaultValues.SetValue(name, CleanDefaultValue(q.FieldByName("DEFAULT").AsString()));
                info.NotNulls.SetValue(name, FlagText(q.FieldByName("NULLS").AsString() == "N"));
            });
    }
}

void TDB2DBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
    TLog::Global().Debug("TDB2DBDictionary.GetConstraints: " + schema + "." + table);
    // The schema is optional: without it, the table is matched by name in every schema.
    TParamList params = {{"t", table}};
    if (!schema.empty()) params.push_back({"s", schema});
    ForEachRow(std::string("select COLNAME, KEYSEQ, GENERATED from syscat.COLUMNS where TABNAME = :t") +
                   (schema.empty() ? "" : " and TABSCHEMA = :s") + " order by COLNO",
               params, [&](TUniQuery& q) {
                   std::string name = q.FieldByName("COLNAME").AsString();
                   info.PrimaryKeys.SetValue(
                       name, FlagText(StrToIntDef(q.FieldByName("KEYSEQ").AsString(), 0) > 0));
                   // GENERATED "D" counts as auto-increment; any other value does not.
                   info.AutoIncrements.SetValue(name, FlagText(q.FieldByName("GENERATED").AsString() == "D"));
               });
}

}  // namespace quorlix
