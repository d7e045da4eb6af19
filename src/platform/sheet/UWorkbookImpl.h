#pragma once
// Inside the workbook layer only: the cell spool, the state behind TWorkbook and TWorksheet, and the
// readers and writers of the two file formats. Included by the .cpp files of this folder alone, so
// the zip and XML libraries stay out of every other header.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/UWorkbook.h"

namespace quorlix {

// One cell as the spool gives it back.
struct TSpoolCell {
    uint32_t Row = 0;
    uint32_t Col = 0;
    bool IsNumber = false;
    double Number = 0;
    std::string Text;
};

// Cells of one sheet in the order they were written, kept in an unlinked file of the temp folder.
class TCellSpool {
public:
    TCellSpool();
    ~TCellSpool();
    TCellSpool(const TCellSpool&) = delete;
    TCellSpool& operator=(const TCellSpool&) = delete;

    void AddText(uint32_t row, uint32_t col, std::string_view text);
    void AddNumber(uint32_t row, uint32_t col, double value);
    // Reading starts over from the first cell; Next is false after the last one.
    void Rewind();
    bool Next(TSpoolCell& cell);

    int64_t Count = 0;
    int64_t Bytes = 0;
    // Bounds of the cells held; meaningful when Count > 0.
    uint32_t MinRow = UINT32_MAX, MaxRow = 0, MinCol = UINT32_MAX, MaxCol = 0;

private:
    void Put(const void* data, size_t size);
    void Take(void* data, size_t size);
    void Bound(uint32_t row, uint32_t col);
    void FlushWrites();
    FILE* File = nullptr;
    // Records go to the file in blocks; reading takes blocks too.
    std::string WriteBuffer;
    std::string ReadBuffer;
    size_t ReadPos = 0;
    int64_t ReadTotal = 0;  // bytes taken from the file so far
    bool Reading = false;
};

struct TWorksheet::TState {
    std::string Name;
    // The sheet's part in the package the workbook was read from; empty for a sheet made here or
    // read from an Excel 97-2003 file.
    std::string PartName;
    std::string RelId;
    uint32_t SheetId = 0;
    // A worksheet (not a chart sheet or another kind of sheet part).
    bool IsWorksheet = true;
    // The package the part lives in (not owned).
    TWorkbook::TState* Book = nullptr;
    // The part's XML, loaded on first need.
    std::unique_ptr<pugi::xml_document> PartDoc;
    int64_t PartLastRow = -1;
    // Cells written here (or read from an Excel 97-2003 file), after the part's own.
    TCellSpool Cells;
    int64_t LastRow = -1;
    int64_t LastCol = -1;

    bool HasPart() const { return !PartName.empty(); }
    // Loads PartDoc and PartLastRow; raises naming the sheet when the part cannot be read.
    void LoadPart();
};

struct TWorkbook::TState {
    // The file the workbook was read from; empty for a new workbook.
    std::string SourceFile;
    bool IsPackage = false;
    // Package parts the workbook keeps parsed.
    std::string WorkbookPart;
    std::string WorkbookRelsPart;
    pugi::xml_document ContentTypes;
    pugi::xml_document WorkbookDoc;
    pugi::xml_document WorkbookRels;
    std::string SharedStringsPart;
    bool SharedStringsLoaded = false;
    std::vector<std::string> SharedStrings;
    // Every entry name of the package, to choose free names for new parts.
    std::vector<std::string> EntryNames;
    // Parts to delete when the package is written (removed sheets and what hangs on them).
    std::vector<std::string> DeletedParts;
    bool SheetRemoved = false;

    // A part's bytes from the source package; raises naming the part when it is missing.
    std::string ReadPart(const std::string& partName) const;
    bool HasEntry(const std::string& partName) const;
};

// ---- helpers shared by the format files ----

// "A", "B", ..., "Z", "AA", ... for a 0-based column.
std::string ColumnLetters(uint32_t col);
// "B3" for 0-based row 2, column 1.
std::string CellReference(uint32_t row, uint32_t col);
// The element name without its namespace prefix.
std::string_view LocalName(const char* name);
// The first child element with that local name.
pugi::xml_node ChildByLocalName(pugi::xml_node node, std::string_view localName);
// Text for an Office Open XML string: XML-escaped, control characters and literal "_xHHHH_" forms
// written as "_xHHHH_" escapes.
void AppendXmlCellText(std::string& out, std::string_view text);
// "_xHHHH_" (an escaped character of Office Open XML) at pos.
bool IsCellEscapeAt(std::string_view s, size_t pos);
// Undoes the "_xHHHH_" escapes of a string read from a package.
std::string UnescapeCellText(std::string_view text);
// A unique temp file name (the file exists, empty) in folder, starting with prefix.
std::string MakeTempFile(const std::string& folder, const std::string& prefix);

// ---- Office Open XML (UWorkbookPackage.cpp) ----

// Reads the package's workbook part and relationships; the sheets in workbook order.
std::vector<std::unique_ptr<TWorksheet::TState>> ReadPackage(TWorkbook::TState& book,
                                                             const std::string& fileName);
// Copies the cells of a sheet's part into spool (values only, in row order).
void ReadPartCells(TWorksheet::TState& sheet, TCellSpool& spool);
// Drops a removed sheet's entry from the parsed workbook parts and marks its parts for deletion.
void RemovePackageSheet(TWorkbook::TState& book, TWorksheet::TState& sheet);
// Writes the workbook as a changed copy of its source package to tempFile.
void WritePackage(TWorkbook::TState& book, const std::vector<TWorksheet::TState*>& sheets,
                  const std::string& tempFile);
// Writes a new package (libxlsxwriter) holding the sheets' spooled cells to tempFile.
void WriteNewXlsx(const std::vector<TWorksheet::TState*>& sheets, const std::string& tempFile);

// ---- Excel 97-2003 (UWorkbookBiff.cpp) ----

// The sheets of an ".xls" file with their cells spooled.
std::vector<std::unique_ptr<TWorksheet::TState>> ReadXls(const std::string& fileName);
// Writes a BIFF8 workbook in a compound file to tempFile.
void WriteXls(const std::vector<TWorksheet::TState*>& sheets, const std::string& tempFile);

}  // namespace quorlix
