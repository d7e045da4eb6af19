/*
 * Pairs the first item's columns with destination fields once, then for each later item turns its
 * column names into the writer's index mapping through those pairs. SetColumnNames must run before
 * Adapt, and ColumnNames must point at the current item's names when Adapt runs.
 */
#include "transfer/read/UNTo1DestColumnsAdapter.h"

#include "app/ULog.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TNTo1DestColumnsAdapter::SetColumnNames(const TStringList& originNames, const TStringList& newNames) {
    OriginNames.Clear();
    OriginNames.AddStrings(originNames);
    PairNames.Clear();
    PairFields.clear();
    for (size_t i = 0; i < newNames.Count() && i < OriginNames.Count(); ++i) {
        const int at = PairNames.IndexOf(newNames[i]);
        if (at >= 0) {
            PairFields[static_cast<size_t>(at)] = OriginNames[i];
        } else {
            PairNames.Add(newNames[i]);
            PairFields.push_back(OriginNames[i]);
        }
    }
}

std::string TNTo1DestColumnsAdapter::PairedField(const std::string& columnName) const {
    const int at = PairNames.IndexOf(columnName);
    return at < 0 ? std::string() : PairFields[static_cast<size_t>(at)];
}

void TNTo1DestColumnsAdapter::Adapt() {
    if (!Mapping || !ColumnNames)
        throw Exception("TNTo1DestColumnsAdapter: Mapping and ColumnNames must be set");
    TLog::Global().Debug("OriginColumnNames Count: " + IntToStr(static_cast<int64_t>(OriginNames.Count())));
    TLog::Global().Debug("NewColumnNames Count: " + IntToStr(static_cast<int64_t>(ColumnNames->Count())));
    // Cleared first, so the mapping ends with exactly one index text per current column, in column
    // order.
    Mapping->Clear();
    for (const std::string& name : *ColumnNames) {
        const int at = PairNames.IndexOf(name);
        // Two lookups: the column's paired field, then that field's position among OriginNames.
        // Example: OriginNames [A, B] paired with first-item columns [x, y]; an item with columns
        // [y, z] gets the mapping ["1", "-1"].
        const int k = at < 0 ? -1 : OriginNames.IndexOf(PairFields[static_cast<size_t>(at)]);
        Mapping->Add(IntToStr(k));
    }
}

}  // namespace quorlix
