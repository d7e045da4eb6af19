// The fidelity tables of MariaDB (natively, and through its ODBC driver). A column is read back as
// cast($ as char), which MariaDB writes exactly (DECIMAL with its scale, DOUBLE in its shortest
// exact form, dates in ISO order in the test's UTC session); binary columns as hexadecimal digits.
#include "Fidelity.h"

namespace quorlix::test::fidelity {

namespace {

// Read expression for the binary columns, with $ standing for the column as in "$ + 0" elsewhere.
// MariaDB's hex() writes uppercase digits, and lower() turns them into the lowercase form the
// expectations use. For example, the blob cell holding kBytes is expected as "00ff", and the text
// "ab" stored in a blob is expected as "6162". The same expression serves blb, blb_txt, bin16 and
// the native-only txt_nul column.
constexpr const char* kHex = "lower(hex($))";

// Builds the MariaDB tables for both connection kinds. The odbc flag changes only one thing:
// whether txt_nul is added to the texts table. Every other column, and every expectation, is
// shared by the two variants. In each column's braces the fields come in order: name, declared
// type, cells, the expectation for a NULL cell (std::nullopt or ""), the read expression, a flag,
// and a date format. "dtm3_fmt" fills all seven, while shorter entries keep the defaults.
std::vector<TTable> Tables(bool odbc) {
    using namespace v;
    // Five copies of one four-byte UTF-8 sequence, so the string is 5 characters but 20 bytes. It
    // is the expected read-back of kEmoji5 in varchar(5). That column also refuses the
    // six-character kSix, which shows its limit counts characters, not bytes. The value is built
    // as a std::string because it is passed where the other cells pass literals.
    const std::string emoji5 =
        "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80";
    // The order of the tables matters. The code below reaches the texts table by index, so the
    // list must run my_numbers, my_floats, my_texts, my_binary, my_dates. Moving a table before
    // my_texts would silently add txt_nul and js_txt to the wrong table. The binary columns are
    // grouped in their own table so their one-row-per-statement appends stay separate from the
    // rest.
    std::vector<TTable> tables = {
        {"my_numbers",
         {
             {"i_bin", "int", {Refused(kBytes, "binary data"), Refused(kNoBytes, "binary data")}},
             // TINYINT(1) is a number of -128..127 to the server, whatever a client shows of it.
             {"ti1",
              "tinyint(1)",
              {Lands(kInt1, "1"), Lands(kInt7, "7"), Lands(kInt2, "2"), Lands(kIntMinus1, "-1"),
               Lands(kInt100, "100"), Lands(R"({"$numberInt": "-128"})", "-128"),
               Refused(R"({"$numberInt": "128"})", "128")}},
             {"ti1_bool", "tinyint(1)", {Lands(kTrue, "1"), Lands(kFalse, "0")}},
             {"i_int",
              "int",
              {Lands(kInt1, "1"), Lands(kInt32Max, "2147483647"), Lands(kInt32Min, "-2147483648"),
               Refused(kInt64Max, "9223372036854775807")}},
             {"i_dbl",
              "int",
              {Lands(kDouble1, "1"), Lands(kDouble5, "5"), Refused(kDouble5_5, "has a fraction"),
               Refused(kNaN, "NaN"), Refused(kInf, "Infinity")}},
             {"i_dec",
              "int",
              {Lands(R"({"$numberDecimal": "1"})", "1"), Lands(kDec1E3, "1000"), Lands(kDecZeroTiny, "0"),
               Refused(kDecTiny, "1E-6176"), Refused(kDec1_50, "1.50")}},
             {"i_txt",
              "int",
              {Lands(R"("1")", "1"), Lands(kTextNumber, "42"), Lands(kTextNumberInt, "5"),
               Refused(kTextHexCaps, "FF"), Refused(kTextHex0x, "0x1F"), Refused(kTextParens, "(5)"),
               Refused(kTextPercent, "5%"), Refused(R"("12abc")", "12abc"), LandsNull(kTextNA)}},
             {"i_hex",
              "int",
              {Lands(kTextHexCaps, "255"), Lands(kTextHex7F, "127"), Refused(R"("1.5")", "1.5")}},
             {"bi",
              "bigint",
              {Lands(kInt1, "1"), Lands(kInt64Max, "9223372036854775807"),
               Lands(kInt64Min, "-9223372036854775808"), Lands(kInt2p53p1, "9007199254740993")}},
             {"dec65",
              "decimal(65,30)",
              {Lands(R"({"$numberDecimal": "1"})", "1.000000000000000000000000000000"),
               Lands(kDec34, "1234567890123456789012345678901234.000000000000000000000000000000"),
               Lands(kDec1_50, "1.500000000000000000000000000000"),
               Lands(kDecZeroTiny, "0.000000000000000000000000000000"), Refused(kDecTiny, "1E-6176")}},
             {"dec52",
              "decimal(10,2)",
              {Lands(R"({"$numberDouble": "1.5"})", "1.50"),
               Refused(kDouble1_234, "has more digits after the point"), Refused(kNaN, "NaN")}},
             {"dec52_txt",
              "decimal(10,2)",
              {Lands(R"("1.5")", "1.50"), Lands(kTextGrouped, "1234.50"), Refused(kTextDollar, "$1234.50"),
               Lands(kTextLongZeros, "1.00"), Refused(kTextCommaDecimal, "1,5"),
               Refused(kTextParensGrouped, "(1,234.5)"), Refused(kTextPercentFrac, "12.5%")}},
             {"dec52_usd", "decimal(10,2)", {Lands(kTextDollar, "1234.50"), Lands(kTextDollarCents, "0.25")}},
             // DOUBLE(10,2) and FLOAT(7,2) round to their scale as they store.
             {"d102",
              "double(10,2)",
              {Lands(R"({"$numberDouble": "1.5"})", "1.50"),
               Lands(R"({"$numberDouble": "-12.25"})", "-12.25"), Refused(kDouble1_234, "1.234"),
               Refused(kDouble1234_5678, "1234.5678")}},
             {"f72",
              "float(7,2)",
              {Lands(R"({"$numberDouble": "1.5"})", "1.50"), Refused(kDouble1_234, "1.234"),
               Refused(R"({"$numberDouble": "123456.5"})", "123456.5")}},
             {"bit2",
              "bit(2)",
              {Lands(kInt1, "1"), Lands(kInt2, "2"), Lands(R"({"$numberInt": "3"})", "3"),
               Refused(R"({"$numberInt": "4"})", "4")},
              std::nullopt,
              "$ + 0"},
         }},
        {"my_floats",
         {
             // MariaDB's DOUBLE keeps no negative zero: it stores 0.
             {"dbl",
              "double",
              {Lands(R"({"$numberDouble": "1.5"})", "1.5"), Lands(kNegZero, "0"), Lands(kTiny, "1e-300"),
               Lands(kTinyOff, "1.2345678901234567e-300"), Lands(kDoubleMax, "1.7976931348623157e+308"),
               Lands(kDoubleMinSub, "5e-324"), Lands(kDoublePi, "3.141592653589793"), Refused(kNaN, "NaN"),
               Refused(kInf, "Infinity"), Refused(kNegInf, "-Infinity")},
              std::nullopt,
              "$",
              true},
             {"dbl_int",
              "double",
              {Lands(kInt1, "1"), Lands(R"({"$numberLong": "9007199254740992"})", "9007199254740992"),
               Refused(kInt2p53p1, "9007199254740993")},
              std::nullopt,
              "$",
              true},
             {"en", "enum('a','b')", {Lands(R"("a")", "a"), Lands(R"("b")", "b"), Refused(R"("c")", "c")}},
             {"st", "set('a','b')", {Lands(R"("a")", "a"), Lands(R"("a,b")", "a,b"), Refused(R"("c")", "c")}},
         }},
        {"my_texts",
         {
             {"vc5",
              "varchar(5)",
              {Lands(R"("abc")", "abc"), Lands(kFive, "abcde"), Lands(kEmoji5, emoji5),
               Refused(kSix, "abcdef"), Refused(R"("abcde ")", "abcde"), Refused(R"("abcde\t")", "abcde"),
               Refused(R"("abcde\n")", "abcde")},
              ""},
             {"ch5",
              "char(5)",
              {Lands(R"("abc")", "abc"), Lands(kFive, "abcde"), Refused(kSix, "abcdef")},
              ""},
             {"txt",
              "text",
              {Lands(kText, "plain"), Lands(kEmpty, ""), Lands(kEmoji, "\xF0\x9F\x98\x80 smile"),
               Lands(kBackslashes, "c:\\temp\\new"), Lands(kQuotes, "it's \"q\" \\' --"),
               Lands(kTrailingBlanks, "abc  "), Lands(kTrailingTab, "abc\t"), Lands(kTrailingLf, "abc\n"),
               Lands(kCrLf, "a\r\nb"), Lands(kTextNA, "N/A")},
              ""},
             {"txt_any",
              "text",
              {Lands(kText, "plain"), Lands(kDouble0_1, "0.1"), Lands(kInt64Max, "9223372036854775807"),
               Lands(kDec1_50, "1.50"), Lands(kTrue, "True"), Lands(kDate, "2024-05-06 07:08:09.000"),
               Lands(kOid, "65f0a1b2c3d4e5f601234567"), Lands(kBytes, "00ff"),
               Lands(kDoc, R"({ "a" : 1, "b" : "x" })"), Lands(kArray, R"([ 1, "x", 2.5 ])"),
               Lands(kRegex, R"({ "$regularExpression" : { "pattern" : "^a+", "options" : "i" } })"),
               Lands(kCode, R"({ "$code" : "function() { return 1; }" })"),
               Lands(kTimestamp, R"({ "$timestamp" : { "t" : 1700000000, "i" : 7 } })"),
               Lands(kMinKey, R"({ "$minKey" : 1 })"), Lands(kMaxKey, R"({ "$maxKey" : 1 })")},
              ""},
             {"js", "json", {Lands(kDoc, R"({ "a" : 1, "b" : "x" })"), Lands(kArray, R"([ 1, "x", 2.5 ])")}},
         }},
        // Binary columns make Append write one row per statement: apart from the others.
        {"my_binary",
         {
             {"blb", "blob", {Lands(kBytes, "00ff"), Lands(kNoBytes, "")}, std::nullopt, kHex},
             {"blb_txt",
              "blob",
              {Lands(R"("ab")", "6162"), Lands(kEmpty, ""), Lands(kBackslashes, "633a5c74656d705c6e6577")},
              std::nullopt,
              kHex},
             {"bin16",
              "binary(16)",
              {Lands(kUuid, "12345678901234567890123456789012"), Lands(kNoBytes, std::string(32, '0'))},
              std::nullopt,
              kHex},
         }},
        {"my_dates",
         {
             {"dt",
              "date",
              {Lands(kDateMidnight, "2024-05-06"), Lands(kDate, "2024-05-06"), Lands(kDate1800, "1800-01-01"),
               Lands(kDateYear1, "0001-01-01"), Refused(kDate10000, "10000-01-01")}},
             {"dt_txt",
              "date",
              {Lands(kTextIsoDate, "2024-05-06"), Refused(kTextDayMonth, "01/02/2024"),
               LandsOrRefused(kTextDayOver12, "1999-12-31", "31/12/1999"), Refused(kTextTime, "13:14:15"),
               Refused(kTextHour25, "25:00")}},
             {"dtm",
              "datetime",
              {Lands(kDate, "2024-05-06 07:08:09"), Refused(kDateMs, "23:59:59.999"),
               Lands(kDate1800, "1800-01-01 00:00:00")}},
             {"dtm3",
              "datetime(3)",
              {Lands(kDate, "2024-05-06 07:08:09.000"), Lands(kDateMs, "1999-12-31 23:59:59.999")}},
             {"dtm3_txt",
              "datetime(3)",
              {Lands(kTextIsoDateTime, "2024-05-06 07:08:09.000"),
               Lands(kTextOffset, "2024-05-06 05:08:09.500"),
               LandsOrRefused(kTextMailDate, "2024-01-02 02:04:05.000", "+0100"),
               LandsOrRefused(kTextZoneAbbrev, "2024-01-02 11:04:05.000", "PST"),
               Refused(kTextDayMonth, "01/02/2024")}},
             {"dtm3_fmt",
              "datetime(3)",
              {Lands(kTextMs, "2024-05-06 07:08:09.123"),
               Refused(R"("2024-05-06 07:08:09")", "does not read by the date format")},
              std::nullopt,
              "",
              false,
              "yyyy-mm-dd hh:nn:ss.zzz"},
             {"tm", "time", {Lands(kDate, "07:08:09"), Refused(kDateMs, "23:59:59.999")}},
             {"tm3", "time(3)", {Lands(kDate, "07:08:09.000"), Lands(kDateMs, "23:59:59.999")}},
             // TIMESTAMP is the zoned column: read in the test's UTC session.
             {"tms",
              "timestamp null",
              {Lands(kDate, "2024-05-06 07:08:09"), Refused(kDate1800, "1800-01-01")}},
             {"tms_txt",
              "timestamp null",
              {Lands(kTextIsoDateTime, "2024-05-06 07:08:09"),
               Lands(R"("2024-05-06T07:08:09+02:00")", "2024-05-06 05:08:09")}},
         }},
    };
    // txt_nul goes only into the native variant. Its read uses kHex, so the stored NUL comes back
    // as hexadecimal digits rather than being cut off as text. Its NULL expectation is "", like
    // the other text columns of this table. Because the push happens before js_txt's, txt_nul
    // comes before js_txt in the native variant.
    if (!odbc) {
        // The NUL character, which MariaDB's texts hold, read as its bytes; an ODBC data source's
        // statements have no literal form of it (see the script of a data source).
        tables[2].Columns.push_back(
            {"txt_nul", "text", {Lands(R"("a")", "61"), Lands(kNul, "610062")}, "", kHex});
    }
    // JSON is a text the server checks.
    tables[2].Columns.push_back(
        {"js_txt", "json", {Lands(R"("{\"a\": 1}")", R"({"a": 1})"), Refused(R"("not json")", "js_txt")}});
    // js_txt is appended in both variants after any txt_nul, so it is the last column of my_texts
    // either way. Its refused cell names the column, "js_txt", rather than the value, which is why
    // its second argument differs from the value-style messages elsewhere.
    return tables;
}

}  // namespace

// The native-client variant, the only one that includes txt_nul.
std::vector<TTable> MariadbTables() { return Tables(false); }
// The ODBC-driver variant: the same tables and expectations, without txt_nul.
std::vector<TTable> OdbcMariadbTables() { return Tables(true); }

}  // namespace quorlix::test::fidelity
