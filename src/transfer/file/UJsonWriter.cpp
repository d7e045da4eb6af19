/*
 * Writes rows as JSON records. BeforeWork opens the file and buffers the layout's opening text,
 * each Write builds one record in Line from FieldNames and Values and buffers it, and AfterWork
 * flushes, steps back over the last record's trailing comma and writes the closing brackets.
 * FormatValue decides per value between bare JSON and a quoted string from the field types and the
 * destination structure's number fields. ArrayPath and ArrayIndent, set in BeforeWork, shape both
 * the record indent in Write and the closing text in AfterWork, so BeforeWork must come first.
 */
#include "transfer/file/UJsonWriter.h"

#include <nlohmann/json.hpp>
#include <unistd.h>
#include <vector>

#include "app/UDBUtil.h"
#include "app/USystemUtils.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UJsonDocument.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

// ---- text helpers ----

std::string JsonQuote(std::string_view text) {
    // Invalid UTF-8 is replaced before escaping; the reserve covers the two quotes, and escapes
    // may grow the text further.
    const std::string valid = SanitizeUtf8(text);
    std::string out;
    out.reserve(valid.size() + 2);
    AppendJsonString(out, valid);
    return out;
}

bool IsJsonArrayText(std::string_view text) { return StartsStr("[", text) && EndsStr("]", text); }
bool IsJsonObjectText(std::string_view text) { return StartsStr("{", text) && EndsStr("}", text); }

// ---- TJsonWriter ----

namespace {

// An object or array text that parses as JSON, with the line breaks and tabs between its tokens
// made blanks (inside its strings they are escapes already, or it would not have parsed).
bool EmbeddedJson(const std::string& value, std::string& out) {
    if (!(IsJsonArrayText(value) || IsJsonObjectText(value))) return false;
    // Matching brackets alone are not enough: "[a]" starts and ends right but fails the parse, so
    // it is quoted.
    if (!nlohmann::ordered_json::accept(value)) return false;
    out = value;
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return true;
}

}  // namespace

TJsonWriter::TJsonWriter() = default;
TJsonWriter::~TJsonWriter() = default;

bool TJsonWriter::IsSingleLine() const {
    return JsonFormat != "Array With Name" && JsonFormat != "Array Without Name" &&
           JsonFormat != "One By One";
}

bool TJsonWriter::HasBrackets() const { return !IsSingleLine(); }

void TJsonWriter::ReadSourceSample(const TStringList& sourceFieldNames, const TSampleRows& rows) {
    if (DestStruct) DestStruct->ReadSourceSampleForFieldKinds(sourceFieldNames, rows);
}

void TJsonWriter::BeforeWork() {
    OutputEncodingCode = EncodingCode();
    DecimalSeparator = GetDecimalSeparator();
    RecordsWritten = 0;
    OpenFile();
    if (ArrayName.empty())
        ArrayName = !SourceTableName.empty() ? SourceTableName : ExtractFileNameNoExt(FileName);
    Line.clear();
    ArrayPath.Clear();
    ArrayIndent.clear();
    if (JsonFormat == "Array With Name") {
        // With ArrayName "db.orders": ArrayPath is [db, orders], ArrayIndent one tab, and Line
        // becomes "{", "\t"db":", "\t{", "\t\t"orders":", "\t\t[" on separate lines, so records
        // open three tabs in.
        for (const std::string& part : SplitString(ArrayName, ".")) ArrayPath.Add(part);
        const size_t n = ArrayPath.Count();
        ArrayIndent.assign(n - 1, '\t');
        Line = "{\r\n";
        for (size_t level = 1; level < n; ++level) {
            const std::string tabs(level, '\t');
            Line += tabs + JsonQuote(ArrayPath[level - 1]) + ":\r\n" + tabs + "{\r\n";
        }
        const std::string tabs(n, '\t');
        Line += tabs + JsonQuote(ArrayPath[n - 1]) + ":\r\n" + tabs + "[\r\n";
    } else if (JsonFormat == "Array Without Name") {
        Line = "[\r\n";
    }
    if (!Line.empty()) BufferLine();
    NewRecord();
}

std::string TJsonWriter::FormatValue(int index, const std::string& value) {
    const size_t i = static_cast<size_t>(index);
    const std::string& column = FieldNames[i];
    // Types are kept under the source names; the destination structure's lists under the output
    // names.
    const std::string& typeName =
        SourceFieldNames.Count() == FieldNames.Count() ? SourceFieldNames[i] : column;
    const auto typeIt = FieldTypes.find(typeName);
    const bool typed = typeIt != FieldTypes.end();
    std::string v = value;
    // Date conversion takes precedence over the separator change; with separator "," a float "3,5"
    // becomes "3.5".
    if (NeedsDateConversion(column))
        v = ConvertDateValue(column, value);
    else if (typed && typeIt->second == ftFloat && DecimalSeparator != '.')
        v = ReplaceAll(value, std::string(1, DecimalSeparator), ".");
    // "null" stays bare in every column, text columns included.
    if (v == "null") return v;
    std::string embedded;
    if (EmbeddedJson(v, embedded)) return embedded;
    const bool isBoolean = typed && typeIt->second == ftBoolean;
    const bool isNumber = typed
                              ? IsNumericFieldType(typeIt->second)
                              : DestStruct && DestStruct->FieldProperties().NumberFields.IndexOf(column) >= 0;
    if (isNumber || isBoolean) {
        // An empty number or Boolean becomes null; a number text that IsJsonNumberText rejects, or
        // a Boolean other than true/false in any case, falls through to a quoted string. "TRUE" is
        // written as true.
        if (v.empty()) return "null";
        if (isNumber && IsJsonNumberText(v)) return v;
        if (isBoolean && (SameText(v, "true") || SameText(v, "false"))) return LowerCase(v);
    }
    return JsonQuote(v);
}

