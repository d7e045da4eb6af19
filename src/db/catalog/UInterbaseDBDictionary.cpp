/*
 * Marks a table's primary-key columns from the metadata's special columns.
 */
#include "db/catalog/UInterbaseDBDictionary.h"

#include "app/ULog.h"
#include "platform/dac/UUniMetaData.h"

namespace quorlix {

void TInterbaseDBDictionary::GetConstraints(const std::string& schema, const std::string& table,
                                            TTableInfo& info) {
    TLog::Global().Debug("TInterbaseDBDictionary.GetConstraints: " + schema + "." + table);
    // Schema and table pass through QuoteName, so when a dialect is set they reach the metadata
    // reader quoted. Each returned column is flagged as a primary key.
    ReadMetaData("SpecialColumns", {{"TABLE_SCHEMA", QuoteName(schema)}, {"TABLE_NAME", QuoteName(table)}},
                 [&](TUniMetaData& meta) {
                     info.PrimaryKeys.SetValue(meta.FieldByName("COLUMN_NAME").AsString(), FlagText(true));
                 });
}

}  // namespace quorlix
