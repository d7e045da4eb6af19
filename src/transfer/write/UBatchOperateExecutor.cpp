/*
 * Writes rows through array-bound insert parameters. Prepare sets the array SQL and one parameter
 * per column. WriteRow keeps each row in RecordList and puts its values in that row's array slot,
 * and a batch runs once it reaches BatchSize rows or kBatchBytes. A failed batch is rolled back
 * when it ran in a transaction, and its rows are replayed one at a time through a one-by-one
 * executor on a separate query, so each failing row is recorded alone. A failure that marks the
 * target unusable instead reports every row as refused. Flush runs the rows still waiting.
 */
#include "transfer/write/UBatchOperateExecutor.h"

#include "app/UDBUtil.h"
#include "app/UDataStructUtil.h"
#include "app/ULog.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDialectTraits.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/write/UOneByOneExecutor.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {

// Weighs the columns: a date/time column counts 2, a LOB 5 and any other 1. The result is the size
// of the first band whose limit the weight is below. Ten plain columns, three dates and one LOB
// weigh 21, which is under 25, so 800 rows. A weight of 50 or more gives 100.
int64_t CalcBatchSizeOf(const std::vector<TFieldType>& fieldTypes) {
    int weight = 0;
    for (TFieldType t : fieldTypes) weight += IsDateTimeFieldType(t) ? 2 : IsLobFieldType(t) ? 5 : 1;
    struct TRow {
        int Below;
        int64_t Size;
    };
    static constexpr TRow kSizes[] = {{20, 1000}, {25, 800}, {30, 600}, {35, 500},
                                      {40, 400},  {45, 300}, {50, 200}};
    for (const TRow& row : kSizes)
        if (weight < row.Below) return row.Size;
    return 100;
}

TBatchOperateExecutor::TBatchOperateExecutor()
    : ReplayQuery(std::make_unique<TUniQuery>()), OneByOne(std::make_unique<TOneByOneExecutor>()) {
    ReplayQuery->Options.RefuseValueWarnings = true;
}

TBatchOperateExecutor::~TBatchOperateExecutor() = default;

// The order matters. Parameters exist only after SetSQL with ParamCheck set, InitParams then finds
// and types them, and the batch size derived from those types sizes the parameter arrays. The
// replay executor shares SqlCreator and FieldNames but uses its own query on the same connection.
void TBatchOperateExecutor::Prepare() {
    const TDialectTraits* kind = DialectTraitsOf(Query->Connection()->ProviderName);
    // An unknown provider has no traits, so it leaves InTransaction false.
    InTransaction = kind && kind->ArrayBatchesInTransaction;
    ReadUseUnicode();
    Query->ParamCheck = true;
    Query->SetSQL(SqlCreator->GetArrayInsertSql());
    InitParams();
    ReadColumnTexts();
    CalcBatchSize();
    Query->Params().SetArraySize(static_cast<size_t>(BatchSize));
    ReplayQuery->SetConnection(Query->Connection());
    OneByOne->SqlCreator = SqlCreator;
    OneByOne->FieldNames = FieldNames;
    OneByOne->SetQuery(ReplayQuery.get());
    // Starting empty, the first row takes array position 0.
    RecordList.Reset();
}

// Each column's parameter is found by the creator's parameter name. A column whose name has no
// parameter keeps a null entry, which SetElement skips. 32-bit integer columns bind as integers,
// other number and date/time columns bind as strings, and the rest bind with their own field type.
void TBatchOperateExecutor::InitParams() {
    const size_t n = FieldNames->Count();
    FieldTypes.assign(n, ftUnknown);
    Params.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        const TFieldType t = SqlCreator->GetFieldType(static_cast<int>(i));
        FieldTypes[i] = t;
        TParam* p = Query->FindParam(SqlCreator->GetParamName(static_cast<int>(i)));
        Params[i] = p;
        if (!p) continue;
        if (IsInt32FieldType(t))
            p->DataType = ftInteger;
        else if (IsNumberColumnFieldType(t) || IsDateTimeFieldType(t))
            p->DataType = ftString;
        else
            p->DataType = t;
        p->ParamType = ptInput;
    }
}

void TBatchOperateExecutor::CalcBatchSize() { BatchSize = CalcBatchSizeOf(FieldTypes); }

// The row joins RecordList before SetValues, so the array position SetElement derives (Count - 1)
// is this row's. The batch runs when the count reaches BatchSize or the held bytes reach
// kBatchBytes.
void TBatchOperateExecutor::WriteRow(int64_t rowNo) {
    RowNo = rowNo;
    ClearFailure();
    RecordList.Add(*Values, rowNo, Nulls);
    try {
        SetValues();
    } catch (const Exception& e) {
        // The row never joins the batch: its array position is taken by the next row.
        RecordList.DropLast();
        FailCurrentRow(e, "");
        throw;
    }
    if (RecordList.Count() >= BatchSize || RecordList.Bytes() >= kBatchBytes)
        ExecureBatch(RecordList.Count());
}

void TBatchOperateExecutor::Flush() {
    ClearFailure();
    // Only a partial batch that is still waiting is run.
    if (RecordList.Count() > 0) ExecureBatch(RecordList.Count());
}

