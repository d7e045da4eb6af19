#include "transfer/write/UOneByOneExecutor.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "app/UDBUtil.h"
#include "app/UDataStructUtil.h"
#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "db/dialect/UDBHelper.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {

TOneByOneExecutor::TOneByOneExecutor() : RetryQuery(std::make_unique<TUniQuery>()) {
    RetryQuery->Options.RefuseValueWarnings = true;
}

TOneByOneExecutor::~TOneByOneExecutor() = default;

void TOneByOneExecutor::SetQuery(TUniQuery* query) {
    Query = query;
    TUniConnection* connection = query->Connection();
    DBHelper = CreateDBHelper(connection ? connection->ProviderName : std::string());
    RetryQuery->SetConnection(connection);
    // The retry runs a text of literals only.
    RetryQuery->ParamCheck = false;
}

bool TOneByOneExecutor::UsesTransaction() const { return DBHelper && DBHelper->UseTransaction(); }

// Every row binds its values to the same statement, long texts and binary values as well, so the
// statement is prepared once for the executor on every provider.
bool TOneByOneExecutor::NeedsPrepare() const { return true; }

void TOneByOneExecutor::Prepare() {
    if (!DBHelper)
        throw Exception("TOneByOneExecutor.Prepare: no SQL dialect for the provider \"" +
                        (Query->Connection() ? Query->Connection()->ProviderName : std::string()) + "\"");
    SystemDecimalSeparator = GetDecimalSeparator();
    BatchSize = DBHelper->GetCommitInterval();
    ReadUseUnicode();
    RollbackPendingTransaction();
    Query->Options.AutoPrepare = false;
    Query->ParamCheck = true;
    if (SqlCreator->UpdateThenInsert && SameText(SqlCreator->GetLoadType(), "upsert")) {
        SqlCreator->Prepare();
        Query->SetSQL(SqlCreator->GetUpdateSql());
        if (!InsertQuery) InsertQuery = std::make_unique<TUniQuery>();
        InsertQuery->SetConnection(Query->Connection());
        InsertQuery->Options.AutoPrepare = false;
        InsertQuery->Options.RefuseValueWarnings = true;
        InsertQuery->ParamCheck = true;
        InsertQuery->SetSQL(SqlCreator->GetInsertSql());
        if (NeedsPrepare()) InsertQuery->Prepare();
    } else {
        InsertQuery.reset();
        Query->SetSQL(SqlCreator->GetSql());
    }
    if (NeedsPrepare()) Query->Prepare();
    if (UsesTransaction()) Query->Connection()->StartTransaction();
    Pending.Reset();
    const std::string loadType = SqlCreator->GetLoadType();
    CountsUnmatched = SameText(loadType, "update") || SameText(loadType, "delete");
    UnmatchedCount = PendingUnmatched = 0;
    InitParams();
    InitFieldTypes();
    SentHead = SentCount = SentBytes = 0;
    FailedSent.clear();
    LostSent.clear();
    Window = PipelineRows && !UsesTransaction() && !InsertQuery ? Query->SendWindow() : 1;
    if (Window > 1 && SentRows.size() != Window) SentRows.resize(Window);
}

void TOneByOneExecutor::RollbackPendingTransaction() {
    TUniConnection* connection = Query->Connection();
    if (UsesTransaction() && connection->InTransaction()) connection->Rollback();
    UnPrepareStatements();
}

void TOneByOneExecutor::UnPrepareStatements() {
    if (Query->Prepared()) Query->UnPrepare();
    if (InsertQuery && InsertQuery->Prepared()) InsertQuery->UnPrepare();
}

void TOneByOneExecutor::InitParams() {
    Params.assign(FieldNames->Count(), nullptr);
    InsertParams.assign(InsertQuery ? FieldNames->Count() : 0, nullptr);
    for (size_t i = 0; i < FieldNames->Count(); ++i) {
        const std::string name = SqlCreator->GetParamName(static_cast<int>(i));
        Params[i] = Query->FindParam(name);
        if (InsertQuery) InsertParams[i] = InsertQuery->FindParam(name);
    }
}

void TOneByOneExecutor::InitFieldTypes() {
    FieldTypes.assign(FieldNames->Count(), ftUnknown);
    for (size_t i = 0; i < FieldNames->Count(); ++i)
        FieldTypes[i] = SqlCreator->GetFieldType(static_cast<int>(i));
    ReadColumnTexts();
}

