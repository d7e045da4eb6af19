// Excel 97-2003 workbooks: our own BIFF8 reader and writer inside a compound file. (FreeXL, the
// packaged reader, refuses valid workbooks whose shared strings run over several CONTINUE records, as
// every long text does, so it cannot be the reader of files we extend.)
//
// What the writer produces: a "Workbook" stream with the globals (code page UTF-16, one window, four
// fonts, the 15 style formats and one cell format, the Normal style, one sheet record per sheet, the
// shared string table with its index) and one substream per sheet (dimensions, one ROW record
// before the cells of each row, LABELSST and NUMBER cells, the window). Every text is stored in the
// shared string table, split over CONTINUE records where a record fills.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"
#include "platform/sheet/UWorkbookImpl.h"

namespace quorlix {

// ---- writing ----

namespace {

// Every SST and CONTINUE record that TSstWriter builds keeps its data at or under this many bytes.
// Record stores the size in 16 bits, so the data must also stay below 65536.
constexpr size_t kMaxRecordData = 8216;
// Globals writes 15 style XF records, at indices 0 to 14, and then the single cell XF, which lands
// at index 15. Every cell written by WriteSheetStream refers to that cell XF through this index.
constexpr uint16_t kCellXf = 15;

// Little-endian: the low byte goes first, so 0x1234 appends 0x34 and then 0x12.
void Put16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
// Writes the low 16 bits and then the high 16 bits, which gives four little-endian bytes.
void Put32(std::string& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v & 0xFFFF));
    Put16(b, static_cast<uint16_t>(v >> 16));
}
// memcpy reads the IEEE bit pattern without breaking aliasing rules. The low word goes first, so
// the eight bytes come out little-endian.
void PutDouble(std::string& b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Put32(b, static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    Put32(b, static_cast<uint32_t>(bits >> 32));
}
// Overwrites four bytes in place, low byte first. The bytes from at to at+3 must already exist,
// because the string is never grown here.
void Set32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Appends a BIFF record: 2-byte type, 2-byte data size, then the data. The size is cut to 16 bits,
// so callers keep data below 65536 bytes.
void Record(std::string& out, uint16_t type, const std::string& data) {
    Put16(out, type);
    Put16(out, static_cast<uint16_t>(data.size()));
    out += data;
}

// NextUtf8Char advances pos. Code points above 0xFFFF become surrogate pairs. For U+1F600:
// 0x1F600-0x10000 = 0xF600; 0xF600>>10 = 0x3D gives 0xD83D, and 0xF600&0x3FF = 0x200 gives 0xDE00.
std::vector<uint16_t> ToUtf16(std::string_view text) {
    std::vector<uint16_t> units;
    units.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const uint32_t ch = NextUtf8Char(text, pos);
        if (ch > 0xFFFF) {
            units.push_back(static_cast<uint16_t>(0xD800 + ((ch - 0x10000) >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(ch));
        }
    }
    return units;
}

// True when no unit is above 0xFF, including for an empty text. Only then can the 1-byte
// compressed form hold every character.
bool FitsOneByte(const std::vector<uint16_t>& units) {
    for (uint16_t u : units)
        if (u > 0xFF) return false;
    return true;
}

// Writes units[from] up to units[from+count). Wide writes two little-endian bytes per unit; narrow
// writes the low byte only, which is why callers choose narrow only after FitsOneByte.
void PutChars(std::string& b, const std::vector<uint16_t>& units, size_t from, size_t count, bool wide) {
    for (size_t i = from; i < from + count; ++i) {
        if (wide)
            Put16(b, units[i]);
        else
            b.push_back(static_cast<char>(units[i]));
    }
}

// A short string (sheet and font names): 1-byte count, flags, characters.
void PutShortString(std::string& b, std::string_view text) {
    // The count byte holds the number of UTF-16 units, not bytes. The flags byte is 1 for 2-byte
    // characters and 0 for 1-byte characters.
    const std::vector<uint16_t> units = ToUtf16(text);
    const bool wide = !FitsOneByte(units);
    b.push_back(static_cast<char>(units.size()));
    b.push_back(wide ? 1 : 0);
    PutChars(b, units, 0, units.size(), wide);
}

// The shared string table as SST and CONTINUE records, with the bucket positions of its index.
class TSstWriter {
public:
    // streamOffset: where the SST record starts in the Workbook stream.
    TSstWriter(size_t streamOffset, uint32_t total, uint32_t unique)
        : Base(streamOffset), Bucket(std::max<uint32_t>(8, (unique + 127) / 128)) {
        // The first record opens with the 8-byte SST header: total (every text cell reference) and
        // unique (distinct strings). The constructor sets Bucket to at least 8 strings per index
        // entry, or to the ceiling of unique/128 when that is larger; for 3000 unique strings that
        // is 24.
        Put32(Rec, total);
        Put32(Rec, unique);
    }

    // Appends one string. It starts a new record first when the 3-byte header and the first
    // character would not fit, so a header is never split from its first character.
    void Add(const std::string& text) {
        const std::vector<uint16_t> units = ToUtf16(text);
        const bool wide = !FitsOneByte(units);
        const size_t unit = wide ? 2 : 1;
        // The 3 bytes are the 2-byte character count plus the flags byte; unit is one character.
        if (Rec.size() + 3 + unit > kMaxRecordData) Close();
        // Every Bucket-th string gets an index entry: its absolute stream position and its offset
        // within its record. Out holds only closed records, so Base + Out.size() is where the
        // current record's 4-byte header starts, and inRecord adds that header.
        if (Count % Bucket == 0) {
            const size_t inRecord = 4 + Rec.size();
            Index.emplace_back(static_cast<uint32_t>(Base + Out.size() + inRecord),
                               static_cast<uint16_t>(inRecord));
        }
        // Count numbers the strings, so bucket entries fall on strings 0, Bucket, 2*Bucket and so
        // on.
        ++Count;
        Put16(Rec, static_cast<uint16_t>(units.size()));
        Rec.push_back(wide ? 1 : 0);
        size_t done = 0;
        // Characters spill into as many CONTINUE records as needed; a string longer than one
        // record is cut at each border.
        while (done < units.size()) {
            // Room is counted in whole characters, so a wide string leaves one odd byte unused at
            // the end of a record.
            size_t room = (kMaxRecordData - Rec.size()) / unit;
            // The record is full in the middle of the string. The new CONTINUE record begins with
            // the flags byte alone; the character count is not repeated.
            if (room == 0) {
                Close();
                // A string continued in a new record restates its flags.
                Rec.push_back(wide ? 1 : 0);
                room = (kMaxRecordData - Rec.size()) / unit;
            }
            const size_t n = std::min(room, units.size() - done);
            PutChars(Rec, units, done, n, wide);
            done += n;
        }
    }

    // The SST and CONTINUE records followed by EXTSST.
    std::string Finish() {
        // Flushes the last record. With no strings at all, Rec holds just the 8-byte header, which
        // gives an SST listing zero strings.
        Close();
        std::string ext;
        // EXTSST starts with the strings-per-bucket count, then eight bytes per bucket: absolute
        // position, offset within the record, and a reserved zero.
        Put16(ext, static_cast<uint16_t>(Bucket));
        for (const auto& [pos, offset] : Index) {
            Put32(ext, pos);
            Put16(ext, offset);
            Put16(ext, 0);
        }
        Record(Out, 0x00FF, ext);
        // Out is moved out, so the writer must not be used after Finish.
        return std::move(Out);
    }

private:
    // The first record written is the SST (0x00FC); every later one is a CONTINUE (0x003C). Rec is
    // emptied for the next record.
    void Close() {
        Record(Out, First ? 0x00FC : 0x003C, Rec);
        First = false;
        Rec.clear();
    }
    // Position of the SST record in the Workbook stream; it makes the index positions absolute.
    size_t Base;
    // Number of strings per EXTSST bucket.
    uint32_t Bucket;
    uint32_t Count = 0;
    bool First = true;
    std::string Rec, Out;
    // One (stream position, offset within record) pair per bucket, in string order.
    std::vector<std::pair<uint32_t, uint16_t>> Index;
};

// BOF data: BIFF8 version 0x0600, then the substream kind (0x0005 for the globals and 0x0010 for a
// worksheet, as used here), then fixed fields.
std::string Bof(uint16_t kind) {
    std::string d;
    Put16(d, 0x0600);
    Put16(d, kind);
    Put16(d, 0x0DBB);
    Put16(d, 0x07CC);
    Put32(d, 0);
    Put32(d, 6);
    return d;
}

// Builds one XF record. style picks a style XF (no parent) or a cell XF, whose parent is XF 0. All
// of them use font 0 and the General format.
std::string Xf(bool style, uint8_t usedAttributes) {
    std::string d;
    Put16(d, 0);                        // font
    Put16(d, 0);                        // number format: General
    Put16(d, style ? 0xFFF5 : 0x0001);  // locked; a style has no parent, a cell the Normal style
    d.push_back(0x20);                  // bottom aligned
    d.push_back(0);                     // rotation
    d.push_back(0);                     // indent
    d.push_back(static_cast<char>(usedAttributes));
    Put32(d, 0);  // borders
    Put32(d, 0);
    Put16(d, 0x20C0);  // pattern colours: automatic
    return d;
}

// Builds the globals up to COUNTRY; WriteXls appends the SST, EXTSST and EOF. For each sheet,
// sheetOffsetAt receives the position in g of its BOUNDSHEET offset field, which is patched once
// the sheet's substream position is known.
std::string Globals(const std::vector<TWorksheet::TState*>& sheets, std::vector<size_t>& sheetOffsetAt) {
    std::string g;
    Record(g, 0x0809, Bof(0x0005));
    std::string d;
    // This one 2-byte value 1200 serves both INTERFACEHDR and CODEPAGE, since d is not cleared
    // between them.
    Put16(d, 1200);
    Record(g, 0x00E1, d);                     // INTERFACEHDR
    Record(g, 0x00C1, std::string(2, '\0'));  // MMS
    Record(g, 0x00E2, std::string());         // INTERFACEEND
    Record(g, 0x0042, d);                     // CODEPAGE: UTF-16
    Record(g, 0x0161, std::string(2, '\0'));  // DSF
    d.clear();
    // WINDOW1 is written with fixed field values.
    for (uint16_t v : {0x01E0, 0x005A, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258}) Put16(d, v);
    Record(g, 0x003D, d);                     // WINDOW1
    Record(g, 0x0040, std::string(2, '\0'));  // BACKUP
    Record(g, 0x008D, std::string(2, '\0'));  // HIDEOBJ
    Record(g, 0x0022, std::string(2, '\0'));  // DATEMODE: 1900
    d.clear();
    Put16(d, 1);
    Record(g, 0x000E, d);                     // PRECISION
    Record(g, 0x00DA, std::string(2, '\0'));  // BOOKBOOL
    // Four identical FONT records, all Arial at 200 twentieths of a point; every XF refers to font
    // 0.
    for (int i = 0; i < 4; ++i) {
        d.clear();
        Put16(d, 200);  // 10 points
        Put16(d, 0);
        Put16(d, 0x7FFF);  // automatic colour
        Put16(d, 400);     // normal weight
        Put16(d, 0);
        d.push_back(0);
        d.push_back(0);
        d.push_back(0);
        d.push_back(0);
        PutShortString(d, "Arial");
        Record(g, 0x0031, d);  // FONT
    }
    // XF 0 is the Normal style with no used-attribute flags. XFs 1 to 14 are the other style XFs,
    // and the XF after them is the cell XF at index kCellXf.
    Record(g, 0x00E0, Xf(true, 0));
    for (int i = 1; i < 15; ++i) Record(g, 0x00E0, Xf(true, 0xF4));
    Record(g, 0x00E0, Xf(false, 0));
    d.clear();
    // The high bit marks a built-in style; the low bits give XF index 0, the Normal style XF.
    Put16(d, 0x8000);
    d.push_back(0);
    d.push_back(static_cast<char>(0xFF));
    Record(g, 0x0293, d);  // STYLE: Normal
    d.clear();
    Put16(d, 1);
    Record(g, 0x0160, d);  // USESELFS
    for (const TWorksheet::TState* s : sheets) {
        d.clear();
        // Stays zero until WriteXls knows where the sheet's BOF lies in the stream.
        Put32(d, 0);     // the sheet's position, set once known
        d.push_back(0);  // visible
        d.push_back(0);  // worksheet
        PutShortString(d, s->Name);
        // Record will start at g.size(), its data at g.size()+4, and the offset is the first field
        // of that data. Recording that position here is what lets WriteXls patch the offset later.
        sheetOffsetAt.push_back(g.size() + 4);
        Record(g, 0x0085, d);  // BOUNDSHEET
    }
    d.clear();
    Put16(d, 1);
    Put16(d, 1);
    Record(g, 0x008C, d);  // COUNTRY
    return g;
}

// Every cell of a sheet: its part's cells (when it came from a package), then those written here.
class TSheetCells {
public:
    // A sheet that came from a package has its part's cells read into an owned spool once, here,
    // and every later pass reads that copy.
    explicit TSheetCells(TWorksheet::TState& sheet) : Sheet(sheet) {
        if (sheet.HasPart()) {
            Part = std::make_unique<TCellSpool>();
            ReadPartCells(sheet, *Part);
        }
    }
    // Must be called before each pass of Next. It restarts both spools and begins with the part's
    // cells when there are any.
    void Rewind() {
        if (Part) Part->Rewind();
        Sheet.Cells.Rewind();
        InPart = Part != nullptr;
    }
    // Returns the part's cells, then the sheet's own cells. The two sequences are concatenated,
    // not merged.
    bool Next(TSpoolCell& cell) {
        if (InPart) {
            if (Part->Next(cell)) return true;
            InPart = false;
        }
        return Sheet.Cells.Next(cell);
    }
    // Combines the extremes kept by each non-empty spool. When both are empty, any is false and
    // the four bounds are left as the caller passed them.
    void Bounds(uint32_t& minRow, uint32_t& maxRow, uint32_t& minCol, uint32_t& maxCol, bool& any) const {
        any = false;
        // Part.get() is null for a sheet without a part; it is skipped just like an empty spool.
        for (const TCellSpool* s : {Part.get(), &Sheet.Cells}) {
            if (!s || s->Count == 0) continue;
            minRow = any ? std::min(minRow, s->MinRow) : s->MinRow;
            maxRow = any ? std::max(maxRow, s->MaxRow) : s->MaxRow;
            minCol = any ? std::min(minCol, s->MinCol) : s->MinCol;
            maxCol = any ? std::max(maxCol, s->MaxCol) : s->MaxCol;
            any = true;
        }
    }

private:
    TWorksheet::TState& Sheet;
    std::unique_ptr<TCellSpool> Part;
    bool InPart = false;
};

// Deduplicates texts. Add returns the 0-based index in first-seen order, and Total counts every
// call. Add("a"), Add("b"), Add("a") returns 0, 1, 0 and leaves Total 3 with two entries in Order.
// Order points at the map's own keys, which unordered_map keeps in place across rehashing.
struct TStringTable {
    std::unordered_map<std::string, uint32_t> Index;
    std::vector<const std::string*> Order;
    uint32_t Total = 0;
    uint32_t Add(const std::string& text) {
        ++Total;
        auto [it, added] = Index.emplace(text, static_cast<uint32_t>(Order.size()));
        if (added) Order.push_back(&it->first);
        return it->second;
    }
};

// Output to a file, counting bytes.
class TOut {
public:
    // Raises through RaiseFileError when the file cannot be opened. A 1 MiB stdio buffer batches
    // the many small writes.
    explicit TOut(const std::string& name, const char* mode = "wb") : Name(name) {
        File = std::fopen(name.c_str(), mode);
        if (!File) RaiseFileError("create", name, errno);
        std::setvbuf(File, nullptr, _IOFBF, 1 << 20);
    }
    // Close sets File to null, so a file already closed is not closed again.
    ~TOut() {
        if (File) std::fclose(File);
    }
    TOut(const TOut&) = delete;
    TOut& operator=(const TOut&) = delete;
    // Size counts every byte handed over, so before each sheet it gives the next stream position;
    // WriteXls uses it as the sheet offset.
    void Write(const std::string& bytes) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size())
            RaiseFileError("write", Name, errno);
        Size += bytes.size();
    }
    // Buffered data is flushed at fclose, so a write failure may only show here, which is why its
    // result is checked.
    void Close() {
        const int rc = std::fclose(File);
        File = nullptr;
        if (rc != 0) RaiseFileError("write", Name, errno);
    }
    // Public because WriteXls seeks and writes through it directly to patch the sheet offsets.
    FILE* File = nullptr;
    std::string Name;
    uint64_t Size = 0;
};