const std::vector<std::string>& TJsonWriter::Segments(size_t index) {
    // A change in the column count resets both caches, so every name is split again.
    if (SegmentNames.size() != FieldNames.Count()) {
        SegmentNames.assign(FieldNames.Count(), std::string());
        SegmentCache.assign(FieldNames.Count(), std::vector<std::string>());
    }
    // An entry is split again when the name at its index changed since it was cached, so a renamed
    // column never uses old segments.
    if (SegmentCache[index].empty() || SegmentNames[index] != FieldNames[index]) {
        SegmentNames[index] = FieldNames[index];
        SegmentCache[index] = SplitString(FieldNames[index], "/");
    }
    return SegmentCache[index];
}

void TJsonWriter::Write() {
    const bool single = IsSingleLine();
    std::string open, indent, close;
    if (JsonFormat == "Array With Name") {
        open = ArrayIndent + "\t\t{\r\n";
        indent = ArrayIndent + "\t\t\t";
        close = ArrayIndent + "\t\t},\r\n";
    } else if (JsonFormat == "Array Without Name") {
        open = "\t{\r\n";
        indent = "\t\t";
        close = "\t},\r\n";
    } else if (JsonFormat == "One By One") {
        open = "{\r\n";
        indent = "\t";
        close = "},\r\n";
    } else {
        open = "{";
        close = "}\r\n";
    }
    Line = open;
    // A member goes on after the one before it: a comma when it belongs to the same object, then
    // the line end of the one before.
    bool lineOpen = false;
    const auto next = [&](bool comma) {
        if (comma) Line += ',';
        if (lineOpen && !single) Line += "\r\n";
        lineOpen = true;
    };
    const auto tabs = [&](size_t n) { return single ? std::string() : std::string(n, '\t'); };
    std::vector<std::string> stack;      // names of the nested objects open now
    // Index 0 is the record object itself; each opened nested object pushes its own entry, so
    // hasMember is always one longer than stack.
    std::vector<bool> hasMember{false};  // per depth: the object has a member already
    const auto closeTo = [&](size_t depth) {
        while (stack.size() > depth) {
            stack.pop_back();
            hasMember.pop_back();
            next(false);
            Line += indent + tabs(stack.size()) + "}";
        }
    };
    const size_t n = FieldNames.Count();
    for (size_t i = 0; i < n; ++i) {
        // A column without a name is the member "" (a legal member name): its values are kept.
        const std::vector<std::string>& segments = Segments(i);
        const size_t k = segments.size() - 1;
        size_t common = 0;
        while (common < stack.size() && common < k && stack[common] == segments[common]) ++common;
        closeTo(common);
        for (size_t j = common; j < k; ++j) {
            next(hasMember[j]);
            hasMember[j] = true;
            Line += indent + tabs(j) + JsonQuote(segments[j]) + ":{";
            stack.push_back(segments[j]);
            hasMember.push_back(false);
        }
        next(hasMember[k]);
        hasMember[k] = true;
        Line += indent + tabs(k) + JsonQuote(segments[k]) + ":" +
                FormatValue(static_cast<int>(i), i < Values.Count() ? Values[i] : std::string());
    }
    closeTo(0);
    if (lineOpen && !single) Line += "\r\n";
    Line += close;
    BufferLine();
    ++RecordsWritten;
}

void TJsonWriter::AfterWork() {
    FlushBuffer();
    if (Stream && HasBrackets()) {
        if (RecordsWritten > 0) {
            // Back over the last record's "," CR LF: the file is not shortened, what follows
            // overwrites the rest (or a line feed stays at the end).
            const bool wide = OutputEncodingCode == "ucs2le" || OutputEncodingCode == "ucs2be";
            // Each bracketed record ends in "},\r\n", 3 bytes or 6 in UCS-2. Seeking back puts the
            // next write on the comma: "\r\n" overwrites ",\r", leaving "}\r\n\n", and the closing
            // text overwrites the final LF, e.g. "]" gives "}\r\n]". With "One By One" nothing
            // follows, so the LF stays.
            if (::lseek(Stream->Get(), wide ? -6 : -3, SEEK_END) < 0)
                RaiseFileError("seek in", FileName, errno);
        }
        // With no records only the line end is added; nothing is stepped back over.
        WriteText("\r\n");
    }
    std::string closing;
    if (JsonFormat == "Array With Name") {
        closing = ArrayIndent + "\t]\r\n";
        // Closes the enclosing objects innermost first; for "db.orders" the closing is "\t\t]",
        // "\t}", then "}", mirroring the opening from BeforeWork.
        for (size_t level = ArrayPath.Count() - 1; level >= 1; --level)
            closing += std::string(level, '\t') + "}\r\n";
        closing += "}";
    } else if (JsonFormat == "Array Without Name") {
        closing = "]";
    }
    if (Stream && !closing.empty()) WriteText(closing);
    CloseOutput();
    // ArrayPath is cleared for the next run; ArrayName keeps its value.
    ArrayPath.Clear();
}

// ---- TOneValueAsWholeFileWriter ----

void TOneValueAsWholeFileWriter::Write() {
    // Only the first value is written, and this method adds no separator or line end between rows.
    if (!Values.Empty()) WriteText(Values[0]);
}

}  // namespace quorlix