void TOneByOneExecutor::ExecuteCurrentRow() {
    try {
        Query->Execute();
        // Update then insert: the key has no row yet.
        if (InsertQuery && Query->RowsAffected() == 0) InsertQuery->Execute();
        NoteRowsAffected(Query->RowsAffected());
    } catch (const Exception& e) {
        // A broken connection, or a target that takes no rows, fails any second try as well.
        if (IsConnectionLost(e) || NoteTargetUnusable(e)) throw;
        // The literal form gets a second chance (a type the parameter binding could not carry);
        // its error, the database's message, is the row's error.
        RetryWithLiteralSql();
    }
}

std::string TOneByOneExecutor::HandleLostConnection(const Exception& e) {
    const bool first = !ConnectionGone;
    ConnectionGone = true;
    if (UsesTransaction()) {
        // The server drops the open transaction with the session: the rows since the last commit
        // are not in the table, and neither is this one.
        PendingUnmatched = 0;
        std::vector<int64_t> rowNos;
        std::vector<std::string> rowTexts;
        for (int64_t i = 0; i < Pending.Count(); ++i) {
            rowNos.push_back(Pending.RowNo(i));
            rowTexts.push_back(QuotedCommaList(Pending.Get(i)));
        }
        Pending.Reset();
        rowNos.push_back(RowNo);
        rowTexts.push_back(QuotedCommaList(*Values));
        return RecordLostRows(rowNos, rowTexts, e.Message(), Query->SQL());
    }
    // The statement commits on its own: whether the server kept the row is not known.
    if (first) return RecordInDoubt({RowNo}, {QuotedCommaList(*Values)}, e.Message(), Query->SQL());
    // Later rows never reached the server. They are reported as lost, under a line of their own in
    // the bad-row file, not as plain rows that would seem to belong to the rows in doubt before them.
    return RecordLostRows({RowNo}, {QuotedCommaList(*Values)}, e.Message(), Query->SQL());
}

void TOneByOneExecutor::WriteRow(int64_t rowNo) {
    RowNo = rowNo;
    ClearFailure();
    if (SendsRows()) {
        WriteSentRow();
        return;
    }
    if (SentCount > 0) {
        // Not reached while the executor alone uses its connection; rows in flight are finished
        // first all the same.
        FinishSent();
        if (FailedCount > 0 || InDoubtCount > 0) RaiseGroupFailure();
    }
    SetValues();
    try {
        ExecuteCurrentRow();
    } catch (const Exception& e) {
        if (ConnectionGone || IsConnectionLost(e)) {
            const std::string group = HandleLostConnection(e);
            if (group.empty()) throw;
            throw Exception(group);
        }
        NoteTargetUnusable(e);
        if (!RecoverEndedTransaction() || !GroupFailed) throw;
        // The row failed as well: it is one more failure of the replayed group.
        ++FailedCount;
        FailedRowNos.push_back(rowNo);
        FailedRowsText += QuotedCommaList(*Values) + "\r\n";
        LogWriteError(e, Query->SQL(), rowNo);
        RaiseGroupFailure();
    }
    // The literal retry may have written the row after the server ended the transaction.
    if (RecoverEndedTransaction()) {
        if (FailedCount > 0 || InDoubtCount > 0) RaiseGroupFailure();
        return;
    }
    if (!UsesTransaction()) return;
    if (TakeValues)
        Pending.Take(*Values, rowNo, Nulls);
    else
        Pending.Add(*Values, rowNo, Nulls);
    // Large rows commit sooner: the rows kept for a replay stay within kBatchBytes.
    if ((rowNo + 1) % BatchSize == 0 || Pending.Bytes() >= kBatchBytes) CommitPending(false);
}

