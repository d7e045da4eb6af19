// Parameter names and expressions of the selected columns.
#include <gtest/gtest.h>

#include "transfer/table/UFieldProperties.h"
#include "transfer/write/USqlParamHandler.h"

namespace quorlix {
namespace {

// Selects the named columns in the given order under the given kind, after clearing all earlier
// settings; it sets no table name, field types or formats, so each test adds the ones its case
// needs.
void Columns(TFieldProperties& p, const std::string& dbType, std::initializer_list<const char*> names) {
    p.Clear();
    p.DBType = dbType;
    for (const char* n : names) p.SelectedFieldNames.Add(n);
}

// Each name becomes a parameter token in which the characters of "Order Date", "a b", "a-b" and
// "a.b" stand as underscores, and a name that has already been given gets "_001" appended until it
// is new.
TEST(SqlParamHandler, NamesAreUniqueTokens) {
    TFieldProperties p;
    const std::string forty(40, 'c');
    Columns(p, "SQLite", {"Order Date", "a b", "a-b", "a.b", "x/y", forty.c_str(), (forty + "d").c_str()});
    TSqlParamHandler h;
    h.SetFieldProperties(&p);
    h.Build();
    ASSERT_EQ(h.ParamNames.Count(), 7u);
    EXPECT_EQ(h.ParamNames[0], "p_Order_Date_0");
    EXPECT_EQ(h.ParamNames[1], "p_a_b_0");
    // "a-b" would also give p_a_b_0, which "a b" already holds, so it gets the suffix once; "a.b"
    // collides with both earlier names and gets it twice.
    EXPECT_EQ(h.ParamNames[2], "p_a_b_0_001");
    EXPECT_EQ(h.ParamNames[3], "p_a_b_0_001_001");
    EXPECT_EQ(h.ParamNames[4], "p_x_0");
    // A long name is cut: forty c's keep 26, which gives a token of 2+26+2 = 30 characters.
    EXPECT_EQ(h.ParamNames[5], "p_" + std::string(26, 'c') + "_0");
    // Forty-one c's would cut to the same token, so the name keeps 23 c's and ends in "_001"
    // rather than "_0".
    EXPECT_EQ(h.ParamNames[6], "p_" + std::string(23, 'c') + "_001");
    EXPECT_EQ(h.ParamExpressions[0], ":p_Order_Date_0");
}

// One dialect case: the kind, its date format setting and the parameter expression it must
// produce.
struct TDateExprCase {
    const char* DBType;
    const char* Format;
    const char* Expression;
};
// Names a parameter case by its kind and format, so a failing case reads plainly in the test
// output.
void PrintTo(const TDateExprCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.DBType) << " " << ::testing::PrintToString(c.Format);
}

class DateExpressions : public ::testing::TestWithParam<TDateExprCase> {};

// A datetime column with a format: the expected text shows whether the kind wraps the parameter in
// its own conversion function.
TEST_P(DateExpressions, FollowTheDialect) {
    TFieldProperties p;
    Columns(p, GetParam().DBType, {"d"});
    p.FieldTypes["d"] = ftDateTime;
    p.DateTimeFields.Add("d");
    p.DateFormats.SetValue("d", GetParam().Format);
    TSqlParamHandler h;
    h.SetFieldProperties(&p);
    h.Build();
    EXPECT_EQ(h.ParamExpressions[0], GetParam().Expression);
}

// In these cases SQL Server, an empty format and "Auto Detect" leave the bare parameter, while a
// quote in a format is doubled so it stays inside the literal.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DateExpressions,
    ::testing::Values(TDateExprCase{"SQL Server", "dd/mm/yyyy", ":p_d_0"},
                      TDateExprCase{"Oracle", "DD/MM/YYYY", "to_date(:p_d_0,'DD/MM/YYYY')"},
                      TDateExprCase{"PostgreSQL", "Auto Detect", ":p_d_0"},
                      TDateExprCase{"PostgreSQL", "", ":p_d_0"},
                      TDateExprCase{"MySQL", "%d/%m/%Y", "str_to_date(:p_d_0,'%d/%m/%Y')"},
                      // A format is a setting text: its quote cannot end the literal.
                      TDateExprCase{"MySQL", "%d'%m", "str_to_date(:p_d_0,'%d''%m')"},
                      TDateExprCase{"PostgreSQL", "DD/MM/YYYY')", "to_timestamp(:p_d_0,'DD/MM/YYYY'')')"},
                      TDateExprCase{"DB2", "DD/MM/YYYY')", "TIMESTAMP_FORMAT(:p_d_0,'DD/MM/YYYY'')')"},
                      TDateExprCase{"Oracle", "DD/MM/YYYY')", "to_date(:p_d_0,'DD/MM/YYYY'')')"},
                      // A setting holding the parser's place marker is still only a literal.
                      TDateExprCase{"MySQL", "%Y'); drop table t; --ParamName",
                                    "str_to_date(:p_d_0,'%Y''); drop table t; --ParamName')"},
                      // The expression kind: the format stands inside it as a literal as well.
                      TDateExprCase{"Oracle", "DD/MM/YYYY HH24:MI:SS.FF3')",
                                    "TO_DATE(to_char(TO_TIMESTAMP(:p_d_0,'DD/MM/YYYY HH24:MI:SS.FF3'')'),"
                                    "'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')"}));

