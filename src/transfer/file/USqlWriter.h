#pragma once
// TSqlWriter: the rows of a transfer as an SQL script file instead of the target table: one
// complete statement per row with every value written as a literal of the target database, each
// followed by ";" and CR LF; for the load type Replace the script begins with "delete from" the
// table. A script for a kind whose server reads its literals by the session's settings begins
// with the statements that set them as the program's connections do (the script's character set,
// the zone UTC, escapes, strictness, date order: TDBHelper::GetScriptSessionSql; for an ODBC data
// source those of its server's kind, and its names and literals too, learnt from the target
// connection at BeforeWork: TSqlCreator::ReadServer). Every
// parameter of a statement is replaced (an upsert statement may name a value twice), so no script
// holds a parameter name. Statement texts and literals come from the owned creator.
//
// Upsert: a kind without an upsert statement (TSqlCreator::HasUpsertStatement), and a table of the
// target's catalog whose keys the dialect's upsert statement cannot use
// (TSqlCreator::UpsertStatementFits), get per row the UPDATE by the key and the INSERT of a key
// that has no row yet, two statements, as the live run writes them; without a catalog the
// dialect's statement stays.
//
// A row whose value does not convert leaves nothing in the file and is reported as the failure of
// that one row (GetFailedRowsText, GetErrorsText, GetErrorCount describe it). A failed write of the
// script is the failure of every row whose statement had not gone out whole: their values are the
// failed-rows text (as a quoted comma list, like a row that does not convert), their count the
// error count; the rows before them stay in the script. The script then takes no more rows.
#include <memory>
#include <string>
#include <vector>

#include "transfer/file/UFlatFileWriter.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {

class TSqlWriter : public TFlatFileWriter {
public:
    TSqlWriter();
    ~TSqlWriter() override;

    // The statement of the load type with parameter markers, followed by ";" CR LF.
    std::string StatementTemplate;
    // Not owned.
    TTableStruct* DestTableStruct = nullptr;
    std::unique_ptr<TSqlCreator> SqlCreator;

    // The creator gets the structure's field properties; FieldNames a copy of its selected columns.
    void SetDestTableStruct(TTableStruct* tableStruct);

    void InitBySourceTableStruct(TTableStruct& tableStruct) override;
    bool NeedsSourceSample() override { return true; }
    void ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) override;
    // The value fitter's HexBytesColumns, through the column index map.
    void SetBinarySourceColumns(const std::vector<bool>& columns) override;
    void SetSourceNullAsText(bool nullAsText) override;
    void SetSourceMarksNulls(bool marks) override;
    void SetNumberSourceColumns(const std::vector<bool>& columns) override;
    void SetDateSourceColumns(const std::vector<bool>& columns) override;
    // As the database writers: where a null differs from an empty value
    // (TValueFitter::TakesSourceNulls).
    bool TakesNullMarks() override;
    void NewRecord() override;
    void SetNull(int index) override;
    void BeforeWork() override;
    void Write() override;
    std::string GetFailedRowsText() override { return FailedRowsText; }
    std::string GetErrorsText() override { return ErrorsText; }
    int64_t GetErrorCount() override { return ErrorCount; }

    // The statements before the rows: the session's settings (see above) and, for the load type
    // Replace, "delete from" the table; into the pending text.
    void WriteHead();
    void Flush() override;
    void AfterWork() override;
    // See above: false when the catalog shows a table without a key the statement can use.
    bool UpsertStatementFitsTable();

protected:
    void PendingRowsFlushed(size_t rowsWritten, size_t rowsLost) override;

private:
    void ClearFailure();
    // The values of each row in the pending text, kept until its statement is out, for the
    // failed-rows text: per value its length (4 bytes) and its bytes.
    std::string PendingValues;
    std::vector<size_t> PendingValueStarts;
    // Entry i: Values[i] is a null of the source (SetNull); empty while no value of the row is.
    std::vector<bool> Nulls;

    TSqlTemplate Template;
    std::string FailedRowsText, ErrorsText;
    int64_t ErrorCount = 0;
};

}  // namespace quorlix