void TOneByOneExecutor::CommitPending(bool last) {
    TUniConnection* connection = Query->Connection();
    try {
        connection->Commit();
    } catch (const Exception& e) {
        if (IsConnectionLost(e)) {
            // The commit went out and its answer never came: the rows are neither surely written
            // nor surely lost, and nothing can be replayed on this connection.
            std::vector<int64_t> rowNos;
            std::vector<std::string> rowTexts;
            for (int64_t i = 0; i < Pending.Count(); ++i) {
                rowNos.push_back(Pending.RowNo(i));
                rowTexts.push_back(QuotedCommaList(Pending.Get(i)));
            }
            Pending.Reset();
            PendingUnmatched = 0;
            throw Exception(RecordInDoubt(rowNos, rowTexts, e.Message(), "COMMIT"));
        }
        ReplayPending("commit failed", e.Message());
        if (!last) StartNextTransaction();
        if (FailedCount > 0 || InDoubtCount > 0) RaiseGroupFailure();
        return;
    }
    Pending.Reset();
    UnmatchedCount += PendingUnmatched;
    PendingUnmatched = 0;
    if (!last) StartNextTransaction();
}

void TOneByOneExecutor::StartNextTransaction() {
    if (ConnectionGone) return;
    try {
        Query->Connection()->StartTransaction();
    } catch (const Exception& e) {
        // Not a failure of any row (the rows so far are committed): the next row tries again, and
        // until then rows commit on their own and are not kept.
        TLog::Global().Debug("TOneByOneExecutor could not start a new transaction: " + e.Message());
    }
}

bool TOneByOneExecutor::RecoverEndedTransaction() {
    TUniConnection* connection = Query->Connection();
    if (!UsesTransaction() || connection->InTransaction() || ConnectionGone) return false;
    if (Pending.Count() > 0) ReplayPending("the server ended the transaction", "its rows are gone");
    StartNextTransaction();
    return true;
}

void TOneByOneExecutor::RaiseGroupFailure() {
    std::string numbers;
    for (int64_t n : FailedRowNos) numbers += " " + IntToStr(n);
    if (InDoubtCount > 0)
        throw Exception("In doubt: " + RowRangeText(InDoubtRowNos) +
                        (numbers.empty() ? std::string() : "; " + ReplayErrorText(numbers)));
    throw Exception(ReplayErrorText(numbers));
}

void TOneByOneExecutor::ReplayPending(const std::string& reason, const std::string& message) {
    TUniConnection* connection = Query->Connection();
    TLog::Global().Debug("TOneByOneExecutor " + reason + ", replaying " + IntToStr(Pending.Count()) +
                         " rows one by one: " + message);
    if (connection->InTransaction()) {
        try {
            connection->Rollback();
        } catch (const Exception& e) {
            // A server that ended the transaction itself has nothing left to roll back.
            TLog::Global().Debug("TOneByOneExecutor rollback after failed commit: " + e.Message());
        }
    }
    ClearFailure();
    GroupFailed = true;
    // The replayed rows count again, each as it runs on its own.
    PendingUnmatched = 0;
    TStringList* current = Values;
    const std::vector<bool>* currentNulls = Nulls;
    const int64_t currentRowNo = RowNo;
    for (int64_t i = 0; i < Pending.Count(); ++i) {
        Values = &Pending.Get(i);
        Nulls = &Pending.Nulls(i);
        RowNo = Pending.RowNo(i);
        try {
            SetValues();
            ExecuteCurrentRow();
        } catch (const Exception& e) {
            if (IsConnectionLost(e)) {
                // Replayed outside a transaction, this row committed on its own or not; the rest
                // cannot be tried on a broken connection.
                RecordInDoubt({RowNo}, {QuotedCommaList(*Values)}, e.Message(), Query->SQL());
                std::vector<int64_t> rowNos;
                std::vector<std::string> rowTexts;
                for (int64_t k = i + 1; k < Pending.Count(); ++k) {
                    rowNos.push_back(Pending.RowNo(k));
                    rowTexts.push_back(QuotedCommaList(Pending.Get(k)));
                }
                if (!rowNos.empty()) RecordLostRows(rowNos, rowTexts, e.Message(), Query->SQL());
                break;
            }
            if (NoteTargetUnusable(e)) {
                // This row and the rest would all fail the same way: none is tried any more.
                std::vector<int64_t> rowNos;
                std::vector<std::string> rowTexts;
                for (int64_t k = i; k < Pending.Count(); ++k) {
                    rowNos.push_back(Pending.RowNo(k));
                    rowTexts.push_back(QuotedCommaList(Pending.Get(k)));
                }
                RecordRefusedByTarget(rowNos, rowTexts, e.Message(), Query->SQL());
                break;
            }
            ++FailedCount;
            FailedRowNos.push_back(RowNo);
            FailedRowsText += QuotedCommaList(*Values) + "\r\n";
            LogWriteError(e, Query->SQL(), RowNo);
            if (PassesErrorLimit()) {
                // The run stops at this row: the rest of the transaction's rows are not tried.
                std::vector<int64_t> rowNos;
                std::vector<std::string> rowTexts;
                for (int64_t k = i + 1; k < Pending.Count(); ++k) {
                    rowNos.push_back(Pending.RowNo(k));
                    rowTexts.push_back(QuotedCommaList(Pending.Get(k)));
                }
                if (!rowNos.empty()) RecordPastErrorLimit(rowNos, rowTexts);
                break;
            }
        }
    }
    Values = current;
    Nulls = currentNulls;
    RowNo = currentRowNo;
    Pending.Reset();
}

