/*
 * Scans SQL text through one routine, SkipRegion, which jumps over literals, quoted names,
 * comments and dollar-quoted texts, so the callers see only characters outside those regions.
 * ParseSqlParams copies the text, replaces each ":name" it finds with the client's marker, and
 * records each marker's name index and offset. SplitSqlScript walks a script once, keeping the
 * current terminator and line number, and cuts a statement at each terminator found outside a
 * region. It also handles commands that change the terminator and SQLite trigger bodies.
 * StatementStartsWith and the helpers skip leading blanks and comments to read the first words of
 * a statement.
 */
#include "platform/dac/USqlLexer.h"

#include <cctype>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Bytes from 0x80 up count as name characters, so UTF-8 letters stay part of a name or parameter.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// When a literal, quoted name or comment starts at pos, returns the position after it; else pos.
size_t SkipRegion(std::string_view s, size_t pos, const TSqlLexRules& r) {
    const size_t n = s.size();
    char c = s[pos];
    // A doubled quote stays inside the region. With backslash escapes, a backslash skips the next
    // character. Example: for 'it''s', the pair at offsets 3 and 4 is skipped and the region ends
    // after offset 6. An unclosed region runs to the end of the text.
    auto quoted = [&](char q, bool backslash) {
        size_t i = pos + 1;
        while (i < n) {
            if (backslash && s[i] == '\\') {
                i += 2;
                continue;
            }
            if (s[i] == q) {
                if (i + 1 < n && s[i + 1] == q) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return n;
    };
    if (c == '\'') {
        // The E prefix counts only when the character before it is not part of a name, so in
        // "name'x'" the final e of name does not make an escape string.
        bool escapeString =
            pos > 0 && (s[pos - 1] == 'E' || s[pos - 1] == 'e') && (pos < 2 || !IsNameChar(s[pos - 2]));
        return quoted('\'', r.BackslashEscapes || escapeString);
    }
    if (c == '"') return quoted('"', r.BackslashEscapes);
    if (c == '`' && r.Backticks) return quoted('`', false);
    if (c == '[' && r.Brackets) {
        // Bracketed names end at the first ']'; a doubled bracket is not read as an escape.
        size_t e = s.find(']', pos + 1);
        return e == std::string_view::npos ? n : e + 1;
    }
    if (c == '-' && pos + 1 < n && s[pos + 1] == '-') {
        size_t e = s.find('\n', pos);
        return e == std::string_view::npos ? n : e + 1;
    }
    if (c == '#' && r.HashComments) {
        size_t e = s.find('\n', pos);
        return e == std::string_view::npos ? n : e + 1;
    }
    if (c == '/' && pos + 1 < n && s[pos + 1] == '*') {
        size_t e = s.find("*/", pos + 2);
        return e == std::string_view::npos ? n : e + 2;
    }
    // The '$' must not follow a name character, so "a$b" is not a dollar quote. The tag is
    // letters, digits and '_' closed by '$', and must not start with a digit, so "$1$" is not a
    // quote. The region ends at the next occurrence of the whole tag, such as "$fn$".
    if (c == '$' && r.DollarQuotes && (pos == 0 || !IsNameChar(s[pos - 1]))) {
        // $tag$ where tag is empty or an identifier not starting with a digit
        size_t i = pos + 1;
        while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        if (i < n && s[i] == '$' && !(i > pos + 1 && std::isdigit(static_cast<unsigned char>(s[pos + 1])))) {
            std::string_view tag = s.substr(pos, i - pos + 1);
            size_t e = s.find(tag, i + 1);
            return e == std::string_view::npos ? n : e + tag.size();
        }
    }
    // Returning pos unchanged is how callers learn that no region starts here.
    return pos;
}

std::string LowerName(std::string_view s) { return LowerCase(s); }

}  // namespace

TParsedSql ParseSqlParams(std::string_view sql, TParamStyle style, const TSqlLexRules& rules) {
    TParsedSql out;
    if (style == TParamStyle::psNone) {
        // With psNone the text is copied unchanged, even ":x", and Names, Slots and Positions stay
        // empty.
        out.NativeSql.assign(sql.data(), sql.size());
        return out;
    }
    out.NativeSql.reserve(sql.size() + 8);
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        size_t e = SkipRegion(sql, i, rules);
        if (e != i) {
            out.NativeSql.append(sql.substr(i, e - i));
            i = e;
            continue;
        }
        char c = sql[i];
        if (c == ':') {
            // Taking "::" as a pair keeps the second colon from starting a marker, so "x::int" is
            // left as it is.
            if (i + 1 < n && sql[i + 1] == ':') {  // cast
                out.NativeSql.append("::");
                i += 2;
                continue;
            }
            size_t j = i + 1;
            while (j < n && IsNameChar(sql[j])) ++j;
            // A colon glued to a preceding name or number (array slices a[1:2], labels) is no marker.
            bool afterName = i > 0 && IsNameChar(sql[i - 1]);
            // A ":=" or a lone ':' has no name after it (j == i + 1), so it is copied as plain
            // text.
            if (j > i + 1 && !afterName) {
                std::string name(sql.substr(i + 1, j - i - 1));
                int index = -1;
                // Names are matched without letter case, so ":Id" and ":ID" are one parameter,
                // kept in the spelling of its first use.
                for (size_t k = 0; k < out.Names.size(); ++k)
                    if (SameText(out.Names[k], name)) {
                        index = static_cast<int>(k);
                        break;
                    }
                if (index < 0) {
                    index = static_cast<int>(out.Names.size());
                    out.Names.push_back(name);
                }
                out.Slots.push_back(index);
                // The offset is taken before the marker is appended, so it points at the marker's
                // first character.
                out.Positions.push_back(out.NativeSql.size());
                // Example: "a=:x or b=:y or c=:x" gives Names [x, y] and Slots [0, 1, 0]. psDollar
                // writes "$1 … $2 … $1", while psQuestion writes three '?'.
                switch (style) {
                    case TParamStyle::psQuestion: out.NativeSql.push_back('?'); break;
                    case TParamStyle::psDollar: out.NativeSql.append("$" + std::to_string(index + 1)); break;
                    case TParamStyle::psNumberedQuestion:
                        out.NativeSql.append("?" + std::to_string(index + 1));
                        break;
                    case TParamStyle::psNone: break;
                }
                i = j;
                continue;
            }
        }
        out.NativeSql.push_back(c);
        ++i;
    }
    return out;
}

