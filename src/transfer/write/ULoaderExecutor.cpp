/*
 * Converts each row's source texts into typed values and hands them to the data-access loader in
 * groups. Prepare fixes the group size, the table name and the column list; WriteRow converts the
 * row into Current, appends it as a loader row and keeps its source texts in Kept under its run
 * number. Flush and Close both load whatever is still held. When a group load raises, LoadBuffer
 * replays each held record alone and raises one exception naming the run numbers that failed.
 */
#include "transfer/write/ULoaderExecutor.h"

#include <limits>

#include "app/UDBUtil.h"
#include "app/UDataStructUtil.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/dialect/UDBHelper.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniLoader.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {

TLoaderExecutor::TLoaderExecutor() : Loader(std::make_unique<TUniLoader>()) {}

TLoaderExecutor::~TLoaderExecutor() = default;

void TLoaderExecutor::SetQuery(TUniQuery* query) {
    Query = query;
    Loader->SetConnection(query->Connection());
}

int64_t TLoaderExecutor::BufferedCount() const { return static_cast<int64_t>(Loader->RowCount()); }

void TLoaderExecutor::Prepare() {
    // A fixed group size: WriteRow loads once the held count reaches it, so a single load carries
    // at most 2000 records.
    BatchSize = 2000;
    SqlCreator->Prepare();
    Loader->TableName = SqlCreator->GetFullTableName();
    InitBuffer();
}

void TLoaderExecutor::InitBuffer() {
    // Loader rows, columns and Kept are emptied together, so loader row i and Kept entry i always
    // describe the same record.
    Loader->ClearRows();
    Loader->Columns().clear();
    Kept.Reset();
    for (size_t i = 0; i < FieldNames->Count(); ++i) {
        TLoaderColumn column;
        column.Name = SqlCreator->GetServerName((*FieldNames)[i]);
        column.DataType = SqlCreator->GetFieldType(static_cast<int>(i));
        if (column.DataType == ftString || column.DataType == ftWideString) {
            const std::string line = SqlCreator->GetFieldDBTypeLine(static_cast<int>(i));
            // A size is read only when the type line has both parentheses; size text that is not a
            // number gives 0.
            if (line.find('(') != std::string::npos && line.find(')') != std::string::npos)
                column.Size = StrToIntDef(Trim(TextBetween(line, "(", ")")), 0);
        }
        column.Bits = SqlCreator->Fitter().Column(static_cast<int>(i)).Capacity.Bits;
        Loader->Columns().push_back(column);
    }
    // One value per selected field, in the same order as the loader's columns.
    Current.assign(FieldNames->Count(), TDBValue());
    ReadColumnTexts();
}

void TLoaderExecutor::SetValue(int index, const std::string& value) {
    const std::string& column = (*FieldNames)[static_cast<size_t>(index)];
    try {
        SetField(index, value);
    } catch (const Exception& e) {
        throw Exception("TLoaderExecutor.SetValue " + column + "\r\n" + e.Message());
    }
}

void TLoaderExecutor::SetField(int index, const std::string& value) {
    TDBValue& f = Current[static_cast<size_t>(index)];
    f.Clear();
    const TFieldType t = Loader->Columns()[static_cast<size_t>(index)].DataType;
    TValueFitter& fit = SqlCreator->Fitter();
    // A null returns with the value already cleared, so the loader receives NULL for it.
    if (fit.IsNull(index, value, IsMarkedNull(static_cast<size_t>(index)))) return;
    if (!IsBlobFieldType(t)) CheckNul(static_cast<size_t>(index), value);
    if (fit.TakeBytes(index, value, Bytes)) return f.SetBytes(Bytes);
    if (bool isInteger = false; fit.TakesNumber(index, value, isInteger)) {
        // A column that takes each value as it is: the number as a number.
        const TTakenNumber n = ReadTakenNumber(value, isInteger);
        return n.IsInteger ? f.SetInteger(n.Integer) : f.SetFloat(n.Double);
    }
    if (IsLobFieldType(t)) {
        fit.CheckText(index, value);
        return f.SetText(value);
    }
    if (t == ftBoolean) {
        bool b = false;
        // When FitBoolean answers false, the value stays cleared and goes as NULL.
        if (fit.FitBoolean(index, value, b)) f.SetBoolean(b);
        return;
    }
    const bool integer = IsInt32FieldType(t);
    if (IsNumberColumnFieldType(t)) {
        // An exact decimal goes as its number text: a double would round its digits.
        const TNumberValue number = fit.FitNumberValue(index, value, t == ftFMTBcd ? "SQL" : "DB",
                                                       IsMarkedNull(static_cast<size_t>(index)));
        if (number.Kind == TNumberValue::Null) return;
        const std::string& v = number.Text;
        // A NaN of the source is a number, never a NULL: stored where the target has it.
        if (number.Kind == TNumberValue::NonFinite) {
            if (integer) throw EConvertError("\"" + value + "\" is not a valid integer");
            return f.SetFloat(v == "NaN"        ? std::numeric_limits<double>::quiet_NaN()
                              : v == "Infinity" ? std::numeric_limits<double>::infinity()
                                                : -std::numeric_limits<double>::infinity());
        }
        if (t == ftFMTBcd) return f.SetText(v);
        // A column of bits: the digits, which the server reads as the number (TLoaderColumn::Bits).
        if (fit.Column(index).Capacity.Bits) return f.SetText(std::to_string(BitsNumber(v, value)));
        int64_t i64 = 0;
        // 64-bit integers stay exact; only fractional numbers become floating-point values.
        if ((integer || t == ftLargeint) && TryStrToInt64(v, i64)) return f.SetInteger(i64);
        double d = 0;
        // A kind whose integer columns keep any number gets a fraction as it is.
        if ((!integer || (SqlCreator->DBHelper && SqlCreator->DBHelper->NumberColumnsKeepAnyNumber())) &&
            TryReadFloat(v, d))
            return f.SetFloat(d);
        throw EConvertError("\"" + value + "\" is not a valid " +
                            std::string(integer ? "integer" : "number"));
    }
    if (!IsDateTimeFieldType(t)) {
        fit.CheckText(index, value);
        return f.SetText(value);
    }
    // A span of time beyond a day's clock goes as the text the other write methods bind.
    if (fit.Column(index).Capacity.TimeSpan) {
        std::string text;
        if (fit.FitDateValue(index, value, text)) f.SetText(text);
        return;
    }
    TDateTime stamp = 0;
    if (fit.FitDateTime(index, value, stamp)) f.SetDateTime(stamp);
}

