/*
 * Keeps the lines of a TStringList in one vector and routes every edit through two hooks: Changed
 * after any change and Appended after a line is added last. A sorted list relies on Compare for
 * order and on Find for placement. LoadedLines sorts a sorted list and applies Duplicates once
 * SetText, SetDelimited or the comma setters have filled the vector all at once. THashedStringList
 * uses the hooks to keep two look-up maps, one keyed by whole line and one by name. Any change
 * drops both maps, and the next IndexOf or IndexOfName rebuilds them.
 */
#include "platform/rtl/UStringList.h"

#include <algorithm>

#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TStringList::TStringList(const TStringList& other) { Assign(other); }

TStringList& TStringList::operator=(const TStringList& other) {
    if (this != &other) Assign(other);
    return *this;
}

// Resorting is needed because Compare, and so the order Find assumes, depends on the case rule.
// Changed runs even on an unsorted list because the hashed keys depend on the rule too.
void TStringList::SetCaseSensitive(bool v) {
    if (CaseSens == v) return;
    CaseSens = v;
    if (IsSorted) Sort();
    Changed();
}

// Turning Sorted off leaves the lines where they are, so no Changed is raised.
void TStringList::SetSorted(bool v) {
    if (IsSorted == v) return;
    IsSorted = v;
    if (v) Sort();
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
    return CaseSens ? CompareStr(a, b) : CompareText(a, b);
}

bool TStringList::SameName(std::string_view a, std::string_view b) const {
    return CaseSens ? a == b : SameText(a, b);
}

// Returns i so that a caller can check and index in one expression.
size_t TStringList::CheckIndex(size_t i) const {
    if (i >= Items.size()) throw Exception("List index out of bounds (" + std::to_string(i) + ")");
    return i;
}

void TStringList::LoadedLines() {
    if (!IsSorted) {
        Changed();
        return;
    }
    // The stable sort keeps equal texts in their loaded order, so under dupAccept the first one
    // loaded stays first.
    std::stable_sort(Items.begin(), Items.end(),
                     [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
    if (Duplicates != TDuplicates::dupAccept) {
        auto same = [this](const std::string& a, const std::string& b) { return Compare(a, b) == 0; };
        auto dup = std::adjacent_find(Items.begin(), Items.end(), same);
        // Under dupError any pair of equal neighbours empties the whole list before raising; no
        // part of the loaded lines is kept.
        if (dup != Items.end() && Duplicates == TDuplicates::dupError) {
            Items.clear();
            Changed();
            throw Exception("String list does not allow duplicates");
        }
        // dupIgnore keeps the first of each run of equal texts. Case-insensitive "b","A","a" sorts
        // to "A","a","b" and keeps "A","b".
        Items.erase(std::unique(Items.begin(), Items.end(), same), Items.end());
    }
    Changed();
}

void TStringList::SetString(size_t i, const std::string& s) {
    Items[CheckIndex(i)] = s;
    Changed();
}

void TStringList::AssignString(size_t i, std::string_view s) {
    Items[CheckIndex(i)].assign(s.data(), s.size());
    Changed();
}

void TStringList::SwapString(size_t i, std::string& s) {
    Items[CheckIndex(i)].swap(s);
    Changed();
}

size_t TStringList::Add(const std::string& s) {
    if (IsSorted) {
        size_t index;
        // Find gives the first equal line or the insertion point. With ["a","c"], Add("b") gets 1
        // and goes in between, while Add("d") gets 2. Under dupAccept a new text goes before its
        // equals.
        if (Find(s, index)) {
            if (Duplicates == TDuplicates::dupIgnore) return index;
            if (Duplicates == TDuplicates::dupError) throw Exception("String list does not allow duplicates");
        }
        Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(index), s);
        // Only a line placed last leaves the other lines' indexes unchanged, so only then can a
        // hashed list add it to its maps instead of rebuilding them.
        if (index + 1 == Items.size())
            Appended(index);
        else
            Changed();
        return index;
    }
    Items.push_back(s);
    Appended(Items.size() - 1);
    return Items.size() - 1;
}

void TStringList::Insert(size_t index, const std::string& s) {
    if (IsSorted) throw Exception("Operation not allowed on sorted list");
    // An index equal to Count is allowed and appends.
    if (index > Items.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(index), s);
    if (index + 1 == Items.size())
        Appended(index);
    else
        Changed();
}

void TStringList::Delete(size_t index) {
    if (index >= Items.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(index));
    Changed();
}

void TStringList::Clear() {
    Items.clear();
    Changed();
}

void TStringList::Exchange(size_t a, size_t b) {
    // Both indexes are checked before the swap touches anything.
    std::swap(Items[CheckIndex(a)], Items[CheckIndex(b)]);
    Changed();
}

void TStringList::Move(size_t from, size_t to) {
    CheckIndex(from);
    if (from == to) return;
    // The text is copied before erase, which would otherwise leave it dangling. The target is
    // clamped after the erase: [a,b,c] Move(0,5) erases to [b,c], then inserts at 2, giving
    // [b,c,a].
    std::string s = Items[from];
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(from));
    Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(std::min(to, Items.size())), s);
    Changed();
}

