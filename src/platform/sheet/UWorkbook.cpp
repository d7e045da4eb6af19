/*
 * Spools a sheet's cells to a temp file, writes the workbook out, and reads one in by its file
 * signature. TWorksheet::WriteText and WriteNumber first pass CheckCellPosition, which keeps each
 * sheet's (row, column) writes strictly ascending, then append a record to the sheet's TCellSpool;
 * records are read back in the same order through Rewind and Next. TWorkbook owns the sheets and
 * shares its TState with each through the Book pointer. WriteToFile picks the writer from the
 * format and the source, writes to a temp file beside the target and renames it over the target.
 */
#include "platform/sheet/UWorkbook.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"
#include "platform/sheet/UWorkbookImpl.h"

namespace quorlix {

// ---- spool ----

namespace {

// Kind byte of a spool record. A record is row (4 bytes), column (4), kind (1), then either a
// 4-byte length and the text bytes or an 8-byte double, all in the machine's own byte order.
constexpr uint8_t kSpoolText = 1;
constexpr uint8_t kSpoolNumber = 2;

}  // namespace

TCellSpool::TCellSpool() = default;

TCellSpool::~TCellSpool() {
    if (File) std::fclose(File);
}

// Bytes counts every record byte put so far, buffered or flushed, and is what Next reads up to. A
// Put after reading ends the read, so Next returns false until the next Rewind; the seek moves to
// the end, which stdio also needs between a read and a write on one stream.
void TCellSpool::Put(const void* data, size_t size) {
    if (Reading) {
        // Writing again after a read: later cells go after the last one.
        Reading = false;
        if (File) std::fseek(File, 0, SEEK_END);
    }
    WriteBuffer.append(static_cast<const char*>(data), size);
    Bytes += static_cast<int64_t>(size);
    if (WriteBuffer.size() >= (1u << 20)) FlushWrites();
}

void TCellSpool::FlushWrites() {
    if (WriteBuffer.empty()) return;
    // The file is made at the first flush (1 MiB of records, or Rewind). It is unlinked right
    // after opening: the open stream stays usable and the file vanishes once it is closed or the
    // process ends.
    if (!File) {
        const std::string name = MakeTempFile(GetTempDir(), "qx_cells_");
        File = std::fopen(name.c_str(), "w+b");
        // errno is saved before unlink can overwrite it.
        const int err = errno;
        ::unlink(name.c_str());
        if (!File) RaiseFileError("create", name, err);
    }
    if (std::fwrite(WriteBuffer.data(), 1, WriteBuffer.size(), File) != WriteBuffer.size())
        RaiseFileError("write", "(cell spool in " + GetTempDir() + ")", errno);
    WriteBuffer.clear();
}

void TCellSpool::Take(void* data, size_t size) {
    auto* out = static_cast<char*>(data);
    while (size > 0) {
        // Refills in 1 MiB reads; a record that spans two refills is copied in pieces. No file, or
        // end of file before size bytes, raises EInOutError.
        if (ReadPos == ReadBuffer.size()) {
            ReadBuffer.resize(1u << 20);
            const size_t n = File ? std::fread(ReadBuffer.data(), 1, ReadBuffer.size(), File) : 0;
            ReadBuffer.resize(n);
            ReadPos = 0;
            if (n == 0)
                throw EInOutError("Cannot read the cell spool in " + GetTempDir() + ": it ended early");
        }
        const size_t n = std::min(size, ReadBuffer.size() - ReadPos);
        std::memcpy(out, ReadBuffer.data() + ReadPos, n);
        ReadPos += n;
        ReadTotal += static_cast<int64_t>(n);
        out += n;
        size -= n;
    }
}

void TCellSpool::Bound(uint32_t row, uint32_t col) {
    ++Count;
    if (row < MinRow) MinRow = row;
    if (row > MaxRow) MaxRow = row;
    if (col < MinCol) MinCol = col;
    if (col > MaxCol) MaxCol = col;
}

void TCellSpool::AddText(uint32_t row, uint32_t col, std::string_view text) {
    const uint8_t kind = kSpoolText;
    const uint32_t size = static_cast<uint32_t>(text.size());
    Put(&row, 4);
    Put(&col, 4);
    Put(&kind, 1);
    Put(&size, 4);
    Put(text.data(), text.size());
    Bound(row, col);
}

void TCellSpool::AddNumber(uint32_t row, uint32_t col, double value) {
    const uint8_t kind = kSpoolNumber;
    Put(&row, 4);
    Put(&col, 4);
    Put(&kind, 1);
    Put(&value, 8);
    Bound(row, col);
}

void TCellSpool::Rewind() {
    FlushWrites();
    if (File) std::rewind(File);
    ReadBuffer.clear();
    ReadPos = 0;
    ReadTotal = 0;
    Reading = true;
}

bool TCellSpool::Next(TSpoolCell& cell) {
    // The end is found by count (ReadTotal against Bytes), not by end of file; before Rewind
    // nothing is read. Any kind other than a number is read as a text record.
    if (!Reading || ReadTotal >= Bytes) return false;
    uint8_t kind = 0;
    Take(&cell.Row, 4);
    Take(&cell.Col, 4);
    Take(&kind, 1);
    if (kind == kSpoolNumber) {
        cell.IsNumber = true;
        Take(&cell.Number, 8);
        cell.Text.clear();
    } else {
        uint32_t size = 0;
        Take(&size, 4);
        cell.IsNumber = false;
        cell.Text.resize(size);
        if (size) Take(cell.Text.data(), size);
    }
    return true;
}

// ---- helpers ----

std::string ColumnLetters(uint32_t col) {
    std::string letters;
    // Bijective base 26. Example: col 26 gives n = 27, r = 0 ('A'), n = 1, r = 0 ('A'), so "AA";
    // col 701 gives "ZZ".
    uint32_t n = col + 1;
    while (n > 0) {
        const uint32_t r = (n - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + r));
        n = (n - 1) / 26;
    }
    return letters;
}