// One sheet's substream: BOF, DIMENSIONS, rows with their cells, WINDOW2, EOF.
void WriteSheetStream(TOut& out, TSheetCells& cells, const TStringTable& strings, bool first) {
    // The cell bounds feed the DIMENSIONS record.
    uint32_t minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    bool any = false;
    cells.Bounds(minRow, maxRow, minCol, maxCol, any);
    std::string buf;
    Record(buf, 0x0809, Bof(0x0010));
    std::string d;
    // DIMENSIONS stores the last row and column plus one. Rows 2 to 9 give 2 and 10; an empty
    // sheet writes all zeros.
    Put32(d, any ? minRow : 0);
    Put32(d, any ? maxRow + 1 : 0);
    Put16(d, static_cast<uint16_t>(any ? minCol : 0));
    Put16(d, static_cast<uint16_t>(any ? maxCol + 1 : 0));
    Put16(d, 0);
    Record(buf, 0x0200, d);  // DIMENSIONS

    // A ROW record must precede its cells, but it needs the row's last column. The row's cells
    // therefore collect here until the row ends.
    std::string rowCells;
    uint32_t row = 0, rowMin = 0, rowMax = 0;
    bool inRow = false;
    // Writes the ROW record (first column and last column plus one) followed by the collected
    // cells. Once buf passes 1 MiB it goes to the file, so memory stays bounded on large sheets.
    const auto endRow = [&] {
        if (!inRow) return;
        std::string r;
        Put16(r, static_cast<uint16_t>(row));
        Put16(r, static_cast<uint16_t>(rowMin));
        Put16(r, static_cast<uint16_t>(rowMax + 1));
        Put16(r, 0x00FF);
        Put16(r, 0);
        Put16(r, 0);
        Put32(r, 0x000F0100);
        Record(buf, 0x0208, r);  // ROW
        buf += rowCells;
        rowCells.clear();
        inRow = false;
        if (buf.size() > (1u << 20)) {
            out.Write(buf);
            buf.clear();
        }
    };
    TSpoolCell cell;
    cells.Rewind();
    while (cells.Next(cell)) {
        // A new row starts whenever the row number changes, so the grouping relies on the cells of
        // one row arriving one after another.
        if (!inRow || cell.Row != row) {
            endRow();
            row = cell.Row;
            rowMin = rowMax = cell.Col;
            inRow = true;
        }
        // rowMax grows with every cell; rowMin is the column of the row's first cell.
        rowMax = std::max(rowMax, cell.Col);
        d.clear();
        Put16(d, static_cast<uint16_t>(cell.Row));
        Put16(d, static_cast<uint16_t>(cell.Col));
        // Every cell uses the single cell XF.
        Put16(d, kCellXf);
        if (cell.IsNumber) {
            PutDouble(d, cell.Number);
            Record(rowCells, 0x0203, d);  // NUMBER
        } else {
            // at() throws for an unknown text. WriteXls adds the text of every text cell in a pass
            // over these same cells before this runs, so each text is present.
            Put32(d, strings.Index.at(cell.Text));
            Record(rowCells, 0x00FD, d);  // LABELSST
        }
    }
    endRow();
    d.clear();
    // WINDOW2 is the same for every sheet except the first, whose option word carries the extra
    // bits 0x0600.
    for (uint16_t v : {static_cast<uint16_t>(first ? 0x06B6 : 0x00B6), uint16_t(0), uint16_t(0),
                       uint16_t(0x40), uint16_t(0), uint16_t(0), uint16_t(0)})
        Put16(d, v);
    Put32(d, 0);
    Record(buf, 0x023E, d);  // WINDOW2
    // EOF closes the sheet substream.
    Record(buf, 0x000A, std::string());
    out.Write(buf);
}

