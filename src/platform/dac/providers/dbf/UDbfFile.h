#pragma once
// One DBF table file (and its memo file) as the DBF provider reads and writes it.
//
// Formats (the version byte of the header): dBase III (0x03, 0x83 with a .dbt memo ended by
// 0x1A), dBase IV/V (0x03, 0x8B with a .dbt memo whose blocks carry their length), dBase VII
// (0x04, 0x8C; 48-byte field descriptors, 32-character names), FoxPro 2 (0x03, 0xF5 with an .fpt
// memo) and Visual FoxPro (0x30, .fpt memo, binary memo pointers, a 263-byte back link). Clipper,
// Codebase and HiPer-Six tables are written as dBase III tables. Any of these is read.
//
// Values: C text (the blanks that pad it trimmed on read), N/F numbers as text (N rounded to its
// decimals, a number text with no more decimals than N's written digit for digit; F with the
// digits that give the double back: the declared decimals when they do, else the shortest such
// text, an exponent allowed; a double no such text of the field's width holds is refused; an
// integer keeps every digit, with its zero decimals where they fit), D "YYYYMMDD", L "T"/"F",
// M/G/B/W memo blocks (an empty text no block: the M field's pointer stays blank), I (Visual
// FoxPro) 32-bit little-endian, Y (Visual FoxPro) currency (a 64-bit count of ten-thousandths,
// written exactly from the value's decimal digits: a number text as it stands, an integer's
// digits, a double's shortest text; beyond its range or its 4 decimals refused), T (Visual FoxPro)
// and @ (dBase VII) date-times as two little-endian 32-bit
// numbers: the Julian day and the milliseconds of the day. A field that is all blanks (or zero for
// the binary date-times) reads as null, and null is written as blanks. The binary numbers (I, B, Y
// of Visual FoxPro, O of dBase VII) have no blank form: a NULL is refused there, unless the field
// holds NULL (Visual FoxPro's null flag), which its bit in _NullFlags marks.
//
// Texts are converted between UTF-8 and the table's code page; a character the code page cannot
// hold fails the value (naming the code pages that hold it) rather than being replaced.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UDBValue.h"
#include "platform/dac/UFieldTypes.h"

namespace quorlix {

enum class TDbfFormat { dBaseIII, dBaseIV, dBaseVII, FoxPro2, VisualFoxPro };

struct TDbfField {
    std::string Name;
    char Type = 'C';
    int Length = 0;
    int Decimals = 0;
    int Offset = 0;  // within the record, after the deletion flag
    // Visual FoxPro: the field holds NULL (its flag 0x02), marked by bit NullBit of the record's
    // hidden _NullFlags field; -1 for a field without NULL.
    int NullBit = -1;
};

// A code page of the "CodePage" option: its iconv name and the language-driver mark of the header.
// UTF-8 has no mark of its own in any dBase format: its tables carry the mark 0 and, beside the
// .dbf, a .cpg file holding "UTF-8" (the convention of the shapefile readers; dbfread and dBase
// itself need to be told the encoding).
struct TDbfCodePage {
    std::string Encoding;
    uint8_t LanguageDriver = 0;
    bool IsUtf8() const { return Encoding == "UTF-8"; }
};

// "dpDefault" and the other option words; an unknown word raises EDatabaseError naming it.
// dpDefault: for a file, its .cpg's UTF-8 (cpgUtf8), else the code page its mark names when that
// is a known one, else CP1252; for a new table (fileMark 0, no .cpg) UTF-8 when unicode (the
// "UseUnicode" option), else CP1252. A named code page is that page, unicode or not.
TDbfCodePage DbfCodePageFromOption(const std::string& option, uint8_t fileMark, bool unicode = false,
                                   bool cpgUtf8 = false);
// The option words (without "dp") of the code pages that hold every character of utf8, in the
// logon form's order; empty when none does.
std::vector<std::string> DbfCodePagesHolding(const std::string& utf8);
// The .cpg file beside a table's .dbf (same stem).
std::string DbfCpgPath(const std::string& dbfPath);
// "dfAuto", "dfdBaseVII", ...; dfAuto (or empty) creates dBase VII tables. Unknown words raise.
TDbfFormat DbfFormatFromOption(const std::string& option);
std::string DbfFormatName(TDbfFormat format);
// Raises the EDatabaseError "Cannot open file "<path>": <why>" with CannotOpenFile set: the file of
// a table (or its memo file) is missing or the system refused to open it.
[[noreturn]] void RaiseCannotOpenFile(const std::string& path, const std::string& why,
                                      const std::string& sql = std::string());

// The column type of a DBF field (ftString, ftFloat, ...) and its metadata type name ("char",
// "numeric", ...).
TFieldType DbfFieldType(const TDbfField& field, uint8_t version);
std::string DbfTypeName(const TDbfField& field, uint8_t version);

class TDbfFile {
public:
    TDbfFile() = default;
    ~TDbfFile();
    TDbfFile(const TDbfFile&) = delete;
    TDbfFile& operator=(const TDbfFile&) = delete;

