/*
 * Writes records into an Excel workbook in XLS or XLSX form, chosen by the file name, and spreads
 * rows over numbered sheets once a sheet reaches RecordLimit. BeforeWork loads an existing file or
 * starts a new workbook, picks or replaces the sheet, and sets RowIndex after its last row. Each
 * Write puts the current Values into one row, turning numeric columns into numbers where the text
 * parses. AfterWork saves the whole workbook, and CloseOutput drops it unsaved. SheetFull is set
 * after the row that fills a sheet and checked before the next cell, so no empty continuation
 * sheet is added.
 */
#include "transfer/file/UExcelWriter.h"

#include <filesystem>

#include "app/UDBUtil.h"
#include "app/USystemUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"
#include "platform/sheet/UWorkbook.h"
#include "transfer/table/UDBTableStruct.h"
#include "transfer/write/USqlParamHandler.h"

namespace quorlix {

namespace {

// A whole number beyond 2^53 has no exact double: it stays a text, so that no digit changes.
bool IsInexactInteger(const std::string& text) {
    // Only an optional sign followed by digits counts. "9007199254740993" lies beyond 2^53 and
    // gives true, and a digit string too long for int64 fails TryStrToInt64 and also gives true.
    // An empty text or a lone sign gives false.
    const std::string t = Trim(text);
    size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    int64_t v = 0;
    constexpr int64_t kExact = int64_t(1) << 53;
    return !TryStrToInt64(t[0] == '+' ? t.substr(1) : t, v) || v > kExact || v < -kExact;
}

}  // namespace

TExcelWriter::TExcelWriter() = default;
TExcelWriter::~TExcelWriter() = default;

void TExcelWriter::SetSheetName(const std::string& name) {
    // The name is cut with Utf8Head to 28 and each colon becomes a hyphen. BaseSheetName keeps
    // this form for the continuation sheets, which are numbered from 2.
    SheetName = ReplaceAll(Utf8Head(name, 28), ":", "-");
    BaseSheetName = SheetName;
    SheetNumber = 1;
}

void TExcelWriter::HandleExistingFile(bool replace) {
    if (!FileExists(FileName)) return;
    // Any older backup is deleted first. Replacing moves the file aside so the workbook is written
    // fresh, while appending copies it and leaves the file for BeforeWork to read.
    const std::string backup = FileName + ".bak";
    if (FileExists(backup)) DeleteFile(backup);
    if (replace) {
        RenameFile(FileName, backup);
    } else {
        // The export adds to the file; the copy keeps what it held. A failed copy is not fatal: the
        // workbook is replaced only once it is written completely.
        std::error_code ec;
        std::filesystem::copy_file(FileName, backup, ec);
    }
}

void TExcelWriter::ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) {
    if (DestStruct) DestStruct->ReadSourceSampleForFieldKinds(sourceFieldNames, rows);
}

void TExcelWriter::BeforeWork() {
    ForceFileFolder();
    SheetFull = false;
    DecimalSeparator = GetDecimalSeparator();
    const bool openXml = IsExcel2007FileName(FileName);
    if (LowerCase(ExtractFileExt(FileName)) == ".xls" && FieldNames.Count() > 255)
        throw Exception(
            "Field count is more then XLS file max column count 255, please try Xlsx (Excel 2007) format.");
    const int formatLimit = static_cast<int>(openXml ? TWorkbook::kXlsxMaxRows : TWorkbook::kXlsMaxRows);
    // A limit beyond what the format holds would end in a sheet the format cannot store.
    if (RecordLimit <= 0 || RecordLimit > formatLimit) RecordLimit = formatLimit;
    FileIsNew = !FileExists(FileName);
    Workbook = std::make_unique<TWorkbook>();
    if (!FileIsNew) Workbook->ReadFromFile(FileName);
    Sheet = nullptr;
    RowIndex = 0;
    if (FileIsNew) {
        Sheet = Workbook->AddWorksheet(SheetName);
    } else if (!SameText(SaveType, "replace")) {
        Sheet = Workbook->FindWorksheet(SheetName);
        if (Sheet) RowIndex = Sheet->LastRowIndex() + 1;
    } else {
        if (TWorksheet* old = Workbook->FindWorksheet(SheetName)) Workbook->RemoveWorksheet(old);
        Sheet = Workbook->AddWorksheet(SheetName);
    }
    EnsureSheet();
    // A continued sheet that is full already: the first row opens the next sheet.
    if (RowIndex >= RecordLimit) SheetFull = true;
    NewRecord();
}