std::string TOneByOneExecutor::LiteralSql(const std::string& sql) {
    std::string text = sql;
    for (size_t i = 0; i < FieldNames->Count(); ++i)
        text = SqlCreator->SubstituteValue(text, static_cast<int>(i), (*Values)[i], true, IsMarkedNull(i));
    return text;
}

void TOneByOneExecutor::RetryWithLiteralSql() {
    RetryQuery->SetSQL(LiteralSql(Query->SQL()));
    RetryQuery->Execute();
    const int64_t affected = RetryQuery->RowsAffected();
    if (InsertQuery && affected == 0) {
        RetryQuery->SetSQL(LiteralSql(InsertQuery->SQL()));
        RetryQuery->Execute();
    }
    NoteRowsAffected(affected);
}

void TOneByOneExecutor::NoteRowsAffected(int64_t affected) {
    if (!CountsUnmatched || affected != 0) return;
    if (Query->Connection()->InTransaction())
        ++PendingUnmatched;
    else
        ++UnmatchedCount;
}

void TOneByOneExecutor::Flush() {
    ClearFailure();
    FinishSent();
    if (FailedCount > 0 || InDoubtCount > 0) RaiseGroupFailure();
    if (UsesTransaction() && Query->Connection()->InTransaction()) CommitPending(false);
}

void TOneByOneExecutor::Close() {
    ClearFailure();
    FinishSent();
    if (FailedCount > 0 || InDoubtCount > 0) {
        UnPrepareStatements();
        RaiseGroupFailure();
    }
    if (UsesTransaction() && Query->Connection()->InTransaction()) CommitPending(true);
    if (NeedsPrepare()) UnPrepareStatements();
}

// ---- pipelined rows ----

bool TOneByOneExecutor::SendsRows() const {
    return Window > 1 && !ConnectionGone && !Query->Connection()->InTransaction();
}

size_t TOneByOneExecutor::RowsAllowedInFlight() const {
    if (FailureAllowance < 0) return Window;
    // Even if every row in flight failed, the run would have gone on to the next row: no row is
    // sent that it would have stopped before.
    const int64_t found =
        FailedCount + InDoubtCount + static_cast<int64_t>(FailedSent.size() + LostSent.size());
    return static_cast<size_t>(
        std::clamp<int64_t>(FailureAllowance - found, 0, static_cast<int64_t>(Window)));
}

