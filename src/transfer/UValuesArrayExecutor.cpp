/*
 * Writes rows as one multi-row INSERT per batch. Prepare splits the creator's INSERT into a Head,
 * written once per batch, and a row template. WriteRow fills that template into Collected and
 * records where each row starts and its run number. RunBatchSql executes Head plus the collected
 * rows when BatchSize rows have gathered, or at Flush. When the batch statement fails, RunOneByOne
 * replays each row on ReplayQuery so that only the bad rows fail. A lost connection stops any
 * replay, and the rows are recorded as in doubt or lost. Prepare must run before WriteRow.
 */
#include "transfer/UValuesArrayExecutor.h"

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/UBatchOperateExecutor.h"

namespace quorlix {

TValuesArrayExecutor::TValuesArrayExecutor() : ReplayQuery(std::make_unique<TUniQuery>()) {}

TValuesArrayExecutor::~TValuesArrayExecutor() = default;

void TValuesArrayExecutor::Prepare() {
    ProviderName = LowerCase(Query->Connection()->ProviderName);
    // The INSERT of the creator, taken in its two parts: a column name holding " values" or
    // "insert " never misplaces the split.
    SqlCreator->GetSql();
    const std::string head = SqlCreator->GetInsertHead();           // "insert into T (...) "
    const std::string values = SqlCreator->GetInsertValues();       // "  values (...) "
    // Drops the eight characters of "  values", leaving only the parenthesised list.
    const std::string valueList = values.substr(std::string("  values").size());  // " (...) "
    if (ProviderName == "oracle") {
        Head = "insert all";
        // For head "insert into T (a) " this is CR LF + "into T (a) " + CR LF, so each row carries
        // its own into clause.
        const std::string into = "\r\n" + head.substr(std::string("insert ").size()) + "\r\n";
        RowTemplate = into + values;
        // Points past "  values" in the row text, so RowLiterals finds the value list.
        ValuesOffset = into.size() + std::string("  values").size();
    } else {
        Head = head + "\r\n  values";
        // Each row becomes CR LF, its list and a comma; the last row's comma is cut in
        // RunBatchSql.
        RowTemplate = "\r\n" + valueList + ",";
        // Skips the leading CR LF of a row text.
        ValuesOffset = 2;
    }
    Template.Parse(*SqlCreator, RowTemplate, false);
    // SetValue substitutes into CurrentRow, so it restarts from the template.
    CurrentRow = RowTemplate;
    ClearBatch();
    CalcBatchSize();
    Query->ParamCheck = false;
    ReplayQuery->SetConnection(Query->Connection());
    ReplayQuery->ParamCheck = false;
}

void TValuesArrayExecutor::CalcBatchSize() {
    std::vector<TFieldType> types;
    // One field type per field name, by index.
    for (size_t i = 0; i < FieldNames->Count(); ++i) types.push_back(SqlCreator->GetFieldType(static_cast<int>(i)));
    BatchSize = CalcBatchSizeOf(types);
}

void TValuesArrayExecutor::ClearBatch() {
    Collected.clear();
    RowStarts.clear();
    RowNos.clear();
}

void TValuesArrayExecutor::SetValue(int index, const std::string& value) {
    CurrentRow = SqlCreator->SubstituteValue(CurrentRow, index, value, false);
}

void TValuesArrayExecutor::WriteRow(int64_t rowNo) {
    RowNo = rowNo;
    ClearFailure();
    // The row is built into the batch text directly; a value that does not convert takes the row
    // out again, so the row fails alone.
    const size_t start = Collected.size();
    try {
        Template.Fill(*SqlCreator, *Values, Collected);
    } catch (const Exception& e) {
        // Cuts the partly filled row, so Collected holds only complete rows and the batch still
        // runs without it.
        Collected.resize(start);
        FailCurrentRow(e.Message(), "");
        throw;
    }
    RowStarts.push_back(start);
    RowNos.push_back(rowNo);
    // A batch runs as soon as the row count reaches BatchSize.
    if (RowCount() >= BatchSize) RunBatchSql();
}

void TValuesArrayExecutor::Flush() {
    ClearFailure();
    if (!Collected.empty()) RunBatchSql();
}

void TValuesArrayExecutor::RunBatchSql() {
    bool failed = false;
    std::string sql;
    try {
        sql.reserve(Head.size() + Collected.size() + 24);
        sql = Head;
        // Leaves out the trailing comma of the last row; Oracle rows end without one.
        sql.append(Collected, 0, !Collected.empty() && Collected.back() == ',' ? Collected.size() - 1 : Collected.size());
        // "insert all" needs a closing query, so the statement ends with one.
        if (ProviderName == "oracle") sql += "\r\nselect 1 from dual";
        Query->SetSQL(sql);
        Query->Execute();
    } catch (const Exception& e) {
        TLog::Global().Debug("TValuesArrayExecutor.RunBatchSql \r\n" + e.Message());
        // The lost rows are recorded and the batch cleared before the message is raised.
        if (ConnectionGone || IsConnectionLost(e)) {
            // No replay on a broken connection. The first statement to break it committed on its
            // own or not: its rows are in doubt; later batches were surely not written.
            ClearFailure();
            std::vector<std::string> rowTexts;
            for (size_t i = 0; i < RowStarts.size(); ++i) rowTexts.push_back(RowLiterals(RowText(i)));
            const std::string text = ConnectionGone ? RecordLostRows(RowNos, rowTexts, e.Message(), sql)
                                                    : RecordInDoubt(RowNos, rowTexts, e.Message(), sql);
            ClearBatch();
            throw Exception(text);
        }
        // Replay happens outside the catch block, so its own exceptions are not raised from inside
        // the handler.
        failed = true;
    }
    if (failed) {
        try {
            TLog::Global().Debug("TValuesArrayExecutor.RunBatchSql RunOneByOne");
            RunOneByOne();
        } catch (const Exception& e) {
            ClearBatch();
            // The batch is cleared on both paths, so the next WriteRow starts a new batch.
            throw Exception(e.Message());
        }
    }
    ClearBatch();
}

std::string TValuesArrayExecutor::RowText(size_t i) const {
    // Row i ends where row i+1 begins, and the last row ends at the end of Collected.
    const size_t end = i + 1 < RowStarts.size() ? RowStarts[i + 1] : Collected.size();
    return Collected.substr(RowStarts[i], end - RowStarts[i]);
}

void TValuesArrayExecutor::RunOneByOne() {
    ClearFailure();
    GroupFailed = true;
    std::string numbers;
    for (size_t i = 0; i < RowStarts.size(); ++i) {
        const std::string row = RowText(i);
        const std::string sql = MakeSingleSql(row);
        // Remembered so that the literals ExecuteSingle appended for this row can be cut again.
        const size_t textBefore = FailedRowsText.size();
        try {
            ExecuteSingle(sql, row);
        } catch (const Exception& e) {
            if (IsConnectionLost(e)) {
                // This row committed on its own or not; the rest cannot be tried any more.
                FailedRowsText.resize(textBefore);  // ExecuteSingle's copy of the row
                RecordInDoubt({RowNos[i]}, {RowLiterals(row)}, e.Message(), sql);
                // The rows after row i, which are never tried.
                std::vector<int64_t> rowNos(RowNos.begin() + static_cast<std::ptrdiff_t>(i) + 1, RowNos.end());
                std::vector<std::string> rowTexts;
                for (size_t k = i + 1; k < RowStarts.size(); ++k) rowTexts.push_back(RowLiterals(RowText(k)));
                if (!rowNos.empty()) RecordLostRows(rowNos, rowTexts, e.Message(), sql);
                for (int64_t n : rowNos) numbers += " " + IntToStr(n);
                break;
            }
            // Any other error fails this row alone, and the loop goes on with the next row.
            ++FailedCount;
            FailedRowNos.push_back(RowNos[i]);
            LogWriteError(e.Message(), sql, RowNos[i]);
            numbers += " " + IntToStr(RowNos[i]);
        }
    }
    // Rows in doubt lead the message, ahead of any rows that failed on replay.
    if (InDoubtCount > 0)
        throw Exception("In doubt: " + RowRangeText(InDoubtRowNos) +
                        (numbers.empty() ? std::string() : "; " + ReplayErrorText(numbers)));
    if (!numbers.empty()) throw Exception(ReplayErrorText(numbers));
}

std::string TValuesArrayExecutor::MakeSingleSql(const std::string& row) const {
    // An Oracle row text "into T (...) values (...)" becomes a statement of its own.
    if (ProviderName == "oracle") return "insert " + Trim(row);
    return Head + RemoveTrailingChar(row, ',');
}

std::string TValuesArrayExecutor::RowLiterals(const std::string& row) const {
    // The row's value list without the parentheses.
    std::string v = Trim(RemoveTrailingChar(row.substr(std::min(ValuesOffset, row.size())), ','));
    v = TextAfter(v, "(");
    return RemoveTrailingChar(v, ')');
}

void TValuesArrayExecutor::ExecuteSingle(const std::string& sql, const std::string& row) {
    try {
        ReplayQuery->SetSQL(sql);
        ReplayQuery->Execute();
    } catch (const Exception&) {
        // The failed row's literals are added to FailedRowsText before the error is raised again.
        FailedRowsText += "\r\n" + RowLiterals(row);
        throw;
    }
}

}  // namespace quorlix
