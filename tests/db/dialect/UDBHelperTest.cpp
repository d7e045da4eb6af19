// The texts of every dialect, one table per operation and one row per database kind.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/dialect/UDBFDBHelper.h"
#include "db/dialect/UDBHelper.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// The twelve type names CreateDBHelper accepts. Loops over this array reach every dialect, "Azure
// SQL" included, while the parameter tables below list their kinds by hand and leave some out.
const char* const kAllKinds[] = {"Access", "DB2",  "DBF",    "InterBase",  "SQL Server", "Azure SQL",
                                 "MySQL",  "ODBC", "Oracle", "PostgreSQL", "Redshift",   "SQLite"};

// Each call builds a fresh helper owned by the caller, so two calls with one kind give two
// objects. An unknown kind throws Exception naming it, so a mistyped kind fails the test with a
// message instead of dereferencing a null pointer.
std::unique_ptr<TDBHelper> Helper(const std::string& kind) {
    auto h = CreateDBHelper(kind);
    if (!h) throw Exception("no dialect for " + kind);
    return h;
}

// Keeps the items in the given order, which matters because values and columns are paired by
// position in GetUpsertSql. List({}) gives an empty list.
TStringList List(std::initializer_list<const char*> items) {
    TStringList l;
    for (const char* i : items) l.Add(i);
    return l;
}

// Lookup is exact: the lower-case "sql server" finds nothing, just as the empty name and an
// unknown kind do. "Azure SQL" reuses the class of the SQL Server dialect, while "Redshift" has a
// class of its own.
TEST(CreateDBHelper, KnowsEveryTypeNameAndNothingElse) {
    for (const char* kind : kAllKinds) EXPECT_NE(CreateDBHelper(kind), nullptr) << kind;
    EXPECT_EQ(Helper("Azure SQL")->ClassName(), "TMsSqlDBHelper");
    EXPECT_EQ(Helper("Redshift")->ClassName(), "TRedshiftDBHelper");
    EXPECT_EQ(CreateDBHelper(""), nullptr);
    EXPECT_EQ(CreateDBHelper("sql server"), nullptr);
    EXPECT_EQ(CreateDBHelper("MongoDB"), nullptr);
}

// The schemas a session may name: any on a kind with schemas; on the others none, but for the name
// SQLite gives its own database (the windows save an empty schema there).
TEST(AcceptsSchemaName, AnyWhereTheKindHasSchemasElseNoneButItsOwn) {
    // SCOPED_TRACE adds the kind to every failure inside this iteration, since the expectations
    // below carry no message of their own.
    for (const char* kind : kAllKinds) {
        SCOPED_TRACE(kind);
        const auto h = Helper(kind);
        // Only SQLite gets the extra case tested on the "MAIN" line below.
        const bool sqlite = std::string(kind) == "SQLite";
        // An empty or all-blank schema is accepted by every kind, whether or not it has schemas,
        // so a blank saved value never blocks a session.
        EXPECT_TRUE(h->AcceptsSchemaName(""));
        EXPECT_TRUE(h->AcceptsSchemaName("  "));
        // A real schema name is accepted exactly when the kind reports HasSchemas, so this one
        // line checks both answers for each kind.
        EXPECT_EQ(h->AcceptsSchemaName("public"), h->HasSchemas());
        // SQLite has no schemas yet accepts its own database name. It is tested here in upper
        // case, and every kind with schemas accepts it too.
        EXPECT_EQ(h->AcceptsSchemaName("MAIN"), h->HasSchemas() || sqlite);
    }
    // These four are the kinds without schemas. The other kinds' HasSchemas answers are only
    // checked indirectly, through the "public" line above.
    for (const char* kind : {"Access", "DBF", "InterBase", "SQLite"})
        EXPECT_FALSE(Helper(kind)->HasSchemas());
}

