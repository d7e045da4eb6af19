#pragma once
// Names made unique with a numbered suffix, and common chores on string lists.
#include <string>
#include <string_view>

namespace quorlix {

class TStringList;

// The first maxLength - suffixLength - 1 bytes of name (cut on a UTF-8 character boundary), "_" and
// a counter of suffixLength - 1 digits with leading zeros. The counter is 1, or one more than the
// number that already stands after the cut as "_" + digits. With 30 and 4: "name" -> "name_001",
// and a 25-byte head followed by "_001" -> the same head + "_002".
std::string IncNameSuffix(std::string_view name, int maxLength, int suffixLength);
// Every item of a is found in b (by b's own lookup); true for an empty a.
bool ListContainsAll(const TStringList& a, const TStringList& b);
// Every item replaced by DequoteText of it.
void DequoteItems(TStringList& list, char quoteChar);
// The items, each in double quotes (inner quotes not doubled), joined by ","; empty for no items.
std::string QuotedCommaList(const TStringList& list);
// dest is cleared and receives the ASCII lower-case form of every item of source, in order.
void LowerCaseList(const TStringList& source, TStringList& dest);
// Adds text unless the list already finds it (by its own lookup).
void AddIfAbsent(const std::string& text, TStringList& list);

// The mapping step of LowerCaseList.
struct TMockObject {
    static std::string LowerCaseText(std::string_view text);
};

}  // namespace quorlix
