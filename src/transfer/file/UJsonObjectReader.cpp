/*
 * Implements the JSON layout readers and the factory that picks one. CreateReader chooses by file
 * size, available memory, line count and the detector tests, in a fixed order. The record readers
 * look one record ahead, so HasNext can answer, and Next moves that text into CurrentText and
 * parses it. The line layouts and the one-line layouts cut records with TJsonRecordScanner through
 * CutRecord; the whole reader parses the file as one document. Each reader counts its records when
 * built and then rewinds, and Reset must precede any new pass.
 */
#include "transfer/file/UJsonObjectReader.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "app/USystemUtils.h"
#include "app/UTextFileUtil.h"
#include "app/UTxtFileLineCounter.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UJsonFormatDetector.h"

namespace quorlix {

namespace {

// The line reader reads 256 KiB blocks; files under 100 MiB are held in memory once; at most 1 MiB
// of text may come before a one-line array's "[".
constexpr int64_t kLineBlockSize = 262144;       // 256 KiB blocks for the line layouts
constexpr int64_t kLineMemoryLimit = 104857600;  // files below 100 MiB are read into memory once
constexpr size_t kMaxArrayHeader = 1048576;      // text before the "[" of a one-line array
// The records of a file whose lines are counted by estimate are counted in this much of its start.
constexpr int64_t kCountSampleBytes = 16777216;

// Drops every byte up to and including the space character, so control characters go as well. Only
// the view changes; nothing is copied.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The text of stray content between records, up to the next separator: it becomes a record of its
// own so that it is reported instead of passed over.
size_t JunkEnd(std::string_view text, size_t from) {
    // The junk runs up to the next ",", "]" or "{". At least one byte is always taken: if
    // text[from] is ",", the junk is that one character, so the scan always moves on.
    size_t i = from;
    while (i < text.size() && text[i] != ',' && text[i] != ']' && text[i] != '{') ++i;
    return std::max(i, from + 1);
}

// Cuts the next record out of text read in pieces (blocks of one long line, or lines): text holds the
// current piece and pos the scan position in it; nextPiece replaces the piece with the next one and
// sets pos (false at the end of the file). joint is appended to an open record at every end of a
// piece (the line break between lines); started is called when a record (or stray text, which
// becomes a record of its own) begins in the current piece. A record that the file ends inside is
// handed out too: its text does not parse and is reported.
template <class NextPiece, class Started>
bool CutRecord(TJsonRecordScanner& scanner, std::string& text, size_t& pos, std::string_view joint,
               std::string& record, NextPiece&& nextPiece, Started&& started) {
    record.clear();
    // Once the scanner has passed the array's "]", no further record is cut.
    if (scanner.ArrayEnded) return false;
    scanner.BeginObject();
    bool open = false;
    size_t start = 0;
    for (;;) {
        // At the end of a piece, joint is added only inside an open record. For example, the lines
        // "{"a":" and "1}" with joint "\r\n" give the record "{"a":\r\n1}". The scan then resumes
        // at the start of the next piece, hence start = 0.
        if (pos >= text.size()) {
            if (open) record += joint;
            if (!nextPiece()) break;
            start = 0;
            continue;
        }
        size_t begin = 0, end = 0;
        const bool closed = scanner.Scan(text, pos, begin, end);
        if (!open) {
            // Stray text becomes a record running from the scanner's end position to JunkEnd, so
            // that it fails to parse and is reported.
            if (scanner.Junk) {
                const size_t stop = JunkEnd(text, end);
                record.assign(text, end, stop - end);
                pos = stop;
                started();
                return true;
            }
            // When no record starts in the rest of this piece, the rest is skipped, unless the
            // array has ended.
            if (begin == std::string::npos) {
                if (scanner.ArrayEnded) return false;
                pos = text.size();
                continue;
            }
            open = true;
            start = begin;
            started();
        }
        if (closed) {
            record.append(text, start, end - start);
            pos = end;
            return true;
        }
        // The record continues past this piece: the rest of the piece is kept, and the next piece
        // is scanned from its beginning.
        record.append(text, start, std::string::npos);
        pos = text.size();
        start = 0;
    }
    return open;
}

// The first record is read while the reader is built (for the count and a first node); a record
// that does not parse is reported when it is read for real.
template <class F>
void Tolerant(F&& step) {
    // Only parse errors are logged and swallowed; any other exception passes to the caller.
    try {
        step();
    } catch (const EJsonParseError& e) {
        TLog::Global().Debug(std::string("TJsonObjectReader: first record: ") + e.what());
    }
}

std::string SizeLimitText() { return FormatFileSize(TJsonObjectReader::kMaxWholeDocument); }

// Memory a whole document of size bytes needs fits in the available memory.
bool WholeDocumentFits(int64_t size) {
    // The size times kWholeDocumentFactor is compared with available physical memory in unsigned
    // 64-bit arithmetic. A negative size therefore cannot count as fitting.
    const uint64_t available = GetAvailablePhysicalMemory();
    return static_cast<uint64_t>(size) * static_cast<uint64_t>(TJsonObjectReader::kWholeDocumentFactor) <
           available;
}

}  // namespace

// ---- TJsonObjectReader ----

TJsonObjectReader::TJsonObjectReader(const std::string& fileName, const std::string& encodingName)
    : FileName(fileName), EncodingName(encodingName) {}

TJsonObjectReader::~TJsonObjectReader() = default;

bool TJsonObjectReader::IsRecordsDataItem(const std::string& name) { return name == "[]" || name.empty(); }

// TreePending is only cleared here, so each record's tree is built at most once. A parse error is
// swallowed.
void TJsonObjectReader::BuildPendingTree() {
    if (!TreePending) return;
    TreePending = false;
    // A record whose text does not parse has no tree (the reader reported it already).
    try {
        Document.Parse(CurrentText);
    } catch (const EJsonParseError&) {}
}

// Building the pending tree first keeps the last record read as the current tree after the rewind.
void TJsonObjectReader::Reset() {
    // The last record's tree stays the current one, as after a parsing pass.
    BuildPendingTree();
    RecordIndex = 0;
    CurrentText.clear();
}

std::string TJsonObjectReader::StripArrayPrefix(const std::string& path) const {
    if (ArrayName.empty()) return path;
    return TextAfter(path, "{}|" + ArrayName);
}

// Up to 50 records are read until one parses and gives a root, so leading records that fail do not
// leave the reader without a tree. The final Reset rewinds so that reading starts again at the
// first record.
void TJsonObjectReader::ParseFirstRecord() {
    Reset();
    for (int i = 0; i < 50 && !Document.HasRoot() && HasNext(); ++i) Tolerant([this] { Next(); });
    Reset();
}

void TJsonObjectReader::NextUnparsed() {
    // The flag is cleared on both paths, including when Next throws, so a failed read cannot leave
    // it set.
    Unparsed = true;
    try {
        Next();
    } catch (...) {
        Unparsed = false;
        throw;
    }
    Unparsed = false;
}

bool TJsonObjectReader::GotoIndex(int64_t n) {
    Reset();
    // Reads n+1 records from the start: n = 0 stops on the first record. The cost grows with n,
    // and false means the file has n or fewer records.
    for (int64_t i = 0; i <= n; ++i) {
        if (!HasNext()) return false;
        Next();
    }
    return true;
}

std::unique_ptr<TJsonObjectReader> TJsonObjectReader::CreateReader(const std::string& fileName,
                                                                   const std::string& encodingName) {
    const int64_t size = std::max<int64_t>(FileSize(fileName), 0);
    const uint64_t available = GetAvailablePhysicalMemory();
    // Half of the available memory, capped at kMaxWholeArray. For example, 8 GiB available gives 4
    // GiB, unless the cap is lower.
    const int64_t memoryLimit = std::min<int64_t>(static_cast<int64_t>(available / 2), kMaxWholeArray);
    // An array is read whole only when it is small and its tree fits in memory as well.
    const bool arrayFitsWhole = size < memoryLimit && WholeDocumentFits(size);
    const int64_t lineCount = TFileLineCountCache::GetLineCount(fileName).LineCount;
    TJsonFormatDetector& detect = gJsonFormatDetector;
    std::unique_ptr<TJsonObjectReader> reader;
    // The first test that holds picks the reader, so the order of the tests decides between
    // layouts that more than one test would accept. A file counted with zero lines takes the
    // multi-line branch.
    if (lineCount == 1) {
        if (detect.IsOneLineOneByOne(fileName, encodingName))
            reader = std::make_unique<TOneLineOneByOneJsonObjectReader>(fileName, encodingName);
        else if (detect.IsOneLineArray(fileName, encodingName))
            reader = arrayFitsWhole ? std::unique_ptr<TJsonObjectReader>(
                                          std::make_unique<TWholeJsonObjectReader>(fileName, encodingName))
                                    : std::make_unique<TOneLineArrayJsonObjectReader>(fileName, encodingName);
        else if (size <= kMaxWholeDocument)
            reader = std::make_unique<TWholeJsonObjectReader>(fileName, encodingName);
        else
            throw Exception("Cannot read non-array data in 1 line big file (>" + SizeLimitText() + ").");
    } else {
        if (detect.IsObjectPerLine(fileName, encodingName))
            reader = std::make_unique<TOneLineJsonObjectReader>(fileName, encodingName);
        else if (detect.IsMultiLineObjects(fileName, encodingName))
            reader = std::make_unique<TMultiLineJsonObjectReader>(fileName, encodingName);
        else if (detect.IsArray(fileName, encodingName))
            reader = arrayFitsWhole
                         ? std::unique_ptr<TJsonObjectReader>(
                               std::make_unique<TWholeJsonObjectReader>(fileName, encodingName))
                         : std::make_unique<TMultiLineArrayJsonObjectReader>(fileName, encodingName);
        else if (size <= kMaxWholeDocument)
            reader = std::make_unique<TWholeJsonObjectReader>(fileName, encodingName);
        else
            throw Exception("Cannot read non-array data in big file (>" + SizeLimitText() + ").");
    }
    TLog::Global().Debug(std::string("TJsonObjectReader.CreateReader: ") + reader->LayoutName() + " for " +
                         fileName);
    return reader;
}

// ---- TOneLineOneByOneJsonObjectReader ----

TOneLineOneByOneJsonObjectReader::TOneLineOneByOneJsonObjectReader(const std::string& fileName,
                                                                   const std::string& encodingName)
    : TOneLineOneByOneJsonObjectReader(fileName, encodingName, true) {}

TOneLineOneByOneJsonObjectReader::TOneLineOneByOneJsonObjectReader(const std::string& fileName,
                                                                   const std::string& encodingName,
                                                                   bool count)
    : TJsonObjectReader(fileName, encodingName) {
    Blocks.SetFileName(fileName);
    Blocks.SetEncodingName(encodingName);
    Blocks.SetStartPosition(0);
    FileSize = Blocks.Size;
    // Inside a base constructor, virtual calls run the base class's versions. The array reader
    // therefore passes false here and runs its own count after it has set up its scanner.
    if (!count) return;  // the array reader counts its own way
    // Reading the first record sets FirstRecordLength, which the estimate below needs.
    Tolerant([this] { Next(); });
    CalcRecordCount();
    ParseFirstRecord();
}

void TOneLineOneByOneJsonObjectReader::CalcRecordCount() {
    // The record count is the file size divided by the first record's length. For example,
    // 1,000,000 bytes with a first record of 200 characters gives 5000. When no record was read,
    // the count is 1.
    RecordCount = FirstRecordLength > 0 ? FileSize / FirstRecordLength : 1;
    RecordCountIsEstimate = true;
}

void TOneLineOneByOneJsonObjectReader::Reset() {
    TJsonObjectReader::Reset();
    Blocks.Reset();
    Scanner.Reset();
    Carry.clear();
    CarryPos = 0;
    HasPending = false;
    LookedAhead = false;
}

bool TOneLineOneByOneJsonObjectReader::ReadRecord(std::string& record) {
    const auto nextBlock = [this] {
        if (!Blocks.HasMore()) return false;
        Blocks.ReadLine();
        // Each block replaces the carried text, and the joint is empty because blocks are pieces
        // of one line, not separate lines.
        Carry.swap(Blocks.Text);
        CarryPos = 0;
        return true;
    };
    return CutRecord(Scanner, Carry, CarryPos, "", record, nextBlock, [] {});
}

bool TOneLineOneByOneJsonObjectReader::LookAhead() {
    // At most one record is read ahead, and it is kept until Next takes it.
    if (!LookedAhead) {
        HasPending = ReadRecord(PendingRecord);
        LookedAhead = true;
    }
    return HasPending;
}

bool TOneLineOneByOneJsonObjectReader::HasNext() { return LookAhead(); }

void TOneLineOneByOneJsonObjectReader::Next() {
    CurrentText.clear();
    // At the end, CurrentText stays empty and RecordIndex does not move.
    if (!LookAhead()) return;
    CurrentText.swap(PendingRecord);
    LookedAhead = false;
    HasPending = false;
    // Only the first record read sets FirstRecordLength, until the array reader zeroes it again.
    if (FirstRecordLength == 0) FirstRecordLength = static_cast<int64_t>(CurrentText.size());
    ParseRead();
    ++RecordIndex;
}

// ---- TOneLineArrayJsonObjectReader ----

TOneLineArrayJsonObjectReader::TOneLineArrayJsonObjectReader(const std::string& fileName,
                                                             const std::string& encodingName)
    : TOneLineOneByOneJsonObjectReader(fileName, encodingName, false) {
    // The scanner stops at the array's "]", so text after the array is not read as records.
    Scanner.StopAtArrayEnd = true;
    CalcRecordCount();
    ParseFirstRecord();
}

void TOneLineArrayJsonObjectReader::LocateArrayStart() {
    ArrayName.clear();
    Carry.clear();
    CarryPos = 0;
    // Carry starts empty, so the first pass always reads a block. Blocks are added until the
    // trimmed text starts with "[" or with an object that opens a wrapped array. The search gives
    // up at any other first character, beyond 1 MiB of header, or at the end of the file.
    for (;;) {
        const std::string_view text = TrimView(Carry);
        if (!text.empty() && text.front() == '[') {
            CarryPos = static_cast<size_t>(text.data() - Carry.data()) + 1;
            return;
        }
        std::string name;
        size_t arrayStart = 0;
        if (!text.empty() && text.front() == '{' && OpensWrappedArray(Carry, name, arrayStart)) {
            ArrayName = name;
            CarryPos = arrayStart;
            return;
        }
        if ((!text.empty() && text.front() != '[' && text.front() != '{') || Carry.size() > kMaxArrayHeader ||
            !Blocks.HasMore())
            break;
        Blocks.ReadLine();
        Carry += Blocks.Text;
    }
    // No array where the file should start with one: nothing to read.
    TLog::Global().Debug("TOneLineArrayJsonObjectReader: no array start found in " + FileName);
    // Marking the array as ended makes CutRecord return false at once, so the reader yields no
    // records.
    Scanner.ArrayEnded = true;
    CarryPos = Carry.size();
}

void TOneLineArrayJsonObjectReader::Reset() {
    TOneLineOneByOneJsonObjectReader::Reset();
    // Every pass starts inside the array, after its "[".
    LocateArrayStart();
}

void TOneLineArrayJsonObjectReader::CalcRecordCount() {
    Reset();
    // FirstRecordLength is zeroed so that the first element of this pass, and not an earlier read,
    // sets it.
    FirstRecordLength = 0;
    Tolerant([this] { Next(); });
    RecordCount = FirstRecordLength > 0 ? FileSize / FirstRecordLength : 1;
    RecordCountIsEstimate = true;
}

bool TOneLineArrayJsonObjectReader::IsRecordsDataItem(const std::string& name) {
    // With a wrapper name such as "items", only "{}|items" names the records; otherwise "[]" or an
    // empty name does.
    if (ArrayName.empty()) return name == "[]" || name.empty();
    return name == "{}|" + ArrayName;
}

std::string TOneLineArrayJsonObjectReader::RecordsDataItemName() const {
    return ArrayName.empty() ? std::string("[]") : "{}|" + ArrayName;
}

// ---- TLineJsonObjectReader ----

TLineJsonObjectReader::TLineJsonObjectReader(const std::string& fileName, const std::string& encodingName)
    : TJsonObjectReader(fileName, encodingName), Lines(kLineBlockSize, kLineMemoryLimit) {
    Lines.SetFileName(fileName);
    Lines.SetEncodingName(encodingName);
    Lines.SetStartPosition(0);
}

void TLineJsonObjectReader::Reset() {
    TJsonObjectReader::Reset();
    Lines.Reset();
    LinesRead = 0;
    Line.clear();
    LinePos = 0;
    Scanner.Reset();
    CurrentLineNo = 0;
    HasPending = false;
    LookedAhead = false;
}

bool TLineJsonObjectReader::ReadTextLine(std::string& line) {
    if (!Lines.HasNextLine()) return false;
    Lines.ReadLine();
    // The line is swapped out of the reader instead of copied; LinesRead counts every line taken.
    line.swap(Lines.CurrentLine);
    ++LinesRead;
    return true;
}

bool TLineJsonObjectReader::ReadTextLineView(std::string_view& line) {
    if (!Lines.HasNextLine()) return false;
    Lines.ReadLineView(line);
    ++LinesRead;
    return true;
}

bool TLineJsonObjectReader::HasNext() {
    // The record is read ahead together with the line number where it starts.
    if (!LookedAhead) {
        HasPending = ReadRecord(PendingRecord, PendingLineNo);
        LookedAhead = true;
    }
    return HasPending;
}

void TLineJsonObjectReader::Next() {
    CurrentText.clear();
    if (!HasNext()) return;
    CurrentText.swap(PendingRecord);
    CurrentLineNo = PendingLineNo;
    LookedAhead = false;
    HasPending = false;
    ParseRead();
    ++RecordIndex;
}

bool TLineJsonObjectReader::ReadObjectRecord(std::string& record, int64_t& lineNo) {
    const auto nextLine = [this] {
        if (!ReadTextLine(Line)) return false;
        // A comment line outside a string value holds no part of a record.
        LinePos = !Scanner.InString && IsJsonCommentLine(TrimView(Line)) ? Line.size() : 0;
        return true;
    };
    // The "\r\n" joint puts the line breaks back between the lines of a record, and started
    // records the line where the record begins.
    return CutRecord(Scanner, Line, LinePos, "\r\n", record, nextLine, [&] { lineNo = LinesRead; });
}

void TLineJsonObjectReader::CountRecords() {
    const TCountLineResult lines = TFileLineCountCache::GetLineCount(FileName);
    Reset();
    std::string record;
    int64_t lineNo = 0;
    int64_t records = 0;
    bool sampled = false;
    // Records are cut without being parsed. When the line count was only estimated, counting stops
    // once 16 MiB of blocks have been read and bytes remain unread.
    while (ReadRecord(record, lineNo)) {
        ++records;
        if (lines.IsEstimate && Lines.BlockPosition >= kCountSampleBytes && Lines.HasUnreadBytes()) {
            sampled = true;
            break;
        }
    }
    RecordCountIsEstimate = sampled;
    // The sample is scaled by the ratio of estimated lines to lines read. For example, 40,000
    // records in the first 100,000 lines of an estimated 1,000,000 lines gives 400,000. An exact
    // count is used as it is.
    RecordCount = sampled && LinesRead > 0
                      ? static_cast<int64_t>(
                            std::llround(static_cast<double>(records) * static_cast<double>(lines.LineCount) /
                                         static_cast<double>(LinesRead)))
                      : records;
    // Both Resets are needed because counting moves the line reader; the reader is left rewound
    // for reading.
    Reset();
}

// ---- TOneLineJsonObjectReader ----

TOneLineJsonObjectReader::TOneLineJsonObjectReader(const std::string& fileName,
                                                   const std::string& encodingName)
    : TLineJsonObjectReader(fileName, encodingName) {
    CalcRecordCount();
    ParseFirstRecord();
}

void TOneLineJsonObjectReader::Reset() {
    TLineJsonObjectReader::Reset();
    Started = false;
    Ended = false;
}

void TOneLineJsonObjectReader::CalcRecordCount() { CountRecords(); }

// Once the wrapper's closing line has been met, every later call returns false until Reset.
bool TOneLineJsonObjectReader::ReadRecord(std::string& record, int64_t& lineNo) {
    if (Ended) return false;
    std::string_view line;
    while (ReadTextLineView(line)) {
        std::string_view t = TrimView(line);
        if (t.empty() || IsJsonCommentLine(t)) continue;
        if (!Started) {
            Started = true;
            // Only the first significant line is tested as a wrapper opening line.
            if (IsObjectArrayOpenLine(t)) continue;
        }
        // The closing line of a wrapper ends the records.
        if (t == "]}" || t == "]") {
            Ended = true;
            return false;
        }
        // Each other line is one record, with its trailing comma removed: "{"a":1}," becomes
        // "{"a":1}". A line that is not an object still becomes a record and fails later, when it
        // is parsed.
        if (EndsWith(t, ",")) t.remove_suffix(1);
        record.assign(t);
        lineNo = LinesRead;
        return true;
    }
    return false;
}

// ---- TMultiLineJsonObjectReader ----

TMultiLineJsonObjectReader::TMultiLineJsonObjectReader(const std::string& fileName,
                                                       const std::string& encodingName)
    : TLineJsonObjectReader(fileName, encodingName) {
    CalcRecordCount();
    ParseFirstRecord();
}

void TMultiLineJsonObjectReader::CalcRecordCount() { CountRecords(); }

// ---- TMultiLineArrayJsonObjectReader ----

TMultiLineArrayJsonObjectReader::TMultiLineArrayJsonObjectReader(const std::string& fileName,
                                                                 const std::string& encodingName)
    : TLineJsonObjectReader(fileName, encodingName) {
    // Decides between taking each line as a record and cutting records with the scanner.
    OneObjectPerLine = gJsonFormatDetector.IsArrayOfObjectLines(fileName, encodingName);
    Scanner.StopAtArrayEnd = true;
    CalcRecordCount();
    ParseFirstRecord();
}

void TMultiLineArrayJsonObjectReader::Reset() {
    TLineJsonObjectReader::Reset();
    // Set again because the base Reset resets the scanner.
    Scanner.StopAtArrayEnd = true;
    ArrayClosed = false;
    HasNextLine = false;
    LocateArrayStart();
}

void TMultiLineArrayJsonObjectReader::LocateArrayStart() {
    ArrayName.clear();
    int64_t headerLines = 0;
    std::string header;
    // Up to 100 lines are gathered, each ending in "\n", and the array start is sought only once a
    // line holds "[". When neither a plain "[" nor a wrapper opening is found at that point, the
    // search ends.
    while (headerLines < 100 && ReadTextLine(Line)) {
        ++headerLines;
        header += Line;
        header += "\n";
        if (Line.find('[') == std::string::npos) continue;
        const std::string_view text = TrimView(header);
        size_t arrayStart = std::string::npos;
        if (!text.empty() && text.front() == '[') {
            arrayStart = static_cast<size_t>(text.data() - header.data()) + 1;
        } else {
            std::string name;
            if (OpensWrappedArray(header, name, arrayStart)) ArrayName = name;
        }
        if (arrayStart == std::string::npos) break;
        // What follows the "[" on its line (the first element on a "[{" line) is read as records.
        const size_t lineStart = header.size() - Line.size() - 1;
        LinePos = arrayStart > lineStart ? arrayStart - lineStart : 0;
        return;
    }
    TLog::Global().Debug("TMultiLineArrayJsonObjectReader: no array start found in " + FileName);
    // With no array found, every ReadRecord returns false.
    ArrayClosed = true;
    LinePos = Line.size();
}

void TMultiLineArrayJsonObjectReader::FetchNextLine() {
    HasNextLine = false;
    for (;;) {
        std::string_view t;
        // The rest of the first line after the "[" is taken before any new line is read.
        if (LinePos < Line.size()) {
            t = TrimView(std::string_view(Line).substr(LinePos));
            LinePos = Line.size();
        } else {
            std::string_view line;
            if (!ReadTextLineView(line)) return;
            t = TrimView(line);
        }
        if (t.empty() || IsJsonCommentLine(t)) continue;
        if (t.data() >= Line.data() && t.data() < Line.data() + Line.size()) {
            // The rest of a line read whole (the array's first line): kept, as Line changes.
            OwnNextLine.assign(t);
            t = OwnNextLine;
        }
        NextLine = t;
        NextLineNo = LinesRead;
        HasNextLine = true;
        return;
    }
}

// The scanner path serves arrays whose elements span lines; when the scanner reaches the array's
// end, the array counts as closed.
bool TMultiLineArrayJsonObjectReader::ReadRecord(std::string& record, int64_t& lineNo) {
    if (ArrayClosed) return false;
    if (!OneObjectPerLine) {
        const bool found = ReadObjectRecord(record, lineNo);
        if (Scanner.ArrayEnded) ArrayClosed = true;
        return found;
    }
    if (!HasNextLine) FetchNextLine();
    // A line starting with "]" closes the array, and no more records follow.
    if (!HasNextLine || StartsWith(NextLine, "]")) {
        ArrayClosed = true;
        return false;
    }
    record.assign(NextLine);
    lineNo = NextLineNo;
    // The next line is fetched now to learn whether this record is the last one.
    FetchNextLine();
    const bool last = !HasNextLine || StartsWith(NextLine, "]");
    if (!last) {
        // A record that is not the last loses its trailing comma.
        if (EndsWith(record, ",")) record.pop_back();
        return true;
    }
    // The last element may carry the array's end ("}]", "}]}"): cut the object out exactly.
    TJsonRecordScanner cut;
    size_t begin = 0, end = 0;
    // The last line is cut to its first object. For example, "{"a":1}]}" gives "{"a":1}". A line
    // such as "{"a":1}, {"a":2}]" keeps "{"a":2}]" as the next line, with the same line number.
    // When the scan fails, the line is kept whole.
    if (cut.Scan(record, 0, begin, end) && begin != std::string::npos) {
        std::string_view rest = TrimView(std::string_view(record).substr(end));
        if (StartsWith(rest, ",")) rest = TrimView(rest.substr(1));
        if (!rest.empty() && rest.front() != ']') {
            // More than one element on the line: the rest is read as the next record.
            OwnNextLine.assign(rest);
            NextLine = OwnNextLine;
            NextLineNo = lineNo;
            HasNextLine = true;
        }
        record = record.substr(begin, end - begin);
    }
    return true;
}

void TMultiLineArrayJsonObjectReader::CalcRecordCount() { CountRecords(); }

bool TMultiLineArrayJsonObjectReader::IsRecordsDataItem(const std::string& name) {
    if (ArrayName.empty()) return name == "[]" || name.empty();
    return name == "{}|" + ArrayName;
}

std::string TMultiLineArrayJsonObjectReader::RecordsDataItemName() const {
    return ArrayName.empty() ? std::string("[]") : "{}|" + ArrayName;
}

// ---- TWholeJsonObjectReader ----

TWholeJsonObjectReader::TWholeJsonObjectReader(const std::string& fileName, const std::string& encodingName)
    : TJsonObjectReader(fileName, encodingName) {
    // The size and memory checks run before any text is loaded, so an oversized file is refused
    // without being read.
    const int64_t size = std::max<int64_t>(quorlix::FileSize(fileName), 0);
    if (size > kMaxWholeDocument)
        throw Exception("Cannot read single JSON Object > " + SizeLimitText() + ".");
    if (!WholeDocumentFits(size))
        throw Exception("Not enough memory to read the JSON file " + fileName + " as one document (" +
                        Trim(FormatFileSize(size)) + "; about " +
                        Trim(FormatFileSize(size * kWholeDocumentFactor)) + " needed, " +
                        Trim(FormatFileSize(static_cast<int64_t>(GetAvailablePhysicalMemory()))) +
                        " available).");
    const std::string text = LoadFileAsUtf8(fileName, encodingName);
    try {
        Document.Parse(text);
    } catch (const EJsonParseError& first) {
        try {
            // A second attempt parses the text wrapped in brackets, so objects separated by
            // commas, as in "{"a":1},{"a":2}", read as an array of them.
            Document.Parse("[" + text + "]");
        } catch (const EJsonParseError&) {
            // The fault of the text as it stands, with its line (when the parser named the byte)
            // and the file, as a record reader names the line of a record.
            std::string where = "\r\nCan not parse JSON";
            if (first.Offset != std::string::npos) {
                const auto end =
                    text.begin() + static_cast<std::ptrdiff_t>(std::min(first.Offset, text.size()));
                where += " on line " + IntToStr(1 + std::count(text.begin(), end, '\n'));
            }
            throw EJsonParseError(first.what() + where + " of " + fileName, first.Offset);
        }
    }
    // The count is taken from the parsed document.
    CalcRecordCount();
}

}  // namespace quorlix
