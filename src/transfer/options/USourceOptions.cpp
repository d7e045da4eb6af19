/*
 * Implements the source side of one conversion item. Its reader's first rows are read into meta
 * column names and sample rows. The column selection is kept as 0-based index texts in Columns
 * with the names alongside, and is turned into either the origin reader or a column-filtering
 * wrapper. PrepareConvert is the per-item sequence, and the several-to-one and several-to-several
 * runs call SelectNTo1Item and SelectNToNItem per item. The session keys store Columns as 1-based
 * positions, the names as an escaped list, and MapColumns.
 */
#include "transfer/options/USourceOptions.h"

#include <chrono>
#include <limits>

#include "app/UStringUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UFieldsMapStringTranslator.h"
#include "transfer/read/UNTo1SourceColumnsAdapter.h"
#include "transfer/read/UPartColumnDataReader.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

namespace {

// Closes the reader on the failure path; the normal path closes it itself and dismisses the guard.
class TCloseOnFailure {
public:
    // Borrows the reader; it never owns or deletes it.
    explicit TCloseOnFailure(TDataReader* r) : Reader(r) {}
    ~TCloseOnFailure() {
        if (!Reader) return;
        try {
            Reader->Close();
        } catch (...) {
            // The failure that got us here is the one to report.
        }
    }
    // After Dismiss the destructor does nothing, so the reader is closed only once.
    void Dismiss() { Reader = nullptr; }

private:
    TDataReader* Reader;
};

// Text trimmed of control characters (below the blank) at both ends.
std::string TrimControls(const std::string& s) {
    // For "\r\nA\nB\r\n" b stops at 'A' and e after 'B', giving "A\nB": control characters inside
    // the text stay.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) < ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) < ' ') --e;
    return s.substr(b, e - b);
}

// A sample value is kept for the whole run and serves format detection and previews, which look
// at short values only: a long one keeps its first bytes (whole characters).
std::string SampleValue(std::string value) {
    // 64 << 10 = 65536 bytes.
    constexpr size_t kMaxSampleBytes = 64u << 10;
    if (value.size() <= kMaxSampleBytes) return value;
    size_t cut = kMaxSampleBytes;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return value.substr(0, cut);
}

}  // namespace

TSourceOptions::TSourceOptions() = default;
TSourceOptions::~TSourceOptions() = default;

// The creators are virtual, so they are called here rather than in the constructor, where a
// subclass override would not run.
void TSourceOptions::AfterConstruction() {
    TDataConvertModel::AfterConstruction();
    OwnedNTo1Adapter = std::make_unique<TNTo1SourceColumnsAdapter>();
    OwnedTableStruct = CreateTableStruct();
    OwnedReader = CreateDataReader();
    PartColumnAdapter = std::make_unique<TPartColumnDataReaderAdapter>();
}

std::unique_ptr<TTableStruct> TSourceOptions::CreateTableStruct() { return std::make_unique<TTableStruct>(); }

void TSourceOptions::Refresh() { ReadFirstRows(false); }

void TSourceOptions::ReadFirstRows(bool whileRowsCome) {
    // Taken before anything is cleared or opened, so the time covers the reader's opening too.
    LookStartTime =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // Emptied first, so a failed open or read leaves no names or rows of the previous item.
    MetaColumnNames.Clear();
    DefaultColumnNames.Clear();
    SampleRows.clear();
    TableStruct()->Clear();
    ConfigDataReaderForPreview();

    TDataReader* r = GetOriginDataReader();
    TCloseOnFailure guard(r);
    r->OpenFirst(10);
    int64_t rowCount = r->GetRecordCount();
    const int fieldCount = r->GetFieldCount();
    THashedStringList names;
    for (int i = 0; i < fieldCount; ++i) names.Add(r->GetFieldName(i));
    // Count 250 gives 10 and count 3 gives 3. Count -1 with whileRowsCome gives 10 rows read while
    // HasRow; without it, it stays -1 and no row is read.
    if (rowCount > 10 || (whileRowsCome && rowCount < 0)) rowCount = 10;
    TSampleRows rows;
    while (static_cast<int64_t>(rows.size()) < rowCount && r->HasRow()) {
        r->Next();
        TSampleRow row;
        row.reserve(fieldCount);
        for (int i = 0; i < fieldCount; ++i) row.push_back(SampleValue(r->GetValue(i)));
        rows.push_back(std::move(row));
    }
    // Dismissed before Close so a failing Close propagates; the names and rows are published only
    // after a good close.
    guard.Dismiss();
    r->Close();
    MetaColumnNames.Assign(names);
    SampleRows = std::move(rows);
}

