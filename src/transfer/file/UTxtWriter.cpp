#include "transfer/file/UTxtWriter.h"

#include "app/UDBUtil.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TTxtWriter::TTxtWriter() = default;

// The file is released without writing the pending text: a user of the writer calls Flush or
// AfterWork first.
TTxtWriter::~TTxtWriter() { Stream.reset(); }

void TTxtWriter::SetDelimiterName(const std::string& name) {
    if (name == "TAB")
        Delimiter = "\t";
    else if (name == "WHITESPACE")
        Delimiter = " ";
    else
        Delimiter = name;
}

void TTxtWriter::BeforeWork() {
    OpenFile();
    if (Header) WriteHeader();
    NewRecord();
}

void TTxtWriter::WriteHeader() {
    TStringList& names = GetFieldNames();
    Line.clear();
    // Names are quoted as values are (a quote doubled inside double quotes, a name holding the
    // delimiter enclosed when there is no quote text), so that a reader splits the header as it
    // splits the rows; their line breaks are kept.
    for (size_t i = 0; i < names.Count(); ++i) {
        Line += QuotedBy + EscapeValue(names[i]) + QuotedBy;
        if (i + 1 < names.Count() || TrailingDelimiter) Line += Delimiter;
    }
    WriteText(Line + "\r\n");
}

void TTxtWriter::Write() {
    Line.clear();
    const size_t n = FieldNames.Count();
    const bool bySource = SourceFieldNames.Count() == n;
    for (size_t i = 0; i < n; ++i) {
        const std::string& value = i < Values.Count() ? Values[i] : std::string();
        bool bare = false;
        if (!QuoteNumbers) {
            const auto it = FieldTypes.find(bySource ? SourceFieldNames[i] : FieldNames[i]);
            bare = it != FieldTypes.end() && IsNumericFieldType(it->second);
        }
        if (bare)
            Line += value;
        else
            Line += QuotedBy + FormatValue(value) + QuotedBy;
        if (i + 1 < n || TrailingDelimiter) Line += Delimiter;
    }
    Line += "\r\n";
    BufferLine();
}

std::string TTxtWriter::FormatValue(const std::string& value) const {
    std::string v = EscapeValue(value);
    return ReplaceCRLF ? ReplaceLineBreaks(v) : v;
}

std::string TTxtWriter::EscapeValue(const std::string& value) const {
    if (!QuotedBy.empty()) return QuotedBy == "\"" ? ReplaceAll(value, "\"", "\"\"") : value;
    if (!Delimiter.empty() && value.find(Delimiter) != std::string::npos) return "\"" + value + "\"";
    return value;
}

std::string TTxtWriter::ReplaceLineBreaks(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\r')
            out.push_back(' ');
        else if (c != '\n')
            out.push_back(c);
    }
    return out;
}

}  // namespace quorlix
