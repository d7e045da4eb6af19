// Values a target column can hold, on the real servers, written by every write method a load type
// takes (and the others forced) and by the SQL script run on the server: Booleans in the form each
// kind's statements take, and texts holding a NUL character (U+0000), which a kind either stores
// whole or refuses row by row with a message naming the character and the column - never a
// statement cut short at the NUL, and never a value cut there. And values read back one by one as
// the source gave them (ValueReadBack): nulls of typed columns, doubles, binary data. And what
// each column holds by its declared type (ColumnCapacities): every value it holds read back
// equal, every other one refused by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "app/UDataStructUtil.h"
#include "app/UStringUtils.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/UUniScript.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/table/UDBTableStruct.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;
using test::TWriterTarget;

struct TValueCase {
    TKind Kind;
    const char* LoadType;
    const char* Forced;   // "" = the writer's own choice
    bool Script = false;  // the SQL script of the rows, run on the server, instead of the writer
};
void PrintTo(const TValueCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.LoadType);
}

std::string ValueCaseName(const ::testing::TestParamInfo<TValueCase>& info) {
    const TValueCase& c = info.param;
    std::string kind = c.Kind.DBType;
    if (*c.Kind.Dsn) kind += std::string("_") + (*c.Kind.Service ? c.Kind.Service : c.Kind.Dsn);
    for (const char* own : {"_default", "_zoned"})
        if (std::string_view(c.Kind.Dsn).ends_with(own)) kind += own;
    return kind + "_" + c.LoadType + "_" + (c.Script ? "script" : *c.Forced ? c.Forced : "own");
}

// Every way an ODBC target is written: its own row by row (its dialect has no upsert statement:
// Upsert as update then insert), the other methods forced, and the SQL script run through the
// driver.
void AddOdbcCases(std::vector<TValueCase>& cases, std::initializer_list<TKind> kinds) {
    for (const TKind& kind : kinds) {
        cases.push_back({kind, "Append", ""});
        cases.push_back({kind, "Append", "batch_operate"});
        cases.push_back({kind, "Replace", "loader"});
        cases.push_back({kind, "Update", ""});
        cases.push_back({kind, "Upsert", ""});
        cases.push_back({kind, "Append", "", true});
        cases.push_back({kind, "Update", "", true});
        cases.push_back({kind, "Upsert", "", true});
    }
}

// id (key), a Boolean and a text.
std::string CreateFlags(TWriterTarget& target) {
    const std::string table = test::UniqueName("flags");
    auto q = [&](const char* c) { return target.Helper->QuoteName(c); };
    target.Exec("create table " + target.Table(table) + " (" + q("id") + " integer not null primary key, " +
                q("flag") + " boolean, " + q("note") + " varchar(100))");
    return table;
}

// The rows as "flag|note": the flag "t", "f" or "-" for NULL, a NUL of the note as "\0".
std::map<int, std::string> FlagRows(TWriterTarget& target, const std::string& table) {
    auto q = [&](const char* c) { return target.Helper->QuoteName(c); };
    TUniQuery query(&target.Connection);
    query.SetSQL("select " + q("id") + "," + q("flag") + "," + q("note") + " from " + target.Table(table));
    query.Open();
    std::map<int, std::string> rows;
    for (; !query.Eof(); query.Next()) {
        TField& flag = query.Fields()[1];
        TField& note = query.Fields()[2];
        rows[query.Fields()[0].AsInteger()] =
            (flag.IsNull()      ? "-"
             : flag.AsBoolean() ? "t"
                                : "f") +
            std::string("|") +
            (note.IsNull() ? "-" : ReplaceAll(note.AsString(), std::string(1, '\0'), "\\0"));
    }
    return rows;
}

// How a test's rows reach the writer beyond its case.
struct TWriteOptions {
    // The values after the id of a row seeded for Update and Upsert; empty: NULL in every column.
    std::string Seed;
    // The columns named in lower case, as a session's DestFields may name them (Firebird's
    // catalog names them in upper case).
    bool LowerCaseNames = false;
    // Per column: the source gives binary data there, as hexadecimal digits.
    std::vector<bool> BinaryColumns;
    // The source gives a NULL as the text "null" (a database table); false as MongoDB does.
    bool NullAsText = true;
    // Per column: the source gives dates of its own there (MongoDB dates).
    std::vector<bool> DateColumns;
    // Per column: the source gives numbers there (a field of doubles).
    std::vector<bool> NumberColumns;
    // Column index (as in a row) = its DestFields date format, and its NULL text.
    std::map<size_t, std::string> DateFormats, NullTexts;
    // Per row and column: the value is a null of the source (a null or missing field), given to
    // the writer as the convert item gives it (test::RunRows).
    std::vector<std::vector<bool>> Nulls;
};

// The flags table's seed ("-|old").
TWriteOptions FlagsSeed() {
    TWriteOptions options;
    options.Seed = "null, 'old'";
    return options;
}

// Writes the rows into the table the case's way; Update and Upsert find rows of ids 1 to 3 there
// (the seed), Upsert only those.
test::TRunResult WriteRows(const TValueCase& c, TWriterTarget& target, const std::string& table,
                           const std::vector<std::vector<std::string>>& rows,
                           const TWriteOptions& options = FlagsSeed()) {
    const std::string loadType = c.LoadType;
    if (loadType == "Update" || loadType == "Upsert") {
        std::string seed = options.Seed;
        if (seed.empty())
            for (size_t i = 1; i < rows[0].size(); ++i) seed += i > 1 ? ", null" : "null";
        const size_t seeded = loadType == "Upsert" ? 3 : rows.size();
        for (size_t i = 0; i < seeded; ++i)
            target.Exec("insert into " + target.Table(table) + " values (" + rows[i][0] + ", " + seed + ")");
    }
    // A table target's script is made for the server behind the target (its structure reads through
    // the target's object set, whose connection the script asks): for an ODBC target, one of the
    // same data source.
    TDBTableStruct tableStruct;
    std::unique_ptr<TDBObjectFactory> objects;
    if (c.Script && *c.Kind.Dsn) {
        objects = std::make_unique<TDBObjectFactory>(c.Kind.DBType);
        target.Db.SetUpConnection(*objects->GetConnection());
        objects->GetConnection()->Connect();
        tableStruct.SetFactory(objects.get());
    }
    target.DescribeFromServer(tableStruct, table, c.LoadType);
    if (options.LowerCaseNames) {
        TFieldProperties& p = tableStruct.FieldProperties();
        TStringList names;
        for (const std::string& name : p.SelectedFieldNames) names.Add(LowerCase(name));
        p.SelectedFieldNames.Assign(names);
        p.PrimaryKey = LowerCase(p.PrimaryKey);
    }
    {
        TFieldProperties& p = tableStruct.FieldProperties();
        for (const auto& [i, format] : options.DateFormats)
            p.DateFormats.SetValue(p.SelectedFieldNames[i], format);
        for (const auto& [i, text] : options.NullTexts) p.NullValues.SetValue(p.SelectedFieldNames[i], text);
    }
    if (!c.Script) {
        auto writer = test::MakeWriter(target.Connection, c.Forced);
        writer->SetTableStruct(&tableStruct);
        writer->SetBinarySourceColumns(options.BinaryColumns);
        writer->SetSourceNullAsText(options.NullAsText);
        writer->SetDateSourceColumns(options.DateColumns);
        writer->SetNumberSourceColumns(options.NumberColumns);
        return test::RunRows(*writer, rows, options.Nulls);
    }
    const std::string file = target.Dir.File("values.sql");
    TSqlWriter script;
    script.SetFileName(file);
    script.SetEncoding("utf8");
    script.SetDestTableStruct(&tableStruct);
    script.SetBinarySourceColumns(options.BinaryColumns);
    script.SetSourceNullAsText(options.NullAsText);
    script.SetDateSourceColumns(options.DateColumns);
    script.SetNumberSourceColumns(options.NumberColumns);
    test::TRunResult result = test::RunRows(script, rows, options.Nulls);
    TUniScript runner(&target.Connection);
    runner.SetSQL(test::ReadWholeFile(file));
    try {
        runner.Execute();
    } catch (const Exception& e) {
        result.CloseError = std::string("the script failed: ") + e.what() + "\n" + test::ReadWholeFile(file);
    }
    return result;
}

class ValueForms : public test::TKindTargetTest<TValueCase> {};

