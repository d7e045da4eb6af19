#pragma once
// The SQL text scanning shared by every SQL provider: named ":name" parameters and script splitting.
//
// Parameters: ":name" (letters, digits, "_", "$" after the colon) marks a parameter. Not parameters:
// anything inside string literals ('...', with '' doubled, and backslash escapes where the rules say
// so), quoted names ("...", `...` and [...] where the rules say so), line comments (--, and # where
// the rules say so), block comments (/* */), PostgreSQL dollar-quoted texts ($tag$...$tag$), "::"
// casts and ":=" assignments. A name used twice is one parameter bound to both places. Names are
// compared without letter case.
#include <string>
#include <string_view>
#include <vector>

namespace quorlix {

// How a provider's client writes parameter markers.
enum class TParamStyle {
    psNone,             // the text is not SQL (MongoDB commands): it is passed on unchanged, no parameters
    psQuestion,         // "?" per occurrence (MySQL, Firebird): a repeated name takes several slots
    psDollar,           // "$1", "$2" (PostgreSQL): a repeated name reuses its number
    psNumberedQuestion  // "?1", "?2" (SQLite): a repeated name reuses its number
};

// Lexical rules of one SQL dialect.
struct TSqlLexRules {
    bool Backticks = false;         // `quoted names` (MySQL)
    bool HashComments = false;      // # line comments (MySQL)
    bool BackslashEscapes = false;  // backslash escapes inside '...' (MySQL); E'...' always has them
    bool DollarQuotes = false;      // $tag$ ... $tag$ (PostgreSQL)
    bool Brackets = false;          // [quoted names] (SQLite)
    bool TriggerBlocks = false;     // CREATE TRIGGER ... END; is one statement (SQLite)
    bool DelimiterCommand = false;  // "DELIMITER x" lines change the script terminator (MySQL)
};

struct TParsedSql {
    std::string NativeSql;           // the text with markers in the client's style
    std::vector<std::string> Names;  // distinct parameter names, in order of first use
    std::vector<int> Slots;          // per marker in NativeSql, in text order: index into Names
    std::vector<size_t> Positions;   // per marker: its byte offset in NativeSql
};

// Rewrites the ":name" markers of sql into style. With psNone the text is returned unchanged and
// without parameters.
TParsedSql ParseSqlParams(std::string_view sql, TParamStyle style, const TSqlLexRules& rules);

// One statement of a script.
struct TScriptStatement {
    std::string Text;  // the statement without its terminator, trimmed
    int Line = 1;      // 1-based line of the script where the statement starts
};

// Splits a script into statements at the terminator (";" to start with). Literals, quoted names and
// comments never split. A line "SET TERM <t> <current>" (Firebird) or "DELIMITER <t>" (MySQL)
// changes the terminator and is not a statement itself. Statements that hold only comments and
// blanks are dropped.
std::vector<TScriptStatement> SplitSqlScript(std::string_view script, const TSqlLexRules& rules);

// True when the statement, after leading blanks and comments, begins with one of the words
// (compared without letter case), e.g. {"select", "with"}.
bool StatementStartsWith(std::string_view sql, std::initializer_list<std::string_view> words);

}  // namespace quorlix
