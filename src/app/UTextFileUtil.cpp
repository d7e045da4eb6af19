#include "app/UTextFileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <istream>

#include "app/UBlockTextReader.h"
#include "app/USystemUtils.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

constexpr TEncodingInfo kEncodingTable[kEncodingCount] = {
    {"utf8", "UTF-8", ""},
    {"utf8bom", "UTF-8BOM", ""},
    {"ansi", "ANSI", kAnsiEncoding},
    {"cp1250", "CP1250 (Central European)", "CP1250"},
    {"cp1251", "CP1251 (Cyrillic)", "CP1251"},
    {"cp1252", "CP1252 (Western European)", "CP1252"},
    {"cp1253", "CP1253 (Greek)", "CP1253"},
    {"cp1254", "CP1254 (Turkish )", "CP1254"},
    {"cp1255", "CP1255 (Hebrew)", "CP1255"},
    {"cp1256", "CP1256 (Arabic)", "CP1256"},
    {"cp1257", "CP1257 (Baltic)", "CP1257"},
    {"cp1258", "CP1258 (Vietnamese)", "CP1258"},
    {"cp437", "CP437 (United States)", "CP437"},
    {"cp850", "CP850 (Western European)", "CP850"},
    {"cp852", "CP852 (Central European)", "CP852"},
    {"cp866", "CP866 (Cyrillic)", "CP866"},
    {"cp874", "CP874 (Thai)", "CP874"},
    {"cp932", "CP932 (Japanese)", "CP932"},
    {"cp936", "CP936 (Chinese Simplified)", "CP936"},
    {"cp949", "CP949 (Korean)", "CP949"},
    {"cp950", "CP950 (Chinese Traditional)", "CP950"},
    {"iso88591", "ISO-8859-1 (Western European)", "ISO-8859-1"},
    {"iso88592", "ISO-8859-2 (Central European)", "ISO-8859-2"},
    {"iso885915", "ISO-8859-15 (Latin 9)", "ISO-8859-15"},
    {"koi8", "KOI-8 (Cyrillic)", "KOI8-R"},
    {"macintosh", "Macintosh (Western European)", "MACINTOSH"},
    {"ucs2le", "UCS-2LE (Unicode Little Endian)", "UTF-16LE"},
    {"ucs2be", "UCS-2BE (Unicode Big Endian)", "UTF-16BE"},
};

const TEncodingInfo* FindCode(std::string_view code) {
    for (const TEncodingInfo& e : kEncodingTable)
        if (SameText(e.Code, code)) return &e;
    return nullptr;
}

TStringList& EncodingTableInstance() {
    static TStringList table;
    return table;
}

// Reads up to count bytes at offset; fewer at the end of the file.
std::string ReadFileRange(const std::string& fileName, int64_t offset, int64_t count) {
    TFileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) RaiseFileError("open", fileName, errno);
    std::string bytes(static_cast<size_t>(std::max<int64_t>(count, 0)), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd.Get(), bytes.data() + done, bytes.size() - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseFileError("read", fileName, errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

int64_t FileSizeOrRaise(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) RaiseFileError("open", fileName, errno);
    return static_cast<int64_t>(st.st_size);
}

std::string EncodingOrDetected(const std::string& fileName, std::string_view encoding) {
    return encoding.empty() ? DetectFileEncoding(fileName) : std::string(encoding);
}

}  // namespace

const TEncodingInfo* EncodingTableRows() { return kEncodingTable; }

TStringList& gEncodingTable = EncodingTableInstance();

void FillEncodingTable() {
    TStringList& table = EncodingTableInstance();
    table.Clear();
    for (const TEncodingInfo& e : kEncodingTable) table.Add(std::string(e.Code) + "=" + e.DisplayName);
}

namespace {
// Fills the table when the program starts.
const bool kEncodingTableFilled = (FillEncodingTable(), true);
}  // namespace

void GetEncodingDisplayNames(TStringList& list) {
    list.Clear();
    for (const TEncodingInfo& e : kEncodingTable) list.Add(e.DisplayName);
}

std::string NormalizeEncodingName(std::string_view name) {
    const size_t paren = name.find(" (");
    const std::string code = LowerCase(paren == std::string_view::npos ? name : name.substr(0, paren));
    return ReplaceAll(code, "-", "");
}