// One row per kind: Plain is the quoted form of "ab", and Tricky is the quoted form of TrickyIn, a
// name holding that kind's quote characters.
struct TQuoteCase {
    const char* Kind;
    const char* Plain;   // QuoteName("ab")
    const char* Tricky;  // QuoteName of a name holding the kind's quote characters
    const char* TrickyIn;
};
// Makes a failing parameterised case print only its kind, instead of a byte dump of the struct.
void PrintTo(const TQuoteCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class QuoteName : public ::testing::TestWithParam<TQuoteCase> {};
// Checks a plain name first, then a name whose characters could close the quotes early if they
// were not doubled.
TEST_P(QuoteName, EnclosesAndDoublesTheClosingQuote) {
    auto h = Helper(GetParam().Kind);
    EXPECT_EQ(h->QuoteName("ab"), GetParam().Plain);
    EXPECT_EQ(h->QuoteName(GetParam().TrickyIn), GetParam().Tricky);
}
// For InterBase, a name of lower-case letters, digits and underscores is upper-cased before
// quoting. A name with any upper-case letter, a space or a leading digit is quoted exactly as
// given.
TEST(QuoteName, InterBasePlainLowerCaseNamesMeanTheUpperCaseName) {
    auto h = Helper("InterBase");
    EXPECT_EQ(h->QuoteName("orders_2"), "\"ORDERS_2\"");
    EXPECT_EQ(h->QuoteName("Orders"), "\"Orders\"");  // mixed case stays exact
    EXPECT_EQ(h->QuoteName("order lines"), "\"order lines\"");
    EXPECT_EQ(h->QuoteName("2nd"), "\"2nd\"");
}
// The closing quote is doubled and the opening one left alone: Access gives "a[b]c" as "[a[b]]c]".
// SQLite switches from brackets to double quotes when the name holds "]". Oracle keeps "ab" in
// lower case, while InterBase upper-cases it.
INSTANTIATE_TEST_SUITE_P(AllKinds, QuoteName,
                         ::testing::Values(TQuoteCase{"Access", "[ab]", "[a[b]]c]", "a[b]c"},
                                           TQuoteCase{"DB2", "\"ab\"", "\"a\"\"b\"", "a\"b"},
                                           TQuoteCase{"DBF", "[ab]", "[x]];drop]", "x];drop"},
                                           TQuoteCase{"InterBase", "\"AB\"", "\"a\"\"b\"", "a\"b"},
                                           TQuoteCase{"SQL Server", "[ab]", "[a]]b]", "a]b"},
                                           TQuoteCase{"MySQL", "`ab`", "`a``b`", "a`b"},
                                           TQuoteCase{"ODBC", "\"ab\"", "\"a\"\"b\"", "a\"b"},
                                           TQuoteCase{"Oracle", "\"ab\"", "\"Mixed\"\"Case\"", "Mixed\"Case"},
                                           TQuoteCase{"PostgreSQL", "\"ab\"", "\"a\"\"b\"", "a\"b"},
                                           TQuoteCase{"Redshift", "\"ab\"", "\"a\"\"b\"", "a\"b"},
                                           TQuoteCase{"SQLite", "[ab]", "\"a]\"\"b\"", "a]\"b"}));

// One row per kind, holding the full name expected for schema " s " and table " t ".
struct TFullNameCase {
    const char* Kind;
    const char* WithSchema;  // GetFullTableName(" s ", " t ")
};
void PrintTo(const TFullNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class FullTableName : public ::testing::TestWithParam<TFullNameCase> {};
// Both parts are trimmed before quoting. A schema of blanks gives the bare quoted table, the same
// text QuoteName("t") returns.
TEST_P(FullTableName, QuotesSchemaAndTable) {
    auto h = Helper(GetParam().Kind);
    EXPECT_EQ(h->GetFullTableName(" s ", " t "), GetParam().WithSchema);
    EXPECT_EQ(h->GetFullTableName("   ", " t "), h->QuoteName("t"));
}
// DBF and SQLite drop the schema and write only "[t]". InterBase upper-cases both parts, as its
// QuoteName does for lower-case names.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, FullTableName,
    ::testing::Values(TFullNameCase{"Access", "[s].[t]"}, TFullNameCase{"DB2", "\"s\".\"t\""},
                      TFullNameCase{"DBF", "[t]"}, TFullNameCase{"InterBase", "\"S\".\"T\""},
                      TFullNameCase{"SQL Server", "[s].[t]"}, TFullNameCase{"MySQL", "`s`.`t`"},
                      TFullNameCase{"ODBC", "\"s\".\"t\""}, TFullNameCase{"Oracle", "\"s\".\"t\""},
                      TFullNameCase{"PostgreSQL", "\"s\".\"t\""}, TFullNameCase{"Redshift", "\"s\".\"t\""},
                      TFullNameCase{"SQLite", "[t]"}));

// Expected fixed answers of one dialect. Empty strings stand for "none": no date-time function, no
// server-time query, no auto-increment clause.
struct TFlagsCase {
    const char* Kind;
    bool UseTransaction;
    int CommitInterval;
    bool HasStringToDate;
    const char* CurrentDateTime;
    const char* ServerTime;
    const char* Blob;
    const char* Clob;
    const char* WideClob;
    const char* AutoIncrement;
};
void PrintTo(const TFlagsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class DialectValues : public ::testing::TestWithParam<TFlagsCase> {};
// Every kind in this table must answer false for SupportsAlterIndex, so that check is not a column
// of its own.
TEST_P(DialectValues, PerKind) {
    const TFlagsCase& c = GetParam();
    auto h = Helper(c.Kind);
    EXPECT_EQ(h->UseTransaction(), c.UseTransaction);
    EXPECT_EQ(h->GetCommitInterval(), c.CommitInterval);
    EXPECT_EQ(h->HasStringToDateFunction(), c.HasStringToDate);
    EXPECT_EQ(h->GetCurrentDateTimeFunction(), c.CurrentDateTime);
    EXPECT_EQ(h->GetServerTimeSql(), c.ServerTime);
    EXPECT_EQ(h->GetBlobTypeName(), c.Blob);
    EXPECT_EQ(h->GetClobTypeName(), c.Clob);
    EXPECT_EQ(h->GetWideClobTypeName(), c.WideClob);
    EXPECT_EQ(h->GetAutoIncrementClause(), c.AutoIncrement);
    EXPECT_FALSE(h->SupportsAlterIndex());
}
// Commit intervals are 1000 except SQL Server at 100 and MySQL at 50. Only Oracle names a current
// date-time function. SQL Server's type names list two alternatives in one string.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, DialectValues,
    ::testing::Values(
        TFlagsCase{"Access", true, 1000, false, "", "", "OLE Object", "Memo", "Memo", "AUTOINCREMENT"},
        TFlagsCase{"DB2", true, 1000, true, "", "select current time from (values 1) as test", "BLOB", "CLOB",
                   "CLOB", "generated by default as identity (start with 1 increment by 1)"},
        TFlagsCase{"DBF", false, 1000, false, "", "", "General", "Memo", "Memo", ""},
        TFlagsCase{"InterBase", false, 1000, false, "", "", "BLOB", "blob sub_type text",
                   "blob sub_type text", ""},
        TFlagsCase{"SQL Server", true, 100, false, "", "select getdate()", "IMAGE, VARBINARY(MAX)",
                   "[N]TEXT, [N]VARCHAR(MAX)", "NVARCHAR(MAX)", "IDENTITY"},
        TFlagsCase{"MySQL", true, 50, true, "", "select now()", "BLOB", "TEXT", "TEXT", "AUTO_INCREMENT"},
        TFlagsCase{"ODBC", true, 1000, false, "", "", "BLOB", "CLOB", "CLOB", ""},
        TFlagsCase{"Oracle", true, 1000, true, "sysdate", "select sysdate from dual", "BLOB", "CLOB", "CLOB",
                   ""},
        TFlagsCase{"PostgreSQL", false, 1000, true, "", "select now()", "BYTEA", "TEXT", "TEXT", ""},
        TFlagsCase{"Redshift", false, 1000, true, "", "select now()", "BYTEA", "TEXT", "TEXT", ""},
        TFlagsCase{"SQLite", true, 1000, false, "", "", "BLOB", "CLOB", "CLOB",
                   "PRIMARY KEY AUTOINCREMENT"}));

// Quotes are doubled everywhere; MySQL and Redshift, which read backslash escapes, double the
// backslashes too, so that no value can end its literal.
TEST(EscapeString, QuotesDoubledAndBackslashesWhereTheServerReadsThem) {
    // Each kind escapes two values: one ending in a backslash, and one that tries to close the
    // literal and append a statement.
    for (const char* kind : kAllKinds) {
        const std::string k = kind;
        // For these two kinds a lone backslash before the closing quote would escape it, so
        // backslashes must be doubled along with quotes.
        const bool backslashes = k == "MySQL" || k == "Redshift";
        // The trailing backslash stays single for the other kinds, where it is ordinary text.
        EXPECT_EQ(Helper(kind)->EscapeString("O'Brien\\"), backslashes ? "O''Brien\\\\" : "O''Brien\\")
            << kind;
        // With only the quote doubled, "\\''" is a backslash plus an escaped quote for kinds that
        // ignore backslashes. The backslash kinds also double the backslash, so it cannot swallow
        // the first quote.
        EXPECT_EQ(Helper(kind)->EscapeString("\\'); drop table t; --"),
                  backslashes ? "\\\\''); drop table t; --" : "\\''); drop table t; --")
            << kind;
    }
}

// AppendEscaped writes the same text after what out holds, quotes and backslashes in any order
// and next to each other, at either end, and in a long value.
TEST(EscapeString, AppendedTextIsTheSameWhereverTheQuotesAndBackslashesAre) {
    // The chain of tests picks a quote at multiples of 7, otherwise a backslash at multiples of
    // 11, otherwise a backslash-quote pair at multiples of 13, else "ab". So 77 gives a quote and
    // 143, a multiple of both 11 and 13, gives a backslash, placing quotes and backslashes side by
    // side in many orders.
    std::string longValue;
    for (int i = 0; i < 5000; ++i)
        longValue += i % 7 == 0 ? "'" : i % 11 == 0 ? "\\" : i % 13 == 0 ? "\\'" : "ab";
    // Covers the empty value, each special character alone and doubled, both orders of the pair,
    // special characters at both ends, and the 5000-step value.
    const std::string values[] = {"",    "'",   "\\",        "plain", "''",     "\\\\",
                                  "'\\", "\\'", "'a\\b'c\\", "\\x'",  longValue};
    for (const char* kind : kAllKinds) {
        const std::string k = kind;
        const bool backslashes = k == "MySQL" || k == "Redshift";
        const auto h = Helper(kind);
        for (const std::string& v : values) {
            // The expected text for kinds that only double quotes.
            const std::string quotes = ReplaceAll(v, "'", "''");
            // Neither replacement creates the character the other replaces, so the two ReplaceAll
            // calls give the same result in either order.
            const std::string expected =
                backslashes ? ReplaceAll(ReplaceAll(v, "\\", "\\\\"), "'", "''") : quotes;
            // Starting out with text checks that AppendEscaped adds to the end of out rather than
            // replacing what it holds.
            std::string out = "x = '";
            h->AppendEscaped(out, v);
            // (Firebird's literals of a long value are joined pieces, below.)
            if (k == "InterBase") out = ReplaceAll(out, "'||'", "");
            EXPECT_EQ(out, "x = '" + expected) << kind << ": " << v.substr(0, 20);
            // InterBase's EscapeString is left out here because a long value comes back in joined
            // pieces. The Firebird test below takes those pieces apart.
            if (k != "InterBase") {
                EXPECT_EQ(h->EscapeString(v), expected) << kind << ": " << v.substr(0, 20);
            }
        }
    }
}

// A carriage return is written in the form the kind's command-line client keeps when it replays a
// script (mariadb, sqlite3 and isql drop one before a line feed; psql keeps it).
TEST(EscapeString, CarriageReturnsInTheFormTheClientKeeps) {
    // Expected escaping of "a\r\nb\r" for one kind.
    struct TCase {
        const char* Kind;
        const char* Escaped;
    };
    // Only the carriage returns change and the line feed stays raw. MySQL writes the escape "\\r",
    // SQLite and InterBase close the literal around a char(13) or ascii_char(13) term, and
    // PostgreSQL and ODBC leave the byte untouched.
    const TCase cases[] = {{"MySQL", "a\\r\nb\\r"},
                           {"SQLite", "a'||char(13)||'\nb'||char(13)||'"},
                           {"InterBase", "a'||ascii_char(13)||'\nb'||ascii_char(13)||'"},
                           {"PostgreSQL", "a\r\nb\r"},
                           {"ODBC", "a\r\nb\r"}};
    // The input has a carriage return both before a line feed and at the very end, so both
    // positions are checked.
    for (const TCase& c : cases) EXPECT_EQ(Helper(c.Kind)->EscapeString("a\r\nb\r"), c.Escaped) << c.Kind;
}

// The literal of a text of many line breaks joins its parts as a balanced tree: no deeper than a
// parser goes (SQLite refuses 1000 levels), and a text without joined parts stays one literal.
TEST(TextLiteral, JoinedPartsNestShallowly) {
    // 5000 lines, each ending in a carriage return, so the literal has about 10000 parts: text
    // pieces and char(13) terms.
    std::string value;
    for (int i = 0; i < 5000; ++i) value += "line 'x'\r\n";
    // Only these two kinds build a literal from joined parts.
    for (const char* kind : {"SQLite", "InterBase"}) {
        std::string out;
        Helper(kind)->AppendTextLiteral(out, value);
        // Counts parentheses outside quotes only: depth is the current nesting and deepest its
        // maximum.
        int depth = 0, deepest = 0;
        bool quoted = false;
        for (char ch : out) {
            // A doubled quote flips quoted twice, so it leaves the state unchanged, as it should
            // inside a literal.
            if (ch == '\'') quoted = !quoted;
            if (quoted) continue;
            if (ch == '(') deepest = std::max(deepest, ++depth);
            if (ch == ')') --depth;
        }
        // Every opened parenthesis must be closed.
        EXPECT_EQ(depth, 0) << kind;
        // A balanced tree over about 10000 parts is some 13 or 14 levels deep. A chain nested one
        // part at a time would be thousands deep, and a flat "a||b||c" would have depth 0, so the
        // range 10 to 20 tells the balanced form apart from both.
        EXPECT_LE(deepest, 20) << kind;
        EXPECT_GE(deepest, 10) << kind;
    }
    // A value without carriage returns stays one literal for every kind, with the "'||" inside it
    // kept as text because its quote is doubled.
    for (const char* kind : {"SQLite", "InterBase", "MySQL", "PostgreSQL"}) {
        std::string out = "x = ";
        Helper(kind)->AppendTextLiteral(out, "it's a'||b");
        EXPECT_EQ(out, "x = 'it''s a''||b'") << kind;
    }
    // A value that is only a carriage return gives just the char(13) term, with no empty literals
    // joined around it.
    std::string out;
    Helper("SQLite")->AppendTextLiteral(out, "\r");
    EXPECT_EQ(out, "char(13)");
}

// Firebird's literal holds at most 64 KB (16383 characters of UTF-8): a longer value is written as
// pieces of at most 8000 bytes joined by "||", cut between characters and never inside a doubled
// quote, and the pieces give the value back.
TEST(EscapeString, FirebirdLongValuesAsJoinedPieces) {
    // Quotes at multiples of 5, otherwise multi-byte UTF-8 characters and CR LF pairs, until the
    // value reaches 50000 bytes, far past the 8000-byte piece size.
    std::string value;
    for (int i = 0; value.size() < 50000; ++i)
        value += i % 5 == 0 ? "'" : i % 3 == 0 ? "\xE2\x82\xAC" : i % 7 == 0 ? "\r\n" : "\xC3\xA9x";
    // This is the long value escaped as a whole, as it would be spliced into a statement.
    const std::string escaped = Helper("InterBase")->EscapeString(value);
    std::string joined;
    // pieces counts literal pieces, and from is where the next piece starts in escaped.
    size_t pieces = 0, from = 0;
    // The pieces between the joints (a value without "|" has no other "'||").
    while (from <= escaped.size()) {
        // The next joint, or npos for the last piece.
        size_t joint = escaped.find("'||", from);
        std::string piece =
            escaped.substr(from, joint == std::string::npos ? std::string::npos : joint - from);
        ++pieces;
        EXPECT_LE(piece.size(), 8000u);
        // The first byte of a piece must not be a UTF-8 continuation byte (binary 10xxxxxx), which
        // shows the cut fell between characters.
        EXPECT_TRUE(piece.empty() || (static_cast<unsigned char>(piece[0]) & 0xC0) != 0x80) << pieces;
        // Undoubling each piece by itself gives back the value only if no cut landed between the
        // two quotes of a doubled pair.
        joined += ReplaceAll(piece, "''", "'");
        if (joint == std::string::npos) break;
        // "'||'" between pieces, "'||ascii_char(13)||'" for a carriage return.
        if (escaped.compare(joint, 4, "'||'") == 0) {
            from = joint + 4;
        } else {
            // Anything else must be the 20-character carriage-return joint. ASSERT stops the test,
            // since from could not be advanced correctly otherwise.
            ASSERT_EQ(escaped.compare(joint, 20, "'||ascii_char(13)||'"), 0) << escaped.substr(joint, 30);
            joined += "\r";
            from = joint + 20;
        }
    }
    // 50000 bytes in pieces of at most 8000 need at least 7 pieces (50000 / 8000 = 6.25), before
    // counting the extra splits at carriage returns.
    EXPECT_GT(pieces, 6u);
    // EXPECT_TRUE prints only the expression on failure, not two 50000-byte strings.
    EXPECT_TRUE(joined == value);
    // A short value stays one literal.
    EXPECT_EQ(Helper("InterBase")->EscapeString("it's"), "it''s");
}

// Binary data in each kind's literal; Firebird's literal holds at most 65535 bytes of it, so
// longer data is literals of at most that many bytes, each made a BLOB, joined (a join of binary
// strings holds at most 32765 bytes).
TEST(BinaryLiteral, EachKindsFormAndFirebirdsLongDataAsJoinedBlobs) {
    // Each kind's literal for the hex digits "00ff".
    const struct {
        const char* Kind;
        const char* Literal;
    } cases[] = {{"SQLite", "X'00ff'"},       {"MySQL", "X'00ff'"},     {"InterBase", "X'00ff'"},
                 {"PostgreSQL", "'\\x00ff'"}, {"SQL Server", "0x00ff"}, {"Oracle", "hextoraw('00ff')"},
                 {"DBF", "X'00ff'"}};
    // The argument is already hex text, and each kind only wraps it: X'...', PostgreSQL's
    // '\\x...', SQL Server's 0x prefix, or Oracle's hextoraw call.
    for (const auto& c : cases) EXPECT_EQ(Helper(c.Kind)->GetBinaryLiteral("00ff"), c.Literal) << c.Kind;
    // Empty data still gives a literal, "X''".
    EXPECT_EQ(Helper("InterBase")->GetBinaryLiteral(""), "X''");

    // 131070 hex digits are 65535 bytes, exactly the limit, so the data stays one plain literal
    // with no cast.
    const std::string whole(2 * 65535, 'a');
    EXPECT_EQ(Helper("InterBase")->GetBinaryLiteral(whole), "X'" + whole + "'");
    std::string hex;
    // 280000 hex digits are 140000 bytes. In pieces of at most 65535 bytes that makes three: 65535
    // + 65535 + 8930.
    for (int i = 0; hex.size() < 2 * 140000; ++i) hex += "0123456789abcdef"[i % 16];
    const std::string literal = Helper("InterBase")->GetBinaryLiteral(hex);
    // Each piece is wrapped in this cast, which turns it into a BLOB.
    const std::string open = "cast(X'", close = "' as blob sub_type binary)";
    std::string joined;
    size_t pieces = 0;
    // Walks the casts in order. The search restarts at the end of the previous piece, so hex text
    // is never mistaken for a cast.
    for (size_t at = literal.find(open); at != std::string::npos; at = literal.find(open, at)) {
        const size_t end = literal.find(close, at);
        ASSERT_NE(end, std::string::npos);
        const std::string piece = literal.substr(at + open.size(), end - at - open.size());
        // Each piece holds at most 65535 bytes, that is 131070 hex digits.
        EXPECT_LE(piece.size(), 2u * 65535);
        joined += piece;
        ++pieces;
        // Moves past this piece's closing text before looking for the next cast.
        at = end;
    }
    EXPECT_EQ(pieces, 3u);
    // The pieces, taken in order, give back every hex digit.
    EXPECT_TRUE(joined == hex);
    size_t joints = 0;
    // Hex digits contain no "|", so every "||" is a joint, and three pieces need exactly two.
    for (size_t at = literal.find("||"); at != std::string::npos; at = literal.find("||", at + 2)) ++joints;
    EXPECT_EQ(joints, pieces - 1);
}

// Oracle picks the function by field type: to_date for dates and date-times, to_timestamp for time
// stamps, and nothing for a non-date type such as ftString. The empty string marks a kind without
// such a function.
TEST(StringToDateFunction, PerKindAndFieldType) {
    EXPECT_EQ(Helper("DB2")->GetStringToDateFunction(ftDate), "TIMESTAMP_FORMAT");
    EXPECT_EQ(Helper("MySQL")->GetStringToDateFunction(ftDateTime), "str_to_date");
    EXPECT_EQ(Helper("PostgreSQL")->GetStringToDateFunction(ftTime), "to_timestamp");
    EXPECT_EQ(Helper("Redshift")->GetStringToDateFunction(ftDate), "to_timestamp");
    auto oracle = Helper("Oracle");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftDate), "to_date");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftDateTime), "to_date");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftTimeStamp), "to_timestamp");
    EXPECT_EQ(oracle->GetStringToDateFunction(ftString), "");
    for (const char* kind : {"Access", "DBF", "InterBase", "SQL Server", "ODBC", "SQLite"})
        EXPECT_EQ(Helper(kind)->GetStringToDateFunction(ftDate), "") << kind;
}

