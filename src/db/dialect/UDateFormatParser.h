#pragma once
// TDateFormatParser: date and time texts of source documents turned into texts a target database
// accepts.
//
// Vocabulary: a detector format is one of the layouts of TDateFormatDetector ("dd/mm/yyyy",
// "yyyy-mm-ddThh24:mi:ss.fffZ", "Excel Date", ...); a DB format is the same layout spelled in the
// target's tokens (ConvertFormat: "%d/%m/%Y" for MySQL, "DD/MM/YYYY" for PostgreSQL). The base class
// serves every target without a parser of its own (ODBC, "Azure SQL", file outputs); the per-kind
// subclasses override only the six virtual operations.
//
// Contracts callers rely on:
// - ConvertValue never fails: what a database cannot read it reports when the statement runs.
// - ParseDateTime raises EConvertError for a value that does not read by its format or names an
//   impossible date; it never makes up a date.
// - DB format names are looked up exactly first and ignoring letter case only when no exact name
//   exists, so formats that differ only in case ("%m/%d/%Y", "%m/%d/%y") stay distinct.
//
// One instance is not thread-safe: it keeps the value being converted in its fields.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/USampleValueUtil.h"
#include "db/dialect/UDateFormatDetector.h"
#include "db/dialect/UDateLocaleTranslator.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/URegExpr.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

// The marker of a column whose format is detected from sample values (IsAutoDetect tests it).
inline constexpr const char* kAutoDetect = "Auto Detect";
// The format setting (any letter case) under which every value is detected by itself.
inline constexpr const char* kDetectPerRecord = "detect per record";

// The parts of one value split by its detector format; an empty text is a part not found. Texts are
// as matched, except Year (four digits, "20" or the matched century put before a two-digit year),
// Month (a number when the value names the month) and Hour (moved to the afternoon for "PM").
struct TDateTextParts {
    std::string Year, Month, Day, Hour, Minute, Second, Fraction;
};

// A server's canonical date ("yyyy-mm-dd") or date-time ("yyyy-mm-dd hh:nn:ss") text.
enum class TCanonicalDateText { None, Date, DateTime };

class TDateFormatParser {
public:
    TDateFormatParser();
    virtual ~TDateFormatParser();
    TDateFormatParser(const TDateFormatParser&) = delete;
    TDateFormatParser& operator=(const TDateFormatParser&) = delete;

    // The per-kind operations.
    // Adds the detector formats whose values this target cannot take as they are.
    virtual void RegisterRewriteFormats();
    // Rearranges CurrentValue of CurrentFormat (called only for the registered formats).
    virtual void RewriteValue();
    // The clean-up chain on CurrentValue.
    virtual void CleanValue();
    // Detector format -> DB format.
    virtual std::string ConvertFormat(const std::string& detectorFormat);
    // The DB format of one value; the default format when the value is not recognised.
    virtual std::string DetectFormat(const std::string& value);
    // For a column's DB format and field type: a format text for the dialect's string-to-date
    // function, or a complete expression holding "ParamName" where the parameter goes.
    virtual std::string GetDBFormatExpression(const std::string& format, TFieldType fieldType);
    // The canonical text that a converted value of a column with this DB format and field type may
    // be written as directly, in place of the string-to-date expression, because the target reads
    // it exactly as the expression would and stores the same (IsCanonicalDateText tells whether a
    // value is one). None (the base answer) where the expression must stay.
    virtual TCanonicalDateText CanonicalDateText(const std::string& dbFormat, TFieldType fieldType);
    // text is exactly the canonical text of that kind naming a valid date (years 1000 to 9999) and
    // time of day; false for None.
    static bool IsCanonicalDateText(std::string_view text, TCanonicalDateText kind);

