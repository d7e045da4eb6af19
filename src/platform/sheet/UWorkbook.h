#pragma once
// TWorkbook: a small spreadsheet layer: read a workbook file, find, add and remove worksheets, ask a
// worksheet for its last used row, write text and number cells, and write the workbook to a file in
// Office Open XML (".xlsx") or Excel 97-2003 (".xls", BIFF8) format.
//
// What it keeps of a workbook it read:
// - Office Open XML: the package itself. Sheets that are not touched stay as they were (styles,
//   formulas, charts and every other part included); rows written to an existing sheet are added
//   after its last used row; a removed sheet loses its part; new sheets get parts of their own.
//   Written to ".xls", such a workbook keeps the values of its cells only.
// - Excel 97-2003 (BIFF8): the values of its worksheets' cells (numbers, dates included, as numbers;
//   texts; Booleans as TRUE and FALSE; formulas as their last result); formatting, chart sheets and
//   every other record are not kept.
//
// Cells are written row by row: within one sheet each cell comes after the one written before it
// (a later row, or a later column of the same row), and rows written to an existing sheet come
// after its last used row. Cells go to a spool file in the temp folder, so memory stays flat in the
// number of rows; a new ".xlsx" is written through libxlsxwriter, a changed package through the zip
// and XML libraries (libzip, pugixml), ".xls" read and written by our own BIFF8 code.
//
// Texts are UTF-8; invalid bytes become U+FFFD, texts longer than 32,767 UTF-16 code units (the
// formats' limit) are cut there, and an empty text writes no cell. Sheet names are compared without
// letter case (ASCII), as the spreadsheet programs do. Errors raise Exception (EInOutError for file
// failures) with a message that names the file or the sheet.
//
// Not thread-safe; one object is used by one thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorlix {

enum class TWorkbookFormat { OfficeOpenXml, Excel97 };

class TWorkbook;

class TWorksheet {
public:
    ~TWorksheet();
    TWorksheet(const TWorksheet&) = delete;
    TWorksheet& operator=(const TWorksheet&) = delete;

    const std::string& Name() const;
    // The 0-based index of the last row that holds a cell; -1 for a sheet without cells.
    int64_t LastRowIndex();
    void WriteText(int64_t row, int col, std::string_view text);
    // Non-finite values are written as their text.
    void WriteNumber(int64_t row, int col, double value);

    struct TState;

private:
    friend class TWorkbook;
    explicit TWorksheet(std::unique_ptr<TState> state);
    std::unique_ptr<TState> State;
};

class TWorkbook {
public:
    static constexpr int64_t kXlsxMaxRows = 1048576;
    static constexpr int kXlsxMaxColumns = 16384;
    static constexpr int64_t kXlsMaxRows = 65536;
    static constexpr int kXlsMaxColumns = 256;
    // Characters (UTF-16 code units) of one cell's text.
    static constexpr size_t kMaxTextLength = 32767;

    // An empty workbook.
    TWorkbook();
    ~TWorkbook();
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    // Reads a workbook file into this empty workbook; the format is found from the file's content.
    void ReadFromFile(const std::string& fileName);

    // The sheet of that name (ASCII letters without case); null when there is none.
    TWorksheet* FindWorksheet(std::string_view name) const;
    // A new empty worksheet after the others. Raises when the name is not a valid sheet name or a
    // sheet of that name exists.
    TWorksheet* AddWorksheet(const std::string& name);
    // Removes the sheet (it must be one of this workbook); the pointer is invalid afterwards.
    void RemoveWorksheet(TWorksheet* sheet);
    int WorksheetCount() const { return static_cast<int>(Sheets.size()); }
    TWorksheet* Worksheet(int index) const { return Sheets.at(static_cast<size_t>(index)).get(); }

    // Writes the workbook in the given format. An existing file is replaced only when overwrite is
    // set (else an error names it); the file appears complete or not at all. A workbook without any
    // sheet, or a sheet beyond the format's rows or columns, raises before anything is written.
    void WriteToFile(const std::string& fileName, TWorkbookFormat format, bool overwrite);

    // Raises an Exception naming the sheet when name is not a valid sheet name: empty, longer than
    // 31 characters, holding one of [ ] : * ? / \, or beginning or ending with an apostrophe.
    static void CheckSheetName(const std::string& name);

    struct TState;

private:
    std::unique_ptr<TState> State;
    std::vector<std::unique_ptr<TWorksheet>> Sheets;
};

}  // namespace quorlix