// Only the SQL Server dialect, reached by both of its type names, wraps the parameter in
// convert(type,:name). Every other kind returns ":name" and ignores the type, for both the plain
// and the Unicode form.
TEST(ParamExpression, SqlServerConvertsOthersPlain) {
    EXPECT_EQ(Helper("SQL Server")->GetParamExpression("p_a_0", "nvarchar(10)"),
              "convert(nvarchar(10),:p_a_0)");
    EXPECT_EQ(Helper("Azure SQL")->GetUnicodeParamExpression("p", "int"), "convert(int,:p)");
    for (const char* kind : kAllKinds) {
        // SameText is used because these two kinds are checked above with their own expected
        // texts.
        if (SameText(kind, "SQL Server") || SameText(kind, "Azure SQL")) continue;
        EXPECT_EQ(Helper(kind)->GetParamExpression("p", "int"), ":p") << kind;
        EXPECT_EQ(Helper(kind)->GetUnicodeParamExpression("p", "int"), ":p") << kind;
    }
}

// The three statements each kind must produce: a key with one other column, a key as the only
// column, and a key of two columns.
struct TUpsertCase {
    const char* Kind;
    const char* IdName;   // columns id, name with key id
    const char* KeyOnly;  // column id alone with key id
    const char* TwoKeys;  // columns k, v, k2 with the key (k, k2): matched by both, neither updated
};
void PrintTo(const TUpsertCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class UpsertSql : public ::testing::TestWithParam<TUpsertCase> {};
// Values are text inserted as written: parameters here, literals in the next test. Values pair
// with columns by position, and the key is given either as one name or as a list.
TEST_P(UpsertSql, Texts) {
    auto h = Helper(GetParam().Kind);
    EXPECT_EQ(h->GetUpsertSql("", "t", List({":id", ":name"}), List({"id", "name"}), "id"),
              GetParam().IdName);
    EXPECT_EQ(h->GetUpsertSql("", "t", List({":id"}), List({"id"}), "id"), GetParam().KeyOnly);
    EXPECT_EQ(h->GetUpsertSql("", "t", List({":k", ":v", ":k2"}), List({"k", "v", "k2"}), List({"k", "k2"})),
              GetParam().TwoKeys);
}
// When the key is the only column, MySQL assigns `id` to itself so the update clause is not empty.
// Oracle leaves out WHEN MATCHED, PostgreSQL and Redshift select instead of updating, and SQLite
// does nothing on conflict. DB2 and SQL Server update the key columns too; the others update only
// the non-key ones.
INSTANTIATE_TEST_SUITE_P(
    UpsertKinds, UpsertSql,
    ::testing::Values(
        TUpsertCase{
            "DB2",
            "MERGE INTO \"t\" AS tab\r\nUSING (VALUES\r\n\t(:id,:name)\r\n) AS merge (\"id\",\"name\")\r\n"
            "ON tab.\"id\" = merge.\"id\"\r\nWHEN MATCHED THEN\r\n"
            "\tUPDATE SET tab.\"id\"=merge.\"id\",tab.\"name\"=merge.\"name\"\r\nWHEN NOT MATCHED THEN\r\n"
            "\tINSERT (\"id\",\"name\")\r\n\tVALUES (merge.\"id\",merge.\"name\")",
            "MERGE INTO \"t\" AS tab\r\nUSING (VALUES\r\n\t(:id)\r\n) AS merge (\"id\")\r\n"
            "ON tab.\"id\" = merge.\"id\"\r\nWHEN MATCHED THEN\r\n\tUPDATE SET tab.\"id\"=merge.\"id\"\r\n"
            "WHEN NOT MATCHED THEN\r\n\tINSERT (\"id\")\r\n\tVALUES (merge.\"id\")",
            "MERGE INTO \"t\" AS tab\r\nUSING (VALUES\r\n\t(:k,:v,:k2)\r\n) AS merge (\"k\",\"v\",\"k2\")\r\n"
            "ON tab.\"k\" = merge.\"k\" AND tab.\"k2\" = merge.\"k2\"\r\nWHEN MATCHED THEN\r\n"
            "\tUPDATE SET tab.\"k\"=merge.\"k\",tab.\"v\"=merge.\"v\",tab.\"k2\"=merge.\"k2\"\r\n"
            "WHEN NOT MATCHED THEN\r\n\tINSERT (\"k\",\"v\",\"k2\")\r\n\tVALUES "
            "(merge.\"k\",merge.\"v\",merge.\"k2\")"},
        TUpsertCase{
            "SQL Server",
            "if not exists (select 1 from [t] where [id]=:id)\r\n\tinsert into [t] ([id],[name]) values "
            "(:id,:name)\r\nelse\r\n\tupdate [t] set [id]=:id,[name]=:name where [id]=:id",
            "if not exists (select 1 from [t] where [id]=:id)\r\n\tinsert into [t] ([id]) values (:id)\r\n"
            "else\r\n\tupdate [t] set [id]=:id where [id]=:id",
            "if not exists (select 1 from [t] where [k]=:k and [k2]=:k2)\r\n\tinsert into [t] ([k],[v],[k2]) "
            "values (:k,:v,:k2)\r\nelse\r\n\tupdate [t] set [k]=:k,[v]=:v,[k2]=:k2 where [k]=:k and "
            "[k2]=:k2"},
        TUpsertCase{
            "MySQL",
            "INSERT INTO `t` (`id`,`name`)\r\nVALUES (:id,:name)\r\nON DUPLICATE KEY UPDATE `name`=:name",
            "INSERT INTO `t` (`id`)\r\nVALUES (:id)\r\nON DUPLICATE KEY UPDATE `id`=`id`",
            "INSERT INTO `t` (`k`,`v`,`k2`)\r\nVALUES (:k,:v,:k2)\r\nON DUPLICATE KEY UPDATE `v`=:v"},
        TUpsertCase{
            "Oracle",
            "MERGE INTO \"t\" USING dual ON (\"id\"=:id)\r\nWHEN MATCHED THEN UPDATE SET \"name\"=:name\r\n"
            "WHEN NOT MATCHED THEN INSERT (\"id\",\"name\")\r\nVALUES (:id,:name)",
            "MERGE INTO \"t\" USING dual ON (\"id\"=:id)\r\nWHEN NOT MATCHED THEN INSERT (\"id\")\r\nVALUES "
            "(:id)",
            "MERGE INTO \"t\" USING dual ON (\"k\"=:k AND \"k2\"=:k2)\r\nWHEN MATCHED THEN UPDATE SET "
            "\"v\"=:v\r\n"
            "WHEN NOT MATCHED THEN INSERT (\"k\",\"v\",\"k2\")\r\nVALUES (:k,:v,:k2)"},
        TUpsertCase{
            "PostgreSQL",
            "WITH upsert AS (UPDATE \"t\" SET \"name\"=:name WHERE \"id\"=:id RETURNING *)\r\n"
            "INSERT INTO \"t\" (\"id\",\"name\") SELECT :id,:name WHERE NOT EXISTS (SELECT * FROM upsert)",
            "WITH upsert AS (SELECT * FROM \"t\" WHERE \"id\"=:id)\r\n"
            "INSERT INTO \"t\" (\"id\") SELECT :id WHERE NOT EXISTS (SELECT * FROM upsert)",
            "WITH upsert AS (UPDATE \"t\" SET \"v\"=:v WHERE \"k\"=:k AND \"k2\"=:k2 RETURNING *)\r\n"
            "INSERT INTO \"t\" (\"k\",\"v\",\"k2\") SELECT :k,:v,:k2 WHERE NOT EXISTS (SELECT * FROM "
            "upsert)"},
        TUpsertCase{
            "Redshift",
            "WITH upsert AS (UPDATE \"t\" SET \"name\"=:name WHERE \"id\"=:id RETURNING *)\r\n"
            "INSERT INTO \"t\" (\"id\",\"name\") SELECT :id,:name WHERE NOT EXISTS (SELECT * FROM upsert)",
            "WITH upsert AS (SELECT * FROM \"t\" WHERE \"id\"=:id)\r\n"
            "INSERT INTO \"t\" (\"id\") SELECT :id WHERE NOT EXISTS (SELECT * FROM upsert)",
            "WITH upsert AS (UPDATE \"t\" SET \"v\"=:v WHERE \"k\"=:k AND \"k2\"=:k2 RETURNING *)\r\n"
            "INSERT INTO \"t\" (\"k\",\"v\",\"k2\") SELECT :k,:v,:k2 WHERE NOT EXISTS (SELECT * FROM "
            "upsert)"},
        TUpsertCase{"SQLite",
                    "INSERT INTO [t] ([id],[name])\r\nVALUES (:id,:name)\r\n"
                    "ON CONFLICT ([id]) DO UPDATE SET [name]=excluded.[name]",
                    "INSERT INTO [t] ([id])\r\nVALUES (:id)\r\nON CONFLICT ([id]) DO NOTHING",
                    "INSERT INTO [t] ([k],[v],[k2])\r\nVALUES (:k,:v,:k2)\r\n"
                    "ON CONFLICT ([k],[k2]) DO UPDATE SET [v]=excluded.[v]"}));

// Checks the key in the last position, then each way the arguments can be refused.
TEST(UpsertSql, KeyAnywhereAndErrors) {
    // The key last: the update list ends with the last other column; SQL Server finds the key's
    // value by position.
    auto pg = Helper("PostgreSQL");
    // The key is the third column, so its value "2" is taken from the third place of the value
    // list. The update list ends with "b", the last non-key column, with no trailing comma.
    EXPECT_EQ(pg->GetUpsertSql("s", "t", List({"1", "'x'", "2"}), List({"a", "b", "ID"}), "ID"),
              "WITH upsert AS (UPDATE \"s\".\"t\" SET \"a\"=1,\"b\"='x' WHERE \"ID\"=2 RETURNING *)\r\n"
              "INSERT INTO \"s\".\"t\" (\"a\",\"b\",\"ID\") SELECT 1,'x',2 WHERE NOT EXISTS (SELECT * FROM "
              "upsert)");
    // SQL Server puts the key's value, found by position, into both the existence test and the
    // WHERE of the update.
    EXPECT_EQ(Helper("SQL Server")->GetUpsertSql("", "t", List({"1", "2"}), List({"a", "k"}), "k"),
              "if not exists (select 1 from [t] where [k]=2)\r\n\tinsert into [t] ([a],[k]) values (1,2)\r\n"
              "else\r\n\tupdate [t] set [a]=1,[k]=2 where [k]=2");
    // SQLite refers to the new values through excluded, so the key's value appears only once, in
    // VALUES.
    EXPECT_EQ(Helper("SQLite")->GetUpsertSql("", "t", List({"1", "'x'", "2"}), List({"a", "b", "ID"}), "ID"),
              "INSERT INTO [t] ([a],[b],[ID])\r\nVALUES (1,'x',2)\r\n"
              "ON CONFLICT ([ID]) DO UPDATE SET [a]=excluded.[a],[b]=excluded.[b]");
    // A key column missing from the column list is refused by these four kinds.
    for (const char* kind : {"SQL Server", "Oracle", "PostgreSQL", "Redshift"}) {
        EXPECT_THROW(Helper(kind)->GetUpsertSql("", "t", List({"1"}), List({"a"}), "k"), Exception) << kind;
        // Each column of a key is looked up: the message names the one the list lacks.
        try {
            // "k" is present and "k2" is not, so the message must name "k2". That shows each key
            // column is looked up, not only the first.
            Helper(kind)->GetUpsertSql("", "t", List({"1", "2"}), List({"a", "k"}), List({"k", "k2"}));
            ADD_FAILURE() << kind;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Upsert key column \"k2\" is not in the column list.") << kind;
        }
    }
    // No key column at all is refused by every kind with an upsert statement.
    for (const char* kind : {"MySQL", "SQLite", "DB2", "Oracle", "SQL Server", "PostgreSQL", "Redshift"})
        EXPECT_THROW(Helper(kind)->GetUpsertSql("", "t", List({"1"}), List({"a"}), List({})), Exception)
            << kind;
    // These kinds have no upsert statement and throw EProgrammingError, even though "a" is a valid
    // key here.
    for (const char* kind : {"Access", "DBF", "InterBase", "ODBC"})
        EXPECT_THROW(Helper(kind)->GetUpsertSql("", "t", List({"1"}), List({"a"}), "a"), EProgrammingError)
            << kind;
    // One value for two columns is refused.
    EXPECT_THROW(Helper("MySQL")->GetUpsertSql("", "t", List({"1"}), List({"a", "b"}), "a"), Exception);
    // The lists are checked for the kinds with an upsert; the others say they have none, whatever
    // the lists.
    for (const char* kind : {"MySQL", "SQLite", "DB2", "Oracle", "SQL Server", "PostgreSQL", "Redshift"}) {
        try {
            Helper(kind)->GetUpsertSql("", "t", List({}), List({}), "a");
            ADD_FAILURE() << kind;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Upsert needs one value per column: 0 columns, 0 values.")
                << kind;
        }
    }
    // InterBase refuses with the abstract-method error whatever the lists hold. Its message names
    // the class and method.
    try {
        Helper("InterBase")->GetUpsertSql("", "t", List({}), List({}), "a");
        ADD_FAILURE();
    } catch (const EProgrammingError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Abstract method called: TInterbaseDBHelper.GetUpsertSql (no upsert statement)");
    }
}

