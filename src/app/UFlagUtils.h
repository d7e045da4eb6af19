#pragma once
// The Boolean texts of check-box cells ("1"/"0") and of settings ("-1"/"0").
#include <string>
#include <string_view>

namespace quorlix {

// "1" or "0".
std::string BoolToFlag(bool value);
// True exactly for "1".
bool FlagToBool(std::string_view text);
// "1" for "1", "-1" and "True" (exactly); "0" for anything else.
std::string NormalizeBoolFlag(std::string_view text);
// "-1" for "1", else "0".
std::string FlagToBoolStr(std::string_view text);

}  // namespace quorlix
