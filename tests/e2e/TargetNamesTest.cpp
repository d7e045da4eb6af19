// End-to-end: names the targets fold, cut or cannot hold. A collections-to-tables session makes its
// tables and columns under names that fit the target, says which names changed, and finds them
// again on every later run; destination fields find their columns the way the target folds names,
// and each column is written as the table spells it. Every stored value is read back.
#include <gtest/gtest.h>

#include <optional>

#include "E2EEnv.h"
#include "QxFileReadBack.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"

namespace quorlix::test {
namespace {

// The position of the kind in kTargetKinds: SQLite, PostgreSQL, MySQL, InterBase.
size_t KindIndex(const std::string& kind) {
    for (size_t i = 0; i < std::size(kTargetKinds); ++i)
        if (kind == kTargetKinds[i].DBType) return i;
    return 0;
}

class TargetNames : public TTargetRunTest {
protected:
    std::string Kind() const { return GetParam().DBType; }

    std::string Quoted(const std::string& name) const { return Target->Quoted(name); }
    std::string QuotedTable(const std::string& name) const { return Target->QuotedTable(name); }
    std::vector<std::string> Tables() { return Target->Tables(); }
    std::vector<std::string> Columns(const std::string& table) { return Target->Columns(table); }
    // The longest name the target takes, and the length of a name as it counts it.
    size_t Limit() const {
        const size_t limits[] = {255, 63, 64, 31};  // our Firebird 3 counts 31 bytes
        return limits[KindIndex(Kind())];
    }
    size_t Length(const std::string& name) const {
        return Kind() == "MySQL" ? Utf8CharCount(name) : name.size();
    }
    TRunResult RunSession(const TKeys& keys, const std::string& name) {
        return RunSessionFile(keys, *Mongo, *Target, name);
    }
};

const std::string kLongName = "nightly_orders_of_the_northern_and_western_regions_with_their_returns";

// Each collection's table is made under the name the target gives it (folded, cut, a character
// it cannot hold replaced), the log says so, and the two later runs append to that same table.
TEST_P(TargetNames, CollectionsFindTheTablesMadeForThemOnEveryRun) {
    ASSERT_GT(kLongName.size(), 64u);
    struct TCase {
        std::string Collection;
        std::string Table[4];  // by KindIndex
    };
    const std::string longUpper = UpperCase(kLongName.substr(0, 31));
    const TCase cases[] = {
        {"orderItems", {"orderItems", "orderitems", "orderitems", "ORDERITEMS"}},
        {"My Coll", {"My_Coll", "my_coll", "my_coll", "MY_COLL"}},
        {kLongName, {kLongName, kLongName.substr(0, 63), kLongName.substr(0, 64), longUpper}},
        {"caf\xC3\xA9\xF0\x9F\x98\x80",
         {"caf\xC3\xA9\xF0\x9F\x98\x80", "caf\xC3\xA9\xF0\x9F\x98\x80", "caf\xC3\xA9_", "CAF\xC3\xA9_"}},
    };
    std::string collections, maps;
    std::vector<std::string> expected;
    for (const TCase& c : cases) {
        Mongo->Insert(c.Collection, {R"({"code": "c1", "qty": 1})", R"({"code": "c2", "qty": 2})"});
        collections += (collections.empty() ? "" : ",") + std::string("\"") + c.Collection + "\"";
        maps += (maps.empty() ? "" : "|") + std::string("-1;") + c.Collection + ";" + c.Collection;
        expected.push_back(c.Table[KindIndex(Kind())]);
    }
    std::sort(expected.begin(), expected.end());
    const TKeys keys = SetToTablesKeys(*Target, collections, maps);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        const TRunResult r = RunSession(keys, "names" + IntToStr(run) + ".ula");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("Succeeded 4 collections"), std::string::npos) << r.Log;
        ASSERT_EQ(Tables(), expected) << r.Log;
        for (const TCase& c : cases) {
            const std::string table = c.Table[KindIndex(Kind())];
            SCOPED_TRACE(table);
            EXPECT_LE(Length(table), Limit());
            EXPECT_EQ(Target->Rows("select count(*) from " + QuotedTable(table)),
                      (TTextRows{{IntToStr(2 * run)}}));
            const std::string note = "the table \"" + c.Collection + "\" is \"" + table + "\"";
            EXPECT_EQ(CountOf(r.Log, note), run == 1 && table != c.Collection ? 1u : 0u) << r.Log;
        }
    }
    const std::string table = cases[0].Table[KindIndex(Kind())];
    EXPECT_TRUE(SameRows(Target->Rows("select " + Target->Name("code") + ", " + Target->Name("qty") +
                                      " from " + QuotedTable(table)),
                         {{"c1", "1"}, {"c2", "2"}, {"c1", "1"}, {"c2", "2"}, {"c1", "1"}, {"c2", "2"}}));
}