namespace {

// Leading blanks and comments skipped.
size_t SkipBlanksAndComments(std::string_view s, size_t pos, const TSqlLexRules& r) {
    while (pos < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[pos]);
        if (c <= ' ') {
            ++pos;
            continue;
        }
        // Only comment openers are passed to SkipRegion, so a literal or quoted name ends the skip
        // instead of being skipped. Every byte up to and including a space counts as blank.
        bool comment = (c == '-' && pos + 1 < s.size() && s[pos + 1] == '-') ||
                       (c == '/' && pos + 1 < s.size() && s[pos + 1] == '*') || (c == '#' && r.HashComments);
        if (!comment) break;
        pos = SkipRegion(s, pos, r);
    }
    return pos;
}

// Words are split on blanks only and lower-cased. For example, "SET   TERM ^ ;" with count 2 gives
// "set term".
std::string FirstWords(std::string_view s, size_t pos, int count) {
    std::string out;
    for (int w = 0; w < count; ++w) {
        while (pos < s.size() && static_cast<unsigned char>(s[pos]) <= ' ') ++pos;
        size_t b = pos;
        while (pos < s.size() && static_cast<unsigned char>(s[pos]) > ' ') ++pos;
        if (b == pos) break;
        if (!out.empty()) out.push_back(' ');
        out.append(LowerName(s.substr(b, pos - b)));
    }
    return out;
}

bool OnlyBlanksAndComments(std::string_view s, const TSqlLexRules& r) {
    return SkipBlanksAndComments(s, 0, r) >= s.size();
}

}  // namespace