// Every form of true and false a source gives, and the empty value (NULL).
TEST_P(ValueForms, BooleansAreWrittenOnEveryTarget) {
    const TValueCase& c = GetParam();
    const std::string table = CreateFlags(*Target);
    const std::vector<std::vector<std::string>> rows = {
        {"1", "true", "t1"}, {"2", "false", "f2"}, {"3", "True", "t3"}, {"4", "FALSE", "f4"},
        {"5", "", "n5"},     {"6", "1", "t6"},     {"7", "0", "f7"}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    const std::map<int, std::string> expected = {{1, "t|t1"}, {2, "f|f2"}, {3, "t|t3"}, {4, "f|f4"},
                                                 {5, "-|n5"}, {6, "t|t6"}, {7, "f|f7"}};
    EXPECT_EQ(test::CompareRows(expected, FlagRows(*Target, table)), "");
}

// PostgreSQL's texts cannot hold the character (the ODBC kind here reaches a PostgreSQL server
// too), and an ODBC script has no literal form of it that every server reads; the other servers
// store it.
bool StoresNul(const TValueCase& c) {
    return std::string(c.Kind.Service) != "PG" && !(c.Script && *c.Kind.Dsn);
}

TEST_P(ValueForms, TextsWithNulAreStoredWholeOrTheirRowsFail) {
    const TValueCase& c = GetParam();
    const std::string table = CreateFlags(*Target);
    const std::string nul(1, '\0');
    const std::vector<std::vector<std::string>> rows = {{"1", "true", "a" + nul + "b"},
                                                        {"2", "false", "plain"},
                                                        {"3", "", nul},
                                                        {"4", "1", "it's" + nul + nul + "\\" + nul},
                                                        {"5", "0", "end" + nul}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows);
    EXPECT_EQ(result.CloseError, "");
    std::map<int, std::string> expected = {{2, "f|plain"}};
    if (StoresNul(c)) {
        EXPECT_EQ(result.Errors, 0) << result.Messages;
        expected.insert({{1, "t|a\\0b"}, {3, "-|\\0"}, {4, "t|it's\\0\\0\\\\0"}, {5, "f|end\\0"}});
    } else {
        // Each row with the character fails alone and says why; the old rows of Update and Upsert stay.
        EXPECT_EQ(result.Errors, 4) << result.Messages;
        EXPECT_NE(result.Messages.find("U+0000"), std::string::npos) << result.Messages;
        EXPECT_NE(result.Messages.find("column note"), std::string::npos) << result.Messages;
        const std::string loadType = c.LoadType;
        if (loadType == "Update") expected.insert({{1, "-|old"}, {3, "-|old"}, {4, "-|old"}, {5, "-|old"}});
        if (loadType == "Upsert") expected.insert({{1, "-|old"}, {3, "-|old"}});
    }
    EXPECT_EQ(test::CompareRows(expected, FlagRows(*Target, table)), "");
}

// Quotes and backslashes are a text's own characters on every target and in every way of writing,
// also where a server reads backslash escapes (MariaDB, natively and behind its ODBC driver): no
// value ends its literal. The first row is too long for its column where the target checks that
// (all but SQLite), so the rows after it are also written again in the retry's literal form.
// Update and Upsert find the rows of ids 6, 1 and 2 (Update all) seeded.
TEST_P(ValueForms, QuotesAndBackslashesAreTheirText) {
    const TValueCase& c = GetParam();
    const std::string table = CreateFlags(*Target);
    const std::string tooLong(101, 'x');
    std::vector<std::vector<std::string>> rows = {{"6", "1", tooLong}, {"1", "1", "\\'); delete from x; --"},
                                                  {"2", "0", "a\\b"},  {"3", "1", "\\\\"},
                                                  {"4", "0", "'\\'"},  {"5", "", "\\"}};
    // A script stops at a statement that fails: it gets the other rows only.
    if (c.Script) rows.erase(rows.begin());
    const test::TRunResult result = WriteRows(c, *Target, table, rows);
    EXPECT_EQ(result.CloseError, "");
    std::map<int, std::string> expected = {
        {1, "t|\\'); delete from x; --"}, {2, "f|a\\b"}, {3, "t|\\\\"}, {4, "f|'\\'"}, {5, "-|\\"}};
    const std::string loadType = c.LoadType;
    if (c.Script) {
        EXPECT_EQ(result.Errors, 0) << result.Messages;
    } else if (std::string(c.Kind.DBType) == "SQLite" && !*c.Kind.Dsn) {
        EXPECT_EQ(result.Errors, 0) << result.Messages;
        expected[6] = "t|" + tooLong;
    } else {
        EXPECT_EQ(result.Errors, 1) << result.Messages;
        if (loadType == "Update" || loadType == "Upsert") expected[6] = "-|old";
    }
    EXPECT_EQ(test::CompareRows(expected, FlagRows(*Target, table)), "");
}

std::vector<TValueCase> ValueCases() {
    std::vector<TValueCase> cases;
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird}) {
        cases.push_back({kind, "Append", ""});
        cases.push_back({kind, "Append", "one_by_one"});
        cases.push_back({kind, "Append", "batch_operate"});
        cases.push_back({kind, "Replace", "loader"});
        cases.push_back({kind, "Update", ""});
        cases.push_back({kind, "Upsert", ""});
        cases.push_back({kind, "Upsert", "simple_upsert"});
        cases.push_back({kind, "Append", "", true});
        cases.push_back({kind, "Update", "", true});
        cases.push_back({kind, "Upsert", "", true});
    }
    AddOdbcCases(cases, {test::kOdbcPostgres, test::kOdbcMariadb, test::kOdbcPostgresDefault,
                         test::kOdbcMariadbDefault});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ValueForms, ::testing::ValuesIn(ValueCases()), ValueCaseName);

// The shortest digits that read back as d ("-0" for a negative zero): equal texts, equal doubles.
std::string Shortest(double d) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
}

// Values read back from the four kinds of server, value by value, through the same write methods
// and scripts: each reads back as the source gave it, or (where the column cannot hold it) as the
// column's own form of it.
class ValueReadBack : public test::TKindTargetTest<TValueCase> {
protected:
    std::string Kind() const { return GetParam().Kind.DBType; }
    std::string Q(const char* name) const { return Target->Helper->QuoteName(name); }
    // "column " + a column's name as the catalog spells it (Firebird in upper case).
    std::string Column(const std::string& name) const {
        return "column " + (Kind() == "InterBase" ? UpperCase(name) : name);
    }
    // The table's rows by id, each column as fieldText gives it, "|"-joined, "-" for NULL.
    std::map<int, std::string> ReadRows(const std::string& table, const std::vector<const char*>& columns,
                                        const std::function<std::string(size_t, TField&)>& fieldText) {
        std::string list = Q("id");
        for (const char* c : columns) list += "," + Q(c);
        TUniQuery query(&Target->Connection);
        query.SetSQL("select " + list + " from " + Target->Table(table));
        query.Open();
        std::map<int, std::string> rows;
        for (; !query.Eof(); query.Next()) {
            std::string row;
            for (size_t i = 0; i < columns.size(); ++i) {
                TField& f = query.Fields()[i + 1];
                row += (i ? "|" : "") + (f.IsNull() ? std::string("-") : fieldText(i, f));
            }
            rows[query.Fields()[0].AsInteger()] = row;
        }
        return rows;
    }
};

// A missing field or a null reaches the writer as an empty text (or as "null"): NULL in integer,
// double, Boolean, timestamp and date columns, also when the session names the columns in another
// letter case than the catalog (Firebird's upper-case names written in lower case). A date-time
// into a date column is its date part.
TEST_P(ValueReadBack, NullsAreNullInTypedColumnsNamedInAnyLetterCase) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    const std::string table = test::UniqueName("typed");
    const std::string dbl = k == "MySQL" || k == "SQLite" ? "double" : "double precision";
    const std::string stamp = k == "MySQL" ? "datetime(3)" : "timestamp";
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("n") + " integer, " + Q("d") + " " + dbl + ", " + Q("f") + " boolean, " + Q("t") + " " +
                 stamp + ", " + Q("dt") + " date)");
    const std::vector<std::vector<std::string>> rows = {
        {"1", "", "", "", "", ""},
        {"2", "null", "null", "null", "null", "null"},
        {"3", "7", "2.5", "true", "2024-05-06 07:08:09.456", "1900-01-01 00:00:00.123"},
        {"4", "", "-1.25", "", "", "2024-05-06 00:00:00.000"},
        {"5", "-3", "", "false", "1900-01-01 00:00:00.123", ""}};
    TWriteOptions options;
    options.LowerCaseNames = true;
    const test::TRunResult result = WriteRows(c, *Target, table, rows, options);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    const std::map<int, std::string> expected = {{1, "-|-|-|-|-"},
                                                 {2, "-|-|-|-|-"},
                                                 {3, "7|2.5|t|2024-05-06 07:08:09.456|1900-01-01"},
                                                 {4, "-|-1.25|-|-|2024-05-06"},
                                                 {5, "-3|-|f|1900-01-01 00:00:00.123|-"}};
    const auto actual = ReadRows(table, {"n", "d", "f", "t", "dt"}, [](size_t i, TField& f) {
        switch (i) {
            case 1: return Shortest(f.AsFloat());
            case 2: return std::string(f.AsBoolean() ? "t" : "f");
            case 3: return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime());
            case 4: return FormatDateTime("yyyy-mm-dd", f.AsDateTime());
            default: return f.AsString();
        }
    });
    EXPECT_EQ(test::CompareRows(expected, actual), "");
}

