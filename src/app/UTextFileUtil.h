#pragma once
// Text encodings and small file chores. Inside the program every text is UTF-8; an encoding matters
// only at the file boundary.
//
// The encoding table holds the 28 encodings a user can choose, as code = display name pairs in the
// order they are offered. Settings and session files hold display names; decoders are chosen by
// codes (NormalizeEncodingName). Decoding into UTF-8 by code:
//   utf8, utf8bom      the bytes as they are (a byte-order mark stays unless the operation removes it)
//   ucs2le, ucs2be     UTF-16 little / big endian
//   ansi               the system ANSI code page (CP1252 here)
//   any other code     conversion from that code page (iconv); a name iconv does not know leaves the
//                      bytes as they are
// Bytes that are invalid in the chosen encoding become U+FFFD, so reading never fails on them.
//
// File names are full paths. Files that cannot be opened or read raise EInOutError naming the file.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace quorlix {

class TStringList;

// One row of the encoding table: the code, the display name and the iconv name of its decoder.
struct TEncodingInfo {
    const char* Code;
    const char* DisplayName;
    const char* IconvName;
};
inline constexpr int kEncodingCount = 28;
// The table in the order of the choices.
const TEncodingInfo* EncodingTableRows();

// The table as code=display name lines (codes looked up without letter case); filled when the
// program starts.
extern TStringList& gEncodingTable;
// (Re)fills gEncodingTable with the 28 pairs in order.
void FillEncodingTable();
// Clears list and adds the 28 display names in table order.
void GetEncodingDisplayNames(TStringList& list);

// The code of a display name or code: the text before the first " (" when there is one, lower-cased,
// every "-" removed ("CP1252 (Western European)" -> cp1252, "UTF-8" -> utf8). Blanks and other
// characters stay ("UTF-8 + BOM" -> "utf8+bom", which is no code).
std::string NormalizeEncodingName(std::string_view name);
// The display name of any spelling, the older names "Unicode Big Endian", "Unicode", "UTF-8 + BOM",
// "UTF-8" and "ANSI" included; "UTF-8" for a name the table lacks.
std::string EncodingDisplayName(std::string_view name);
// True for an empty name or "Auto Detect" in any letter case: the encoding is detected.
bool IsAutoDetectEncoding(std::string_view name);

enum class TTextCodec { Utf8, Utf16LE, Utf16BE, Ansi };
// The codec of a name after normalising: ucs2be, ucs2le, ansi, and UTF-8 for everything else (code
// pages included: callers that see Utf8 for a code other than utf8/utf8bom use the code-page
// conversion, as DecodeToUtf8 does).
TTextCodec GetTextEncoding(std::string_view name);
// The iconv name that decodes a code ("" for utf8/utf8bom and for names iconv does not know, whose
// bytes stay as they are).
std::string IconvNameOfCode(std::string_view code);
// bytes decoded into UTF-8 by the decoder of NormalizeEncodingName(encodingName).
std::string DecodeToUtf8(std::string_view bytes, std::string_view encodingName);

// From the first 8 bytes: "UTF-8BOM" (EF BB BF), "UCS-2LE (Unicode Little Endian)" (FF FE),
// "UCS-2BE (Unicode Big Endian)" (FE FF), else "UTF-8" (no code page is ever guessed).
std::string DetectFileEncoding(const std::string& fileName);
// A text of 3 bytes or more starting with EF BB BF loses them; a text of exactly FE FF or FF FE
// becomes empty; every other text is unchanged.
std::string RemoveBOM(std::string_view text);
// The byte just before position pos of the stream (offset pos - 1); the stream's position is the
// same afterwards; 0 when nothing could be read.
uint8_t PeekStreamByte(std::istream& stream, int64_t pos);

// Reading (results are UTF-8). An empty encoding means DetectFileEncoding for ReadFileHead and
// ReadFileTail, and utf8 for LoadFileAsUtf8.
// The first min(maxBytes, size) bytes decoded, then RemoveBOM.
std::string ReadFileHead(const std::string& fileName, std::string_view encoding, int64_t maxBytes);
// The last min(maxBytes, size) bytes decoded, without byte-order-mark removal. For UTF-16 the start
// is kept on a code-unit boundary.
std::string ReadFileTail(const std::string& fileName, std::string_view encoding, int64_t maxBytes);
// The whole file decoded, then RemoveBOM.
std::string LoadFileAsUtf8(const std::string& fileName, std::string_view encoding);
// The whole file read as lines (UTF-8, a byte-order mark skipped) joined, each followed by CR LF.
std::string LoadTextFromFile(const std::string& fileName);
// The text unchanged when count is 0 or it has no more than count lines; otherwise its last count
// lines, each followed by CR LF.
std::string LastLinesOfText(std::string_view text, int count);
// LastLinesOfText of the file's last 1048576 bytes.
std::string ReadLastLines(const std::string& fileName, std::string_view encoding, int count);

// Line-wise reading through TBlockTextReader (block size and memory limit 1 MiB; an empty encoding
// or "Auto Detect" detects): list is cleared and receives up to count lines, each without trailing
// blanks and control characters.
void ReadFirstLinesToList(const std::string& fileName, int count, TStringList& list,
                          std::string_view encoding);
// Those lines, each followed by CR LF.
std::string ReadFirstLines(const std::string& fileName, std::string_view encoding, int count);
// A preview for logs: files over 100000 bytes show their first 100000 bytes, then two CR LF, "..."
// and three CR LF; files of more than 100 lines (lineCount) their first 80 lines, "...", and their
// last 20 lines; others their first 100 lines. An empty encoding is detected.
std::string GetFilePreviewText(const std::string& fileName, std::string_view encoding, int64_t lineCount);

// Writing: the text's bytes unchanged followed by CR LF; nothing for an empty file name.
void WriteTextToFile(std::string_view text, const std::string& fileName);   // creates or truncates
void AppendTextToFile(std::string_view text, const std::string& fileName);  // creates when missing
// WriteTextToFile of an empty text (so the file holds CR LF); false with the error's text in
// message when that failed, true with an empty message otherwise. Never raises.
bool TryCreateEmptyFile(const std::string& fileName, std::string& message);

// Files and folders; none of these raises.
// True when the file does not exist and the nearest existing folder of its path may be written, or
// the file can be opened for reading and writing and no other process holds a write lock on it; the
// file is not changed.
bool IsFileWritable(const std::string& fileName);
// True when the folder exists and holds no entry at all.
bool IsFolderEmpty(const std::string& folder);
// Creates every missing folder of the path; failures are not reported.
void ForceFolderPath(const std::string& path);
std::string ExtractFileNameNoExt(std::string_view fileName);
// The name without its extension (from the last "." of the name part on).
std::string RemoveFileExt(std::string_view fileName);
// True when the lock file of an Access database (the same path with ".ldb") exists.
bool AccessLockFileExists(const std::string& databaseFile);
// "1023 Bytes", "1.000 KB", "1.500 MB", "   1.500 GB" (the user's decimal separator).
std::string FormatFileSize(int64_t size);
std::string GetFileSizeText(const std::string& fileName);

}  // namespace quorlix
