/*
 * Converts column maps to and from one line of text, and encodes lists of names the same way. On
 * writing, ToFieldsMapString gathers one record per source meta column from the two options
 * objects and FieldsMapItemInfosToString joins the records. On reading, SplitFieldsMap cuts either
 * form into fields, ParseFieldsMapItemInfos turns them into records, and FromFieldsMapString
 * applies them to both options. A leading backslash marks the escaped form. The splitters keep
 * escapes inside the pieces, so a field is unescaped only after it is cut out, and an escaped
 * separator never splits.
 */
#include "transfer/options/UFieldsMapStringTranslator.h"

#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix {

namespace {

constexpr char kEscape = '\\';
constexpr std::string_view kMapSeparators = ";|";

// The unsigned cast keeps bytes of 0x80 and above from turning negative and counting as control
// characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < ' '; }

// Decides whether a whole text must switch to the escaped form. A backslash alone does not count
// here; each caller adds its own rule for it.
bool HasSpecial(std::string_view s, std::string_view separators) {
    for (char c : s)
        if (IsControl(c) || separators.find(c) != std::string_view::npos) return true;
    return false;
}

// Escapes everything the splitters or the settings file would misread. For example, "a;b" followed
// by a line feed, with separators ";|", becomes "a\;b\x0A". Hex digits are written in upper case.
void AppendEscaped(std::string& out, std::string_view s, std::string_view separators) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < ' ') {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else if (c == kEscape || separators.find(c) != std::string_view::npos) {
            out += kEscape;
            out += c;
        } else {
            out += c;
        }
    }
}

// The settings file drops blanks at the end of a value: keep a final blank as an escape.
void ProtectTrailingBlank(std::string& s) {
    // Escaping leaves blanks as they are, so a blank at the very end is always a plain one. For
    // example, "a " becomes "a\x20".
    if (!s.empty() && s.back() == ' ') {
        s.pop_back();
        s += "\\x20";
    }
}

// Pieces between the separators that are not escaped; escapes stay in the pieces.
std::vector<std::string> SplitEscaped(std::string_view s, char sep) {
    // Starts with one empty piece, so the empty text gives one empty piece and a separator at the
    // end gives a final empty piece. For example, "a\;b;c" split on ';' gives "a\;b" and "c". A
    // backslash as the last character stays as text.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == kEscape && i + 1 < s.size()) {
            parts.back() += c;
            parts.back() += s[++i];
        } else if (c == sep) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "\x" followed by two hex digits gives that byte. Any other escaped character stands for itself,
// so "\;" gives ";", "\\" gives "\", and "\xZ1" gives "xZ1". A backslash as the last character is
// kept.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != kEscape || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'x' && i + 2 < s.size()) {
            int hi = HexDigit(s[i + 1]);
            int lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// entry is 0-based; the message shows it 1-based.
bool ReadBoolField(const std::string& text, size_t entry) {
    bool value;
    if (!TryStrToBool(text, value))
        throw EConvertError("Fields map entry " + IntToStr(entry + 1) + ": '" + text +
                            "' is not a valid boolean value");
    return value;
}

// The entries of a map, each split into its fields (unescaped).
std::vector<std::vector<std::string>> SplitFieldsMap(const std::string& text) {
    std::vector<std::vector<std::string>> entries;
    std::string t = Trim(text);
    if (t.empty()) return entries;
    // A plain map starts with its Boolean, so a leading backslash can only be the escape marker.
    // substr(1) drops the marker before splitting.
    if (t[0] == kEscape) {
        for (const std::string& raw : SplitEscaped(std::string_view(t).substr(1), '|')) {
            std::vector<std::string> fields;
            for (const std::string& f : SplitEscaped(Trim(raw), ';')) fields.push_back(Unescape(f));
            entries.push_back(std::move(fields));
        }
    } else {
        // In the plain form no name can hold a separator, so a simple split is enough.
        for (const std::string& raw : SplitString(t, "|")) entries.push_back(SplitString(Trim(raw), ";"));
    }
    return entries;
}

}  // namespace

// Builds into a local vector and assigns only at the end, so a throw leaves infos as it was.
// Fields after the fifth are ignored. For example, "-1;id;ID" gives Include true, SourceField
// "id", DestField "ID", an empty DateFormat and IsNumeric false.
void ParseFieldsMapItemInfos(const std::string& text, TFieldsMapItemInfos& infos) {
    auto entries = SplitFieldsMap(text);
    TFieldsMapItemInfos result;
    result.reserve(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        const auto& f = entries[k];
        if (f.size() < 3)
            throw Exception("Fields map entry " + IntToStr(k + 1) + " has " + IntToStr(f.size()) +
                            " fields, at least 3 expected: " + JoinStrings(f, ";"));
        TFieldsMapItemInfo info;
        info.Include = ReadBoolField(f[0], k);
        info.SourceField = f[1];
        info.DestField = f[2];
        if (f.size() > 3) info.DateFormat = f[3];
        if (f.size() > 4) info.IsNumeric = ReadBoolField(f[4], k);
        result.push_back(std::move(info));
    }
    infos = std::move(result);
}