    // The detector format of one value, or "Cannot Detect".
    std::string DetectRawFormat(const std::string& value);
    std::string GetDefaultFormat();
    // The DB format of a sample column; the last value that is neither empty nor "N/A" decides, and
    // the default format stands when there is none or it is not recognised.
    std::string DetectColumnFormat(const TSampleRows& rows, size_t column);
    // The detector format of a sample column after plausibility tests: "CANNOT DETECT" when there is
    // nothing to look at, "Cannot Detect" when the last value is not recognised, empty when a value
    // fails a test (a six-digit "yymmdd" value whose middle is no month, a "yyyy..." value whose
    // year does not begin with 19 or 20).
    std::string DetectColumnRawFormat(const TSampleRows& rows, size_t column);
    // ConvertFormat of the format, or of "yyyy-mm-ddThh24:mi:ss.fffTZR" for an "ISODATE" format.
    std::string ConvertIsoDateFormat(const std::string& format);
    // One value of a date column, given the column's format setting (a DB format, a detector format
    // or "detect per record"), as the text for the target. An empty value stays empty. The text is
    // the parser's own, valid until its next call.
    const std::string& ConvertValue(const std::string& value, const std::string& formatSetting);
    // An ISO date-time text with a UTC offset ("2024-05-06T07:08:09.5+02:00", "...-0500") is
    // rewritten as the same instant in UTC, in the same layout, without the offset
    // ("2024-05-06T05:08:09.5") or, with keepOffset, with a zero one ("...09.5+00:00"): the
    // targets' sessions work in UTC, so a column without a zone gets the UTC wall time and a zoned
    // one the instant. False, value unchanged, for any other text.
    static bool ShiftOffsetToUtc(std::string& value, bool keepOffset);
    // A format setting written in the tokens of the program's own date formats, as the docs write
    // them ("yyyy-mm-dd hh:nn:ss", "dd/mm/yyyy hh:nn:ss.zzz": nn the minutes, hh a 24-hour clock
    // unless "am/pm" follows, zzz the milliseconds), as the detector layout it stands for
    // ("yyyy-mm-dd hh24:mi:ss"); any other setting (a detector or DB format, "Auto Detect", empty)
    // unchanged. So such a format means the same on every kind.
    static std::string ProgramFormatToDetectorFormat(const std::string& setting);
    // The setting the parser works with: a format in the program's tokens as this kind's DB
    // format (ConvertFormat of its detector layout), any other setting unchanged.
    std::string SettingFormat(const std::string& setting);
    // The detector layout a format setting names (a detector format, a DB format of this kind, or
    // a format in the program's tokens); empty for none.
    std::string SettingLayout(const std::string& setting);
    // value reads whole by the format setting: it splits by the layout the setting names. True for
    // a setting without such a layout (an unknown format, ISODate, spreadsheet serials): their
    // reading is the server's.
    bool ReadsWhole(const std::string& value, const std::string& formatSetting);
    // CurrentValue, a spreadsheet serial number (days since 1899-12-30), as "hh:nn:ss" below 1,
    // else "yyyy-mm-dd hh:nn:ss" when it has a fraction, else "yyyy-mm-dd". Raises EConvertError
    // when CurrentValue is no number.
    void ExcelSerialToText();
    bool IsRewriteFormat(const std::string& format);
    // The date-time of a value read by a detector format (or a DB format of this target). Two-digit
    // years are 20yy, "PM" moves the hour to the afternoon, month names are translated, fractions
    // give the milliseconds (cut, not rounded), missing parts default to 1900-01-01 00:00:00.
    // Raises EConvertError when the value does not match the format, the format is unknown or the
    // parts name no valid date and time.
    TDateTime ParseDateTime(const std::string& value, const std::string& format);
    void ClearCaches();
    // The formats offered for a column: "Auto Detect", then the DB formats in table order.
    const TStringList& FormatNames();
    // DB format = detector format, one line per distinct DB format, in table order.
    const THashedStringList& DBFormats();
    // The detector formats registered for RewriteValue.
    const THashedStringList& RewriteFormats();

    // Splits a value by a detector format's expression; false when the format is unknown or has no
    // parts to split ("ISODate", spreadsheet serials) or the value does not match.
    bool SplitDateText(const std::string& value, const std::string& detectorFormat, TDateTextParts& parts);

    // Format tests (case-sensitive substring tests on a detector format).
    static bool HasFractionFormat(const std::string& format);
    static bool HasTimeZoneFormat(const std::string& format);
    static bool IsIsoDateFormat(const std::string& format);
    static bool HasDayNameFormat(const std::string& format);
    static bool IsExcelFormat(const std::string& format);

    // expression text = building-block name, the 14 blocks.
    THashedStringList RegexParts;
    // detector format = expression, in table order.
    THashedStringList FormatRegexes;
    // Detector formats already seen with local month names / local AM-PM designators.
    THashedStringList MonthNameFormats;
    THashedStringList AmPmFormats;
    std::string FormatSetting;
    std::string CurrentFormat;
    std::string CurrentValue;
    TDateFormatDetector Detector;
    TDateLocaleTranslator LocaleTranslator;

protected:
    // ConvertValue and ParseDateTime take a value's UTC offset to UTC (ShiftOffsetToUtc); false
    // for a kind whose texts keep their zone for the server. [true]
    virtual bool ShiftsOffsetsToUtc() const { return true; }
    // For RegisterRewriteFormats.
    void AddRewriteFormat(const std::string& detectorFormat);