void TSourceOptions::PrepareConvert() {
    BeforePrepareConvert();
    Refresh();
    DefaultColumnNames.Clear();
    // 1-based: three meta columns give Column_1, Column_2 and Column_3.
    for (size_t n = 1; n <= MetaColumnNames.Count(); ++n) DefaultColumnNames.Add("Column_" + IntToStr(n));
    CheckColumns();
    // A selection that CheckColumns dropped, or one never made, becomes every column.
    if (Columns.Empty()) SelectAllColumns();
    FillTableStruct();
    ConfigDataReader();
}

void TSourceOptions::SelectAllColumns() {
    Columns.Clear();
    for (size_t i = 0; i < MetaColumnNames.Count(); ++i) Columns.Add(IntToStr(i));
    SelectedColumnNames.Assign(MetaColumnNames);
}

void TSourceOptions::ClearColumns() {
    Columns.Clear();
    SelectedColumnNames.Clear();
}

void TSourceOptions::AddColumn(int index, const std::string& name) {
    Columns.Add(IntToStr(index));
    SelectedColumnNames.Add(name);
}

// Matches the decimal text, so index 3 finds only an entry "3".
bool TSourceOptions::IsColumnSelected(int index) const { return Columns.IndexOf(IntToStr(index)) >= 0; }

int TSourceOptions::IndexOfColumn(int index) const { return Columns.IndexOf(IntToStr(index)); }

std::unique_ptr<TStringList> TSourceOptions::GetFieldTypeNames() {
    return TableStruct()->GetFieldTypeNames();
}

TDataReader* TSourceOptions::DataReader() {
    bool allSelected;
    // With names, the selection is complete only when its names equal the meta names in the same
    // order and the counts agree. Meta A,B,C with selected C,B,A has the right count but differs,
    // so it takes the wrapper.
    if (HasColumnNames() && !SelectedColumnNames.Empty())
        allSelected = TrimControls(SelectedColumnNames.Text()) == TrimControls(MetaColumnNames.Text()) &&
                      Columns.Count() == MetaColumnNames.Count();
    else
        allSelected = Columns.Count() == MetaColumnNames.Count();
    if (allSelected) return GetOriginDataReader();
    // Indexes are rebuilt from the names first, so a column that moved is found at its current
    // position; a name the reader lacks becomes -1.
    UpdateColumnsBySelectedNames();
    return PartColumnAdapter->Wrap(GetOriginDataReader(), &Columns);
}

void TSourceOptions::FillTableStruct() {
    TableStruct()->SetFieldNames(SelectedColumnNames);
    TableStruct()->FieldProperties().TableName = TableName;
}

TStringList TSourceOptions::GetSelectedColumnNames() {
    TStringList result;
    for (size_t i = 0; i < Columns.Count(); ++i) {
        int k = StrToInt(Columns[i]);
        if (k < 0 || static_cast<size_t>(k) >= MetaColumnNames.Count()) {
            // A name selected earlier that this reader does not deliver: say which, instead of an
            // index error somewhere down the line.
            std::string name =
                i < SelectedColumnNames.Count() ? SelectedColumnNames[i] : "#" + IntToStr(k + 1);
            throw Exception("Selected column " + name + " not found in source " + GetItemName());
        }
        result.Add(MetaColumnNames[k]);
    }
    return result;
}

void TSourceOptions::CheckColumns() {
    if (Columns.Empty()) return;
    // With no meta columns last is -1, so every index lies beyond.
    const int last = static_cast<int>(MetaColumnNames.Count()) - 1;
    for (const std::string& text : Columns) {
        int k = StrToInt(text);
        // One item: a position beyond its columns was never saved for it, and dropping the
        // selection would copy every column in its place.
        if (k > last && SetType == "SetType1To1")
            throw ESessionSettingError("Columns", "The source column " +
                                                      IntToStr(static_cast<int64_t>(k) + 1) +
                                                      " is named, but the source " + GetItemName() + " has " +
                                                      IntToStr(static_cast<int64_t>(last + 1)) +
                                                      " columns: name only columns of the source");
        // A position beyond the columns drops the whole selection, and PrepareConvert then selects
        // all. A negative index drops it only in a several-to-one set.
        if (k > last || (k < 0 && SetType == "SetTypeNTo1")) {
            Columns.Clear();
            return;
        }
    }
}

void TSourceOptions::UpdateColumnsBySelectedNames() {
    // With no names there is nothing to map from, and Columns stays as it is.
    if (SelectedColumnNames.Empty()) return;
    Columns.Clear();
    for (const std::string& name : SelectedColumnNames) Columns.Add(IntToStr(IndexOfMetaColumn(name)));
}

