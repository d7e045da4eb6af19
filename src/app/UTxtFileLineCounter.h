#pragma once
// Line counts of text files of any size: exact up to 256 MiB of 8-bit text, extrapolated beyond;
// UTF-16 files are always counted whole. A cache keeps the count of each file until the file's
// modification time text changes.
#include <cstdint>
#include <string>

namespace quorlix {

struct TCountLineResult {
    int64_t LineCount = 0;
    bool IsEstimate = false;  // extrapolated from the first 256 MiB
};

class TTxtFileLineCounter {
public:
    explicit TTxtFileLineCounter(const std::string& fileName) : FileName(fileName) {}

    // Counts the lines of fileName (Count on a new counter).
    static TCountLineResult CountLines(const std::string& fileName);
    // By DetectFileEncoding: UTF-16 files count their 2-byte line ends, every other file its LF bytes.
    // A missing or unreadable file raises EInOutError.
    TCountLineResult Count() const;
    // LF bytes of the first 256 MiB (extrapolated for larger files, rounded to thousands above 1000);
    // a last line without line end counts, and a file that is not empty has at least one line.
    TCountLineResult CountByteLines() const;
    // Code units equal to the line end (first, second) = (0A, 00) little endian, (00, 0A) big endian,
    // plus a last line without line end. A file that cannot be opened counts 0.
    TCountLineResult CountWideLines(uint8_t first, uint8_t second) const;

    std::string FileName;
};

// TTxtFileLineCounter::CountLines.
TCountLineResult CountFileLines(const std::string& fileName);

// Line counts by file name (names compared exactly, as Linux file names are), counted on first use
// and again when the file changes (FileChangeStamp: modification time in nanoseconds and size). Window
// thread only.
class TFileLineCountCache {
public:
    static TCountLineResult GetLineCount(const std::string& fileName);
    static void Clear();
};

// Describes a file once per run in the debug log (TLog::Global, debug level): its name, its size
// text, with withLineCount its line count + " lines", with withPreview its preview text
// (GetFilePreviewText, in the detected encoding, with the line count from the cache). Nothing for a
// missing file or one already described (TDebugHelper::IsItemLogged).
void LogFileInfo(const std::string& fileName, bool withLineCount, bool withPreview);

}  // namespace quorlix
