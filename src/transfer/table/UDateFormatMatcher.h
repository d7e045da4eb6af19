#pragma once
// TDateFormatMatcher: the destination options' adviser on date formats: which fields take a date
// format, which formats the user may choose, and a format suggested from source sample rows.
// TTableDateFormatMatcher asks the target table's structure and its database's date-format parser;
// TFileDateFormatMatcher accepts a date format for every field of a file export.
#include <memory>
#include <string>

#include "app/USampleValueUtil.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TDateFormatParser;
class TTableStruct;

class TDateFormatMatcher {
public:
    TDateFormatMatcher() = default;
    virtual ~TDateFormatMatcher();
    TDateFormatMatcher(const TDateFormatMatcher&) = delete;
    TDateFormatMatcher& operator=(const TDateFormatMatcher&) = delete;

    // The parser the base class answers with (not owned); none unless a caller sets one.
    TDateFormatParser* DateFormatParser = nullptr;

    virtual TDateFormatParser* GetDateFormatParser();
    // The parser's database format of column index of rows; empty without a parser.
    virtual std::string DetectDateFormat(int index, const TSampleRows& rows);
    // The destination offers date formats at all [false].
    virtual bool HasDateFormats();
    // The field may take a date format [false].
    virtual bool AllowsDateFormat(const std::string& fieldName);

    // Empty unless date formats are offered, the field allows one and there is a parser; then the
    // format detected for column index of rows.
    std::string SuggestDateFormat(const std::string& fieldName, int index, const TSampleRows& rows);
    // The format names offered to the user ("Auto Detect" first, then the database's formats);
    // empty without a parser.
    TStringList GetDateFormats();
};

// File exports: every field may take a date format; the matcher owns a base parser.
class TFileDateFormatMatcher : public TDateFormatMatcher {
public:
    TFileDateFormatMatcher();
    ~TFileDateFormatMatcher() override;

    TDateFormatParser* GetDateFormatParser() override;
    // The raw detection of the column converted to a format text; empty for a column that cannot
    // be detected or holds spreadsheet serial numbers.
    std::string DetectDateFormat(int index, const TSampleRows& rows) override;
    bool HasDateFormats() override { return true; }
    bool AllowsDateFormat(const std::string& fieldName) override { return true; }

private:
    std::unique_ptr<TDateFormatParser> OwnParser;
};

// Table destinations: only the table's date/time columns take a format; the parser is the table
// structure's current one.
class TTableDateFormatMatcher : public TDateFormatMatcher {
public:
    // tableStruct is not owned and must outlive the matcher.
    explicit TTableDateFormatMatcher(TTableStruct* tableStruct);

    TTableStruct* TableStruct;

    TDateFormatParser* GetDateFormatParser() override;
    bool HasDateFormats() override { return true; }
    bool AllowsDateFormat(const std::string& fieldName) override;
};

}  // namespace quorlix