    // Writes a new empty table (and memo file when a field needs one, and the .cpg of a UTF-8
    // table); EDatabaseError when the file exists or cannot be written, or when a field name has a
    // character the code page cannot hold.
    static void Create(const std::string& path, TDbfFormat format, const TDbfCodePage& codePage,
                       std::vector<TDbfField> fields);

    // Opens for reading, or reading and writing. EDatabaseError "Cannot open file ..." when the
    // file cannot be opened (RaiseCannotOpenFile), naming what is wrong when it is no DBF table.
    // The code page: DbfCodePageFromOption of the option, the file's mark and its .cpg.
    void Open(const std::string& path, bool writable, const std::string& codePageOption);

    const std::vector<TDbfField>& Fields() const { return FieldList; }
    int FieldIndex(const std::string& name) const;  // -1 when absent (letter case ignored)
    uint32_t RecordCount() const { return Count; }
    uint8_t Version() const { return VersionByte; }
    const std::string& Path() const { return FilePath; }

    // Record i (0-based): false when it is marked deleted.
    bool ReadRecord(uint32_t i, std::string& raw);
    void WriteRecord(uint32_t i, const std::string& raw);
    // Appends a record and returns its number; the header's count is written by Flush.
    uint32_t AppendRecord(const std::string& raw);
    // Keeps records [0, n): drops the rest; with n == 0 and resetMemo the memo file is emptied too
    // (otherwise its blocks stay, unused, so an undo can point at them again).
    void Truncate(uint32_t n, bool resetMemo = true);
    // Writes the record count and the end-of-file mark.
    void Flush();

    // A blank record (not deleted).
    std::string BlankRecord();
    TDBValue GetValue(const std::string& raw, size_t field, bool ignoreDataErrors);
    // EDatabaseError naming the column when the value does not fit the field.
    void SetValue(std::string& raw, size_t field, const TDBValue& value);

    // What an undo of the changes needs: the file lengths and header of now.
    struct TState {
        std::string Header;
        uint64_t FileSize = 0;
        std::string Tail;  // bytes after the last record (the end-of-file mark)
        uint64_t MemoSize = 0;
        std::string MemoHeader;
    };
    TState SaveState();
    void RestoreState(const TState& state);

private:
    std::string ReadMemo(const std::string& pointer, bool& isNull);
    std::string WriteMemo(const std::string& data, bool binary, int fieldLength);
    void OpenMemo(bool create);
    std::string Encode(const std::string& utf8, const std::string& column) const;
    std::string Decode(const std::string& bytes) const;

    std::string FilePath;
    std::FILE* F = nullptr;
    std::FILE* Memo = nullptr;
    std::string MemoPath;
    enum class TMemoKind { None, DBT3, DBT4, FPT } MemoKind = TMemoKind::None;
    uint32_t MemoBlockSize = 512;
    bool Writable = false;
    uint8_t VersionByte = 0;
    uint32_t Count = 0;
    uint32_t HeaderLength = 0;
    uint32_t RecordLength = 0;
    std::vector<TDbfField> FieldList;
    std::string Encoding;
    // The hidden _NullFlags field of Visual FoxPro (offset within the record, after the deletion
    // flag; -1 for none) and its length in bytes.
    int NullFlagsOffset = -1;
    int NullFlagsLength = 0;
    // The field is NULL by its bit (NullBit), or the bit is set or cleared.
    bool NullFlagSet(const std::string& raw, const TDbfField& field) const;
    void SetNullFlag(std::string& raw, const TDbfField& field, bool null) const;
    // Writes the field's form of NULL (blanks, or zeros for the binary fields) without a check.
    void PutNull(std::string& raw, size_t field);
};

}  // namespace quorlix
