/*
 * Small helpers for TStringList items and generated names: bumping a numeric "_N" suffix within a
 * length limit, containment and insert-if-absent tests, quoting and dequoting items, and
 * lower-casing a list.
 */
#include "app/UDataStructUtil.h"

#include <algorithm>

#include "app/UStringUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string IncNameSuffix(std::string_view name, int maxLength, int suffixLength) {
    // k is the room left for the name's head before "_" and the suffix digits; it never goes
    // negative.
    const size_t k = static_cast<size_t>(std::max(maxLength - suffixLength - 1, 0));
    size_t headLen = std::min(k, name.size());
    // A parameter name must stay valid UTF-8: never keep half a character.
    while (headLen > 0 && headLen < name.size() && (static_cast<unsigned char>(name[headLen]) & 0xC0) == 0x80)
        --headLen;
    int64_t counter = 1;
    // Only a name longer than k can carry a suffix to increment. For example, with maxLength 9 and
    // suffixLength 3, k is 5 and "Amoun_01" gives tail "_01" and so "Amoun_02"; "Amount_0" has
    // tail "t_0", starts again at 1 and gives "Amoun_01".
    if (name.size() > k) {
        const std::string_view tail = name.substr(k);
        const std::string_view digits = tail.substr(1);
        // At most 18 digits are accepted, so StrToInt64 stays within int64 range.
        if (tail[0] == '_' && !digits.empty() && digits.size() <= 18 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            counter = StrToInt64(digits) + 1;
    }
    return std::string(name.substr(0, headLen)) + "_" + PadLeft(IntToStr(counter), suffixLength - 1, '0');
}

bool ListContainsAll(const TStringList& a, const TStringList& b) {
    // An empty a is contained in any b.
    for (const std::string& item : a)
        if (b.IndexOf(item) < 0) return false;
    return true;
}

void DequoteItems(TStringList& list, char quoteChar) {
    for (size_t i = 0; i < list.Count(); ++i) list.SetString(i, DequoteText(list[i], quoteChar));
}

std::string QuotedCommaList(const TStringList& list) {
    std::string text;
    for (size_t i = 0; i < list.Count(); ++i) {
        if (i > 0) text += ",";
        text += "\"" + list[i] + "\"";
    }
    return text;
}

std::string TMockObject::LowerCaseText(std::string_view text) { return LowerCase(text); }

void LowerCaseList(const TStringList& source, TStringList& dest) {
    // dest is cleared first, so it ends up holding only the converted source items.
    dest.Clear();
    for (const std::string& item : source) dest.Add(TMockObject::LowerCaseText(item));
}

void AddIfAbsent(const std::string& text, TStringList& list) {
    if (list.IndexOf(text) < 0) list.Add(text);
}

}  // namespace quorlix
