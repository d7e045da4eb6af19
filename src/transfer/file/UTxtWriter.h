#pragma once
// TTxtWriter: rows as delimited text: one line per row, values separated by a delimiter text, each
// value between quote texts, with optional header line, trailing delimiter, bare numbers and
// removal of line breaks inside values. The bad-row file and the text export formats write with it.
//
// The caller's order per row is NewRecord, SetValue for each value, Write; the pending text reaches
// the file through Flush or AfterWork only (destruction closes the file without writing it).
#include <string>

#include "transfer/file/UFlatFileWriter.h"

namespace quorlix {

class TTxtWriter : public TFlatFileWriter {
public:
    TTxtWriter();
    ~TTxtWriter() override;

    // Between two values of a line.
    std::string Delimiter;
    // Before and after each value and header name; empty = values are not enclosed.
    std::string QuotedBy;
    bool Header = false;
    bool TrailingDelimiter = false;
    // Enclose the values of numeric columns too.
    bool QuoteNumbers = true;
    // Inside quoted values CR becomes one space and LF is removed.
    bool ReplaceCRLF = true;

    void SetDelimiter(const std::string& text) { Delimiter = text; }
    // "TAB" -> a tab, "WHITESPACE" -> a space, any other text is the delimiter itself (exact names).
    void SetDelimiterName(const std::string& name);
    void SetQuoteChar(char c) { QuotedBy = std::string(1, c); }
    void SetQuotedBy(const std::string& text) { QuotedBy = text; }
    void SetHeader(bool value) { Header = value; }
    void SetTrailingDelimiter(bool value) { TrailingDelimiter = value; }
    void SetQuoteNumbers(bool value) { QuoteNumbers = value; }
    void SetReplaceCRLF(bool value) { ReplaceCRLF = value; }
    void SetSourceFieldNames(const TStringList& names) { SourceFieldNames.Assign(names); }

    // OpenFile, the header line when Header, NewRecord.
    void BeforeWork() override;
    // The line of the current row into the pending text.
    void Write() override;
    bool NullAsEmpty() override { return true; }

    void WriteHeader();
    std::string FormatValue(const std::string& value) const;
    std::string EscapeValue(const std::string& value) const;
    static std::string ReplaceLineBreaks(const std::string& value);
};

}  // namespace quorlix
