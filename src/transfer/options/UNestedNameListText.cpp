/*
 * Writes a list of name entries as one text: in the plain form when no name needs escaping,
 * otherwise in the escaped form headed by a backslash. DecodeEscapedNestedNameList reads back only
 * the escaped form and leaves plain texts to the caller.
 */
#include "transfer/options/UNestedNameListText.h"

#include "platform/rtl/UStringList.h"
#include "transfer/options/UFieldsMapStringTranslator.h"

namespace quorlix {

namespace {

bool NeedsEscape(const std::string& name, char outer, char inner) {
    // A leading backslash would make a plain text look like the escaped form.
    if (!name.empty() && (name.front() == '\\' || name.back() == ' ')) return true;
    for (char c : name)
        if (c == outer || c == inner || static_cast<unsigned char>(c) < ' ') return true;
    return false;
}

}  // namespace

std::string EncodeNestedNameList(const TNameEntries& entries, char outer, char inner) {
    bool escaped = false;
    for (const auto& entry : entries)
        for (const std::string& name : entry) escaped = escaped || NeedsEscape(name, outer, inner);
    std::string text;
    if (!escaped) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i) text += outer;
            for (size_t k = 0; k < entries[i].size(); ++k) {
                if (k) text += inner;
                text += entries[i][k];
            }
        }
        return text;
    }
    text.assign(1, '\\');  // (not operator=: g++ 12 gives a false -Wrestrict there)
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) text += outer;
        TStringList names;
        for (const std::string& name : entries[i]) names.Add(name);
        for (char c : EncodeNameList(names, inner)) {
            // Escaping backslash and outer lets the decoder split only on unescaped outer
            // characters: an encoded entry a|b with outer '|' is written a\|b.
            if (c == '\\' || c == outer) text += '\\';
            text += c;
        }
    }
    return text;
}

bool DecodeEscapedNestedNameList(const std::string& text, char outer, char inner, TNameEntries& entries) {
    if (text.empty() || text.front() != '\\') return false;
    // Starts with one empty entry, so a text of just "\" decodes to a single entry from an empty
    // string.
    std::vector<std::string> encoded(1);
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash as the last character has nothing to escape and is kept as a literal.
        if (c == '\\' && i + 1 < text.size())
            encoded.back() += text[++i];
        else if (c == outer)
            encoded.emplace_back();
        else
            encoded.back() += c;
    }
    entries.clear();
    for (const std::string& e : encoded) {
        TStringList names;
        DecodeNameList(e, inner, names);
        entries.emplace_back(names.Lines().begin(), names.Lines().end());
    }
    return true;
}

}  // namespace quorlix
