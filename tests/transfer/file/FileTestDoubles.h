/*
 * Provides test doubles for a file export. TRowsReader walks string rows held in vectors that the
 * source options own, and TRowsSourceOptions also writes each column's field type into the table
 * structure. TTestFileDestOptions lists one destination item per column. RunExport copies columns
 * and rows into these models and wires them with type, row-select and misc options into one
 * convert item. It then runs the row loop, closes the output and copies the loop's status into a
 * result. The reader only points into the options' vectors, so the options must outlive it.
 */
#pragma once
// A source of rows kept in memory with field types, a concrete file destination, and one export
// run through the convert item and the row loop, as a transfer of a file destination would take it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QxTestEnv.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataReader.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UFileDestOptions.h"
#include "transfer/options/UFileExportOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/run/UConvertItem.h"
#include "transfer/run/UGridDataConverter.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix::test {

using TRows = std::vector<std::vector<std::string>>;

// One source column. Its name is both the reader's field name and the key under which its type
// goes into the table structure.
struct TColumn {
    std::string Name;
    TFieldType Type;
};

// Reads rows straight from the pointed-to column and row vectors without copying them. It owns
// neither, so both must outlive the reader and must not be reallocated while it reads.
class TRowsReader : public TDataReader {
public:
    TRowsReader(const std::vector<TColumn>* columns, const TRows* rows) : Columns(columns), Rows(rows) {
        // Marks the reader as one that supplies field names, which GetFieldName answers from the
        // column list rather than from a data row.
        SetHasFieldNames(true);
    }
    void Open() override {
        // Pos is the index of the row the next Next takes, and RecNo counts the rows taken, so
        // both restart at 0.
        Pos = 0;
        RecNo = 0;
    }
    void Close() override {}
    void GotoIndex(int64_t index) override {
        // After GotoIndex(k) the next Next returns row k and leaves RecNo at k + 1. For example,
        // GotoIndex(2) then Next reads row 2 with RecNo 3.
        Pos = static_cast<size_t>(index);
        RecNo = index;
    }
    // Looks only at Pos, so HasRow has no side effect and may be called any number of times before
    // Next.
    bool HasRow() override { return Pos < Rows->size(); }
    void Next() override {
        // at() throws std::out_of_range if Next is called past the last row; Current keeps
        // pointing into Rows, so its values stay readable until Rows changes.
        Current = &Rows->at(Pos++);
        ++RecNo;
    }
    std::string GetFieldName(int i) override { return Columns->at(static_cast<size_t>(i)).Name; }
    // Valid only after a Next, since Current starts null; a row shorter than the column count
    // throws std::out_of_range from at().
    std::string GetValue(int i) override { return Current->at(static_cast<size_t>(i)); }
    int64_t GetRecordCount() override { return static_cast<int64_t>(Rows->size()); }
    int GetFieldCount() override { return static_cast<int>(Columns->size()); }
    std::string GetSourceText() override { return "From Rows"; }
    std::string GetBadFileName() override { return "/nowhere/rows_bad.csv"; }

private:
    const std::vector<TColumn>* Columns;
    const TRows* Rows;
    // Row taken by the last Next; null until the first one.
    const std::vector<std::string>* Current = nullptr;
    size_t Pos = 0;
};

class TRowsSourceOptions : public TSourceOptions {
public:
    std::vector<TColumn> SourceColumns;
    TRows Rows;
    // The new reader points at these two members, so it is usable only while this options object
    // lives and the vectors keep their storage.
    std::unique_ptr<TDataReader> CreateDataReader() override {
        return std::make_unique<TRowsReader>(&SourceColumns, &Rows);
    }
    void ConfigDataReader() override {}
    // The structure also tells the field types, as a database or MongoDB source does.
    void FillTableStruct() override {
        // The base fill runs first so the types go into the structure it prepared; with a
        // duplicate column name, operator[] leaves the later column's type.
        TSourceOptions::FillTableStruct();
        for (const TColumn& c : SourceColumns) TableStruct()->FieldProperties().FieldTypes[c.Name] = c.Type;
    }
    std::string GetItemName() override { return ItemName; }
    std::string GetItemShortName() override { return ItemName; }
    // Item name and table name are kept equal; RunExport sets both to "items".
    void SetItemName(const std::string& name) override { ItemName = TableName = name; }
    void SetItemProperty(const std::string&, const std::string&) override {}
    std::string GetItemProperty(const std::string&) override { return ""; }
    std::string ClassName() const override { return "TRowsSourceOptions"; }
};

// A file destination that writes every source column under its own name.
class TTestFileDestOptions : public TFileDestOptions {
public:
    using TFileDestOptions::TFileDestOptions;
    std::vector<TColumn> Columns;
    // Clearing first lets this run more than once without duplicating items; it adds one item per
    // column, in column order, named as the column.
    void InitDestItemInfos() override {
        ClearDestItemInfos();
        for (const TColumn& c : Columns) {
            TDestItemInfo info;
            info.Name = c.Name;
            AddDestItemInfo(info);
        }
    }
};

// Rows converted and errors counted by the loop. LastError holds a thrown exception's message,
// otherwise the loop's own error text.
struct TExportResult {
    int64_t Converted = 0;
    int64_t Errors = 0;
    std::string LastError;
};

// Exports rows of columns from a source named "items" to file through a file destination of
// format; configure sets the export options before the run (file and encoding are set already).
inline TExportResult RunExport(const std::string& format, const std::string& file,
                               const std::string& encoding, const std::vector<TColumn>& columns,
                               const TRows& rows,
                               const std::function<void(TFileExportOptions&)>& configure = {}) {
    // The returned owner must outlive the item, which receives only raw pointers to each options
    // object.
    auto type = TConvertTypeOptions::CreateByName("MongoCollectionToTable");
    auto source = NewModel<TRowsSourceOptions>();
    source->SetItemName("items");
    source->SourceColumns = columns;
    // Columns and rows are copied into the source, so the caller's vectors need not outlive the
    // run.
    source->Rows = rows;
    auto dest = NewModel<TTestFileDestOptions>(format);
    dest->Columns = columns;
    // Items are built only after Columns is set; called earlier, the destination would get no
    // items.
    dest->InitDestItemInfos();
    dest->DestFileOptions->DestFile = file;
    dest->DestFileOptions->Encoding = encoding;
    // configure runs after file and encoding are set, so it can override any export option; an
    // empty function is skipped.
    if (configure) configure(*dest->ExportOptions);
    auto rowsSelect = NewModel<TConvertRowsSelectOptions>();
    auto misc = NewModel<TConvertMiscOptions>();
    TConvertItem item;
    // The item holds raw pointers to these local models, which live until RunExport returns, past
    // CloseOutput.
    item.SetOptions(type.get(), source.get(), dest.get(), rowsSelect.get(), misc.get());
    TGridDataConverter loop;
    loop.SetConvertItem(&item);
    TExportResult result;
    // A thrown exception is caught so that the output is still closed and the counts still
    // reported.
    try {
        loop.Execute();
    } catch (const std::exception& e) {
        result.LastError = e.what();
    }
    item.CloseOutput();
    result.Converted = loop.Status().ConvertedRows;
    result.Errors = loop.Status().ErrorCount;
    // A thrown message takes precedence; otherwise the status error text is used, which may be
    // empty.
    if (result.LastError.empty()) result.LastError = loop.Status().ErrorText;
    return result;
}

}  // namespace quorlix::test
