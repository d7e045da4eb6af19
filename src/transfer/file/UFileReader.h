#pragma once
// TFileReader: the base of every reader whose source is a file. Columns come in three groups, in
// this order of index: the format's data columns (ColumnNames, filled by the concrete reader when
// it opens), at most one file column describing the file ("Url", "FileName" or
// "FileNameWithoutExt") and the custom columns of the source options (values picked out of the
// data, see TCustomColumn).
//
// A data column keeps its own data whatever its name; only a data column with the name of the
// configured file column gives the file's value instead (so a member "Url" of a JSON file is read as
// data unless the source was asked for a "Url" file column), and a data column with the name of a
// custom column gives the custom column's value.
//
// TWholeFileAsOneColumnReader: one row with one column "FileContent" holding the whole file text
// (its first 512 bytes in preview mode).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataReader.h"
#include "transfer/file/UCustomColumn.h"

namespace quorlix {

class TFileReader : public TDataReader {
public:
    TFileReader();
    ~TFileReader() override;

    bool LineCountIsEstimate = false;
    int64_t LineCount = 0;
    std::string SourceFile;
    // The data columns of the format.
    THashedStringList ColumnNames;
    // Zero or one of "Url", "FileName", "FileNameWithoutExt".
    TStringList FileColumnNames;
    // One name=value pair per custom column, in the order of CustomColumns.
    std::vector<std::pair<std::string, std::string>> CustomColumnValues;
    // The URL the file was fetched from; empty for a local file.
    std::string SourceUrl;
    // Borrowed from the source options (never freed here); an empty list of the reader's own until
    // set. Never null.
    const TCustomColumnList* CustomColumns;

    virtual bool IsTextFile() { return true; }
    virtual bool NeedsLineCount() { return true; }
    // The value of data column index.
    virtual std::string GetColumnValue(int index) = 0;
    // The encoding name of the source file (detected here).
    virtual std::string GetFileEncoding();
    // Takes the file: a local file must exist and not be empty ("Can not find file: ", "The file is
    // empty: "); its line count is taken when NeedsLineCount. A fetched file (SourceUrl set) is
    // taken as it is.
    virtual void SetSourceFile(const std::string& fileName);

    void AddCustomColumnName(const std::string& name) { FileColumnNames.Add(name); }
    void ClearCustomColumnNames() { FileColumnNames.Clear(); }
    void LogSourceFileInfo();
    void InitCustomColumnValues();
    void ClearCustomColumnValues();
    void SetCustomColumnValue(const std::string& name, const std::string& value);

    int GetFieldCount() override;
    std::string GetFieldName(int index) override;
    std::string GetValue(int index) override;
    // "From File: " + the file.
    std::string GetSourceText() override { return "From File: " + SourceFile; }
    // Beside the source file: its name without extension + "_bad" + ".csv" for ".txt", ".xls" and
    // ".xlsx" sources, ".txt" for every other.
    std::string GetBadFileName() override;

private:
    std::string FileColumnValue(const std::string& name) const;
    const TCustomColumnList OwnCustomColumns;
};

class TWholeFileAsOneColumnReader : public TFileReader {
public:
    TWholeFileAsOneColumnReader();

    std::string SourceEncoding;
    bool PreviewMode = false;
    int64_t RowCount = 0;

    void Open() override;
    void OpenForPreview() override;
    void Close() override {}
    bool HasRow() override { return RecNo < RowCount; }
    void Next() override { ++RecNo; }
    // Index may equal the row count (no current row then); beyond it raises "Index out range. ".
    void GotoIndex(int64_t index) override;
    int64_t GetRecordCount() override { return RowCount; }
    std::string GetPositionText() override { return " Row 1"; }
    std::string GetColumnValue(int index) override;

private:
    void OpenAs(bool preview);
};

}  // namespace quorlix
