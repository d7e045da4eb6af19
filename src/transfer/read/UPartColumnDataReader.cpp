/*
 * Each column call on the filter goes through InnerColumn, which turns the exposed position into
 * the inner reader's position or -1 and checks it against the inner reader's field count at that
 * moment. Calls not overridden here fall to TFilterDataReader. The adapter keeps one such filter
 * alive at a time.
 */
#include "transfer/read/UPartColumnDataReader.h"

#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TPartColumnDataReader::TPartColumnDataReader(TDataReader* inner, const TStringList* columns)
    : TFilterDataReader(inner), Columns(columns) {
    // Checked here because every later call dereferences Columns without a test.
    if (!Columns) throw Exception("TPartColumnDataReader: no column selection");
}

int TPartColumnDataReader::GetFieldCount() { return static_cast<int>(Columns->Count()); }

int TPartColumnDataReader::InnerColumn(int index) {
    const int k = StrToInt((*Columns)[static_cast<size_t>(index)]);
    if (k == -1) return -1;
    const int count = Inner->GetFieldCount();
    // Example: the selection ["5"] over a 3-column source raises "Selected column 1 refers to
    // source column 6, but the source has 3 columns".
    if (k < 0 || k >= count)
        throw Exception(Format("Selected column %d refers to source column %d, but the source has %d columns",
                               index + 1, k + 1, count));
    return k;
}

std::string TPartColumnDataReader::GetFieldName(int index) {
    const int k = InnerColumn(index);
    return k < 0 ? std::string() : Inner->GetFieldName(k);
}

bool TPartColumnDataReader::GivesNullAsText() { return Inner->GivesNullAsText(); }

bool TPartColumnDataReader::IsDateColumn(int index) {
    const int k = InnerColumn(index);
    return k >= 0 && Inner->IsDateColumn(k);
}

bool TPartColumnDataReader::IsBinaryColumn(int index) {
    const int k = InnerColumn(index);
    return k >= 0 && Inner->IsBinaryColumn(k);
}

bool TPartColumnDataReader::IsNumberColumn(int index) {
    const int k = InnerColumn(index);
    return k >= 0 && Inner->IsNumberColumn(k);
}

std::string TPartColumnDataReader::GetValue(int index) {
    const int k = InnerColumn(index);
    return k < 0 ? std::string() : Inner->GetValue(k);
}

std::string TPartColumnDataReader::FilteredValue(int index) {
    const int k = InnerColumn(index);
    return k < 0 ? std::string() : Inner->FilteredValue(k);
}

std::string_view TPartColumnDataReader::FilteredValueView(int index, std::string& buffer) {
    const int k = InnerColumn(index);
    if (k >= 0) return Inner->FilteredValueView(k, buffer);
    // The returned view points into buffer, so it stays valid only while the caller leaves buffer
    // unchanged.
    buffer.clear();
    return buffer;
}

bool TPartColumnDataReader::ValueIsNull(int index) {
    const int k = InnerColumn(index);
    return k < 0 || Inner->ValueIsNull(k);
}

bool TPartColumnDataReader::RecordCountIsEstimate() { return Inner->RecordCountIsEstimate(); }

TPartColumnDataReaderAdapter::TPartColumnDataReaderAdapter() = default;
TPartColumnDataReaderAdapter::~TPartColumnDataReaderAdapter() = default;

TDataReader* TPartColumnDataReaderAdapter::Wrap(TDataReader* reader, const TStringList* columns) {
    // Resetting first destroys the earlier filter before the new one is built; any pointer an
    // earlier Wrap returned dangles from here on.
    LastReader.reset();
    LastReader = std::make_unique<TPartColumnDataReader>(reader, columns);
    return LastReader.get();
}

}  // namespace quorlix
