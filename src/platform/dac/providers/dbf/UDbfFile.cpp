/*
 * Reads and writes dBase-family tables: the .dbf file, an optional memo file (.fpt or .dbt) beside
 * it, and a .cpg file that can mark the table as UTF-8. Create validates the columns and writes a
 * fresh header, the field descriptors, the .cpg file and an empty memo file. Open parses an
 * existing header into FieldList and opens the memo file when any field is memo-typed. Rows move
 * as raw record strings: ReadRecord or BlankRecord produce one, GetValue and SetValue convert a
 * field's bytes to and from TDBValue, and WriteRecord or AppendRecord store it. Memo fields go
 * through ReadMemo and WriteMemo, and texts go through Encode and Decode in the table's code page.
 * Count reaches the header only through Flush, and RestoreState writes back what SaveState
 * captured.
 */
#include "platform/dac/providers/dbf/UDbfFile.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/dac/UDBError.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// One row of the code page tables: the option name after the "dp" prefix, the encoding name handed
// to ConvertEncoding, and the language-driver byte that Create stores at header offset 29 and Open
// reads back.
struct TCodePageRow {
    const char* Option;  // without "dp"
    const char* Encoding;
    uint8_t Mark;
};

// The code pages of the "CodePage" option, with the language-driver marks readers know them by.
// clang-format off
constexpr TCodePageRow kCodePages[] = {
    {"UnitedStatesOEM", "CP437", 0x01},     {"GreekDOS", "CP737", 0x6A},
    {"WesternEuropeanDOS", "CP850", 0x02},  {"TurkishDOS", "CP857", 0x6B},
    {"CentralEuropeanDOS", "CP852", 0x64},  {"PortugueseDOS", "CP860", 0x24},
    {"IcelandicDOS", "CP861", 0x67},        {"FrenchCanadianDOS", "CP863", 0x1C},
    {"NordicDOS", "CP865", 0x66},           {"CyrillicDOS", "CP866", 0x65},
    {"Thai", "CP874", 0x7C},                {"Japanese", "CP932", 0x7B},
    {"ChineseSimplified", "CP936", 0x7A},   {"ChineseTraditional", "CP950", 0x78},
    {"Korean", "CP949", 0x79},              {"CentralEuropeanANSI", "CP1250", 0xC8},
    {"CyrillicANSI", "CP1251", 0xC9},       {"WesternEuropeanANSI", "CP1252", 0x03},
    {"GreekANSI", "CP1253", 0xCB},          {"TurkishANSI", "CP1254", 0xCA},
    {"HebrewANSI", "CP1255", 0x7D},         {"ArabicANSI", "CP1256", 0x7E},
    {"BalticANSI", "CP1257", 0xCC},
};
// clang-format on

// Further marks found in files of other programs.
constexpr TCodePageRow kMoreMarks[] = {
    {"", "CP1252", 0x57}, {"", "CP866", 0x26}, {"", "CP936", 0x4D}, {"", "CP932", 0x13}, {"", "CP863", 0x6C},
};

// Maps an option text to the format Create writes. Several options share one format: "dfAuto" and
// "dfdBaseVII" both give dBaseVII, "dfdBaseV" gives dBaseIV, and the last three give dBaseIII.
struct TFormatRow {
    const char* Option;
    TDbfFormat Format;
};
// clang-format off
constexpr TFormatRow kFormats[] = {
    {"dfAuto", TDbfFormat::dBaseVII},        {"dfdBaseIII", TDbfFormat::dBaseIII},
    {"dfdBaseIV", TDbfFormat::dBaseIV},      {"dfdBaseV", TDbfFormat::dBaseIV},
    {"dfdBaseVII", TDbfFormat::dBaseVII},    {"dfFoxPro2", TDbfFormat::FoxPro2},
    {"dfVisualFoxPro", TDbfFormat::VisualFoxPro}, {"dfHiPerSix", TDbfFormat::dBaseIII},
    {"dfCodebase", TDbfFormat::dBaseIII},    {"dfClipper", TDbfFormat::dBaseIII},
};
// clang-format on

bool IsVfp(uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }

// Fields whose bytes are a binary number (or date-time): no blank form.
bool IsBinaryNumberField(const TDbfField& f, uint8_t version) {
    // 'B' counts only in a Visual FoxPro table, where it holds an 8-byte double; in other versions
    // 'B' is a memo pointer (see IsMemoType).
    return f.Type == 'I' || f.Type == '+' || f.Type == 'Y' || f.Type == 'O' || f.Type == 'T' ||
           f.Type == '@' || (f.Type == 'B' && IsVfp(version));
}

// A number text without an exponent ("-12.5", "+.5") written with exactly decimals digits after
// the point ("-12.50"); false for another text, or one with more digits after the point that are
// not zeros.
bool DecimalFieldText(std::string_view text, int decimals, std::string& out) {
    // Trace for "-012.500" with 2 decimals: whole is "012" and fraction is "500". One trailing
    // zero goes, leaving "50", and the leading zero goes, leaving "12", so out is "-12.50". For
    // "1.234" with 2 decimals the fraction "234" has no trailing zero to drop, so the result is
    // false.
    size_t i = 0;
    bool negative = false;
    // A sign is taken only at the first position; a sign anywhere later is not a digit and rejects
    // the text.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string whole, fraction;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Only the first point is accepted. A second point, an exponent letter or an inner blank
        // falls to the else branch and rejects the text.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? fraction : whole) += c;
        } else {
            return false;
        }
    }
    // A lone "+", "-" or "." has no digits and is rejected.
    if (whole.empty() && fraction.empty()) return false;
    while (fraction.size() > static_cast<size_t>(decimals) && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() > static_cast<size_t>(decimals)) return false;
    fraction.append(static_cast<size_t>(decimals) - fraction.size(), '0');
    // For "000", find_first_not_of gives npos; the min clamps it to the size and erases every
    // digit, and the next line puts back "0".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    // A negative zero such as "-0.00" is written without its sign.
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    // With 0 decimals no point is written: "+7." gives "7".
    out = (negative && !zero ? "-" : "") + whole + (decimals > 0 ? "." + fraction : std::string());
    return true;
}

// Level 7 (low three bits equal to 4) means the wider layout: 48-byte descriptors that start at
// offset 68, and 32-character names. Both version bytes Create writes for dBaseVII, 0x04 and 0x8C,
// pass this test.
bool IsLevel7(uint8_t v) { return (v & 0x07) == 4; }
// The version decides only whether 'B' is a memo. This is why Create can pass a Visual FoxPro or a
// plain version before it has chosen the real version byte.
bool IsMemoType(char t, uint8_t v) {
    return t == 'M' || t == 'G' || t == 'W' || t == 'P' || (t == 'B' && !IsVfp(v));
}

// Little-endian. The top byte is cast to uint32_t before its shift, so bit 31 does not pass
// through a signed int. Bytes 01 02 00 00 give 513.
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Big-endian: the FPT memo header and FPT block headers store their numbers this way.
uint32_t Be32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
// The caller must provide four writable bytes; the lowest byte goes first.
void PutLe32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The highest byte goes first, as Be32 reads it back.
void PutBe32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}

// A file the system refuses to write or make (its disk is full, the file may grow no further, it
// is read-only, the device fails) is a fault of the whole table, not of the row being written:
// every later write meets it too (EDatabaseError::TargetUnusable).
[[noreturn]] void IoFail(const std::string& what, const std::string& path) {
    // errno is read here, so this must run straight after the failing system call, before anything
    // else can change it.
    EDatabaseError e(what + " \"" + path + "\": " + std::strerror(errno));
    // This marks the fault as one of the whole table, as the comment above describes, so that
    // callers can stop instead of moving on to the next row.
    e.TargetUnusable = true;
    throw e;
}

// Writes out what the stream still buffers: a write the system refuses only here (a full disk
// seen when the buffer goes out) fails like any other write instead of being lost unnoticed.
void FlushOrFail(std::FILE* f, const std::string& path) {
    if (std::fflush(f) != 0) IoFail("Cannot write file", path);
}