// ---- compound file ----

constexpr uint32_t kFreeSect = 0xFFFFFFFF;
// In the FAT, this ends a chain. The next two mark sectors that hold FAT and DIF data. kNoStream
// fills an absent sibling or child link in a directory entry.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// Only 512-byte sectors are written; the header shift of 9 states this.
constexpr size_t kSector = 512;
// Streams below this size would go to the mini stream; the Workbook stream is padded to it instead.
constexpr uint64_t kMiniCutoff = 4096;

// Builds one 128-byte directory entry. Type 0 gives an unused entry with only its three links set
// to none. A name is widened byte by byte into UTF-16, and its length is stored in bytes including
// the terminator: "Workbook" gives (8+1)*2 = 18. Offsets 68, 72 and 76 are the left, right and
// child links; 116 is the first sector and 120 is the size.
std::string DirEntry(std::string_view name, uint8_t type, uint32_t child, uint32_t start, uint64_t size) {
    std::string e(128, '\0');
    if (type == 0) {
        Set32(e, 68, kNoStream);
        Set32(e, 72, kNoStream);
        Set32(e, 76, kNoStream);
        return e;
    }
    size_t at = 0;
    for (char c : name) {
        e[at++] = c;
        e[at++] = 0;
    }
    e[64] = static_cast<char>((name.size() + 1) * 2);
    e[66] = static_cast<char>(type);
    e[67] = 1;  // black
    Set32(e, 68, kNoStream);
    Set32(e, 72, kNoStream);
    Set32(e, 76, child);
    Set32(e, 116, start);
    Set32(e, 120, static_cast<uint32_t>(size));
    return e;
}

