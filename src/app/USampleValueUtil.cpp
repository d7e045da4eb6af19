/*
 * Decides from sample rows whether a column can be typed as number, integer, 64-bit integer or
 * float, or whether it holds long text. Each number check passes one per-value test to
 * EveryCheckedValue. That helper first checks that the column exists in the first row, then reads
 * every row through ValueAt, so a shorter later row raises. The overloads without a separator use
 * the user's decimal separator.
 */
#include "app/USampleValueUtil.h"

#include <functional>

#include "app/USystemUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

const std::string& ValueAt(const TSampleRows& rows, size_t row, size_t column) {
    // The numbers in the message are 1-based: row index 2 and column index 0 read "Sample row 3
    // has no value for column 1".
    if (column >= rows[row].size())
        throw Exception(Format("Sample row %d has no value for column %d", static_cast<int>(row + 1),
                               static_cast<int>(column + 1)));
    return rows[row][column];
}

bool HasColumn(const TSampleRows& rows, size_t column) { return !rows.empty() && column < rows[0].size(); }

// Applies test to every value that is neither empty nor "N/A"; false at the first failure and when
// every value was skipped.
bool EveryCheckedValue(const TSampleRows& rows, size_t column,
                       const std::function<bool(const std::string&)>& test) {
    if (!HasColumn(rows, column)) return false;
    bool checked = false;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string& value = ValueAt(rows, r, column);
        if (value.empty() || SameText(value, "N/A")) continue;
        if (!test(value)) return false;
        // This is set only after a value passed, so a column holding nothing but empty and "N/A"
        // values answers false.
        checked = true;
    }
    return checked;
}

}  // namespace

bool IsNumberText(std::string_view text) {
    double value;
    return TryStrToFloat(text, value, '.');
}

bool IsAutoDetect(std::string_view text) { return SameText(text, "Auto Detect"); }

bool IsNumberColumn(const TSampleRows& rows, size_t column, char decimalSeparator) {
    return EveryCheckedValue(rows, column, [decimalSeparator](const std::string& v) {
        if (!IsNumberText(v)) return false;
        // Only a leading "0" followed by more characters is tested further: "0042" fails, while
        // "0.5" and "0" pass. "-0" does not start with "0" and passes this step.
        if (v[0] != '0' || v.size() == 1) return true;
        return v[1] == decimalSeparator || v[1] == '.';
    });
}

bool IsNumberColumn(const TSampleRows& rows, size_t column) {
    return IsNumberColumn(rows, column, GetDecimalSeparator());
}

bool IsIntegerColumn(const TSampleRows& rows, size_t column) {
    return EveryCheckedValue(rows, column, [](const std::string& v) {
        int n;
        // The round trip rejects texts that convert but are written differently, such as "+5" or
        // "007". "3000000000" overflows int and fails here, but it passes IsInt64Column.
        return TryStrToInt(v, n) && IntToStr(n) == v;
    });
}

bool IsInt64Column(const TSampleRows& rows, size_t column) {
    return EveryCheckedValue(rows, column, [](const std::string& v) {
        int64_t n;
        return TryStrToInt64(v, n) && IntToStr(n) == v;
    });
}

bool IsFloatColumn(const TSampleRows& rows, size_t column, char decimalSeparator) {
    return EveryCheckedValue(rows, column, [decimalSeparator](const std::string& v) {
        double d;
        int64_t n;
        if (!TryStrToFloat(v, d, decimalSeparator) && !TryStrToInt64(v, n)) return false;
        return !(v.size() > 1 && v[0] == '0' && v[1] != '.');
    });
}

bool IsFloatColumn(const TSampleRows& rows, size_t column) {
    return IsFloatColumn(rows, column, GetDecimalSeparator());
}

bool HasLongTextColumn(const TSampleRows& rows, size_t column) {
    if (!HasColumn(rows, column)) return false;
    for (size_t r = 0; r < rows.size(); ++r)
        if (ValueAt(rows, r, column).size() > 255) return true;
    return false;
}

}  // namespace quorlix
