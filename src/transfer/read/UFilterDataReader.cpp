/*
 * Implements the pass-through reader: each method hands its call to Inner with the same arguments
 * and returns the inner result unchanged. A subclass therefore overrides only what it adapts and
 * inherits the forwarding for everything else.
 */
#include "transfer/read/UFilterDataReader.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

TFilterDataReader::TFilterDataReader(TDataReader* inner) : Inner(inner) {
    // The null check comes first because every forwarding method below dereferences Inner without
    // checking it again.
    if (!Inner) throw Exception(ClassName() + ": no inner reader");
}

int64_t TFilterDataReader::GetRecNo() { return Inner->GetRecNo(); }
std::string TFilterDataReader::GetPositionText() { return Inner->GetPositionText(); }
bool TFilterDataReader::HasFieldNames() { return Inner->HasFieldNames(); }

std::string TFilterDataReader::GetDescription() {
    return "FilterDataReader class " + ClassName() + "\r\n" + " " + Inner->GetDescription();
}

void TFilterDataReader::Open() { Inner->Open(); }
void TFilterDataReader::Close() { Inner->Close(); }
void TFilterDataReader::GotoIndex(int64_t index) { Inner->GotoIndex(index); }

// Positioning and row limits also go to the inner reader, so a start or end set through the filter
// applies to the real source.
void TFilterDataReader::OpenAt(int64_t index) { Inner->OpenAt(index); }

void TFilterDataReader::LimitRows(int64_t endRow) { Inner->LimitRows(endRow); }
bool TFilterDataReader::HasRow() { return Inner->HasRow(); }
void TFilterDataReader::Next() { Inner->Next(); }
std::string TFilterDataReader::GetFieldName(int index) { return Inner->GetFieldName(index); }
std::string TFilterDataReader::GetValue(int index) { return Inner->GetValue(index); }
std::string TFilterDataReader::FilteredValue(int index) { return Inner->FilteredValue(index); }
// The view comes from the inner reader, which may point it at its own storage rather than at
// buffer (TMongoReader's points into its row values). It lasts only as long as the inner reader's
// current row.
std::string_view TFilterDataReader::FilteredValueView(int index, std::string& buffer) {
    return Inner->FilteredValueView(index, buffer);
}
bool TFilterDataReader::ValueIsNull(int index) { return Inner->ValueIsNull(index); }
int64_t TFilterDataReader::GetRecordCount() { return Inner->GetRecordCount(); }
int TFilterDataReader::GetFieldCount() { return Inner->GetFieldCount(); }
std::string TFilterDataReader::GetSourceText() { return Inner->GetSourceText(); }
std::string TFilterDataReader::GetBadFileName() { return Inner->GetBadFileName(); }
int64_t TFilterDataReader::CountUnreadRows() { return Inner->CountUnreadRows(); }

std::string TFilterDataReader::GetUncopiedFieldsText() { return Inner->GetUncopiedFieldsText(); }
bool TFilterDataReader::IsBinaryColumn(int index) { return Inner->IsBinaryColumn(index); }
bool TFilterDataReader::GivesNullAsText() { return Inner->GivesNullAsText(); }
bool TFilterDataReader::MarksNulls() { return Inner->MarksNulls(); }
bool TFilterDataReader::IsDateColumn(int index) { return Inner->IsDateColumn(index); }
bool TFilterDataReader::IsNumberColumn(int index) { return Inner->IsNumberColumn(index); }

TDataReader* TFilterDataReader::GetInnermostReader() const {
    // Follows Inner while the reader is itself a filter. For example, a column filter over a
    // row-range filter over a database reader returns the database reader.
    TDataReader* reader = Inner;
    while (auto* filter = dynamic_cast<TFilterDataReader*>(reader)) reader = filter->Inner;
    return reader;
}

}  // namespace quorlix