// The compound file holding the Workbook stream read from stream (streamSize bytes).
void WriteCompoundFile(FILE* stream, uint64_t streamSize, const std::string& fileName) {
    // The stream size is raised to at least the mini cutoff, so the Workbook goes to regular
    // sectors and no mini stream is needed. A 3000-byte stream becomes 4096 bytes, or 8 sectors,
    // and the directory reports 4096.
    const uint64_t size = std::max(streamSize, kMiniCutoff);
    const uint32_t streamSectors = static_cast<uint32_t>((size + kSector - 1) / kSector);
    uint32_t fatSectors = 1, difSectors = 0;
    // Reaches a fixed point. Total sectors are stream + 1 directory + FAT + DIF. Each FAT sector
    // maps 128 sectors, the header lists 109 FAT sectors, and each DIF sector lists 127 more.
    // Adding FAT sectors can raise the need again. With 8 stream sectors: total 10, one FAT
    // sector, no DIF, stable at once.
    for (;;) {
        const uint32_t total = streamSectors + 1 + fatSectors + difSectors;
        const uint32_t needFat = (total + 127) / 128;
        const uint32_t needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDif == difSectors) break;
        fatSectors = needFat;
        difSectors = needDif;
    }
    // Layout: stream sectors from 0, then one directory sector, then the FAT sectors, then the DIF
    // sectors.
    const uint32_t dirSector = streamSectors;
    const uint32_t firstFat = dirSector + 1;
    const uint32_t firstDif = firstFat + fatSectors;

    std::vector<uint32_t> fat(static_cast<size_t>(fatSectors) * 128, kFreeSect);
    // The stream occupies consecutive sectors, each pointing at the next, and the last one ends
    // the chain.
    for (uint32_t i = 0; i < streamSectors; ++i) fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    fat[dirSector] = kEndOfChain;
    for (uint32_t i = 0; i < fatSectors; ++i) fat[firstFat + i] = kFatSect;
    for (uint32_t i = 0; i < difSectors; ++i) fat[firstDif + i] = kDifSect;

    std::string header(kSector, '\0');
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header[24] = 0x3E;  // minor version
    header[26] = 0x03;  // major version 3
    // FE FF is the byte-order mark.
    header[28] = static_cast<char>(0xFE);
    header[29] = static_cast<char>(0xFF);
    header[30] = 0x09;  // 512-byte sectors
    header[32] = 0x06;  // 64-byte mini sectors
    Set32(header, 44, fatSectors);
    Set32(header, 48, dirSector);
    Set32(header, 56, static_cast<uint32_t>(kMiniCutoff));
    // No mini FAT: its start is end-of-chain and its count (offset 64) is zero. Offset 56 holds
    // the cutoff.
    Set32(header, 60, kEndOfChain);
    Set32(header, 64, 0);
    Set32(header, 68, difSectors ? firstDif : kEndOfChain);
    Set32(header, 72, difSectors);
    // The header holds up to 109 FAT sector numbers; unused slots are free.
    for (uint32_t i = 0; i < 109; ++i) Set32(header, 76 + 4 * i, i < fatSectors ? firstFat + i : kFreeSect);

    TOut out(fileName);
    out.Write(header);
    // The stream file was written through this same FILE. WriteXls flushes it before this call,
    // and rewind starts the copy at byte 0.
    std::rewind(stream);
    std::string block(1 << 16, '\0');
    uint64_t left = streamSize;
    while (left > 0) {
        // A read of zero bytes before streamSize is reached means the file holds fewer bytes than
        // counted.
        const size_t n = std::fread(block.data(), 1, std::min<uint64_t>(left, block.size()), stream);
        if (n == 0)
            throw EInOutError("Cannot write workbook \"" + fileName + "\": the stream copy ended early");
        out.Write(block.substr(0, n));
        left -= n;
    }
    // Pads the stream to whole sectors. The pad bytes come after the real data, even where the
    // directory reports the 4096-byte minimum.
    out.Write(std::string(static_cast<size_t>(streamSectors) * kSector - streamSize, '\0'));

    // The root's child (1) is the Workbook entry. The root starts at end-of-chain because there is
    // no mini stream. The two empty entries fill the 512-byte sector (4 × 128).
    std::string dir = DirEntry("Root Entry", 5, 1, kEndOfChain, 0) +
                      DirEntry("Workbook", 2, kNoStream, 0, size) + DirEntry("", 0, 0, 0, 0) +
                      DirEntry("", 0, 0, 0, 0);
    out.Write(dir);
    std::string fatBytes;
    // The FAT vector holds fatSectors*128 entries, so exactly whole FAT sectors are written.
    for (uint32_t v : fat) Put32(fatBytes, v);
    out.Write(fatBytes);
    for (uint32_t i = 0; i < difSectors; ++i) {
        std::string dif;
        // Each DIF sector lists the next 127 FAT sector numbers after the 109 in the header. Its
        // last slot links to the next DIF sector or ends the chain.
        for (uint32_t k = 0; k < 127; ++k) {
            const uint32_t n = 109 + i * 127 + k;
            Put32(dif, n < fatSectors ? firstFat + n : kFreeSect);
        }
        Put32(dif, i + 1 < difSectors ? firstDif + i + 1 : kEndOfChain);
        out.Write(dif);
    }
    // Close reports a failed final flush as a write error.
    out.Close();
}

}  // namespace

