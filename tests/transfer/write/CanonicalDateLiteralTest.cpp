// Date literals of the values-array statements: where the target reads a valid canonical date text
// as its string-to-date expression would, the literal stands in place of the whole expression.
#include <gtest/gtest.h>

#include "transfer/table/UFieldProperties.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {
namespace {

struct TDateLiteralCase {
    const char* DBType;
    TFieldType Type;
    const char* Format;  // the column's DB format
    const char* Value;
    const char* Row;  // the filled row template; nullptr: the value is refused by name
};

std::ostream& operator<<(std::ostream& os, const TDateLiteralCase& c) {
    return os << c.DBType << " " << c.Format << " " << c.Value;
}

class CanonicalDateLiteral : public ::testing::TestWithParam<TDateLiteralCase> {};

TEST_P(CanonicalDateLiteral, FillsTheRow) {
    const TDateLiteralCase& c = GetParam();
    TFieldProperties p;
    p.DBType = c.DBType;
    p.TableName = "T";
    p.LoadType = "Append";
    for (const char* name : {"id", "d"}) {
        p.FieldNames.Add(name);
        p.SelectedFieldNames.Add(name);
    }
    p.FieldTypes["id"] = ftInteger;
    p.FieldTypes["d"] = c.Type;
    p.DateFormats.SetValue("d", c.Format);
    TSqlCreator creator;
    creator.SetFieldProperties(&p);
    creator.GetSql();
    TSqlTemplate row;
    row.Parse(creator, creator.GetInsertValues(), false);
    TStringList values;
    values.Add("7");
    values.Add(c.Value);
    std::string out;
    if (!c.Row) {
        try {
            row.Fill(creator, values, out);
            ADD_FAILURE() << "filled as " << out;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.Value + "\""), std::string::npos)
                << e.what();
        }
        return;
    }
    row.Fill(creator, values, out);
    EXPECT_EQ(out, c.Row);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CanonicalDateLiteral,
    ::testing::Values(
        TDateLiteralCase{"MySQL", ftDate, "%Y-%m-%d", "2001-02-03", "  values (7,'2001-02-03') "},
        TDateLiteralCase{"MySQL", ftDateTime, "%Y-%m-%d", "2001-02-03", "  values (7,'2001-02-03') "},
        TDateLiteralCase{"MySQL", ftDateTime, "%Y-%m-%d %H:%i:%s", "2001-02-03 04:05:06",
                         "  values (7,'2001-02-03 04:05:06') "},
        // Not canonical, or a column the server may read otherwise: the expression stays.
        TDateLiteralCase{"MySQL", ftDate, "%Y-%m-%d", "2001-2-3",
                         "  values (7,str_to_date('2001-2-3','%Y-%m-%d')) "},
        // A day the calendar lacks is refused before any statement.
        TDateLiteralCase{"MySQL", ftDate, "%Y-%m-%d", "2001-02-30", nullptr},
        // A DATE column gets the date part (the server would cut the time of day with a note).
        TDateLiteralCase{"MySQL", ftDate, "%Y-%m-%d %H:%i:%s", "2001-02-03 04:05:06",
                         "  values (7,str_to_date('2001-02-03','%Y-%m-%d %H:%i:%s')) "},
        TDateLiteralCase{"MySQL", ftTime, "%Y-%m-%d", "2001-02-03",
                         "  values (7,str_to_date('2001-02-03','%Y-%m-%d')) "},
        TDateLiteralCase{"MySQL", ftDate, "%d/%m/%Y", "03/02/2001",
                         "  values (7,str_to_date('03/02/2001','%d/%m/%Y')) "},
        // An empty date is NULL in place of the whole expression, as before.
        TDateLiteralCase{"MySQL", ftDate, "%Y-%m-%d", "", "  values (7,null) "},
        TDateLiteralCase{"PostgreSQL", ftDate, "YYYY-MM-DD", "2001-02-03",
                         "  values (7,to_timestamp('2001-02-03','YYYY-MM-DD')) "},
        TDateLiteralCase{"SQLite", ftDate, "yyyy-mm-dd", "2001-02-03", "  values (7,'2001-02-03') "}));

}  // namespace
}  // namespace quorlix
