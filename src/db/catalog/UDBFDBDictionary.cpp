/*
 * Reads a DBF table's indexes from the IndexColumns metadata and builds the unique-field list on
 * that result, so a change to what GetIndexes records also changes GetUniqueIndexFields. Drop
 * statements use the dialect-qualified name.
 */
#include "db/catalog/UDBFDBDictionary.h"

#include "platform/dac/UUniMetaData.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TDBFDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
    auto row = [&](TUniMetaData& meta) {
        std::string index = meta.FieldByName("INDEX_NAME").AsString();
        std::string column = meta.FieldByName("COLUMN_NAME").AsString();
        // An entry with no index name is keyed by its column. An entry that is still empty, or one
        // named DELETED, adds nothing.
        if (index.empty()) index = column;
        if (index.empty() || index == "DELETED") return;
        info.IndexTypes.SetValue(index, "NON_UNIQUE");
        info.IndexColumns.SetValue(index, column);
    };
    // When the plain table name fails, the read is retried once with the name in brackets. An
    // error from the retry propagates to the caller.
    try {
        ReadMetaData("IndexColumns", {{"TABLE_SCHEMA", schema}, {"TABLE_NAME", table}}, row);
    } catch (const Exception&) {
        // Some table file names need the bracketed form.
        ReadMetaData("IndexColumns", {{"TABLE_SCHEMA", schema}, {"TABLE_NAME", "[" + table + "]"}}, row);
    }
}

std::unique_ptr<TStringList> TDBFDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                                    const std::string& table) {
    TTableInfo info;
    GetIndexes(schema, table, info);
    auto list = std::make_unique<TStringList>();
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i) list->Add(info.IndexColumns.ValueFromIndex(i));
    return list;
}

// The name quoted by the dialect, so a file name with blanks or SQL words is one name.
std::string TDBFDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) {
    return "drop table " + GetQualifiedName(schema, table);
}

}  // namespace quorlix