bool StatementStartsWith(std::string_view sql, std::initializer_list<std::string_view> words) {
    TSqlLexRules r;
    r.HashComments = false;
    size_t p = SkipBlanksAndComments(sql, 0, r);
    size_t e = p;
    while (e < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_')) ++e;
    std::string_view first = sql.substr(p, e - p);
    for (auto w : words)
        if (SameText(first, w)) return true;
    return false;
}

std::vector<TScriptStatement> SplitSqlScript(std::string_view script, const TSqlLexRules& rules) {
    std::vector<TScriptStatement> out;
    std::string term = ";";
    const size_t n = script.size();
    size_t start = 0;
    int line = 1;
    int startLine = 1;
    size_t i = 0;
    auto countLines = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (script[k] == '\n') ++line;
    };
    auto emit = [&](size_t end) {
        std::string_view body = script.substr(start, end - start);
        if (!OnlyBlanksAndComments(body, rules)) {
            TScriptStatement st;
            st.Text = Trim(body);
            // Line adds the newlines found in any leading blanks or comments of body.
            size_t lead = SkipBlanksAndComments(body, 0, rules);
            st.Line = startLine;
            for (size_t k = 0; k < lead; ++k)
                if (body[k] == '\n') ++st.Line;
            out.push_back(std::move(st));
        }
    };
    bool atStatementStart = true;
    while (i < n) {
        if (atStatementStart) {
            // Terminator commands are recognised only at the start of a statement.
            size_t p = SkipBlanksAndComments(script, i, rules);
            countLines(i, p);
            i = p;
            start = i;
            startLine = line;
            atStatementStart = false;
            if (i >= n) break;
            std::string two = FirstWords(script, i, 2);
            // The command must be the first two words of the statement.
            bool setTerm = StartsText("set term ", two) || SameText(two, "set term");
            // Adding a space lets a bare "DELIMITER" match too. It then has fewer than two parts,
            // next stays empty, and the line is handled as an ordinary statement.
            bool delimiter = rules.DelimiterCommand && StartsText("delimiter ", two + " ");
            if (setTerm || delimiter) {
                size_t e = script.find('\n', i);
                if (e == std::string_view::npos) e = n;
                std::string cmd = Trim(script.substr(i, e - i));
                std::vector<std::string> parts;
                for (auto& part : SplitString(cmd, " "))
                    if (!part.empty()) parts.push_back(part);
                std::string next;
                if (setTerm && parts.size() >= 3) {
                    next = parts[2];
                    // "SET TERM ^ ;" ends with the old terminator, possibly glued to the new one.
                    if (EndsStr(term, next) && next.size() > term.size() && parts.size() == 3)
                        next = next.substr(0, next.size() - term.size());
                } else if (delimiter && parts.size() >= 2) {
                    next = parts[1];
                }
                if (!next.empty()) {
                    countLines(i, e);
                    term = next;
                    // i stops on the newline, which the skip at the start of the next statement
                    // counts.
                    i = e;
                    atStatementStart = true;
                    continue;
                }
            }
            // When next is empty, the command line is scanned as an ordinary statement.
            continue;
        }
        size_t e = SkipRegion(script, i, rules);
        if (e != i) {
            countLines(i, e);
            i = e;
            continue;
        }
        // The terminator is compared exactly, letter case included, and may be longer than one
        // character.
        if (script.compare(i, term.size(), term) == 0) {
            std::string_view body = script.substr(start, i - start);
            // SQLite: a trigger body holds ";" up to its END.
            if (rules.TriggerBlocks && term == ";") {
                std::string head = FirstWords(body, SkipBlanksAndComments(body, 0, rules), 4);
                if (StartsText("create trigger", head) || StartsText("create temp trigger", head) ||
                    StartsText("create temporary trigger", head)) {
                    std::string t = UpperCase(TrimRight(body));
                    // The body counts as ending in END only when END is a whole word. "APPEND"
                    // ends in END, but the P before it is a name character, so it does not count.
                    bool endsWithEnd = EndsStr("END", t) && (t.size() == 3 || !IsNameChar(t[t.size() - 4]));
                    if (!endsWithEnd) {
                        // A ';' inside an unfinished trigger stays in the statement, and the scan
                        // continues to the next terminator.
                        ++i;
                        continue;
                    }
                }
            }
            emit(i);
            // The terminator is skipped and does not become part of either statement's text.
            i += term.size();
            atStatementStart = true;
            continue;
        }
        if (script[i] == '\n') ++line;
        ++i;
    }
    // Text after the last terminator becomes the final statement.
    if (!atStatementStart && start < n) emit(n);
    return out;
}

}  // namespace quorlix