// The expected text for the first 10 rows of one query, which contains an OR.
struct TLimitCase {
    const char* Kind;
    const char* Limited;  // GetLimitedSql("SELECT a FROM t WHERE a=1 OR b=2", 10)
};
void PrintTo(const TLimitCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class LimitedSql : public ::testing::TestWithParam<TLimitCase> {};
// nullptr passes no connection, so no connection option can change the form.
TEST_P(LimitedSql, FirstRows) {
    EXPECT_EQ(Helper(GetParam().Kind)->GetLimitedSql("SELECT a FROM t WHERE a=1 OR b=2", 10, nullptr),
              GetParam().Limited);
}
// Most kinds append a clause. SQL Server rewrites the leading keyword to "select top 10", and
// Oracle wraps the whole query and filters on ROWNUM, so the OR keeps its grouping. DBF and ODBC
// return the query unchanged.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, LimitedSql,
    ::testing::Values(TLimitCase{"Access", "SELECT a FROM t WHERE a=1 OR b=2 limit 10"},
                      TLimitCase{"DB2", "SELECT a FROM t WHERE a=1 OR b=2 fetch first 10 rows only"},
                      TLimitCase{"DBF", "SELECT a FROM t WHERE a=1 OR b=2"},
                      TLimitCase{"InterBase", "SELECT a FROM t WHERE a=1 OR b=2 rows 10"},
                      TLimitCase{"SQL Server", "select top 10 a FROM t WHERE a=1 OR b=2"},
                      TLimitCase{"MySQL", "SELECT a FROM t WHERE a=1 OR b=2 limit 10"},
                      TLimitCase{"ODBC", "SELECT a FROM t WHERE a=1 OR b=2"},
                      TLimitCase{"Oracle",
                                 "select * from (SELECT a FROM t WHERE a=1 OR b=2) where ROWNUM <= 10"},
                      TLimitCase{"PostgreSQL", "SELECT a FROM t WHERE a=1 OR b=2 limit 10"},
                      TLimitCase{"Redshift", "SELECT a FROM t WHERE a=1 OR b=2 limit 10"},
                      TLimitCase{"SQLite", "SELECT a FROM t WHERE a=1 OR b=2 limit 10"}));

