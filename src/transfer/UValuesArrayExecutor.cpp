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
    const std::string valueList = values.substr(std::string("  values").size());  // " (...) "
    if (ProviderName == "oracle") {
        Head = "insert all";
        const std::string into = "\r\n" + head.substr(std::string("insert ").size()) + "\r\n";
        RowTemplate = into + values;
        ValuesOffset = into.size() + std::string("  values").size();
    } else {
        Head = head + "\r\n  values";
        RowTemplate = "\r\n" + valueList + ",";
        ValuesOffset = 2;
    }
    Template.Parse(*SqlCreator, RowTemplate, false);
    CurrentRow = RowTemplate;
    ClearBatch();
    CalcBatchSize();
    Query->ParamCheck = false;
    ReplayQuery->SetConnection(Query->Connection());
    ReplayQuery->ParamCheck = false;
}

void TValuesArrayExecutor::CalcBatchSize() {
    std::vector<TFieldType> types;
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
        Collected.resize(start);
        FailCurrentRow(e.Message(), "");
        throw;
    }
    RowStarts.push_back(start);
    RowNos.push_back(rowNo);
    if (RowCount() >= BatchSize) RunBatchSql();
}

void TValuesArrayExecutor::Flush() {
    ClearFailure();
    if (!Collected.empty()) RunBatchSql();
}

void TValuesArrayExecutor::RunBatchSql() {
    bool failed = false;
    try {
        std::string sql;
        sql.reserve(Head.size() + Collected.size() + 24);
        sql = Head;
        sql.append(Collected, 0, !Collected.empty() && Collected.back() == ',' ? Collected.size() - 1 : Collected.size());
        if (ProviderName == "oracle") sql += "\r\nselect 1 from dual";
        Query->SetSQL(sql);
        Query->Execute();
    } catch (const Exception& e) {
        TLog::Global().Debug("TValuesArrayExecutor.RunBatchSql \r\n" + e.Message());
        failed = true;
    }
    if (failed) {
        try {
            TLog::Global().Debug("TValuesArrayExecutor.RunBatchSql RunOneByOne");
            RunOneByOne();
        } catch (const Exception& e) {
            ClearBatch();
            throw Exception(e.Message());
        }
    }
    ClearBatch();
}

std::string TValuesArrayExecutor::RowText(size_t i) const {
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
        try {
            ExecuteSingle(sql, row);
        } catch (const Exception& e) {
            ++FailedCount;
            FailedRowNos.push_back(RowNos[i]);
            LogWriteError(e.Message(), sql, RowNos[i]);
            numbers += " " + IntToStr(RowNos[i]);
        }
    }
    if (!numbers.empty()) throw Exception(ReplayErrorText(numbers));
}

std::string TValuesArrayExecutor::MakeSingleSql(const std::string& row) const {
    if (ProviderName == "oracle") return "insert " + Trim(row);
    return Head + RemoveTrailingChar(row, ',');
}

void TValuesArrayExecutor::ExecuteSingle(const std::string& sql, const std::string& row) {
    try {
        ReplayQuery->SetSQL(sql);
        ReplayQuery->Execute();
    } catch (const Exception&) {
        // The literals of the row: its value list without the parentheses.
        std::string v = Trim(RemoveTrailingChar(row.substr(std::min(ValuesOffset, row.size())), ','));
        v = TextAfter(v, "(");
        v = RemoveTrailingChar(v, ')');
        FailedRowsText += "\r\n" + v;
        throw;
    }
}

}  // namespace quorlix
