/*
 * Decides whether a SELECT statement reads exactly one table, so that each result row is one row
 * of it, and if so reports its select items, the parts of the table name and the table reference
 * as written. Tokenize splits the text by the dialect's lexical rules, dropping whitespace and
 * comments and always appending an End token, so looking one token past any other token stays
 * inside the vector. ParseSelectTarget then walks the tokens: the select list, FROM, one table
 * with an optional alias, and after it only clauses that keep one row per table row. Any other
 * shape returns early with Found false.
 */
#include "platform/dac/USelectParser.h"

#include <cctype>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

enum class TTok { End, Word, Name, Literal, Sym };

struct TToken {
    TTok Kind = TTok::End;
    // Begin and End are byte offsets into the statement; End is one past the token.
    std::string Text;  // a word as written, a name unquoted, a symbol
    size_t Begin = 0, End = 0;
};

bool WordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// Bytes at or above 0x80 count as word characters, so UTF-8 names stay single words.
bool WordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

std::vector<TToken> Tokenize(std::string_view s, const TSqlLexRules& rules) {
    std::vector<TToken> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        // A line comment runs to the newline, which is then skipped as whitespace; '#' starts one
        // only when the dialect allows it.
        if ((c == '-' && i + 1 < n && s[i + 1] == '-') || (c == '#' && rules.HashComments)) {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t e = s.find("*/", i + 2);
            // An unterminated block comment swallows the rest of the text.
            i = e == std::string_view::npos ? n : e + 2;
            continue;
        }
        TToken t;
        t.Begin = i;
        if (c == '\'') {
            t.Kind = TTok::Literal;
            ++i;
            while (i < n) {
                // With backslash escapes, the escaped character is skipped, so "\'" does not end
                // the literal; a doubled quote never ends it either way.
                if (s[i] == '\\' && rules.BackslashEscapes && i + 1 < n) {
                    i += 2;
                } else if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'')
                        i += 2;
                    else
                        break;
                } else {
                    ++i;
                }
            }
            i = i < n ? i + 1 : n;
        } else if (c == '$' && rules.DollarQuotes) {
            size_t e = s.find('$', i + 1);
            // The tag runs from this '$' to the next one inclusive, e.g. "$body$"; "$$" is a valid
            // empty tag.
            std::string_view tag = e == std::string_view::npos ? std::string_view() : s.substr(i, e - i + 1);
            bool tagOk = !tag.empty();
            for (size_t k = 1; tagOk && k + 1 < tag.size(); ++k)
                tagOk = WordChar(static_cast<unsigned char>(tag[k]));
            if (tagOk) {
                size_t close = s.find(tag, e + 1);
                t.Kind = TTok::Literal;
                // A literal with no closing tag runs to the end of the text.
                i = close == std::string_view::npos ? n : close + tag.size();
            } else {
                t.Kind = TTok::Sym;
                t.Text = "$";
                ++i;
            }
        } else if (c == '"' || (c == '`' && rules.Backticks) || (c == '[' && rules.Brackets)) {
            char close = c == '[' ? ']' : static_cast<char>(c);
            t.Kind = TTok::Name;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    // A doubled closing quote stands for one quote character inside the name,
                    // except for ']', where the first ']' always ends the name.
                    if (close != ']' && i + 1 < n && s[i + 1] == close) {
                        t.Text += close;
                        i += 2;
                        continue;
                    }
                    break;
                }
                t.Text += s[i++];
            }
            i = i < n ? i + 1 : n;
        } else if (WordStart(c)) {
            t.Kind = TTok::Word;
            while (i < n && WordChar(static_cast<unsigned char>(s[i]))) t.Text += s[i++];
        } else if (std::isdigit(c)) {
            t.Kind = TTok::Literal;
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
        } else {
            t.Kind = TTok::Sym;
            t.Text = std::string(1, static_cast<char>(c));
            ++i;
        }
        t.End = i;
        out.push_back(std::move(t));
    }
    TToken end;
    end.Begin = end.End = n;
    out.push_back(end);
    return out;
}

bool IsWord(const TToken& t, const char* w) { return t.Kind == TTok::Word && SameText(t.Text, w); }
bool IsSym(const TToken& t, const char* s) { return t.Kind == TTok::Sym && t.Text == s; }
bool IsName(const TToken& t) { return t.Kind == TTok::Word || t.Kind == TTok::Name; }

// Words after which a table reference cannot take an alias, and that end the FROM clause.
bool IsClauseWord(const TToken& t) {
    static const char* const kWords[] = {
        "where", "order",     "group",  "having",    "limit",   "offset",  "fetch", "for",
        "union", "intersect", "except", "minus",     "join",    "inner",   "left",  "right",
        "full",  "outer",     "cross",  "natural",   "window",  "plan",    "rows",  "lock",
        "using", "on",        "into",   "returning", "qualify", "connect", "start"};
    if (t.Kind != TTok::Word) return false;
    for (const char* w : kWords)
        if (SameText(t.Text, w)) return true;
    return false;
}

TSqlName NameOf(const TToken& t) { return {t.Text, t.Kind == TTok::Name}; }

