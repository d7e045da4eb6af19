#pragma once
// TLoaderExecutor: rows go through the bulk loader of the data-access layer (COPY, LOAD DATA,
// prepared inserts): each row becomes a record of typed values, and every 2000 rows the loader
// moves the collected records into the target table as one unit. A load that fails is replayed
// one record at a time so that only the bad rows fail; they are reported by an exception
// "Write error at index: ..." with their count, run numbers and values (see TDBWriteExecutor).
// Flush loads the records still held, so a failure of the last load is a row failure of the run.
// Date values are read by the column's date format; a column without one takes the format of its
// first value (TValueFitter::FitDateTime).
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UUniProvider.h"
#include "transfer/write/UDBWriteExecutor.h"
#include "transfer/write/URecordList.h"

namespace quorlix {

class TUniLoader;

class TLoaderExecutor : public TDBWriteExecutor {
public:
    TLoaderExecutor();
    ~TLoaderExecutor() override;

    std::unique_ptr<TUniLoader> Loader;

    void SetValue(int index, const std::string& value) override;
    void Flush() override;
    void Prepare() override;
    void Close() override;
    void WriteRow(int64_t rowNo) override;
    void SetQuery(TUniQuery* query) override;
    // The records held for the next load.
    TUnsettledRows UnsettledRows() const override { return {BufferedCount(), 0}; }

    void InitBuffer();
    // Records held for the next load.
    int64_t BufferedCount() const;

private:
    void LoadBuffer();
    void SetField(int index, const std::string& value);
    // The record being filled; it joins the loader's rows only when every value converted.
    TRow Current;
    // The source texts of the held records, for the bad-row file of a failed load.
    TRecordList Kept;
    std::string Bytes;  // a decoded binary value, kept for its buffer
};

}  // namespace quorlix