// A short read counts as a truncated or damaged file. It raises a plain EDatabaseError without
// TargetUnusable, unlike the write helpers.
void ReadAt(std::FILE* f, uint64_t pos, void* buf, size_t n, const std::string& path) {
    if (fseeko(f, static_cast<off_t>(pos), SEEK_SET) != 0 || std::fread(buf, 1, n, f) != n)
        throw EDatabaseError("Cannot read file \"" + path + "\": it ends early or is damaged");
}
// Every write seeks first. C stdio requires a positioning call between a read and a write on an
// update stream, and this seek meets that rule wherever reads and writes interleave.
void WriteAt(std::FILE* f, uint64_t pos, const void* buf, size_t n, const std::string& path) {
    if (fseeko(f, static_cast<off_t>(pos), SEEK_SET) != 0 || std::fwrite(buf, 1, n, f) != n)
        IoFail("Cannot write file", path);
}
// This leaves the stream at its end. Every other helper seeks before it reads or writes, so none
// of them depends on that position.
uint64_t SizeOf(std::FILE* f) {
    fseeko(f, 0, SEEK_END);
    return static_cast<uint64_t>(ftello(f));
}
// The stream's buffer goes out first. Otherwise bytes still buffered beyond the new size could be
// written after ftruncate and make the file grow again.
void TruncateTo(std::FILE* f, uint64_t size, const std::string& path) {
    FlushOrFail(f, path);
    if (ftruncate(fileno(f), static_cast<off_t>(size)) != 0) IoFail("Cannot write file", path);
}

// The memo file beside a table: same stem, ".fpt" or ".dbt" in either letter case.
std::string FindMemoFile(const std::string& path) {
    // The first existing name wins, tried in the order .fpt, .FPT, .dbt, .DBT. An empty result
    // means no memo file exists.
    std::filesystem::path p(path);
    for (const char* ext : {".fpt", ".FPT", ".dbt", ".DBT"}) {
        std::filesystem::path m = p;
        m.replace_extension(ext);
        if (std::filesystem::exists(m)) return m.string();
    }
    return std::string();
}

// The .cpg beside a table (either letter case of the extension) names UTF-8.
bool CpgSaysUtf8(const std::string& path) {
    // Tried for ".cpg" and then ".CPG". A file that is missing, is not a regular file or is over
    // 64 bytes is skipped. Filesystem errors go into ec instead of being thrown.
    std::filesystem::path p(path);
    for (const char* ext : {".cpg", ".CPG"}) {
        std::filesystem::path c = p;
        c.replace_extension(ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(c, ec) || std::filesystem::file_size(c, ec) > 64) continue;
        std::FILE* f = std::fopen(c.string().c_str(), "rb");
        if (!f) continue;
        // The buffer holds up to 64 bytes; only the n bytes actually read make up the text.
        char buf[65] = {0};
        const size_t n = std::fread(buf, 1, 64, f);
        std::fclose(f);
        // Trim lets "UTF-8" followed by a line end still match.
        const std::string t = Trim(std::string(buf, n));
        // The first cpg file that opens decides: if ".cpg" names another encoding, ".CPG" is never
        // consulted.
        return SameText(t, "UTF-8") || SameText(t, "UTF8") || t == "65001";
    }
    return false;
}

constexpr int64_t kJulianOfZero = 2415019;  // Julian day number of 1899-12-30, day 0 of TDateTime
constexpr int64_t kMsPerDay = 86400000;

// A date-time field's day (Julian) and milliseconds of the day: counted on a straight time line,
// so that a time before 1899-12-30 stays on its own day.
TDateTime DateTimeOfJulian(uint32_t day, uint32_t ms) {
    // Whole days become milliseconds before they are added. Trace for day 2415018 at ms 21600000:
    // -86400000 + 21600000 = -64800000 ms from day 0, which is six o'clock of the day before day
    // 0, not a point on the far side of day 0.
    return IncMilliSecond(0, (static_cast<int64_t>(day) - kJulianOfZero) * kMsPerDay + ms);
}

void JulianOfDateTime(TDateTime value, int64_t& day, uint32_t& ms) {
    // This is the inverse of DateTimeOfJulian. C++ division truncates toward zero, so a time
    // before day 0 gives a negative rest, which is moved into the day before. For -64800000: day 0
    // with rest -64800000 becomes day -1 with rest 21600000, then day 2415018 and ms 21600000, the
    // same pair as in the trace above.
    const int64_t linear = MilliSecondsBetween(0, value);
    day = linear / kMsPerDay;
    int64_t rest = linear % kMsPerDay;
    if (rest < 0) {
        --day;
        rest += kMsPerDay;
    }
    day += kJulianOfZero;
    ms = static_cast<uint32_t>(rest);
}

// The exponent without "+" and leading zeros ("1.5e-05" -> "1.5e-5", "1e+20" -> "1e20"), so that
// more digits fit a field.
std::string CompactExponent(const std::string& text) {
    // Only the first "e" or "E" is looked at; a text without one comes back unchanged.
    const size_t e = text.find_first_of("eE");
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
    // At least one exponent digit stays: "1e+00" becomes "1e0", because the erase stops one short
    // of the end.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

// The whole text must parse, and the result must equal x exactly: "1.50" passes for 1.5, while
// "1.23" fails for 1.234.
bool ReadsBackAs(const std::string& text, double x) {
    double y = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), y);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && y == x;
}

