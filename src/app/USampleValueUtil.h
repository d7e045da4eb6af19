#pragma once
// Checks of sample values read from a source: whether a column holds numbers, integers or long
// texts, and the "Auto Detect" marker of columns whose type is to be found from samples.
//
// Sample rows: rows in order, each the row's values in column order; a column is addressed by its
// 0-based index. Every check answers false when there are no rows or the first row has no value at
// the index; a later row without that column raises Exception naming the row and the column.
// The number checks skip values that are empty or "N/A" (any letter case), stop at the first value
// that fails, and answer false when every value was skipped.
#include <string>
#include <string_view>
#include <vector>

namespace quorlix {

using TSampleRow = std::vector<std::string>;
using TSampleRows = std::vector<TSampleRow>;

// Every checked value is a number (IsNumberText) without a leading zero other than "0", "0." or
// "0" + the user's decimal separator (so codes such as 0042 are no numbers).
bool IsNumberColumn(const TSampleRows& rows, size_t column);
// Every checked value converts to a 32-bit / 64-bit integer whose decimal text is the value itself.
bool IsIntegerColumn(const TSampleRows& rows, size_t column);
bool IsInt64Column(const TSampleRows& rows, size_t column);
// Every checked value converts to a floating-point number with the user's decimal separator or to
// a 64-bit integer, and none longer than one character starts with "0" followed by anything but ".".
bool IsFloatColumn(const TSampleRows& rows, size_t column);
// Some value of the column, in any row, is longer than 255 bytes (nothing is skipped).
bool HasLongTextColumn(const TSampleRows& rows, size_t column);

// The whole text reads as a decimal number with "." as decimal point (optional sign, fraction and
// exponent), whatever the locale.
bool IsNumberText(std::string_view text);
// The text equals "Auto Detect" ignoring case.
bool IsAutoDetect(std::string_view text);

// The same checks with a given decimal separator (the user's one above); for tests and callers that
// know the separator of their source.
bool IsNumberColumn(const TSampleRows& rows, size_t column, char decimalSeparator);
bool IsFloatColumn(const TSampleRows& rows, size_t column, char decimalSeparator);

}  // namespace quorlix
