#pragma once
// TJsonObjectReader: the records of a JSON file one at a time, as JSON text (CurrentText) and as a
// parsed document (RootJsonNode), with a record count and a rewind (Reset). One class per
// layout; CreateReader picks it with the tests of TJsonFormatDetector, in this order:
//   one line:   objects one after another (TOneLineOneByOneJsonObjectReader); an array, read whole
//               when it fits in memory (TWholeJsonObjectReader), else element by element
//               (TOneLineArrayJsonObjectReader); anything else whole (up to 2 GiB).
//   more lines: one object per line (TOneLineJsonObjectReader); pretty-printed objects one after
//               another (TMultiLineJsonObjectReader); an array, whole when it fits in memory, else
//               element by element (TMultiLineArrayJsonObjectReader); anything else whole.
// Files of records are never loaded whole: the record readers read blocks or lines and hold only
// the current record (and the next one, looked ahead so that HasNext is exact). Record boundaries
// are found by counting braces outside strings, so "}" inside a string value never ends a record
// and text before a record's "{" (a separating comma, a bracket) is never part of it.
//
// A whole document is read only when the memory it needs (about kWholeDocumentFactor times the file
// size for the text, the parser and the tree) is available; otherwise it is refused with a message
// saying so, and an array is read element by element instead.
//
// Readers are shared (TJsonNodeCache hands out shared pointers): every user rewinds with Reset before
// a pass. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/UBlockTextReader.h"
#include "platform/rtl/UJsonDocument.h"
#include "transfer/file/UBlockOneLineReader.h"
#include "transfer/file/UJsonTextHelper.h"

namespace quorlix {

class TJsonObjectReader {
public:
    // Bytes of memory a whole document needs per byte of file (text copy, parser indexes, tree).
    static constexpr int64_t kWholeDocumentFactor = 10;
    static constexpr int64_t kMaxWholeDocument = 2147483648LL;  // 2 GiB
    static constexpr int64_t kMaxWholeArray = 536870912LL;      // 512 MiB

    TJsonObjectReader(const std::string& fileName, const std::string& encodingName);
    virtual ~TJsonObjectReader();
    TJsonObjectReader(const TJsonObjectReader&) = delete;
    TJsonObjectReader& operator=(const TJsonObjectReader&) = delete;

    // A new reader of the file's layout; raises when no layout fits the size limits.
    static std::unique_ptr<TJsonObjectReader> CreateReader(const std::string& fileName,
                                                           const std::string& encodingName);

    std::string FileName;
    std::string EncodingName;
    int64_t RecordCount = 0;
    bool RecordCountIsEstimate = false;
    // Records handed out since the last Reset.
    int64_t RecordIndex = 0;
    // The JSON text of the current record.
    std::string CurrentText;
    // For an array wrapped in an object: the member that holds it.
    std::string ArrayName;

    // The parsed current record (the whole document for the whole-document reader); no node
    // before the first record was parsed.
    TJsonNode RootJsonNode() {
        BuildPendingTree();
        return Document.Root();
    }
    // Parses so far: a node located before a later parse must be located again.
    uint64_t ParseGeneration() {
        BuildPendingTree();
        return Document.Generation();
    }

    virtual const char* LayoutName() const = 0;
    virtual void CalcRecordCount() = 0;
    // The line number for parse error messages.
    virtual int64_t GetLineNo() = 0;
    virtual bool IsMultiRecord() { return false; }
    // The data item names that mean "the records of the file": "[]" and "" here.
    virtual bool IsRecordsDataItem(const std::string& name);
    // The data item name a user is offered for the records of the file.
    virtual std::string RecordsDataItemName() const { return "[]"; }
    virtual void Reset();
    virtual bool HasNext() { return RecordIndex < RecordCount; }
    // The next record into CurrentText and RootJsonNode; a record that does not parse raises
    // EJsonParseError (the reader has moved past it).
    virtual void Next() = 0;