// Doubles as the MongoDB provider texts them (the shortest digits): each reads back as the same
// double, bit for bit - the smallest ones, the largest, those whose text a server reads to a
// neighbour when it rounds (SQLite, near 1e-300 and some others), and a negative zero where the column keeps
// its sign. (MariaDB's DOUBLE and SQLite's REAL store a negative zero as zero: the server's own, whatever is
// sent.)
TEST_P(ValueReadBack, DoublesReadBackEqual) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    const std::string table = test::UniqueName("dbl");
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("d") + " " + (k == "MySQL" || k == "SQLite" ? "double" : "double precision") + ")");
    const std::vector<std::string> texts = {"5e-324",
                                            "2.2250738585072014e-308",
                                            "1.7976931348623157e+308",
                                            "-1.7976931348623157e+308",
                                            "6.294675241195385e-44",
                                            "-5.98818015938601e+243",
                                            "3.141592653589793",
                                            "0.1",
                                            "1e+22",
                                            "123456789012345680",
                                            "-1.2345678901234568e-300",
                                            "0.000906946",
                                            "-0",
                                            "0"};
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < texts.size(); ++i) rows.push_back({IntToStr(static_cast<int>(i + 1)), texts[i]});
    const test::TRunResult result = WriteRows(c, *Target, table, rows, TWriteOptions());
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    const bool keepsNegativeZero = k == "PostgreSQL" || k == "InterBase";
    std::map<int, std::string> expected;
    for (size_t i = 0; i < texts.size(); ++i) {
        const double d = StrToFloat(texts[i]);
        expected[static_cast<int>(i + 1)] = Shortest(d == 0 && !keepsNegativeZero ? 0.0 : d);
    }
    const auto actual = ReadRows(table, {"d"}, [](size_t, TField& f) { return Shortest(f.AsFloat()); });
    EXPECT_EQ(test::CompareRows(expected, actual), "");
}

// Binary data of the source (hexadecimal digits, two per byte) into binary columns is the bytes:
// a BLOB, a 16-byte column for a UUID (bytea on PostgreSQL, which has no fixed-length one); into
// a text column it stays its text; a value of the field that is no hexadecimal text (another type
// in the same field) goes as its own bytes, and so does any value of a source column that is not
// binary.
TEST_P(ValueReadBack, BinaryDataIsItsBytes) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    const std::string table = test::UniqueName("bin");
    const std::string blob = k == "PostgreSQL" ? "bytea" : k == "InterBase" ? "blob sub_type binary" : "blob";
    const std::string uuid = k == "PostgreSQL"  ? "bytea"
                             : k == "MySQL"     ? "binary(16)"
                             : k == "InterBase" ? "char(16) character set octets"
                                                : "blob";
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("b") + " " + blob + ", " + Q("u") + " " + uuid + ", " + Q("t") + " varchar(64), " +
                 Q("s") + " " + blob + ")");
    const std::string uuidHex = "00112233445566778899aabbccddeeff";
    const std::vector<std::vector<std::string>> rows = {
        {"1", "0001ff", uuidHex, "0001ff", "ab"},
        {"2", "00", "ffeeddccbbaa99887766554433221100", "", ""},
        {"3", "not hex", uuidHex, "00", "0001ff"}};
    TWriteOptions options;
    options.BinaryColumns = {false, true, true, true, false};
    const test::TRunResult result = WriteRows(c, *Target, table, rows, options);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    // The bytes of each column as hexadecimal digits; the text column as it stands.
    const std::map<int, std::string> expected = {
        {1, "0001FF|" + UpperCase(uuidHex) + "|0001ff|6162"},
        {2, "00|FFEEDDCCBBAA99887766554433221100||-"},  // an empty value: NULL in a binary column
        {3, TextToHex("not hex") + "|" + UpperCase(uuidHex) + "|00|" + TextToHex("0001ff")}};
    const auto actual = ReadRows(table, {"b", "u", "t", "s"}, [](size_t i, TField& f) {
        return i == 2 ? f.AsString() : TextToHex(f.AsBytes());
    });
    EXPECT_EQ(test::CompareRows(expected, actual), "");
}

// The rows of ids a failed Update or Upsert leaves as the seed made them ("-" in every column).
void AddSeededRows(const TValueCase& c, std::map<int, std::string>& expected, const std::vector<int>& failed,
                   const std::string& seeded) {
    const std::string loadType = c.LoadType;
    for (int id : failed)
        if (loadType == "Update" || (loadType == "Upsert" && id <= 3)) expected[id] = seeded;
}

// Each text named in needles stands in the run's messages.
void ExpectNamed(const test::TRunResult& result, const std::vector<std::string>& needles) {
    for (const std::string& n : needles)
        EXPECT_NE(result.Messages.find(n), std::string::npos) << n << "\n" << result.Messages;
}

// A MongoDB source gives a null or missing field as an empty text: a string "null" (any letter
// case), "N/A" or "(null)" is that string in a text column, and only the column's NULL text of
// DestFields ("-" here) is NULL.
TEST_P(ValueReadBack, TextsThatReadNullAreTheirStrings) {
    const TValueCase& c = GetParam();
    const std::string table = test::UniqueName("txt");
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("t") + " varchar(20), " + Q("u") + " varchar(20))");
    const std::vector<std::vector<std::string>> rows = {
        {"1", "null", "x"}, {"2", "NULL", "-"}, {"3", "N/A", "null"}, {"4", "(null)", "y"}, {"5", "-", "z"}};
    TWriteOptions options;
    options.NullAsText = false;
    options.NullTexts = {{2, "-"}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows, options);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    const std::map<int, std::string> expected = {
        {1, "null|x"}, {2, "NULL|-"}, {3, "N/A|null"}, {4, "(null)|y"}, {5, "-|z"}};
    EXPECT_EQ(test::CompareRows(expected,
                                ReadRows(table, {"t", "u"}, [](size_t, TField& f) { return f.AsString(); })),
              "");
}

// A number with a fraction into an integer column, or with more digits after the point than a
// decimal column holds, fails its row naming the value and the column (SQLite's columns keep any
// number as it is); a fraction of zero and an exponent are the number they write.
TEST_P(ValueReadBack, FractionsTheColumnWouldRoundFailByName) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    const std::string table = test::UniqueName("frac");
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("n") + " integer, " + Q("b") + " bigint, " + Q("d") + " decimal(10,2))");
    const std::vector<std::vector<std::string>> rows = {
        {"1", "5", "9007199254740993", "1.5"}, {"2", "5.5", "1", "1"},  {"3", "7", "2", "1.234"},
        {"4", "1E+3", "4.0", "2.50"},          {"5", "2.4999", "", ""}, {"6", "", "0.5", "3"}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows, TWriteOptions());
    EXPECT_EQ(result.CloseError, "");
    auto text = [](size_t i, TField& f) {
        return i == 2                    ? Shortest(f.AsFloat())
               : f.DataType() == ftFloat ? Shortest(f.AsFloat())
                                         : f.AsString();
    };
    std::map<int, std::string> expected = {{1, "5|9007199254740993|1.5"}, {4, "1000|4|2.5"}};
    if (k == "SQLite") {
        EXPECT_EQ(result.Errors, 0) << result.Messages;
        expected.insert({{2, "5.5|1|1"}, {3, "7|2|1.234"}, {5, "2.4999|-|-"}, {6, "-|0.5|3"}});
    } else {
        EXPECT_EQ(result.Errors, 4) << result.Messages;
        ExpectNamed(result,
                    {"\"5.5\" has a fraction, which " + Column("n"), "\"2.4999\"", "\"0.5\" has a fraction",
                     "\"1.234\" has more digits after the point than " + Column("d")});
        AddSeededRows(c, expected, {2, 3, 5, 6}, "-|-|-");
    }
    EXPECT_EQ(test::CompareRows(expected, ReadRows(table, {"n", "b", "d"}, text)), "");
}

