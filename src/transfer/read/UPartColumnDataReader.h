#pragma once
// TPartColumnDataReader: exposes only the selected columns of an inner reader, in the selected
// order. TPartColumnDataReaderAdapter owns the filter that the source options put in front of their
// reader.
//
// Columns holds one decimal text per exposed column: the index of that column in the inner reader,
// or -1 for a selected column the inner reader does not have; such a column has an empty name and
// always yields empty text. An index text is read on every access (nothing is cached), so the
// filter follows changes of the selection list.
#include <memory>

#include "transfer/read/UFilterDataReader.h"

namespace quorlix {

class TStringList;

class TPartColumnDataReader : public TFilterDataReader {
public:
    // columns is not owned (the source options' column selection) and must outlive the filter.
    TPartColumnDataReader(TDataReader* inner, const TStringList* columns);

    const TStringList* Columns;

    // The number of selected columns.
    int GetFieldCount() override;
    // For exposed column i: empty for index -1, else the inner reader's answer for its column.
    // An index text that is no integer raises the conversion error; an index that the inner reader
    // does not have (the selection is older than the source's columns) raises an Exception naming
    // both positions.
    std::string GetFieldName(int index) override;
    std::string GetValue(int index) override;
    bool IsBinaryColumn(int index) override;
    bool GivesNullAsText() override;
    bool IsDateColumn(int index) override;
    bool IsNumberColumn(int index) override;
    std::string FilteredValue(int index) override;
    std::string_view FilteredValueView(int index, std::string& buffer) override;
    // A column the inner reader does not have is missing from every row: a null.
    bool ValueIsNull(int index) override;
    // The inner reader's.
    bool RecordCountIsEstimate() override;

private:
    // The inner column of exposed column index; -1 for a missing column.
    int InnerColumn(int index);
};

class TPartColumnDataReaderAdapter {
public:
    TPartColumnDataReaderAdapter();
    ~TPartColumnDataReaderAdapter();
    TPartColumnDataReaderAdapter(const TPartColumnDataReaderAdapter&) = delete;
    TPartColumnDataReaderAdapter& operator=(const TPartColumnDataReaderAdapter&) = delete;

    // A new column filter over reader (the one made before is freed first); the adapter owns it.
    // reader and columns are not owned and must outlive the filter.
    TDataReader* Wrap(TDataReader* reader, const TStringList* columns);
    // The filter made last (owned); null before the first Wrap.
    TPartColumnDataReader* Reader() const { return LastReader.get(); }

private:
    std::unique_ptr<TPartColumnDataReader> LastReader;
};

}  // namespace quorlix
