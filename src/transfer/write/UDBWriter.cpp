/*
 * Collects one row at a time, then has a chosen executor write it into the target table. TDBWriter
 * keeps the row in Values, with optional null marks, and moves each source index to a target index
 * through ColumnMapping, where -1 drops the column. It also passes the source's column properties
 * to the statement builder's fitter. TUniDBWriter drives the write on a connection: BeforeWork
 * resets the run, checks the key, clears the table for replace and creates the executor, and Write
 * hands each row over with a rising row number. Failure queries read the live executor, or after
 * AfterWork frees it, the LastFailure snapshot taken at close.
 */
#include "transfer/write/UDBWriter.h"

#include <algorithm>

#include "app/ULog.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDialectTraits.h"
#include "db/factory/UDBKindTable.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/UBatchOperateExecutor.h"
#include "transfer/write/UDBWriteExecutor.h"
#include "transfer/write/ULoaderExecutor.h"
#include "transfer/write/UOneByOneExecutor.h"
#include "transfer/write/USimpleUpsertExecutor.h"
#include "transfer/write/USqlCreator.h"
#include "transfer/write/UValuesArrayExecutor.h"

namespace quorlix {

// ---- TDBWriter ----

TDBWriter::TDBWriter() : SqlCreator(std::make_unique<TSqlCreator>()) { Values.LineBreak = "_|_^_"; }

TDBWriter::~TDBWriter() = default;

TStringList& TDBWriter::GetFieldNames() {
    // Without a table struct the empty NoFieldNames list is returned, so callers see zero columns
    // rather than a null.
    return TableStruct ? TableStruct->FieldProperties().SelectedFieldNames : NoFieldNames;
}

void TDBWriter::NewRecord() {
    // The marks are cleared for each row; SetNull grows them again only when a null arrives.
    Nulls.clear();
    const size_t n = GetFieldNames().Count();
    // A size mismatch (first row, or a changed column list) rebuilds the list; otherwise only the
    // non-empty entries are reset.
    if (Values.Count() != n) {
        Values.Clear();
        for (size_t i = 0; i < n; ++i) Values.Add(std::string());
        return;
    }
    for (size_t i = 0; i < n; ++i)
        if (!Values[i].empty()) Values.SetString(i, std::string());
}

void TDBWriter::SetValue(int index, const std::string& value) { SetValueView(index, value); }

void TDBWriter::SetValueView(int index, std::string_view value) {
    // Each mapping entry is the target index as text, and "-1" drops the column: with mapping
    // {"2","-1"}, source 0 goes to Values[2] and source 1 is not written.
    if (!ColumnMapping.Empty()) index = StrToInt(ColumnMapping[static_cast<size_t>(index)]);
    if (index != -1) Values.AssignString(static_cast<size_t>(index), value);
}

bool TDBWriter::TakesNullMarks() { return SqlCreator->Fitter().TakesSourceNulls(); }

void TDBWriter::SetNull(int index) {
    if (!ColumnMapping.Empty()) index = StrToInt(ColumnMapping[static_cast<size_t>(index)]);
    if (index == -1) return;
    const size_t at = static_cast<size_t>(index);
    Values.AssignString(at, std::string_view());
    // The marks grow to the whole row at its first null, so later marks of the same row stay in
    // range; the new entries are false.
    if (Nulls.size() <= at) Nulls.resize(Values.Count());
    Nulls[at] = true;
}

bool TDBWriter::NeedsSourceSample() { return TableStruct && TableStruct->NeedsSample(); }

void TDBWriter::ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) {
    if (TableStruct) TableStruct->ReadSourceSampleForDateFormats(sourceFieldNames, rows);
}

int TDBWriter::GetFieldCount() {
    // With a mapping, the count is that of the mapped source columns, not of the target's selected
    // columns.
    return ColumnMapping.Empty() ? static_cast<int>(GetFieldNames().Count())
                                 : static_cast<int>(ColumnMapping.Count());
}