// A text value that is a whole number of 64 bits (as the writers bind integers, keeping their
// digits).
bool IsWholeNumberText(const TDBValue& v, int64_t& out) {
    // Only text values qualify; an integer-kind value is handled by the caller directly.
    // from_chars does not take a leading "+", so it is skipped here, while "-5" parses. A value
    // beyond 64 bits, such as twenty nines, fails with out of range and returns false.
    if (v.Kind() != TValueKind::vkText) return false;
    const std::string t = Trim(v.RawText());
    const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(begin, t.data() + t.size(), out);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// The text of a double in a floating (F) field of width len: the declared decimals when they give
// the value back exactly; else the shortest text that does (fixed or with an exponent). Empty
// when no text that gives the value back fits: a rounded text would be another number (the largest
// double's 15 digits read back as infinity).
std::string FloatFieldText(double x, int decimals, size_t len) {
    // Trace for x = 1.234, 2 decimals, length 10: the fixed text "1.23" reads back as 1.23, not
    // 1.234, so the shortest round-trip forms are tried next, and "1.234" fits.
    const std::string fixed = Format("%.*f", decimals, x);
    if (fixed.size() <= len && ReadsBackAs(fixed, x)) return fixed;
    char buf[64];
    // With no format argument, to_chars writes the shortest text that reads back as x, in fixed or
    // scientific form. Passing chars_format::scientific forces the exponent form. Both texts are
    // then compacted.
    const auto text = [&](auto&&... format) {
        const auto r = std::to_chars(buf, buf + sizeof buf, x, format...);
        return CompactExponent(std::string(buf, r.ptr));
    };
    // The shortest form is tried first and the compacted scientific form second; the first that
    // fits the field length is used.
    for (const std::string& t : {text(), text(std::chars_format::scientific)})
        if (t.size() <= len) return t;
    // An empty result makes SetValue report the shortest text and its length in its error message.
    return std::string();
}

// The shortest text that gives x back, for a message.
std::string ShortestText(double x) {
    // Used only to build the message when a value does not fit an F field.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return CompactExponent(std::string(buf, r.ptr));
}

// The shortest text without an exponent that gives x (finite) back: 1e16 as 10000000000000000.
std::string PlainShortestText(double x) {
    // 400 characters hold every finite double in plain form. The largest double has 309 whole
    // digits. The smallest subnormal, whose shortest text is 5e-324, takes "0." plus 323 zeros and
    // one digit.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

// With an empty option or "dpDefault", the source is chosen in this order: a cpg naming UTF-8, the
// header mark found in kCodePages, the mark found in kMoreMarks, UTF-8 when unicode is set and the
// mark is 0, and otherwise CP1252 with its mark. A mark of 0 never matches a table row. An
// explicit option such as "dpCyrillicANSI" ignores both the header and the cpg.
TDbfCodePage DbfCodePageFromOption(const std::string& option, uint8_t fileMark, bool unicode, bool cpgUtf8) {
    std::string o = Trim(option);
    if (o.empty() || SameText(o, "dpDefault")) {
        if (cpgUtf8) return {"UTF-8", 0x00};
        for (const auto& c : kCodePages)
            if (fileMark && c.Mark == fileMark) return {c.Encoding, c.Mark};
        for (const auto& c : kMoreMarks)
            if (fileMark && c.Mark == fileMark) return {c.Encoding, c.Mark};
        // Open passes unicode as false, so an opened file with mark 0 and no UTF-8 cpg reads as
        // CP1252.
        if (unicode && fileMark == 0) return {"UTF-8", 0x00};
        return {"CP1252", 0x03};
    }
    // Only the rows of kCodePages can be chosen by name. The rows of kMoreMarks have empty names
    // and are only recognised in headers.
    for (const auto& c : kCodePages)
        if (SameText(o, std::string("dp") + c.Option)) return {c.Encoding, c.Mark};
    throw EDatabaseError("DBF: unknown code page \"" + option + "\"");
}

// Converts the text into each selectable code page and keeps the option names (without "dp"), in
// table order, of those that raise no EConvertError. Encode uses the list in its error message.
std::vector<std::string> DbfCodePagesHolding(const std::string& utf8) {
    std::vector<std::string> out;
    for (const auto& c : kCodePages) {
        try {
            ConvertEncoding(utf8, "UTF-8", c.Encoding, TInvalidBytes::Raise);
            out.emplace_back(c.Option);
        } catch (const EConvertError&) {}
    }
    return out;
}

// Always the lower-case ".cpg" name. Create removes and writes this one, while CpgSaysUtf8 also
// looks for ".CPG".
std::string DbfCpgPath(const std::string& dbfPath) {
    return std::filesystem::path(dbfPath).replace_extension(".cpg").string();
}

// An empty option gives dBaseVII, the same as "dfAuto".
TDbfFormat DbfFormatFromOption(const std::string& option) {
    std::string o = Trim(option);
    if (o.empty()) return TDbfFormat::dBaseVII;
    for (const auto& f : kFormats)
        if (SameText(o, f.Option)) return f.Format;
    throw EDatabaseError("DBF: unknown format \"" + option + "\"");
}

// The closing return covers any value outside the listed enumerators.
std::string DbfFormatName(TDbfFormat format) {
    switch (format) {
        case TDbfFormat::dBaseIII: return "dBase III";
        case TDbfFormat::dBaseIV: return "dBase IV";
        case TDbfFormat::dBaseVII: return "dBase VII";
        case TDbfFormat::FoxPro2: return "FoxPro 2";
        case TDbfFormat::VisualFoxPro: return "Visual FoxPro";
    }
    return "DBF";
}

// CannotOpenFile marks the failure as one of opening, apart from a file that opens but has damaged
// contents.
void RaiseCannotOpenFile(const std::string& path, const std::string& why, const std::string& sql) {
    EDatabaseError e("Cannot open file \"" + path + "\": " + why, sql);
    e.CannotOpenFile = true;
    throw e;
}

// For 'N': N(9,0) gives ftInteger, since nine digits stay below 2^31. N(10,0) up to N(20,0) give
// ftLargeint. Any decimals, or a length over 20, give ftFloat. GetValue relies on this choice when
// it decides whether a whole 'N' text reads as Float or Integer.
TFieldType DbfFieldType(const TDbfField& f, uint8_t version) {
    switch (f.Type) {
        case 'C':
        case 'V': return ftString;
        case 'N':
            if (f.Decimals == 0 && f.Length <= 9) return ftInteger;
            // 20 characters hold every 64-bit integer, the sign included.
            if (f.Decimals == 0 && f.Length <= 20) return ftLargeint;
            return ftFloat;
        case 'F':
        case 'O': return ftFloat;
        case 'D': return ftDate;
        case 'L': return ftBoolean;
        case 'M': return ftMemo;
        case 'B': return IsVfp(version) ? ftFloat : ftBlob;
        case 'G':
        case 'W':
        case 'P': return ftBlob;
        case 'I':
        case '+': return ftInteger;
        case '@':
        case 'T': return ftDateTime;
        case 'Y': return ftCurrency;
        case 'Q': return ftVarBytes;
        default: return ftString;
    }
}

// An unknown type letter is its own name.
std::string DbfTypeName(const TDbfField& f, uint8_t version) {
    switch (f.Type) {
        case 'C': return "char";
        case 'V': return "varchar";
        case 'N': return "numeric";
        case 'F': return "float";
        case 'O': return "double";
        case 'D': return "date";
        case 'L': return "logical";
        case 'M': return "memo";
        case 'B': return IsVfp(version) ? "double" : "binary";
        case 'G': return "general";
        case 'W': return "blob";
        case 'P': return "picture";
        case 'I': return "integer";
        case '+': return "autoincrement";
        case '@': return "timestamp";
        case 'T': return "datetime";
        case 'Y': return "currency";
        case 'Q': return "varbinary";
        default: return std::string(1, f.Type);
    }
}

// Closing does not call Flush: a Count changed since the last Flush never reaches the header.
TDbfFile::~TDbfFile() {
    if (F) std::fclose(F);
    if (Memo) std::fclose(Memo);
}

void TDbfFile::Create(const std::string& path, TDbfFormat format, const TDbfCodePage& codePage,
                      std::vector<TDbfField> fields) {
    // An existing table is never overwritten; the existence check and the later fopen are separate
    // steps.
    if (std::filesystem::exists(path)) throw EDatabaseError("DBF table file \"" + path + "\" already exists");
    if (fields.empty()) throw EDatabaseError("DBF table \"" + path + "\" needs at least one column");
    // Formats other than dBaseVII use 32-byte descriptors and names of at most 10 bytes.
    bool vfp = format == TDbfFormat::VisualFoxPro, level7 = format == TDbfFormat::dBaseVII;
    size_t maxName = level7 ? 32 : 10;
    bool memo = false;
    uint32_t recLen = 1;
    std::vector<std::string> headerNames;  // in the code page
    for (size_t i = 0; i < fields.size(); ++i) {
        TDbfField& f = fields[i];
        std::string encoded;
        try {
            // Names are converted first, so the length limit counts bytes in the target code page:
            // ten Cyrillic letters are 10 bytes in CP1251 but 20 in UTF-8.
            encoded = ConvertEncoding(f.Name, "UTF-8", codePage.Encoding, TInvalidBytes::Raise);
        } catch (const EConvertError&) {
            throw EDatabaseError("DBF column name \"" + f.Name + "\" has characters that code page " +
                                 codePage.Encoding + " cannot hold");
        }
        headerNames.push_back(encoded);
        if (f.Name.empty() || encoded.size() > maxName)
            throw EDatabaseError("DBF column name \"" + f.Name + "\" is empty or longer than " +
                                 IntToStr(static_cast<int64_t>(maxName)) + " characters, the limit of " +
                                 DbfFormatName(format));
        // Duplicates are compared by SameText against every earlier column, so an n-column table
        // makes n(n-1)/2 comparisons.
        for (size_t k = 0; k < i; ++k)
            if (SameText(fields[k].Name, f.Name))
                throw EDatabaseError("DBF column \"" + f.Name + "\" is defined twice");
        // Length must be 1 to 254 and decimals 0 to 18. Open can read 'C' fields longer than 255
        // bytes, but Create never writes them.
        if (f.Length <= 0 || f.Length > 254 || f.Decimals < 0 || f.Decimals > 18)
            throw EDatabaseError("DBF column \"" + f.Name + "\" has an invalid size");
        memo = memo || IsMemoType(f.Type, vfp ? 0x30 : 0x03);
        // Offsets count from after the deletion-flag byte at record position 0, which is why
        // recLen starts at 1 and readers add 1 to Offset. C(10) followed by N(5) gives offsets 0
        // and 10 and a record length of 16.
        f.Offset = static_cast<int>(recLen - 1);
        recLen += static_cast<uint32_t>(f.Length);
    }
    // Header bytes 10 and 11 hold the record length as 16 bits.
    if (recLen > 65535)
        throw EDatabaseError("DBF table \"" + path + "\" has records longer than 65535 bytes");
    uint8_t version;
    switch (format) {
        // Each format has one version byte for tables with a memo field and one for tables
        // without; Visual FoxPro uses 0x30 either way.
        case TDbfFormat::dBaseIII: version = memo ? 0x83 : 0x03; break;
        case TDbfFormat::dBaseIV: version = memo ? 0x8B : 0x03; break;
        case TDbfFormat::dBaseVII: version = memo ? 0x8C : 0x04; break;
        case TDbfFormat::FoxPro2: version = memo ? 0xF5 : 0x03; break;
        default: version = 0x30; break;
    }
    size_t descSize = level7 ? 48 : 32;
    // Header length for two fields: dBase III gives 32 + 2*32 + 1 = 97, dBaseVII gives 68 + 96 + 1
    // = 165, and Visual FoxPro gives 97 + 263 = 360. The 263 bytes follow the terminator as zeros.
    size_t headerLen = (level7 ? 68 : 32) + descSize * fields.size() + 1 + (vfp ? 263 : 0);
    std::string h(headerLen, '\0');
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    h[0] = static_cast<char>(version);
    // The year is stored as its offset from 1900 in one byte; the month and day follow.
    h[1] = static_cast<char>(y - 1900);
    h[2] = static_cast<char>(m);
    h[3] = static_cast<char>(d);
    // A new table has no records; Flush rewrites this count later.
    PutLe32(&h[4], 0);
    // Header length and record length, each as 16 bits little-endian.
    h[8] = static_cast<char>(headerLen & 0xFF);
    h[9] = static_cast<char>(headerLen >> 8);
    h[10] = static_cast<char>(recLen & 0xFF);
    h[11] = static_cast<char>(recLen >> 8);
    if (vfp && memo) h[28] = 0x02;
    // The code page's mark goes to byte 29, where Open reads it back through
    // DbfCodePageFromOption.
    h[29] = static_cast<char>(codePage.LanguageDriver);
    size_t pos = level7 ? 68 : 32;
    for (const TDbfField& f : fields) {
        // headerNames runs parallel to fields, so the pointer difference gives the field's index.
        const std::string& name = headerNames[static_cast<size_t>(&f - fields.data())];
        // The name is copied without padding. The rest of its slot stays zero from the initial
        // fill of h, and Open cuts names at the first zero byte.
        std::memcpy(&h[pos], name.data(), name.size());
        size_t t = level7 ? 32 : 11;
        h[pos + t] = f.Type;
        if (level7) {
            h[pos + 33] = static_cast<char>(f.Length);
            h[pos + 34] = static_cast<char>(f.Decimals);
        } else {
            // Visual FoxPro also stores the field's position in the record, counted with the
            // deletion-flag byte, at descriptor offset 12.
            if (vfp) PutLe32(&h[pos + 12], static_cast<uint32_t>(f.Offset + 1));
            h[pos + 16] = static_cast<char>(f.Length);
            h[pos + 17] = static_cast<char>(f.Decimals);
            if (vfp && (f.Type == 'G' || f.Type == 'W')) h[pos + 18] = 0x04;  // binary
        }
        pos += descSize;
    }
    // The 0x0D terminator after the last descriptor is where Open's descriptor loop stops.
    h[pos] = 0x0D;
    // With no records, the end-of-file mark follows the header directly; Flush writes it after the
    // last record.
    h.push_back(0x1A);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) IoFail("Cannot create file", path);
    bool ok = std::fwrite(h.data(), 1, h.size(), out) == h.size();
    // The result of fclose counts too: buffered bytes may fail only when the stream closes.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) IoFail("Cannot write file", path);
    const std::string cpg = DbfCpgPath(path);
    std::error_code gone;
    // Without this, a stale cpg naming UTF-8 would make the new table read as UTF-8.
    std::filesystem::remove(cpg, gone);  // of an earlier table of that name
    // A UTF-8 table has mark 0x00, so the cpg file is the only thing that marks it as UTF-8.
    if (codePage.IsUtf8()) {
        std::FILE* cf = std::fopen(cpg.c_str(), "wb");
        if (!cf) IoFail("Cannot create file", cpg);
        ok = std::fputs("UTF-8", cf) >= 0;
        ok = std::fclose(cf) == 0 && ok;
        if (!ok) IoFail("Cannot write file", cpg);
    }
    if (memo) {
        std::filesystem::path mp(path);
        // The FoxPro formats get an .fpt file with 64-byte blocks; the dBase formats get a .dbt
        // file with 512-byte blocks.
        bool fpt = format == TDbfFormat::FoxPro2 || vfp;
        mp.replace_extension(fpt ? ".fpt" : ".dbt");
        std::string mh(512, '\0');
        if (fpt) {
            PutBe32(&mh[0], 512 / 64);  // next free block; blocks of 64 bytes after the header
            // The FPT block size is stored big-endian in bytes 6 and 7; OpenMemo reads it from
            // there.
            mh[6] = 0;
            mh[7] = 64;
        } else {
            // For .dbt, the next free block is 1, the first one after the 512-byte header.
            PutLe32(&mh[0], 1);
            if (format != TDbfFormat::dBaseIII) {
                // dBase IV and later also store up to 8 characters of the file stem at 8, and the
                // block length, little-endian, at 20 and 21. OpenMemo reads that length for DBT4.
                std::string stem = mp.stem().string().substr(0, 8);
                std::memcpy(&mh[8], stem.data(), stem.size());
                mh[20] = 0x00;  // block length 512
                mh[21] = 0x02;
            }
        }
        // The memo file is written after the table; if writing it fails, the .dbf and .cpg files
        // stay on disk.
        std::FILE* mf = std::fopen(mp.string().c_str(), "wb");
        if (!mf) IoFail("Cannot create file", mp.string());
        ok = std::fwrite(mh.data(), 1, mh.size(), mf) == mh.size();
        ok = std::fclose(mf) == 0 && ok;
        if (!ok) IoFail("Cannot write file", mp.string());
    }
}

void TDbfFile::Open(const std::string& path, bool writable, const std::string& codePageOption) {
    // FilePath and Writable are kept for OpenMemo, which opens the memo file in the same mode, and
    // for messages.
    FilePath = path;
    Writable = writable;
    F = std::fopen(path.c_str(), writable ? "r+b" : "rb");
    if (!F) RaiseCannotOpenFile(path, std::strerror(errno));
    unsigned char h[32];
    // The first 32 bytes hold the count, the lengths and the mark; the whole header is then read
    // again at its declared length.
    if (std::fread(h, 1, 32, F) != 32)
        throw EDatabaseError("File \"" + path + "\" is not a DBF table: it is too short");
    VersionByte = h[0];
    Count = Le32(h + 4);
    HeaderLength = h[8] | (h[9] << 8);
    RecordLength = h[10] | (h[11] << 8);
    bool level7 = IsLevel7(VersionByte);
    size_t descSize = level7 ? 48 : 32;
    size_t pos = level7 ? 68 : 32;
    // A header must reach at least the start of the descriptors plus the terminator, and a record
    // must hold at least the deletion-flag byte.
    if (HeaderLength < pos + 1 || RecordLength < 1)
        throw EDatabaseError("File \"" + path + "\" is not a DBF table: its header is damaged");
    std::string header(HeaderLength, '\0');
    ReadAt(F, 0, header.data(), HeaderLength, path);
    // The encoding is settled before any name is read, because Decode below depends on it.
    Encoding = DbfCodePageFromOption(codePageOption, h[29], false, CpgSaysUtf8(path)).Encoding;
    int offset = 0;
    // Visual FoxPro's _NullFlags: a bit for each varying-length field (V, Q: its length is in its
    // last byte when it is shorter), then one for each field that holds NULL, in field order.
    int flagBits = 0;
    const bool vfp = IsVfp(VersionByte);
    // The loop stops at the 0x0D terminator, or when a whole descriptor no longer fits in
    // HeaderLength.
    while (pos + descSize <= HeaderLength && static_cast<unsigned char>(header[pos]) != 0x0D) {
        const char* d = &header[pos];
        TDbfField f;
        size_t nameLen = level7 ? 32 : 11;
        std::string name(d, nameLen);
        // The name is cut at its first zero byte, then decoded from the table's code page and
        // trimmed.
        name = name.substr(0, name.find('\0'));
        f.Name = Trim(Decode(name));
        // The type letter is upper-cased, so a lower-case type reads like its capital.
        f.Type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[level7 ? 32 : 11])));
        f.Length = static_cast<unsigned char>(d[level7 ? 33 : 16]);
        f.Decimals = static_cast<unsigned char>(d[level7 ? 34 : 17]);
        if (!level7 && f.Type == 'C') {  // texts over 255 bytes keep their high byte in the decimals
            // Trace: a length byte of 44 with a decimals byte of 1 gives 44 | 256 = 300.
            f.Length |= f.Decimals << 8;
            f.Decimals = 0;
        }
        // Offsets come from summing the lengths in descriptor order, not from the descriptor's
        // stored position.
        f.Offset = offset;
        offset += f.Length;
        if (f.Type == '0') {  // Visual FoxPro's hidden null flags
            NullFlagsOffset = f.Offset;
            NullFlagsLength = f.Length;
        } else {
            // A varying-length field uses up a flag bit of its own before a nullable field takes
            // the next one. A nullable V as the first field has bit 0 as its length bit and
            // NullBit 1.
            if (vfp && (f.Type == 'V' || f.Type == 'Q')) ++flagBits;
            // Bit 0x02 of descriptor byte 18 marks a field that can hold NULL.
            if (vfp && (static_cast<unsigned char>(d[18]) & 0x02) != 0) f.NullBit = flagBits++;
            FieldList.push_back(f);
        }
        pos += descSize;
    }
    // Without the flags (or with too few) no field holds NULL.
    for (TDbfField& f : FieldList)
        if (f.NullBit >= NullFlagsLength * 8) f.NullBit = -1;
    // The summed lengths plus the deletion-flag byte must equal the record length; otherwise every
    // field offset would be wrong.
    if (static_cast<uint32_t>(offset) + 1 != RecordLength)
        throw EDatabaseError("File \"" + path +
                             "\" is not a DBF table: its fields do not add up to its record length");
    bool memo = false;
    // The memo file is looked for only when some field is memo-typed; otherwise Memo stays null.
    for (const auto& f : FieldList) memo = memo || IsMemoType(f.Type, VersionByte);
    if (memo) OpenMemo(false);
}