std::string TFieldsMapStringTranslator::ToFieldsMapString() const {
    TFieldsMapItemInfos infos;
    const TStringList& meta = SourceOptions->MetaColumnNames;
    for (size_t i = 0; i < meta.Count(); ++i) {
        TFieldsMapItemInfo info;
        info.Include = SourceOptions->IsColumnSelected(static_cast<int>(i));
        info.SourceField = meta[i];
        if (info.Include) {
            // The destination fields stand in selection order; for a selection of every column in
            // column order that is the column's own position.
            int j = SourceOptions->IndexOfColumn(static_cast<int>(i));
            if (j >= DestOptions->GetFieldCount())
                throw Exception("Fields map: no destination field for source column " + meta[i]);
            info.DestField = DestOptions->FieldNames[j];
            // DateFormats is a name=value list keyed by destination field, and a field is numeric
            // when it appears in NumericFields.
            info.DateFormat = DestOptions->DateFormats.Values(info.DestField);
            info.IsNumeric = DestOptions->NumericFields.IndexOf(info.DestField) >= 0;
        }
        infos.push_back(std::move(info));
    }
    return FieldsMapItemInfosToString(infos);
}

// The choice of form is made once for the whole map, so one special name escapes every entry. For
// example, a source "a;b" mapped to "A" is written as "\-1;a\;b;A;;0".
std::string FieldsMapItemInfosToString(const TFieldsMapItemInfos& infos) {
    std::vector<std::vector<std::string>> entries;
    bool escape = false;
    for (const TFieldsMapItemInfo& info : infos) {
        std::vector<std::string> e{info.Include ? "-1" : "0", info.SourceField, info.DestField,
                                   info.DateFormat, info.IsNumeric ? "-1" : "0"};
        // Only the source name, the destination name and the date format are checked; the two
        // Booleans are always "-1" or "0".
        for (size_t f = 1; f <= 3; ++f) escape = escape || HasSpecial(e[f], kMapSeparators);
        entries.push_back(std::move(e));
    }
    std::string result;
    if (escape) result += kEscape;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) result += '|';
        for (size_t f = 0; f < entries[i].size(); ++f) {
            if (f) result += ';';
            if (escape)
                AppendEscaped(result, entries[i][f], kMapSeparators);
            else
                result += entries[i][f];
        }
    }
    return result;
}

void TFieldsMapStringTranslator::FromFieldsMapString(const std::string& text) {
    // Read the whole map first, so a bad map leaves both options as they were.
    TFieldsMapItemInfos infos;
    ParseFieldsMapItemInfos(text, infos);
    SourceOptions->ClearColumns();
    DestOptions->ClearDestItemInfos();
    // k is the entry's position, which is also the meta column index. Excluded entries still
    // advance k, so later columns keep their own indexes.
    for (size_t k = 0; k < infos.size(); ++k) {
        const TFieldsMapItemInfo& m = infos[k];
        if (!m.Include) continue;
        SourceOptions->AddColumn(static_cast<int>(k), m.SourceField);
        TDestItemInfo info;
        info.Name = m.DestField;
        info.DateFormat = m.DateFormat;
        info.IsNumeric = m.IsNumeric;
        DestOptions->AddDestItemInfo(info);
    }
}

// A leading backslash would be taken for the marker, so a first name starting with one forces the
// escaped form. A blank at either end forces it too; in that form the marker comes first, and a
// trailing blank is rewritten by ProtectTrailingBlank.
std::string EncodeNameList(const TStringList& names, char sep) {
    // A one-character view over sep, which lives until the function returns.
    const std::string_view separators(&sep, 1);
    bool escape = false;
    for (const std::string& n : names) escape = escape || HasSpecial(n, separators);
    if (!names.Empty()) {
        const std::string& first = names[0];
        const std::string& last = names[names.Count() - 1];
        if (!first.empty() && (first[0] == kEscape || static_cast<unsigned char>(first[0]) <= ' '))
            escape = true;
        if (!last.empty() && static_cast<unsigned char>(last.back()) <= ' ') escape = true;
    }
    std::string result;
    if (escape) result += kEscape;
    for (size_t i = 0; i < names.Count(); ++i) {
        if (i) result += sep;
        if (escape)
            AppendEscaped(result, names[i], separators);
        else
            result += names[i];
    }
    if (escape) ProtectTrailingBlank(result);
    return result;
}

// The escaped form is decoded into a local list first and copied into names afterwards. For
// example, "\a\,b,c" with ',' gives "a,b" and "c".
void DecodeNameList(std::string_view text, char sep, TStringList& names) {
    if (!text.empty() && text[0] == kEscape) {
        TStringList decoded;
        for (const std::string& raw : SplitEscaped(text.substr(1), sep)) decoded.Add(Unescape(raw));
        names.Clear();
        names.AddStrings(decoded);
    } else {
        SplitText(text, std::string(1, sep), names);
    }
}

}  // namespace quorlix
