/*
 * Shared PostgreSQL catalog readers, called with any TUniDBDictionary whose connection reaches a
 * PostgreSQL-style server, so both the native and the ODBC dictionaries use them. Column types
 * come from information_schema.columns, with lengths, precisions and scales folded into the type
 * text. Keys and indexes come from pg_index. An empty schema selects the connection's current
 * schema in every query.
 */
#include "db/catalog/UPostgresCatalog.h"

#include <algorithm>

#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::catalog {

namespace {

// An empty schema means the connection's current schema.
const char* const kSchemaFilter = "table_schema = coalesce(nullif(:s, ''), current_schema())";

// information_schema reports a negative scale (numeric(5,-2), PostgreSQL 15 on) as the 11 bits
// of the type modifier: 2046 is -2.
std::string ScaleText(const std::string& reported) {
    // Values that do not parse, or that are at most 1000, are real scales and are returned as
    // reported. Above that, the 11-bit field is turned back into its negative, so 2038 gives -10.
    int scale = 0;
    if (!TryStrToInt(Trim(reported), scale) || scale <= 1000) return reported;
    return IntToStr(scale - 2048);
}

// decimalContains selects substring matching, so any type text containing decimal or numeric gets
// precision and scale, instead of only the exact names. For example, precision 10 and scale 2 give
// numeric(10,2).
std::string TypeText(TUniQuery& q, bool decimalContains) {
    std::string t = LowerCase(q.FieldByName("data_type").AsString());
    bool isDecimal = decimalContains
                         ? (t.find("decimal") != std::string::npos || t.find("numeric") != std::string::npos)
                         : (t == "decimal" || t == "numeric");
    if (isDecimal)
        return t + "(" + q.FieldByName("numeric_precision").AsString() + "," +
               ScaleText(q.FieldByName("numeric_scale").AsString()) + ")";
    // "character" (char(n)) keeps its length too, so that a copy of the table does not cut values.
    if (t == "char" || t == "varchar" || t == "character varying" || t == "character")
        return t + "(" + q.FieldByName("character_maximum_length").AsString() + ")";
    return t;
}

}  // namespace

std::string PgQuoteName(const TDBHelper* helper, const std::string& name) {
    // A name already all lower case is left bare, as is any name when no helper is set; MyTable
    // goes through the helper's quoting.
    if (name == LowerCase(name) || !helper) return name;
    return helper->QuoteName(name);
}

std::string PgCurrentSchema(TUniDBDictionary& dictionary) {
    try {
        std::string s = dictionary.FirstField("select current_schema()");
        // Both an empty answer and a failed query fall back to public.
        return s.empty() ? "public" : s;
    } catch (const Exception&) {
        return "public";  // the server's default schema
    }
}

std::unique_ptr<TStringList> PgDBFieldTypes(TUniDBDictionary& dictionary, const std::string& schema,
                                            const std::string& table) {
    auto list = std::make_unique<TStringList>();
    dictionary.ForEachRow(
        std::string("select column_name, data_type, udt_name, character_maximum_length, numeric_precision, "
                    "numeric_scale, datetime_precision from information_schema.columns where ") +
            kSchemaFilter + " and table_name = :t order by ordinal_position",
        {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
            std::string type = TypeText(q, false);
            // What the writers' checks need beyond the type's name: the digits of a second of a
            // date-time or time that keeps fewer than microseconds (PostgreSQL's own spelling,
            // "timestamp(0) without time zone"), and citext, a text type of an extension, which
            // has the empty text (unlike an enum, also "user-defined").
            const std::string precision = Trim(q.FieldByName("datetime_precision").AsString());
            // Precision 6 is the default and adds nothing; any other precision goes before the
            // first blank. So timestamp without time zone with 3 becomes timestamp(3) without time
            // zone, and a type with no blank gets it at the end, since min picks the size over
            // npos.
            if ((StartsStr("timestamp", type) || StartsStr("time ", type)) && !precision.empty() &&
                precision != "6") {
                const size_t blank = std::min(type.find(' '), type.size());
                type = type.substr(0, blank) + "(" + precision + ")" + type.substr(blank);
            }
            if (type == "user-defined" && LowerCase(q.FieldByName("udt_name").AsString()) == "citext")
                type = "citext";
            list->SetValue(q.FieldByName("column_name").AsString(), type);
        });
    return list;
}

void PgColumns(TUniDBDictionary& dictionary, const std::string& schema, const std::string& table,
               TTableInfo& info) {
    // Decimal names here are matched by substring in TypeText, and defaults go through
    // CleanDefaultValue; an is_nullable of NO marks the column not null.
    dictionary.ForEachRow(
        std::string("select column_name, data_type, column_default, is_nullable, character_maximum_length, "
                    "numeric_precision, numeric_scale from information_schema.columns where ") +
            kSchemaFilter + " and table_name = :t order by ordinal_position",
        {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
            std::string name = q.FieldByName("column_name").AsString();
            info.FieldNames.Add(name);
            info.FieldTypes.SetValue(name, TypeText(q, true));
            info.DefaultValues.SetValue(
                name, TDBDictionary::CleanDefaultValue(q.FieldByName("column_default").AsString()));
            info.NotNulls.SetValue(name, FlagText(q.FieldByName("is_nullable").AsString() == "NO"));
        });
}

void PgIndexes(TUniDBDictionary& dictionary, const std::string& schema, const std::string& table,
               TTableInfo& info) {
    // Unnesting indkey with ordinality and ordering by it keeps each index's columns in key order;
    // relkind r limits the match to ordinary tables.
    dictionary.ForEachRow(
        "select i.relname as index_name, a.attname as column_name, "
        "case when ix.indisunique then 1 else 0 end as indisunique, "
        "case when ix.indisprimary then 1 else 0 end as indisprimary "
        "from pg_index ix join pg_class t on t.oid = ix.indrelid join pg_class i on i.oid = ix.indexrelid "
        "join pg_namespace n on n.oid = t.relnamespace "
        "cross join lateral unnest(ix.indkey) with ordinality as k(attnum, ord) "
        "join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
        "where t.relkind = 'r' and t.relname = :t and n.nspname = coalesce(nullif(:s, ''), current_schema()) "
        "order by i.relname, k.ord",
        {{"s", schema}, {"t", table}}, [&](TUniQuery& q) {
            std::string index = q.FieldByName("index_name").AsString();
            std::string column = q.FieldByName("column_name").AsString();
            // Columns of the primary-key index go only to PrimaryKeys and never into the index
            // lists, so the primary key is not listed twice.
            if (q.FieldByName("indisprimary").AsString() == "1") {
                info.PrimaryKeys.SetValue(column, FlagText(true));
                return;
            }
            TDBDictionary::AppendIndexColumn(info, index, column);
            info.IndexTypes.SetValue(
                index, q.FieldByName("indisunique").AsString() == "1" ? "UNIQUE" : "NON_UNIQUE");
        });
}

}  // namespace quorlix::catalog
