/*
 * Reads and writes the text form of yes/no flags in table descriptions.
 */
#include "db/catalog/UTableInfo.h"

#include <cstdlib>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool ReadFlag(std::string_view text) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    if (SameText(s, "True")) return true;
    int64_t n = 0;
    // Whole integers count by value, so "-1" and "2" are true and "0" false.
    if (TryStrToInt64(s, n)) return n != 0;
    // Decimal numbers ("1.0") count as numbers too.
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end && *end == '\0') return d != 0.0;
    return false;
}

std::string FlagText(bool value) { return value ? "-1" : "0"; }

}  // namespace quorlix
