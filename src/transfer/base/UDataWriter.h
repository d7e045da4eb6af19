#pragma once
// TDataWriter: the base of every target of a transfer. Calling order of one item:
//   NeedsSourceTableStruct -> InitBySourceTableStruct; (several-to-several runs) NeedsSourceSample ->
//   ReadSourceSample; GetFieldCount (never below the reader's); BeforeWork; per row NewRecord,
//   SetValue(i, value) (or SetNull(i), see TakesNullMarks) for every source column, Write; after
//   the last row Flush when IsBatchWrite, AfterWork; CloseOutput once when the session ends, also
//   after a failure. In a several-to-one run the items before the last end with Flush (whatever
//   the writer) instead of AfterWork.
//
// A failed Write of a batch writer is described by GetFailedRowsText, GetErrorsText and
// GetErrorCount; other writers' failures are described from the reader's current row.
// A writer is owned by the destination options that created it; the convert item only borrows it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/USampleValueUtil.h"

namespace quorlix {

class TStringList;
class TTableStruct;

// Flags of the source columns (bySource[i] for source column i) at the positions a writer puts
// their values: entry j of the result is the flag of the source column whose value goes to
// position j of count positions. mapping: empty (source column i goes to position i), or one
// entry per source column, its position as decimal text, -1 for a column not written.
std::vector<bool> FlagsAtPositions(const std::vector<bool>& bySource, const TStringList& mapping,
                                   size_t count);

// Rows Write took that the target has not confirmed yet: Held by the writer and not sent (they
// would not be in the target if the program ended now), Sent without a confirmed commit (the target
// may hold them or not).
struct TUnsettledRows {
    int64_t Held = 0;
    int64_t Sent = 0;
};

class TDataWriter {
public:
    TDataWriter() = default;
    virtual ~TDataWriter();
    TDataWriter(const TDataWriter&) = delete;
    TDataWriter& operator=(const TDataWriter&) = delete;

    // Copied from the reader by the convert item after the reader was opened; the base never reads
    // them.
    bool SourceRecordCountIsEstimate = false;
    int64_t SourceRecordCount = 0;

    // The target field names; the list stays owned by the writer.
    virtual TStringList& GetFieldNames() = 0;
    // Opens the target before the first row [nothing].
    virtual void BeforeWork();
    // Finishes after the last row [nothing].
    virtual void AfterWork();
    // Releases the output after the run, also after a failure [nothing].
    virtual void CloseOutput();
    // Starts a row: GetFieldCount empty values [nothing].
    virtual void NewRecord();
    // Stores the value of source column index in the current row; a writer with a column mapping
    // stores it at the mapped position and ignores columns mapped to -1 [nothing].
    virtual void SetValue(int index, const std::string& value);
    // SetValue from a view that stays valid during the call, for a writer that stores the value
    // without a copy of its own first [SetValue of a copy].
    virtual void SetValueView(int index, std::string_view value);
    // The writer tells a null of the source apart from an empty value (TDataReader::ValueIsNull).
    // Asked once per item, after the Set...SourceColumns calls and BeforeWork; while false, the
    // source is asked nothing per value and every value goes to SetValue [false].
    virtual bool TakesNullMarks() { return false; }
    // In place of SetValue for a value the source marks as its null, for a writer that
    // TakesNullMarks: the row's text of the column is the empty text, as SetValue would store it,
    // and the writer may write NULL where the column's empty value is another [SetValue of the
    // empty text].
    virtual void SetNull(int index) { SetValue(index, std::string()); }
    // Writes the current row; raises on failure [nothing].
    virtual void Write();
    // How many more rows may fail before the run stops (-1: no limit), told before each row, so
    // that a writer that sends rows ahead of their answers never writes a row the run would have
    // stopped before [nothing].
    virtual void SetFailureAllowance(int64_t rows) { (void)rows; }
    // Rows are written in groups, so a failure concerns a group [false].
    virtual bool IsBatchWrite();
    // Batch writers: the bad-row file's text for the failed group [empty].
    virtual std::string GetFailedRowsText();
    // Batch writers: the collected error lines of the failed group [empty].
    virtual std::string GetErrorsText();
    // Batch writers: rows the last failure concerns [0].
    virtual int64_t GetErrorCount();
    // Rows of the last failure whose commit got no answer (the connection to the target broke):
    // they are neither surely written nor surely failed, and not among GetErrorCount [0].
    virtual int64_t GetInDoubtCount();
    // Writes rows still pending in a batch; raises on failure [nothing].
    virtual void Flush();
    // Load types that look rows up by their key (Update, Delete): the rows written so far whose
    // statement found no row of the target (their key is not in it), counted once the row's write
    // is settled; -1 when the writer looks no rows up or cannot tell [-1].
    virtual int64_t GetUnmatchedCount() { return -1; }
    // The rows taken and not yet confirmed by the target [none]. Read between rows.
    virtual TUnsettledRows GetUnsettledRows() { return {}; }
    // Why the output takes no more rows (a file whose write failed, named in the text): the row
    // loop ends the item there instead of failing every later row. Empty while rows can go [empty].
    virtual std::string GetOutputFailure();
    // One line naming the target ("To Table: ...", "To File: ...") [empty].
    virtual std::string GetTargetText();
    // The writer wants the source table structure before the first row [true].
    virtual bool NeedsSourceTableStruct();
    // Takes field names and types from the source structure [nothing].
    virtual void InitBySourceTableStruct(TTableStruct& tableStruct);
    // The writer wants the source's sample rows [false].
    virtual bool NeedsSourceSample();
    // Detects formats from the sample rows [nothing].
    virtual void ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows);
    // [the count of GetFieldNames].
    virtual int GetFieldCount();
    // Entry i: source column i holds binary data, each value written as hexadecimal digits (see
    // TDataReader::IsBinaryColumn); told after the reader opened, before the first row of each
    // item (so also while a several-to-one writer is open) [nothing].
    virtual void SetBinarySourceColumns(const std::vector<bool>& columns) { (void)columns; }
    // Whether the source gives NULL as the text "null" (TDataReader::GivesNullAsText); told with
    // SetBinarySourceColumns [nothing].
    virtual void SetSourceNullAsText(bool nullAsText) { (void)nullAsText; }
    // Whether the source marks its nulls (TDataReader::MarksNulls); told with
    // SetBinarySourceColumns [nothing].
    virtual void SetSourceMarksNulls(bool marks) { (void)marks; }
    // Entry i: source column i holds dates of the source's own type (TDataReader::IsDateColumn),
    // which a column's date format does not read; told with SetBinarySourceColumns [nothing].
    virtual void SetDateSourceColumns(const std::vector<bool>& columns) { (void)columns; }
    // Entry i: source column i holds numbers (TDataReader::IsNumberColumn); told with the binary
    // columns [nothing].
    virtual void SetNumberSourceColumns(const std::vector<bool>& columns) { (void)columns; }

    // "DataWriter class " + class name + CR LF + " Desc: " + GetTargetText.
    std::string GetDescription();
    // The class name as logs show it; taken from the dynamic type.
    virtual std::string ClassName() const;
};

}  // namespace quorlix
