#include "transfer/run/UConvertItem.h"

#include <algorithm>

#include "app/ULog.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataReader.h"
#include "transfer/base/UDataWriter.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/read/UPartRowDataReader.h"
#include "transfer/run/UBadFileCreator.h"

namespace quorlix {

namespace {

void Step(const std::string& text) { TLog::Global().Debug(text); }

}  // namespace

TConvertItem::TConvertItem() : OwnedBadFileCreator(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

void TConvertItem::SetOptions(TConvertTypeOptions* convertType, TSourceOptions* source, TDestOptions* dest,
                              TConvertRowsSelectOptions* rowsSelect, TConvertMiscOptions* misc) {
    ConvertTypeOptions = convertType;
    SourceOptions = source;
    DestOptions = dest;
    RowsSelectOptions = rowsSelect;
    MiscOptions = misc;
}

TDataWriter* TConvertItem::DestDataWriter() const { return DestOptions->DataWriter(); }

// ---- Init ----

void TConvertItem::Init() {
    Step("TConvertItem.Init");
    if (!ConvertTypeOptions || !SourceOptions || !DestOptions)
        throw Exception("TConvertItem.Init: the item has no source or destination options");
    Reader = nullptr;
    Writer = nullptr;
    PartRowReader.reset();
    BadFileStarted = false;
    ReaderOpened = false;
    ReaderOpenFailed = false;
    RowsAtOpenFailure = -1;
    if (ConvertTypeOptions->IsOneToOne())
        InitReaderWriterFor1To1();
    else if (ConvertTypeOptions->IsNToOne())
        InitReaderWriterForNTo1();
    else
        InitReaderWriterForNToN();
    if (!Reader) throw Exception("TConvertItem.Init: the source gave no reader");
    if (!Writer) throw Exception("TConvertItem.Init: the destination gave no writer");

    Step("ConfigDataReaderWithConvertRowsSelectOptions");
    ConfigPartRows();
    if (Writer->NeedsSourceTableStruct()) {
        Step("DataWriter.InitBySourceTableStruct");
        Writer->InitBySourceTableStruct(*SourceOptions->TableStruct());
    }
    if (ConvertTypeOptions->IsNToN() && Writer->NeedsSourceSample()) {
        Step("DataWriter.ReadSourceSample");
        Writer->ReadSourceSample(SourceOptions->MetaColumnNames, SourceOptions->SampleRows);
    }
    Step(SourceOptions->GetDescription());
    Step(DestOptions->GetDescription());
    Step(Reader->GetDescription());
    Step(Writer->GetDescription());

    Step("DataReader.Open");
    ReaderOpened = true;
    try {
        Reader->Open();
    } catch (...) {
        // None of the source's rows was read: its count, when one was taken, says how many.
        ReaderOpenFailed = true;
        try {
            if (!Reader->RecordCountIsEstimate())
                RowsAtOpenFailure = std::max<int64_t>(-1, Reader->GetRecordCount());
        } catch (const std::exception&) {
            RowsAtOpenFailure = -1;
        }
        throw;
    }
    Step("DoAfterDataReaderOpen");
    DoAfterDataReaderOpen();
    Step("BadFileCreator.StartCreate");
    OwnedBadFileCreator->ClearHasRows();
    ColumnCount = Reader->GetFieldCount();
}

void TConvertItem::InitReaderWriterFor1To1() {
    Step("TConvertItem.InitReaderWriterFor1To1");
    TLog::GetLogger("cmdline").Debug("SourceOptions.PrepareConvert");
    PrepareReaderAndWriter();
}

void TConvertItem::InitReaderWriterForNToN() {
    Step("TConvertItem.InitReaderWriterForNToN");
    PrepareReaderAndWriter();
}

void TConvertItem::PrepareReaderAndWriter() {
    Step("SourceOptions.PrepareConvert");
    SourceOptions->PrepareConvert();
    Step("SourceOptions.DataReader");
    Reader = SourceOptions->DataReader();
    Step("DestOptions.PrepareConvert");
    DestOptions->PrepareConvert();
    Step("DestOptions.DataWriter");
    Writer = DestDataWriter();
}

void TConvertItem::InitReaderWriterForNTo1() {
    Step("TConvertItem.InitReaderWriterForNTo1");
    if (DestOptions->IsFirstItem) NTo1DestPrepared = false;
    // The first item that reaches the destination prepares it, also when an earlier item failed
    // before it got there: the later items need the prepared target and its column pairing.
    const bool first = !NTo1DestPrepared;
    if (first) {
        DestOptions->IsFirstItem = true;
        MapAll = SourceOptions->SelectedColumnNames.Count() >= SourceOptions->MetaColumnNames.Count();
    }
    Step("SourceOptions.PrepareConvert");
    SourceOptions->PrepareConvert();
    if (MapAll) {
        Step("SourceOptions.SelectAllColumns");
        SourceOptions->SelectAllColumns();
    }
    Step("SourceOptions.DataReader");
    Reader = SourceOptions->DataReader();
    if (first) {
        Step("DestOptions.PrepareConvert");
        DestOptions->PrepareConvert();
    }
    if (MapAll) {
        Step("DestOptions.MapAllForNTo1");
        if (SourceOptions->HasColumnNames())
            DestOptions->MapAllForNTo1(SourceOptions->MetaColumnNames);
        else
            DestOptions->MapAllForNTo1(SourceOptions->DefaultColumnNames);
    } else if (SourceOptions->HasColumnNames()) {
        Step("DestOptions.AdjustForNTo1");
        DestOptions->AdjustForNTo1(SourceOptions->SelectedColumnNames);
    }
    Step("DestOptions.DataWriter");
    Writer = DestDataWriter();
    NTo1DestPrepared = true;
}

void TConvertItem::ConfigPartRows() {
    SkipCheckPending = false;
    if (!RowsSelectOptions || !RowsSelectOptions->LoadsPart()) return;
    // Before the writer starts: a range of no row must not let a Replace empty the table.
    RowsSelectOptions->CheckRange(std::string());
    const int64_t skip = RowsSelectOptions->SkipRows;
    const int64_t total = Reader->GetRecordCount();
    if (total > 0 && skip + 1 > total)
        throw Exception("Error: Skip rows (" + IntToStr(skip) + ") >= Total rows (" + IntToStr(total) + ")");
    // A source that knows its size only once it is open is checked then.
    SkipCheckPending = total <= 0;
    PartRowReader = std::make_unique<TPartRowDataReader>(Reader, skip + 1, RowsSelectOptions->LoadRows);
    Reader = PartRowReader.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
    if (SkipCheckPending && PartRowReader) {
        const int64_t skip = RowsSelectOptions->SkipRows;
        const int64_t total = PartRowReader->Inner->GetRecordCount();
        if (total > 0 && skip + 1 > total)
            throw Exception("Error: Skip rows (" + IntToStr(skip) + ") >= Total rows (" + IntToStr(total) +
                            ")");
    }
    OwnedBadFileCreator->StartCreate(Reader);
    BadFileStarted = true;
    CheckColumnCount();
    std::vector<bool> binary(static_cast<size_t>(std::max(Reader->GetFieldCount(), 0)));
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = Reader->IsBinaryColumn(static_cast<int>(i));
    Writer->SetBinarySourceColumns(binary);
    Writer->SetSourceNullAsText(Reader->GivesNullAsText());
    Writer->SetSourceMarksNulls(Reader->MarksNulls());
    std::vector<bool> dates(binary.size());
    for (size_t i = 0; i < dates.size(); ++i) dates[i] = Reader->IsDateColumn(static_cast<int>(i));
    Writer->SetDateSourceColumns(dates);
    std::vector<bool> numbers(binary.size());
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = Reader->IsNumberColumn(static_cast<int>(i));
    Writer->SetNumberSourceColumns(numbers);
    Writer->SourceRecordCountIsEstimate = Reader->RecordCountIsEstimate();
    Writer->SourceRecordCount = Reader->GetRecordCount();
}

void TConvertItem::CheckColumnCount() {
    const int readCount = Reader->GetFieldCount();
    const int writeCount = Writer->GetFieldCount();
    if (writeCount >= readCount) return;
    Step("SourceOptions.MetaColumnNames:");
    Step(SourceOptions->MetaColumnNames.Text());
    // Found before anything is written: a Replace must not empty the table for rows that cannot go.
    throw ESessionSettingError(
        DestOptions->FieldsKey,
        Format("The source has %d columns, but only %d destination columns are named for them: give each "
               "source column its destination column",
               readCount, writeCount) +
            (DestOptions->FieldsKey == "DestFields" ? ", or choose fewer source columns (Columns)" : ""));
}

// ---- rows ----

void TConvertItem::StartConvert() {
    Step("TConvertItem.StartConvert");
    if (DestOptions->PartOfNTo1) {
        // One open target for all items: opened once, by the first item that gets here.
        if (OpenNTo1Writer != Writer) {
            if (OpenNTo1Writer) FinishOpenNTo1Writer("StartConvert");
            Step("DataWriter.BeforeWork");
            Writer->BeforeWork();
            OpenNTo1Writer = Writer;
        }
    } else {
        Step("DataWriter.BeforeWork");
        Writer->BeforeWork();
    }
    // Asked of the open writer, which knows the target's columns by now.
    WriterTakesNulls = Writer->TakesNullMarks();
    Step("DataReader.GotoIndex");
    if (Reader->GetRecordCount() > 0) Reader->GotoIndex(0);
}

bool TConvertItem::HasRow() { return Reader->HasRow(); }

void TConvertItem::Next() {
    ErrorType.clear();
    ErrorMessage.clear();
    try {
        Reader->Next();
    } catch (const std::exception&) {
        RecordReadFailure();
        throw;
    }
}

void TConvertItem::ConvertOneRecord() {
    ErrorType.clear();
    ErrorMessage.clear();
    try {
        Writer->NewRecord();
    } catch (const std::exception&) {
        // No value reached the writer: the row as the source gave it is the failed one.
        RecordWriteFailure(false);
        OwnedBadFileCreator->WriteRow();
        throw;
    }
    std::string& value = Value;
    for (int i = 0; i < ColumnCount; ++i) {
        std::string_view view;
        bool null = false;
        try {
            view = Reader->FilteredValueView(i, value);
            null = WriterTakesNulls && Reader->ValueIsNull(i);
        } catch (const std::exception&) {
            Step("TConvertItem.ConvertOneRecord DataReader.FilteredValue(" + IntToStr(i) + ")");
            RecordReadFailure();
            // The row is failed, not lost: the file gets what the reader can give of it (or counts
            // it as lost when the reader cannot give that either).
            OwnedBadFileCreator->WriteRow();
            throw;
        }
        try {
            // A view of the reader's own value goes to the writer as it is: one copy, the writer's.
            if (null)
                Writer->SetNull(i);
            else if (view.data() == value.data() && view.size() == value.size())
                Writer->SetValue(i, value);
            else
                Writer->SetValueView(i, view);
        } catch (const std::exception&) {
            Step("TConvertItem.ConvertOneRecord DataWriter.SetValue(" + IntToStr(i) + ")");
            RecordSetValueFailure(i, std::string(view));
            OwnedBadFileCreator->WriteRow();
            throw;
        }
    }
    try {
        Writer->Write();
    } catch (const std::exception&) {
        const bool batch = Writer->IsBatchWrite();
        RecordWriteFailure(batch);
        if (batch)
            OwnedBadFileCreator->WriteText(Writer->GetFailedRowsText(), FailedGroupRows(*Writer));
        else
            OwnedBadFileCreator->WriteRow();
        throw;
    }
}

void TConvertItem::Flush() {
    ErrorType.clear();
    ErrorMessage.clear();
    try {
        Writer->Flush();
    } catch (const std::exception&) {
        RecordWriteFailure(Writer->IsBatchWrite());
        OwnedBadFileCreator->WriteText(Writer->GetFailedRowsText(), FailedGroupRows(*Writer));
        throw;
    }
}

void TConvertItem::EndConvert() {
    if (!DestOptions->PartOfNTo1 || DestOptions->IsLastItem) {
        Step("TConvertItem.EndConvert DataWriter.AfterWork");
        // A finish that fails leaves nothing open to finish again.
        if (DestOptions->PartOfNTo1) OpenNTo1Writer = nullptr;
        Writer->AfterWork();
    } else {
        // An earlier item of a several-to-one run: what the shared target still holds of this
        // item's rows (an open transaction) is committed now, so that a failure of that commit
        // is this item's and its rows reach this item's bad-row file, not a later item's.
        Step("TConvertItem.EndConvert DataWriter.Flush");
        Writer->Flush();
    }
    Step("TConvertItem.EndConvert Done");
}

int64_t TConvertItem::RecordFinishFailure(const std::string& message, int64_t& inDoubt) {
    ErrorType = "ErrorOnWriteRecord";
    ErrorMessage.clear();
    int64_t rows = 0;
    inDoubt = 0;
    if (Writer && Writer->IsBatchWrite()) {
        ErrorMessage = Writer->GetErrorsText();
        rows = Writer->GetErrorCount();
        inDoubt = Writer->GetInDoubtCount();
        const std::string text = Writer->GetFailedRowsText();
        if (!text.empty()) {
            try {
                OwnedBadFileCreator->WriteText(text, std::max<int64_t>(1, rows + inDoubt));
            } catch (const std::exception& e) {
                // The finish failure is the one to report; the file's own trouble goes to the log.
                TLog::Global().Debug(std::string("Write bad file error: ") + e.what());
            }
        }
    }
    if (ErrorMessage.empty()) ErrorMessage = message;
    return inDoubt > 0 ? rows : std::max<int64_t>(rows, 1);
}

void TConvertItem::Close() {
    // The shared target is finished first, so that rows its finish fails still reach the
    // bad-row file.
    if (DestOptions && DestOptions->PartOfNTo1 && DestOptions->IsLastItem && OpenNTo1Writer)
        FinishOpenNTo1Writer("Close");
    if (BadFileStarted) {
        OwnedBadFileCreator->Close();
        BadFileStarted = false;
    }
    if (Reader) Reader->Close();
}

void TConvertItem::FinishOpenNTo1Writer(const char* place) {
    TDataWriter* writer = OpenNTo1Writer;
    OpenNTo1Writer = nullptr;
    try {
        Step(std::string("TConvertItem.") + place + " DataWriter.AfterWork");
        writer->AfterWork();
    } catch (const std::exception& e) {
        // Called while the item's own failure is being handled: that one is reported, this is
        // logged beside it, and the rows the finish failed are kept where the bad-row file is open.
        TLog::Global().Error(std::string("TConvertItem.") + place +
                             ": finishing the target of the several-to-one run failed: " + e.what());
        if (writer->IsBatchWrite()) {
            const std::string text = writer->GetFailedRowsText();
            if (!text.empty() && BadFileStarted) {
                try {
                    OwnedBadFileCreator->WriteText(text, FailedGroupRows(*writer));
                } catch (const std::exception& badFile) {
                    TLog::Global().Debug(std::string("Write bad file error: ") + badFile.what());
                }
            } else if (!text.empty()) {
                TLog::Global().Error("Rows the target could not keep: " + text);
            }
        }
    }
}

void TConvertItem::CloseOutput() {
    OwnedBadFileCreator->EndRun();
    if (OpenNTo1Writer) {
        // The last item of a several-to-one run never reached its end: what the earlier items
        // wrote is committed now. A failure here is the run's to report.
        TDataWriter* writer = OpenNTo1Writer;
        OpenNTo1Writer = nullptr;
        Step("TConvertItem.CloseOutput DataWriter.AfterWork");
        try {
            writer->AfterWork();
        } catch (const std::exception&) {
            if (Writer) Writer->CloseOutput();
            throw;
        }
    }
    if (Writer) Writer->CloseOutput();
}

// ---- failures ----

void TConvertItem::RecordReadFailure() {
    ErrorType = "ErrorOnReadValue";
    ErrorMessage = "Read Data Error, at: " + Reader->GetPositionText();
}

void TConvertItem::RecordSetValueFailure(int index, const std::string& value) {
    ErrorType = "ErrorOnReadValue";
    ErrorMessage = "Set Value Error, at " + Reader->GetPositionText() + ", Col: " + IntToStr(index) + " [" +
                   Reader->GetFieldName(index) + "]" + ", Value: " + value;
}

void TConvertItem::RecordWriteFailure(bool batch) {
    ErrorType = "ErrorOnWriteRecord";
    if (batch) {
        ErrorMessage = Writer->GetErrorsText();
        return;
    }
    std::string text = "Write Data Error, at: " + Reader->GetPositionText() + "\r\n";
    for (int i = 0; i < ColumnCount; ++i) {
        std::string v;
        try {
            v = Trim(Reader->GetValue(i));
        } catch (const std::exception& e) {
            v = std::string("(") + e.what() + ")";
        }
        text += "Col: " + IntToStr(i) + "  Value: " + v +
                "  Length: " + IntToStr(static_cast<int64_t>(v.size())) + "\r\n";
    }
    ErrorMessage = text;
}

// ---- accessors ----

int64_t TConvertItem::FailedGroupRows(TDataWriter& writer) {
    // A failure always concerns at least the row in hand, as the row loop counts it.
    return std::max<int64_t>(1, writer.GetErrorCount() + writer.GetInDoubtCount());
}

void TConvertItem::FlushBadFile() {
    if (BadFileStarted) OwnedBadFileCreator->Flush();
}

std::string TConvertItem::GetBadFileLossMessage() {
    const TBadFileCreator& bad = *OwnedBadFileCreator;
    const int64_t lost = bad.LostRows();
    if (lost <= 0) return std::string();
    const int64_t kept = std::max<int64_t>(0, bad.SentRows() - lost);
    return "Failed rows could not be kept: " + IntToStr(lost) + " of the " + IntToStr(bad.SentRows()) +
           " failed rows are not in the bad-row file " + bad.FileName + " (" + bad.LossReason() + ")." +
           (kept > 0 ? " The file holds the other " + IntToStr(kept) + "." : std::string());
}

std::string TConvertItem::GetBadFileMessage() {
    if (std::string loss = GetBadFileLossMessage(); !loss.empty()) return loss;
    if (!OwnedBadFileCreator->HasRows) return std::string();
    return "Please see the Bad File: " + OwnedBadFileCreator->FileName + ".";
}

std::string TConvertItem::GetOutputFailure() { return Writer ? Writer->GetOutputFailure() : std::string(); }

bool TConvertItem::NeedConvertData() { return DestOptions ? DestOptions->NeedConvertData() : true; }

int64_t TConvertItem::GetErrorsToAllow() { return MiscOptions ? MiscOptions->ErrorsToAllow : 0; }

int64_t TConvertItem::GetRecordCount() { return Reader ? Reader->GetRecordCount() : 0; }

bool TConvertItem::RecordCountIsEstimate() { return Reader && Reader->RecordCountIsEstimate(); }

std::string TConvertItem::GetPositionText() { return Reader ? Reader->GetPositionText() : std::string(); }

int64_t TConvertItem::CountUnreadRows() { return Reader ? Reader->CountUnreadRows() : -1; }

std::string TConvertItem::GetUncopiedFieldsText() {
    return Reader && ReaderOpened ? Reader->GetUncopiedFieldsText() : std::string();
}

std::string TConvertItem::GetSourceText() { return Reader ? Reader->GetSourceText() : std::string(); }

void TConvertItem::SetWriteFailureAllowance(int64_t rows) {
    if (Writer) Writer->SetFailureAllowance(rows);
}

bool TConvertItem::IsBatchWrite() { return Writer && Writer->IsBatchWrite(); }

int64_t TConvertItem::GetWriteErrorCount() { return Writer ? Writer->GetErrorCount() : 0; }

int64_t TConvertItem::GetWriteInDoubtCount() { return Writer ? Writer->GetInDoubtCount() : 0; }

int64_t TConvertItem::GetWriteUnmatchedCount() { return Writer ? Writer->GetUnmatchedCount() : -1; }

TUnsettledRows TConvertItem::GetWriteUnsettledRows() {
    return Writer ? Writer->GetUnsettledRows() : TUnsettledRows();
}

std::string TConvertItem::GetTargetText() { return Writer ? Writer->GetTargetText() : std::string(); }

}  // namespace quorlix
