#include "transfer/write/UValuesArrayExecutor.h"

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDialectTraits.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/write/UBatchOperateExecutor.h"
#include "transfer/write/URecordList.h"

namespace quorlix {

TValuesArrayExecutor::TValuesArrayExecutor() : ReplayQuery(std::make_unique<TUniQuery>()) {
    ReplayQuery->Options.RefuseValueWarnings = true;
}

TValuesArrayExecutor::~TValuesArrayExecutor() = default;

void TValuesArrayExecutor::Prepare() {
    const TDialectTraits* kind = DialectTraitsOf(Query->Connection()->ProviderName);
    if (SqlCreator->DBHelper) SqlCreator->DBHelper->ReadServer(Query->Connection());
    InsertAll = kind && kind->InsertsLiteralRowsByInsertAll;
    // The INSERT of the creator, taken in its two parts: a column name holding " values" or
    // "insert " never misplaces the split.
    SqlCreator->GetSql();
    const std::string head = SqlCreator->GetInsertHead();                         // "insert into T (...) "
    const std::string values = SqlCreator->GetInsertValues();                     // "  values (...) "
    const std::string valueList = values.substr(std::string("  values").size());  // " (...) "
    if (InsertAll) {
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
    Filling.Clear();
    CalcBatchSize();
    Query->ParamCheck = false;
    ReplayQuery->SetConnection(Query->Connection());
    ReplayQuery->ParamCheck = false;
}

void TValuesArrayExecutor::CalcBatchSize() {
    std::vector<TFieldType> types;
    for (size_t i = 0; i < FieldNames->Count(); ++i)
        types.push_back(SqlCreator->GetFieldType(static_cast<int>(i)));
    BatchSize = CalcBatchSizeOf(types);
}

bool TValuesArrayExecutor::FillingFull() const {
    return RowCount() >= BatchSize || (Filling.Count() > 0 && Filling.Sql.size() >= kBatchBytes);
}

std::string TValuesArrayExecutor::TBatch::RowText(size_t i) const {
    const size_t end = i + 1 < RowStarts.size() ? RowStarts[i + 1] : RowsEnd;
    return Text().substr(RowStarts[i], end - RowStarts[i]);
}

void TValuesArrayExecutor::TBatch::Clear() {
    // The buffer is kept for the next batch, unless a large row left it much larger than a batch.
    if (Sql.capacity() > 2 * kBatchBytes)
        std::string().swap(Sql);
    else
        Sql.clear();
    SentSql = nullptr;
    RowStarts.clear();
    RowsEnd = 0;
    RowNos.clear();
}

void TValuesArrayExecutor::SetValue(int index, const std::string& value) {
    CurrentRow = SqlCreator->SubstituteValue(CurrentRow, index, value, false,
                                             IsMarkedNull(static_cast<size_t>(index)));
}

void TValuesArrayExecutor::WriteRow(int64_t rowNo) {
    RowNo = rowNo;
    ClearFailure();
    // A full batch left over by a failure that ended the last call becomes the ready one, so that
    // no batch grows beyond its bounds.
    if (!HasReady && FillingFull()) BuildReady();
    // The row is built into the batch text directly; a value that does not convert takes the row
    // out again, so the row fails alone.
    if (Filling.Count() == 0) Filling.Sql.assign(Head);
    const size_t start = Filling.Sql.size();
    // Room for the row ahead, so that a large row does not leave the text with twice its size.
    const size_t rowBytes = RowTemplate.size() + ValuesBytes(*Values) + 8 * Values->Count();
    if (Filling.Sql.capacity() < start + rowBytes) Filling.Sql.reserve(start + rowBytes + rowBytes / 8);
    try {
        Template.Fill(*SqlCreator, *Values, Filling.Sql, Nulls);
    } catch (const Exception& e) {
        Filling.Sql.resize(start);
        FailCurrentRow(e, "");
        throw;
    }
    Filling.RowStarts.push_back(start);
    Filling.RowNos.push_back(rowNo);
    if (HasReady || FillingFull()) Pump(false);
}

void TValuesArrayExecutor::Flush() {
    ClearFailure();
    // The rows of the item end here: a several-to-one writer's next item starts afresh.
    TScopeExit ended([this] { PastErrorLimit = false; });
    Pump(true);
}

void TValuesArrayExecutor::Close() {
    ClearFailure();
    // Rows still being collected were never handed over by a Flush; only what was sent or built is
    // finished here.
    if (HasReady || HasSent) {
        std::string raised;
        while (HasReady || HasSent) {
            try {
                if (HasSent)
                    CollectSent();
                else if (PastErrorLimit)
                    throw Exception(LeaveHeldRows(false));
                else
                    SendReady();
            } catch (const Exception& e) {
                raised += (raised.empty() ? "" : "\r\n") + e.Message();
            }
        }
        if (!raised.empty()) throw Exception(raised);
    }
}

void TValuesArrayExecutor::BuildReady() {
    std::swap(Ready, Filling);
    Filling.Clear();
    std::string& sql = Ready.Sql;
    if (!sql.empty() && sql.back() == ',') sql.pop_back();
    Ready.RowsEnd = sql.size();
    if (InsertAll) sql += "\r\nselect 1 from dual";
    HasReady = true;
}

void TValuesArrayExecutor::Pump(bool final) {
    std::string raised;
    for (;;) {
        try {
            if (PastErrorLimit && (HasReady || RowCount() > 0)) {
                // Every row held now came after the one whose failure passed the limit.
                throw Exception(LeaveHeldRows(true));
            } else if (!HasReady && (FillingFull() || (final && RowCount() > 0))) {
                BuildReady();
            } else if (HasSent && (HasReady || final)) {
                CollectSent();
            } else if (HasReady && !HasSent) {
                SendReady();
            } else {
                break;
            }
        } catch (const Exception& e) {
            raised += (raised.empty() ? "" : "\r\n") + e.Message();
        }
    }
    if (!raised.empty()) throw Exception(raised);
}

void TValuesArrayExecutor::SendReady() {
    std::swap(Sent, Ready);
    HasReady = false;
    Ready.Clear();
    try {
        Query->SetSQL(std::move(Sent.Sql));
        Sent.SentSql = &Query->SQL();
        Query->Send();
    } catch (const Exception& e) {
        // Nothing is outstanding: the batch's outcome is this failure.
        FailBatch(Sent, e);
        return;
    }
    HasSent = true;
    // Under an error limit a batch whose failures could use up what is still allowed is answered
    // at once, so the run stops at the same row as when every batch waits for its answer.
    // The allowance was told before this row: failures found by this call already use some of it.
    if (FailureAllowance >= 0 &&
        static_cast<int64_t>(Sent.Count()) > FailureAllowance - FailedCount - InDoubtCount)
        CollectSent();
}

void TValuesArrayExecutor::CollectSent() {
    HasSent = false;
    try {
        Query->Collect();
    } catch (const Exception& e) {
        FailBatch(Sent, e);
    }
    Sent.Clear();
}

void TValuesArrayExecutor::FailBatch(TBatch& batch, const Exception& e) {
    TLog::Global().Debug("TValuesArrayExecutor batch statement failed \r\n" + e.Message());
    if (ConnectionGone || IsConnectionLost(e)) {
        // No replay on a broken connection. The first statement to break it committed on its
        // own or not: its rows are in doubt; later batches were surely not written.
        std::vector<std::string> rowTexts;
        for (size_t i = 0; i < batch.Count(); ++i) rowTexts.push_back(RowLiterals(batch.RowText(i)));
        const std::string text = ConnectionGone
                                     ? RecordLostRows(batch.RowNos, rowTexts, e.Message(), batch.Text())
                                     : RecordInDoubt(batch.RowNos, rowTexts, e.Message(), batch.Text());
        batch.Clear();
        throw Exception(text);
    }
    if (NoteTargetUnusable(e)) {
        // Every row of the batch would fail alone the same way: none is replayed.
        std::vector<std::string> rowTexts;
        for (size_t i = 0; i < batch.Count(); ++i) rowTexts.push_back(RowLiterals(batch.RowText(i)));
        const std::string text = RecordRefusedByTarget(batch.RowNos, rowTexts, e.Message(), batch.Text());
        batch.Clear();
        throw Exception(text);
    }
    try {
        TLog::Global().Debug("TValuesArrayExecutor RunOneByOne");
        RunOneByOne(batch);
    } catch (const Exception& replay) {
        batch.Clear();
        throw Exception(replay.Message());
    }
    batch.Clear();
}

void TValuesArrayExecutor::RunOneByOne(const TBatch& batch) {
    // The failure fields were cleared when the call that met this batch began; they may already
    // describe another batch of the same call, and this one's rows are added to them.
    GroupFailed = true;
    const int64_t inDoubtBefore = InDoubtCount;
    std::string numbers, notWritten;
    for (size_t i = 0; i < batch.Count(); ++i) {
        const std::string row = batch.RowText(i);
        const std::string sql = MakeSingleSql(row);
        const size_t textBefore = FailedRowsText.size();
        try {
            ExecuteSingle(sql, row);
        } catch (const Exception& e) {
            if (IsConnectionLost(e)) {
                // This row committed on its own or not; the rest cannot be tried any more.
                FailedRowsText.resize(textBefore);  // ExecuteSingle's copy of the row
                RecordInDoubt({batch.RowNos[i]}, {RowLiterals(row)}, e.Message(), sql);
                std::vector<int64_t> rowNos(batch.RowNos.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            batch.RowNos.end());
                std::vector<std::string> rowTexts;
                for (size_t k = i + 1; k < batch.Count(); ++k)
                    rowTexts.push_back(RowLiterals(batch.RowText(k)));
                if (!rowNos.empty()) RecordLostRows(rowNos, rowTexts, e.Message(), sql);
                for (int64_t n : rowNos) numbers += " " + IntToStr(n);
                break;
            }
            if (NoteTargetUnusable(e)) {
                // This row and the rest would all fail the same way: none is tried any more.
                FailedRowsText.resize(textBefore);
                std::vector<int64_t> rowNos(batch.RowNos.begin() + static_cast<std::ptrdiff_t>(i),
                                            batch.RowNos.end());
                std::vector<std::string> rowTexts;
                for (size_t k = i; k < batch.Count(); ++k) rowTexts.push_back(RowLiterals(batch.RowText(k)));
                RecordRefusedByTarget(rowNos, rowTexts, e.Message(), sql);
                for (int64_t n : rowNos) numbers += " " + IntToStr(n);
                break;
            }
            ++FailedCount;
            FailedRowNos.push_back(batch.RowNos[i]);
            LogWriteError(e, sql, batch.RowNos[i]);
            numbers += " " + IntToStr(batch.RowNos[i]);
            if (PassesErrorLimit()) {
                // The run stops at this row: the rest of the batch is not tried.
                PastErrorLimit = true;
                std::vector<int64_t> rowNos(batch.RowNos.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            batch.RowNos.end());
                std::vector<std::string> rowTexts;
                for (size_t k = i + 1; k < batch.Count(); ++k)
                    rowTexts.push_back(RowLiterals(batch.RowText(k)));
                if (!rowNos.empty()) notWritten = RecordPastErrorLimit(rowNos, rowTexts);
                break;
            }
        }
    }
    if (InDoubtCount > inDoubtBefore) {
        const std::vector<int64_t> inDoubt(InDoubtRowNos.begin() + static_cast<std::ptrdiff_t>(inDoubtBefore),
                                           InDoubtRowNos.end());
        throw Exception("In doubt: " + RowRangeText(inDoubt) +
                        (numbers.empty() ? std::string() : "; " + ReplayErrorText(numbers)));
    }
    if (!numbers.empty())
        throw Exception(ReplayErrorText(numbers) + (notWritten.empty() ? std::string() : "; " + notWritten));
}

std::string TValuesArrayExecutor::LeaveHeldRows(bool withFilling) {
    std::vector<int64_t> rowNos;
    std::vector<std::string> rowTexts;
    for (;;) {
        if (!HasReady) {
            if (!withFilling || RowCount() == 0) break;
            BuildReady();
        }
        for (size_t i = 0; i < Ready.Count(); ++i) {
            rowNos.push_back(Ready.RowNos[i]);
            rowTexts.push_back(RowLiterals(Ready.RowText(i)));
        }
        Ready.Clear();
        HasReady = false;
    }
    return rowNos.empty() ? std::string() : RecordPastErrorLimit(rowNos, rowTexts);
}

std::string TValuesArrayExecutor::MakeSingleSql(const std::string& row) const {
    if (InsertAll) return "insert " + Trim(row);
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
        FailedRowsText += "\r\n" + RowLiterals(row);
        throw;
    }
}

}  // namespace quorlix