void TDBWriter::SetBinarySourceColumns(const std::vector<bool>& columns) {
    SqlCreator->Fitter().HexBytesColumns = FlagsAtPositions(columns, ColumnMapping, GetFieldNames().Count());
}

void TDBWriter::SetSourceNullAsText(bool nullAsText) { SqlCreator->Fitter().NullWordIsNull = nullAsText; }

void TDBWriter::SetSourceMarksNulls(bool marks) { SqlCreator->Fitter().SourceMarksNulls = marks; }

void TDBWriter::SetDateSourceColumns(const std::vector<bool>& columns) {
    SqlCreator->Fitter().DateSourceColumns =
        FlagsAtPositions(columns, ColumnMapping, GetFieldNames().Count());
}

void TDBWriter::SetNumberSourceColumns(const std::vector<bool>& columns) {
    SqlCreator->Fitter().NumberSourceColumns =
        FlagsAtPositions(columns, ColumnMapping, GetFieldNames().Count());
}

void TDBWriter::SetTableStruct(TTableStruct* tableStruct) {
    TableStruct = tableStruct;
    // A null struct also clears the builder's field properties.
    SqlCreator->SetFieldProperties(tableStruct ? &tableStruct->FieldProperties() : nullptr);
}

std::string TDBWriter::GetLoadType() {
    return TableStruct ? TableStruct->FieldProperties().LoadType : std::string();
}

// ---- TUniDBWriter ----

TUniDBWriter::TUniDBWriter() : Query(std::make_unique<TUniQuery>()) {}

TUniDBWriter::~TUniDBWriter() = default;

void TUniDBWriter::SetConnection(TUniConnection* connection) { Query->SetConnection(connection); }

TUniConnection* TUniDBWriter::Connection() const { return Query->Connection(); }

void TUniDBWriter::BeforeWork() {
    // The run state is reset, so a writer can be reused: rows count from 0, there is no last
    // failure, and ClosedUnmatched is -1 (no count).
    RowNo = 0;
    LastFailure = TLastFailure();
    ClosedUnmatched = -1;
    LoadRefused = false;
    if (GetFieldNames().Empty()) throw Exception("FieldNames is not init.");
    if (!Connection()) throw Exception("TUniDBWriter.BeforeWork: no target connection");
    // Names and literals as the server behind the connection reads them (an ODBC data source).
    SqlCreator->ReadServer(Connection());
    BeforeOpen();
    // When BeforeOpen refuses the load, no executor is created, and Write then raises "not
    // opened".
    if (LoadRefused) return;
    const std::string loadType = UpperCase(GetLoadType());
    // Delete finds its rows by the key as well; without it the statement cannot be built.
    if (loadType == "UPDATE" || loadType == "UPSERT" || loadType == "DELETE") CheckPrimaryKey();
    // The table is emptied before the executor exists, so the rows written go into an empty table.
    ClearTable();
    BeforePrepare();
    CreateExecutor();
}

void TUniDBWriter::CheckPrimaryKey() {
    if (std::string missing; TableStruct->FieldProperties().MissingKeyFields(GetFieldNames(), true, missing))
        throw Exception(KeyNotInColumnsMessage(SqlCreator->GetTableName(), missing));
}

void TUniDBWriter::ClearTable() {
    if (LowerCase(GetLoadType()) != "replace") return;
    Query->ParamCheck = false;
    // Any failure of TRUNCATE falls back to a DELETE of every row; a failure of that is raised
    // with the statement in front of the message.
    try {
        Query->SetSQL(SqlCreator->GetTruncateSql());
        Query->Execute();
    } catch (const Exception&) {
        // Not every database knows TRUNCATE (or allows it on this table): delete every row instead.
        const std::string sql = SqlCreator->GetDeleteAllSql();
        try {
            Query->SetSQL(sql);
            Query->Execute();
        } catch (const EDatabaseError& e) {
            // A table file that cannot be opened holds no rows to clear.
            if (!e.CannotOpenFile) throw Exception(sql + "\r\n" + e.Message());
        } catch (const Exception& e) {
            throw Exception(sql + "\r\n" + e.Message());
        }
    }
    // Packing runs only for dialects whose traits ask for it, and a failure of it is only logged.
    if (const TDialectTraits* kind = DialectTraitsOf(Connection()->ProviderName);
        kind && kind->PacksEmptiedTables) {
        try {
            Query->SetSQL(SqlCreator->GetPackSql());
            Query->Execute();
        } catch (const Exception& e) {
            // Packing only reclaims the space of the deleted records.
            TLog::Global().Debug("TUniDBWriter.ClearTable pack: " + e.Message());
        }
    }
}