void TBatchOperateExecutor::SetValue(int index, const std::string& value) {
    const std::string& column = (*FieldNames)[static_cast<size_t>(index)];
    try {
        SetElement(index, value);
    } catch (const Exception& e) {
        // The column name comes first, and the original message follows on a new line.
        throw Exception("TBatchOperateExecutor.SetValue " + column + "\r\n" + e.Message());
    }
}

void TBatchOperateExecutor::SetElement(int index, const std::string& value) {
    TParam* p = Params[static_cast<size_t>(index)];
    if (!p) return;
    // The row's position in the parameter arrays.
    const size_t r = static_cast<size_t>(RecordList.Count() - 1);
    TParamValue& e = p->Items(r);
    // Clearing first means a NULL or skipped value never leaves in this slot the value of an
    // earlier batch's row.
    e.Clear();
    const TFieldType t = FieldTypes[static_cast<size_t>(index)];
    TValueFitter& fit = SqlCreator->Fitter();
    // A value the fitter takes as NULL, including one marked NULL, leaves the slot cleared.
    if (fit.IsNull(index, value, IsMarkedNull(static_cast<size_t>(index)))) return;
    // Blob values may hold NUL bytes, so only non-blob values are checked for them.
    if (!IsBlobFieldType(t)) CheckNul(static_cast<size_t>(index), value);
    auto asText = [&]() {
        fit.CheckText(index, value);
        if (IsUnicodeColumn(static_cast<size_t>(index)))
            e.SetAsWideString(value);
        else
            e.SetAsString(value);
    };
    // The tries run in this order: raw bytes, then a number the column takes as is, then by field
    // type (LOB as text, boolean, number, other non-date types as text, and date last).
    if (fit.TakeBytes(index, value, Bytes)) return e.SetAsBytes(Bytes);
    if (bool isInteger = false; fit.TakesNumber(index, value, isInteger)) {
        // A column that takes each value as it is: the number as a number.
        const TTakenNumber n = ReadTakenNumber(value, isInteger);
        return n.IsInteger ? e.SetAsLargeInt(n.Integer) : e.SetAsFloat(n.Double);
    }
    if (IsLobFieldType(t)) return asText();
    if (t == ftBoolean) {
        bool b = false;
        // A text the fitter cannot read as a boolean leaves the slot cleared.
        if (fit.FitBoolean(index, value, b)) e.SetAsBoolean(b);
        return;
    }
    if (IsNumberColumnFieldType(t)) {
        // A NaN of the source is a number, never a NULL: stored where the target has it.
        const TNumberValue number =
            fit.FitNumberValue(index, value, "DB", IsMarkedNull(static_cast<size_t>(index)));
        if (number.Kind == TNumberValue::Null) return;
        const std::string& n = number.Text;
        if (number.Kind == TNumberValue::NonFinite) return e.SetAsString(n);
        // A column of bits reads a text as its bytes: the number goes as the bytes of its bits.
        if (fit.Column(index).Capacity.Bits) return e.SetAsBytes(BitsBytes(n, value));
        // A 32-bit integer text binds as an integer and a wider one as a 64-bit integer:
        // "3000000000" goes as a large int. A text that fits neither goes on to the checks below.
        if (IsInt32FieldType(t)) {
            int i32 = 0;
            int64_t i64 = 0;
            if (TryStrToInt(n, i32)) return e.SetAsInteger(i32);
            if (TryStrToInt64(n, i64)) return e.SetAsLargeInt(i64);
        }
        // A number the column's type may not take is the server's to refuse; no number at all fails
        // the row instead of becoming NULL.
        double d = 0;
        if (!IsNumberLiteral(n) && !TryReadFloat(n, d))
            throw EConvertError("\"" + value + "\" is not a valid number");
        // The double itself where the server's reading of its text would round some (SQLite).
        bool isInteger = false;
        // This applies only to ftFloat columns whose dialect helper says it does not read number
        // texts exactly, and only to exact non-integer texts such as "0.1". Integers and every
        // other case go as text.
        if (t == ftFloat && SqlCreator->DBHelper && !SqlCreator->DBHelper->ReadsNumberTextsExactly() &&
            IsExactNumberText(n, isInteger) && !isInteger)
            return e.SetAsFloat(ReadTakenNumber(n, false).Double);
        return e.SetAsString(n);
    }
    if (!IsDateTimeFieldType(t)) return asText();
    // A date the fitter cannot fit leaves the slot cleared. DateText is a member buffer that each
    // call reuses.
    if (fit.FitDateValue(index, value, DateText)) e.SetAsString(DateText);
}

