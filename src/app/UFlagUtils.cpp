/*
 * Maps bool to the "1"/"0" flags of cells and those flags to the "-1"/"0" form of settings; every
 * comparison is exact and case-sensitive.
 */
#include "app/UFlagUtils.h"

namespace quorlix {

std::string BoolToFlag(bool value) { return value ? "1" : "0"; }

bool FlagToBool(std::string_view text) { return text == "1"; }

std::string NormalizeBoolFlag(std::string_view text) {
    return text == "1" || text == "-1" || text == "True" ? "1" : "0";
}

std::string FlagToBoolStr(std::string_view text) { return text == "1" ? "-1" : "0"; }

}  // namespace quorlix