// Binary data of the source into a number column fails its row by name (it is no decimal
// number); an empty value is NULL there (and no bytes in the binary column, as binary data of
// no bytes reads).
TEST_P(ValueReadBack, BinaryDataIntoNumbersFailsByName) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    const std::string table = test::UniqueName("binnum");
    const std::string blob = k == "PostgreSQL" ? "bytea" : k == "InterBase" ? "blob sub_type binary" : "blob";
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("n") + " integer, " + Q("b") + " " + blob + ")");
    const std::vector<std::vector<std::string>> rows = {
        {"1", "1234", "0001"}, {"2", "", ""}, {"3", "0010", "ff"}, {"4", "", "00ff"}};
    TWriteOptions options;
    options.BinaryColumns = {false, true, true};
    const test::TRunResult result = WriteRows(c, *Target, table, rows, options);
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(result.Errors, 2) << result.Messages;
    ExpectNamed(result, {"binary data, which the number " + Column("n")});
    std::map<int, std::string> expected = {{2, "-|"}, {4, "-|00FF"}};
    AddSeededRows(c, expected, {1, 3}, "-|-");
    EXPECT_EQ(test::CompareRows(expected, ReadRows(table, {"n", "b"},
                                                   [](size_t i, TField& f) {
                                                       return i == 0 ? f.AsString() : TextToHex(f.AsBytes());
                                                   })),
              "");
}

// A decimal128 with an exponent into a decimal column keeps every digit (sent as its plain
// digits: MariaDB would read the exponent form as a double).
TEST_P(ValueReadBack, DecimalsWithAnExponentKeepTheirDigits) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    if (k == "SQLite") GTEST_SKIP() << "SQLite's decimal columns hold doubles";
    const std::string table = test::UniqueName("dec");
    const bool fb = k == "InterBase";
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("d") + (fb ? " decimal(18,4)" : " decimal(65,30)") + ", " + Q("x") +
                 (fb ? " decimal(18,0)" : " decimal(30,0)") + ")");
    const std::vector<std::vector<std::string>> rows =
        fb ? std::vector<std::vector<std::string>>{{"1", "1.2345E+3", "123456789012345E+3"},
                                                   {"2", "-5E-4", "1E+17"},
                                                   {"3", "0E+2", "7"}}
           : std::vector<std::vector<std::string>>{
                 {"1", "9.999999999999999999999999999999999E+34", "12345678901234567890123E+3"},
                 {"2", "-1.5E-29", "1E+29"},
                 {"3", "0E+2", "7"}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows, TWriteOptions());
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    // The server's text without the zeros its scale adds.
    auto plain = [](size_t, TField& f) {
        std::string s = f.AsString();
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == '.') s.pop_back();
        }
        return s;
    };
    const std::map<int, std::string> expected =
        fb ? std::map<int, std::string>{{1, "1234.5|123456789012345000"},
                                        {2, "-0.0005|100000000000000000"},
                                        {3, "0|7"}}
           : std::map<int, std::string>{
                 {1, "99999999999999999999999999999999990|12345678901234567890123000"},
                 {2, "-0.000000000000000000000000000015|100000000000000000000000000000"},
                 {3, "0|7"}};
    EXPECT_EQ(test::CompareRows(expected, ReadRows(table, {"d", "x"}, plain)), "");
}

// A number text is read only under the column's format: "1,5" beside "12.50" is no thousands
// grouping, so its row fails by name instead of landing as 15.
TEST_P(ValueReadBack, NumberTextsAreReadWithoutGuessing) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    const std::string table = test::UniqueName("numtxt");
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("d") + " " + (k == "MySQL" || k == "SQLite" ? "double" : "double precision") + ")");
    const std::vector<std::vector<std::string>> rows = {
        {"1", "12.50"}, {"2", "1,5"}, {"3", "1,234.5"}, {"4", "12,34"}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows, TWriteOptions());
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(result.Errors, 2) << result.Messages;
    ExpectNamed(result, {"\"1,5\" is no number in " + Column("d"), "\"12,34\""});
    std::map<int, std::string> expected = {{1, "12.5"}, {3, "1234.5"}};
    AddSeededRows(c, expected, {2, 4}, "-");
    EXPECT_EQ(test::CompareRows(
                  expected, ReadRows(table, {"d"}, [](size_t, TField& f) { return Shortest(f.AsFloat()); })),
              "");
}

// A date text with a UTC offset into a column without a zone gets the UTC wall time.
TEST_P(ValueReadBack, OffsetDatesGetTheUtcWallTime) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    const std::string table = test::UniqueName("offs");
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("w") + " " +
                 (k == "MySQL"        ? "datetime(3)"
                  : k == "PostgreSQL" ? "timestamp(3)"
                                      : "timestamp") +
                 ")");
    const std::vector<std::vector<std::string>> rows = {{"1", "2024-05-06T07:08:09.5+02:00"},
                                                        {"2", "2024-05-06T23:30:00-05:00"},
                                                        {"3", "2024-05-06 07:08:09.250"}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows, TWriteOptions());
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    const std::map<int, std::string> expected = {
        {1, "2024-05-06 05:08:09.500"}, {2, "2024-05-07 04:30:00.000"}, {3, "2024-05-06 07:08:09.250"}};
    EXPECT_EQ(test::CompareRows(expected, ReadRows(table, {"w"},
                                                   [](size_t, TField& f) {
                                                       return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz",
                                                                             f.AsDateTime());
                                                   })),
              "");
}

// Date formats of DestFields read date texts, meaning the same on every kind (nn the minutes) and
// on every ODBC data source, whose server would read a text by its own rules (PostgreSQL's
// DateStyle takes "04/03/2020" for April 3, MariaDB refuses "31/12/1999"); a text holding more or
// other than its format reads fails its row by name, and the row goes to the bad-row file while
// the others are written; the source's own dates are never read by a format.
class DateFormats : public ValueReadBack {};

TEST_P(DateFormats, ReadTextsOnly) {
    const TValueCase& c = GetParam();
    const std::string stamp = std::string(c.Kind.Service) == "MYSQL" ? "datetime(3)" : "timestamp";
    const std::string table = test::UniqueName("dfmt");
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("t") + " " + stamp + ", " + Q("d") + " date, " + Q("s") + " " + stamp + ")");
    const std::vector<std::vector<std::string>> rows = {
        {"1", "2020-01-02 05:06:07", "04/03/2020", "2021-02-03 04:05:06.789"},
        {"2", "2020-01-02 05:06:07", "31/12/1999 23:59", "2021-02-03 04:05:06.789"},
        {"3", "2020-01-02", "31/12/1999", "2021-12-01 00:00:00.000"},
        {"4", "2020-12-31 23:59:58", "31/12/1999", "1999-01-02 03:04:05.000"}};
    TWriteOptions options;
    options.DateColumns = {false, false, false, true};
    options.DateFormats = {{1, "yyyy-mm-dd hh:nn:ss"}, {2, "dd/mm/yyyy"}, {3, "yyyy-dd-mm"}};
    const test::TRunResult result = WriteRows(c, *Target, table, rows, options);
    EXPECT_EQ(result.CloseError, "");
    EXPECT_EQ(result.Errors, 2) << result.Messages;
    ExpectNamed(result,
                {"\"31/12/1999 23:59\" does not read by the date format \"dd/mm/yyyy\" of " + Column("d"),
                 "\"2020-01-02\" does not read by the date format \"yyyy-mm-dd hh:nn:ss\""});
    for (size_t failed : {1, 2}) {
        const std::vector<std::string>& row = rows[failed];
        TStringList values;
        for (const std::string& v : row) values.Add(v);
        EXPECT_TRUE(result.BadRowsText.find("row " + row[0]) != std::string::npos ||
                    result.BadRowsText.find(QuotedCommaList(values)) != std::string::npos)
            << row[0] << "\n"
            << result.BadRowsText;
    }
    std::map<int, std::string> expected = {{1, "2020-01-02 05:06:07.000|2020-03-04|2021-02-03 04:05:06.789"},
                                           {4, "2020-12-31 23:59:58.000|1999-12-31|1999-01-02 03:04:05.000"}};
    AddSeededRows(c, expected, {2, 3}, "-|-|-");
    const std::map<int, std::string> stored = ReadRows(table, {"t", "d", "s"}, [](size_t i, TField& f) {
        return FormatDateTime(i == 1 ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime());
    });
    EXPECT_EQ(test::CompareRows(expected, stored), "");
    // Every row is written or failed, none both.
    size_t written = 0;
    for (const auto& [id, text] : stored) written += text != "-|-|-";
    EXPECT_EQ(written + static_cast<size_t>(result.Errors), rows.size());
}