// One select item from tokens [b, e).
TSelectItem ParseItem(const std::vector<TToken>& toks, size_t b, size_t e) {
    TSelectItem item;
    if (e - b == 1 && IsSym(toks[b], "*")) {
        item.Star = true;
        return item;
    }
    // name ("." name)* ["." "*"] [["as"] alias]
    size_t i = b;
    // An item that is not a plain column reference keeps an empty Column, marking it as an
    // expression.
    if (!IsName(toks[i])) return item;
    TSqlName last = NameOf(toks[i++]);
    while (i + 1 < e && IsSym(toks[i], ".")) {
        if (IsSym(toks[i + 1], "*")) {
            // "t.*" is a star item only when the star ends the item.
            if (i + 2 == e) item.Star = true;
            return item;
        }
        if (!IsName(toks[i + 1])) return item;
        last = NameOf(toks[i + 1]);
        i += 2;
    }
    if (i == e) {
        item.Column = last;
        return item;
    }
    if (IsWord(toks[i], "as")) ++i;
    if (i + 1 != e || !IsName(toks[i])) return item;
    TSqlName alias = NameOf(toks[i]);
    // An alias counts only when it names the same column: compared exactly when either side is
    // quoted, else in any letter case, so "t.id AS ID" keeps the column id and "id AS x" keeps
    // none.
    bool same = alias.Quoted || last.Quoted ? alias.Text == last.Text : SameText(alias.Text, last.Text);
    if (same) item.Column = last;
    return item;
}

}  // namespace

TSelectTarget ParseSelectTarget(std::string_view sql, const TSqlLexRules& rules) {
    TSelectTarget r;
    std::vector<TToken> toks = Tokenize(sql, rules);
    size_t i = 0;
    if (!IsWord(toks[i], "select")) return r;
    ++i;
    // These modifiers can drop or limit rows, so the statement is not taken as one row per table
    // row.
    if (IsWord(toks[i], "distinct") || IsWord(toks[i], "top") || IsWord(toks[i], "first") ||
        IsWord(toks[i], "skip") || IsWord(toks[i], "distinctrow"))
        return r;
    if (IsWord(toks[i], "all")) ++i;
    // The select list, split at commas outside parentheses, up to FROM.
    int depth = 0;
    size_t itemStart = i;
    for (;; ++i) {
        const TToken& t = toks[i];
        // Found stays false on every early return, though Items may already hold entries.
        if (t.Kind == TTok::End) return r;
        if (IsSym(t, "("))
            ++depth;
        else if (IsSym(t, ")"))
            --depth;
        else if (depth == 0 && (IsSym(t, ",") || IsWord(t, "from"))) {
            // An empty item, as in "select , a" or "select from t", gives up.
            if (i == itemStart) return r;
            r.Items.push_back(ParseItem(toks, itemStart, i));
            itemStart = i + 1;
            if (IsWord(t, "from")) break;
        } else if (depth == 0 && IsWord(t, "into")) {
            return r;
        }
    }
    ++i;
    // The table: name ("." name)*.
    if (!IsName(toks[i]) || IsClauseWord(toks[i])) return r;
    // The reference text is cut from the statement itself, so quotes and dots stay as written.
    size_t refBegin = toks[i].Begin, refEnd = toks[i].End;
    r.Parts.push_back(NameOf(toks[i++]));
    while (IsSym(toks[i], ".") && IsName(toks[i + 1])) {
        r.Parts.push_back(NameOf(toks[i + 1]));
        refEnd = toks[i + 1].End;
        i += 2;
    }
    // An alias.
    if (IsWord(toks[i], "as")) {
        if (!IsName(toks[i + 1])) return r;
        i += 2;
    } else if (IsName(toks[i]) && !IsClauseWord(toks[i])) {
        ++i;
    }
    // What may follow: nothing, or clauses that keep one row per table row.
    const TToken& next = toks[i];
    bool endsHere = next.Kind == TTok::End || IsSym(next, ";");
    // Only an end, a ';' or one of these clauses may follow the table; a second table or a join
    // ends the search.
    if (!endsHere &&
        !(IsWord(next, "where") || IsWord(next, "order") || IsWord(next, "limit") || IsWord(next, "offset") ||
          IsWord(next, "fetch") || IsWord(next, "for") || IsWord(next, "rows") || IsWord(next, "plan")))
        return r;
    depth = 0;
    bool listClause = false;  // ORDER BY a, b and LIMIT 10, 20 take commas
    for (size_t k = i; toks[k].Kind != TTok::End; ++k) {
        const TToken& t = toks[k];
        if (IsSym(t, "("))
            ++depth;
        else if (IsSym(t, ")"))
            --depth;
        else if (depth == 0) {
            // Once ORDER or LIMIT is seen, later top-level commas are accepted for the rest of the
            // statement.
            if (IsWord(t, "order") || IsWord(t, "limit")) listClause = true;
            if (IsSym(t, ",") && !listClause) return r;
            if (IsWord(t, "union") || IsWord(t, "intersect") || IsWord(t, "except") || IsWord(t, "minus") ||
                IsWord(t, "group") || IsWord(t, "having") || IsWord(t, "window") || IsWord(t, "join") ||
                IsWord(t, "into"))
                return r;
            if (IsSym(t, ";")) {
                // Only a ';' that is the last token is allowed; anything after it is a second
                // statement.
                if (toks[k + 1].Kind != TTok::End) return r;  // a second statement
                break;
            }
        }
    }
    r.TableRef = std::string(sql.substr(refBegin, refEnd - refBegin));
    r.Found = true;
    return r;
}

}  // namespace quorlix