void TStringList::AddStrings(const TStringList& other) {
    // Each line goes through Add, so a sorted target places it and applies Duplicates.
    for (const auto& s : other.Items) Add(s);
}

void TStringList::AddStrings(const std::vector<std::string>& lines) {
    for (const auto& s : lines) Add(s);
}

// The case rule and the sort state are copied with the lines and nothing is resorted, since
// other's lines already follow its own rules.
void TStringList::Assign(const TStringList& other) {
    if (this == &other) return;
    LineBreak = other.LineBreak;
    NameValueSeparator = other.NameValueSeparator;
    Delimiter = other.Delimiter;
    QuoteChar = other.QuoteChar;
    StrictDelimiter = other.StrictDelimiter;
    Duplicates = other.Duplicates;
    CaseSens = other.CaseSens;
    IsSorted = other.IsSorted;
    Items = other.Items;
    Changed();
}

// Only the lines count; the settings are not compared.
bool TStringList::Equals(const TStringList& other) const { return Items == other.Items; }

int TStringList::IndexOf(std::string_view s) const {
    // A sorted list is searched by bisection; otherwise the first line equal under SameName wins.
    if (IsSorted) {
        size_t index;
        return Find(s, index) ? static_cast<int>(index) : -1;
    }
    for (size_t i = 0; i < Items.size(); ++i)
        if (SameName(Items[i], s)) return static_cast<int>(i);
    return -1;
}

// The name is the text before the first separator, and lines without a separator never match. The
// scan is linear even on a sorted list, because that order is by whole line.
int TStringList::IndexOfName(std::string_view name) const {
    for (size_t i = 0; i < Items.size(); ++i) {
        const std::string& line = Items[i];
        size_t p = line.find(NameValueSeparator);
        if (p != std::string::npos && SameName(std::string_view(line).substr(0, p), name))
            return static_cast<int>(i);
    }
    return -1;
}

