/*
 * Maps source columns to target column types. MapFieldTypes splits each "name=field type" line and
 * asks the target's table creator first, then the field type map set to the target type. Repeated
 * names are merged, FieldTypes is filled with "name=type" lines and the target dialect's helper
 * then adjusts them. The source lines and the result are both logged at debug level.
 */
#include "transfer/table/UTableCreateHelper.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/ULog.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TTableCreateHelper::MapFieldTypes(const TStringList& columns, bool hasNames, const std::string& dbType,
                                       TTableCreator* creator) {
    // The map must know the target type before GetColumnType is asked.
    TypeMap.SetDBType(dbType);
    TLogger& log = TLog::Global();
    log.Debug("Source DB Type: Query");
    log.Debug(columns.Text());
    FieldTypes.Clear();
    // The field type name never holds "=", so the line is split at its last one: a column name may.
    std::vector<std::pair<std::string, std::string>> mapped;
    for (size_t i = 0; i < columns.Count(); ++i) {
        const std::string& line = columns[i];
        const size_t eq = line.rfind('=');
        // Without names, the line at 0-based position i is called Field_(i+1): the third line
        // becomes "Field_3". A line with no "=" is used whole, both as the name and as the type
        // name.
        const std::string name = hasNames ? (eq == std::string::npos ? line : line.substr(0, eq))
                                          : "Field_" + IntToStr(static_cast<int64_t>(i) + 1);
        const std::string typeName = eq == std::string::npos ? line : line.substr(eq + 1);
        std::string type = creator ? creator->GetSourceColumnType(typeName) : std::string();
        // A missing creator, or an empty answer from it, falls back to the type map.
        if (type.empty()) type = TypeMap.GetColumnType(typeName);
        // A repeated name keeps its first position but takes its latest type. The lines
        // "a=ftString", "b=ftInteger", "a=ftFloat" give a then b, with a mapped from ftFloat.
        auto it = std::find_if(mapped.begin(), mapped.end(), [&](const auto& p) { return p.first == name; });
        if (it != mapped.end())
            it->second = type;
        else
            mapped.emplace_back(name, type);
    }
    for (const auto& [name, type] : mapped) FieldTypes.Add(name + "=" + type);
    AdjustFieldTypes(dbType);
    log.Debug("Dest DB Type: " + dbType);
    log.Debug(FieldTypes.Text());
}

void TTableCreateHelper::AdjustFieldTypes(const std::string& dbType) {
    std::unique_ptr<TDBHelper> helper = TDBObjectFactory::CreateDBHelper(dbType);
    // A type with no dialect helper keeps its types as mapped.
    if (helper) helper->AdjustFieldTypes(FieldTypes);
}

}  // namespace quorlix