// For Access the connection's "Direct" option picks the form: "False" gives a TOP prefix with the
// keyword lower-cased, and "True" appends "limit", as the nullptr case above does.
TEST(LimitedSql, AccessWithoutDirectUsesTop) {
    TUniConnection connection;
    connection.SpecificOptions.SetValue("Direct", "False");
    EXPECT_EQ(Helper("Access")->GetLimitedSql("Select * from t", 5, &connection), "select top 5 * from t");
    connection.SpecificOptions.SetValue("Direct", "True");
    EXPECT_EQ(Helper("Access")->GetLimitedSql("Select * from t", 5, &connection), "Select * from t limit 5");
}

// TOP stands after a DISTINCT or ALL (the grammar of both servers); anything else keeps it first.
TEST(LimitedSql, TopFollowsDistinct) {
    // Access takes its TOP form only with Direct off, so this connection lets both kinds run the
    // same cases.
    TUniConnection access;
    access.SpecificOptions.SetValue("Direct", "False");
    // DISTINCT or ALL counts as a keyword when a blank, line break or "(" follows it.
    // "distinctive", "distinct_name" and a quoted 'distinct' do not count. The matched keyword
    // keeps its case and spacing, while the leading select is lower-cased.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT DISTINCT a FROM t", "select DISTINCT top 5 a FROM t"},
        {"select distinct\r\n  a, b from t", "select distinct top 5\r\n  a, b from t"},
        {"select distinct(a) from t", "select distinct top 5 (a) from t"},
        {"select all * from t", "select all top 5 * from t"},
        {"select distinctive from t", "select top 5 distinctive from t"},
        {"select distinct_name from t", "select top 5 distinct_name from t"},
        {"select * from t where a = 'distinct'", "select top 5 * from t where a = 'distinct'"},
    };
    // Each case runs through both SQL Server and Access, which must give the same text.
    for (const auto& [sql, limited] : cases) {
        EXPECT_EQ(Helper("SQL Server")->GetLimitedSql(sql, 5, nullptr), limited) << sql;
        EXPECT_EQ(Helper("Access")->GetLimitedSql(sql, 5, &access), limited) << sql;
    }
    // DISTINCTROW is treated like DISTINCT for Access.
    EXPECT_EQ(Helper("Access")->GetLimitedSql("SELECT DISTINCTROW a FROM t", 5, &access),
              "select DISTINCTROW top 5 a FROM t");
}

