/*
 * Carries out DEFINE substitution on a list of script lines. ParseDefines collects the name=value
 * tokens of every DEFINE line. ApplyDefines then deletes those lines and replaces each &&name in
 * the rest with the last value defined for it. Tokens are split by GetNextParam, where double
 * quotes group characters and an empty quoted pair is skipped. ParseDefines must run first,
 * because ApplyDefines removes the lines it reads.
 */
#include "db/UDefinedValuesParser.h"

#include <cctype>

#include "app/ULog.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Reference names run over letters, digits, '_' and '|'; the unsigned char keeps isalnum defined
// for bytes above 127.
bool RefChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '|'; }

// Blanks around "=" go, however many there are, so "a = 1" and "a  =  1" both define a.
std::string JoinEquals(std::string_view text) {
    std::string s(text);
    std::string prev;
    do {
        prev = s;
        // Each pass removes blanks next to "="; the loop ends once a pass changes nothing.
        s = ReplaceAll(ReplaceAll(s, " =", "="), "= ", "=");
    } while (s != prev);
    return s;
}

}  // namespace

bool TDefinedValuesParser::IsDefineLine(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && static_cast<unsigned char>(line[i]) < '!') ++i;
    // compare fails when fewer than six characters remain, and the keyword must be upper case.
    if (line.compare(i, 6, "DEFINE") != 0) return false;
    i += 6;
    // The keyword must end the line or be followed by a blank, so "DEFINED" is no define line.
    return i == line.size() || static_cast<unsigned char>(line[i]) < '!';
}

void TDefinedValuesParser::ParseDefines() {
    Values.Clear();
    if (!Lines) return;
    for (size_t i = 0; i < Lines->Count(); ++i) {
        const std::string& line = (*Lines)[i];
        if (!IsDefineLine(line)) continue;
        std::string text = JoinEquals(Trim(line));
        // Token 0 is the keyword itself and is not counted, so "DEFINE a=1 b=2" adds "a=1" and
        // "b=2".
        int n = StrParamCount(text);
        for (int k = 1; k <= n; ++k) Values.Add(StrParamStr(text, k));
    }
    TLog::Global().Debug("TDefinedValuesParser.ParseDefines: " + Values.CommaText());
}

bool TDefinedValuesParser::FindValue(std::string_view name, std::string& value) const {
    // Searched from the end, so a later definition of the same name wins.
    for (size_t i = Values.Count(); i-- > 0;) {
        const std::string& entry = Values[i];
        size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;  // a token without "=" defines nothing
        if (SameText(std::string_view(entry).substr(0, eq), name)) {
            value = entry.substr(eq + 1);
            return true;
        }
    }
    return false;
}

void TDefinedValuesParser::ApplyDefines() {
    Matches.Clear();
    if (!Lines) return;
    // The definitions do not run.
    for (size_t i = Lines->Count(); i-- > 0;)
        if (IsDefineLine((*Lines)[i])) Lines->Delete(i);
    // With no values nothing is replaced, though the DEFINE lines are already gone.
    if (Values.Empty()) return;
    bool changed = false;
    for (size_t li = 0; li < Lines->Count(); ++li) {
        const std::string& line = (*Lines)[li];
        if (line.find("&&") == std::string::npos) continue;
        std::string out;
        out.reserve(line.size());
        size_t i = 0;
        while (i < line.size()) {
            if (line.compare(i, 2, "&&") == 0) {
                size_t e = i + 2;
                while (e < line.size() && RefChar(static_cast<unsigned char>(line[e]))) ++e;
                // A bare "&&" with no name character gives an empty name; it is copied as it is
                // and not recorded.
                std::string name = line.substr(i + 2, e - i - 2);
                std::string value;
                // Every reference is recorded, defined or not, for the debug log.
                if (!name.empty()) Matches.Add("&&" + name);
                if (!name.empty() && FindValue(name, value)) {
                    out += value;
                    i = e;
                    continue;
                }
                // Not defined: the reference stays as it is.
                out.append(line, i, e - i);
                i = e;
                continue;
            }
            out += line[i++];
        }
        // Only changed lines are written back, and the log entry appears only when some line
        // changed.
        if (out != line) {
            Lines->SetString(li, out);
            changed = true;
        }
    }
    if (changed) TLog::Global().Debug("TDefinedValuesParser.ApplyDefines: " + Matches.CommaText());
}

std::string TDefinedValuesParser::AskValue(const std::string& name) {
    std::string value;
    // Without a handler, or when the handler declines, the answer is empty text.
    if (OnAskValue && OnAskValue(name, value)) return value;
    return std::string();
}

size_t GetNextParam(std::string_view text, size_t pos, std::string& token) {
    token.clear();
    size_t i = pos;
    const size_t n = text.size();
    for (;;) {
        while (i < n && static_cast<unsigned char>(text[i]) < '!') ++i;
        // An empty quoted pair "" between tokens is skipped like a blank.
        if (i + 1 < n && text[i] == '"' && text[i + 1] == '"') {
            i += 2;
            continue;
        }
        break;
    }
    while (i < n && static_cast<unsigned char>(text[i]) >= '!') {
        // Quotes group characters, blanks included, and are dropped: a"b c"d gives "ab cd"; an
        // unclosed quote runs to the end.
        if (text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"') token += text[i++];
            if (i < n) ++i;
        } else {
            token += text[i++];
        }
    }
    // The position after the token; it equals pos only when nothing at all was consumed.
    return i;
}

int StrParamCount(std::string_view text) {
    int count = -1;
    size_t pos = 0;
    std::string token;
    for (;;) {
        size_t next = GetNextParam(text, pos, token);
        // Stops when nothing was consumed, or when only blanks or empty pairs were left up to the
        // end.
        if (next == pos || (token.empty() && next >= text.size())) break;
        ++count;
        pos = next;
    }
    // The first token is not counted: "DEFINE a=1" gives 1, and a blank text gives 0.
    return count < 0 ? 0 : count;
}

std::string StrParamStr(std::string_view text, int index) {
    size_t pos = 0;
    std::string token;
    // Index 0 is the first token, so index 1 is the one after the keyword; an index past the last
    // token gives empty text.
    for (int i = 0; i <= index; ++i) {
        size_t next = GetNextParam(text, pos, token);
        if (next == pos || (token.empty() && next >= text.size())) return std::string();
        pos = next;
    }
    return token;
}

}  // namespace quorlix
