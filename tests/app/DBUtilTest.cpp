#include <gtest/gtest.h>

#include <set>

#include "app/UDBUtil.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix {
namespace {

TEST(DBUtil, FieldTypeClasses) {
    const std::set<TFieldType> blob = {ftVarBytes, ftBlob, ftGraphic, ftOraBlob};
    const std::set<TFieldType> memo = {ftMemo, ftFmtMemo, ftOraClob, ftWideMemo};
    const std::set<TFieldType> dateTime = {ftDate, ftTime, ftDateTime, ftTimeStamp};
    const std::set<TFieldType> numeric = {ftSmallint, ftInteger, ftWord,    ftFloat,
                                          ftCurrency, ftBCD,     ftAutoInc, ftLargeint};
    const std::set<TFieldType> text = {ftString, ftFixedChar, ftWideString};
    for (int i = 0; i < kFieldTypeCount; ++i) {
        const auto t = static_cast<TFieldType>(i);
        SCOPED_TRACE(FieldTypeToName(t));
        EXPECT_EQ(IsBlobFieldType(t), blob.count(t) == 1);
        EXPECT_EQ(IsMemoFieldType(t), memo.count(t) == 1);
        EXPECT_EQ(IsLobFieldType(t), blob.count(t) + memo.count(t) == 1);
        EXPECT_EQ(IsDateTimeFieldType(t), dateTime.count(t) == 1);
        EXPECT_EQ(IsDateOrTimeFieldType(t), dateTime.count(t) == 1 && t != ftTimeStamp);
        EXPECT_EQ(IsNumericFieldType(t), numeric.count(t) == 1);
        EXPECT_EQ(IsStringFieldType(t), text.count(t) == 1);
        EXPECT_EQ(IsGuidFieldType(t), t == ftGuid);
    }
}

TEST(DBUtil, ValueTexts) {
    for (const char* empty : {"", "-", "--", "null", "N/A", "n/a", "NA", "na", "NaN", "nan", "NAN"})
        EXPECT_TRUE(IsEmptyValueText(empty)) << empty;
    for (const char* value : {"NULL", "Null", "0", " ", "none"})
        EXPECT_FALSE(IsEmptyValueText(value)) << value;

    for (const char* zero : {"", "-", "--", "null", "n/a", "NA", "1899-12-31", "1899-12-31 00:00:00",
                             "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"})
        EXPECT_TRUE(IsEmptyOrZeroDateText(zero)) << zero;
    for (const char* value : {"NaN", "0000-00-00 00:00:00", "NULL", "1899-12-30"})
        EXPECT_FALSE(IsEmptyOrZeroDateText(value)) << value;

    EXPECT_TRUE(IsNullText("null"));
    EXPECT_TRUE(IsNullText("(null)"));
    EXPECT_FALSE(IsNullText("NULL"));

    EXPECT_EQ(StripBraces("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(StripBraces("{}"), "");
    EXPECT_EQ(StripBraces("{abc"), "{abc");
    EXPECT_EQ(StripBraces("{"), "{");

    EXPECT_FALSE(IsSizedVarcharType("varchar"));
    EXPECT_TRUE(IsSizedVarcharType("nvarchar(50)"));
    EXPECT_FALSE(IsSizedVarcharType("VARCHAR(50)"));
    EXPECT_TRUE(IsSizedVarcharType("character varying, varchar2 (1)"));
}

TEST(DBUtil, ShortNames) {
    EXPECT_EQ(GetDBTypeShortName("SQL Server"), "MsSql");
    EXPECT_EQ(GetDBTypeShortName("PostgreSQL"), "Postgres");
    EXPECT_EQ(GetDBTypeShortName("MySQL"), "Mysql");
    EXPECT_EQ(GetDBTypeShortName("SQLite"), "Sqlite");
    EXPECT_EQ(GetDBTypeShortName("DBF"), "DBF");
    EXPECT_EQ(GetDBTypeShortName("Oracle"), "Oracle");
    EXPECT_EQ(GetDBTypeShortName("Azure SQL"), "Azure SQL");
}

struct TParamNameCase {
    const char* Column;
    const char* Expected;
};
void PrintTo(const TParamNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Column); }

class MakeParamNameCases : public ::testing::TestWithParam<TParamNameCase> {};

TEST_P(MakeParamNameCases, Name) { EXPECT_EQ(MakeParamName(GetParam().Column), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(
    All, MakeParamNameCases,
    ::testing::Values(TParamNameCase{"Order Date/Time", "p_Order_Date_0"}, TParamNameCase{"id", "p_id_0"},
                      TParamNameCase{"a.b-c:d\"e\\f?g|h`i~j!k@l#m$n%o^p&q", "p_a_b_c_d_e_f_g_h_i_j_k_l_m__0"},
                      TParamNameCase{"(x)[y]<z>'w'*", "p__x__y__z__w___0"},
                      TParamNameCase{"line\r\nbreak", "p_linebreak_0"}, TParamNameCase{"", "p__0"},
                      TParamNameCase{"/all", "p__0"},
                      // Characters the original rule let through become "_" too.
                      TParamNameCase{"a,b;c=d+e{f}g\th", "p_a_b_c_d_e_f_g_h_0"},
                      TParamNameCase{"drop table t; --", "p_drop_table_t_____0"},
                      // Letters beyond ASCII stay; symbols and invalid bytes do not.
                      TParamNameCase{"Gr\xc3\xb6\xc3\x9f"
                                     "e",
                                     "p_Gr\xc3\xb6\xc3\x9f"
                                     "e_0"},
                      TParamNameCase{"\xe5\x90\x8d\xe5\x89\x8d", "p_\xe5\x90\x8d\xe5\x89\x8d_0"},
                      TParamNameCase{"price \xe2\x82\xac", "p_price___0"},
                      TParamNameCase{"a\xff"
                                     "b",
                                     "p_a_b_0"}));

TEST(DBUtil, MakeParamNameLength) {
    const std::string forty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    const std::string name = MakeParamName(forty);
    EXPECT_EQ(name, "p_" + forty.substr(0, 26) + "_0");
    EXPECT_EQ(name.size(), 30u);
    // A cut inside a two-byte character keeps the character whole or drops it whole.
    const std::string umlauts = "a" + std::string(20, 'x') + "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4";
    const std::string cut = MakeParamName(umlauts);
    EXPECT_LE(cut.size(), 30u);
    EXPECT_EQ(cut, "p_a" + std::string(20, 'x') + "\xc3\xa4\xc3\xa4_0");
    const std::string threeByte = std::string(25, 'x') + "\xe5\x90\x8d";
    EXPECT_EQ(MakeParamName(threeByte), "p_" + std::string(25, 'x') + "_0");
}

TEST(DBUtil, DescribeConnection) {
    TUniConnection c;
    EXPECT_EQ(DescribeConnection(c), "");
    c.Port = 5432;
    EXPECT_EQ(DescribeConnection(c), "5432");
    c.Server = "db.local";
    EXPECT_EQ(DescribeConnection(c), "db.local:5432");
    c.Username = "scott";
    c.Database = "sales";
    EXPECT_EQ(DescribeConnection(c), "scott@db.local:5432:sales");
    TUniConnection userOnly;
    userOnly.Username = "scott";
    EXPECT_EQ(DescribeConnection(userOnly), "scott@");
}

}  // namespace
}  // namespace quorlix