// DBF refuses a WHERE, MySQL a subquery in FROM, and Oracle PIVOT or UNPIVOT in any letter case.
// The remaining kinds accept even a query with both a subquery and a WHERE.
TEST(CanCountRecords, PerKind) {
    EXPECT_FALSE(Helper("DBF")->CanCountRecords(nullptr, "select * from t WHERE a=1"));
    EXPECT_TRUE(Helper("DBF")->CanCountRecords(nullptr, "select * from t"));
    EXPECT_FALSE(Helper("MySQL")->CanCountRecords(nullptr, "select * from (SELECT 1) x"));
    EXPECT_TRUE(Helper("MySQL")->CanCountRecords(nullptr, "select * from t"));
    EXPECT_FALSE(Helper("Oracle")->CanCountRecords(nullptr, "select * from t PIVOT (x)"));
    EXPECT_FALSE(Helper("Oracle")->CanCountRecords(nullptr, "select * from t unpivot (x)"));
    EXPECT_TRUE(Helper("Oracle")->CanCountRecords(nullptr, "select * from t"));
    for (const char* kind : {"Access", "InterBase", "SQL Server", "ODBC", "PostgreSQL", "Redshift", "SQLite"})
        EXPECT_TRUE(Helper(kind)->CanCountRecords(nullptr, "select * from (select 1) where 1=1")) << kind;
}

// An empty item becomes the literal '', "CAST (" with a blank is kept as an expression, and
// "CAST(" without one is quoted as a name. Items are joined by commas with no blanks.
TEST(QuoteNameList, EmptyItemsAndCasts) {
    EXPECT_EQ(Helper("SQL Server")->QuoteNameList(List({"a", "", "CAST (x AS TEXT) x", "CAST(y)"})),
              "[a],'',CAST (x AS TEXT) x,[CAST(y)]");
}

// One row per kind and column type: a default value and the clause expected for it.
struct TDefaultCase {
    const char* Kind;
    const char* Type;
    const char* Default;
    const char* Clause;
};
// Prints the type too, because a kind appears in many rows.
void PrintTo(const TDefaultCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.Type);
}
class DefaultClause : public ::testing::TestWithParam<TDefaultCase> {};
// Only the name, type and default are set; the other fields of TFieldInfo keep their initial
// values.
TEST_P(DefaultClause, PerKindAndType) {
    TFieldInfo f;
    f.Name = "c";
    f.DataType = GetParam().Type;
    f.DefaultValue = GetParam().Default;
    EXPECT_EQ(Helper(GetParam().Kind)->GetDefaultClause(f), GetParam().Clause);
}
// Boolean values are mapped only for the lower-case type "boolean": "Boolean" on SQL Server keeps
// 'true'. Calls and CURRENT_TIMESTAMP stay bare, other values are quoted with quotes doubled, and
// DB2 smallint leaves plain digits bare. Access, DBF and an empty default give no clause.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, DefaultClause,
    ::testing::Values(
        TDefaultCase{"SQL Server", "boolean", "true", " DEFAULT '1' "},
        TDefaultCase{"SQL Server", "boolean", "false", " DEFAULT '0' "},
        TDefaultCase{"SQL Server", "boolean", "0", " DEFAULT '0' "},
        TDefaultCase{"PostgreSQL", "boolean", "TRUE", " DEFAULT '1' "},
        TDefaultCase{"PostgreSQL", "boolean", "'f'", " DEFAULT '0' "},
        TDefaultCase{"InterBase", "boolean", "Yes", " DEFAULT TRUE "},
        TDefaultCase{"SQL Server", "boolean", "-1", " DEFAULT '1' "},
        TDefaultCase{"SQL Server", "Boolean", "true", " DEFAULT 'true' "},
        TDefaultCase{"SQL Server", "nvarchar(20)", "O'Brien", " DEFAULT 'O''Brien' "},
        TDefaultCase{"SQL Server", "datetime", "getdate()", " DEFAULT getdate() "},
        TDefaultCase{"SQLite", "DATETIME", "CURRENT_TIMESTAMP", " DEFAULT CURRENT_TIMESTAMP "},
        TDefaultCase{"SQLite", "DATE", "2024-01-31", " DEFAULT '2024-01-31' "},
        TDefaultCase{"SQLite", "INTEGER", "5", " DEFAULT '5' "}, TDefaultCase{"Access", "Text(255)", "x", ""},
        TDefaultCase{"DBF", "char(10)", "x", ""},
        TDefaultCase{"InterBase", "varchar(10)", "it's", " DEFAULT 'it''s' "},
        TDefaultCase{"InterBase", "boolean", "1", " DEFAULT TRUE "},
        TDefaultCase{"InterBase", "boolean", "false", " DEFAULT FALSE "},
        TDefaultCase{"InterBase", "timestamp", "CURRENT_TIMESTAMP", " DEFAULT CURRENT_TIMESTAMP "},
        TDefaultCase{"DB2", "timestamp", "2024-01-31 10:00:00", " DEFAULT '2024-01-31 10:00:00' "},
        TDefaultCase{"DB2", "smallint", "TRUE", " DEFAULT 1 "},
        TDefaultCase{"DB2", "smallint", "false", " DEFAULT 0 "},
        TDefaultCase{"DB2", "smallint", "5", " DEFAULT 5 "},
        TDefaultCase{"DB2", "smallint", "1;drop", " DEFAULT '1;drop' "},
        TDefaultCase{"DB2", "varchar(9)", "a'b", " DEFAULT 'a''b' "},
        TDefaultCase{"MySQL", "timestamp", "CURRENT_TIMESTAMP", " DEFAULT CURRENT_TIMESTAMP "},
        TDefaultCase{"MySQL", "datetime", "2024-01-31", " DEFAULT '2024-01-31' "},
        TDefaultCase{"MySQL", "boolean", "true", " DEFAULT true "},
        TDefaultCase{"MySQL", "bit", "x)", " DEFAULT 'x)' "},
        TDefaultCase{"MySQL", "text", "a\\b", " DEFAULT 'a\\b' "},
        TDefaultCase{"ODBC", "bit", "1", " DEFAULT 1 "},
        TDefaultCase{"ODBC", "varchar(5)", "1", " DEFAULT '1' "},
        TDefaultCase{"Oracle", "date", "sysdate", " DEFAULT sysdate "},
        TDefaultCase{"Oracle", "timestamp(6) with time zone", "CURRENT_TIMESTAMP",
                     " DEFAULT CURRENT_TIMESTAMP "},
        TDefaultCase{"Oracle", "number(1)", "True", " DEFAULT 1 "},
        TDefaultCase{"Oracle", "varchar2(5)", "x", " DEFAULT 'x' "},
        TDefaultCase{"PostgreSQL", "boolean", "1", " DEFAULT '1' "},
        TDefaultCase{"PostgreSQL", "timestamp", "now()", " DEFAULT now() "},
        TDefaultCase{"PostgreSQL", "date", "2024-01-31", " DEFAULT '2024-01-31' "},
        TDefaultCase{"PostgreSQL", "text", "x'); drop table t; --", " DEFAULT 'x''); drop table t; --' "},
        TDefaultCase{"Redshift", "varchar(5)", "x", " DEFAULT 'x' "},
        TDefaultCase{"PostgreSQL", "text", "", ""}));

