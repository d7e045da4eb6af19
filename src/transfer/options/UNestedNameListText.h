#pragma once
// A list of entries of names stored as one settings value, entries separated by one character and
// the names of an entry by another ("a;b;c|d;e;f"). Names that hold a separator, a control
// character, begin with "\" or end with a blank cannot stand in that plain form; a list with such
// a name is written in an escaped form instead: "\" + the entries joined by the outer separator,
// each entry as EncodeNameList writes its names with the inner separator, with "\" and the outer
// separator escaped once more. Plain lists keep their form byte for byte, so older readers and
// older files are not affected.
#include <string>
#include <vector>

namespace quorlix {

using TNameEntries = std::vector<std::vector<std::string>>;

std::string EncodeNestedNameList(const TNameEntries& entries, char outer, char inner);
// The entries of a text in the escaped form; false, entries untouched, for any other text (which
// the caller reads in its own way).
bool DecodeEscapedNestedNameList(const std::string& text, char outer, char inner, TNameEntries& entries);

}  // namespace quorlix
