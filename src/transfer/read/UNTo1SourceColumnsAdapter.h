#pragma once
// TNTo1SourceColumnsAdapter: carries the column selection from one source item of a
// several-collections-to-one-table run to the next. The first item fixes the run's column set
// (Adapt, called for item 0 only, with its freshly read column names); every item is then fitted to
// that set (Apply). Mode tells what happened to the first item: "first" (seen for the first time;
// Apply leaves later items' selection alone), "back" (selected again with the same columns; its saved
// selection is restored), "another" (it now has other columns).
//
// Also the alternate-name rule of duplicated column names: a source that meets a name twice gives
// the later one a "^" suffix, and matching by name tries the alternate when the plain name is absent.
#include <string>

#include "platform/rtl/UStringList.h"

namespace quorlix {

// For a name holding "^" the text before the first "^"; for any other name the name + "^1".
std::string GetAlternateColumnName(const std::string& name);

class TNTo1SourceColumnsAdapter {
public:
    // The source options' meta column names, column selection (index texts) and selected names;
    // not owned. Columns and SelectedNames must be set before Adapt, all three before Apply.
    TStringList* MetaNames = nullptr;
    TStringList* Columns = nullptr;
    TStringList* SelectedNames = nullptr;

    bool KeepSelection = false;
    // "first", "back" or "another"; "first" until the first Adapt, so Apply changes nothing before.
    std::string Mode = "first";
    TStringList PreviousNames;
    TStringList SavedColumns;
    TStringList SavedSelectedNames;

    // Called for the run's first item with its current column names.
    void Adapt(const TStringList& newMetaNames);
    // Fits the selection of the item whose names MetaNames holds to the first item's columns.
    void Apply();

private:
    void SelectAll();
    // For each first-item name in order: its position in MetaNames (or its alternate's), -1 and an
    // empty selected name when the item lacks it.
    void MapByName();
};

}  // namespace quorlix
