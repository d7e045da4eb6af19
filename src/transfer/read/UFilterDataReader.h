#pragma once
// TFilterDataReader: a reader that forwards every operation to an inner reader, the base of the
// readers that adapt a source without touching it (column selection, row range).
//
// Forwarded unchanged: GetRecNo, GetPositionText, HasFieldNames, Open, Close, GotoIndex, HasRow,
// Next, GetFieldName, GetValue, FilteredValue, FilteredValueView, ValueIsNull, GetRecordCount,
// GetFieldCount, GetSourceText, GetBadFileName, CountUnreadRows, GetUncopiedFieldsText,
// IsBinaryColumn, GivesNullAsText, MarksNulls, IsDateColumn, IsNumberColumn. A subclass that changes
// FilteredValue changes FilteredValueView the same way. OpenDefault, OpenFirst and OpenForPreview keep the
// base behaviour (they call this reader's Open, hence the inner Open) and so does RecordCountIsEstimate
// (false).
#include "transfer/base/UDataReader.h"

namespace quorlix {

class TFilterDataReader : public TDataReader {
public:
    // inner is not owned and must outlive the filter; it must not be null.
    explicit TFilterDataReader(TDataReader* inner);

    TDataReader* Inner;

    int64_t GetRecNo() override;
    std::string GetPositionText() override;
    bool HasFieldNames() override;
    // "FilterDataReader class " + class name + CR LF + " " + the inner reader's description.
    std::string GetDescription() override;
    void Open() override;
    void Close() override;
    void GotoIndex(int64_t index) override;
    void OpenAt(int64_t index) override;
    void LimitRows(int64_t endRow) override;
    bool HasRow() override;
    void Next() override;
    std::string GetFieldName(int index) override;
    std::string GetValue(int index) override;
    std::string FilteredValue(int index) override;
    std::string_view FilteredValueView(int index, std::string& buffer) override;
    bool ValueIsNull(int index) override;
    int64_t GetRecordCount() override;
    int GetFieldCount() override;
    std::string GetSourceText() override;
    std::string GetBadFileName() override;
    int64_t CountUnreadRows() override;
    std::string GetUncopiedFieldsText() override;
    bool IsBinaryColumn(int index) override;
    bool GivesNullAsText() override;
    bool MarksNulls() override;
    bool IsDateColumn(int index) override;
    bool IsNumberColumn(int index) override;

    // The inner reader, descending through any number of nested filters (the real source).
    TDataReader* GetInnermostReader() const;
};

}  // namespace quorlix
