// DEFINE substitution of the SQL window, the command-line style tokenizer of DEFINE lines, and the
// list of recently used SQL files.
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "app/UAppConfig.h"
#include "db/UDefinedValuesParser.h"
#include "db/USqlMruList.h"
#include "platform/rtl/UFileUtils.h"

namespace quorlix {
namespace {

// One DEFINE case: the gtest name, the SQL window text and the text expected to run.
struct TDefineCase {
    const char* Name;
    const char* Text;      // lines joined by "\n"
    const char* Expected;  // the text that runs, lines joined by "\n"
};
void PrintTo(const TDefineCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

// The text that runs after ParseDefines and ApplyDefines.
std::string TextThatRuns(const std::string& text, TDefinedValuesParser* out = nullptr) {
    // Runs the two steps in order on a TStringList. ParseDefines collects names and values, then
    // ApplyDefines replaces &&name references and drops the DEFINE lines from the list. The
    // optional out parameter receives a copy of the collected values.
    TStringList lines;
    lines.SetText(text);
    TDefinedValuesParser parser(&lines);
    parser.ParseDefines();
    parser.ApplyDefines();
    if (out) out->Values.Assign(parser.Values);
    std::string s;
    // Lines are joined with "\n" between them and no trailing newline, to match the case texts.
    for (size_t i = 0; i < lines.Count(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

// DEFINE counts only in upper case at the start of a line, after optional blanks. Quoted values
// keep their blanks, the later definition wins, and names ignore letter case. A reference must
// match a whole name, so &&ab is not taken for &&a. Undefined references stay, and a substituted
// value is not expanded again.
const TDefineCase kCases[] = {
    {"TwoNamesOnOneLine", "DEFINE a=1 b=2\nselect &&a, &&b", "select 1, 2"},
    {"BlanksAroundTheEqualsSign", "DEFINE a = 1\nselect &&a", "select 1"},
    {"SeveralBlanksAroundTheEqualsSign", "DEFINE a  =   1\nselect &&a", "select 1"},
    {"AQuotedValueKeepsItsBlanks", "DEFINE city = \"New York\"\nselect '&&city'", "select 'New York'"},
    {"TheLaterDefinitionWins", "DEFINE a=1\nDEFINE a=2\nselect &&a", "select 2"},
    {"NamesIgnoreLetterCase", "DEFINE a=1\nselect &&A", "select 1"},
    {"ALongerNameIsNotTouched", "DEFINE a=1\nselect &&ab, &&a", "select &&ab, 1"},
    {"AShorterDefinitionAfterALongerOne", "DEFINE ab=2 a=1\nselect &&a &&ab", "select 1 2"},
    {"AnUndefinedReferenceStays", "DEFINE a=1\nselect &&x", "select &&x"},
    {"DefineInsideAWordDefinesNothing", "select 'UNDEFINED x=1' from t\nwhere c = '&&x'",
     "select 'UNDEFINED x=1' from t\nwhere c = '&&x'"},
    {"DefineInTheMiddleOfALineDefinesNothing", "select 1 -- DEFINE x=1\nselect &&x",
     "select 1 -- DEFINE x=1\nselect &&x"},
    {"LowerCaseDefineIsNoDefinition", "define x=1\nselect &&x", "define x=1\nselect &&x"},
    {"IndentedDefineCounts", "   DEFINE x=1\nselect &&x", "select 1"},
    {"DefineLinesDoNotRun", "DEFINE t=orders\n\nselect * from &&t\nDEFINE u=1", "\nselect * from orders"},
    {"ATokenWithoutEqualsDefinesNothing", "DEFINE loose x=5\nselect &&loose, &&x", "select &&loose, 5"},
    {"AValueIsNotSubstitutedAgain", "DEFINE a=&&b b=2\nselect &&a", "select &&b"},
    {"NoDefinesLeaveTheText", "select &&a from t", "select &&a from t"},
    {"AnEmptyValue", "DEFINE e=\nselect 'x&&e'", "select 'x'"},
};

class DefineLines : public ::testing::TestWithParam<TDefineCase> {};

TEST_P(DefineLines, GiveTheTextThatRuns) { EXPECT_EQ(TextThatRuns(GetParam().Text), GetParam().Expected); }

// Each case name becomes the gtest test name, so names must be unique and contain only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DefineLines, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DefinedValues, AskValueAsksTheUserAndACancelGivesTheEmptyText) {
    TStringList lines;
    TDefinedValuesParser parser(&lines);
    // With no OnAskValue handler the value is empty. A handler returning false counts as a cancel
    // and also gives empty text.
    EXPECT_EQ(parser.AskValue("id"), "");  // nobody to ask
    std::string asked;
    parser.OnAskValue = [&](const std::string& name, std::string& value) {
        asked = name;
        value = "42";
        return true;
    };
    EXPECT_EQ(parser.AskValue("id"), "42");
    EXPECT_EQ(asked, "id");
    parser.OnAskValue = [](const std::string&, std::string&) { return false; };
    EXPECT_EQ(parser.AskValue("id"), "");
}

struct TTokenCase {
    const char* Text;
    int Count;  // tokens after the first
    std::vector<std::string> Tokens;
};
void PrintTo(const TTokenCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class Tokenizer : public ::testing::TestWithParam<TTokenCase> {};

TEST_P(Tokenizer, SplitsAsACommandLine) {
    const TTokenCase& c = GetParam();
    // The count leaves out the first token, the way a command line counts arguments after the
    // program. Index 0 is the first token, and an index past the last gives empty text.
    EXPECT_EQ(StrParamCount(c.Text), c.Count);
    for (size_t i = 0; i < c.Tokens.size(); ++i)
        EXPECT_EQ(StrParamStr(c.Text, static_cast<int>(i)), c.Tokens[i]) << i;
    EXPECT_EQ(StrParamStr(c.Text, static_cast<int>(c.Tokens.size())), "");
}

// Tokens split at blanks and tabs. Double quotes group blanks into one token and are removed, an
// empty quoted pair adds nothing, and an unterminated quote runs to the end of the text.
const TTokenCase kTokenCases[] = {
    {"DEFINE a=1 b=2", 2, {"DEFINE", "a=1", "b=2"}},
    {"  DEFINE\tx=\"two words\"  ", 1, {"DEFINE", "x=two words"}},
    {"one \"\"two", 1, {"one", "two"}},
    {"a \"unterminated quote", 1, {"a", "unterminated quote"}},
    {"", 0, {}},
    {"single", 0, {"single"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Tokenizer, ::testing::ValuesIn(kTokenCases));

// A repeated path moves to the front instead of being duplicated. Each extension keeps at most ten
// entries, so after twelve more .sql files there are ten .sql entries beside the one .txt.
TEST(SqlMruList, KeepsOneEntryPerFileNewestFirstAndTenPerExtension) {
    test::TTempConfigHome home;
    {
        TSqlMruList list;
        list.Add("/data/a.sql");
        list.Add("/data/b.sql");
        list.Add("/data/a.sql");
        EXPECT_EQ(list.Store().Count(), 2u);
        EXPECT_EQ(list.Store().Get(0), "/data/a.sql");
        for (int i = 0; i < 12; ++i) list.Add("/data/f" + std::to_string(i) + ".sql");
        list.Add("/data/other.txt");
        EXPECT_EQ(list.Store().Count(), 11u);  // ten ".sql" and the ".txt"
    }
    // Once the block ends and the list is gone, the file exists in the configuration folder, and a
    // new list reads the entries back newest first.
    EXPECT_TRUE(FileExists(GetAppConfigPath("Quorlix") + "sql_file_list.txt"));
    TSqlMruList again;
    EXPECT_EQ(again.Store().Get(0), "/data/other.txt");
    EXPECT_EQ(again.Store().Get(1), "/data/f11.sql");
}

}  // namespace
}  // namespace quorlix