// Field names over the target's limit are cut, a character it cannot hold is replaced, and names
// that become equal are kept apart; each value lands in its own column, the log names the
// columns whose names changed, and a second run finds the same columns.
TEST_P(TargetNames, CreatedColumnsFitTheTarget) {
    const std::string longA = kLongName + "_a", longB = kLongName + "_b";
    const std::string emoji = "\xC3\xA9moji\xF0\x9F\x98\x80";  // émoji😀
    const std::string plain = "\xC3\xA9moji_";
    const auto doc = [&](int i) {
        const std::string n = IntToStr(i);
        return "{\"code\": \"c" + n + "\", \"" + longA + "\": \"A" + n + "\", \"" + longB + "\": \"B" + n +
               "\", \"" + emoji + "\": \"E" + n + "\", \"" + plain + "\": \"P" + n + "\"}";
    };
    Mongo->Insert("wide", {doc(1), doc(2)});
    const TKeys keys = SetToTablesKeys(*Target, "wide", "-1;wide;wide");
    const TRunResult r = RunSession(keys, "columns.ula");
    ASSERT_EQ(r.Status, 0) << r.Log;
    const std::string table = Target->Name("wide");
    const std::vector<std::string> columns = Columns(table);
    ASSERT_EQ(columns.size(), 5u) << r.Log;
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_LE(Length(columns[i]), Limit()) << columns[i];
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(SameText(columns[i], columns[j])) << columns[i];
    }
    // A cut name is named in the log with the column it became.
    if (Length(longA) > Limit()) {
        EXPECT_NE(r.Log.find("the field \"" + longA + "\" is the column \"" + columns[1] + "\""),
                  std::string::npos)
            << r.Log;
    }
    if (Kind() == "MySQL" || Kind() == "InterBase") {
        EXPECT_NE(r.Log.find("the field \"" + emoji + "\" is the column \"" + columns[3] + "\""),
                  std::string::npos)
            << r.Log;
    }
    const TTextRows once = {{"c1", "A1", "B1", "E1", "P1"}, {"c2", "A2", "B2", "E2", "P2"}};
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + Quoted(c);
    EXPECT_TRUE(SameRows(Target->Rows("select " + list + " from " + QuotedTable(table)), once)) << r.Log;

    const TRunResult again = RunSession(keys, "again.ula");
    ASSERT_EQ(again.Status, 0) << again.Log;
    EXPECT_EQ(again.Log.find("has no column for the fields"), std::string::npos) << again.Log;
    TTextRows twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_TRUE(SameRows(Target->Rows("select " + list + " from " + QuotedTable(table)), twice)) << again.Log;
}

// MongoDB names are case-sensitive: two collections whose names differ in letter case are two
// items, each read from its own collection into its own table.
TEST_P(TargetNames, CollectionsDifferingInLetterCaseAreEachReadOnce) {
    Mongo->Insert("Mixed", {R"({"code": "M1", "qty": 1})", R"({"code": "M2", "qty": 2})"});
    Mongo->Insert("mixed", {R"({"code": "m1", "qty": 10})"});
    const TRunResult r =
        RunSession(SetToTablesKeys(*Target, "Mixed,mixed", "-1;Mixed;upper_t|-1;mixed;lower_t"), "mixed.ula");
    ASSERT_EQ(r.Status, 0) << r.Log;
    EXPECT_NE(r.Log.find("Succeeded 2 collections"), std::string::npos) << r.Log;
    const std::string columns = Target->Name("code") + ", " + Target->Name("qty") + " from ";
    EXPECT_TRUE(SameRows(Target->Rows("select " + columns + Target->Qualified(Target->Name("upper_t"))),
                         {{"M1", "1"}, {"M2", "2"}}))
        << r.Log;
    EXPECT_TRUE(SameRows(Target->Rows("select " + columns + Target->Qualified(Target->Name("lower_t"))),
                         {{"m1", "10"}}))
        << r.Log;
}

