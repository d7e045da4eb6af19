/*
 * Implements the column model shared by file readers and the one-row whole-file reader.
 * GetFieldCount, GetFieldName and GetValue treat the columns as three ranges laid end to end: data
 * columns, then file columns, then custom columns. An index is resolved by subtracting each
 * range's count in turn. CustomColumnValues holds nothing until InitCustomColumnValues builds it
 * from CustomColumns; only then can SetCustomColumnValue store values, and ClearCustomColumnValues
 * blanks them while keeping the names.
 */
#include "transfer/file/UFileReader.h"

#include "app/ULog.h"
#include "app/UTextFileUtil.h"
#include "app/UTxtFileLineCounter.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// CustomColumns starts at the reader's own empty list, so InitCustomColumnValues can walk it
// before any options hand over theirs.
TFileReader::TFileReader() : CustomColumns(&OwnCustomColumns) {}
TFileReader::~TFileReader() = default;

std::string TFileReader::GetFileEncoding() { return DetectFileEncoding(SourceFile); }

void TFileReader::SetSourceFile(const std::string& fileName) {
    SourceFile = fileName;
    if (!SourceUrl.empty()) return;
    if (!FileExists(fileName)) throw Exception("Can not find file: " + fileName);
    if (FileSize(fileName) == 0) throw Exception("The file is empty: " + fileName);
    if (NeedsLineCount()) {
        // The count comes from a cache keyed by the file path and may only be estimated;
        // LineCountIsEstimate records which.
        const TCountLineResult count = TFileLineCountCache::GetLineCount(SourceFile);
        LineCount = count.LineCount;
        LineCountIsEstimate = count.IsEstimate;
    }
}

void TFileReader::LogSourceFileInfo() {
    TDebugHelper::LogFileInfo(SourceFile, NeedsLineCount(), IsTextFile());
}

void TFileReader::InitCustomColumnValues() {
    CustomColumnValues.clear();
    // Each name starts with an empty value. Calling again drops the old values and re-reads the
    // list, so it must follow any change of CustomColumns.
    for (const auto& c : *CustomColumns) CustomColumnValues.emplace_back(c->Name, std::string());
}

void TFileReader::ClearCustomColumnValues() {
    for (auto& entry : CustomColumnValues) entry.second.clear();
}

// A name that is not a custom column is ignored; only the first entry with that name is set.
void TFileReader::SetCustomColumnValue(const std::string& name, const std::string& value) {
    for (auto& entry : CustomColumnValues)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
}

int TFileReader::GetFieldCount() {
    return static_cast<int>(ColumnNames.Count() + FileColumnNames.Count() + CustomColumnValues.size());
}

// With 3 data columns, 1 file column and 2 custom columns, index 4 becomes 4-3=1, then 1-1=0,
// giving the first custom column's name; index 6 raises.
std::string TFileReader::GetFieldName(int index) {
    if (index < 0) throw Exception("List index out of bounds (" + IntToStr(index) + ")");
    size_t i = static_cast<size_t>(index);
    if (i < ColumnNames.Count()) return ColumnNames[i];
    i -= ColumnNames.Count();
    if (i < FileColumnNames.Count()) return FileColumnNames[i];
    i -= FileColumnNames.Count();
    if (i < CustomColumnValues.size()) return CustomColumnValues[i].first;
    throw Exception("List index out of bounds (" + IntToStr(index) + ")");
}

std::string TFileReader::FileColumnValue(const std::string& name) const {
    if (name == "Url") return SourceUrl;
    if (name == "FileName") return ExtractFileName(SourceFile);
    if (name == "FileNameWithoutExt") return ExtractFileNameNoExt(SourceFile);
    return std::string();
}

std::string TFileReader::GetValue(int index) {
    const size_t dataCount = ColumnNames.Count();
    if (index >= 0 && static_cast<size_t>(index) < dataCount) {
        // The common case (no file or custom column) goes straight to the data.
        if (FileColumnNames.Empty() && CustomColumnValues.empty()) return GetColumnValue(index);
        const std::string& name = ColumnNames[static_cast<size_t>(index)];
        // A data column named like the file column gives the file's value. Failing that, a data
        // column named like a custom column gives the custom value.
        for (const std::string& fileColumn : FileColumnNames)
            if (fileColumn == name) return FileColumnValue(name);
        for (const auto& entry : CustomColumnValues)
            if (entry.first == name) return entry.second;
        return GetColumnValue(index);
    }
    // Outside the data range, GetFieldName checks the index and raises for a negative or too large
    // one, so the subtractions below stay in range.
    const std::string name = GetFieldName(index);
    const size_t fileIndex = static_cast<size_t>(index) - dataCount;
    if (fileIndex < FileColumnNames.Count()) return FileColumnValue(name);
    // With 2 data columns and 1 file column, index 3 gives fileIndex 1, which is custom column 0.
    return CustomColumnValues[fileIndex - FileColumnNames.Count()].second;
}

std::string TFileReader::GetBadFileName() {
    const std::string ext = ExtractFileExt(SourceFile);
    // The comparison is case sensitive, so "data.XLS" gets "data_bad.txt" while "data.xlsx" gets
    // "data_bad.csv".
    const std::string suffix = ext == ".txt" || ext == ".xls" || ext == ".xlsx" ? ".csv" : ".txt";
    return RemoveFileExt(SourceFile) + "_bad" + suffix;
}

// ---- TWholeFileAsOneColumnReader ----

TWholeFileAsOneColumnReader::TWholeFileAsOneColumnReader() { SetHasFieldNames(true); }

// Nothing is read here: the single row is declared, and the content is loaded only when the value
// is asked for.
void TWholeFileAsOneColumnReader::OpenAs(bool preview) {
    RecNo = 0;
    PreviewMode = preview;
    LogSourceFileInfo();
    RowCount = 1;
    ColumnNames.Clear();
    ColumnNames.Add("FileContent");
}

void TWholeFileAsOneColumnReader::Open() { OpenAs(false); }
void TWholeFileAsOneColumnReader::OpenForPreview() { OpenAs(true); }

void TWholeFileAsOneColumnReader::GotoIndex(int64_t index) {
    // An index of 1 is accepted and leaves no current row; 2 and above raise.
    if (index > RowCount)
        throw Exception("Index out range. Index: " + IntToStr(index) + ", Total: " + IntToStr(RowCount));
    RecNo = index;
}

std::string TWholeFileAsOneColumnReader::GetColumnValue(int) {
    // The column index is ignored because there is one column. Each call reads the file again.
    if (PreviewMode) return ReadFileHead(SourceFile, SourceEncoding, 512);
    return LoadFileAsUtf8(SourceFile, SourceEncoding);
}

}  // namespace quorlix
