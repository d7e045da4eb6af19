/*
 * Checks three lexer services: rewriting named parameters into each client's marker style,
 * splitting a script into statements, and finding a statement's first keyword. In the parameter
 * suite, each SQL text is paired with a marker style and RulesFor's matching dialect rules. Each
 * case gives the native text expected and the names in order of first use. Quoted spans, comments,
 * casts and dialect quoting must come through unchanged, so a colon inside them is never taken for
 * a marker. The split suite runs scripts with and without trigger-block and DELIMITER handling,
 * and plain tests check start lines and keyword matching.
 */
#include <gtest/gtest.h>

#include "platform/dac/USqlLexer.h"

namespace quorlix {
namespace {

// Names lists each distinct parameter once, in order of first use, so ":a, :b, :a" gives {"a",
// "b"} while Native keeps one marker per occurrence.
struct TParamCase {
    const char* Sql;
    TParamStyle Style;
    const char* Native;
    std::vector<std::string> Names;
};
// Only the SQL text is printed, so a failing case is named by its statement.
void PrintTo(const TParamCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Sql); }

// Each marker style gets its dialect's quoting rules. psQuestion gets backticks, # comments and
// backslash escapes, and psDollar gets dollar quotes. Every other style, psNumberedQuestion and
// psNone included, gets bracketed identifiers. Without these rules, `x:y`, $f$ :in $f$ or [col:x]
// would be read as parameters.
TSqlLexRules RulesFor(TParamStyle style) {
    TSqlLexRules r;
    if (style == TParamStyle::psQuestion) {
        r.Backticks = r.HashComments = r.BackslashEscapes = true;
    } else if (style == TParamStyle::psDollar) {
        r.DollarQuotes = true;
    } else {
        r.Brackets = true;
    }
    return r;
}

class ParamParsing : public ::testing::TestWithParam<TParamCase> {};

TEST_P(ParamParsing, RewritesMarkersForTheClient) {
    const auto& c = GetParam();
    TParsedSql p = ParseSqlParams(c.Sql, c.Style, RulesFor(c.Style));
    EXPECT_EQ(p.NativeSql, c.Native);
    EXPECT_EQ(p.Names, c.Names);
}

// Numbered styles reuse a name's number on repeats ($1 and ?1 twice). ":A" after ":a" adds no
// name, so names match regardless of letter case. The colons of "::text", "@a :=" and "a[1:2]" are
// not markers. Doubled quotes, backslash-escaped quotes and E'' strings keep their colons inside
// the literal. Text in psNone passes through with no names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamParsing,
    ::testing::Values(TParamCase{"insert into t values (:a, :b, :a)",
                                 TParamStyle::psDollar,
                                 "insert into t values ($1, $2, $1)",
                                 {"a", "b"}},
                      TParamCase{"insert into t values (:a, :b, :A)",
                                 TParamStyle::psQuestion,
                                 "insert into t values (?, ?, ?)",
                                 {"a", "b"}},
                      TParamCase{"select * from t where x=:x1 and y=:x1",
                                 TParamStyle::psNumberedQuestion,
                                 "select * from t where x=?1 and y=?1",
                                 {"x1"}},
                      TParamCase{"select ':no', \"a:b\", x::text from t -- :c\n/* :d */ where y=:y",
                                 TParamStyle::psDollar,
                                 "select ':no', \"a:b\", x::text from t -- :c\n/* :d */ where y=$1",
                                 {"y"}},
                      TParamCase{"select 'it''s :no' , `x:y` # :h\n, 'a\\':b' from t where v=:v",
                                 TParamStyle::psQuestion,
                                 "select 'it''s :no' , `x:y` # :h\n, 'a\\':b' from t where v=?",
                                 {"v"}},
                      TParamCase{"select $f$ :in $f$, a[1:2], E'\\':q' from t where z=:z",
                                 TParamStyle::psDollar,
                                 "select $f$ :in $f$, a[1:2], E'\\':q' from t where z=$1",
                                 {"z"}},
                      TParamCase{"select [col:x] from t where k=:k",
                                 TParamStyle::psNumberedQuestion,
                                 "select [col:x] from t where k=?1",
                                 {"k"}},
                      TParamCase{"set @a := 1", TParamStyle::psQuestion, "set @a := 1", {}},
                      TParamCase{"{\"find\": \"c\", \"filter\": {\"a\": 1}}",
                                 TParamStyle::psNone,
                                 "{\"find\": \"c\", \"filter\": {\"a\": 1}}",
                                 {}}));

// With Firebird set, trigger-block and DELIMITER handling are off, and the terminator changes only
// through SET TERM.
struct TSplitCase {
    const char* Script;
    bool Firebird;
    std::vector<std::string> Statements;
};
void PrintTo(const TSplitCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Script); }

class ScriptSplitting : public ::testing::TestWithParam<TSplitCase> {};

// Statements come back without their terminator, without leading comments and trimmed. A script of
// bare terminators and comments gives no statements at all.
TEST_P(ScriptSplitting, SplitsAtTheTerminatorOnly) {
    TSqlLexRules r;
    r.TriggerBlocks = !GetParam().Firebird;
    r.DelimiterCommand = !GetParam().Firebird;
    std::vector<std::string> got;
    for (auto& s : SplitSqlScript(GetParam().Script, r)) got.push_back(s.Text);
    EXPECT_EQ(got, GetParam().Statements);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSplitting,
    ::testing::Values(
        TSplitCase{"create table a (x int);\ninsert into a values ('x;y');\n-- c;\n/* d; */ select 1",
                   false,
                   {"create table a (x int)", "insert into a values ('x;y')", "select 1"}},
        TSplitCase{";;  \n-- only a comment;\n", false, {}},
        TSplitCase{"SET TERM ^ ;\ncreate procedure p as begin x = 1; end^\nSET TERM ; ^\nselect 1 from "
                   "rdb$database;",
                   true,
                   {"create procedure p as begin x = 1; end", "select 1 from rdb$database"}},
        TSplitCase{"create trigger tr after insert on a begin update a set x=1; end;\nselect 2;",
                   false,
                   {"create trigger tr after insert on a begin update a set x=1; end", "select 2"}},
        TSplitCase{"DELIMITER //\ncreate procedure p() begin select 1; end//\nDELIMITER ;\nselect 3;",
                   false,
                   {"create procedure p() begin select 1; end", "select 3"}},
        TSplitCase{"select \"a;b\" from t", false, {"select \"a;b\" from t"}}));

TEST(ScriptSplitting, ReportsTheLineWhereAStatementStarts) {
    auto st = SplitSqlScript("select 1;\n\n-- note\nselect 2;", TSqlLexRules{});
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].Line, 1);
    EXPECT_EQ(st[1].Line, 4);
}

// Comments and blanks before the keyword are skipped and case is ignored. The keyword must be a
// whole word, so "selection" fails, and matching any one keyword of the list is enough.
TEST(StatementKind, LooksPastBlanksAndComments) {
    EXPECT_TRUE(StatementStartsWith("  /* x */ -- y\n SELECT 1", {"select"}));
    EXPECT_FALSE(StatementStartsWith("selection", {"select"}));
    EXPECT_TRUE(StatementStartsWith("with q as (select 1) select * from q", {"select", "with"}));
}

}  // namespace
}  // namespace quorlix