void TExcelWriter::EnsureSheet() {
    Sheet = Workbook->FindWorksheet(SheetName);
    if (!Sheet) Sheet = Workbook->AddWorksheet(SheetName);
    // The heading goes only on an empty sheet, and a continued sheet keeps its rows.
    if (DestHeading && RowIndex == 0) {
        for (size_t i = 0; i < FieldNames.Count(); ++i)
            Sheet->WriteText(0, static_cast<int>(i), FieldNames[i]);
        RowIndex = 1;
    }
}

void TExcelWriter::NextSheet() {
    const bool replace = SameText(SaveType, "replace");
    // With base "Data" the loop tries "Data_2", "Data_3" and so on. When appending, an existing
    // sheet is continued after its last row unless it is full as well, and in that case the next
    // number is tried.
    for (;;) {
        ++SheetNumber;
        SheetName = BaseSheetName + "_" + IntToStr(SheetNumber);
        TWorksheet* existing = Workbook->FindWorksheet(SheetName);
        // A continuation sheet of an earlier run belongs to the data it replaces, or is continued.
        if (existing && replace) {
            Workbook->RemoveWorksheet(existing);
            existing = nullptr;
        }
        if (!existing) {
            Sheet = Workbook->AddWorksheet(SheetName);
            RowIndex = 0;
            break;
        }
        Sheet = existing;
        RowIndex = existing->LastRowIndex() + 1;
        if (RowIndex < RecordLimit) break;
    }
    EnsureSheet();
}

void TExcelWriter::Write() {
    const size_t n = FieldNames.Count();
    for (size_t i = 0; i < n; ++i) {
        if (SheetFull) {
            NextSheet();
            SheetFull = false;
        }
        // Missing values give empty cells, so every row has FieldNames.Count() cells.
        WriteCell(static_cast<int>(i), i < Values.Count() ? Values[i] : std::string());
    }
    ++RowIndex;
    if (RowIndex == RecordLimit) SheetFull = true;
}

bool TExcelWriter::IsNumericColumn(const std::string& name) const {
    // FieldTypes is consulted only when DestStruct is not a TDBTableStruct. Otherwise, or when the
    // name is absent there, the NumberFields of DestStruct decides.
    if (!dynamic_cast<const TDBTableStruct*>(DestStruct)) {
        const auto it = FieldTypes.find(name);
        if (it != FieldTypes.end()) return IsNumericFieldType(it->second);
    }
    return DestStruct && DestStruct->FieldProperties().NumberFields.IndexOf(name) >= 0;
}

void TExcelWriter::WriteCell(int index, const std::string& value) {
    const size_t i = static_cast<size_t>(index);
    // The type is looked up under the source name when there is one for the column.
    const std::string name = i < SourceFieldNames.Count()
                                 ? SourceFieldNames[i]
                                 : (i < FieldNames.Count() ? FieldNames[i] : std::string());
    if (IsNumericColumn(name) && !IsInexactInteger(value)) {
        const char separator = DecimalSeparator;
        double number = 0;
        // With ',' as the separator, "1.5" fails the first parse and is read again as "1,5",
        // giving 1.5. Text that parses neither way falls through to a text cell.
        if (TryStrToFloat(value, number, separator) ||
            (separator == ',' && value.find('.') != std::string::npos &&
             TryStrToFloat(ReplaceAll(value, ".", ","), number, separator))) {
            Sheet->WriteNumber(RowIndex, index, number);
            return;
        }
    }
    std::string text = NeedsDateConversion(name) ? ConvertDateValue(name, value) : value;
    // Text is cut with Utf8HeadUtf16 to the workbook's longest cell text.
    Sheet->WriteText(RowIndex, index, Utf8HeadUtf16(text, TWorkbook::kMaxTextLength));
}

void TExcelWriter::AfterWork() {
    if (!Workbook) return;
    const TWorkbookFormat format =
        IsExcel2007FileName(FileName) ? TWorkbookFormat::OfficeOpenXml : TWorkbookFormat::Excel97;
    // Writing happens only here. Workbook is null afterwards, so a second AfterWork does nothing.
    Workbook->WriteToFile(FileName, format, true);
    Workbook.reset();
    Sheet = nullptr;
}

void TExcelWriter::CloseOutput() {
    Workbook.reset();
    Sheet = nullptr;
}

}  // namespace quorlix