    bool IsRecordsItem(const std::string& name) { return IsRecordsDataItem(name) && IsMultiRecord(); }
    bool IsObjectsItem(const std::string& name) { return name == "{}" && IsMultiRecord(); }
    // Path without everything up to and including "{}|" + ArrayName (empty when that is absent);
    // unchanged without an array name.
    std::string StripArrayPrefix(const std::string& path) const;
    // Record n (from 0) becomes current; false when the file has fewer records.
    bool GotoIndex(int64_t n);
    void ParseCurrent() {
        TreePending = false;
        Document.Parse(CurrentText);
    }
    // Next without parsing: the record's text into CurrentText only (no tree until ParseCurrent).
    void NextUnparsed();
    // The current record as one object of scalar members, without a tree; false for any other
    // record, which then needs ParseCurrent (see TJsonDocument::ScanFlatObject).
    bool ScanCurrentFlat(std::vector<TJsonDocument::TMemberName>& names,
                         std::vector<std::string_view>& values, bool& renamed) {
        return Document.ScanFlatObject(CurrentText, names, values, renamed);
    }

protected:
    // A first node exists as soon as the reader is built: the first record that parses among the
    // first 50 becomes the current one, then the reader is rewound.
    void ParseFirstRecord();
    // The record just read by Next: parsed, or only cleared for NextUnparsed.
    void ParseRead() {
        TreePending = Unparsed;
        if (Unparsed)
            Document.Clear();
        else
            Document.Parse(CurrentText);
    }
    // The tree of a record read by NextUnparsed, built when someone asks for it.
    void BuildPendingTree();
    TJsonDocument Document;
    bool Unparsed = false;
    bool TreePending = false;
};

// Objects one after another on one (possibly huge) line, separated by commas or adjacent.
class TOneLineOneByOneJsonObjectReader : public TJsonObjectReader {
public:
    TOneLineOneByOneJsonObjectReader(const std::string& fileName, const std::string& encodingName);
    const char* LayoutName() const override { return "OneLineOneByOne"; }
    void CalcRecordCount() override;
    int64_t GetLineNo() override { return 1; }
    bool IsMultiRecord() override { return true; }
    void Reset() override;
    bool HasNext() override;
    void Next() override;

protected:
    // count false: the subclass reads the first record and counts itself.
    TOneLineOneByOneJsonObjectReader(const std::string& fileName, const std::string& encodingName,
                                     bool count);
    // The next object's text into record; false when none is left. Objects are taken until the
    // array ends when the scanner stops there.
    bool ReadRecord(std::string& record);
    bool LookAhead();

    int64_t FileSize = 0;
    int64_t FirstRecordLength = 0;
    TBlockOneLineReader Blocks;
    TJsonRecordScanner Scanner;
    std::string Carry;  // decoded text not yet cut into records
    size_t CarryPos = 0;
    std::string PendingRecord;
    bool HasPending = false;
    bool LookedAhead = false;
};

// A top-level array (plain or wrapped in an object) on one line, too large for memory.
class TOneLineArrayJsonObjectReader : public TOneLineOneByOneJsonObjectReader {
public:
    TOneLineArrayJsonObjectReader(const std::string& fileName, const std::string& encodingName);
    const char* LayoutName() const override { return "OneLineArray"; }
    void CalcRecordCount() override;
    bool IsRecordsDataItem(const std::string& name) override;
    std::string RecordsDataItemName() const override;
    void Reset() override;

private:
    void LocateArrayStart();
};

// Line-based layouts read through a block text reader (4 MiB blocks).
class TLineJsonObjectReader : public TJsonObjectReader {
public:
    TLineJsonObjectReader(const std::string& fileName, const std::string& encodingName);
    int64_t GetLineNo() override { return CurrentLineNo; }
    bool IsMultiRecord() override { return true; }
    void Reset() override;
    bool HasNext() override;
    void Next() override;

protected:
    // The next record's text and the number of its first line; false when none is left.
    virtual bool ReadRecord(std::string& record, int64_t& lineNo) = 0;
    // The next line into line (false at the end of the file).
    bool ReadTextLine(std::string& line);
    // The same as a view into the line reader's buffer, valid until the next line is read.
    bool ReadTextLineView(std::string_view& line);
    // A record that may span lines, from the carried text and the lines after it (braces counted
    // outside strings).
    bool ReadObjectRecord(std::string& record, int64_t& lineNo);
    // RecordCount by reading the records as Next does (without parsing them), so that blank and
    // comment lines, a wrapper's lines and an array's brackets count as no record: exact when the
    // file's lines are counted exactly; for a file whose line count is an estimate, the records of
    // its first 16 MiB scaled by the line count (an estimate too). Leaves the reader rewound.
    void CountRecords();