void TDbfFile::OpenMemo(bool) {
    // The memo file is looked for beside FilePath, so Open must have set FilePath first.
    MemoPath = FindMemoFile(FilePath);
    if (MemoPath.empty()) return;  // memo values then read as null and cannot be written
    Memo = std::fopen(MemoPath.c_str(), Writable ? "r+b" : "rb");
    if (!Memo) RaiseCannotOpenFile(MemoPath, std::strerror(errno));
    unsigned char mh[32] = {0};
    // Fewer than 8 bytes cannot hold the next-block number and the FPT block size. Bytes past what
    // was read stay zero from the initialisation of mh.
    if (std::fread(mh, 1, 32, Memo) < 8) throw EDatabaseError("Memo file \"" + MemoPath + "\" is damaged");
    if (EndsText(".fpt", MemoPath)) {
        MemoKind = TMemoKind::FPT;
        // The FPT block size is read big-endian from bytes 6 and 7; a zero falls back to 64.
        MemoBlockSize = (mh[6] << 8) | mh[7];
        if (MemoBlockSize == 0) MemoBlockSize = 64;
    } else {
        // Only version 0x83, which Create writes for dBase III with memo, gives the DBT3 kind;
        // every other .dbt is read as DBT4.
        MemoKind = VersionByte == 0x83 ? TMemoKind::DBT3 : TMemoKind::DBT4;
        MemoBlockSize = 512;
        if (MemoKind == TMemoKind::DBT4) {
            // DBT4 takes its block size from bytes 20 and 21; a value below 64 keeps the default
            // of 512.
            uint32_t bs = mh[20] | (mh[21] << 8);
            if (bs >= 64) MemoBlockSize = bs;
        }
    }
}