// Lower-bound bisection, meaningful only while Items is in Compare order. With ["a","b","b","c"],
// Find("b") gives 1 and true, and Find("bb") gives 3 and false.
bool TStringList::Find(std::string_view s, size_t& index) const {
    size_t lo = 0, hi = Items.size();
    bool found = false;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = Compare(Items[mid], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
            if (c == 0) found = true;  // keep going left: first of equal texts
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort() {
    std::stable_sort(Items.begin(), Items.end(),
                     [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
    Changed();
}

std::string TStringList::Names(size_t i) const {
    const std::string& line = Items[CheckIndex(i)];
    size_t p = line.find(NameValueSeparator);
    // A line without a separator has an empty name.
    return p == std::string::npos ? std::string() : line.substr(0, p);
}

std::string TStringList::ValueFromIndex(size_t i) const {
    const std::string& line = Items[CheckIndex(i)];
    size_t p = line.find(NameValueSeparator);
    // The value is everything after the first separator, so "a=b=c" gives "b=c".
    return p == std::string::npos ? std::string() : line.substr(p + 1);
}

void TStringList::SetValueFromIndex(size_t i, const std::string& value) {
    // Names runs first, so a bad index raises before Delete. A line without a separator gets the
    // name "" and becomes "=value".
    std::string name = Names(i);
    if (value.empty()) {
        Delete(i);
        return;
    }
    SetString(i, name + NameValueSeparator + value);
}

std::string TStringList::Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(static_cast<size_t>(i));
}

// An empty value removes the first line with that name, or does nothing when the name is absent. A
// new name goes through Add, so a sorted list places it instead of appending it.
void TStringList::SetValue(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(static_cast<size_t>(i));
        return;
    }
    if (i < 0)
        Add(name + NameValueSeparator + value);
    else
        SetString(static_cast<size_t>(i), name + NameValueSeparator + value);
}

size_t TStringList::AddPair(const std::string& name, const std::string& value) {
    // Goes through Add, so on a sorted list the duplicate rule still applies to the whole line.
    return Add(name + NameValueSeparator + value);
}

// Every line, the last one too, is followed by LineBreak. The size is counted first so that the
// result is allocated once: ["a","b"] with CR LF gives "a\r\nb\r\n".
std::string TStringList::Text() const {
    size_t n = 0;
    for (const auto& s : Items) n += s.size() + LineBreak.size();
    std::string r;
    r.reserve(n);
    for (const auto& s : Items) {
        r += s;
        r += LineBreak;
    }
    return r;
}

void TStringList::SetText(std::string_view text) {
    Items.clear();
    // With a plain break, each CR LF pair, lone CR and lone LF ends a line, so "a\r\nb\rc\n" gives
    // "a","b","c". An empty LineBreak counts as plain.
    const bool plain = LineBreak == "\r\n" || LineBreak == "\n" || LineBreak == "\r" || LineBreak.empty();
    size_t start = 0;
    if (plain) {
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            if (c == '\r' || c == '\n') {
                Items.emplace_back(text.substr(start, i - start));
                // Steps over the LF of a CR LF pair so that it does not make an empty line.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                start = i + 1;
            }
            ++i;
        }
        // A last line without a break is kept. A trailing break adds no empty line, while "a\n\nb"
        // keeps its empty middle line.
        if (start < text.size()) Items.emplace_back(text.substr(start));
    } else {
        // Any other break is matched exactly: "x_|_^_y" gives "x","y".
        while (start < text.size()) {
            size_t p = text.find(LineBreak, start);
            if (p == std::string_view::npos) {
                Items.emplace_back(text.substr(start));
                break;
            }
            Items.emplace_back(text.substr(start, p - start));
            start = p + LineBreak.size();
        }
    }
    LoadedLines();
}

std::string TStringList::GetDelimited(char delimiter) const {
    // A single empty line is written as two quote characters so that reading it back gives one
    // empty item; an empty list gives "".
    if (Items.size() == 1 && Items[0].empty()) return std::string(2, QuoteChar);
    std::string r;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (i) r.push_back(delimiter);
        const std::string& s = Items[i];
        bool needQuote = false;
        for (char c : s) {
            // Quoting is needed for the quote character and the delimiter, and, when not strict,
            // for any byte up to space, because the non-strict reader takes those as separators.
            if (c == QuoteChar || c == delimiter ||
                (!StrictDelimiter && static_cast<unsigned char>(c) <= ' ')) {
                needQuote = true;
                break;
            }
        }
        if (needQuote)
            r += QuotedStr(s, QuoteChar);
        else
            r += s;
    }
    return r;
}