void TOneByOneExecutor::WriteSentRow() {
    try {
        SetValues();
    } catch (const Exception& e) {
        // A value that does not convert fails this row, which is never sent. It fails alone unless
        // a row in flight failed as well; either way nothing stays in flight behind the failure.
        FinishSent();
        if (!GroupFailed) throw;
        AddFailedRow(*Values, RowNo, e);
        RaiseGroupFailure();
    }
    while (SentCount > 0 && SentCount + 1 > RowsAllowedInFlight()) CollectOldestSent();
    const size_t bytes = ValuesBytes(*Values);
    while (SentCount > 0 && SentBytes + bytes > kBatchBytes) CollectOldestSent();
    if (!FailedSent.empty() || !LostSent.empty()) FinishSent();
    if (ConnectionGone) {
        // The rows in flight are in doubt; this one is not sent on the broken connection.
        RecordLostRows({RowNo}, {QuotedCommaList(*Values)}, LostMessage, Query->SQL());
        RaiseGroupFailure();
    }
    if (!TargetFailure.empty()) {
        // A row in flight showed that the target takes no rows: this one would fail the same way.
        RecordRefusedByTarget({RowNo}, {QuotedCommaList(*Values)}, TargetFailure, Query->SQL());
        RaiseGroupFailure();
    }
    SendCurrentRow();
    while (SentCount > RowsAllowedInFlight()) CollectOldestSent();
    if (SentCount == 0 && FailedSent.size() == 1 && SentRows[FailedSent[0]].RowNo == RowNo && !GroupFailed) {
        // The row in hand was answered in its own call (no more failures are allowed than it): it
        // gets its literal retry and fails alone, exactly as without sending ahead. Its values are
        // those its slot kept.
        TRestoreOnExit restore(Values, &SentRows[FailedSent[0]].Values);
        const std::vector<bool>* sentNulls = &SentRows[FailedSent[0]].Nulls;
        TRestoreOnExit restoreNulls(Nulls, sentNulls);
        const TSentRow& answered = SentRows[FailedSent[0]];
        FailedSent.clear();
        // A target that takes no rows refuses the literal form as well.
        if (answered.Refused) throw Exception(answered.Failure.Message());
        try {
            RetryWithLiteralSql();
        } catch (const Exception& e) {
            if (!IsConnectionLost(e)) throw;
            const std::string group = HandleLostConnection(e);
            if (group.empty()) throw;
            throw Exception(group);
        }
        return;
    }
    if (!FailedSent.empty() || !LostSent.empty()) FinishSent();
    if (FailedCount > 0 || InDoubtCount > 0) RaiseGroupFailure();
}

void TOneByOneExecutor::SendCurrentRow() {
    TSentRow& slot = SentRows[(SentHead + SentCount) % Window];
    if (!TakeValues) slot.Values.Assign(*Values);
    if (Nulls)
        slot.Nulls = *Nulls;
    else
        slot.Nulls.clear();
    slot.RowNo = RowNo;
    slot.Bytes = ValuesBytes(*Values);
    try {
        Query->Send();
    } catch (const Exception& e) {
        // Not sent. The rows in flight come first, then this row as a failed execution would go.
        FinishSent();
        if (IsConnectionLost(e) || ConnectionGone) {
            ConnectionGone = true;
            RecordLostRows({RowNo}, {QuotedCommaList(*Values)}, e.Message(), Query->SQL());
            return;
        }
        if (NoteTargetUnusable(e)) {
            RecordRefusedByTarget({RowNo}, {QuotedCommaList(*Values)}, e.Message(), Query->SQL());
            return;
        }
        try {
            RetryWithLiteralSql();
        } catch (const Exception& retry) {
            // Alone, the row fails as the current row always did; beside others it joins their group.
            if (!GroupFailed && !IsConnectionLost(retry)) throw;
            if (IsConnectionLost(retry))
                RecordInDoubt({RowNo}, {QuotedCommaList(*Values)}, retry.Message(), Query->SQL());
            else
                AddFailedRow(*Values, RowNo, retry);
        }
        return;
    }
    // Sent: the parameters are the statement's now, and the row's values go to its slot.
    if (TakeValues) MoveValues(*Values, slot.Values);
    ++SentCount;
    SentBytes += slot.Bytes;
}

void TOneByOneExecutor::CollectOldestSent() {
    const size_t slot = SentHead;
    SentHead = (SentHead + 1) % Window;
    --SentCount;
    SentBytes -= SentRows[slot].Bytes;
    try {
        Query->Collect();
        NoteRowsAffected(Query->RowsAffected());
        // The ring goes round all its slots: a large row's values would otherwise stay held.
        if (SentRows[slot].Bytes > kBatchBytes / 64) SentRows[slot].Values.Clear();
    } catch (const Exception& e) {
        if (IsConnectionLost(e)) {
            // Sent, committing on its own, and never answered.
            ConnectionGone = true;
            if (LostSent.empty()) LostMessage = e.Message();
            LostSent.push_back(slot);
            return;
        }
        const auto* db = dynamic_cast<const EDatabaseError*>(&e);
        SentRows[slot].Failure = db ? *db : EDatabaseError(e.Message());
        SentRows[slot].Refused = NoteTargetUnusable(e);
        FailedSent.push_back(slot);
    }
}

