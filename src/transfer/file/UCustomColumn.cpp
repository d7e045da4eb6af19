/*
 * Converts custom column definitions to and from their text form, and compares and searches lists
 * of them. FromString splits one definition into its four fields. CustomColumnsFromString splits a
 * list at "|" and builds one owned column per piece, and CustomColumnsToString joins the pieces
 * back the same way, so a list whose fields hold no separators survives the round trip.
 */
#include "transfer/file/UCustomColumn.h"

#include "app/UStringUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TCustomColumn::ToString() const {
    return Name + ";" + MatchPath + ";" + MatchValue + ";" + ValuePath;
}

void TCustomColumn::FromString(const std::string& text) {
    TStringList parts;
    SplitText(text, ";", parts);
    // For example, "a;b;c" has three parts and raises, while "a;b;c;d;e" keeps a, b, c and d.
    if (parts.Count() < 4)
        throw Exception("Custom column \"" + text +
                        "\" needs four parts: Name;MatchPath;MatchValue;ValuePath");
    Name = parts[0];
    MatchPath = parts[1];
    MatchValue = parts[2];
    ValuePath = parts[3];
}

void CustomColumnsFromString(const std::string& text, TCustomColumnList& list) {
    // The list is cleared first, so when a piece raises, only the columns built before it remain.
    list.clear();
    TStringList parts;
    SplitText(text, "|", parts);
    for (const std::string& piece : parts) {
        auto column = std::make_unique<TCustomColumn>();
        column->FromString(piece);
        list.push_back(std::move(column));
    }
}

std::string CustomColumnsToString(const TCustomColumnList& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) text += "|";
        text += list[i]->ToString();
    }
    return text;
}

bool SameCustomColumns(const TCustomColumnList& a, const TCustomColumnList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const TCustomColumn& x = *a[i];
        const TCustomColumn& y = *b[i];
        if (x.Name != y.Name || x.MatchPath != y.MatchPath || x.MatchValue != y.MatchValue ||
            x.ValuePath != y.ValuePath)
            return false;
    }
    return true;
}

bool CustomColumnsContain(const std::string& name, const TCustomColumnList& list) {
    // Names compare exactly, letter case included.
    for (const auto& c : list)
        if (c->Name == name) return true;
    return false;
}

const TCustomColumn* FindCustomColumn(const std::string& matchPath, const std::string& matchValue,
                                      const TCustomColumnList& list) {
    // When two columns share the path and value, the earlier one wins.
    for (const auto& c : list)
        if (c->MatchPath == matchPath && c->MatchValue == matchValue) return c.get();
    return nullptr;
}

}  // namespace quorlix
