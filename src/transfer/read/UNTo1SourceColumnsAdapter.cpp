/*
 * Adapt runs on the first item. It records that item's names, chooses the mode and decides whether
 * its selection is kept, saving or restoring Columns and SelectedNames. Apply then rewrites
 * another item's Columns and SelectedNames against PreviousNames, either selecting every column in
 * order or mapping the first item's names by position. All three lists are the caller's and are
 * changed in place.
 */
#include "transfer/read/UNTo1SourceColumnsAdapter.h"

#include "app/UDataStructUtil.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

void CopyLines(TStringList& dest, const TStringList& source) {
    dest.Clear();
    dest.AddStrings(source);
}

void Require(const TStringList* list, const char* name) {
    if (!list) throw Exception(std::string("TNTo1SourceColumnsAdapter: ") + name + " is not set");
}

const TStringList kNoNames;

}  // namespace

std::string GetAlternateColumnName(const std::string& name) {
    const size_t caret = name.find('^');
    // Example: "city^2" gives "city", and "city" gives "city^1".
    return caret != std::string::npos ? name.substr(0, caret) : name + "^1";
}

void TNTo1SourceColumnsAdapter::Adapt(const TStringList& newMetaNames) {
    Require(Columns, "Columns");
    Require(SelectedNames, "SelectedNames");
    if (PreviousNames.Empty())
        Mode = "first";
    else if (PreviousNames.Equals(newMetaNames))
        Mode = "back";
    else
        Mode = "another";
    const size_t n = newMetaNames.Count();
    const size_t m = SelectedNames->Count();
    if (Mode == "back") {
        // MetaNames still holds the names of the item converted before this one.
        const TStringList& meta = MetaNames ? *MetaNames : kNoNames;
        const size_t k = meta.Count();
        // When the item now has fewer names than MetaNames still holds, the selection is kept only
        // if more columns were selected than the item now has; otherwise ListContainsAll of
        // MetaNames against the selection decides.
        KeepSelection = n < k ? n < m : ListContainsAll(meta, *SelectedNames);
    } else {
        KeepSelection = n == m;
        CopyLines(SavedColumns, *Columns);
        CopyLines(SavedSelectedNames, *SelectedNames);
    }
    // Recorded only after Mode is chosen, so the next Adapt compares against this item's names.
    CopyLines(PreviousNames, newMetaNames);
    if (Mode == "back") {
        CopyLines(*Columns, SavedColumns);
        CopyLines(*SelectedNames, SavedSelectedNames);
    }
}

void TNTo1SourceColumnsAdapter::Apply() {
    if (Mode == "first") return;
    Require(MetaNames, "MetaNames");
    Require(Columns, "Columns");
    Require(SelectedNames, "SelectedNames");
    if (PreviousNames.Equals(*MetaNames)) {
        if (KeepSelection) SelectAll();
        return;
    }
    // A kept selection is left untouched when it already equals the item's names; one longer than
    // the item's names is remapped by name instead of selecting all.
    if (!KeepSelection)
        MapByName();
    else if (MetaNames->Equals(*SelectedNames))
        return;
    else if (SelectedNames->Count() > MetaNames->Count())
        MapByName();
    else
        SelectAll();
}

void TNTo1SourceColumnsAdapter::SelectAll() {
    Columns->Clear();
    for (size_t i = 0; i < MetaNames->Count(); ++i) Columns->Add(IntToStr(static_cast<int64_t>(i)));
    CopyLines(*SelectedNames, *MetaNames);
}

void TNTo1SourceColumnsAdapter::MapByName() {
    Columns->Clear();
    SelectedNames->Clear();
    for (const std::string& name : PreviousNames) {
        int k = MetaNames->IndexOf(name);
        // Example: PreviousNames [id, name] against MetaNames [name, id^1] give Columns ["1", "0"]
        // and SelectedNames [id, name].
        if (k < 0) k = MetaNames->IndexOf(GetAlternateColumnName(name));
        Columns->Add(IntToStr(k));
        SelectedNames->Add(k < 0 ? std::string() : name);
    }
}

}  // namespace quorlix