std::string EncodingDisplayName(std::string_view name) {
    struct TOldName {
        const char* Name;
        const char* Code;
    };
    static constexpr TOldName kOldNames[] = {
        {"Unicode Big Endian", "ucs2be"},
        {"Unicode", "ucs2le"},
        {"UTF-8 + BOM", "utf8bom"},
        {"UTF-8", "utf8"},
        {"ANSI", "ansi"},
    };
    std::string spelling(name);
    for (const TOldName& old : kOldNames)
        if (name == old.Name) {
            spelling = old.Code;
            break;
        }
    const TEncodingInfo* e = FindCode(NormalizeEncodingName(spelling));
    return e ? e->DisplayName : kEncodingTable[0].DisplayName;
}

bool IsAutoDetectEncoding(std::string_view name) { return name.empty() || SameText(name, "Auto Detect"); }

TTextCodec GetTextEncoding(std::string_view name) {
    const std::string code = NormalizeEncodingName(name);
    if (code == "ucs2be") return TTextCodec::Utf16BE;
    if (code == "ucs2le") return TTextCodec::Utf16LE;
    if (code == "ansi") return TTextCodec::Ansi;
    return TTextCodec::Utf8;
}

std::string IconvNameOfCode(std::string_view code) {
    if (const TEncodingInfo* e = FindCode(code)) return e->IconvName;
    // A code outside the table that iconv knows under its own name still converts.
    const std::string upper = UpperCase(code);
    if (!upper.empty() && IsEncodingKnown(upper)) return upper;
    return std::string();
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view encodingName) {
    const std::string iconvName =
        IconvNameOfCode(NormalizeEncodingName(encodingName.empty() ? "utf8" : encodingName));
    if (iconvName.empty() || bytes.empty()) return std::string(bytes);
    return ConvertEncoding(bytes, iconvName, "UTF-8", TInvalidBytes::Replace);
}

std::string DetectFileEncoding(const std::string& fileName) {
    const std::string head = ReadFileRange(fileName, 0, 8);
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) return "UTF-8BOM";
    if (head.compare(0, 2, "\xFF\xFE") == 0) return "UCS-2LE (Unicode Little Endian)";
    if (head.compare(0, 2, "\xFE\xFF") == 0) return "UCS-2BE (Unicode Big Endian)";
    return "UTF-8";
}

std::string RemoveBOM(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return std::string(text.substr(3));
    if (text == "\xFE\xFF" || text == "\xFF\xFE") return std::string();
    return std::string(text);
}

uint8_t PeekStreamByte(std::istream& stream, int64_t pos) {
    if (pos < 1) return 0;
    stream.clear();
    const std::streampos saved = stream.tellg();
    uint8_t value = 0;
    stream.seekg(pos - 1);
    char c;
    if (stream.get(c)) value = static_cast<uint8_t>(c);
    stream.clear();
    if (saved != std::streampos(-1)) stream.seekg(saved);
    return value;
}

std::string ReadFileHead(const std::string& fileName, std::string_view encoding, int64_t maxBytes) {
    const std::string enc = EncodingOrDetected(fileName, encoding);
    return RemoveBOM(DecodeToUtf8(ReadFileRange(fileName, 0, std::max<int64_t>(maxBytes, 0)), enc));
}

std::string ReadFileTail(const std::string& fileName, std::string_view encoding, int64_t maxBytes) {
    const std::string enc = EncodingOrDetected(fileName, encoding);
    const int64_t size = FileSizeOrRaise(fileName);
    int64_t start = size - std::min(std::max<int64_t>(maxBytes, 0), size);
    const TTextCodec codec = GetTextEncoding(enc);
    if ((codec == TTextCodec::Utf16LE || codec == TTextCodec::Utf16BE) && start % 2 != 0) ++start;
    return DecodeToUtf8(ReadFileRange(fileName, start, size - start), enc);
}

std::string LoadFileAsUtf8(const std::string& fileName, std::string_view encoding) {
    return RemoveBOM(DecodeToUtf8(ReadFileBytes(fileName), encoding.empty() ? "utf8" : encoding));
}

std::string LoadTextFromFile(const std::string& fileName) {
    TStringList lines;
    lines.LoadFromFile(fileName);
    lines.LineBreak = "\r\n";
    return lines.Text();
}

std::string LastLinesOfText(std::string_view text, int count) {
    if (count <= 0) return std::string(text);
    TStringList lines;
    lines.SetText(text);
    if (lines.Count() <= static_cast<size_t>(count)) return std::string(text);
    std::string result;
    for (size_t i = lines.Count() - static_cast<size_t>(count); i < lines.Count(); ++i)
        result += lines[i] + "\r\n";
    return result;
}

