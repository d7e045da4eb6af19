#pragma once
// TJsonWriter: rows as JSON in one of five layouts; a column name holding "/" becomes nested
// objects ("a/x", "a/y" give an object a with members x and y); a column without a name is the
// member "" (JSON allows it), so its values are kept. TOneValueAsWholeFileWriter: the
// first value of each row written unchanged, so a one-column export can be a file whose whole
// content is that value. The JSON export options make them ("Value As File" the second).
//
// Layouts: "Array With Name" ({"name": [records]}; "." in the name nests enclosing objects),
// "Array Without Name" ([records]), "One By One" (records separated by commas, no brackets), and
// the single-line layouts "JSON Lines" and "MongoDB Export Format" (one record per line; any other
// name is written like them). Records are indented with tabs and end with CR LF.
//
// Every value the writer puts in quotes, and every member name, is a JSON string with quotes,
// backslashes and all control characters escaped (and invalid UTF-8 replaced), whatever it holds.
// A value stays bare only when it is JSON itself: an object or array text that parses as JSON (an
// embedded document; its line breaks and tabs between tokens become blanks), "null", a number of a
// numeric column that is a JSON number, true or false in a Boolean column; an empty value of a
// numeric or Boolean column is null. So the output always parses and a crafted value never adds
// members.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "transfer/file/UFlatFileWriter.h"

namespace quorlix {

class TJsonWriter : public TFlatFileWriter {
public:
    TJsonWriter();
    ~TJsonWriter() override;

    std::string JsonFormat = "Array With Name";
    // The array's name for "Array With Name"; "." separates the names of enclosing objects. Empty:
    // the source table's name, else the file name without folder and extension.
    std::string ArrayName;
    // Taken at BeforeWork.
    char DecimalSeparator = '.';
    std::string OutputEncodingCode;
    TStringList ArrayPath;
    std::string ArrayIndent;
    int64_t RecordsWritten = 0;

    void SetJsonFormat(const std::string& format) { JsonFormat = format; }
    void SetArrayName(const std::string& name) { ArrayName = name; }
    void SetExportDateFormat(const std::string& format) { ExportDateFormat = format; }

    bool NeedsSourceSample() override { return true; }
    void ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) override;
    void BeforeWork() override;
    void Write() override;
    void AfterWork() override;

    // The text of one value as it stands in the record: bare JSON or a JSON string.
    std::string FormatValue(int index, const std::string& value);
    bool IsSingleLine() const;

private:
    bool HasBrackets() const;
    // The "/" segments of each output name, kept while the names stay the same.
    const std::vector<std::string>& Segments(size_t index);
    std::vector<std::string> SegmentNames;
    std::vector<std::vector<std::string>> SegmentCache;
};

class TOneValueAsWholeFileWriter : public TFlatFileWriter {
public:
    bool NullAsEmpty() override { return true; }
    void BeforeWork() override { OpenFile(); }
    // The row's first value, written at once.
    void Write() override;
};

// text as a JSON string literal, quotes included.
std::string JsonQuote(std::string_view text);
// (IsJsonNumberText is in platform/rtl/UJsonDocument.h, the readers' line tests and node texts in
// transfer/file/UJsonTextHelper.h.)
// Begins with "[" and ends with "]".
bool IsJsonArrayText(std::string_view text);
// Begins with "{" and ends with "}".
bool IsJsonObjectText(std::string_view text);

}  // namespace quorlix