// Non-strict example: a, "x ""y""" , gives "a", x "y" and a final "". A doubled quote inside
// quotes stands for one quote, and a quote that never closes takes the rest of the text.
void TStringList::SetDelimited(std::string_view text, char delimiter, bool strict) {
    Items.clear();
    size_t i = 0;
    const size_t n = text.size();
    auto isSep = [&](char c) {
        return c == delimiter || (!strict && static_cast<unsigned char>(c) <= ' ' && c != '\0');
    };
    // Leading blanks are skipped, so a text of only blanks gives an empty list.
    if (!strict)
        while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    if (i >= n) {
        LoadedLines();
        return;
    }
    while (true) {
        std::string item;
        if (i < n && text[i] == QuoteChar) {
            ++i;
            while (i < n) {
                if (text[i] == QuoteChar) {
                    if (i + 1 < n && text[i + 1] == QuoteChar) {
                        item.push_back(QuoteChar);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.push_back(text[i++]);
            }
            // Text after the closing quote up to the separator belongs to the item.
            while (i < n && !isSep(text[i])) item.push_back(text[i++]);
        } else {
            while (i < n && !isSep(text[i])) item.push_back(text[i++]);
        }
        Items.push_back(item);
        // The item ended at the end of the text, so nothing follows it.
        if (i >= n) break;
        // Skip blanks around one delimiter (non-strict); a strict delimiter separates exactly.
        if (!strict) {
            while (i < n && static_cast<unsigned char>(text[i]) <= ' ' && text[i] != delimiter) ++i;
            // One delimiter with blanks around it ends an item, and a delimiter followed only by
            // blanks adds a final empty item. Blanks alone between items also separate them, so "a
            // b" gives "a","b".
            if (i < n && text[i] == delimiter) {
                ++i;
                while (i < n && static_cast<unsigned char>(text[i]) <= ' ' && text[i] != delimiter) ++i;
                if (i >= n) {
                    Items.emplace_back();
                    break;
                }
            } else if (i >= n) {
                break;
            }
        } else {
            // A strict delimiter comes right after the item; a trailing one adds an empty item, so
            // "a," gives "a","".
            ++i;  // the delimiter
            if (i >= n) {
                Items.emplace_back();
                break;
            }
        }
    }
    LoadedLines();
}

std::string TStringList::CommaText() const {
    // A fresh base list with a double quote and the non-strict default is used, so this list's own
    // QuoteChar and StrictDelimiter do not affect CommaText.
    TStringList tmp;
    tmp.QuoteChar = '"';
    tmp.Items = Items;
    return tmp.GetDelimited(',');
}

void TStringList::SetCommaText(std::string_view text) {
    // SetDelimited reads QuoteChar from the member, so the double quote is put there for the parse
    // and the old character is put back afterwards.
    char oldQuote = QuoteChar;
    QuoteChar = '"';
    SetDelimited(text, ',', false);
    QuoteChar = oldQuote;
}

std::string TStringList::DelimitedText() const { return GetDelimited(Delimiter); }

void TStringList::SetDelimitedText(std::string_view text) { SetDelimited(text, Delimiter, StrictDelimiter); }

void TStringList::LoadFromFile(const std::string& fileName) {
    std::string text = ReadFileBytes(fileName);
    // A UTF-8 mark is removed; text without a known mark is passed on byte for byte.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    } else if (text.size() >= 2 &&
               (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)) {
        // UTF-16 is known by its byte-order mark, as the platform's lists knew it.
        const std::string_view body = std::string_view(text).substr(2, (text.size() - 2) & ~size_t(1));
        // The body is rounded down to an even length, so a 7-byte file has 5 body bytes, of which
        // 4 are decoded. FF FE first means little-endian.
        text = text[0] == '\xFF' ? Utf16LEToUtf8(body) : Utf16BEToUtf8(body);
    }
    SetText(text);
}

// Writes Text as it is, with no byte-order mark.
void TStringList::SaveToFile(const std::string& fileName) const { WriteFileBytes(fileName, Text()); }

// ---------------------------------------------------------------------------------------------

std::string THashedStringList::Key(std::string_view s) const {
    // Case-insensitive keys are ASCII upper case, the folding SameText uses, so hashed and linear
    // look-ups agree on what is equal.
    return CaseSens ? std::string(s) : UpperCase(s);
}

void THashedStringList::Changed() {
    // Any change may shift indexes, so both maps are dropped; they are rebuilt only at the next
    // look-up.
    Valid = false;
    LineIndex.clear();
    NameIndex.clear();
}

void THashedStringList::Appended(size_t index) {
    // While the maps are invalid nothing is added, because the next look-up rebuilds them from all
    // lines.
    if (!Valid) return;
    const std::string& line = Items[index];
    LineIndex.emplace(Key(line), index);  // emplace keeps the first occurrence
    size_t p = line.find(NameValueSeparator);
    if (p != std::string::npos) NameIndex.emplace(Key(std::string_view(line).substr(0, p)), index);
}

// Lines are entered in index order and emplace never overwrites, so each key maps to its first
// line, the same result as a first-match linear scan. The members are mutable so that const
// look-ups can rebuild.
void THashedStringList::Rebuild() const {
    LineIndex.clear();
    NameIndex.clear();
    LineIndex.reserve(Items.size());
    for (size_t i = 0; i < Items.size(); ++i) {
        const std::string& line = Items[i];
        LineIndex.emplace(Key(line), i);
        size_t p = line.find(NameValueSeparator);
        if (p != std::string::npos) NameIndex.emplace(Key(std::string_view(line).substr(0, p)), i);
    }
    Valid = true;
}

// The map answers directly, and Find is not used even on a sorted list; an equal key still leads
// to the first such line.
int THashedStringList::IndexOf(std::string_view s) const {
    if (!Valid) Rebuild();
    auto it = LineIndex.find(Key(s));
    return it == LineIndex.end() ? -1 : static_cast<int>(it->second);
}

int THashedStringList::IndexOfName(std::string_view name) const {
    if (!Valid) Rebuild();
    auto it = NameIndex.find(Key(name));
    return it == NameIndex.end() ? -1 : static_cast<int>(it->second);
}

}  // namespace quorlix