// The first name equal by SameText wins; -1 means no such field.
int TDbfFile::FieldIndex(const std::string& name) const {
    for (size_t i = 0; i < FieldList.size(); ++i)
        if (SameText(FieldList[i].Name, name)) return static_cast<int>(i);
    return -1;
}

// Byte 0 starts as a blank, the mark of a live record, since ReadRecord treats '*' as deleted. The
// null-flag bytes are zeroed first, so only the bits PutNull sets remain.
std::string TDbfFile::BlankRecord() {
    // Every field null: blanks, or zeros for the binary fields that have no blank form.
    std::string raw(static_cast<size_t>(RecordLength), ' ');
    if (NullFlagsOffset >= 0)
        raw.replace(static_cast<size_t>(NullFlagsOffset) + 1, static_cast<size_t>(NullFlagsLength),
                    static_cast<size_t>(NullFlagsLength), '\0');
    for (size_t i = 0; i < FieldList.size(); ++i) PutNull(raw, i);
    return raw;
}

// Bit position: NullBit 9 lies in byte NullFlagsOffset + 1 + 1, under mask 1 << 1. A record too
// short to hold that byte reads as not null.
bool TDbfFile::NullFlagSet(const std::string& raw, const TDbfField& f) const {
    if (f.NullBit < 0) return false;
    const size_t at = static_cast<size_t>(NullFlagsOffset) + 1 + static_cast<size_t>(f.NullBit / 8);
    return at < raw.size() && (static_cast<unsigned char>(raw[at]) & (1u << (f.NullBit % 8))) != 0;
}

// The same byte and bit as NullFlagSet. A field without a bit, or a byte outside raw, leaves raw
// unchanged.
void TDbfFile::SetNullFlag(std::string& raw, const TDbfField& f, bool null) const {
    if (f.NullBit < 0) return;
    const size_t at = static_cast<size_t>(NullFlagsOffset) + 1 + static_cast<size_t>(f.NullBit / 8);
    if (at >= raw.size()) return;
    const auto bit = static_cast<unsigned char>(1u << (f.NullBit % 8));
    raw[at] = static_cast<char>(null ? (static_cast<unsigned char>(raw[at]) | bit)
                                     : (static_cast<unsigned char>(raw[at]) & ~bit));
}

// A 4-byte memo pointer is binary and gets zeros; a wider pointer is digit text and gets blanks,
// which ReadMemo reads as no memo. The null flag is set after the bytes are written.
void TDbfFile::PutNull(std::string& raw, size_t index) {
    const TDbfField& f = FieldList[index];
    const size_t len = static_cast<size_t>(f.Length);
    const bool memoType = IsMemoType(f.Type, VersionByte);
    // Binary numbers and binary memo pointers have no blank form: zero stands for none.
    raw.replace(static_cast<size_t>(f.Offset) + 1, len,
                std::string(len, IsBinaryNumberField(f, VersionByte) || (memoType && len == 4) ? '\0' : ' '));
    SetNullFlag(raw, f, true);
}

// The record is filled even when it is deleted; the result is false only when byte 0 is '*'.
bool TDbfFile::ReadRecord(uint32_t i, std::string& raw) {
    raw.resize(RecordLength);
    ReadAt(F, HeaderLength + static_cast<uint64_t>(i) * RecordLength, raw.data(), RecordLength, FilePath);
    return raw[0] != '*';
}

// Exactly RecordLength bytes are written from raw, so raw must be a whole record, deletion flag
// included.
void TDbfFile::WriteRecord(uint32_t i, const std::string& raw) {
    WriteAt(F, HeaderLength + static_cast<uint64_t>(i) * RecordLength, raw.data(), RecordLength, FilePath);
}

// Writes at slot Count, over the end-of-file mark, and returns that slot's index. The header's
// count and a new mark follow only at Flush.
uint32_t TDbfFile::AppendRecord(const std::string& raw) {
    WriteRecord(Count, raw);
    return Count++;
}

void TDbfFile::Truncate(uint32_t n, bool resetMemo) {
    // Count is set before Flush, so Flush writes the new count and puts the 0x1A mark at the new
    // end. The file is then cut just past that mark: header 97, record 16 and n 2 give the mark at
    // 129 and a size of 130.
    Count = n;
    Flush();
    TruncateTo(F, HeaderLength + static_cast<uint64_t>(n) * RecordLength + 1, FilePath);
    // The memo file is reset only when the table is emptied and resetMemo is set: the next-free
    // pointer goes back to the first block after the 512-byte header (8 for 64-byte FPT blocks),
    // and the file is cut to 512.
    if (n == 0 && resetMemo && Memo) {
        char next[4];
        uint32_t first = MemoKind == TMemoKind::FPT ? 512 / MemoBlockSize : 1;
        if (MemoKind == TMemoKind::FPT)
            PutBe32(next, first);
        else
            PutLe32(next, first);
        WriteAt(Memo, 0, next, 4, MemoPath);
        TruncateTo(Memo, 512, MemoPath);
    }
}