void TUniDBWriter::InitWriteMethod() { WriteMethod = "one_by_one"; }

void TUniDBWriter::ChooseWriteMethod(const char* upsert, const char* appendReplace,
                                     const char* binaryLobMethod, const char* other) {
    // The load type picks one of four method names: upsert; append or replace, with or without
    // binary LOB columns; and anything else, such as update or delete.
    const std::string loadType = LowerCase(GetLoadType());
    if (loadType == "upsert")
        WriteMethod = upsert;
    else if (loadType == "append" || loadType == "replace")
        WriteMethod = SqlCreator->HasBlobFields ? binaryLobMethod : appendReplace;
    else
        WriteMethod = other;
}

bool TUniDBWriter::UpsertStatementFitsTable() {
    // It returns false when there is no dictionary or the lookup throws, which makes
    // CreateExecutor fall back to update-then-insert.
    if (!SqlCreator->UpsertNeedsUniqueKey()) return true;
    try {
        std::unique_ptr<TDBDictionary> dictionary = CreateDBDictionary(Connection()->ProviderName);
        if (!dictionary) return false;
        dictionary->SetConnection(Connection());
        const std::unique_ptr<TTableInfo> table =
            dictionary->GetTableInfo(Trim(SqlCreator->GetSchema()), Trim(SqlCreator->GetTableName()));
        return SqlCreator->UpsertStatementFits(*table);
    } catch (const std::exception& e) {
        // A key not known to be unique: the UPDATE and INSERT are right for every table.
        TLog::Global().Debug(std::string("TUniDBWriter: the keys of the target table are not known: ") +
                             e.what());
        return false;
    }
}

void TUniDBWriter::CreateExecutor() {
    SqlCreator->Prepare();
    // Update-then-insert is used for upsert when the dialect has no upsert statement, or the
    // table's keys do not fit it.
    SqlCreator->UpdateThenInsert = LowerCase(GetLoadType()) == "upsert" &&
                                   (!SqlCreator->HasUpsertStatement() || !UpsertStatementFitsTable());
    if (SqlCreator->UpdateThenInsert)
        TLog::Global().Debug("TUniDBWriter upsert: update, then insert when no row changed");
    // Here the method is one_by_one; any name not matched below also gets the one-by-one executor.
    InitWriteMethod();
    if (WriteMethod == "loader")
        Executor = std::make_unique<TLoaderExecutor>();
    else if (WriteMethod == "batch_operate")
        Executor = std::make_unique<TBatchOperateExecutor>();
    else if (WriteMethod == "values_array")
        Executor = std::make_unique<TValuesArrayExecutor>();
    else if (WriteMethod == "simple_upsert")
        Executor = std::make_unique<TSimpleUpsertExecutor>();
    else {
        auto oneByOne = std::make_unique<TOneByOneExecutor>();
        oneByOne->PipelineRows = true;
        oneByOne->TakeValues = true;
        Executor = std::move(oneByOne);
    }
    // These are set before SetQuery and Prepare, because the executor prepares its statements from
    // them.
    Executor->Values = &Values;
    Executor->Nulls = &Nulls;
    Executor->SqlCreator = SqlCreator.get();
    Executor->FieldNames = &GetFieldNames();
    // A row counts as written only when the server stored it as sent.
    Query->Options.RefuseValueWarnings = true;
    Executor->SetQuery(Query.get());
    Executor->Prepare();
    TLog::Global().Debug("TUniDBWriter write method: " + WriteMethod);
}