// A null or missing field into a binary column is NULL (not zero or no bytes), and so it is in
// PostgreSQL's uuid, json, jsonb, enum and array columns and MariaDB's JSON; their values go as
// they are. Where the source gives binary data (u), its mark tells the null, also in a
// fixed-length column (MariaDB's BINARY(16), Firebird's CHAR(16) CHARACTER SET OCTETS).
TEST_P(ValueReadBack, NullsAreNullInBinaryAndTypedColumns) {
    const TValueCase& c = GetParam();
    const std::string k = Kind();
    const std::string table = test::UniqueName("nbin");
    const std::string blob = k == "PostgreSQL" ? "bytea" : k == "InterBase" ? "blob sub_type binary" : "blob";
    const std::string uuid = k == "PostgreSQL"  ? "bytea"
                             : k == "MySQL"     ? "binary(16)"
                             : k == "InterBase" ? "char(16) character set octets"
                                                : "blob";
    const bool pg = k == "PostgreSQL";
    std::string extra;
    if (pg) {
        const std::string mood = test::UniqueName("mood");
        Target->Exec("create type " + Target->Schema + "." + mood + " as enum ('sad', 'ok')");
        extra = ", uu uuid, j json, jb jsonb, e " + Target->Schema + "." + mood + ", a integer[]";
    }
    // MariaDB's JSON (a LONGTEXT with a json_valid check, which refuses an empty text).
    const bool maria = k == "MySQL";
    if (maria) extra = ", " + Q("j") + " json";
    Target->Exec("create table " + Target->Table(table) + " (" + Q("id") + " integer not null primary key, " +
                 Q("b") + " " + blob + ", " + Q("u") + " " + uuid + extra + ")");
    std::vector<std::vector<std::string>> rows = {{"1", "", ""},
                                                  {"2", "ab", "00112233445566778899aabbccddeeff"},
                                                  {"3", "", "ffeeddccbbaa99887766554433221100"}};
    if (pg) {
        rows[0].insert(rows[0].end(), {"", "", "", "", ""});
        rows[2].insert(rows[2].end(), {"", "", "", "", ""});
        rows[1].insert(rows[1].end(),
                       {"00112233-4455-6677-8899-aabbccddeeff", "{\"a\": 1}", "{\"a\": 1}", "ok", "{1,2}"});
    }
    if (maria) {
        rows[0].push_back("");
        rows[1].push_back("{\"a\": 1}");
        rows[2].push_back("");
    }
    TWriteOptions options;
    options.NullAsText = false;
    options.BinaryColumns = {false, false, true, false, false, false, false, false};
    options.BinaryColumns.resize(rows[0].size());
    // Every empty value is a null of the source.
    for (const std::vector<std::string>& row : rows) {
        options.Nulls.emplace_back(row.size());
        for (size_t i = 1; i < row.size(); ++i) options.Nulls.back()[i] = row[i].empty();
    }
    const test::TRunResult result = WriteRows(c, *Target, table, rows, options);
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    std::map<int, std::string> expected = {
        {1, "-|-"}, {2, "6162|00112233445566778899AABBCCDDEEFF"}, {3, "-|FFEEDDCCBBAA99887766554433221100"}};
    std::vector<const char*> columns = {"b", "u"};
    if (pg) {
        expected[1] += "|-|-|-|-|-";
        expected[3] += "|-|-|-|-|-";
        expected[2] += "|00112233-4455-6677-8899-aabbccddeeff|{\"a\": 1}|{\"a\": 1}|ok|{1,2}";
        columns.insert(columns.end(), {"uu", "j", "jb", "e", "a"});
    }
    if (maria) {
        expected[1] += "|-";
        expected[2] += "|{\"a\": 1}";
        expected[3] += "|-";
        columns.push_back("j");
    }
    EXPECT_EQ(test::CompareRows(expected, ReadRows(table, columns,
                                                   [](size_t i, TField& f) {
                                                       return i < 2 ? TextToHex(f.AsBytes()) : f.AsString();
                                                   })),
              "");
}

// A null or missing field of binary data (the source's mark) is NULL in every binary column, and
// binary data of no bytes an empty value: no bytes where the column's length varies, and in a
// fixed-length column what its server makes of an empty value, zero bytes to its length
// (MariaDB's BINARY(16), Firebird's CHAR(16) CHARACTER SET OCTETS). So it is in the rows that a
// failed group of rows writes again one by one: the last row breaks the table's check (the
// script, which would stop at it, goes without it). Every write method: the literal rows too, which
// no kind chooses for a table with a binary LOB column.
class BinaryNulls : public ValueReadBack {};

TEST_P(BinaryNulls, AreNullAndNoBytesAreEmpty) {
    const TValueCase& c = GetParam();
    const std::vector<test::TBinaryColumn> columns = test::BinaryColumnsOf(c.Kind);
    const std::string table = test::UniqueName("binnull");
    std::string list = Q("id") + " integer not null primary key";
    for (const test::TBinaryColumn& column : columns) list += ", " + Q(column.Name) + " " + column.Type;
    Target->Exec("create table " + Target->Table(table) + " (" + list + ", " + Q("c") + " integer check (" +
                 Q("c") + " < 10))");
    // Per row: each binary column's value (nullptr: a null of the source), then c.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{nullptr, nullptr, nullptr}, "1"}, {{"", "", ""}, "2"},           {{"00ff", "00ff", "00ff"}, "3"},
        {{"", nullptr, ""}, "4"},           {{nullptr, "", nullptr}, "5"}, {{"ab", nullptr, ""}, "99"},
    };
    const size_t rowCount = c.Script ? cases.size() - 1 : cases.size();
    std::vector<std::vector<std::string>> rows;
    TWriteOptions options;
    options.BinaryColumns.assign(columns.size() + 2, true);
    options.BinaryColumns.front() = options.BinaryColumns.back() = false;
    std::map<int, std::string> expected;
    for (size_t r = 0; r < rowCount; ++r) {
        const int id = static_cast<int>(r + 1);
        std::vector<std::string> row = {IntToStr(id)};
        std::vector<bool> nulls = {false};
        std::string read;
        for (size_t i = 0; i < columns.size(); ++i) {
            const char* value = cases[r].first[i];
            row.push_back(value ? value : "");
            nulls.push_back(!value);
            read += test::BinaryReadBack(columns[i], value) + "|";
        }
        row.push_back(cases[r].second);
        nulls.push_back(false);
        rows.push_back(row);
        options.Nulls.push_back(nulls);
        if (r + 1 < cases.size()) expected[id] = read + cases[r].second;
    }
    const test::TRunResult result = WriteRows(c, *Target, table, rows, options);
    EXPECT_EQ(result.Errors, c.Script ? 0 : 1) << result.Messages;
    EXPECT_EQ(result.CloseError, "");
    std::string seeded;
    for (size_t i = 0; i <= columns.size(); ++i) seeded += i ? "|-" : "-";
    AddSeededRows(c, expected, {static_cast<int>(cases.size())}, seeded);
    if (c.Script) expected.erase(static_cast<int>(cases.size()));
    std::vector<const char*> names;
    for (const test::TBinaryColumn& column : columns) names.push_back(column.Name);
    names.push_back("c");
    EXPECT_EQ(test::CompareRows(expected, ReadRows(table, names,
                                                   [&](size_t i, TField& f) {
                                                       return i < columns.size() ? TextToHex(f.AsBytes())
                                                                                 : f.AsString();
                                                   })),
              "");
}

std::vector<TValueCase> FourKindCases() {
    std::vector<TValueCase> cases;
    for (const TValueCase& c : ValueCases())
        if (!*c.Kind.Dsn) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FourKinds, ValueReadBack, ::testing::ValuesIn(FourKindCases()), ValueCaseName);