void TDbfFile::Flush() {
    // Writes the count at header offset 4 and today's date at offsets 1 to 3, then the end-of-file
    // mark after the last record. FlushOrFail then pushes both streams out, so a full disk shows
    // up here instead of later.
    char c[4];
    PutLe32(c, Count);
    WriteAt(F, 4, c, 4, FilePath);
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    char date[3] = {static_cast<char>(y - 1900), static_cast<char>(m), static_cast<char>(d)};
    WriteAt(F, 1, date, 3, FilePath);
    char eof = 0x1A;
    WriteAt(F, HeaderLength + static_cast<uint64_t>(Count) * RecordLength, &eof, 1, FilePath);
    FlushOrFail(F, FilePath);
    if (Memo) FlushOrFail(Memo, MemoPath);
}

TDbfFile::TState TDbfFile::SaveState() {
    // Keeps the header, the file size, every byte after the last record (the end-of-file mark
    // among them), the memo size and up to the first 512 bytes of the memo file, which hold its
    // next-free pointer. Record bytes and memo blocks are not kept.
    TState s;
    s.Header.resize(HeaderLength);
    ReadAt(F, 0, s.Header.data(), HeaderLength, FilePath);
    s.FileSize = SizeOf(F);
    uint64_t end = HeaderLength + static_cast<uint64_t>(Count) * RecordLength;
    if (s.FileSize > end) {
        s.Tail.resize(static_cast<size_t>(s.FileSize - end));
        ReadAt(F, end, s.Tail.data(), s.Tail.size(), FilePath);
    }
    if (Memo) {
        s.MemoSize = SizeOf(Memo);
        s.MemoHeader.resize(static_cast<size_t>(std::min<uint64_t>(512, s.MemoSize)));
        ReadAt(Memo, 0, s.MemoHeader.data(), s.MemoHeader.size(), MemoPath);
    }
    return s;
}

void TDbfFile::RestoreState(const TState& s) {
    // Count is taken from the restored header bytes. The saved tail goes back at that count's end,
    // and cutting to the saved size drops the records appended since. The memo header and size are
    // restored the same way, which drops the memo blocks written since.
    WriteAt(F, 0, s.Header.data(), s.Header.size(), FilePath);
    Count = Le32(reinterpret_cast<const unsigned char*>(s.Header.data()) + 4);
    uint64_t end = HeaderLength + static_cast<uint64_t>(Count) * RecordLength;
    if (!s.Tail.empty()) WriteAt(F, end, s.Tail.data(), s.Tail.size(), FilePath);
    TruncateTo(F, s.FileSize, FilePath);
    if (Memo && !s.MemoHeader.empty()) {
        WriteAt(Memo, 0, s.MemoHeader.data(), s.MemoHeader.size(), MemoPath);
        TruncateTo(Memo, s.MemoSize, MemoPath);
    }
}

std::string TDbfFile::Encode(const std::string& utf8, const std::string& column) const {
    try {
        // TInvalidBytes::Raise turns any character the code page lacks into an EConvertError.
        return ConvertEncoding(utf8, "UTF-8", Encoding, TInvalidBytes::Raise);
    } catch (const EConvertError&) {
        // UTF-8 holds every character, so a failure here means the input is not valid UTF-8.
        if (Encoding == "UTF-8")
            throw EDatabaseError("Value of column \"" + column + "\" is not valid UTF-8: " + utf8);
        // Which choice of the logon would hold it.
        const std::vector<std::string> pages = DbfCodePagesHolding(utf8);
        std::string names;
        for (size_t i = 0; i < pages.size(); ++i)
            names += std::string(i ? (i + 1 == pages.size() ? " or " : ", ") : "") + "\"" + pages[i] + "\"";
        throw EDatabaseError(
            "Value of column \"" + column + "\" has characters that code page " + Encoding +
            " (the table's) cannot hold: " + utf8 + ". " +
            (pages.empty() ? std::string("No DBF code page holds them")
                           : "The code page " + names + (pages.size() == 1 ? " holds" : " hold") + " them") +
            "; a table made with \"Use Unicode\" and the code page \"Default\" is UTF-8 and holds every "
            "text");
    }
}

std::string TDbfFile::Decode(const std::string& bytes) const {
    // Bytes that are invalid in the code page are replaced instead of raising, so a damaged text
    // still reads.
    return ConvertEncoding(bytes, Encoding, "UTF-8", TInvalidBytes::Replace);
}

std::string TDbfFile::ReadMemo(const std::string& pointer, bool& isNull) {
    // Trace: a 4-byte binary pointer 0C 00 00 00 and a 10-byte text pointer of eight blanks
    // followed by "12" both give block 12. A 4-byte pointer of four blanks passes neither branch,
    // so block stays 0.
    isNull = true;
    uint32_t block = 0;
    if (pointer.size() == 4 && pointer != "    ") {
        block = Le32(reinterpret_cast<const unsigned char*>(pointer.data()));
    } else if (pointer.size() != 4) {
        std::string t = Trim(pointer);
        if (t.empty()) return std::string();
        int64_t b = 0;
        if (!TryStrToInt64(t, b) || b < 0)
            throw EDatabaseError("Memo pointer \"" + t + "\" in \"" + FilePath + "\" is damaged");
        block = static_cast<uint32_t>(b);
    }
    // Block 0, or a table without a memo file, reads as null.
    if (block == 0 || !Memo) return std::string();
    // The byte position is block times block size: with 64-byte blocks, block 8 starts at 512.
    uint64_t pos = static_cast<uint64_t>(block) * MemoBlockSize;
    std::string data;
    // An FPT block starts with a 4-byte type and a 4-byte big-endian length, and the data follows.
    if (MemoKind == TMemoKind::FPT) {
        unsigned char mh[8];
        ReadAt(Memo, pos, mh, 8, MemoPath);
        data.resize(Be32(mh + 4));
        if (!data.empty()) ReadAt(Memo, pos + 8, data.data(), data.size(), MemoPath);
    } else if (MemoKind == TMemoKind::DBT4) {
        unsigned char mh[8];
        ReadAt(Memo, pos, mh, 8, MemoPath);
        uint32_t len = Le32(mh + 4);
        if (mh[0] == 0xFF && mh[1] == 0xFF && len >= 8) {
            data.resize(len - 8);
            if (!data.empty()) ReadAt(Memo, pos + 8, data.data(), data.size(), MemoPath);
        }
    } else {
        char buf[512];
        fseeko(Memo, static_cast<off_t>(pos), SEEK_SET);
        for (;;) {
            size_t n = std::fread(buf, 1, sizeof buf, Memo);
            if (n == 0) break;
            const char* end = static_cast<const char*>(std::memchr(buf, 0x1A, n));
            if (end) {
                data.append(buf, static_cast<size_t>(end - buf));
                break;
            }
            data.append(buf, n);
        }
    }
    isNull = false;
    return data;
}

// New data always goes to the next free block and that pointer moves past it; blocks that earlier
// values used are never reused.
std::string TDbfFile::WriteMemo(const std::string& data, bool binary, int fieldLength) {
    if (!Memo)
        throw EDatabaseError("Memo file of \"" + FilePath + "\" is missing: memo values cannot be written");
    unsigned char hdr[4];
    ReadAt(Memo, 0, hdr, 4, MemoPath);
    uint32_t next = MemoKind == TMemoKind::FPT ? Be32(hdr) : Le32(hdr);
    // A next-free pointer of zero is read as the first block after the 512-byte header.
    if (next == 0) next = MemoKind == TMemoKind::FPT ? 512 / MemoBlockSize : 1;
    std::string block;
    if (MemoKind == TMemoKind::FPT) {
        block.assign(8, '\0');
        // Binary data gets type 2 and text type 1, followed by the big-endian length.
        PutBe32(&block[0], binary ? 2 : 1);
        PutBe32(&block[4], static_cast<uint32_t>(data.size()));
        block += data;
    } else if (MemoKind == TMemoKind::DBT4) {
        block.assign(8, '\0');
        block[0] = static_cast<char>(0xFF);
        block[1] = static_cast<char>(0xFF);
        block[2] = 0x08;
        block[3] = 0x00;
        // The stored length includes the 8-byte header, which ReadMemo subtracts.
        PutLe32(&block[4], static_cast<uint32_t>(data.size() + 8));
        block += data;
    } else {
        // ReadMemo ends a dBase III memo at its first 0x1A, so such a byte inside the data would
        // cut it short.
        if (data.find('\x1A') != std::string::npos)
            throw EDatabaseError(
                "dBase III memo files cannot hold the byte 0x1A; use dBase IV or later for binary data");
        block = data + "\x1A\x1A";
    }
    // Trace for FPT with 64-byte blocks: 100 bytes of data plus the 8-byte header make 108, which
    // is 2 blocks padded to 128. If next was 8, the header then holds 10.
    size_t blocks = (block.size() + MemoBlockSize - 1) / MemoBlockSize;
    block.resize(blocks * MemoBlockSize, '\0');
    WriteAt(Memo, static_cast<uint64_t>(next) * MemoBlockSize, block.data(), block.size(), MemoPath);
    char nh[4];
    uint32_t after = next + static_cast<uint32_t>(blocks);
    if (MemoKind == TMemoKind::FPT)
        PutBe32(nh, after);
    else
        PutLe32(nh, after);
    WriteAt(Memo, 0, nh, 4, MemoPath);
    // A 4-byte field gets the block number in binary, little-endian. Wider fields get it as
    // decimal text aligned right: block 12 in a 10-byte field is eight blanks and "12".
    if (fieldLength == 4) {
        std::string p(4, '\0');
        PutLe32(&p[0], next);
        return p;
    }
    std::string p = std::to_string(next);
    return std::string(
               static_cast<size_t>(fieldLength) - std::min(p.size(), static_cast<size_t>(fieldLength)), ' ') +
           p;
}

