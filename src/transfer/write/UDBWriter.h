#pragma once
// The database writer: puts the rows of a transfer into the target table.
//
// TDBWriter holds the target's table structure (not owned), the statement builder and the row being
// assembled. TUniDBWriter adds the query on the target connection, the checks and the clearing done
// before the first row, and the write executor that runs the statements, chosen by InitWriteMethod
// (one subclass per target database, UUniDBWriters.h).
//
// Life: created by the factory with its connection set -> SetTableStruct (and, for several-to-one
// items, ColumnMapping) -> BeforeWork -> per row NewRecord, SetValue..., Write -> Flush after the
// loop for batch methods -> AfterWork -> freed. The executor exists only between BeforeWork and
// AfterWork.
//
// Failures: the executor's failure description (GetFailedRowsText, GetErrorsText, GetErrorCount)
// is meaningful whenever IsBatchWrite answers true right after a failed Write, Flush or AfterWork:
// always for the batch methods, and for the row-by-row methods when a failure concerned several
// rows (a failed commit). After AfterWork the description of its Close stays readable.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataWriter.h"

namespace quorlix {

class TDBWriteExecutor;
class TSqlCreator;
class TTableStruct;
class TUniConnection;
class TUniQuery;

class TDBWriter : public TDataWriter {
public:
    TDBWriter();
    ~TDBWriter() override;

    // The target structure (not owned); null until SetTableStruct.
    TTableStruct* TableStruct = nullptr;
    std::unique_ptr<TSqlCreator> SqlCreator;
    // Empty, or one entry per source column: the target column index as decimal text, -1 to drop.
    TStringList ColumnMapping;
    // The row being assembled, one entry per target column; line-break text "_|_^_".
    TStringList Values;
    // Entry i: Values[i] is a null of the source (SetNull); empty while no value of the row is.
    std::vector<bool> Nulls;

    // The selected columns of the structure, in write order.
    TStringList& GetFieldNames() override;
    void NewRecord() override;
    void SetValue(int index, const std::string& value) override;
    void SetValueView(int index, std::string_view value) override;
    // Where a null differs from an empty value (TValueFitter::TakesSourceNulls): binary data of the
    // source (SetBinarySourceColumns), whose null is NULL and whose value of no bytes is an empty
    // value, and a column that takes any value, where a null is NULL and an empty text a text.
    bool TakesNullMarks() override;
    void SetNull(int index) override;
    bool NeedsSourceTableStruct() override { return false; }
    bool NeedsSourceSample() override;
    void ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) override;
    int GetFieldCount() override;
    // The value fitter's HexBytesColumns, through ColumnMapping.
    void SetBinarySourceColumns(const std::vector<bool>& columns) override;
    void SetSourceNullAsText(bool nullAsText) override;
    void SetSourceMarksNulls(bool marks) override;
    void SetDateSourceColumns(const std::vector<bool>& columns) override;
    void SetNumberSourceColumns(const std::vector<bool>& columns) override;

    // Keeps the structure and gives its field properties to the statement builder.
    void SetTableStruct(TTableStruct* tableStruct);
    std::string GetLoadType();

private:
    TStringList NoFieldNames;
};

class TUniDBWriter : public TDBWriter {
public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    // Owned between BeforeWork and AfterWork.
    std::unique_ptr<TDBWriteExecutor> Executor;
    std::unique_ptr<TUniQuery> Query;
    // Handed to the executor; 0 at BeforeWork and after each Flush.
    int64_t RowNo = 0;
    bool LoadRefused = false;
    // "one_by_one", "values_array", "batch_operate", "simple_upsert" or "loader".
    std::string WriteMethod;

    void BeforeWork() override;
    void AfterWork() override;
    void Write() override;
    void SetFailureAllowance(int64_t rows) override;
    bool IsBatchWrite() override;
    std::string GetFailedRowsText() override;
    std::string GetErrorsText() override;
    int64_t GetErrorCount() override;
    int64_t GetInDoubtCount() override;
    int64_t GetUnmatchedCount() override;
    TUnsettledRows GetUnsettledRows() override;
    // "The target takes no more rows: <reason>" once a failure showed that every later row would
    // fail the same way (TDBWriteExecutor::TargetFailure), also after AfterWork.
    std::string GetOutputFailure() override;
    void Flush() override;
    std::string GetTargetText() override;

    // The write method for the load type [one_by_one].
    virtual void InitWriteMethod();
    // Checks before anything is written; may refuse the load (LoadRefused) [nothing].
    virtual void BeforeOpen() {}
    // After the table was cleared, before the executor is made [nothing].
    virtual void BeforePrepare() {}
    // After the executor was closed and freed [nothing].
    virtual void AfterClose() {}

    void SetConnection(TUniConnection* connection);
    TUniConnection* Connection() const;
    // Raises, naming them, when key columns of UPDATE, UPSERT and DELETE are not among the written
    // columns (compared with letter case).
    void CheckPrimaryKey();
    // Empties the table for the load type "Replace".
    void ClearTable();
    void CreateExecutor();
    // Whether the dialect's upsert statement can use the target table's keys, from its catalog
    // (see TSqlCreator::UpsertStatementFits); false when the catalog cannot be read.
    bool UpsertStatementFitsTable();

protected:
    // The failure description of the executor's last failure, kept when AfterWork frees it, so that
    // a failed final Close (the last commit or load) can still be reported.
    struct TLastFailure {
        bool GroupFailed = false;
        int64_t Count = 0;
        int64_t InDoubt = 0;
        std::string RowsText, ErrorsText, TargetFailure;
    } LastFailure;
    // The executor's count of rows that matched none (-1: it counts none), kept when AfterWork
    // frees it.
    int64_t ClosedUnmatched = -1;

    // The write method of a per-database writer: the method for upserts, for appends and replaces
    // (binaryLobMethod when a selected column is a binary LOB) and for the other load types.
    void ChooseWriteMethod(const char* upsert, const char* appendReplace, const char* binaryLobMethod,
                           const char* other);
};

}  // namespace quorlix