void TBatchOperateExecutor::ExecureBatch(int64_t count) {
    TUniConnection* connection = Query->Connection();
    bool failed = false;
    try {
        if (UsesTransaction()) connection->StartTransaction();
        // Runs the first count array positions, starting at position 0.
        Query->Execute(static_cast<size_t>(count), 0);
        if (UsesTransaction()) connection->Commit();
    } catch (const Exception& e) {
        TLog::Global().Debug("TBatchOperateExecutor.ExecureBatch \r\n" + e.Message() + Query->SQL());
        failed = true;
        if (NoteTargetUnusable(e)) {
            // Every row would fail alone the same way: none is replayed.
            try {
                // A rollback error is only logged, so it never replaces the refusal message.
                if (UsesTransaction() && connection->InTransaction()) connection->Rollback();
            } catch (const Exception& rollback) {
                TLog::Global().Debug("TBatchOperateExecutor rollback: " + rollback.Message());
            }
            ClearFailure();
            std::vector<int64_t> rowNos;
            std::vector<std::string> rowTexts;
            for (int64_t i = 0; i < RecordList.Count(); ++i) {
                rowNos.push_back(RecordList.RowNo(i));
                rowTexts.push_back(QuotedCommaList(RecordList.Get(i)));
            }
            // Every row of the batch, with its values, goes into one refusal text. The list is
            // emptied before the throw so that the next batch starts at position 0.
            const std::string text = RecordRefusedByTarget(rowNos, rowTexts, e.Message(), Query->SQL());
            RecordList.Reset();
            throw Exception(text);
        }
    }
    std::string remembered;
    if (failed) {
        try {
            if (UsesTransaction() && connection->InTransaction()) connection->Rollback();
            TLog::Global().Debug("TBatchOperateExecutor.ExecureBatch RunOneByOne");
            RunOneByOne();
        } catch (const Exception& e) {
            // When the replay has already recorded failed rows, its own message is the one kept.
            remembered = e.Message();
            if (FailedCount == 0) {
                // The replay could not run: every row of the batch is reported failed.
                ClearFailure();
                GroupFailed = true;
                std::string numbers;
                for (int64_t i = 0; i < RecordList.Count(); ++i) RecordFailedRow(i, e, numbers);
                remembered = ReplayErrorText(numbers);
            }
        }
    }
    // The reset comes before any rethrow, so a failed batch's rows are never sent again in the
    // next batch.
    RecordList.Reset();
    if (!remembered.empty()) throw Exception(remembered);
}

// i is a RecordList position and is turned into its source row number. Each call appends " n" to
// numbers, so rows 7 and 9 give " 7 9".
void TBatchOperateExecutor::RecordFailedRow(int64_t i, const std::exception& error, std::string& numbers) {
    const int64_t n = RecordList.RowNo(i);
    ++FailedCount;
    FailedRowNos.push_back(n);
    FailedRowsText += QuotedCommaList(RecordList.Get(i)) + "\r\n";
    LogWriteError(error, "", n);
    numbers += " " + IntToStr(n);
}

// Each RecordList row is replayed with its list position as the row number. The replay's failures
// therefore name positions, which RecordFailedRow maps back to source rows.
void TBatchOperateExecutor::RunOneByOne() {
    ClearFailure();
    GroupFailed = true;
    std::string numbers, notWritten;
    OneByOne->Prepare();
    // Failures the replay executor reports as a group (a failed commit) name replay positions.
    auto recordReplayFailure = [&](const Exception& e, int64_t i) {
        if (OneByOne->GroupFailed) {
            // Each row with the message it failed with when it ran again, where it has one.
            for (int64_t position : OneByOne->FailedRowNos) {
                const auto own = OneByOne->RowMessages.find(position);
                if (own == OneByOne->RowMessages.end())
                    RecordFailedRow(position, e, numbers);
                else
                    RecordFailedRow(position, Exception(own->second), numbers);
            }
        } else {
            RecordFailedRow(i, e, numbers);
        }
    };
    for (int64_t i = 0; i < RecordList.Count(); ++i) {
        OneByOne->Values = &RecordList.Get(i);
        OneByOne->Nulls = &RecordList.Nulls(i);
        try {
            OneByOne->WriteRow(i);
        } catch (const Exception& e) {
            recordReplayFailure(e, i);
        }
        // The limit is checked after every row, whether it was written or failed.
        if (PassesErrorLimit()) {
            // The run stops at this row: the rest of the batch is not tried.
            std::vector<int64_t> rowNos;
            std::vector<std::string> rowTexts;
            for (int64_t k = i + 1; k < RecordList.Count(); ++k) {
                rowNos.push_back(RecordList.RowNo(k));
                rowTexts.push_back(QuotedCommaList(RecordList.Get(k)));
            }
            // Only the rows after the current one are listed; when it was the last row there is
            // nothing to report.
            if (!rowNos.empty()) notWritten = RecordPastErrorLimit(rowNos, rowTexts);
            break;
        }
    }
    // A Close failure counts only when the replay reports it as a group failure, and otherwise it
    // propagates. In that case only the group branch runs, so the -1 position is never used.
    try {
        OneByOne->Close();
    } catch (const Exception& e) {
        if (!OneByOne->GroupFailed) throw;
        recordReplayFailure(e, -1);
    }
    // The text names the failed rows and, after "; ", the rows left unwritten by the error limit.
    if (!numbers.empty())
        throw Exception(ReplayErrorText(numbers) + (notWritten.empty() ? std::string() : "; " + notWritten));
}

}  // namespace quorlix