std::vector<TValueCase> DateFormatCases() {
    std::vector<TValueCase> cases = FourKindCases();
    AddOdbcCases(cases, {test::kOdbcPostgres, test::kOdbcMariadb, test::kOdbcSqlite,
                         test::kOdbcPostgresDefault, test::kOdbcMariadbDefault});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, DateFormats, ::testing::ValuesIn(DateFormatCases()), ValueCaseName);

std::vector<TValueCase> BinaryCases() {
    std::vector<TValueCase> cases = FourKindCases();
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird})
        cases.push_back({kind, "Append", "values_array"});
    for (const TValueCase& c : ValueCases())
        if (*c.Kind.Dsn) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(FourKinds, BinaryNulls, ::testing::ValuesIn(BinaryCases()), ValueCaseName);

// A MongoDB date is an instant, written as its UTC text. Into a zoned column (PostgreSQL's
// timestamptz in a database whose time zone is Asia/Tokyo, MariaDB's TIMESTAMP on a server whose
// time zone is +05:00) it is the same instant, and a column without a zone (timestamp, DATETIME)
// gets the UTC wall time; the connection reads both back as UTC texts. So it is through the ODBC
// drivers of both servers, from data sources whose sessions start in the zone UTC-3:30, as those
// of a server in that zone do. A script sets its session to UTC itself: it is run here in a
// session of the server's zone.
class ZonedDates : public ValueReadBack {
protected:
    bool Pg() const { return std::string(GetParam().Kind.Service) == "PG"; }
    void SetUp() override {
        ValueReadBack::SetUp();
        if (IsSkipped()) return;
        if (*GetParam().Kind.Dsn) {
            ServerZoneSql = Pg() ? "set time zone 'America/St_Johns'" : "set time_zone = '-03:30'";
        } else if (Kind() == "PostgreSQL") {
            Database = test::UniqueName("qx_tz");
            Target->Exec("create database " + Database);
            Target->Exec("alter database " + Database + " set timezone to 'Asia/Tokyo'");
            Reconnect(Database);
            Target->Exec("create schema " + Target->Schema);
            ServerZoneSql = "set time zone 'Asia/Tokyo'";
        } else {
            // The server's default zone changes only while the connection is made (a session keeps
            // the zone it started with), so that other tests on the server see it for as short a
            // time as may be.
            {
                const test::TMysqlGlobalSettings zone(
                    std::vector<std::pair<std::string, std::string>>{{"time_zone", "'+05:00'"}});
                Reconnect(Target->Connection.Database);
            }
            ServerZoneSql = "set time_zone = '+05:00'";
        }
    }
    void TearDown() override {
        try {
            if (!Database.empty()) {
                Reconnect(test::ServiceVar("PG", "DATABASE"));
                Target->Exec("drop database " + Database);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "clean-up: " << e.what();
        }
    }
    void Reconnect(const std::string& database) {
        Target->Connection.Disconnect();
        Target->Connection.Database = database;
        Target->Connection.Connect();
    }
    std::string Database, ServerZoneSql;
};

TEST_P(ZonedDates, KeepTheirInstant) {
    const TValueCase& c = GetParam();
    const bool pg = Pg();
    const std::string table = test::UniqueName("zoned");
    Target->Exec("create table " + Target->Table(table) + " (id integer not null primary key, z " +
                 (pg ? "timestamptz" : "timestamp(3) null") + ", w " + (pg ? "timestamp" : "datetime(3)") +
                 ")");
    const std::vector<std::string> texts = {"2024-05-06 07:08:09.456", "1999-12-31 23:59:59.999",
                                            "2038-01-19 03:14:07.000"};
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < texts.size(); ++i)
        rows.push_back({IntToStr(static_cast<int>(i + 1)), texts[i], texts[i]});
    rows.push_back({"4", "", ""});
    if (c.Script) Target->Exec(ServerZoneSql);
    const test::TRunResult result = WriteRows(c, *Target, table, rows, TWriteOptions());
    EXPECT_EQ(result.Errors, 0) << result.Messages;
    EXPECT_EQ(result.CloseError, "");

    // The instant as seconds since 1970 (the server's own count, whatever the session's zone),
    // then both columns as the connection reads them.
    std::map<int, std::string> expected = {{4, "-|-|-"}};
    for (size_t i = 0; i < texts.size(); ++i) {
        TDateTime instant = 0;
        ASSERT_TRUE(TryIsoStrToDateTime(texts[i], instant));
        char epoch[32];
        std::snprintf(epoch, sizeof epoch, "%.3f", DateTimeToUnix(instant));
        expected[static_cast<int>(i + 1)] = std::string(epoch) + "|" + texts[i] + "|" + texts[i];
    }
    TUniQuery query(&Target->Connection);
    query.SetSQL(std::string("select id, ") + (pg ? "extract(epoch from z)" : "unix_timestamp(z)") +
                 ", z, w from " + Target->Table(table));
    query.Open();
    std::map<int, std::string> actual;
    for (; !query.Eof(); query.Next()) {
        auto field = [&](size_t i) -> std::string {
            TField& f = query.Fields()[i];
            if (f.IsNull()) return "-";
            if (i > 1) return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime());
            char epoch[32];
            std::snprintf(epoch, sizeof epoch, "%.3f", f.AsFloat());
            return epoch;
        };
        actual[query.Fields()[0].AsInteger()] = field(1) + "|" + field(2) + "|" + field(3);
    }
    EXPECT_EQ(test::CompareRows(expected, actual), "");
}

std::vector<TValueCase> ZonedCases() {
    std::vector<TValueCase> cases;
    for (const TValueCase& c : FourKindCases()) {
        const std::string kind = c.Kind.DBType;
        if (kind == "PostgreSQL" || kind == "MySQL") cases.push_back(c);
    }
    AddOdbcCases(cases, {test::kOdbcPostgresZoned, test::kOdbcMariadbZoned});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Servers, ZonedDates, ::testing::ValuesIn(ZonedCases()), ValueCaseName);

// What each column holds by the type its table declares, on each kind's server, through every
// write method and the SQL script run on the server: every cell (a value into one column of its
// own row) reads back equal (the server's own text of it) or fails its row by name, the value and
// the reason in the run's messages; the written rows and the failed ones add up to the rows
// given. The column types are those users make: texts of a length, decimals of a scale (a
// negative one too), money, integers of every width, doubles with digits, date-times that keep
// whole seconds; and the number notations that no number format gives.
struct TCapacityTable;
class ColumnCapacities : public ValueReadBack {
protected:
    void ExpectCapacityCells(const TValueCase& c, const TCapacityTable& t);
};

// A column of the capacity table: its name, its declared type, and the expression that reads it
// as the server's text ("%" for the quoted column; SQLite's values are read with their storage
// class, "real 1.5", a double by its shortest digits, which keep a negative zero's sign).
struct TCapacityColumn {
    const char* Name;
    std::string Type;
    const char* Read;
};

// A value into a column of its own row: what the server's text of it is, or (nullopt) a refusal
// whose message holds Says.
struct TCapacityCell {
    const char* Column;
    std::string Value;
    std::optional<std::string> Back;
    std::string Says;
};

struct TCapacityTable {
    std::vector<TCapacityColumn> Columns;
    std::vector<TCapacityCell> Cells;
    std::vector<bool> NumberColumns;  // per column (after id): the source gives numbers there
    std::string Options;              // after the column list of its create table ("strict")
};

std::string TwoByteLetters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "\xc3\xa9";  // é
    return s;
}

const std::nullopt_t kRefused = std::nullopt;

// The cells of the notations no number format gives, into integer column i: none lands.
void AddNotationCells(std::vector<TCapacityCell>& cells, const char* column) {
    for (const char* v : {"0x1F", "(5)", "5%", "$(3)"})
        cells.push_back({column, v, kRefused, "\"" + std::string(v) + "\" is not a valid number"});
}

