#pragma once
// TConvertItem: carries out the transfer of one source item to one destination item, one row at a
// time. A session owns one convert item for its whole run and points it at the options of each item
// in turn (the five option pointers, set before every item and never owned).
//
// Per item: Init -> StartConvert -> rows (HasRow, Next, ConvertOneRecord) -> Flush for batch
// writers -> EndConvert -> Close; CloseOutput once after the last item of the run. A row's values go
// to the writer's SetValue; to a writer that takes the source's null marks (asked once per item,
// TDataWriter::TakesNullMarks), a value the reader marks as its null (ValueIsNull) goes to SetNull.
//
// Row failures are recorded (ErrorType, ErrorMessage) before they are raised again for the row
// loop to count: a failure to move to a row (Next, "ErrorOnReadValue") sends nothing to the bad-row
// file, as there is no row to send; a value the reader cannot give (FilteredValue, "ErrorOnReadValue"
// too: a document with corrupt BSON), a value the writer refuses (the same) and a failed write
// ("ErrorOnWriteRecord") send the raw source row as the reader's GetValue gives it, or for batch
// writers the writer's own text. Every row starts with no failure recorded, so a failure is never
// described by the previous row's.
//
// Several-to-one runs fill one open target: the writer is opened (BeforeWork) by the first item that
// reaches StartConvert and finished (AfterWork) by the last item, or, when the last item never got
// that far, by Close of the last item or by CloseOutput at the end of the run. Each earlier item
// ends with the writer's Flush, which commits what the target holds of its rows, so that every
// row's failure is counted against the item it came from.
#include <cstdint>
#include <memory>
#include <string>

#include "transfer/base/UDataWriter.h"

namespace quorlix {

class TBadFileCreator;
class TConvertTypeOptions;
class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TDataReader;
class TDataWriter;
class TPartRowDataReader;

class TConvertItem {
public:
    TConvertItem();
    virtual ~TConvertItem();
    TConvertItem(const TConvertItem&) = delete;
    TConvertItem& operator=(const TConvertItem&) = delete;

    // Set by the session before each item; not owned.
    TConvertTypeOptions* ConvertTypeOptions = nullptr;
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;

    // The kind of the last row failure: "ErrorOnReadValue" or "ErrorOnWriteRecord"; empty while
    // the row in hand has none.
    std::string ErrorType;
    std::string ErrorMessage;
    // Several-to-one runs: all columns of each item go to the destination (decided on the first).
    bool MapAll = false;
    // The reader's column count, fixed by Init.
    int ColumnCount = 0;
    // The current reader and writer, borrowed from the options (or the row-range wrapper made here).
    TDataReader* Reader = nullptr;
    TDataWriter* Writer = nullptr;

    TBadFileCreator& BadFileCreator() const { return *OwnedBadFileCreator; }

    // The five option pointers at once.
    void SetOptions(TConvertTypeOptions* convertType, TSourceOptions* source, TDestOptions* dest,
                    TConvertRowsSelectOptions* rowsSelect, TConvertMiscOptions* misc);

    // Everything before the first row; raises on any failure.
    void Init();
    // Opens the writer and positions the reader.
    void StartConvert();
    bool HasRow();
    void Next();
    // Converts the row taken by the last Next.
    void ConvertOneRecord();
    void Flush();
    // Finishes the writer (several-to-one runs: on the last item only).
    void EndConvert();
    // The bad-row file, then the reader; a several-to-one writer left open by a failed last item is
    // finished here.
    void Close();
    // Finishes a several-to-one writer that is still open, then the writer's CloseOutput.
    void CloseOutput();

    // "Please see the Bad File: <name>." when rows went to the bad-row file in this item; when
    // some of them could not be kept there, how many and why instead. FlushBadFile first.
    std::string GetBadFileMessage();
    // How many of the item's failed rows are not in the bad-row file, and why; empty when none.
    std::string GetBadFileLossMessage();
    // Writes the failed rows handed to the bad-row file so far into it.
    void FlushBadFile();
    // The writer's output takes no more rows: why (see TDataWriter::GetOutputFailure).
    std::string GetOutputFailure();
    // False for a structure-only load (the session then skips the rows).
    bool NeedConvertData();

    // The reader's Open in the latest Init failed (the source went away or stopped answering at its
    // first command): the rows the source had been counted at then, -1 when no count was taken.
    bool ReaderOpenFailed = false;
    int64_t RowsAtOpenFailure = -1;

    int64_t GetErrorsToAllow();
    int64_t GetRecordCount();
    bool RecordCountIsEstimate();
    std::string GetPositionText();
    // The reader's rows after the row taken last; -1 when unknown.
    int64_t CountUnreadRows();
    // The fields of the item's rows that no column holds, as the reader names them
    // (TDataReader::GetUncopiedFieldsText); empty when the item's reader was never opened.
    std::string GetUncopiedFieldsText();
    std::string GetSourceText();
    bool IsBatchWrite();
    // Tells the writer how many more rows may fail before the run stops (-1: no limit).
    void SetWriteFailureAllowance(int64_t rows);
    int64_t GetWriteErrorCount();
    // The writer's rows in doubt of its last failure (see TDataWriter::GetInDoubtCount).
    int64_t GetWriteInDoubtCount();
    // The writer's rows that matched no row of the target so far (see TDataWriter::GetUnmatchedCount).
    int64_t GetWriteUnmatchedCount();
    // The writer's rows not yet confirmed by the target (see TUnsettledRows).
    TUnsettledRows GetWriteUnsettledRows();
    std::string GetTargetText();

    // Describes a failed finish of the writer (EndConvert): sends a batch writer's failed rows to the
    // bad-row file and returns the rows that surely failed (at least 1 unless some are in doubt);
    // inDoubt gets the rows whose commit got no answer.
    int64_t RecordFinishFailure(const std::string& message, int64_t& inDoubt);

private:
    void InitReaderWriterFor1To1();
    void InitReaderWriterForNTo1();
    void InitReaderWriterForNToN();
    // The source options' reader and the destination options' writer, each prepared first.
    void PrepareReaderAndWriter();
    void ConfigPartRows();
    void DoAfterDataReaderOpen();
    void CheckColumnCount();
    // The writer the destination chose for this item.
    TDataWriter* DestDataWriter() const;
    void FinishOpenNTo1Writer(const char* place);

    // Rows of the writer's last failure, as the bad-row file receives them.
    static int64_t FailedGroupRows(TDataWriter& writer);

    void RecordReadFailure();
    void RecordSetValueFailure(int index, const std::string& value);
    void RecordWriteFailure(bool batch);

    std::unique_ptr<TBadFileCreator> OwnedBadFileCreator;
    std::unique_ptr<TPartRowDataReader> PartRowReader;
    // The several-to-one writer opened by BeforeWork and not finished yet (not owned).
    TDataWriter* OpenNTo1Writer = nullptr;
    // Rows skipped by a row range, checked against the count once the reader is open.
    bool SkipCheckPending = false;
    // The bad-row file was started for the current item.
    bool BadFileStarted = false;
    // The current item's reader was opened (Init got that far).
    bool ReaderOpened = false;
    // A several-to-one run's destination was prepared by an item of this run.
    bool NTo1DestPrepared = false;
    // The value in hand in ConvertOneRecord; kept from row to row so that its memory is reused.
    std::string Value;
    // The current item's writer takes the source's null marks (TDataWriter::TakesNullMarks).
    bool WriterTakesNulls = false;
};

}  // namespace quorlix
