#include "transfer/file/USqlWriter.h"

#include <cstring>

#include "app/UDataStructUtil.h"
#include "app/ULog.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UDBTableStruct.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

TSqlWriter::TSqlWriter() : SqlCreator(std::make_unique<TSqlCreator>()) {}

TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetDestTableStruct(TTableStruct* tableStruct) {
    DestTableStruct = tableStruct;
    DestStruct = tableStruct;
    SqlCreator->SetFieldProperties(tableStruct ? &tableStruct->FieldProperties() : nullptr);
    if (tableStruct) FieldNames.Assign(tableStruct->FieldProperties().SelectedFieldNames);
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct& tableStruct) {
    TFileWriter::InitBySourceTableStruct(tableStruct);
    SqlCreator->SetFieldTypes(tableStruct.FieldProperties().FieldTypes);
}

void TSqlWriter::ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) {
    if (DestTableStruct) DestTableStruct->ReadSourceSampleForFieldKinds(sourceFieldNames, rows);
}

void TSqlWriter::SetBinarySourceColumns(const std::vector<bool>& columns) {
    SqlCreator->Fitter().HexBytesColumns = FlagsAtPositions(columns, ColumnIndexMap, FieldNames.Count());
}

void TSqlWriter::SetSourceNullAsText(bool nullAsText) { SqlCreator->Fitter().NullWordIsNull = nullAsText; }

void TSqlWriter::SetSourceMarksNulls(bool marks) { SqlCreator->Fitter().SourceMarksNulls = marks; }

// A column that takes any value gets the numbers as numbers, as the live run writes them.
void TSqlWriter::SetNumberSourceColumns(const std::vector<bool>& columns) {
    SqlCreator->Fitter().NumberSourceColumns = FlagsAtPositions(columns, ColumnIndexMap, FieldNames.Count());
}

void TSqlWriter::SetDateSourceColumns(const std::vector<bool>& columns) {
    SqlCreator->Fitter().DateSourceColumns = FlagsAtPositions(columns, ColumnIndexMap, FieldNames.Count());
}

bool TSqlWriter::TakesNullMarks() { return SqlCreator->Fitter().TakesSourceNulls(); }

void TSqlWriter::NewRecord() {
    TFlatFileWriter::NewRecord();
    Nulls.clear();
}

void TSqlWriter::SetNull(int index) {
    TFlatFileWriter::SetValue(index, std::string());
    int position = index;
    if (!ColumnIndexMap.Empty()) position = StrToInt(ColumnIndexMap[static_cast<size_t>(index)]);
    if (position == -1) return;
    if (Nulls.size() <= static_cast<size_t>(position)) Nulls.resize(Values.Count());
    Nulls[static_cast<size_t>(position)] = true;
}

void TSqlWriter::BeforeWork() {
    if (!DestTableStruct) throw Exception("TSqlWriter.BeforeWork: no destination table structure");
    const TFieldProperties& p = DestTableStruct->FieldProperties();
    const std::string loadType = LowerCase(p.LoadType);
    // A keyed statement without its key would change every row of the table when the script runs.
    if (loadType == "update" || loadType == "upsert" || loadType == "delete") {
        if (std::string missing; p.MissingKeyFields(p.SelectedFieldNames, false, missing))
            throw Exception(KeyNotInColumnsMessage(p.TableName, missing));
    }
    PendingValues.clear();
    PendingValueStarts.clear();
    // Names and literals as the target's server reads them (an ODBC data source's, by its driver),
    // when its connection is at hand.
    if (auto* tableStruct = dynamic_cast<TDBTableStruct*>(DestTableStruct);
        tableStruct && tableStruct->Factory())
        SqlCreator->ReadServer(tableStruct->Factory()->GetConnection());
    OpenFile();
    SqlCreator->UpdateThenInsert =
        loadType == "upsert" && (!SqlCreator->HasUpsertStatement() || !UpsertStatementFitsTable());
    if (SqlCreator->UpdateThenInsert) {
        SqlCreator->Prepare();
        StatementTemplate =
            SqlCreator->GetUpdateSql() + ";\r\n" + SqlCreator->GetInsertIfAbsentSql() + ";\r\n";
    } else {
        StatementTemplate = SqlCreator->GetSql() + ";\r\n";
    }
    WriteHead();
    Template.Parse(*SqlCreator, StatementTemplate, true);
    NewRecord();
}