// 64-bit integers get a column that holds them: every digit reads back.
TEST_P(TargetNames, CreatedTablesHoldWholeInt64Values) {
    const std::vector<std::string> values = {
        "9007199254740993", "-9223372036854775808", "9223372036854775807", "7",
        "-2147483649",      "4294967296",           "1000000000000000001"};
    std::vector<std::string> docs;
    for (size_t i = 0; i < values.size(); ++i)
        docs.push_back("{\"code\": \"c" + IntToStr(static_cast<int64_t>(i)) +
                       "\", \"big\": {\"$numberLong\": \"" + values[i] + "\"}}");
    Mongo->Insert("longs", docs);
    const TRunResult r = RunSession(SetToTablesKeys(*Target, "longs", "-1;longs;longs"), "longs.ula");
    ASSERT_EQ(r.Status, 0) << r.Log;
    const TTextRows rows =
        Target->Rows("select " + Target->Name("code") + ", " + Target->Name("big") + " from " +
                     Target->Qualified(Target->Name("longs")) + " order by " + Target->Name("code"));
    ASSERT_EQ(rows.size(), values.size()) << r.Log;
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(rows[i][1], values[i]) << rows[i][0];
}

// A table whose columns were made quoted in mixed and lower case, and one made without quotes
// whose destination fields are written in lower case: each field finds its column the way the
// target folds names, each column is written as the table spells it, and nulls of numbers,
// Booleans and dates are stored as NULL.
TEST_P(TargetNames, DestinationFieldsFindTheirColumnsAsTheTableSpellsThem) {
    Target->Exec("create table " + QuotedTable("OrderItems") + " (" + Quoted("select") + " varchar(20), " +
                 Quoted("Group") + " integer, " + Quoted("Value X") + " " + GetParam().TimestampType + ")");
    Target->Exec("create table " + Target->Qualified("plain") +
                 " (code varchar(20), qty integer, flag boolean, seen " + GetParam().TimestampType + ")");
    Mongo->Insert("quoted",
                  {R"({"select": "a", "Group": 1, "Value X": {"$date": "2024-05-06T07:08:09.000Z"}})",
                   R"({"select": "b", "Group": null, "Value X": null})"});
    Mongo->Insert("lower",
                  {R"({"code": "a", "qty": 1, "flag": true, "seen": {"$date": "2024-05-06T07:08:09.000Z"}})",
                   R"({"code": "b", "qty": null, "flag": null, "seen": null})"});
    struct TCase {
        const char* Collection;
        std::string Table;
        const char* DestFields;
        std::string Select;
        TTextRows Rows;
    };
    const TCase cases[] = {
        {"quoted",
         "OrderItems",
         "select;;;|Group;;;|Value X;;;",
         "select " + Quoted("select") + ", " + Quoted("Group") + ", " + Quoted("Value X") + " from " +
             QuotedTable("OrderItems"),
         {{"a", "1", "2024-05-06 07:08:09"}, {"b", "<null>", "<null>"}}},
        {"lower",
         "plain",
         "code;;;|qty;;;|flag;;;|seen;;;",
         "select code, qty, seen from " + Target->Qualified("plain") + " where flag is null or flag = " +
             (Kind() == "InterBase" || Kind() == "PostgreSQL" ? "true" : "1"),
         {{"a", "1", "2024-05-06 07:08:09"}, {"b", "<null>", "<null>"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Collection);
        const TKeys keys = {{"ConvertType", "MongoCollectionToTable"},
                            {"SourceType", "MongoCollection"},
                            {"DestType", "Table"},
                            {"SourceCollection", c.Collection},
                            {"UseComplexData", "0"},
                            {"DestSchema", Target->Schema},
                            {"DestTable", c.Table},
                            {"LoadType", "0"},
                            {"DestFields", c.DestFields},
                            {"ErrorsToAllow", "0"}};
        const TRunResult r = RunSession(keys, std::string(c.Collection) + ".uld");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_TRUE(SameRows(Target->Rows(c.Select), c.Rows)) << r.Log;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TargetNames, ::testing::ValuesIn(kTargetKinds), KindName);

class TargetNamesRefused : public TargetNames {};

// A table the server refuses to make fails its item with the server's message and the table's
// name, and nothing else; the other collections are copied. The name is taken by another kind of
// object, which the list of tables does not show (MariaDB: too many columns).
TEST_P(TargetNamesRefused, RefusedTableFailsWithTheServersMessage) {
    std::string doc = R"({"code": "t1")";
    if (Kind() == "SQLite") {
        Target->Exec("create table other (x integer)");
        Target->Exec("create index taken on other (x)");
    } else if (Kind() == "PostgreSQL") {
        Target->Exec("create type " + Target->Qualified("taken") + " as (x integer)");
    } else if (Kind() == "InterBase") {
        Target->Exec("create procedure TAKEN as begin end");
    } else {
        for (int i = 1; i <= 1020; ++i) doc += ", \"f" + IntToStr(i) + "\": " + IntToStr(i);
    }
    Mongo->Insert("taken", {doc + "}"});
    Mongo->Insert("narrow", {R"({"code": "n1"})"});
    const TRunResult r = RunSession(
        SetToTablesKeys(*Target, "taken,narrow", "-1;taken;taken|-1;narrow;narrow"), "refused.ula");
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_NE(r.Log.find("The table \"" + Target->Name("taken") + "\" could not be created: "),
              std::string::npos)
        << r.Log;
    EXPECT_EQ(r.Log.find("Fields map"), std::string::npos) << r.Log;
    EXPECT_EQ(Target->Rows("select code from " + Target->Qualified(Target->Name("narrow"))),
              (TTextRows{{"n1"}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TargetNamesRefused, ::testing::ValuesIn(kTargetKinds), KindName);

// DBF tables made by a collections-to-tables session, one format per case.
struct TDbfCase {
    const char* Format;  // the logon's DBFFormat
    bool Timestamps;     // a date-time keeps its time (and milliseconds)
    bool OtherReader;    // dbfread knows the format (it has no dBase VII)
};

void PrintTo(const TDbfCase& c, std::ostream* os) { *os << c.Format; }

class TargetNamesDbf : public ::testing::TestWithParam<TDbfCase> {
protected:
    void SetUp() override {
        if (!RequireServices(kTargetKinds[0])) GTEST_SKIP();
        Home = std::make_unique<TTempConfigHome>();
        Mongo = std::make_unique<TMongoSource>();
    }
    TRunResult Run(const TKeys& keys) {
        std::string text = "[Convert]\r\n";
        for (const auto& [name, value] : keys) text += name + "=" + value + "\r\n";
        text += "\r\n" + Mongo->Section() +
                "\r\n[TargetDB]\r\nDBType=DBF\r\nDatabase=" + Dir.Path().string() +
                "\r\nDBFFormat=" + GetParam().Format + "\r\nCodePage=dpDefault\r\n";
        const std::string file = Dir.File("dbf.ula");
        WriteWholeFile(file, text);
        return RunQuorlix(file, Log.File("dbf.log"));
    }
    TTempDir Dir, Log;
    std::unique_ptr<TTempConfigHome> Home;
    std::unique_ptr<TMongoSource> Mongo;
};

// Doubles keep every digit, 64-bit integers every digit, date-times their milliseconds where the
// format has a timestamp field (else the date), on both sides of 1899-12-30, and a missing field
// stays null; read back by the provider and, where it knows the format, by another reader.
TEST_P(TargetNamesDbf, CreatedColumnsHoldTheirValues) {
    const TDbfCase& c = GetParam();
    struct TRow {
        const char* Code;
        const char* Doc;  // the fields after "code"
        std::optional<double> X, Y;
        std::string Big;
        const char* At;  // "" for none
    };
    const TRow rows[] = {
        {"a",
         R"("x": 3.141592653589793, "y": 1e-05, "big": {"$numberLong": "9223372036854775807"}, "at": {"$date": "1899-12-29T06:00:00.123Z"})",
         3.141592653589793, 1e-05, "9223372036854775807", "1899-12-29 06:00:00.123"},
        {"b",
         R"("x": -2.5e+100, "y": 0.1, "big": {"$numberLong": "-9007199254740993"}, "at": {"$date": "2024-05-06T07:08:09.456Z"})",
         -2.5e+100, 0.1, "-9007199254740993", "2024-05-06 07:08:09.456"},
        {"c",
         R"("x": 123456789.12345679, "y": -0.000123456789012345, "big": {"$numberLong": "1"}, "at": {"$date": "1899-12-30T23:59:59.999Z"})",
         123456789.12345679, -0.000123456789012345, "1", "1899-12-30 23:59:59.999"},
        {"d", R"("big": {"$numberLong": "0"})", std::nullopt, std::nullopt, "0", ""},
    };
    std::vector<std::string> docs;
    for (const TRow& row : rows)
        docs.push_back("{\"code\": \"" + std::string(row.Code) + "\", " + row.Doc + "}");
    Mongo->Insert("vals", docs);
    const TKeys keys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                        {"SourceType", "MongoCollectionSet"},
                        {"DestType", "TableSet"},
                        {"SelectedItems", "vals"},
                        {"UseComplexData", "0"},
                        {"LoadType", "Append"},
                        {"TableMaps", "-1;vals;vals"},
                        {"ErrorsToAllow", "0"}};
    const TRunResult r = Run(keys);
    ASSERT_EQ(r.Status, 0) << r.Log;
    // Where the field holds a date only, the date-time's day.
    const auto at = [&](const TRow& row) {
        const std::string t = row.At;
        return t.empty() || c.Timestamps ? t : t.substr(0, 10) + " 00:00:00.000";
    };
    TUniConnection conn;
    conn.ProviderName = "DBF";
    conn.Database = Dir.Path().string();
    conn.SpecificOptions.SetValue("DBFFormat", c.Format);
    conn.Connect();
    TUniQuery q(&conn);
    q.SetSQL("select code, x, y, big, at from vals");
    q.Open();
    for (const TRow& row : rows) {
        ASSERT_FALSE(q.Eof());
        SCOPED_TRACE(q.FieldByName("code").AsString());
        EXPECT_EQ(q.FieldByName("x").IsNull(), !row.X);
        EXPECT_EQ(q.FieldByName("y").IsNull(), !row.Y);
        if (row.X) {
            EXPECT_EQ(q.FieldByName("x").AsFloat(), *row.X);
        }
        if (row.Y) {
            EXPECT_EQ(q.FieldByName("y").AsFloat(), *row.Y);
        }
        EXPECT_EQ(q.FieldByName("big").AsString(), row.Big);
        const TField& f = q.FieldByName("at");
        EXPECT_EQ(f.IsNull() ? std::string() : FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime()),
                  at(row));
        q.Next();
    }
    q.Close();
    conn.Disconnect();
    // A second run appends to the same file, each field finding its column.
    const TRunResult again = Run(keys);
    ASSERT_EQ(again.Status, 0) << again.Log;
    EXPECT_EQ(again.Log.find("has no column"), std::string::npos) << again.Log;
    conn.Connect();
    TUniQuery count(&conn);
    count.SetSQL("select count(*) from vals");
    count.Open();
    EXPECT_EQ(count.Fields()[0].AsLargeInt(), 2 * static_cast<int64_t>(std::size(rows)));
    count.Close();
    conn.Disconnect();
    if (!c.OtherReader) return;
    const TJson read = ReadBack("dbf", Dir.File("vals.dbf"));
    ASSERT_TRUE(read.is_object());
    const auto& fields = read["fields"];
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[1]["type"], "F");
    const auto& records = read["records"];
    ASSERT_EQ(records.size(), 2 * std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const TRow& row = rows[i];
        const auto& rec = records[i];
        SCOPED_TRACE(row.Code);
        for (const auto& [value, expected] : {std::pair(rec[1], row.X), std::pair(rec[2], row.Y)}) {
            ASSERT_EQ(value.is_null(), !expected);
            if (expected) {
                EXPECT_EQ(std::stod(value[1].get<std::string>()), *expected);
            }
        }
        EXPECT_EQ(rec[3][1].get<std::string>(), row.Big);
        const std::string got = rec[4].is_null() ? std::string() : rec[4][1].get<std::string>();
        EXPECT_EQ(got.empty() ? got : c.Timestamps ? got.substr(0, 23) : got + " 00:00:00.000", at(row));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TargetNamesDbf,
    ::testing::Values(TDbfCase{"dfAuto", true, false}, TDbfCase{"dfdBaseIII", false, true},
                      TDbfCase{"dfdBaseIV", false, true}, TDbfCase{"dfFoxPro2", false, true},
                      TDbfCase{"dfVisualFoxPro", true, true}),
    [](const ::testing::TestParamInfo<TDbfCase>& info) { return std::string(info.param.Format).substr(2); });

}  // namespace
}  // namespace quorlix::test
