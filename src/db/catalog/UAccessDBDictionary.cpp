/*
 * Guesses an Access table's primary key. A column named id in any letter case, or one typed
 * counter, is taken first; otherwise the special columns that the metadata layer lists are used.
 */
#include "db/catalog/UAccessDBDictionary.h"

#include "app/ULog.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TAccessDBDictionary::GetConstraints(const std::string& schema, const std::string& table,
                                         TTableInfo& info) {
    TLog::Global().Debug("TAccessDBDictionary.GetConstraints: " + schema + "." + table);
    // Needs FieldNames and FieldTypes filled, which GetTableInfo does before GetConstraints; the
    // first match ends the search, so the special columns are not read.
    for (const std::string& name : info.FieldNames) {
        std::string type = LowerCase(info.FieldTypes.Values(name));
        if (LowerCase(name) == "id" || type == "counter") {
            info.PrimaryKeys.SetValue(name, FlagText(true));
            // Only a counter column is auto-increment; a plain id column becomes the key alone.
            if (type == "counter") info.AutoIncrements.SetValue(name, FlagText(true));
            TLog::Global().Debug("TAccessDBDictionary.GetConstraints: guess pk is column: " + name);
            return;
        }
    }
    bool first = true;
    int lowest = 0;
    ReadMetaData(
        "SpecialColumns", {{"TABLE_SCHEMA", schema}, {"TABLE_NAME", table}}, [&](TUniMetaData& meta) {
            int position = StrToIntDef(meta.FieldByName("COLUMN_POSITION").AsString(), 0);
            // A row is flagged when it is first or below the lowest position so far: positions 2
            // then 5 flag only the first, and a non-numeric position counts as 0.
            if (first || position < lowest) {
                info.PrimaryKeys.SetValue(meta.FieldByName("COLUMN_NAME").AsString(), FlagText(true));
                lowest = position;
            }
            first = false;
        });
}

}  // namespace quorlix