std::string TSourceOptions::GetUnselectedColumnsText() {
    if (SetType != "SetTypeNTo1" || Columns.Empty() || SelectedColumnNames.Empty()) return std::string();
    std::string list;
    // Own columns a, b, c with only a selected give ": b, c.".
    for (const std::string& name : OwnColumnNames())
        if (SelectedColumnNames.IndexOf(name) < 0) list += (list.empty() ? "" : ", ") + name;
    if (list.empty()) return std::string();
    return "Fields not copied (the columns map of the table does not take them): " + list + ".";
}

void TSourceOptions::SelectNTo1Item(int index) {
    Refresh();
    TNTo1SourceColumnsAdapter* a = NTo1ColumnsAdapter();
    a->Columns = &Columns;
    a->SelectedNames = &SelectedColumnNames;
    // Only the first item adapts to its names; every item then applies the selection through the
    // adapter.
    if (index == 0) a->Adapt(MetaColumnNames);
    a->MetaNames = &MetaColumnNames;
    a->Apply();
}

void TSourceOptions::SelectNToNItem() {
    // Without MapColumns each item starts unselected, which PrepareConvert turns into all its
    // columns.
    if (!MapColumns) ClearColumns();
    Refresh();
}

namespace {

// "Columns": the 1-based positions joined by "|"; 0 is a column the source lacks (a set of
// collections). An empty text keeps the selection.
void SaveColumns(const TSourceOptions& o, const TSessionKeyPlace& key) {
    std::string columns;
    for (size_t i = 0; i < o.Columns.Count(); ++i) {
        if (i) columns += "|";
        // Index 0 is written as 1 and -1 as 0.
        columns += IntToStr(static_cast<int64_t>(StrToInt(o.Columns[i])) + 1);
    }
    key.Write(columns);
}

void LoadColumns(TSourceOptions& o, const TSessionKeyPlace& key) {
    const std::string columns = key.Read();
    if (columns.empty()) return;
    TStringList parts;
    SplitText(columns, "|", parts);
    THashedStringList loaded;
    for (const std::string& p : parts) {
        // Positions range from 0 to the largest int; 0 loads as index -1.
        const int64_t position =
            SessionNumber(p, "Columns", key.FileName(), 0, std::numeric_limits<int>::max());
        // Written once each by the program; one source column twice would fill two columns.
        if (position > 0 && loaded.IndexOf(IntToStr(position - 1)) >= 0)
            throw ESessionSettingError("Columns",
                                       "The source column " + IntToStr(position) +
                                           " is named twice: one source column would be written into two "
                                           "columns. Name each source column once",
                                       key.FileName());
        loaded.Add(IntToStr(position - 1));
    }
    // Columns is replaced only when the key holds text.
    o.Columns.Assign(loaded);
}

bool SameColumns(const TSourceOptions& a, const TSourceOptions& b) {
    // Text comparison, so the same indexes in another order differ.
    return a.Columns.Text() == b.Columns.Text();
}

// "SelectedColumnNames": the names joined by "|" (escaped where a name holds the separator). An
// empty text keeps the names.
void SaveSelectedNames(const TSourceOptions& o, const TSessionKeyPlace& key) {
    key.Write(EncodeNameList(o.SelectedColumnNames, '|'));
}

void LoadSelectedNames(TSourceOptions& o, const TSessionKeyPlace& key) {
    const std::string names = key.Read();
    if (!names.empty()) DecodeNameList(names, '|', o.SelectedColumnNames);
}

bool SameSelectedNames(const TSourceOptions& a, const TSourceOptions& b) {
    return a.SelectedColumnNames.Text() == b.SelectedColumnNames.Text();
}

// MapColumns is read and written directly from the field, with false as its default.
constexpr TSessionKey<TSourceOptions> kSourceKeys[] = {
    {"Columns", SaveColumns, LoadColumns, SameColumns},
    {"SelectedColumnNames", SaveSelectedNames, LoadSelectedNames, SameSelectedNames},
    {"MapColumns", &TSourceOptions::MapColumns, false},
};
static_assert(SessionKeysComplete(kSourceKeys));

}  // namespace

std::span<const TSessionKey<TSourceOptions>> TSourceOptions::SessionKeys() { return kSourceKeys; }

std::string TSourceOptions::GetDescription() {
    return TDataConvertModel::GetDescription() + "\r\nSource:" + GetItemName();
}

}  // namespace quorlix
