#pragma once
// TDateFormatDetector: the ordered table of the text layouts ("detector formats") that date and time
// values of source documents come in, each with the regular expression that recognises it, and the
// detection of the layout of one value.
//
// The table order is the only tie-break: the first row whose expression matches wins, so
// "01/02/2020" is "mm/dd/yyyy" and "13/02/2020" is "dd/mm/yyyy".
//
// Not thread-safe: a detector reuses one expression object; each date format parser owns its own.
#include <cstddef>
#include <span>
#include <string>

#include "platform/rtl/URegExpr.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

// One building block of the expressions: its exact expression text and its name
// ("(\d{4})" = "YEAR_4_REG"). A group of an expression whose text equals a block's text counts as
// that block.
struct TDateRegexPart {
    const char* Expression;
    const char* Name;
};

// One row of the detector table.
struct TDetectorFormat {
    const char* Format;
    const char* Expression;
};

// The 14 building blocks, in their fixed order.
std::span<const TDateRegexPart> DateRegexParts();
// The 94 detector formats, in table order.
std::span<const TDetectorFormat> DetectorFormats();

// The answer of a detection that found no row.
inline constexpr const char* kCannotDetect = "Cannot Detect";

class TDateFormatDetector {
public:
    TDateFormatDetector();
    TDateFormatDetector(const TDateFormatDetector&) = delete;
    TDateFormatDetector& operator=(const TDateFormatDetector&) = delete;

    // The detector format of value, or "Cannot Detect". The value is trimmed, upper-cased (ASCII)
    // and taken out of one pair of double, then single quotes before the rows are tried, so the
    // letters of the expressions ("ISODATE", "T", "Z", "GMT", "UTC") are upper case.
    std::string Detect(const std::string& value);
    // The form of a value that the rows are tried on: trimmed, upper-cased, out of its quotes.
    static std::string NormalizeValue(const std::string& value);

    // expression = detector format, the table rows in order.
    THashedStringList Formats;

private:
    TRegExpr RegExpr;
};

}  // namespace quorlix