bool TSqlWriter::UpsertStatementFitsTable() {
    if (!SqlCreator->UpsertNeedsUniqueKey()) return true;
    auto* tableStruct = dynamic_cast<TDBTableStruct*>(DestTableStruct);
    TDBDictionary* dictionary =
        tableStruct && tableStruct->Factory() ? tableStruct->Factory()->GetDictionary() : nullptr;
    if (!dictionary) return true;
    try {
        const TFieldProperties& p = DestTableStruct->FieldProperties();
        const std::unique_ptr<TTableInfo> table = dictionary->GetTableInfo(Trim(p.Schema), Trim(p.TableName));
        // A table the catalog does not show is not known to lack the key.
        return table->FieldNames.Empty() || SqlCreator->UpsertStatementFits(*table);
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("TSqlWriter: the keys of the target table are not known: ") +
                             e.what());
        return true;
    }
}

void TSqlWriter::WriteHead() {
    // The client that runs the script reads its literals as the program's own connection reads
    // its statements: the script's character set, the zone of its UTC date-times, escapes,
    // strictness and date order.
    std::string head;
    for (const std::string& statement : SqlCreator->GetScriptSessionSql(EncodingCode()))
        head += statement + ";\r\n";
    if (LowerCase(SqlCreator->GetLoadType()) == "replace") head += SqlCreator->GetDeleteAllSql() + ";\r\n";
    // Written with the first rows (part of the first row's text): a file that takes none of it
    // fails those rows, as it fails any row that does not reach it.
    PendingText += head;
    PendingLength += static_cast<int64_t>(head.size());
}

void TSqlWriter::ClearFailure() {
    FailedRowsText.clear();
    ErrorsText.clear();
    ErrorCount = 0;
}

void TSqlWriter::Write() {
    ClearFailure();
    Line.clear();
    try {
        // A row without its key would match nothing when the script runs (an upsert would add it
        // again at every run).
        SqlCreator->Fitter().CheckKeyValues(Values, &Nulls);
        Template.Fill(*SqlCreator, Values, Line, &Nulls);
    } catch (const Exception& e) {
        // Nothing of the row enters the script; the row alone is the failure.
        Line.clear();
        FailedRowsText = QuotedCommaList(Values) + "\r\n";
        ErrorsText = e.Message() + "\r\n";
        ErrorCount = 1;
        throw;
    }
    if (WriteFailure.empty()) {
        PendingValueStarts.push_back(PendingValues.size());
        for (size_t i = 0; i < Values.Count(); ++i) {
            const std::string& v = Values[i];
            const uint32_t n = static_cast<uint32_t>(v.size());
            PendingValues.append(reinterpret_cast<const char*>(&n), sizeof n);
            PendingValues.append(v);
        }
    }
    try {
        BufferLine();
    } catch (const EInOutError& e) {
        if (ErrorCount == 0) {
            // Refused: the script failed before this row.
            FailedRowsText = QuotedCommaList(Values) + "\r\n";
            ErrorsText = e.Message() + "\r\n";
            ErrorCount = 1;
        }
        throw;
    }
}

void TSqlWriter::Flush() {
    ClearFailure();
    TFlatFileWriter::Flush();
}

void TSqlWriter::AfterWork() {
    ClearFailure();
    TFlatFileWriter::AfterWork();
}

void TSqlWriter::PendingRowsFlushed(size_t rowsWritten, size_t rowsLost) {
    if (rowsLost > 0) {
        TStringList values;
        for (size_t row = rowsWritten; row < rowsWritten + rowsLost && row < PendingValueStarts.size();
             ++row) {
            const size_t end =
                row + 1 < PendingValueStarts.size() ? PendingValueStarts[row + 1] : PendingValues.size();
            values.Clear();
            for (size_t at = PendingValueStarts[row]; at + sizeof(uint32_t) <= end;) {
                uint32_t n = 0;
                std::memcpy(&n, PendingValues.data() + at, sizeof n);
                at += sizeof n;
                values.Add(PendingValues.substr(at, n));
                at += n;
            }
            FailedRowsText += QuotedCommaList(values) + "\r\n";
        }
        ErrorsText = WriteFailure + "\r\n";
        ErrorCount = static_cast<int64_t>(rowsLost);
    }
    PendingValues.clear();
    PendingValueStarts.clear();
}

}  // namespace quorlix