void TUniDBWriter::AfterWork() {
    if (!Executor) {
        AfterClose();
        return;
    }
    // The executor is freed and AfterClose runs also when closing fails (the identity insert of
    // SQL Server must be switched off again); the failure is raised afterwards.
    struct TDone {
        TUniDBWriter& Writer;
        // This destructor runs both when Close returns and when it throws. The snapshot is taken
        // after Close, so it holds the failure that Close described, and before reset, because it
        // reads the executor. A failing AfterClose is only logged, so it does not take the place
        // of Close's error.
        ~TDone() {
            TDBWriteExecutor& e = *Writer.Executor;
            Writer.LastFailure = {e.GroupFailed,    e.FailedCount,     e.InDoubtCount,
                                  e.FailedRowsText, e.GetErrorsText(), e.TargetFailure};
            // It is read while Executor is still set, so it gives the live count.
            Writer.ClosedUnmatched = Writer.GetUnmatchedCount();
            Writer.Executor.reset();
            try {
                Writer.AfterClose();
            } catch (const Exception& e) {
                TLog::Global().Debug("TUniDBWriter.AfterClose: " + e.Message());
            }
        }
    } done{*this};
    Executor->Close();
}

void TUniDBWriter::Write() {
    if (!Executor) throw Exception("TUniDBWriter.Write: the writer is not opened");
    // The number advances also for a failed row, so that every row keeps its own number.
    const int64_t rowNo = RowNo++;
    Executor->WriteRow(rowNo);
}

void TUniDBWriter::SetFailureAllowance(int64_t rows) {
    // Before BeforeWork there is no executor, and the allowance is dropped.
    if (Executor) Executor->FailureAllowance = rows;
}

bool TUniDBWriter::IsBatchWrite() {
    // Batch-type methods always count as batch writes; the one-by-one methods only while a group
    // failed or rows are in flight.
    if (WriteMethod != "one_by_one" && WriteMethod != "simple_upsert") return true;
    // Rows still in flight: their failures come as groups, and the end of the rows needs Flush.
    return Executor ? Executor->GroupFailed || Executor->HoldsRows() : LastFailure.GroupFailed;
}

std::string TUniDBWriter::GetFailedRowsText() {
    return Executor ? Executor->FailedRowsText : LastFailure.RowsText;
}

std::string TUniDBWriter::GetErrorsText() {
    return Executor ? Executor->GetErrorsText() : LastFailure.ErrorsText;
}

int64_t TUniDBWriter::GetErrorCount() { return Executor ? Executor->FailedCount : LastFailure.Count; }

int64_t TUniDBWriter::GetInDoubtCount() { return Executor ? Executor->InDoubtCount : LastFailure.InDoubt; }

int64_t TUniDBWriter::GetUnmatchedCount() {
    // -1 when the executor does not count unmatched rows; after close the count is the one taken
    // in AfterWork.
    if (!Executor) return ClosedUnmatched;
    return Executor->CountsUnmatched ? Executor->UnmatchedCount : -1;
}

TUnsettledRows TUniDBWriter::GetUnsettledRows() {
    return Executor ? Executor->UnsettledRows() : TUnsettledRows();
}

std::string TUniDBWriter::GetOutputFailure() {
    const std::string& failure = Executor ? Executor->TargetFailure : LastFailure.TargetFailure;
    // An empty reason means the target still takes rows.
    return failure.empty() ? std::string() : "The target takes no more rows: " + Trim(failure);
}

void TUniDBWriter::Flush() {
    if (Executor) Executor->Flush();
    // Row numbers start again from 0 after a flush.
    RowNo = 0;
}

std::string TUniDBWriter::GetTargetText() { return "To Table: " + SqlCreator->GetFullTableName(); }

}  // namespace quorlix