    // The clean-up steps; each works on CurrentValue and tests CurrentFormat.
    void TranslateMonthNameIfNeeded();
    void TranslateAmPmIfNeeded();
    // The text inside an ISODate("...") wrapper (either quote, any letter case); unchanged when the
    // value has no wrapper.
    void UnwrapIsoDate();
    // A signed zone offset after the time, or before the final year of "... TZR yyyy" layouts, is
    // removed, then a final "GMT" or "UTC"; seconds, dates and years are never taken for a zone.
    void RemoveTimeZone();
    void RemoveTrailingZ();
    // The fraction after the seconds is removed; an AM/PM designator after it stays.
    void RemoveFraction();
    // The first "T" between two digits (the date-time separator) becomes one blank.
    void ReplaceDateTimeSeparator();
    void RemoveDayName();
    // A month name that does not begin the value is replaced by its two-digit number.
    void MonthNameToNumberIfNeeded();
    bool NeedsMonthNameTranslation();
    bool NeedsAmPmTranslation();

    // The parts joined as "yyyy-mm-dd hh:mi:ss.fff", each number with at least two digits: a year
    // gets month and day (default 01), so the text is always a whole date; a time alone starts with
    // a blank. With completeTime an hour gets minutes and seconds (default 00). The fraction is
    // right-padded to three digits and cut to maxFractionDigits. Empty when neither a year nor an
    // hour was found or a part is no number.
    static std::string JoinDateParts(const TDateTextParts& parts, bool completeTime,
                                     size_t maxFractionDigits);
    // The clean-up chain of the targets that read values without a format text (Access, DBF):
    // month names and AM/PM translated, ISODate unwrapped, zone, "Z" and (unless keepFraction)
    // fraction removed, the date-time "T" made a blank, a leading day name dropped.
    void CleanLiteralValue(bool keepFraction = false);
    // CurrentValue rebuilt from its parts as JoinDateParts writes them (local names translated,
    // an ISODate wrapper taken off and its inner text read by its own layout); false, with
    // CurrentValue translated but not rebuilt, when the value does not split by its format.
    bool RebuildValue(bool completeTime, size_t maxFractionDigits);
    // Fraction digits after the seconds beyond maxDigits are cut (for servers that refuse them).
    void CutFraction(size_t maxDigits);

    // The detector format that a format setting names: itself, or the one stored under a DB format.
    std::string ResolveDetectorFormat(const std::string& format);

    // Format spelling helpers of the kinds. Every run of "f" (longest first, first occurrence of
    // each length) replaced by token(n) for its length n.
    static std::string ReplaceFractionRuns(const std::string& format, std::string (*token)(int n));
    // Every "T" as the literal "T" in double quotes, a T already in quotes keeping one pair.
    static std::string QuoteLiteralT(const std::string& format);

    // For the clean-up steps of subclasses.
    TRegExpr CleanRegExpr;

private:
    struct TFormatLayout;
    // Hashed look-ups of the format tables, built once (layouts at construction, DB formats with
    // the formats), so that a value's format is found without a scan or an allocation.
    struct TLookupIndex;
    void EnsureFormats();
    // Exact name first, then the first layout in table order whose name matches ignoring case.
    const TFormatLayout* FindLayout(const std::string& detectorFormat) const;
    // The detector format stored under a DB format name (exact name first, then the first name in
    // table order that matches ignoring case); null when none.
    const std::string* FindDBFormat(const std::string& dbFormat);

    std::unique_ptr<TLookupIndex> Index;
    bool FormatsReady = false;
    // ConvertValue's last FindDBFormat: a column's setting stays the same from value to value.
    std::string LookedUpSetting, LookedUpFormat;
    const std::string* LookedUp = nullptr;
    bool HasLookedUp = false;
    THashedStringList DBFormatList;
    THashedStringList RewriteFormatList;
    TStringList FormatNameList;
    std::vector<TFormatLayout> Layouts;
    TRegExpr SplitRegExpr;
};

}  // namespace quorlix
