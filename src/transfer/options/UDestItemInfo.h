#pragma once
// TDestItemInfo: one destination column as the field map gives it to the destination options.
#include <string>

namespace quorlix {

struct TDestItemInfo {
    std::string Name;        // destination field
    std::string DateFormat;  // date format of its values
    std::string NullIf;      // the text that stands for NULL
    bool IsNumeric = false;
};

// Empties the three texts and clears IsNumeric.
inline void ClearDestItemInfo(TDestItemInfo& info) { info = TDestItemInfo{}; }

}  // namespace quorlix