TDBValue TDbfFile::GetValue(const std::string& raw, size_t index, bool ignoreDataErrors) {
    const TDbfField& f = FieldList[index];
    // A set null flag wins over whatever bytes the field holds.
    if (NullFlagSet(raw, f)) return TDBValue();
    std::string b = raw.substr(static_cast<size_t>(f.Offset) + 1, static_cast<size_t>(f.Length));
    // With ignoreDataErrors, a malformed value reads as null instead of raising.
    auto bad = [&](const std::string& what) -> TDBValue {
        if (ignoreDataErrors) return TDBValue();
        throw EDatabaseError("Value of column \"" + f.Name + "\" in \"" + FilePath + "\" is not a valid " +
                             what + ": " + Trim(b));
    };
    switch (f.Type) {
        case 'C':
        case 'V': {
            // The blanks (and zero bytes) that pad the field go; a tab or line feed at the end of
            // the text stays.
            std::string t = Decode(b.substr(0, b.find_last_not_of(std::string(" \0", 2)) + 1));
            if (b.find_first_not_of(std::string(" \0", 2)) == std::string::npos) return TDBValue();
            return TDBValue::Text(t);
        }
        case 'N':
        case 'F': {
            std::string t = Trim(b);
            while (!t.empty() && t.front() == '*') t.erase(0, 1);
            if (t.empty()) return TDBValue();
            // A comma decimal separator is read as a point.
            t = ReplaceAll(t, ",", ".");
            // Text without a point or exponent is tried as a 64-bit integer first. "42" reads as
            // Integer 42 in N(5,0) but as Float 42 in N(12,2), because of DbfFieldType. A value
            // beyond 64 bits falls through to the double parse.
            if (t.find_first_of(".eE") == std::string::npos) {
                int64_t x = 0;
                auto r = std::from_chars(t.data(), t.data() + t.size(), x);
                if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
                    if (DbfFieldType(f, VersionByte) == ftFloat)
                        return TDBValue::Float(static_cast<double>(x));
                    return TDBValue::Integer(x);
                }
            }
            double x = 0;
            auto r = std::from_chars(t.data(), t.data() + t.size(), x);
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return bad("number");
            return TDBValue::Float(x);
        }
        case 'D': {
            std::string t = Trim(b);
            // A blank date or a date of all zeros reads as null. Otherwise only 8 digits in
            // yyyymmdd order that make a real calendar date pass: month 2 with day 30 fails in
            // TryEncodeDate.
            if (t.empty() || t.find_first_not_of('0') == std::string::npos) return TDBValue();
            int y = 0, m = 0, d = 0;
            TDateTime v = 0;
            if (t.size() != 8 || !TryStrToInt(t.substr(0, 4), y) || !TryStrToInt(t.substr(4, 2), m) ||
                !TryStrToInt(t.substr(6, 2), d) || !TryEncodeDate(y, m, d, v))
                return bad("date");
            return TDBValue::DateTime(v);
        }
        case 'L': {
            // Only the first byte counts; any byte other than T, Y, F or N, in either case, reads
            // as null.
            char c = b.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(b[0])));
            if (c == 'T' || c == 'Y') return TDBValue::Boolean(true);
            if (c == 'F' || c == 'N') return TDBValue::Boolean(false);
            return TDBValue();
        }
        case 'I':
        case '+': {
            if (b.size() != 4) return bad("integer");
            // The four bytes are read as a signed 32-bit integer, little-endian.
            return TDBValue::Integer(
                static_cast<int32_t>(Le32(reinterpret_cast<const unsigned char*>(b.data()))));
        }
        case 'Y': {
            if (b.size() != 8) return bad("currency");
            int64_t x = 0;
            std::memcpy(&x, b.data(), 8);
            // Its exact decimal text: a double would round the larger amounts.
            std::string t = std::to_string(x < 0 ? -(x / 10000) : x / 10000);
            std::string fraction = std::to_string(x < 0 ? -(x % 10000) : x % 10000);
            fraction.insert(0, 4 - fraction.size(), '0');
            while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
            if (x < 0) t.insert(0, "-");
            return TDBValue::Text(fraction.empty() ? t : t + "." + fraction);
        }
        case 'O': {
            if (b.size() != 8) return bad("number");
            double x = 0;
            // The 8 bytes are taken as a double in the machine's byte order, as SetValue writes
            // them.
            std::memcpy(&x, b.data(), 8);
            return TDBValue::Float(x);
        }
        case 'T':
        case '@': {
            if (b.size() != 8) return bad("date-time");
            const auto* p = reinterpret_cast<const unsigned char*>(b.data());
            uint32_t day = Le32(p), ms = Le32(p + 4);
            // Day 0 means no value, which is how PutNull leaves the field. A millisecond count of
            // a whole day or more is invalid.
            if (day == 0) return TDBValue();
            if (ms >= kMsPerDay) return bad("date-time");
            return TDBValue::DateTime(DateTimeOfJulian(day, ms));
        }
        case 'B':
            if (IsVfp(VersionByte)) {
                if (b.size() != 8) return bad("number");
                double x = 0;
                std::memcpy(&x, b.data(), 8);
                return TDBValue::Float(x);
            }
            [[fallthrough]];
        case 'M':
        case 'G':
        case 'W':
        case 'P': {
            bool isNull = true;
            std::string data = ReadMemo(b, isNull);
            if (isNull) return TDBValue();
            // Only 'M' is decoded as text; 'G', 'W', 'P' and a non-FoxPro 'B' come back as bytes.
            if (f.Type == 'M') return TDBValue::Text(Decode(data));
            return TDBValue::Bytes(data);
        }
        case 'Q': return TDBValue::Bytes(b);
        // An unknown type reads as text, decoded but not trimmed.
        default: return TDBValue::Text(Decode(b));
    }
}