void TOneByOneExecutor::FinishSent() {
    while (SentCount > 0) CollectOldestSent();
    if (!LostSent.empty()) {
        std::vector<int64_t> rowNos;
        std::vector<std::string> rowTexts;
        for (size_t slot : LostSent) {
            rowNos.push_back(SentRows[slot].RowNo);
            rowTexts.push_back(QuotedCommaList(SentRows[slot].Values));
        }
        LostSent.clear();
        RecordInDoubt(rowNos, rowTexts, LostMessage, Query->SQL());
    }
    if (FailedSent.empty()) return;
    TStringList* current = Values;
    const std::vector<bool>* currentNulls = Nulls;
    const int64_t currentRowNo = RowNo;
    for (size_t slot : FailedSent) {
        TSentRow& row = SentRows[slot];
        if (ConnectionGone || row.Refused) {
            // No retry can reach the server any more, or the target takes no rows: the row's own
            // failure stands.
            AddFailedRow(row.Values, row.RowNo, row.Failure);
            continue;
        }
        Values = &row.Values;
        Nulls = &row.Nulls;
        RowNo = row.RowNo;
        try {
            RetryWithLiteralSql();
        } catch (const Exception& e) {
            if (IsConnectionLost(e))
                RecordInDoubt({row.RowNo}, {QuotedCommaList(row.Values)}, e.Message(), Query->SQL());
            else
                AddFailedRow(row.Values, row.RowNo, e);
        }
    }
    Values = current;
    Nulls = currentNulls;
    RowNo = currentRowNo;
    FailedSent.clear();
}

void TOneByOneExecutor::AddFailedRow(const TStringList& values, int64_t rowNo, const std::exception& error) {
    GroupFailed = true;
    ++FailedCount;
    FailedRowNos.push_back(rowNo);
    FailedRowsText += QuotedCommaList(values) + "\r\n";
    LogWriteError(error, Query->SQL(), rowNo);
}

void TOneByOneExecutor::SetValue(int index, const std::string& value) {
    const size_t at = static_cast<size_t>(index);
    TParam* param = Params[at];
    TParam* insertParam = at < InsertParams.size() ? InsertParams[at] : nullptr;
    if (!param && !insertParam) return;
    const std::string& column = (*FieldNames)[at];
    try {
        if (param) BindValue(*param, index, value);
        if (insertParam) BindValue(*insertParam, index, value);
    } catch (const Exception& e) {
        throw Exception("TOneByOneExecutor.SetValue " + column + "\r\n" + e.Message());
    }
}