    TBlockTextReader Lines;
    TJsonRecordScanner Scanner;
    int64_t LinesRead = 0;
    std::string Line;  // the line being cut into records
    size_t LinePos = 0;
    int64_t CurrentLineNo = 0;
    std::string PendingRecord;
    int64_t PendingLineNo = 0;
    bool HasPending = false;
    bool LookedAhead = false;
};

// One object per line; "#" lines, blank lines and one wrapper opening line ("{"...":[") are
// skipped, a closing "]}" line ends the records.
class TOneLineJsonObjectReader : public TLineJsonObjectReader {
public:
    TOneLineJsonObjectReader(const std::string& fileName, const std::string& encodingName);
    const char* LayoutName() const override { return "OneLine"; }
    void CalcRecordCount() override;
    void Reset() override;

protected:
    bool ReadRecord(std::string& record, int64_t& lineNo) override;

private:
    bool Started = false;
    bool Ended = false;
};

// Pretty-printed objects one after another.
class TMultiLineJsonObjectReader : public TLineJsonObjectReader {
public:
    TMultiLineJsonObjectReader(const std::string& fileName, const std::string& encodingName);
    const char* LayoutName() const override { return "MultiLine"; }
    void CalcRecordCount() override;

protected:
    bool ReadRecord(std::string& record, int64_t& lineNo) override {
        return ReadObjectRecord(record, lineNo);
    }
};

// A top-level array (plain or wrapped) over several lines, too large for memory: one element per
// line, or elements spread over several lines.
class TMultiLineArrayJsonObjectReader : public TLineJsonObjectReader {
public:
    TMultiLineArrayJsonObjectReader(const std::string& fileName, const std::string& encodingName);
    const char* LayoutName() const override { return "MultiLineArray"; }
    void CalcRecordCount() override;
    bool IsRecordsDataItem(const std::string& name) override;
    std::string RecordsDataItemName() const override;
    void Reset() override;

    bool OneObjectPerLine = false;

protected:
    bool ReadRecord(std::string& record, int64_t& lineNo) override;

private:
    void LocateArrayStart();
    // The next line that is neither blank nor a comment, trimmed, into NextLine.
    void FetchNextLine();
    bool ArrayClosed = false;
    // The line looked ahead: a view into the line reader's buffer (valid until the next line is
    // read) or into OwnNextLine.
    std::string_view NextLine;
    std::string OwnNextLine;
    int64_t NextLineNo = 0;
    bool HasNextLine = false;
};

// The whole file as one document; a text that does not parse is tried again wrapped in "[" and
// "]" (comma-separated objects become an array).
class TWholeJsonObjectReader : public TJsonObjectReader {
public:
    TWholeJsonObjectReader(const std::string& fileName, const std::string& encodingName);
    const char* LayoutName() const override { return "Whole"; }
    void CalcRecordCount() override {
        RecordCount = 1;
        RecordCountIsEstimate = false;
    }
    int64_t GetLineNo() override { return 1; }
    void Next() override { ++RecordIndex; }
};

}  // namespace quorlix
