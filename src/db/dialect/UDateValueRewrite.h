#pragma once
// Value rewrites: for targets that take no format string (Access, DBF, SQL Server), values of some
// detector formats are rearranged by character positions and separators into a text the database
// reads by itself, mostly year-month-day with "-" and a time with ":". One table per target, in the
// order the targets register them; a rule whose condition does not hold (a length, a separator
// count) returns the value unchanged.
#include <span>
#include <string>

namespace quorlix {

struct TValueRewrite {
    const char* Format;  // detector format
    std::string (*Rule)(const std::string& value);
};

std::span<const TValueRewrite> AccessValueRewrites();  // 31 formats
std::span<const TValueRewrite> DBFValueRewrites();     // 36 formats
std::span<const TValueRewrite> MsSqlValueRewrites();   // 45 formats

// The format spelling of these targets (and InterBase): every "hh24" -> "hh", every "f" -> "n".
std::string ConvertLiteralFormat(const std::string& detectorFormat);

// The rule of a detector format (letter case ignored); nullptr when the table has none.
const TValueRewrite* FindValueRewrite(std::span<const TValueRewrite> rules, const std::string& format);

}  // namespace quorlix