// The table of the server behind the case's kind (an ODBC kind's: its data source's server). The
// texts read back are the server's own casts, as its own client shows them; our MariaDB stands
// for MySQL, and Firebird for InterBase.
std::vector<TCapacityTable> CapacityTablesOf(const TValueCase& c) {
    const std::string service = c.Kind.Service;
    const bool odbc = *c.Kind.Dsn != '\0';
    std::vector<TCapacityTable> tables(1);
    TCapacityTable& t = tables[0];
    if (service == "PG") {
        t.Columns = {{"v", "varchar(3)", "cast(% as text)"},
                     {"n", "numeric(5,-2)", "cast(% as text)"},
                     {"m", "money", "cast(cast(% as numeric) as text)"},
                     {"ts", "timestamp(0)", "cast(% as text)"},
                     {"i", "integer", "cast(% as text)"},
                     {"s", "smallint", "cast(% as text)"},
                     {"d", "double precision", "cast(% as text)"},
                     {"nn", "numeric(10,2)", "cast(% as text)"},
                     {"r", "real", "cast(% as text)"},
                     {"nf", "numeric(10,2)", "cast(% as text)"},
                     {"ni", "integer", "cast(% as text)"},
                     {"bo", "boolean", "cast(% as text)"},
                     {"u", "uuid", "cast(% as text)"},
                     {"j", "jsonb", "cast(% as text)"},
                     {"tm", "time", "cast(% as text)"}};
        t.Cells = {{"v", "abc", "abc", ""},
                   {"v", "abc ", kRefused, "\"abc \" has 4 characters"},
                   {"v", "abc\t", kRefused, "\"abc\t\" has 4 characters"},
                   {"v", "abc\n", kRefused, "\"abc\n\" has 4 characters"},
                   {"n", "12300", "12300", ""},
                   {"n", "12345", kRefused, "\"12345\" has digits below 100"},
                   {"m", "0.12", "0.12", ""},
                   {"m", "0.125", kRefused, "\"0.125\" has more digits after the point"},
                   {"ts", "1999-12-31 23:59:59", "1999-12-31 23:59:59", ""},
                   {"ts", "1999-12-31 23:59:59.999", kRefused,
                    "\"1999-12-31 23:59:59.999\" has a fraction of a second"},
                   {"i", "0E-6176", "0", ""},
                   {"i", "1E-6176", kRefused, "\"1E-6176\" has a fraction"},
                   {"s", "-32768", "-32768", ""},
                   {"s", "32768", kRefused, "\"32768\" is beyond the range"},
                   {"d", "-2.5", "-2.5", ""},
                   {"d", "12.5%", kRefused, "\"12.5%\" is not a valid number"},
                   {"d", "(1,234.5)", kRefused, "\"(1,234.5)\" is not a valid number"},
                   {"nn", "0E-6176", "0.00", ""},
                   {"nn", "1E-6176", kRefused, "\"1E-6176\" has more digits after the point"},
                   // Each floating-point type holds the numbers of its own bits, exactly.
                   {"d", "9007199254740993", kRefused, "it would read back as 9007199254740992"},
                   {"r", "0.125", "0.125", ""},
                   {"r", "16777217", kRefused, "it would read back as 16777216"},
                   {"r", "1.7976931348623157e+308", kRefused, "is beyond the range of column r"},
                   // NaN where the type has it: a decimal of declared digits has no infinity, an
                   // integer neither.
                   {"nf", "NaN", "NaN", ""},
                   {"nf", "Infinity", kRefused, "\"Infinity\" is not a finite number"},
                   {"ni", "NaN", kRefused, "\"NaN\" is not a finite number"},
                   // A Boolean of a number is 0 or 1; a UUID, JSON and a time of day are valid
                   // texts of their types.
                   {"bo", "1", "true", ""},
                   {"bo", "2", kRefused, "\"2\" is not a valid Boolean (column bo)"},
                   {"u", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", ""},
                   {"u", "nope", kRefused, "\"nope\" is no UUID, which column u (uuid) holds"},
                   {"j", "{\"a\": 1}", "{\"a\": 1}", ""},
                   {"j", "not json", kRefused, "\"not json\" is no JSON text, which column j (jsonb) holds"},
                   {"tm", "24:00:00", "24:00:00", ""},
                   {"tm", "25:00:00", kRefused, "\"25:00:00\" names no time of day that exists"}};
        AddNotationCells(t.Cells, "i");
        // PostgreSQL's text without letter case: an empty text is a text.
        t.Columns.push_back({"ct", "citext", "cast(% as text)"});
        t.Cells.push_back({"ct", "", "", ""});
        t.Cells.push_back({"ct", "Abc", "Abc", ""});
        // The bulk load reads a time as a date-time's time of day, which has no 24:00:00: that
        // value fails there by its text.
        if (std::string(c.Forced) == "loader")
            for (TCapacityCell& cell : t.Cells)
                if (cell.Value == "24:00:00") {
                    cell.Back = kRefused;
                    cell.Says = "\"24:00:00\" is not a valid date and time";
                }
    } else if (service == "MYSQL") {
        t.Columns = {{"v", "varchar(3)", "cast(% as char)"},
                     {"tt", "tinytext", "cast(% as char)"},
                     {"b", "tinyint(1)", "cast(% as char)"},
                     {"d", "double(10,2)", "cast(% as char)"},
                     {"f", "float(7,2)", "cast(% as char)"},
                     {"dt", "datetime", "cast(% as char)"},
                     {"tm", "time", "cast(% as char)"},
                     {"i", "int", "cast(% as char)"},
                     {"dc", "decimal(10,2)", "cast(% as char)"},
                     {"bi", "bit(2)", "cast(% + 0 as char)"},
                     {"b8", "bit(8)", "cast(% + 0 as char)"},
                     {"b64", "bit(64)", "cast(% + 0 as char)"},
                     {"e", "enum('a','B')", "cast(% as char)"},
                     {"st", "set('a','b')", "cast(% as char)"},
                     {"ts", "timestamp null", "cast(% as char)"},
                     {"dd", "double", "cast(% as char)"},
                     {"j", "json", "cast(% as char)"}};
        t.Cells = {
            {"v", "abc", "abc", ""},
            {"v", "abc ", kRefused, "\"abc \" has 4 characters"},
            {"tt", std::string(255, 'x'), std::string(255, 'x'), ""},
            {"tt", TwoByteLetters(128), kRefused, "has 256 bytes"},
            {"b", "7", "7", ""},
            {"b", "-1", "-1", ""},
            {"b", "100", "100", ""},
            {"b", "128", kRefused, "\"128\" is beyond the range"},
            {"d", "12345678.91", "12345678.91", ""},
            {"d", "1.234", kRefused, "\"1.234\" has more digits after the point"},
            {"f", "12345.67", "12345.67", ""},
            {"f", "0.125", kRefused, "\"0.125\" has more digits after the point"},
            {"dt", "1999-12-31 23:59:59", "1999-12-31 23:59:59", ""},
            {"dt", "1999-12-31 23:59:59.999", kRefused,
             "\"1999-12-31 23:59:59.999\" has a fraction of a second"},
            {"tm", "13:14:15", "13:14:15", ""},
            {"tm", "13:14:15.5", kRefused, "\"13:14:15.5\" has a fraction of a second"},
            {"i", "0E-6176", "0", ""},
            {"i", "1E-6176", kRefused, "\"1E-6176\" has a fraction"},
            {"dc", "1234.5", "1234.50", ""},
            {"dc", "(1,234.5)", kRefused, "\"(1,234.5)\" is not a valid number"},
            {"dc", "1E-6176", kRefused, "\"1E-6176\" has more digits after the point"},
            // A TIME is a span of time, beyond a day too; a BIT(n) holds the numbers of n
            // bits (never the bytes of their digits); an ENUM one of its members exactly,
            // a SET its members once each, in its order.
            {"tm", "25:00:00", "25:00:00", ""},
            {"tm", "-01:30:00", "-01:30:00", ""},
            {"bi", "3", "3", ""},
            {"b8", "3", "3", ""},
            {"b8", "255", "255", ""},
            {"b8", "3.0", "3", ""},
            {"b64", "18446744073709551615", "18446744073709551615", ""},
            {"b64", "9223372036854775808", "9223372036854775808", ""},
            {"bi", "4", kRefused, "\"4\" is beyond the range of column bi (bit(2)), 0 to 3"},
            {"e", "B", "B", ""},
            {"e", "b", kRefused, "\"b\" is none of the members of column e: \"a\", \"B\""},
            {"st", "a,b", "a,b", ""},
            {"st", "b,a", kRefused, "\"b,a\" gives members of column st more than once or in another order"},
            {"st", "a,c", kRefused, "holds \"c\", none of the members of column st"},
            // A TIMESTAMP holds the seconds from 1970 its server counts.
            {"ts", "2024-01-02 03:04:05", "2024-01-02 03:04:05", ""},
            {"ts", "1800-01-01 00:00:00", kRefused, "is outside the range of column ts (timestamp)"},
            {"dd", "0.1", "0.1", ""},
            {"dd", "9007199254740993", kRefused, "it would read back as 9007199254740992"},
            {"j", "{\"a\": 1}", "{\"a\": 1}", ""},
            {"j", "not json", kRefused, "\"not json\" is no JSON text, which column j"}};
        AddNotationCells(t.Cells, "i");
    } else if (service == "FB") {
        t.Columns = {{"c", "char(5) character set utf8", "cast(% as varchar(20) character set utf8)"},
                     {"v", "varchar(3)", "%"},
                     {"i", "integer", "cast(% as varchar(30))"},
                     {"bi", "bigint", "cast(% as varchar(30))"},
                     {"n", "numeric(9,2)", "cast(% as varchar(30))"},
                     {"fl", "float", "cast(% as varchar(30))"},
                     {"bo", "boolean", "cast(% as varchar(30))"},
                     {"tm", "time", "cast(% as varchar(30))"}};
        t.Cells = {{"c", TwoByteLetters(5), TwoByteLetters(5), ""},
                   {"c", "123456", kRefused, "\"123456\" has 6 characters"},
                   {"v", "abc\n", kRefused, "\"abc\n\" has 4 characters"},
                   {"i", "0E-6176", "0", ""},
                   {"bi", "0E-6176", "0", ""},
                   {"i", "1E-6176", kRefused, "\"1E-6176\" has a fraction"},
                   {"n", "1.5", "1.50", ""},
                   {"n", "1.234", kRefused, "\"1.234\" has more digits after the point"},
                   // FLOAT is single precision; a Boolean of a number is 0 or 1; a TIME a time
                   // of day.
                   {"fl", "0.125", "0.12500000", ""},
                   {"fl", "3.141592653589793", kRefused, "it would read back as 3.1415927"},
                   {"bo", "1", "TRUE", ""},
                   {"bo", "2", kRefused, "\"2\" is not a valid Boolean (column BO)"},
                   {"tm", "13:14:15", "13:14:15.0000", ""},
                   {"tm", "25:00:00", kRefused, "\"25:00:00\" names no time of day that exists"}};
        AddNotationCells(t.Cells, "i");
    } else {
        // SQLite holds any value in any column; a column without a type takes a field of doubles
        // as doubles, its negative zero and infinities too, and refuses a NaN, which it would
        // store as NULL.
        t.Columns = {{"a", "", "%"}, {"v", "varchar(3)", "%"}, {"i", "integer", "%"}};
        t.NumberColumns = {false, true, false, false};
        t.Cells = {{"a", "1.5", "real 1.5", ""},
                   {"a", "-0", "real -0", ""},
                   {"a", "INF", "real inf", ""},
                   {"a", "-INF", "real -inf", ""},
                   {"a", "NaN", kRefused, "\"NaN\" is not a finite number"},
                   {"v", "abcdef", "text abcdef", ""},
                   {"i", "0E-6176", "integer 0", ""}};
        AddNotationCells(t.Cells, "i");
        // A STRICT table holds each column's own type alone: an INTEGER a whole number of 64
        // bits, a REAL a double, a TEXT the text as it is. The ODBC dialect asks no table whether
        // it is strict, and leaves its values to the server.
        if (!odbc) {
            TCapacityTable strict;
            strict.Options = " strict";
            strict.Columns = {{"si", "integer", "%"}, {"sr", "real", "%"}, {"st", "text", "%"}};
            strict.Cells = {
                {"si", "5.0", "integer 5", ""},
                {"si", "5.5", kRefused, "\"5.5\" has a fraction, which column si (integer) cannot hold"},
                {"si", "1e19", kRefused, "\"1e19\" is beyond the range of column si"},
                {"sr", "1.5", "real 1.5", ""},
                {"sr", "9007199254740993", kRefused, "it would read back as 9007199254740992"},
                {"st", "007", "text 007", ""}};
            tables.push_back(strict);
        }
    }
    return tables;
}

// Writes each cell of the table into a table of its columns, and reads them back.
void ColumnCapacities::ExpectCapacityCells(const TValueCase& c, const TCapacityTable& t) {
    const std::string table = test::UniqueName("cap");
    std::string list = Q("id") + " integer not null primary key";
    for (const TCapacityColumn& col : t.Columns)
        list += ", " + Q(col.Name) + (col.Type == "citext" ? " public.citext" : " " + col.Type);
    Target->Exec("create table " + Target->Table(table) + " (" + list + ")" + t.Options);
    // Row i + 1 holds cell i's value in its column, the other columns empty.
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < t.Cells.size(); ++i) {
        std::vector<std::string> row = {IntToStr(static_cast<int>(i + 1))};
        for (const TCapacityColumn& col : t.Columns)
            row.push_back(col.Name == std::string(t.Cells[i].Column) ? t.Cells[i].Value : "");
        rows.push_back(row);
    }
    TWriteOptions options;
    options.NullAsText = false;
    options.NumberColumns = t.NumberColumns;
    const test::TRunResult result = WriteRows(c, *Target, table, rows, options);
    EXPECT_EQ(result.CloseError, "");
    // Each cell's column read back as the server's text, "-" for NULL.
    const bool sqlite = Kind() == "SQLite";
    std::string select = Q("id");
    for (const TCapacityColumn& col : t.Columns) {
        select += ", " + ReplaceAll(col.Read, "%", Q(col.Name));
        if (sqlite) select += ", typeof(" + Q(col.Name) + ")";
    }
    const size_t stride = sqlite ? 2 : 1;
    TUniQuery query(&Target->Connection);
    query.SetSQL("select " + select + " from " + Target->Table(table));
    query.Open();
    std::map<int, std::string> actual;
    for (; !query.Eof(); query.Next()) {
        const int id = query.Fields()[0].AsInteger();
        if (id < 1 || static_cast<size_t>(id) > t.Cells.size()) continue;
        const TCapacityCell& cell = t.Cells[static_cast<size_t>(id - 1)];
        for (size_t k = 0; k < t.Columns.size(); ++k) {
            if (t.Columns[k].Name != std::string(cell.Column)) continue;
            TField& f = query.Fields()[k * stride + 1];
            if (f.IsNull()) {
                actual[id] = "-";
            } else if (sqlite) {
                const std::string type = query.Fields()[k * stride + 2].AsString();
                actual[id] = type + " " + (type == "real" ? Shortest(f.AsFloat()) : f.AsString());
            } else {
                actual[id] = f.AsString();
            }
        }
    }
    std::map<int, std::string> expected;
    std::vector<int> failed;
    for (size_t i = 0; i < t.Cells.size(); ++i) {
        const TCapacityCell& cell = t.Cells[i];
        const int id = static_cast<int>(i + 1);
        if (cell.Back) {
            expected[id] = *cell.Back;
            continue;
        }
        failed.push_back(id);
        EXPECT_NE(result.Messages.find(cell.Says), std::string::npos)
            << cell.Column << " " << cell.Value << "\n"
            << result.Messages;
    }
    AddSeededRows(c, expected, failed, "-");
    EXPECT_EQ(result.Errors, static_cast<int64_t>(failed.size())) << result.Messages;
    EXPECT_EQ(test::CompareRows(expected, actual), "");
    // Every row is written or failed, none both (Update and Upsert find the seeded rows).
    const std::string loadType = c.LoadType;
    if (loadType == "Append" || loadType == "Replace") {
        EXPECT_EQ(static_cast<int64_t>(actual.size()) + result.Errors, static_cast<int64_t>(rows.size()));
    }
}

TEST_P(ColumnCapacities, EachCellReadsBackEqualOrFailsWithItsReason) {
    const TValueCase& c = GetParam();
    if (std::string(c.Kind.Service) == "PG") {
        // An extension is the database's, one for all its schemas; made once, by whichever test
        // comes first.
        try {
            Target->Exec("create extension if not exists citext schema public");
        } catch (const Exception&) {
            Target->Exec("create extension if not exists citext schema public");
        }
    }
    for (const TCapacityTable& t : CapacityTablesOf(c)) {
        SCOPED_TRACE(t.Columns[0].Name);
        ExpectCapacityCells(c, t);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ColumnCapacities, ::testing::ValuesIn(ValueCases()), ValueCaseName);

}  // namespace
}  // namespace quorlix