void TLoaderExecutor::WriteRow(int64_t rowNo) {
    RowNo = rowNo;
    ClearFailure();
    // Every column starts the row as NULL, so nothing carries over from the previous row.
    for (TDBValue& v : Current) v.Clear();
    try {
        SetValues();
    } catch (const Exception& e) {
        // Nothing has reached the loader yet, so only this row fails and the held records are
        // untouched.
        FailCurrentRow(e, "");
        throw;
    }
    Loader->NewRow();
    for (size_t c = 0; c < Current.size(); ++c) Loader->SetValue(c, Current[c]);
    // Kept is filled in the same order as the loader's rows; the replay depends on that to map
    // record i to its run number.
    Kept.Add(*Values, rowNo);
    // The load runs inside the call for the row that fills the group, so this call's exception can
    // name earlier rows.
    if (BufferedCount() >= BatchSize) LoadBuffer();
}

void TLoaderExecutor::Flush() {
    ClearFailure();
    LoadBuffer();
}

void TLoaderExecutor::Close() {
    ClearFailure();
    LoadBuffer();
}

void TLoaderExecutor::LoadBuffer() {
    if (BufferedCount() == 0) return;
    try {
        Loader->Load();
        Kept.Reset();
        return;
    } catch (const Exception& e) {
        TLog::Global().Debug("TLoaderExecutor.Load \r\n" + e.Message());
    }
    // The load wrote nothing: each record goes again on its own.
    std::vector<TRow> rows;
    rows.reserve(Loader->RowCount());
    // The rows are copied out first because the replay reuses the loader one record at a time.
    for (size_t i = 0; i < Loader->RowCount(); ++i) rows.push_back(Loader->Row(i));
    ClearFailure();
    // Marks the failure as a group's, even when only one record of it fails.
    GroupFailed = true;
    std::string numbers, notWritten;
    for (size_t i = 0; i < rows.size(); ++i) {
        Loader->ClearRows();
        Loader->NewRow();
        for (size_t c = 0; c < rows[i].size(); ++c) Loader->SetValue(c, rows[i][c]);
        try {
            Loader->Load();
        } catch (const Exception& e) {
            // Index i of the replay is index i of Kept, because both were filled in the same
            // order.
            const int64_t n = Kept.RowNo(static_cast<int64_t>(i));
            ++FailedCount;
            FailedRowNos.push_back(n);
            FailedRowsText += QuotedCommaList(Kept.Get(static_cast<int64_t>(i))) + "\r\n";
            LogWriteError(e, "", n);
            numbers += " " + IntToStr(n);
        }
        // The limit is checked after every record, including one that loaded.
        if (PassesErrorLimit()) {
            // The run stops at this row: the rest of the load is not tried.
            std::vector<int64_t> rowNos;
            std::vector<std::string> rowTexts;
            for (size_t k = i + 1; k < rows.size(); ++k) {
                rowNos.push_back(Kept.RowNo(static_cast<int64_t>(k)));
                rowTexts.push_back(QuotedCommaList(Kept.Get(static_cast<int64_t>(k))));
            }
            if (!rowNos.empty()) notWritten = RecordPastErrorLimit(rowNos, rowTexts);
            break;
        }
    }
    // The loader and Kept end up empty whatever happened, so the next WriteRow starts a new group.
    // If every record loads on its own, nothing is raised and the group's error is only logged.
    Loader->ClearRows();
    Kept.Reset();
    // Example: if records with run numbers 5 and 9 fail, numbers is " 5 9".
    if (!numbers.empty())
        throw Exception(ReplayErrorText(numbers) + (notWritten.empty() ? std::string() : "; " + notWritten));
}

}  // namespace quorlix