std::string ReadLastLines(const std::string& fileName, std::string_view encoding, int count) {
    return LastLinesOfText(ReadFileTail(fileName, encoding, 1048576), count);
}

void ReadFirstLinesToList(const std::string& fileName, int count, TStringList& list,
                          std::string_view encoding) {
    TBlockTextReader reader(1048576, 1048576);
    reader.SetFileName(fileName);
    reader.SetEncodingName(std::string(encoding));
    reader.SetStartPosition(0);
    list.Clear();
    while (list.Count() < static_cast<size_t>(std::max(count, 0)) && reader.HasNextLine()) {
        reader.ReadLine();
        list.Add(TrimRight(reader.CurrentLine));
    }
}

std::string ReadFirstLines(const std::string& fileName, std::string_view encoding, int count) {
    TStringList lines;
    ReadFirstLinesToList(fileName, count, lines, encoding);
    std::string result;
    for (const std::string& line : lines) result += line + "\r\n";
    return result;
}

std::string GetFilePreviewText(const std::string& fileName, std::string_view encoding, int64_t lineCount) {
    const std::string enc = EncodingOrDetected(fileName, encoding);
    if (FileSizeOrRaise(fileName) > 100000)
        return ReadFileHead(fileName, enc, 100000) + "\r\n\r\n...\r\n\r\n\r\n";
    if (lineCount > 100)
        return ReadFirstLines(fileName, enc, 80) + "\r\n\r\n...\r\n\r\n\r\n" +
               ReadLastLines(fileName, enc, 20);
    return ReadFirstLines(fileName, enc, 100);
}

void WriteTextToFile(std::string_view text, const std::string& fileName) {
    if (fileName.empty()) return;
    WriteFileBytes(fileName, std::string(text) + "\r\n");
}

void AppendTextToFile(std::string_view text, const std::string& fileName) {
    if (fileName.empty()) return;
    AppendFileBytes(fileName, std::string(text) + "\r\n");
}

bool TryCreateEmptyFile(const std::string& fileName, std::string& message) {
    message.clear();
    try {
        WriteTextToFile("", fileName);
    } catch (const std::exception& e) {  // the caller shows the reason instead of failing
        message = e.what();
        return false;
    }
    return true;
}

bool IsFileWritable(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        // A missing file can be made when the nearest folder that exists (the writers create the
        // missing ones below it) may be written.
        std::string folder = ExcludeTrailingPathDelimiter(ExtractFilePath(ExpandFileName(fileName)));
        while (!folder.empty() && !DirectoryExists(folder))
            folder = folder == "/" ? std::string() : ExcludeTrailingPathDelimiter(ExtractFilePath(folder));
        return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
    }
    if (!S_ISREG(st.st_mode)) return false;
    TFileDescriptor fd(::open(fileName.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    // Another program that writes the file holds (or would hold) a write lock on it.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd.Get(), F_OFD_GETLK, &probe) != 0) return true;  // no lock support: opening was the test
    return probe.l_type == F_UNLCK;
}

bool IsFolderEmpty(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool empty = true;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

void ForceFolderPath(const std::string& path) {
    if (!path.empty()) ForceDirectories(path);
}

std::string ExtractFileNameNoExt(std::string_view fileName) {
    return RemoveFileExt(ExtractFileName(fileName));
}

std::string RemoveFileExt(std::string_view fileName) { return ChangeFileExt(fileName, ""); }

bool AccessLockFileExists(const std::string& databaseFile) {
    return !databaseFile.empty() && FileExists(ChangeFileExt(databaseFile, ".ldb"));
}

std::string FormatFileSize(int64_t size) {
    std::string text;
    if (size < 1024)
        return IntToStr(size) + " Bytes";
    else if (size < 1048576)
        text = FormatV("%3.3f", static_cast<double>(size) / 1024.0) + " KB";
    else if (size < 1073741824)
        text = FormatV("%3.3f", static_cast<double>(size) / 1048576.0) + " MB";
    else
        text = FormatV("%8.3f", static_cast<double>(size) / 1073741824.0) + " GB";
    const char sep = GetDecimalSeparator();
    if (sep != '.') text = ReplaceFirst(text, ".", std::string(1, sep));
    return text;
}

std::string GetFileSizeText(const std::string& fileName) { return FormatFileSize(FileSizeOrRaise(fileName)); }

}  // namespace quorlix