void TDbfFile::SetValue(std::string& raw, size_t index, const TDBValue& v) {
    const TDbfField& f = FieldList[index];
    size_t len = static_cast<size_t>(f.Length);
    // Exactly len bytes at Offset + 1 are replaced, so each case must hand over bytes of the
    // field's length.
    auto put = [&](const std::string& bytes) { raw.replace(static_cast<size_t>(f.Offset) + 1, len, bytes); };
    auto fail = [&](const std::string& what) {
        throw EDatabaseError("Value of column \"" + f.Name + "\" " + what + ": " + v.AsString());
    };
    if (v.IsNull()) {
        // A binary number's zero would read back as 0: NULL only where the field's flag holds it.
        if (f.NullBit < 0 && IsBinaryNumberField(f, VersionByte) && f.Type != 'T' && f.Type != '@' &&
            f.Type != '+')
            throw EDatabaseError("Value of column \"" + f.Name + "\" is NULL, which its field of type " +
                                 std::string(1, f.Type) + " cannot hold (it has no NULL)");
        PutNull(raw, index);
        return;
    }
    // The null flag is cleared before the bytes are written, so a value written over NULL reads
    // back as that value.
    SetNullFlag(raw, f, false);
    // Integers, floats and booleans go through AsFloat. Any other kind must trim to a text that
    // parses whole as a double.
    auto number = [&](double& out) {
        if (v.Kind() == TValueKind::vkInteger || v.Kind() == TValueKind::vkFloat ||
            v.Kind() == TValueKind::vkBoolean) {
            out = v.AsFloat();
            return;
        }
        std::string t = Trim(v.AsString());
        auto r = std::from_chars(t.data(), t.data() + t.size(), out);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) fail("is not a number");
    };
    // A date-time value is taken as it is; any other value goes through ParseDbDateTime on its
    // trimmed text.
    auto dateTime = [&](TDateTime& out) {
        if (v.Kind() == TValueKind::vkDateTime) {
            out = v.RawFloat();
            return;
        }
        if (!ParseDbDateTime(Trim(v.AsString()), out)) fail("is not a date");
    };
    switch (f.Type) {
        case 'C':
        case 'V': {
            // A date-time value is written as its ftDateTime text. The limit counts encoded bytes,
            // and shorter texts are padded with blanks.
            std::string e =
                Encode(v.Kind() == TValueKind::vkDateTime ? v.AsString(ftDateTime) : v.AsString(), f.Name);
            if (e.size() > len)
                fail("is longer than the column's " + IntToStr(static_cast<int64_t>(len)) + " bytes");
            put(e + std::string(len - e.size(), ' '));
            return;
        }
        case 'N':
        case 'F': {
            const std::string size = std::string(1, f.Type) + "(" + IntToStr(static_cast<int64_t>(len)) +
                                     (f.Decimals > 0 ? "," + IntToStr(f.Decimals) : std::string()) + ")";
            std::string t;
            int64_t whole = 0;
            const bool integer = v.Kind() == TValueKind::vkInteger || IsWholeNumberText(v, whole);
            if (integer) {
                // Every digit of the integer (a double holds 53 bits of it only); the zero decimals
                // only where they fit, as the number is the same without them.
                t = std::to_string(v.Kind() == TValueKind::vkInteger ? v.RawInteger() : whole);
                // Trace for N(10,2) with integer 12345: "12345" plus ".00" is 8 characters, which
                // fits, so "12345.00" is written. 12345678 would need 11, so it is written as
                // "12345678" alone.
                if (f.Decimals > 0 && t.size() + 1 + static_cast<size_t>(f.Decimals) <= len)
                    t += "." + std::string(static_cast<size_t>(f.Decimals), '0');
            } else {
                double x = 0;
                number(x);
                if (!std::isfinite(x)) fail("is not a finite number");
                if (f.Type == 'F') {
                    // A floating field holds the value, not its rounding to the declared decimals.
                    t = FloatFieldText(x, f.Decimals, len);
                    if (t.empty()) {
                        const std::string shortest = ShortestText(x);
                        fail("does not fit the column's " + size + ": the shortest text that holds it, " +
                             shortest + ", has " + IntToStr(static_cast<int64_t>(shortest.size())) +
                             " characters");
                    }
                } else if (v.Kind() != TValueKind::vkText ||
                           !DecimalFieldText(Trim(v.RawText()), f.Decimals, t)) {
                    // A number text is written digit for digit (a double holds 15 or so of them).
                    t = Format("%.*f", f.Decimals, x);
                }
            }
            // Trace for N(6,2) with a non-integer value: 6 - 2 - 1 leaves 3 characters before the
            // point, the sign among them.
            if (t.size() > len) {
                // A whole number takes the decimals' room too.
                const int64_t before =
                    integer ? static_cast<int64_t>(len)
                            : static_cast<int64_t>(len) - f.Decimals - (f.Decimals > 0 ? 1 : 0);
                fail("does not fit the column's " + size + ": it takes at most " + IntToStr(before) +
                     (integer ? " digits" : " characters before the decimal point") + ", the sign included");
            }
            // Numbers are aligned right, with blanks in front.
            put(std::string(len - t.size(), ' ') + t);
            return;
        }
        case 'D': {
            TDateTime x = 0;
            dateTime(x);
            // The date is written as 8 digits, year first, the same form GetValue parses.
            put(FormatDateTime("yyyymmdd", x));
            return;
        }
        case 'L': {
            bool b = false;
            if (v.Kind() == TValueKind::vkText) {
                std::string t = UpperCase(Trim(v.RawText()));
                // Only these texts are accepted, in either case after Trim; values of other kinds
                // go through AsBoolean.
                if (t == "T" || t == "Y" || t == "TRUE" || t == "YES" || t == "1")
                    b = true;
                else if (t == "F" || t == "N" || t == "FALSE" || t == "NO" || t == "0")
                    b = false;
                else
                    fail("is not a logical value");
            } else {
                b = v.AsBoolean();
            }
            put(b ? "T" : "F");
            return;
        }
        case 'I':
        case '+': {
            double x = 0;
            number(x);
            // Fractions and values outside the signed 32-bit range fail: 2.5 and 2147483648 are
            // both rejected.
            if (x != std::floor(x) || x < -2147483648.0 || x > 2147483647.0) fail("is not a 32-bit integer");
            char p[4];
            // Going through int32_t turns a negative value into its two's-complement bits before
            // the little-endian write.
            PutLe32(p, static_cast<uint32_t>(static_cast<int32_t>(x)));
            put(std::string(p, 4));
            return;
        }
        case 'Y': {
            // A count of ten-thousandths, from the decimal digits of the value: of a number text
            // as it stands, of an integer all its digits, of a double its shortest text. A product
            // of doubles would round the larger amounts (99999999999999 * 10000 is no double).
            std::string digits;
            // Traces: the text "12.5" becomes "12.5000", then the digits "125000", then 125000.
            // Integer 7 becomes "7.0000", then 70000. Double 0.1 has the shortest text "0.1",
            // giving 1000. Double 1e-5 has 5 decimals and fails.
            if (v.Kind() != TValueKind::vkText || !DecimalFieldText(Trim(v.RawText()), 4, digits)) {
                std::string text;
                if (v.Kind() == TValueKind::vkInteger) {
                    text = std::to_string(v.RawInteger());
                } else {
                    double x = 0;
                    number(x);
                    if (!std::isfinite(x)) fail("is not a finite number");
                    text = PlainShortestText(x);
                }
                if (!DecimalFieldText(text, 4, digits))
                    fail("has more than the 4 decimals of a currency field");
            }
            digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
            int64_t c = 0;
            // A count beyond 64 bits makes from_chars fail, which is reported as out of the
            // currency range.
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), c);
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
                fail(
                    "is beyond the range of a currency field, -922337203685477.5808 to 922337203685477.5807");
            // The 8 bytes go in the machine's byte order, matching the memcpy in GetValue.
            put(std::string(reinterpret_cast<const char*>(&c), 8));
            return;
        }
        case 'O': {
            double x = 0;
            number(x);
            put(std::string(reinterpret_cast<const char*>(&x), 8));
            return;
        }
        case 'T':
        case '@': {
            TDateTime x = 0;
            dateTime(x);
            int64_t day = 0;
            uint32_t ms = 0;
            JulianOfDateTime(x, day, ms);
            // The day must fit 32 bits and be at least 1, because day 0 reads back as null.
            if (day < 1 || day > 0xFFFFFFFFLL) fail("is not a date the column can hold");
            char p[8];
            PutLe32(p, static_cast<uint32_t>(day));
            PutLe32(p + 4, ms);
            put(std::string(p, 8));
            return;
        }
        case 'B':
            if (IsVfp(VersionByte)) {
                double x = 0;
                number(x);
                put(std::string(reinterpret_cast<const char*>(&x), 8));
                return;
            }
            [[fallthrough]];
        case 'M':
        case 'G':
        case 'W':
        case 'P': {
            // A memo text is encoded into the table's code page; other memo types are written as
            // raw bytes.
            bool text = f.Type == 'M';
            std::string data = text ? Encode(v.AsString(), f.Name) : v.AsBytes();
            if (text && data.empty()) {
                // An empty text is no memo: the pointer stays blank (zero where it is binary), as
                // a text field keeps an empty text as blanks and as the formats write an empty memo.
                put(std::string(len, len == 4 ? '\0' : ' '));
                return;
            }
            // Each write appends new blocks; the blocks that held the field's earlier value stay
            // in the memo file.
            put(WriteMemo(data, !text, f.Length));
            return;
        }
        // Other types, 'Q' among them, cannot be written; the error names the type letter.
        default: fail("cannot be written to a field of type " + std::string(1, f.Type));
    }
}

}  // namespace quorlix
