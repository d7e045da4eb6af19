/*
 * Implements the date-format advisers. The base class answers with a parser that a caller sets,
 * and it offers no formats. SuggestDateFormat asks HasDateFormats, AllowsDateFormat and the parser
 * in turn, then calls the virtual DetectDateFormat, so each subclass changes the outcome by
 * overriding those steps. The file matcher owns its parser and filters the parser's raw detection.
 * The table matcher takes the table structure's parser at each call and allows a format only for
 * date/time columns.
 */
#include "transfer/table/UDateFormatMatcher.h"

#include "db/dialect/UDateFormatParser.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

TDateFormatMatcher::~TDateFormatMatcher() = default;

TDateFormatParser* TDateFormatMatcher::GetDateFormatParser() { return DateFormatParser; }

std::string TDateFormatMatcher::DetectDateFormat(int index, const TSampleRows& rows) {
    TDateFormatParser* parser = GetDateFormatParser();
    // A negative index returns empty, so the cast to size_t never receives a negative value.
    if (!parser || index < 0) return std::string();
    return parser->DetectColumnFormat(rows, static_cast<size_t>(index));
}

bool TDateFormatMatcher::HasDateFormats() { return false; }

bool TDateFormatMatcher::AllowsDateFormat(const std::string& fieldName) { return false; }

std::string TDateFormatMatcher::SuggestDateFormat(const std::string& fieldName, int index,
                                                  const TSampleRows& rows) {
    // For a plain TDateFormatMatcher this is always empty, because its HasDateFormats returns
    // false.
    if (!HasDateFormats() || !AllowsDateFormat(fieldName) || !GetDateFormatParser()) return std::string();
    return DetectDateFormat(index, rows);
}

TStringList TDateFormatMatcher::GetDateFormats() {
    TStringList formats;
    if (TDateFormatParser* parser = GetDateFormatParser()) formats.AddStrings(parser->FormatNames());
    return formats;
}

TFileDateFormatMatcher::TFileDateFormatMatcher() : OwnParser(std::make_unique<TDateFormatParser>()) {}

TFileDateFormatMatcher::~TFileDateFormatMatcher() = default;

TDateFormatParser* TFileDateFormatMatcher::GetDateFormatParser() { return OwnParser.get(); }

std::string TFileDateFormatMatcher::DetectDateFormat(int index, const TSampleRows& rows) {
    if (index < 0) return std::string();
    const std::string raw = OwnParser->DetectColumnRawFormat(rows, static_cast<size_t>(index));
    const std::string upper = UpperCase(raw);
    // The raw text is compared in upper case, so these two results give no format whatever their
    // case.
    if (upper == "CANNOT DETECT" || upper.find("EXCEL") != std::string::npos) return std::string();
    return OwnParser->ConvertFormat(raw);
}

TTableDateFormatMatcher::TTableDateFormatMatcher(TTableStruct* tableStruct) : TableStruct(tableStruct) {
    // A null structure is refused here, so the overrides dereference TableStruct without a check.
    if (!TableStruct) throw Exception("TTableDateFormatMatcher: no table structure");
}

// The parser is read from the structure on each call, so a parser the structure replaces is
// followed.
TDateFormatParser* TTableDateFormatMatcher::GetDateFormatParser() { return &TableStruct->DateFormatParser(); }

bool TTableDateFormatMatcher::AllowsDateFormat(const std::string& fieldName) {
    return TableStruct->IsDateTimeColumn(fieldName);
}

}  // namespace quorlix