void TOneByOneExecutor::BindValue(TParam& p, int index, const std::string& value) {
    const std::string& column = (*FieldNames)[static_cast<size_t>(index)];
    const TFieldType t = FieldTypes[static_cast<size_t>(index)];
    p.Clear();
    p.DataType = ftUnknown;
    auto setNull = [&]() {
        p.Clear();
        p.DataType = t;
    };
    const bool lob = IsLobFieldType(t), memo = IsMemoFieldType(t);
    const size_t at = static_cast<size_t>(index);
    const bool unicode = IsUnicodeColumn(at);
    // Only a column the user marked as file content loads a file; any other value is its own text.
    const bool fromFile = lob && SqlCreator->IsFileContentField(column) && StartsStr("[file]", value);
    const std::string fileName = fromFile ? Trim(value.substr(6)) : std::string();

    TValueFitter& fit = SqlCreator->Fitter();
    if (fit.IsNull(index, value, IsMarkedNull(at))) {
        setNull();
        if (lob) p.ParamType = ptInput;
        return;
    }
    if (!IsBlobFieldType(t)) CheckNul(at, value);
    if (fit.TakeBytes(index, value, Bytes)) {
        p.ParamType = ptInput;
        p.LoadFromBytes(Bytes, t);
        return;
    }
    if (bool isInteger = false; fit.TakesNumber(index, value, isInteger)) {
        // A column that takes each value as it is: the number as a number.
        const TTakenNumber n = ReadTakenNumber(value, isInteger);
        if (n.IsInteger)
            p.SetAsLargeInt(n.Integer);
        else
            p.SetAsFloat(n.Double);
        return;
    }
    if (t != ftBoolean && !IsNumberColumnFieldType(t) && !IsDateTimeFieldType(t)) fit.CheckText(index, value);
    if (memo && value.empty() && DBHelper->BindsEmptyMemoAsText()) {
        p.SetAsString("");
        return;
    }
    if (lob && DBHelper->BindsLobsAsColumnBytes()) {
        p.DataType = t;
        p.ParamType = ptInput;
        // Texts are UTF-8 throughout this layer; the provider writes them in the file's encoding
        // (and an empty text as no memo, as a literal '' of the statements is).
        if (fromFile)
            p.LoadFromFile(fileName, t);
        else
            p.LoadFromBytes(value, t);
        return;
    }
    if (memo && unicode) {
        p.ParamType = ptInput;
        p.LoadFromBytes(value, t == ftOraClob ? ftWideMemo : t);
        return;
    }
    if (t == ftVarBytes) {
        p.SetAsString(value);
        return;
    }
    if (lob) {
        p.ParamType = ptInput;
        if (fromFile)
            p.LoadFromFile(fileName, t);
        else
            p.LoadFromBytes(value, t);
        return;
    }
    if (t == ftBoolean) {
        bool b = false;
        if (!fit.FitBoolean(index, value, b)) return setNull();
        p.SetAsBoolean(b);
        return;
    }
    if (IsNumberColumnFieldType(t)) {
        const TNumberValue n = fit.FitNumberValue(index, value, "DB", IsMarkedNull(at));
        if (n.Kind == TNumberValue::Null) return setNull();
        if (n.Kind == TNumberValue::NonFinite) {
            // A quoted literal is a text the server reads as the number; else a double is bound.
            if (fit.NonFiniteLiteral(index, value, n.Text).front() == '\'')
                p.SetAsString(n.Text);
            else
                p.SetAsFloat(n.Text == "NaN"        ? std::numeric_limits<double>::quiet_NaN()
                             : n.Text == "Infinity" ? std::numeric_limits<double>::infinity()
                                                    : -std::numeric_limits<double>::infinity());
            return;
        }
        bool isInteger = false;
        // A column of bits reads a text as its bytes: the number goes as the bytes of its bits.
        if (fit.Column(index).Capacity.Bits)
            p.SetAsBytes(BitsBytes(n.Text, value));
        else if (IsInt32FieldType(t))
            SetIntegerParam(p, n.Text);
        else if (t == ftFloat && !DBHelper->ReadsNumberTextsExactly() &&
                 IsExactNumberText(n.Text, isInteger) && !isInteger) {
            // The double itself: the server's reading of its text would round some.
            double d = 0;
            std::from_chars(n.Text.data(), n.Text.data() + n.Text.size(), d);
            p.SetAsFloat(d);
        } else
            SetFloatParam(p, n.Text);
        return;
    }
    if (IsDateTimeFieldType(t)) {
        if (!fit.FitDateValue(index, value, DateText)) return setNull();
        p.SetAsString(DateText);
        return;
    }
    // Texts go whole: a value the column cannot hold is the server's to refuse, never cut here.
    if (unicode) {
        p.DataType = ftWideString;
        p.ParamType = ptInput;
        p.SetAsWideString(value);
    } else {
        p.SetAsString(value);
    }
}

void TOneByOneExecutor::SetIntegerParam(TParam& param, const std::string& text) {
    if (text.size() > 9) return SetFloatParam(param, text);
    int n = 0;
    if (TryStrToInt(text, n)) {
        param.SetAsInteger(n);
        return;
    }
    // A decimal number for an integer column is the server's to take or refuse; no number at all
    // fails the row instead of becoming NULL.
    if (!IsNumberLiteral(Trim(text))) throw EConvertError("\"" + text + "\" is not a valid integer");
    param.SetAsString(Trim(text));
}

void TOneByOneExecutor::SetFloatParam(TParam& param, const std::string& text) {
    double d = 0;
    if (!TryStrToFloat(Trim(text), d, SystemDecimalSeparator))
        throw EConvertError("\"" + text + "\" is not a valid floating point value");
    // A whole number has no separator to translate: it goes as its text, which keeps 64-bit
    // integers exact (a double holds only 53 bits).
    int64_t whole = 0;
    if (SystemDecimalSeparator == '.' || TryStrToInt64(Trim(text), whole))
        param.SetAsString(Trim(text));
    else
        param.SetAsFloat(d);
}

}  // namespace quorlix