void WriteXls(const std::vector<TWorksheet::TState*>& sheets, const std::string& tempFile) {
    // First pass per sheet: spool its cells, check the BIFF8 limits, and collect every text into
    // the string table.
    std::vector<std::unique_ptr<TSheetCells>> cells;
    TStringTable strings;
    TSpoolCell cell;
    for (TWorksheet::TState* s : sheets) {
        cells.push_back(std::make_unique<TSheetCells>(*s));
        uint32_t minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
        bool any = false;
        cells.back()->Bounds(minRow, maxRow, minCol, maxCol, any);
        // maxRow is 0-based, so maxRow >= the limit means more rows than allowed; the message
        // reports maxRow+1.
        if (any && maxRow >= TWorkbook::kXlsMaxRows)
            throw Exception(Format("Sheet \"%s\" holds %u rows; an Excel 97-2003 sheet holds at most %lld",
                                   s->Name, maxRow + 1, static_cast<long long>(TWorkbook::kXlsMaxRows)));
        if (any && maxCol >= static_cast<uint32_t>(TWorkbook::kXlsMaxColumns))
            throw Exception(Format("Sheet \"%s\" holds %u columns; an Excel 97-2003 sheet holds at most %d",
                                   s->Name, maxCol + 1, TWorkbook::kXlsMaxColumns));
        cells.back()->Rewind();
        while (cells.back()->Next(cell))
            if (!cell.IsNumber) strings.Add(cell.Text);
    }
    std::vector<size_t> offsetAt;
    std::string globals = Globals(sheets, offsetAt);
    // The SST is appended directly after the globals, so globals.size() is its stream position;
    // the EXTSST positions depend on it.
    TSstWriter sst(globals.size(), strings.Total, static_cast<uint32_t>(strings.Order.size()));
    for (const std::string* s : strings.Order) sst.Add(*s);
    globals += sst.Finish();
    // EOF of the globals substream, written after the EXTSST.
    Record(globals, 0x000A, std::string());

    // The Workbook stream goes to a temp file first: the compound file's tables come before it.
    const std::string streamName = MakeTempFile(GetTempDir(), "qx_biff_");
    TOut stream(streamName, "w+b");
    ::remove(streamName.c_str());
    // The globals go first, from stream position 0, so the BOUNDSHEET offset positions in offsetAt
    // are also file positions.
    stream.Write(globals);
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < cells.size(); ++i) {
        // stream.Size before writing a sheet is the position of that sheet's BOF, which is the
        // value its BOUNDSHEET must hold.
        offsets.push_back(static_cast<uint32_t>(stream.Size));
        WriteSheetStream(stream, *cells[i], strings, i == 0);
    }
    // Patches each BOUNDSHEET offset in place through the raw FILE. These writes overwrite
    // existing bytes, so stream.Size stays correct. fseek first writes out any buffered data.
    for (size_t i = 0; i < offsets.size(); ++i) {
        std::string v;
        Put32(v, offsets[i]);
        std::fseek(stream.File, static_cast<long>(offsetAt[i]), SEEK_SET);
        std::fwrite(v.data(), 1, 4, stream.File);
    }
    // A failure in any earlier write, including the patches, shows in the error flag before the
    // copy starts.
    std::fflush(stream.File);
    if (std::ferror(stream.File)) RaiseFileError("write", streamName, errno);
    // WriteCompoundFile reads the stream back from this same open file.
    WriteCompoundFile(stream.File, stream.Size, tempFile);
}

// ---- reading ----

