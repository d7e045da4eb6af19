#pragma once
// TNTo1DestColumnsAdapter: maps the columns of each later source item of a
// several-collections-to-one-table run onto the destination fields chosen for the first item.
// SetColumnNames pairs the first item's source columns with their destination fields; Adapt then
// rebuilds the writer's column mapping for the current item: one index text per source column, the
// position of its paired destination field in OriginNames, -1 for a column that is not written.
// Names are matched without letter case; any character, "=" included, may stand in a name.
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TNTo1DestColumnsAdapter {
public:
    // The writer's column index mapping, rebuilt by Adapt; not owned.
    TStringList* Mapping = nullptr;
    // The current source item's column names; not owned.
    const TStringList* ColumnNames = nullptr;
    // The destination field names of the first item.
    THashedStringList OriginNames;

    // On the first item: originNames are the destination fields, newNames the item's columns; the
    // i-th column is paired with the i-th field (as far as both lists go; a repeated column name
    // keeps its last pairing).
    void SetColumnNames(const TStringList& originNames, const TStringList& newNames);
    void Adapt();

    // The destination field paired with a first-item column; empty when it has none.
    std::string PairedField(const std::string& columnName) const;

private:
    // First-item column names, and parallel to them the destination field each was paired with.
    THashedStringList PairNames;
    std::vector<std::string> PairFields;
};

}  // namespace quorlix
