/*
 * Returns the base TDBHelper's non-finite literal for the word unchanged.
 */
#include "db/dialect/URedshiftDBHelper.h"

namespace quorlix {

std::string TRedshiftDBHelper::GetNonFiniteLiteral(const std::string& word) const {
    return TDBHelper::GetNonFiniteLiteral(word);
}

}  // namespace quorlix
