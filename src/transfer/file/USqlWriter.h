#pragma once
// TSqlWriter: the rows of a transfer as an SQL script file instead of the target table: one
// complete statement per row with every value written as a literal of the target database, each
// followed by ";" and CR LF; for the load type Replace the script begins with "delete from" the
// table. Every parameter of a statement is replaced (an upsert statement may name a value twice),
// so no script holds a parameter name. Statement texts and literals come from the owned creator.
//
// Upsert: a table of the target's catalog whose keys the dialect's upsert statement cannot use
// (TSqlCreator::UpsertStatementFits) gets per row the UPDATE by the key and the INSERT of a key
// that has no row yet, two statements; without a catalog the dialect's statement stays.
//
// A row whose value does not convert leaves nothing in the file and is reported as the failure of
// that one row (GetFailedRowsText, GetErrorsText, GetErrorCount describe it).
#include <memory>
#include <string>

#include "transfer/write/USqlCreator.h"
#include "transfer/file/UFlatFileWriter.h"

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
    void BeforeWork() override;
    void Write() override;
    std::string GetFailedRowsText() override { return FailedRowsText; }
    std::string GetErrorsText() override { return ErrorsText; }
    int64_t GetErrorCount() override { return ErrorCount; }

    void WriteClearStatement();
    // See above: false when the catalog shows a table without a key the statement can use.
    bool UpsertStatementFitsTable();

private:
    TSqlTemplate Template;
    std::string FailedRowsText, ErrorsText;
    int64_t ErrorCount = 0;
};

}  // namespace quorlix