// A value with milliseconds reaches a column that keeps them without being cut to whole seconds.
TEST(SqlParamHandler, FractionsReachTimestampColumns) {
    // Declared is the column's type as the table declares it, given through FieldDBTypes.
    struct TCase {
        const char* DBType;
        TFieldType Type;
        const char* Declared;
        const char* Format;
        const char* Expression;
    };
    const TCase cases[] = {
        {"Oracle", ftTimeStamp, "TIMESTAMP(6)", "YYYY-MM-DD HH24:MI:SS.FF3",
         "to_timestamp(:p_d_0,'YYYY-MM-DD HH24:MI:SS.FF3')"},
        {"SQL Server", ftDateTime, "datetime2", "yyyy-mm-dd hh:mi:ss.nnn", "convert(datetime2,:p_d_0)"},
        {"MySQL", ftDateTime, "datetime(6)", "%Y-%m-%d %H:%i:%s.%f",
         "str_to_date(:p_d_0,'%Y-%m-%d %H:%i:%s.%f')"},
    };
    // Each case builds fresh properties and a fresh handler, so no setting of one case carries
    // into the next.
    for (const TCase& c : cases) {
        TFieldProperties p;
        Columns(p, c.DBType, {"d"});
        p.FieldTypes["d"] = c.Type;
        p.DateTimeFields.Add("d");
        p.FieldDBTypes.SetValue("d", c.Declared);
        p.DateFormats.SetValue("d", c.Format);
        TSqlParamHandler h;
        h.SetFieldProperties(&p);
        h.Build();
        EXPECT_EQ(h.ParamExpressions[0], c.Expression) << c.DBType;
    }
}

// The file names ending in .xlsx and .xlsm count, whatever their letter case, and .xls does not.
TEST(SqlParamHandler, Excel2007Names) {
    EXPECT_TRUE(IsExcel2007FileName("/tmp/a.xlsx"));
    EXPECT_TRUE(IsExcel2007FileName("b.xlsm"));
    // The extension's letter case does not matter.
    EXPECT_TRUE(IsExcel2007FileName("c.XLSX"));
    EXPECT_FALSE(IsExcel2007FileName("d.xls"));
    // Only the apostrophe directly before "&" is removed, so "a'&b'c" becomes "a&b'c" and the
    // later apostrophe stays.
    EXPECT_EQ(RemoveQuoteBeforeAmpersand("a'&b'c"), "a&b'c");
}

}  // namespace
}  // namespace quorlix
