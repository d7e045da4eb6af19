#pragma once
// TExcelWriter: the rows of a transfer in a worksheet of a workbook: a new workbook, or an existing
// one to which a sheet is added, replaced or continued. Values of numeric columns that read as
// numbers become number cells, everything else text cells; a sheet that reaches the record limit is
// continued on a new sheet (base name + "_2", "_3", ...) that again starts with the heading.
//
// The file's extension, in any letter case, chooses the format: ".xlsx", ".xlsb" and ".xlsm" are
// written as Office Open XML (1,048,576 rows a sheet), anything else as Excel 97-2003 (65,536 rows,
// 256 columns). The workbook is written once, by AfterWork; a run that fails before leaves the file
// as it was (CloseOutput drops the workbook).
#include <cstdint>
#include <memory>
#include <string>

#include "transfer/file/UFileWriter.h"

namespace quorlix {

class TWorkbook;
class TWorksheet;

class TExcelWriter : public TFileWriter {
public:
    TExcelWriter();
    ~TExcelWriter() override;

    // Owned from BeforeWork to AfterWork.
    std::unique_ptr<TWorkbook> Workbook;
    // The sheet being written (owned by the workbook).
    TWorksheet* Sheet = nullptr;
    std::string SheetName;
    // Rows per sheet, heading row included; 0 or less = the format's own limit.
    int RecordLimit = 0;
    // "replace" (any letter case): an existing sheet of that name is replaced; else it is continued.
    std::string SaveType;
    bool DestHeading = false;
    std::string BaseSheetName;
    int SheetNumber = 1;
    bool FileIsNew = false;
    // The system's decimal separator, taken at BeforeWork.
    char DecimalSeparator = '.';
    bool SheetFull = false;
    int64_t RowIndex = 0;

    // The first 28 characters of name, each ":" replaced by "-".
    void SetSheetName(const std::string& name);
    void SetRecordLimit(int limit) { RecordLimit = limit; }
    void SetSaveType(const std::string& saveType) { SaveType = saveType; }
    void SetDestHeading(bool value) { DestHeading = value; }
    void SetExportDateFormat(const std::string& format) { ExportDateFormat = format; }
    // An existing file: an older name + ".bak" is deleted; with replace the file becomes name +
    // ".bak" (a new workbook is written), without it a copy goes to name + ".bak" and the export
    // adds to the file.
    void HandleExistingFile(bool replace);

    bool NullAsEmpty() override { return true; }
    bool NeedsSourceSample() override { return true; }
    void ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) override;
    void BeforeWork() override;
    void Write() override;
    void AfterWork() override;
    void CloseOutput() override;

    void EnsureSheet();
    void NextSheet();
    void WriteCell(int index, const std::string& value);

private:
    bool IsNumericColumn(const std::string& name) const;
};

}  // namespace quorlix