// The same field, built up step by step, is rendered by several kinds.
TEST(ColumnDefinition, BaseAccessAndInterbase) {
    TFieldInfo f;
    f.Name = "id";
    f.DataType = "int";
    f.NotNull = true;
    f.AutoIncrement = true;
    // Auto-increment without primary key: no clause.
    EXPECT_EQ(Helper("SQL Server")->GetColumnDefinition(f), "[id] int not null ");
    f.PrimaryKey = true;
    // The primary key brings in IDENTITY, after the blank that ends "not null ".
    EXPECT_EQ(Helper("SQL Server")->GetColumnDefinition(f), "[id] int not null  IDENTITY");
    // Access writes AUTOINCREMENT in place of the type and the not-null part.
    EXPECT_EQ(Helper("Access")->GetColumnDefinition(f), "[id] AUTOINCREMENT");
    // InterBase gives only the upper-cased quoted name and a blank for this field.
    EXPECT_EQ(Helper("InterBase")->GetColumnDefinition(f), "\"ID\" ");
    f.AutoIncrement = false;
    f.DefaultValue = "7";
    // Access leaves out the default value.
    EXPECT_EQ(Helper("Access")->GetColumnDefinition(f), "[id] int not null ");
    // MySQL writes the default before "not null".
    EXPECT_EQ(Helper("MySQL")->GetColumnDefinition(f), "`id` int DEFAULT '7'  not null ");
}

// Ten answers of one kind in a fixed order, as a string of '1' and '0'.
struct TEditFlagsCase {
    const char* Kind;
    // AlterTable RenameTable ColumnPosition DropColumn RenameColumn AlterColumn AlterDefault
    // AlterNullable AlterKey StructChangesInTransaction, as '1'/'0'
    const char* Flags;
};
void PrintTo(const TEditFlagsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class EditFlags : public ::testing::TestWithParam<TEditFlagsCase> {};
// Each answer adds one character, in the order the comment lists, so a mismatch shows its
// position.
TEST_P(EditFlags, PerKind) {
    auto h = Helper(GetParam().Kind);
    std::string flags;
    for (bool b : {h->SupportsAlterTable(), h->SupportsRenameTable(), h->SupportsColumnPosition(),
                   h->SupportsDropColumn(), h->SupportsRenameColumn(), h->SupportsAlterColumn(),
                   h->SupportsAlterColumnDefault(), h->SupportsAlterColumnNullable(),
                   h->SupportsAlterColumnKey(), h->StructChangesInTransaction()})
        flags += b ? '1' : '0';
    EXPECT_EQ(flags, GetParam().Flags);
}
// Access's "1001011000" reads: alter table yes, rename table no, column position no, drop column
// yes, rename column no, alter column and alter default yes, and the last three no. Only MySQL has
// a '1' in the third place, matching its AFTER and FIRST forms below.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, EditFlags,
    ::testing::Values(TEditFlagsCase{"Access", "1001011000"}, TEditFlagsCase{"DB2", "1101111110"},
                      TEditFlagsCase{"DBF", "0001111110"}, TEditFlagsCase{"InterBase", "1001111001"},
                      TEditFlagsCase{"SQL Server", "1101110101"}, TEditFlagsCase{"MySQL", "1111111110"},
                      TEditFlagsCase{"ODBC", "0101111110"}, TEditFlagsCase{"Oracle", "1101111110"},
                      TEditFlagsCase{"PostgreSQL", "1101111111"}, TEditFlagsCase{"Redshift", "1101110010"},
                      TEditFlagsCase{"SQLite", "1101101111"}));

// The expected text of four edits for one kind; the comments give each call's arguments.
struct TEditTextCase {
    const char* Kind;
    const char* RenameTable;   // ("a", "b")
    const char* RenameColumn;  // ("t", "o'x", "n")
    const char* DropIndex;     // ("t", "ix")
    const char* DropColumn;    // ("t", "c")
};
void PrintTo(const TEditTextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class EditTexts : public ::testing::TestWithParam<TEditTextCase> {};
// The names go in as written, with no quoting, so "o'x" appears raw in most forms.
TEST_P(EditTexts, PerKind) {
    auto h = Helper(GetParam().Kind);
    EXPECT_EQ(h->GetRenameTableSql("a", "b"), GetParam().RenameTable);
    EXPECT_EQ(h->GetRenameColumnSql("t", "o'x", "n"), GetParam().RenameColumn);
    EXPECT_EQ(h->GetDropIndexSql("t", "ix"), GetParam().DropIndex);
    EXPECT_EQ(h->GetDropColumnSql("t", "c"), GetParam().DropColumn);
}
// DB2 renames with RENAME, SQL Server drops an index as table.index, and MySQL drops it inside
// ALTER TABLE. SQL Server's string argument doubles the quote of "o'x".
INSTANTIATE_TEST_SUITE_P(
    AllKinds, EditTexts,
    ::testing::Values(
        TEditTextCase{"Access", "ALTER TABLE a RENAME TO b;", "ALTER TABLE t RENAME COLUMN o'x TO n;",
                      "DROP INDEX ix ON t;", "ALTER TABLE t DROP COLUMN c;"},
        TEditTextCase{"DB2", "RENAME a TO b;", "ALTER TABLE t RENAME COLUMN o'x TO n;", "DROP INDEX ix;",
                      "ALTER TABLE t DROP COLUMN c;"},
        // Firebird's own forms: "DROP c" (no DROP COLUMN), "ALTER COLUMN c TO n".
        TEditTextCase{"InterBase", "ALTER TABLE a RENAME TO b;", "ALTER TABLE t ALTER COLUMN o'x TO n;",
                      "DROP INDEX ix;", "ALTER TABLE t DROP c;"},
        // sp_rename takes its new name literally: without the brackets of a quoted name.
        TEditTextCase{"SQL Server", "EXEC sp_rename 'a', 'b';", "EXEC sp_rename 't.o''x', 'n', 'COLUMN';",
                      "DROP INDEX t.ix;", "ALTER TABLE t DROP COLUMN c;"},
        TEditTextCase{"MySQL", "ALTER TABLE a RENAME TO b;", "ALTER TABLE t RENAME COLUMN o'x TO n;",
                      "ALTER TABLE t DROP INDEX ix;", "ALTER TABLE t DROP COLUMN c;"},
        // RENAME would refuse the schema the dialog names the table with.
        TEditTextCase{"Oracle", "ALTER TABLE a RENAME TO b;", "ALTER TABLE t RENAME COLUMN o'x TO n;",
                      "DROP INDEX ix;", "ALTER TABLE t DROP COLUMN c;"},
        TEditTextCase{"PostgreSQL", "ALTER TABLE a RENAME TO b;", "ALTER TABLE t RENAME COLUMN o'x TO n;",
                      "DROP INDEX ix;", "ALTER TABLE t DROP COLUMN c;"},
        TEditTextCase{"SQLite", "ALTER TABLE a RENAME TO b;", "ALTER TABLE t RENAME COLUMN o'x TO n;",
                      "DROP INDEX ix;", "ALTER TABLE t DROP COLUMN c;"}));

// The old name is kept as given inside the literal. The new name loses its outer brackets and the
// doubled "]]" becomes one, so "[n]]x]" gives n]x, and a quote in it is doubled for the literal.
TEST(EditTexts, SqlServerRenamesToTheBareName) {
    auto h = Helper("SQL Server");
    EXPECT_EQ(h->GetRenameTableSql("[dbo].[t]", "[n]]x]"), "EXEC sp_rename '[dbo].[t]', 'n]x';");
    EXPECT_EQ(h->GetRenameColumnSql("[dbo].[t]", "[o]", "[it's]"),
              "EXEC sp_rename '[dbo].[t].[o]', 'it''s', 'COLUMN';");
}

// One row per kind with two expected texts; an empty text means no statement.
struct TAlterCase {
    const char* Kind;
    const char* TypeAndDefault;  // int/empty -> bigint/'5', not-null unchanged
    const char* NullOnly;        // only NotNull changes
};
void PrintTo(const TAlterCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Kind); }
class AlterColumn : public ::testing::TestWithParam<TAlterCase> {};
// The first call changes the type and adds a default but keeps not-null. The second, through
// nullF, changes only NotNull.
TEST_P(AlterColumn, PerKind) {
    TFieldInfo oldF, newF;
    oldF.Name = newF.Name = "c";
    oldF.DataType = "int";
    newF.DataType = "bigint";
    newF.DefaultValue = "5";
    auto h = Helper(GetParam().Kind);
    EXPECT_EQ(h->GetAlterColumnSql("t", oldF, newF), GetParam().TypeAndDefault);
    TFieldInfo nullF = oldF;
    nullF.NotNull = true;
    EXPECT_EQ(h->GetAlterColumnSql("t", oldF, nullF), GetParam().NullOnly);
}
// DB2, PostgreSQL and InterBase emit one statement per change, joined by CR LF. SQL Server and
// Oracle restate the type with the nullability, and PostgreSQL leaves the default 5 bare for a
// numeric type.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, AlterColumn,
    ::testing::Values(TAlterCase{"DB2",
                                 "ALTER TABLE t ALTER COLUMN \"c\" SET DATA TYPE bigint;\r\nALTER TABLE t "
                                 "ALTER COLUMN \"c\" SET DEFAULT '5';",
                                 ""},
                      TAlterCase{"SQL Server", "ALTER TABLE t ALTER COLUMN [c] bigint NULL;",
                                 "ALTER TABLE t ALTER COLUMN [c] int NOT NULL;"},
                      TAlterCase{"MySQL", "ALTER TABLE t MODIFY COLUMN `c` bigint DEFAULT '5' ;",
                                 "ALTER TABLE t MODIFY COLUMN `c` int not null ;"},
                      TAlterCase{"Oracle", "ALTER TABLE t MODIFY (\"c\" bigint DEFAULT '5');",
                                 "ALTER TABLE t MODIFY (\"c\" int NOT NULL);"},
                      TAlterCase{"PostgreSQL",
                                 "ALTER TABLE t ALTER COLUMN \"c\" TYPE bigint;\r\nALTER TABLE t ALTER "
                                 "COLUMN \"c\" SET DEFAULT 5;",
                                 "ALTER TABLE t ALTER COLUMN \"c\" SET NOT NULL;"},
                      TAlterCase{"SQLite", "ALTER TABLE t ALTER COLUMN [c] bigint DEFAULT '5' ;",
                                 "ALTER TABLE t ALTER COLUMN [c] int not null ;"},
                      // Firebird's own forms (its not-null change where the server takes it).
                      TAlterCase{"InterBase",
                                 "ALTER TABLE t ALTER COLUMN \"C\" TYPE bigint;\r\nALTER TABLE t ALTER "
                                 "COLUMN \"C\" SET DEFAULT '5';",
                                 "ALTER TABLE t ALTER COLUMN \"C\" SET NOT NULL;"}));

