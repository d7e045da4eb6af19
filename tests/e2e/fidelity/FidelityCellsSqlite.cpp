// The fidelity tables of SQLite. A value reads back as its storage class and its quoted form
// ("integer 5", "real 1.5", "text 'abc'", "blob X'00FF'"; quote() writes a real with every digit it
// needs), reals compared as doubles. SQLite keeps any value a column is given; what a column
// declares decides only how it converts (its affinity), and STRICT tables refuse what does not
// convert.
#include "Fidelity.h"

namespace quorlix::test::fidelity {

namespace {

// A column read as typeof and quote; NULL as NULL.
TColumn Column(std::string name, std::string type, std::vector<TCell> cells) {
    TColumn c{std::move(name), std::move(type), std::move(cells)};
    c.Read = "case when $ is null then null else typeof($) || ' ' || quote($) end";
    return c;
}

TColumn TextColumn(std::string name, std::string type, std::vector<TCell> cells) {
    TColumn c = Column(std::move(name), std::move(type), std::move(cells));
    c.Null = "text ''";
    return c;
}

}  // namespace

std::vector<TTable> SqliteTables() {
    using namespace v;
    std::vector<TTable> tables;
    // Columns without a type, and those of a STRICT table's ANY: each value as it is. A double
    // keeps no negative zero in SQLite (it stores an integral real as an integer); NaN it has none
    // of, so it is refused by name.
    for (const char* kind : {"", "any"}) {
        const std::string p = *kind ? "a_" : "t_";
        tables.push_back(
            {*kind ? "sq_any" : "sq_typeless",
             {
                 Column(
                     p + "dbl", kind,
                     {Lands(R"({"$numberDouble": "1.5"})", "real 1.5"), Lands(kNegZero, "real 0.0"),
                      Lands(kInf, "real Inf"), Lands(kNegInf, "real -Inf"), Lands(kTiny, "real 1e-300"),
                      Lands(kTinyOff, "real 1.2345678901234567e-300"),
                      Lands(kDoubleMax, "real 1.7976931348623157e+308"), Lands(kDoubleMinSub, "real 5e-324"),
                      Lands(kDouble5, "integer 5"), Refused(kNaN, "NaN")}),
                 Column(p + "int", kind,
                        {Lands(kInt1, "integer 1"), Lands(kInt64Max, "integer 9223372036854775807"),
                         Lands(kInt64Min, "integer -9223372036854775808")}),
                 Column(
                     p + "txt", kind,
                     {Lands(kText, "text 'plain'"), Lands(R"("007")", "text '007'"), Lands(kEmpty, "text ''"),
                      Lands(kTextHex0x, "text '0x1F'"), Lands(kQuotes, "text 'it''s \"q\" \\'' --'"),
                      Lands(kEmoji, "text '\xF0\x9F\x98\x80 smile'")}),
                 Column(p + "bin", kind, {Lands(kBytes, "blob X'00FF'"), Lands(kNoBytes, "blob X''")}),
                 Column(p + "dec", kind,
                        {Lands(kDec1_50, "text '1.50'"),
                         Lands(kDec34, "text '1234567890123456789012345678901234'")}),
                 Column(p + "date", kind,
                        {Lands(kDate, "text '2024-05-06 07:08:09.000'"),
                         Lands(kDateMs, "text '1999-12-31 23:59:59.999'")}),
             },
             *kind ? "strict" : ""});
    }
    tables.push_back(
        {"sq_declared",
         {
             Column("i", "integer",
                    {Lands(kInt1, "integer 1"), Lands(kInt64Max, "integer 9223372036854775807"),
                     Lands(kInt2p53p1, "integer 9007199254740993")}),
             Column(
                 "i_dbl", "integer",
                 {Lands(kDouble1, "integer 1"), Lands(kDouble5, "integer 5"), Lands(kDouble5_5, "real 5.5")}),
             Column(
                 "i_txt", "integer",
                 {Lands(R"("1")", "integer 1"), Lands(kTextNumber, "integer 42"), Refused(kTextHex0x, "0x1F"),
                  Refused(kTextParens, "(5)"), Refused(kTextPercent, "5%"), Refused(kTextHexCaps, "FF")}),
             Column("i_hex", "integer",
                    {Lands(kTextHexCaps, "integer 255"), Lands(kTextHex7F, "integer 127")}),
             Column("r", "real",
                    {Lands(R"({"$numberDouble": "1.5"})", "real 1.5"),
                     Lands(kTinyOff, "real 1.2345678901234567e-300"), Lands(kNegZero, "real 0.0"),
                     Lands(kInf, "real Inf"), Lands(kDoubleMinSub, "real 5e-324"), Refused(kNaN, "NaN")}),
             TextColumn("t", "text",
                        {Lands(kText, "text 'plain'"), Lands(kEmpty, "text ''"),
                         Lands(kBackslashes, "text 'c:\\temp\\new'"), Lands(kTrailingBlanks, "text 'abc  '"),
                         Lands(kEmoji, "text '\xF0\x9F\x98\x80 smile'")}),
             // A field of mixed types: every value as its text.
             TextColumn(
                 "t_mixed", "text",
                 {Lands(kText, "text 'plain'"), Lands(kDouble0_1, "text '0.1'"),
                  Lands(kInt64Max, "text '9223372036854775807'"), Lands(kDec1_50, "text '1.50'"),
                  Lands(kTrue, "text 'True'"), Lands(kDate, "text '2024-05-06 07:08:09.000'"),
                  Lands(kOid, "text '65f0a1b2c3d4e5f601234567'"), Lands(kBytes, "text '00ff'"),
                  Lands(kDoc, R"(text '{ "a" : 1, "b" : "x" }')"), Lands(kArray, R"(text '[ 1, "x", 2.5 ]')"),
                  Lands(kRegex,
                        R"(text '{ "$regularExpression" : { "pattern" : "^a+", "options" : "i" } }')"),
                  Lands(kCode, R"(text '{ "$code" : "function() { return 1; }" }')"),
                  Lands(kTimestamp, R"(text '{ "$timestamp" : { "t" : 1700000000, "i" : 7 } }')"),
                  Lands(kMinKey, R"(text '{ "$minKey" : 1 }')"),
                  Lands(kMaxKey, R"(text '{ "$maxKey" : 1 }')")}),
             TextColumn("t_nul", "text", {Lands(R"("a")", "text 61"), Lands(kNul, "text 610062")}),
             TextColumn("vc5", "varchar(5)", {Lands(R"("abc")", "text 'abc'"), Lands(kSix, "text 'abcdef'")}),
             Column("n", "numeric",
                    {Lands(R"("1.5")", "real 1.5"), Lands(kTextNumber, "integer 42"),
                     Lands(kTextGrouped, "real 1234.5"), Refused(kTextHex0x, "0x1F"),
                     Refused(kTextParensGrouped, "(1,234.5)"), Refused(kTextPercentFrac, "12.5%"),
                     Refused(kTextCommaDecimal, "1,5")}),
             Column("n_dec", "numeric", {Lands(kDec1_50, "real 1.5"), Lands(kDec1E3, "integer 1000")}),
             Column("dec52", "decimal(10,2)",
                    {Lands(R"({"$numberDouble": "1.5"})", "real 1.5"), Lands(kDouble1_234, "real 1.234")}),
             Column("bool", "boolean", {Lands(kTrue, "integer 1"), Lands(kFalse, "integer 0")}),
             Column("dt", "datetime",
                    {Lands(kDate, "text '2024-05-06 07:08:09.000'"),
                     Lands(kDate1800, "text '1800-01-01 00:00:00.000'")}),
             {"dt_fmt",
              "date",
              {Lands(R"("06.05.2024")", "text '2024-05-06'"), Refused(kTextNoLeapDay, "29.02.2023")},
              std::nullopt,
              "case when $ is null then null else typeof($) || ' ' || quote($) end",
              false,
              "dd.mm.yyyy"},
         }});
    for (TColumn& c : tables.back().Columns)
        if (c.Name == "t_nul") {
            c.Read = "case when $ is null then null else typeof($) || ' ' || hex($) end";
            c.Null = "text ";
        }
    // BLOB columns make Append write one row per statement: apart from the others.
    tables.push_back(
        {"sq_binary",
         {
             Column("b", "blob",
                    {Lands(kBytes, "blob X'00FF'"), Lands(kNoBytes, "blob X''"),
                     Lands(kUuid, "blob X'12345678901234567890123456789012'")}),
             // A text lands as its UTF-8 bytes, as in the other kinds' binary columns; the empty
             // text as the empty blob, never NULL.
             Column("b_txt", "blob", {Lands(R"("ab")", "blob X'6162'"), Lands(kEmpty, "blob X''")}),
         }});
    // STRICT columns refuse what does not convert to their type.
    tables.push_back(
        {"sq_strict",
         {
             Column("si", "integer", {Lands(kDouble1, "integer 1"), Refused(kDouble5_5, "5.5")}),
             Column("sr", "real",
                    {Lands(R"({"$numberDouble": "1.5"})", "real 1.5"),
                     Lands(kTinyOff, "real 1.2345678901234567e-300")}),
             TextColumn("st", "text", {Lands(kText, "text 'plain'"), Lands(R"("007")", "text '007'")}),
         },
         "strict"});
    return tables;
}

}  // namespace quorlix::test::fidelity
