#pragma once
// The table of value fidelity: values of every BSON type, their extremes and specials, the texts
// that look like numbers or dates, nulls and missing fields, against the column types users make
// on each kind of target, each cell with the outcome it must have: the value reads back equal with
// the column's own type (Lands), or its row is refused into the bad-row file, the log giving the
// reason (Refused). ValueFidelityTest.cpp runs every table through the write methods of a
// session and the SQL script replayed by the kind's own client.
//
// One document is one cell: it holds its key k and the cell's field alone, so that a refused cell
// refuses no other. The first document holds the first cell of every column (a value every
// column takes): it gives each field its type, as the first documents of a collection do, so a
// column is fed values of one BSON type (int32 and int64 share one: they read as 64-bit integers).
#include <optional>
#include <string>
#include <vector>

namespace quorlix::test::fidelity {

// LandsOrRefused: a text the program may read exactly, or refuse by name (either is sound, as
// long as it never lands as something else).
enum class TOutcome { Lands, Refused, LandsOrRefused };

// A value of the source written into one column.
struct TCell {
    std::string Value;  // the field's value as Extended JSON
    TOutcome Outcome = TOutcome::Lands;
    // Lands: the column's value as read back (see TColumn::Read), nullopt for NULL.
    // Refused: a part of the reason the log gives for the row (the column's name is looked for too).
    // LandsOrRefused: as for Lands.
    std::optional<std::string> Expected;
    // LandsOrRefused: a part of the reason, as for Refused.
    std::string Reason = "";
};

inline TCell Lands(std::string value, std::string read) {
    return {std::move(value), TOutcome::Lands, std::move(read)};
}
inline TCell LandsNull(std::string value) { return {std::move(value), TOutcome::Lands, std::nullopt}; }
inline TCell Refused(std::string value, std::string reason) {
    return {std::move(value), TOutcome::Refused, std::move(reason)};
}
inline TCell LandsOrRefused(std::string value, std::string read, std::string reason) {
    return {std::move(value), TOutcome::LandsOrRefused, std::move(read), std::move(reason)};
}

// A column as a user declares it, the source field of the same name and the cells written into it.
struct TColumn {
    std::string Name;  // the column's and the field's name (lower case)
    std::string Type;  // as declared ("numeric(5,-2)", DBF: "N(12,3)")
    std::vector<TCell> Cells;
    // What a null or a missing field reads back as: nullopt for NULL.
    std::optional<std::string> Null = std::nullopt;
    // The SQL expression that reads the column back exactly ("$" stands for the column); empty: the
    // kind's own (TKindReads).
    std::string Read = "";
    // The read-back is a double: compared as doubles (the sign of zero, NaN and the last digit count).
    bool Float = false;
    // The column's date format in DestFields.
    std::string Format = "";
    // The column holds no NULL: a null or missing field is refused, naming the column. Its table
    // has no other column, so that no other cell leaves it empty.
    bool NullRefused = false;
    // Why the column is not made on this server (an extension that is not there): its cells are
    // skipped with this message. Set by the target, not by the tables.
    std::string Missing = "";
};

// One table of a kind: its columns, made by the test as a user makes them.
struct TTable {
    std::string Name;
    std::vector<TColumn> Columns;
    std::string Options = "";  // after the column list (SQLite: "strict")
};

// The kinds of target the tables are written for.
enum class TTargetId {
    Sqlite,
    Postgres,
    Mariadb,
    Firebird,
    DbfIII,
    FoxPro2,
    VisualFoxPro,
    DbfVII,
    OdbcPostgres,
    OdbcMariadb
};

// The tables of a kind (FidelityCells*.cpp).
std::vector<TTable> SqliteTables();
std::vector<TTable> PostgresTables();
std::vector<TTable> MariadbTables();
std::vector<TTable> FirebirdTables();
std::vector<TTable> DbfTables(TTargetId format);
std::vector<TTable> OdbcPostgresTables();
std::vector<TTable> OdbcMariadbTables();

// Values of the source, as Extended JSON, that several tables share.
namespace v {
// int32
inline const std::string kInt0 = R"({"$numberInt": "0"})";
inline const std::string kInt1 = R"({"$numberInt": "1"})";
inline const std::string kInt2 = R"({"$numberInt": "2"})";
inline const std::string kInt7 = R"({"$numberInt": "7"})";
inline const std::string kInt100 = R"({"$numberInt": "100"})";
inline const std::string kIntMinus1 = R"({"$numberInt": "-1"})";
inline const std::string kInt32Max = R"({"$numberInt": "2147483647"})";
inline const std::string kInt32Min = R"({"$numberInt": "-2147483648"})";
inline const std::string kInt12345 = R"({"$numberInt": "12345"})";
// int64
inline const std::string kInt64Max = R"({"$numberLong": "9223372036854775807"})";
inline const std::string kInt64Min = R"({"$numberLong": "-9223372036854775808"})";
inline const std::string kInt2p53p1 = R"({"$numberLong": "9007199254740993"})";
inline const std::string kLong5 = R"({"$numberLong": "5"})";
// double
inline const std::string kDouble1 = R"({"$numberDouble": "1.0"})";
inline const std::string kDouble5 = R"({"$numberDouble": "5.0"})";
inline const std::string kDouble5_5 = R"({"$numberDouble": "5.5"})";
inline const std::string kDouble0_1 = R"({"$numberDouble": "0.1"})";
inline const std::string kDouble0_125 = R"({"$numberDouble": "0.125"})";
inline const std::string kDouble1_234 = R"({"$numberDouble": "1.234"})";
inline const std::string kDouble1234_5678 = R"({"$numberDouble": "1234.5678"})";
inline const std::string kDoublePi = R"({"$numberDouble": "3.141592653589793"})";
inline const std::string kNegZero = R"({"$numberDouble": "-0.0"})";
inline const std::string kNaN = R"({"$numberDouble": "NaN"})";
inline const std::string kInf = R"({"$numberDouble": "Infinity"})";
inline const std::string kNegInf = R"({"$numberDouble": "-Infinity"})";
inline const std::string kTiny = R"({"$numberDouble": "1e-300"})";
// A double SQLite's own reading of its text gets one unit in the last place wrong.
inline const std::string kTinyOff = R"({"$numberDouble": "1.2345678901234567e-300"})";
inline const std::string kDoubleMax = R"({"$numberDouble": "1.7976931348623157e+308"})";
inline const std::string kDoubleMinSub = R"({"$numberDouble": "5e-324"})";
inline const std::string kDouble1e16 = R"({"$numberDouble": "1e16"})";
inline const std::string kDouble99999999999999 = R"({"$numberDouble": "99999999999999.0"})";
inline const std::string kDouble2p53 = R"({"$numberDouble": "9007199254740992.0"})";
// decimal128
inline const std::string kDec1_50 = R"({"$numberDecimal": "1.50"})";
inline const std::string kDec1E3 = R"({"$numberDecimal": "1E+3"})";
inline const std::string kDecTiny = R"({"$numberDecimal": "1E-6176"})";
inline const std::string kDecZeroTiny = R"({"$numberDecimal": "0E-6176"})";
inline const std::string kDec34 = R"({"$numberDecimal": "1234567890123456789012345678901234"})";
inline const std::string kDec34Frac = R"({"$numberDecimal": "1.234567890123456789012345678901234"})";
inline const std::string kDecNaN = R"({"$numberDecimal": "NaN"})";
inline const std::string kDec0_125 = R"({"$numberDecimal": "0.125"})";
inline const std::string kDec12345 = R"({"$numberDecimal": "12345"})";
// strings
inline const std::string kText = R"("plain")";
inline const std::string kEmpty = R"("")";
inline const std::string kEmoji = R"("\ud83d\ude00 smile")";  // 😀, 4 bytes of UTF-8
inline const std::string kEmoji5 = R"("\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00")";
inline const std::string kBackslashes = R"("c:\\temp\\new")";
inline const std::string kQuotes = R"("it's \"q\" \\' --")";
inline const std::string kNul = R"("a\u0000b")";
inline const std::string kTrailingBlanks = R"("abc  ")";
inline const std::string kTrailingTab = R"("abc\t")";
inline const std::string kTrailingLf = R"("abc\n")";
inline const std::string kCrLf = R"("a\r\nb")";
inline const std::string kFive = R"("abcde")";
inline const std::string kSix = R"("abcdef")";
inline const std::string kTwentyBytes = R"("abcdefghijklmnopqrst")";
// texts of numbers
inline const std::string kTextNumber = R"("42")";
inline const std::string kTextHex0x = R"("0x1F")";
// A column's number format is that of its first number text: plain, comma decimals, hexadecimal
// (capital digits A-F), dollar amounts. Of another format a text is no number of the column.
inline const std::string kTextHexCaps = R"("FF")";
inline const std::string kTextHex7F = R"("7F")";
inline const std::string kTextParens = R"x("(5)")x";
inline const std::string kTextParensGrouped = R"x("(1,234.5)")x";
inline const std::string kTextPercent = R"("5%")";
inline const std::string kTextPercentFrac = R"("12.5%")";
inline const std::string kTextCommaDecimal = R"("1,5")";
inline const std::string kTextGrouped = R"("1,234.5")";
inline const std::string kTextDollar = R"("$1234.50")";
inline const std::string kTextDollarCents = R"("$0.25")";
inline const std::string kTextNumberInt = R"x("NumberInt(5)")x";
inline const std::string kTextNumberLong = R"x("NumberLong(42)")x";
inline const std::string kTextExp = R"("1E+3")";
inline const std::string kTextFraction = R"("5.5")";
inline const std::string kTextLongZeros = R"("1.00000000000000000000")";
inline const std::string kTextNA = R"("N/A")";
inline const std::string kTextTrue = R"("true")";
inline const std::string kTextYes = R"("yes")";
// texts of dates
inline const std::string kTextIsoDate = R"("2024-05-06")";
inline const std::string kTextIsoDateTime = R"("2024-05-06 07:08:09")";
inline const std::string kTextOffset = R"("2024-05-06T07:08:09.5+02:00")";
inline const std::string kTextDayMonth = R"("01/02/2024")";
// Texts no server reads alike: the program reads them exactly, by its own rule, or refuses them by
// name, and never lets a server guess (a day over 12 alone tells a day-month order; PST is UTC-8;
// an e-mail date's offset is its zone).
inline const std::string kTextDayOver12 = R"("31/12/1999")";
inline const std::string kTextZoneAbbrev = R"("2024-01-02 03:04:05 PST")";
inline const std::string kTextMailDate = R"("Tue, 02 Jan 2024 03:04:05 +0100")";
// others
inline const std::string kTextDotted = R"("01.02.2024")";
inline const std::string kTextNoLeapDay = R"("29.02.2023")";
inline const std::string kTextHour25 = R"("2024-02-29 25:00:00")";
inline const std::string kTextTime = R"("13:14:15")";
inline const std::string kTextMs = R"("2024-05-06 07:08:09.123")";
// dates
inline const std::string kDate = R"({"$date": "2024-05-06T07:08:09Z"})";
inline const std::string kDateMidnight = R"({"$date": "2024-05-06T00:00:00Z"})";
inline const std::string kDateMs = R"({"$date": "1999-12-31T23:59:59.999Z"})";
inline const std::string kDate1800 = R"({"$date": {"$numberLong": "-5364662400000"}})";    // 1800-01-01
inline const std::string kDate1899 = R"({"$date": {"$numberLong": "-2209161600000"}})";    // 1899-12-30
inline const std::string kDate10000 = R"({"$date": {"$numberLong": "253402300800000"}})";  // 10000-01-01
inline const std::string kDateYear1 = R"({"$date": {"$numberLong": "-62135596800000"}})";  // 0001-01-01
// the other types
inline const std::string kTrue = "true";
inline const std::string kFalse = "false";
inline const std::string kOid = R"({"$oid": "65f0a1b2c3d4e5f601234567"})";
inline const std::string kBytes = R"({"$binary": {"base64": "AP8=", "subType": "00"}})";  // 00 ff
inline const std::string kNoBytes = R"({"$binary": {"base64": "", "subType": "00"}})";
inline const std::string kUuid = R"({"$binary": {"base64": "EjRWeJASNFZ4kBI0VniQEg==", "subType": "04"}})";
inline const std::string kDoc = R"({"a": 1, "b": "x"})";
inline const std::string kArray = R"([1, "x", 2.5])";
inline const std::string kRegex = R"({"$regularExpression": {"pattern": "^a+", "options": "i"}})";
inline const std::string kCode = R"({"$code": "function() { return 1; }"})";
inline const std::string kTimestamp = R"({"$timestamp": {"t": 1700000000, "i": 7}})";
inline const std::string kMinKey = R"({"$minKey": 1})";
inline const std::string kMaxKey = R"({"$maxKey": 1})";
inline const std::string kNull = "null";
}  // namespace v

}  // namespace quorlix::test::fidelity