// The type is unchanged, so only the default statement is written: a text default is quoted with
// its quote doubled, and an empty new default becomes DROP DEFAULT for Redshift too.
TEST(AlterColumn, PostgresDefaultsQuotedForTextAndDropped) {
    TFieldInfo oldF, newF;
    oldF.Name = newF.Name = "c";
    oldF.DataType = newF.DataType = "text";
    oldF.DefaultValue = "a";
    newF.DefaultValue = "x'y";
    EXPECT_EQ(Helper("PostgreSQL")->GetAlterColumnSql("t", oldF, newF),
              "ALTER TABLE t ALTER COLUMN \"c\" SET DEFAULT 'x''y';");
    newF.DefaultValue = "";
    EXPECT_EQ(Helper("Redshift")->GetAlterColumnSql("t", oldF, newF),
              "ALTER TABLE t ALTER COLUMN \"c\" DROP DEFAULT;");
}

// MySQL places the new column after the given column, or FIRST when that name is empty. PostgreSQL
// ignores the position.
TEST(AddColumnAndIndex, PositionsAndUniqueness) {
    TFieldInfo f;
    f.Name = "c";
    f.DataType = "int";
    EXPECT_EQ(Helper("MySQL")->GetAddColumnSql("t", "b", f), "ALTER TABLE t ADD `c` int AFTER b;");
    EXPECT_EQ(Helper("MySQL")->GetAddColumnSql("t", "", f), "ALTER TABLE t ADD `c` int FIRST;");
    EXPECT_EQ(Helper("PostgreSQL")->GetAddColumnSql("t", "b", f), "ALTER TABLE t ADD \"c\" int;");
    // The fields are name, type and columns. "NON_UNIQUE" writes no word, which leaves two blanks
    // after CREATE, and "UNIQUE" is written out.
    TIndexInfo ix{"ix", "NON_UNIQUE", "a,b"};
    EXPECT_EQ(Helper("SQLite")->GetCreateIndexSql("t", ix), "CREATE  INDEX ix ON t (a,b);");
    ix.IndexType = "UNIQUE";
    EXPECT_EQ(Helper("SQLite")->GetCreateIndexSql("t", ix), "CREATE UNIQUE INDEX ix ON t (a,b);");
}

// The format "Default" returns the quoted column as it is. Any other format goes into to_char with
// its quote doubled and the column name as alias; numbers are also trimmed with ltrim. MySQL
// ignores the format.
TEST(CharExpressions, OracleOnly) {
    auto o = Helper("Oracle");
    EXPECT_EQ(o->GetDateToCharExpression("d", "Default"), "\"d\"");
    EXPECT_EQ(o->GetDateToCharExpression("d", "yyyy'mm"), "to_char(\"d\",'yyyy''mm') \"d\"");
    EXPECT_EQ(o->GetNumberToCharExpression("n", "999"), "ltrim(to_char(\"n\",'999')) \"n\"");
    EXPECT_EQ(Helper("MySQL")->GetDateToCharExpression("d", "x"), "`d`");
}

// 90 columns of 250 characters (22500 in all) keep varchar. 80 columns of 300 (24000 in all),
// written in upper case, become text, and the int column stays.
TEST(AdjustFieldTypes, MysqlLongVarcharsBecomeText) {
    auto mysql = Helper("MySQL");
    TStringList small, large;
    for (int i = 0; i < 90; ++i) small.SetValue("c" + IntToStr(i), "varchar(250)");
    for (int i = 0; i < 80; ++i) large.SetValue("c" + IntToStr(i), "VARCHAR(300)");
    large.SetValue("n", "int");
    mysql->AdjustFieldTypes(small);
    mysql->AdjustFieldTypes(large);
    EXPECT_EQ(small.Values("c0"), "varchar(250)");
    EXPECT_EQ(large.Values("c79"), "text");
    EXPECT_EQ(large.Values("n"), "int");
    // A varchar length that is not a number makes the conversion throw EConvertError.
    TStringList bad;
    bad.SetValue("a", "varchar(max)");
    EXPECT_THROW(mysql->AdjustFieldTypes(bad), EConvertError);
}

TEST(AdjustFieldTypes, DbfPerFormat) {
    TStringList t;
    t.SetValue("a", "varchar(80)");
    t.SetValue("b", "varchar(255)");
    t.SetValue("c", "Date");
    t.SetValue("d", "datetime");
    t.SetValue("e", "Integer");
    t.SetValue("f", "double");
    // keep holds the untouched types, to compare against and to reuse for the later formats.
    TStringList keep = t;
    auto dbf = Helper("DBF");
    // No destination connection means nothing changes: the types still equal keep.
    dbf->AdjustFieldTypes(t);  // no destination connection: nothing happens
    EXPECT_TRUE(t.Equals(keep));

    TUniConnection dest;
    // The format option is read from this connection's SpecificOptions.
    dest.SpecificOptions.SetValue("DBFFormat", "dfdBaseIV");
    {
        // Inside this block GetDestConnection yields dest. The braces end that before the static
        // calls below, which pass the format directly instead.
        TRestoreOnExit destConnection(TDBFDBHelper::GetDestConnection, [&dest] { return &dest; });
        dbf->AdjustFieldTypes(t);
    }
    // A double keeps its type (a floating field keeps its digits); dBase IV has no timestamp field.
    EXPECT_EQ(t.Text(), "a=char(80)\r\nb=char(254)\r\nc=Date\r\nd=date\r\ne=numeric\r\nf=double\r\n");
    // dBase VII (also the default of "dfAuto") keeps the date-time for its timestamp field.
    TStringList vii = keep;
    // "dfAuto" gives the same types except that datetime is kept.
    TDBFDBHelper::AdjustFieldTypesForFormat(vii, "dfAuto");
    EXPECT_EQ(vii.Text(), "a=char(80)\r\nb=char(254)\r\nc=Date\r\nd=datetime\r\ne=numeric\r\nf=double\r\n");

    TStringList fox = keep;
    // Visual FoxPro leaves every type unchanged.
    TDBFDBHelper::AdjustFieldTypesForFormat(fox, "dfVisualFoxPro");
    EXPECT_TRUE(fox.Equals(keep));
}

}  // namespace
}  // namespace quorlix
