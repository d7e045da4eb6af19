/*
 * Tells the layout of a JSON file by reading only a bounded part of it. Depending on the test,
 * that part is 100 trimmed bytes at the head and the tail, the cached line count, up to 1 MiB of a
 * one-line file, or a limited number of lines through a block reader. The tests share no state;
 * one instance serves the whole process as gJsonFormatDetector. The one-line tests refuse files
 * with more than one line, and the multi-line array tests refuse files with exactly one line.
 */
#include "transfer/file/UJsonFormatDetector.h"

#include <cstdint>
#include <string_view>

#include "app/UBlockTextReader.h"
#include "app/UTextFileUtil.h"
#include "app/UTxtFileLineCounter.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UJsonTextHelper.h"

namespace quorlix {

namespace {

// kEndBytes is the head and tail sample size; kOneLineScanBytes is how much of a one-line file is
// scanned for objects.
constexpr int64_t kEndBytes = 100;
constexpr int64_t kOneLineScanBytes = 1048576;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
// Takes a trimmed line. "{}" and "{"a":1}," count as object lines; a lone "{" does not, since it
// does not end with "}".
bool IsObjectLine(std::string_view line) {
    return StartsWith(line, "{") && (EndsWith(line, "}") || EndsWith(line, "},"));
}

std::string Head(const std::string& file, const std::string& encoding) {
    return Trim(ReadFileHead(file, encoding, kEndBytes));
}
std::string Tail(const std::string& file, const std::string& encoding) {
    return Trim(ReadFileTail(file, encoding, kEndBytes));
}
// The count comes from TFileLineCountCache, so a file is counted once, and for large files it may
// be an estimate.
int64_t Lines(const std::string& file) { return TFileLineCountCache::GetLineCount(file).LineCount; }

// A line reader for the tests: small blocks, the file never copied whole.
class TLines {
public:
    TLines(const std::string& file, const std::string& encoding) : Reader(1048576, 1048576) {
        Reader.SetFileName(file);
        Reader.SetEncodingName(encoding);
        Reader.SetStartPosition(0);
    }
    // Returns false at the end of the file; otherwise line holds the next line's decoded text.
    bool Next(std::string& line) {
        if (!Reader.HasNextLine()) return false;
        Reader.ReadLine();
        line = Reader.CurrentLine;
        return true;
    }

private:
    TBlockTextReader Reader;
};

// Only the yes or no of OpensWrappedArray is used; the array name and start position are
// discarded.
bool WrappedArrayHead(const std::string& head) {
    std::string name;
    size_t start = 0;
    return OpensWrappedArray(head, name, start);
}

}  // namespace

// An empty file passes the line test but fails the "{" head test.
bool TJsonFormatDetector::IsOneLineOneByOne(const std::string& fileName, const std::string& encodingName) {
    if (Lines(fileName) > 1) return false;
    if (!StartsWith(Head(fileName, encodingName), "{") || !EndsWith(Tail(fileName, encodingName), "}"))
        return false;
    const std::string text = ReadFileHead(fileName, encodingName, kOneLineScanBytes);
    TJsonRecordScanner scanner;
    size_t from = 0, begin = 0, end = 0;
    // The scanner yields each top-level object in turn. The test succeeds only when the character
    // at an object's end is "," or "{": in "{"a":1},{"a":2}" that holds for the first object. A
    // single object ends at the text's end and gives false.
    while (scanner.Scan(text, from, begin, end)) {
        if (end < text.size() && (text[end] == ',' || text[end] == '{')) return true;
        from = end;
    }
    return false;
}

bool TJsonFormatDetector::IsObjectPerLine(const std::string& fileName, const std::string& encodingName) {
    TLines lines(fileName, encodingName);
    std::string line;
    int objects = 0;
    // Blank, comment and wrapper opening lines are skipped and do not count toward the five. The
    // first other line that is not an object line refuses the layout.
    while (objects < 5 && lines.Next(line)) {
        const std::string t = Trim(line);
        if (t.empty() || IsJsonCommentLine(t) || IsObjectArrayOpenLine(t)) continue;
        if (!IsObjectLine(t)) return false;
        ++objects;
    }
    // Zero objects (only blank or comment lines) returns true, while exactly one object returns
    // false, so a file holding a single object is left to the later tests.
    return objects != 1;
}

// Closing lines are compared after right trimming only, so "}" must stand at the start of its
// line. An indented "}" of a nested object is therefore not taken for a record's end.
bool TJsonFormatDetector::IsMultiLineObjects(const std::string& fileName, const std::string& encodingName) {
    TLines lines(fileName, encodingName);
    std::string line;
    bool first = true;
    for (int read = 0; read < 10000 && lines.Next(line);) {
        const std::string t = TrimRight(line);
        // Comment lines do not count toward the 10000 lines.
        if (IsJsonCommentLine(Trim(t))) continue;
        ++read;
        if (first) {
            if (Trim(t) != "{") return false;
            first = false;
            continue;
        }
        if (t != "}" && t != "},") continue;
        // These inner reads do not count toward the limit. When the next significant line is not
        // "{", the outer loop goes on looking for a later closing line.
        while (lines.Next(line)) {
            const std::string next = Trim(line);
            if (next.empty() || IsJsonCommentLine(next)) continue;
            if (TrimRight(line) == "{") return true;
            break;
        }
    }
    return false;
}

bool TJsonFormatDetector::IsArray(const std::string& fileName, const std::string& encodingName) {
    return IsWrappedArray(fileName, encodingName) || IsPlainArray(fileName, encodingName);
}

bool TJsonFormatDetector::IsWrappedArray(const std::string& fileName, const std::string& encodingName) {
    if (Lines(fileName) == 1) return false;
    if (!WrappedArrayHead(Head(fileName, encodingName))) return false;
    const std::string tail = Tail(fileName, encodingName);
    // The "}" is dropped and the rest trimmed. For example, a tail of "]\n}" leaves "]", which
    // passes the test.
    return EndsWith(tail, "}") && EndsWith(Trim(std::string_view(tail).substr(0, tail.size() - 1)), "]");
}

bool TJsonFormatDetector::IsPlainArray(const std::string& fileName, const std::string& encodingName) {
    if (Lines(fileName) == 1) return false;
    return StartsWith(Head(fileName, encodingName), "[") && EndsWith(Tail(fileName, encodingName), "]");
}

bool TJsonFormatDetector::IsArrayOfObjectLines(const std::string& fileName, const std::string& encodingName) {
    if (!IsArray(fileName, encodingName)) return false;
    TLines lines(fileName, encodingName);
    std::string line;
    bool found = false;
    // The loop makes up to 101 reads looking for the line with "[". The element lines tested below
    // start after that line, so an element on the "[" line itself is not checked.
    for (int read = 0; read <= 100 && lines.Next(line); ++read)
        if (line.find('[') != std::string::npos) {
            found = true;
            break;
        }
    if (!found) return false;
    // Blank lines do not count toward the 10. Reaching 10 lines, or the end of the file, without a
    // mismatch counts as success.
    for (int read = 0; read < 10 && lines.Next(line);) {
        const std::string t = Trim(line);
        if (t.empty()) continue;
        ++read;
        // The closing line of the array ends the test.
        if (StartsWith(t, "]")) return true;
        // The last element may carry the array's end, as "{...}]" or, in a wrapper, "{...}]}".
        if (!IsObjectLine(t) && !(StartsWith(t, "{") && (EndsWith(t, "}]") || EndsWith(t, "}]}"))))
            return false;
    }
    return true;
}

bool TJsonFormatDetector::IsOneLineArray(const std::string& fileName, const std::string& encodingName) {
    return IsOneLineWrappedArray(fileName, encodingName) || IsOneLinePlainArray(fileName, encodingName);
}

bool TJsonFormatDetector::IsOneLineWrappedArray(const std::string& fileName,
                                                const std::string& encodingName) {
    // Same tests as IsWrappedArray, but for files of at most one line.
    if (Lines(fileName) > 1) return false;
    if (!WrappedArrayHead(Head(fileName, encodingName))) return false;
    const std::string tail = Tail(fileName, encodingName);
    return EndsWith(tail, "}") && EndsWith(Trim(std::string_view(tail).substr(0, tail.size() - 1)), "]");
}

bool TJsonFormatDetector::IsOneLinePlainArray(const std::string& fileName, const std::string& encodingName) {
    if (Lines(fileName) > 1) return false;
    return StartsWith(Head(fileName, encodingName), "[") && EndsWith(Tail(fileName, encodingName), "]");
}

namespace {
// The detector has no fields, so one shared instance serves every caller.
TJsonFormatDetector TheDetector;  // holds no state
}  // namespace

TJsonFormatDetector& gJsonFormatDetector = TheDetector;

}  // namespace quorlix