namespace {

// Little-endian read; callers make sure at+1 is inside b.
uint16_t Get16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t Get32(std::string_view b, size_t at) {
    return Get16(b, at) | (static_cast<uint32_t>(Get16(b, at + 2)) << 16);
}
double GetDouble(std::string_view b, size_t at) {
    const uint64_t bits = Get32(b, at) | (static_cast<uint64_t>(Get32(b, at + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
// RK value. With bit 1 set, the upper 30 bits are a signed integer, taken by shifting the signed
// value. Otherwise they are the high 32 bits of a double whose low bits are zero. Bit 0 divides
// the result by 100. rk 0x192 (402) gives 402>>2 = 100; rk 0x193 gives 1.
double RkValue(uint32_t rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D<<10) + 0x200 =
// 0x1F600. Any other unit goes to AppendUtf8 as it is.
std::string Utf16ToUtf8(const std::vector<uint16_t>& units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t ch = units[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (units[++i] - 0xDC00);
        AppendUtf8(out, ch);
    }
    return out;
}

// A file refused as damaged: its error names the file and why, and passes the handlers that name
// a damaged part unchanged.
class EDamagedWorkbook : public Exception {
public:
    using Exception::Exception;
};

// The file is damaged (or not what it says it is).
[[noreturn]] void Damaged(const std::string& file, const std::string& why) {
    // EDamagedWorkbook lets ReadXls tell these errors apart from the generic Exception it wraps.
    throw EDamagedWorkbook("Cannot read workbook \"" + file + "\": " + why);
}

// The "Workbook" stream of a compound file.
std::string WorkbookStream(const std::string& file, const std::string& bytes) {
    // Every failure in the compound file structure is reported through this one message form.
    const auto damaged = [&](const char* why) {
        Damaged(file, std::string("the compound file is damaged (") + why + ")");
    };
    // Anything shorter than the 512-byte header cannot be read.
    if (bytes.size() < 512) damaged("too short");
    // Offset 30 holds the sector shift: 9 for 512-byte sectors, 12 for 4096-byte sectors.
    const unsigned shift = Get16(bytes, 30);
    if (shift != 9 && shift != 12) damaged("sector size");
    const size_t sector = size_t(1) << shift;
    const size_t sectors = (bytes.size() + sector - 1) / sector;  // an upper bound for every chain
    // A stream's last sector may be cut short (its size says how much of it counts); a sector of
    // the allocation tables must be whole, or entries are missing.
    const auto sectorAt = [&](uint32_t n, bool whole = false) -> std::string_view {
        // Sector n starts at (n+1)*sector because the header takes the first sector. The last
        // sector may be shorter unless whole is asked for.
        const size_t at = (static_cast<size_t>(n) + 1) * sector;
        if (at >= bytes.size() || (whole && bytes.size() - at < sector)) damaged("sector beyond the end");
        return std::string_view(bytes).substr(at, std::min(sector, bytes.size() - at));
    };
    std::vector<uint32_t> fatSectors;
    // Offset 44 holds the FAT sector count. The header lists the first 109 FAT sectors, and DIF
    // sectors list the rest.
    const uint32_t fatCount = Get32(bytes, 44);
    for (uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(Get32(bytes, 76 + 4 * i));
    // Follows the DIF chain. The guard stops after as many steps as the file has sectors, so a
    // cycle is reported as damage.
    for (uint32_t dif = Get32(bytes, 68), guard = 0; fatSectors.size() < fatCount && dif < kDifSect;
         ++guard) {
        if (guard > sectors) damaged("allocation table chain");
        const std::string_view d = sectorAt(dif, true);
        // Stops before the last 4 bytes, which hold the next DIF sector rather than a FAT sector.
        for (size_t k = 0; k + 4 < d.size() && fatSectors.size() < fatCount; k += 4)
            fatSectors.push_back(Get32(d, k));
        dif = Get32(d, d.size() - 4);
    }
    std::vector<uint32_t> fat;
    for (uint32_t f : fatSectors) {
        const std::string_view d = sectorAt(f, true);
        // Each whole FAT sector adds sector/4 entries.
        for (size_t k = 0; k + 4 <= d.size(); k += 4) fat.push_back(Get32(d, k));
    }
    // Follows the FAT from start, appending sectors until an end marker (any value from kDifSect
    // up) or until limit is reached. The result can run past limit by up to one sector, so callers
    // cut it to size. The guard and the bounds check turn cycles and out-of-range sectors into
    // damage.
    const auto chain = [&](uint32_t start, uint64_t limit) {
        std::string out;
        for (uint32_t s = start, guard = 0; s < kDifSect && out.size() < limit; s = fat[s], ++guard) {
            if (guard > sectors || s >= fat.size()) damaged("sector chain");
            out.append(sectorAt(s));
        }
        return out;
    };
    // The directory has no size of its own, so its chain is read to the end.
    const std::string dir = chain(Get32(bytes, 48), UINT64_MAX);
    const uint32_t cutoff = Get32(bytes, 56);
    std::string miniStream, miniFat;
    // Each 128-byte entry is read in turn. The root (type 5) carries the mini stream, which is
    // read up to the root's size.
    for (size_t e = 0; e + 128 <= dir.size(); e += 128) {
        const std::string_view entry = std::string_view(dir).substr(e, 128);
        const uint8_t type = static_cast<uint8_t>(entry[66]);
        const uint32_t start = Get32(entry, 116);
        const uint64_t size = Get32(entry, 120);
        if (type == 5) {
            miniStream = chain(start, size);
            continue;
        }
        std::vector<uint16_t> name;
        // Offset 64 holds the name length in bytes including the terminator, capped at the 64-byte
        // name field; zero units are dropped.
        for (size_t k = 0; k + 2 <= std::min<size_t>(Get16(entry, 64), 64); k += 2)
            if (Get16(entry, k)) name.push_back(Get16(entry, k));
        const std::string n = Utf16ToUtf8(name);
        if (type != 2) continue;
        // "Book" is the stream name of the older format, refused with a message of its own.
        if (n == "Book")
            Damaged(file, "it is an Excel 5.0/95 file; only Excel 97-2003 (BIFF8) files are read");
        if (n != "Workbook") continue;
        std::string stream;
        // A smaller stream lives in the mini stream as 64-byte mini sectors chained through the
        // mini FAT. Mini sector 3 is bytes 192 to 255 of the mini stream, and its successor is
        // read from mini FAT bytes 12 to 15.
        if (size < cutoff) {
            miniFat = chain(Get32(bytes, 60), UINT64_MAX);
            for (uint32_t s = start, guard = 0; s < kDifSect && stream.size() < size; ++guard) {
                if (guard > miniStream.size() / 64 + 1 ||
                    static_cast<size_t>(s) * 64 + 64 > miniStream.size())
                    damaged("mini stream chain");
                stream.append(miniStream, static_cast<size_t>(s) * 64, 64);
                if (static_cast<size_t>(s) * 4 + 4 > miniFat.size()) damaged("mini allocation table");
                s = Get32(miniFat, static_cast<size_t>(s) * 4);
            }
        } else {
            stream = chain(start, size);
        }
        // Short data means the chain ended early. resize then trims the padding of the last
        // sector.
        if (stream.size() < size) damaged("stream shorter than its size");
        stream.resize(static_cast<size_t>(size));
        return stream;
    }
    // The directory was read through with no stream entry named Workbook.
    Damaged(file, "it holds no Workbook stream");
}

// Bytes of a record and the CONTINUE records after it, read across their borders. Characters of a
// string that go on in the next record are preceded there by a new flags byte.
class TChunkReader {
public:
    // Chunks are views; their bytes, the Workbook stream string, must outlive the reader.
    void Add(std::string_view chunk) { Chunks.push_back(chunk); }
    // Empty or finished chunks are skipped, so reaching the end of a record moves into the next
    // one unseen.
    bool AtEnd() {
        while (Index < Chunks.size() && Pos >= Chunks[Index].size()) Next();
        return Index >= Chunks.size();
    }
    // Reads across record borders without reading flags bytes, which is right for everything but
    // string characters.
    uint8_t Byte() {
        if (AtEnd()) throw Exception("record ended early");
        return static_cast<uint8_t>(Chunks[Index][Pos++]);
    }
    uint16_t U16() {
        const uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | (Byte() << 8));
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    void Skip(size_t n) {
        for (size_t i = 0; i < n; ++i) Byte();
    }
    // count characters, 1 or 2 bytes each as the flags say, re-read at every record border.
    std::string Chars(size_t count, bool wide) {
        std::vector<uint16_t> units;
        units.reserve(count);
        while (units.size() < count) {
            if (Index < Chunks.size() && Pos >= Chunks[Index].size()) {
                Next();
                if (Index >= Chunks.size()) throw Exception("string ended early");
                wide = (static_cast<uint8_t>(Chunks[Index][Pos++]) & 1) != 0;
                continue;
            }
            units.push_back(wide ? U16() : Byte());
        }
        return Utf16ToUtf8(units);
    }
    // An XLUnicodeRichExtendedString (or, without rich and extended parts, an XLUnicodeString).
    std::string String() {
        const uint16_t count = U16();
        const uint8_t flags = Byte();
        const uint16_t runs = (flags & 8) ? U16() : 0;
        const uint32_t ext = (flags & 4) ? U32() : 0;
        std::string text = Chars(count, (flags & 1) != 0);
        Skip(static_cast<size_t>(runs) * 4 + ext);
        return text;
    }

private:
    // Moves to the start of the next chunk; Index can pass the last chunk, which AtEnd reports.
    void Next() {
        ++Index;
        Pos = 0;
    }
    std::vector<std::string_view> Chunks;
    size_t Index = 0, Pos = 0;
};

struct TBiffRecord {
    uint16_t Type;
    std::string_view Data;
};

// Splits the stream into records whose data are views into stream. Fewer than 4 trailing bytes are
// ignored.
std::vector<TBiffRecord> BiffRecords(std::string_view stream, const std::string& file) {
    std::vector<TBiffRecord> records;
    for (size_t at = 0; at + 4 <= stream.size();) {
        const uint16_t type = Get16(stream, at);
        const uint16_t size = Get16(stream, at + 2);
        if (at + 4 + size > stream.size()) {
            if (type == 0 && size == 0) break;  // padding after the last record
            Damaged(file, "a record runs past the end of the stream");
        }
        records.push_back({type, stream.substr(at + 4, size)});
        at += 4 + size;
    }
    return records;
}

// A cell read from a sheet, kept until the sheet's cells are sorted.
struct TReadCellRec {
    uint32_t Row, Col;
    bool IsNumber;
    double Number;
    std::string Text;
};

}  // namespace

std::vector<std::unique_ptr<TWorksheet::TState>> ReadXls(const std::string& fileName) {
    // stream must outlive all, whose records are views into it.
    const std::string stream = WorkbookStream(fileName, ReadFileBytes(fileName));
    const std::vector<TBiffRecord> all = BiffRecords(stream, fileName);
    // Record index of each stream position, to find the sheets' substreams.
    std::unordered_map<size_t, size_t> recordAt;
    {
        size_t at = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            recordAt[at] = i;
            at += 4 + all[i].Data.size();
        }
    }
    // The first record must be a BOF whose version field is 0x0600.
    if (all.empty() || all[0].Type != 0x0809 || all[0].Data.size() < 4 || Get16(all[0].Data, 0) != 0x0600)
        Damaged(fileName, "only Excel 97-2003 (BIFF8) files are read");
    struct TSheetRef {
        std::string Name;
        uint32_t Offset;
    };
    std::vector<TSheetRef> refs;
    std::vector<std::string> sst;
    try {
        // Reads the globals up to their first EOF.
        for (size_t i = 1; i < all.size() && all[i].Type != 0x000A; ++i) {
            const TBiffRecord& r = all[i];
            if (r.Type == 0x002F) Damaged(fileName, "it is protected by a password");
            if (r.Type == 0x0085 && r.Data.size() >= 8) {
                // Only worksheets are kept; chart and macro sheets are left out.
                if (static_cast<uint8_t>(r.Data[5]) != 0) continue;
                TChunkReader name;
                name.Add(r.Data.substr(6));
                // A short string: a 1-byte count and a flags byte.
                const uint8_t count = name.Byte();
                const uint8_t flags = name.Byte();
                // The first four bytes give the position of the sheet's BOF in the stream.
                refs.push_back({name.Chars(count, flags & 1), Get32(r.Data, 0)});
            } else if (r.Type == 0x00FC && r.Data.size() >= 8) {
                // The string data after the SST's 8-byte header and all CONTINUE records right
                // after it form one reader, so strings can cross borders.
                TChunkReader strings;
                strings.Add(r.Data.substr(8));
                for (size_t k = i + 1; k < all.size() && all[k].Type == 0x003C; ++k) strings.Add(all[k].Data);
                // Reading stops at the unique count or at the end of the data; a short table
                // yields fewer strings, and a cell naming a missing one fails later.
                const uint32_t unique = Get32(r.Data, 4);
                for (uint32_t k = 0; k < unique && !strings.AtEnd(); ++k) sst.push_back(strings.String());
            }
        }
    } catch (const EInOutError&) {
        throw;
    } catch (const EDamagedWorkbook&) {
        throw;
    } catch (const Exception& e) {
        Damaged(fileName, std::string("the workbook globals are damaged (") + e.what() + ")");
    }

    std::vector<std::unique_ptr<TWorksheet::TState>> sheets;
    for (const TSheetRef& ref : refs) {
        auto st = std::make_unique<TWorksheet::TState>();
        st->Name = ref.Name;
        auto found = recordAt.find(ref.Offset);
        // The offset must land on a BOF record.
        if (found == recordAt.end() || all[found->second].Type != 0x0809)
            Damaged(fileName, "sheet \"" + ref.Name + "\" has no substream");
        std::vector<TReadCellRec> cells;
        // Empty texts add no cell.
        const auto text = [&](uint32_t row, uint32_t col, std::string t) {
            if (!t.empty()) cells.push_back({row, col, false, 0, std::move(t)});
        };
        const auto number = [&](uint32_t row, uint32_t col, double v) {
            cells.push_back({row, col, true, v, {}});
        };
        // depth counts nested BOF/EOF pairs, so records of embedded substreams are skipped, and
        // the loop ends at the sheet's own EOF.
        int depth = 0;
        int64_t usedRow = -1;  // the last row with any cell record, values or not
        try {
            for (size_t i = found->second; i < all.size(); ++i) {
                const TBiffRecord& r = all[i];
                const std::string_view d = r.Data;
                if (r.Type == 0x0809) {
                    ++depth;
                    continue;
                }
                if (r.Type == 0x000A) {
                    if (--depth == 0) break;
                    continue;
                }
                // Every cell record starts with row, column and XF, which is 6 bytes.
                if (depth != 1 || d.size() < 6) continue;  // records of embedded charts are skipped
                const uint32_t row = Get16(d, 0), col = Get16(d, 2);
                // usedRow is raised by every cell record, including BLANK (0x0201) and MULBLANK
                // (0x00BE), which add no cell.
                switch (r.Type) {
                    case 0x0201:
                    case 0x00BE:
                    case 0x00FD:
                    case 0x0204:
                    case 0x00D6:
                    case 0x0203:
                    case 0x027E:
                    case 0x00BD:
                    case 0x0205:
                    case 0x0006: usedRow = std::max<int64_t>(usedRow, row); break;
                    default: break;
                }
                switch (r.Type) {
                    case 0x00FD:  // LABELSST
                        if (d.size() < 10) break;
                        // A text the table does not hold would be lost without a word.
                        if (Get32(d, 6) >= sst.size())
                            throw Exception("cell " + CellReference(row, col) + " names shared string " +
                                            std::to_string(Get32(d, 6)) + " of " +
                                            std::to_string(sst.size()));
                        // Shared string indices are checked against the table just above.
                        text(row, col, sst[Get32(d, 6)]);
                        break;
                    // The string follows row, column and XF and has a 2-byte count. RSTRING's
                    // formatting runs after the characters are not read.
                    case 0x0204:    // LABEL
                    case 0x00D6: {  // RSTRING
                        TChunkReader s;
                        s.Add(d.substr(6));
                        const uint16_t count = s.U16();
                        const uint8_t flags = s.Byte();
                        text(row, col, s.Chars(count, flags & 1));
                        break;
                    }
                    case 0x0203:  // NUMBER
                        if (d.size() >= 14) number(row, col, GetDouble(d, 6));
                        break;
                    case 0x027E:  // RK
                        if (d.size() >= 10) number(row, col, RkValue(Get32(d, 6)));
                        break;
                    case 0x00BD:  // MULRK
                        // Column 2 holds the first column. From offset 4 come 6-byte groups (2 for
                        // the XF, 4 for the RK), and the final 2 bytes hold the last column. With
                        // 18 bytes, groups start at 4 and 10, which gives 2 cells.
                        for (size_t at = 4, c = col; at + 6 <= d.size() - 2; at += 6, ++c)
                            number(row, static_cast<uint32_t>(c), RkValue(Get32(d, at + 2)));
                        break;
                    case 0x0205:  // BOOLERR: Booleans as their words, errors left out
                        // d[6] is the value; d[7] is 0 for a Boolean, and anything else means an
                        // error code.
                        if (d.size() >= 8 && d[7] == 0) text(row, col, d[6] ? "TRUE" : "FALSE");
                        break;
                    case 0x0006: {  // FORMULA: its last result
                        if (d.size() < 14) break;
                        // Bytes 6 to 13 hold the result. When bytes 12 and 13 are 0xFFFF, d[6]
                        // gives the kind instead: 1 is a Boolean (value in d[8]), and 0 is a
                        // string in the STRING record (0x0207) right after, with its CONTINUEs.
                        // Other kinds add no cell.
                        if (Get16(d, 12) != 0xFFFF) {
                            number(row, col, GetDouble(d, 6));
                        } else if (d[6] == 1) {
                            text(row, col, d[8] ? "TRUE" : "FALSE");
                        } else if (d[6] == 0 && i + 1 < all.size() && all[i + 1].Type == 0x0207) {
                            TChunkReader s;
                            s.Add(all[i + 1].Data);
                            for (size_t k = i + 2; k < all.size() && all[k].Type == 0x003C; ++k)
                                s.Add(all[k].Data);
                            const uint16_t count = s.U16();
                            const uint8_t flags = s.Byte();
                            text(row, col, s.Chars(count, flags & 1));
                        }
                        break;
                    }
                    default: break;
                }
            }
        } catch (const Exception& e) {
            // Every failure inside a sheet is reported with the sheet's name.
            Damaged(fileName, "sheet \"" + ref.Name + "\" is damaged (" + e.what() + ")");
        }
        // The sort is stable, so cells at the same position keep their record order.
        std::stable_sort(cells.begin(), cells.end(), [](const TReadCellRec& a, const TReadCellRec& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
        });
        for (size_t k = 0; k < cells.size(); ++k) {
            const TReadCellRec& c = cells[k];
            // Of several cells at one position, only the last in record order is kept.
            if (k + 1 < cells.size() && cells[k + 1].Row == c.Row && cells[k + 1].Col == c.Col) continue;
            if (c.IsNumber)
                st->Cells.AddNumber(c.Row, c.Col, c.Number);
            else
                st->Cells.AddText(c.Row, c.Col, c.Text);
        }
        // New cells go after the last used row, also when that row holds no value (a formula
        // without a result, a formatted blank).
        st->LastRow = std::max<int64_t>(usedRow, st->Cells.Count ? st->Cells.MaxRow : -1);
        // A sheet with any used row gets the xlsx column limit as its last column; an empty sheet
        // gets -1.
        st->LastCol = st->LastRow >= 0 ? TWorkbook::kXlsxMaxColumns : -1;
        sheets.push_back(std::move(st));
    }
    return sheets;
}

}  // namespace quorlix