// Both are 0-based: (0, 0) gives "A1".
std::string CellReference(uint32_t row, uint32_t col) { return ColumnLetters(col) + std::to_string(row + 1); }

// "x:row" gives "row"; a name without a colon is returned whole.
std::string_view LocalName(const char* name) {
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Matching on the local name finds the element whatever prefix the file uses for it.
pugi::xml_node ChildByLocalName(pugi::xml_node node, std::string_view localName) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child.name()) == localName) return child;
    return pugi::xml_node();
}

namespace {

bool IsHex4(std::string_view s, size_t at) {
    if (at + 4 > s.size()) return false;
    for (size_t i = at; i < at + 4; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

}  // namespace

// True when s holds the seven-byte form _xHHHH_ (four hex digits, either case) at pos.
bool IsCellEscapeAt(std::string_view s, size_t pos) {
    return pos + 7 <= s.size() && s[pos] == '_' && s[pos + 1] == 'x' && IsHex4(s, pos + 2) &&
           s[pos + 6] == '_';
}

// Writes text as XML element content in the spreadsheet cell form: &, < and > become entities, and
// control bytes other than tab and newline, plus 0x7F, become _x00HH_, so byte 0x01 gives
// "_x0001_" and a carriage return "_x000D_". UnescapeCellText undoes the _xHHHH_ forms.
void AppendXmlCellText(std::string& out, std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // Example: the text "_x0041_" is written "_x005F_x0041_", which UnescapeCellText reads
            // back as "_" followed by "x0041_".
            case '_':
                // A literal escape form keeps its underscore.
                out += IsCellEscapeAt(text, i) ? "_x005F_" : "_";
                break;
            default:
                if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
                    out += "_x00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                    out.push_back('_');
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
}

std::string UnescapeCellText(std::string_view text) {
    // Texts without "_x" are copied as they are.
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (IsCellEscapeAt(text, i)) {
            // The four hex digits give the code point; a surrogate value becomes U+FFFD through
            // AppendUtf8.
            AppendUtf8(out, static_cast<uint32_t>(
                                std::strtoul(std::string(text.substr(i + 2, 4)).c_str(), nullptr, 16)));
            i += 7;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

// mkstemp replaces the six X's and creates the file exclusively with owner-only access; it is
// closed but left in place, so the caller must delete or rename it. An empty folder means the
// current one.
std::string MakeTempFile(const std::string& folder, const std::string& prefix) {
    std::string pattern = IncludeTrailingPathDelimiter(folder.empty() ? "." : folder) + prefix + "XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) RaiseFileError("create", pattern, errno);
    ::close(fd);
    return pattern;
}

// ---- TWorksheet ----

TWorksheet::TWorksheet(std::unique_ptr<TState> state) : State(std::move(state)) {}
TWorksheet::~TWorksheet() = default;

const std::string& TWorksheet::Name() const { return State->Name; }

// A sheet read from a package loads its part first to learn its last row; the answer is the later
// of that row and the last row written since.
int64_t TWorksheet::LastRowIndex() {
    if (State->HasPart()) State->LoadPart();
    return std::max(State->PartLastRow, State->LastRow);
}

namespace {

// Rejects positions beyond the Office Open XML limits, rows at or before a loaded part's last row,
// and any position not strictly after the previous write; only when all pass is the position
// recorded. Example: after (3, 5), both (3, 5) and (2, 9) raise while (3, 6) and (4, 0) pass.
void CheckCellPosition(TWorksheet::TState& s, int64_t row, int col) {
    if (row < 0 || row >= TWorkbook::kXlsxMaxRows || col < 0 || col >= TWorkbook::kXlsxMaxColumns)
        throw Exception(
            Format("Cell (%lld, %d) of sheet \"%s\" lies outside the %lld rows and %d columns a sheet holds",
                   static_cast<long long>(row), col, s.Name, static_cast<long long>(TWorkbook::kXlsxMaxRows),
                   TWorkbook::kXlsxMaxColumns));
    if (s.HasPart()) {
        s.LoadPart();
        if (row <= s.PartLastRow)
            throw Exception(Format("Sheet \"%s\" already holds row %lld; new rows go after its last used row",
                                   s.Name, static_cast<long long>(row + 1)));
    }
    if (row < s.LastRow || (row == s.LastRow && col <= s.LastCol))
        throw Exception(
            Format("Cells of sheet \"%s\" are written row by row: cell (%lld, %d) comes after (%lld, %lld)",
                   s.Name, static_cast<long long>(row), col, static_cast<long long>(s.LastRow),
                   static_cast<long long>(s.LastCol)));
    s.LastRow = row;
    s.LastCol = col;
}

// The temp file becomes the target: it takes the mode of the file it replaces, or the mode a new file
// gets (0666 less the umask) instead of the private mode of a temp file.
void GiveModeOfTarget(const std::string& temp, const std::string& target) {
    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once; with
        // umask 022 the mode is 0644. A failing chmod is ignored.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(temp.c_str(), mode);
}

}  // namespace

void TWorksheet::WriteText(int64_t row, int col, std::string_view text) {
    // An empty text returns before the position check, so it neither writes a cell nor moves the
    // order mark.
    if (text.empty()) return;
    CheckCellPosition(*State, row, col);
    std::string valid = SanitizeUtf8(text);
    // cut views into valid, which lives until AddText has copied its bytes into the spool.
    const std::string_view cut = Utf8HeadUtf16(valid, TWorkbook::kMaxTextLength);
    State->Cells.AddText(static_cast<uint32_t>(row), static_cast<uint32_t>(col), cut);
}

void TWorksheet::WriteNumber(int64_t row, int col, double value) {
    // NaN and infinities go through WriteText, which does the position check.
    if (!std::isfinite(value)) {
        WriteText(row, col, FloatToStr(value));
        return;
    }
    CheckCellPosition(*State, row, col);
    State->Cells.AddNumber(static_cast<uint32_t>(row), static_cast<uint32_t>(col), value);
}

// ---- TWorkbook ----

TWorkbook::TWorkbook() : State(std::make_unique<TState>()) {}
TWorkbook::~TWorkbook() = default;

void TWorkbook::CheckSheetName(const std::string& name) {
    const auto bad = [&](const char* why) { throw Exception("Invalid sheet name \"" + name + "\": " + why); };
    if (name.empty()) bad("a sheet needs a name");
    // The limit counts code points, each invalid byte as one.
    if (Utf8CharCount(name) > 31) bad("a sheet name holds at most 31 characters");
    if (name.find_first_of("[]:*?/\\") != std::string::npos)
        bad("a sheet name must not hold [ ] : * ? / or \\");
    // front and back are reached only for a non-empty name, since bad throws.
    if (name.front() == '\'' || name.back() == '\'')
        bad("a sheet name must not begin or end with an apostrophe");
}

void TWorkbook::ReadFromFile(const std::string& fileName) {
    if (!Sheets.empty() || State->IsPackage)
        throw Exception("TWorkbook.ReadFromFile: the workbook is not empty");
    std::string head(8, '\0');
    {
        FILE* f = std::fopen(fileName.c_str(), "rb");
        if (!f) RaiseFileError("open", fileName, errno);
        head.resize(std::fread(head.data(), 1, head.size(), f));
        std::fclose(f);
    }
    std::vector<std::unique_ptr<TWorksheet::TState>> sheets;
    // The first bytes select the reader: the zip signature means an Office Open XML package, the
    // eight-byte signature an Excel 97-2003 file. A file shorter than a signature matches neither.
    if (head.compare(0, 4, "PK\x03\x04") == 0) {
        State->SourceFile = fileName;
        sheets = ReadPackage(*State, fileName);
        // IsPackage is set only after ReadPackage returns, and WriteToFile then rewrites the
        // package; a file read as .xls leaves it false and is written later as a new workbook.
        State->IsPackage = true;
    } else if (head == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        State->SourceFile = fileName;
        sheets = ReadXls(fileName);
    } else {
        throw Exception("The file \"" + fileName + "\" is not a workbook (Office Open XML or Excel 97-2003)");
    }
    for (auto& s : sheets) {
        // Each sheet gets the back pointer to this workbook's shared state.
        s->Book = State.get();
        Sheets.push_back(std::unique_ptr<TWorksheet>(new TWorksheet(std::move(s))));
    }
}

TWorksheet* TWorkbook::FindWorksheet(std::string_view name) const {
    for (const auto& s : Sheets)
        if (SameText(s->Name(), name)) return s.get();
    return nullptr;
}

TWorksheet* TWorkbook::AddWorksheet(const std::string& name) {
    CheckSheetName(name);
    // Duplicates are found ignoring ASCII case, so "Data" and "DATA" clash.
    if (FindWorksheet(name)) throw Exception("The workbook already has a sheet named \"" + name + "\"");
    auto state = std::make_unique<TWorksheet::TState>();
    state->Name = name;
    state->Book = State.get();
    Sheets.push_back(std::unique_ptr<TWorksheet>(new TWorksheet(std::move(state))));
    return Sheets.back().get();
}

void TWorkbook::RemoveWorksheet(TWorksheet* sheet) {
    for (auto it = Sheets.begin(); it != Sheets.end(); ++it) {
        if (it->get() != sheet) continue;
        // A sheet read from the package also has its part removed from the package state; erase
        // then destroys the sheet.
        if (sheet->State->HasPart()) RemovePackageSheet(*State, *sheet->State);
        Sheets.erase(it);
        return;
    }
    throw Exception("TWorkbook.RemoveWorksheet: the sheet is not one of this workbook");
}

void TWorkbook::WriteToFile(const std::string& fileName, TWorkbookFormat format, bool overwrite) {
    if (Sheets.empty()) throw Exception("The workbook \"" + fileName + "\" has no sheet to write");
    if (!overwrite && FileExists(fileName))
        throw EInOutError("Cannot write file \"" + fileName + "\": it exists");
    const bool xls = format == TWorkbookFormat::Excel97;
    std::vector<TWorksheet::TState*> sheets;
    for (const auto& s : Sheets) {
        TWorksheet::TState& st = *s->State;
        // Sheets that are not worksheets can only be carried through a rewrite of the package they
        // came from; .xls output, or a workbook without a package, refuses them.
        if (st.HasPart() && !st.IsWorksheet && (xls || !State->IsPackage))
            throw Exception("Sheet \"" + st.Name +
                            "\" is not a worksheet and cannot be written to this file");
        sheets.push_back(&st);
    }
    // The temp file is made in the target's folder, so the rename stays within one file system;
    // its name is "." plus the target's name plus ".qx" and six characters from mkstemp.
    const std::string folder = ExtractFilePath(ExpandFileName(fileName));
    const std::string temp = MakeTempFile(folder, "." + ExtractFileName(fileName) + ".qx");
    try {
        if (xls)
            WriteXls(sheets, temp);
        else if (State->IsPackage)
            WritePackage(*State, sheets, temp);
        else
            WriteNewXlsx(sheets, temp);
        // The mode is set before the rename, so the target never appears with the temp file's
        // owner-only mode.
        GiveModeOfTarget(temp, fileName);
        if (!RenameFile(temp, fileName)) RaiseFileError("replace", fileName, errno);
    } catch (...) {
        DeleteFile(temp);
        throw;
    }
}

}  // namespace quorlix
