// End-to-end: targets whose columns take values that other targets type for them. SQLite tables
// whose columns declare no type, and STRICT tables' ANY columns, get each value as it is; DBF
// tables hold their doubles exactly or refuse them by name, find the rows of an empty text key,
// make field names their code page can hold, and hold any text when made with "Use Unicode".
// Every stored value is read back with the target's own types (SQLite's typeof and quote; the DBF
// provider and dbfread) and compared with the source; refused rows are in the bad-row file and
// the totals add up.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

#include "E2EEnv.h"
#include "QxFileReadBack.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {
namespace {

// ---- SQLite: columns without a type, STRICT tables' ANY columns ----

class SqliteValuesAsGiven : public TTargetRunTest {};

// Each source value lands with its own storage class: integers as integers (`where i = 1` finds
// the row), doubles as reals, binary data as blobs, texts as texts (those that look like numbers
// too), a field whose values are of several types as their texts, and a null or missing field
// NULL; on every run of Append (literal rows) and Upsert (bound values).
TEST_P(SqliteValuesAsGiven, EachValueKeepsItsOwnType) {
    Mongo->Insert(
        "vals",
        {R"({"k": 1, "i": 1, "d": 1.5, "s": "txt", "b": {"$binary": {"base64": "AQ==", "subType": "00"}},
                       "big": {"$numberLong": "9007199254740993"}, "dec": {"$numberDecimal": "12.50"}, "m": 1})",
         R"({"k": 2, "i": -7, "d": -0.1, "s": "007", "b": {"$binary": {"base64": "EjQ=", "subType": "00"}},
                       "big": {"$numberLong": "-1"}, "dec": {"$numberDecimal": "1E+3"}, "m": "1"})",
         R"({"k": 3, "i": 0, "d": 1e20, "s": "12", "b": {"$binary": {"base64": "AA==", "subType": "00"}},
                       "big": {"$numberLong": "0"}, "dec": {"$numberDecimal": "0.1"},
                       "m": {"$binary": {"base64": "Cg==", "subType": "00"}}})",
         // A null or missing field is NULL, whatever the field's other values; an empty text and
         // binary data of no bytes are values of their own.
         R"({"k": 4, "i": null, "d": null, "s": "", "b": {"$binary": {"base64": "", "subType": "00"}},
                       "dec": null})",
         R"({"k": 5, "s": null, "b": null, "m": null})"});
    // typeof(column) and quote(column) of each row.
    const TTextRows expected = {
        {"integer 1", "real 1.5", "text 'txt'", "blob X'01'", "integer 9007199254740993", "text '12.50'",
         "text '1'"},
        {"integer -7", "real -0.1", "text '007'", "blob X'1234'", "integer -1", "text '1E+3'", "text '1'"},
        {"integer 0", "real 1.0e+20", "text '12'", "blob X'00'", "integer 0", "text '0.1'", "text '0a'"},
        {"null NULL", "null NULL", "text ''", "blob X''", "null NULL", "null NULL", "null NULL"},
        {"null NULL", "null NULL", "null NULL", "null NULL", "null NULL", "null NULL", "null NULL"},
    };
    Target->Exec("create table typeless (k primary key, i, d, s, b, big, dec, m)");
    Target->Exec(
        "create table strict_any (k integer primary key, i any, d any, s any, b any, big any, dec any, m "
        "any) "
        "strict");
    std::string select;
    for (const char* c : {"i", "d", "s", "b", "big", "dec", "m"})
        select += std::string(select.empty() ? "" : ", ") + "typeof(" + c + ") || ' ' || quote(" + c + ")";
    for (const char* table : {"typeless", "strict_any"}) {
        for (const char* loadType : {"0", "3"}) {  // Append, Upsert
            SCOPED_TRACE(std::string(table) + " load type " + loadType);
            Target->Exec(std::string("delete from ") + table);
            TKeys keys = {{"ConvertType", "MongoCollectionToTable"},
                          {"SourceType", "MongoCollection"},
                          {"DestType", "Table"},
                          {"SourceCollection", "vals"},
                          {"UseComplexData", "0"},
                          {"DestTable", table},
                          {"LoadType", loadType},
                          {"UpdateKey", "k"},
                          {"DestFields", "k;;;|i;;;|d;;;|s;;;|b;;;|big;;;|dec;;;|m;;;"},
                          {"ErrorsToAllow", "0"}};
            for (int run = 1; run <= (loadType[0] == '3' ? 3 : 1); ++run) {
                const TRunResult r =
                    RunSessionFile(keys, *Mongo, *Target, std::string(table) + loadType + ".uld");
                ASSERT_EQ(r.Status, 0) << r.Log;
            }
            EXPECT_EQ(Target->Rows("select " + select + " from " + table + " order by k"), expected);
            EXPECT_EQ(Target->Rows(std::string("select typeof(k), k from ") + table + " where i = 1"),
                      (TTextRows{{"integer", "1"}}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SqliteValuesAsGiven, ::testing::Values(kTargetKinds[0]), KindName);

// ---- DBF ----

// The double of a text (subnormal ones too, which std::stod refuses).
double Dbl(const std::string& text) {
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

class DbfValues : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RequireServices(kTargetKinds[0])) GTEST_SKIP();
        Home = std::make_unique<TTempConfigHome>();
        Mongo = std::make_unique<TMongoSource>();
    }
    TRunResult Run(const TKeys& keys, const std::string& name, const std::string& logon = "") {
        std::string text = "[Convert]\r\n";
        for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
        text += "\r\n" + Mongo->Section() +
                "\r\n[TargetDB]\r\nDBType=DBF\r\nDatabase=" + Dir.Path().string() +
                "\r\nDBFFormat=" + Format + "\r\n" + (logon.empty() ? "CodePage=dpDefault\r\n" : logon);
        const std::string file = Log.File(name);
        WriteWholeFile(file, text);
        return RunQuorlix(file, file + ".log");
    }
    static TKeys SetKeys(const std::string& collection) {
        return {{"ConvertType", "MongoCollectionSetToTableSet"},
                {"SourceType", "MongoCollectionSet"},
                {"DestType", "TableSet"},
                {"SelectedItems", collection},
                {"UseComplexData", "0"},
                {"LoadType", "Append"},
                {"TableMaps", "-1;" + collection + ";" + collection},
                {"ErrorsToAllow", "50"}};
    }
    void Connect(TUniConnection& conn, const std::string& codePage = "dpDefault") {
        conn.ProviderName = "DBF";
        conn.Database = Dir.Path().string();
        conn.SpecificOptions.SetValue("DBFFormat", Format);
        conn.SpecificOptions.SetValue("CodePage", codePage);
        conn.Connect();
    }
    // Every row of the statement, each value as the provider reads it ("<null>" for NULL).
    TTextRows Rows(const std::string& sql) {
        TUniConnection conn;
        Connect(conn);
        TUniQuery q(&conn);
        q.SetSQL(sql);
        q.Open();
        TTextRows rows;
        for (; !q.Eof(); q.Next()) {
            rows.emplace_back();
            for (size_t i = 0; i < q.FieldCount(); ++i)
                rows.back().push_back(q.Fields()[i].IsNull() ? "<null>" : q.Fields()[i].AsString());
        }
        return rows;
    }
    std::string BadFile(const std::string& name) const { return Home->ConfigPath() + name; }
    // dbfread reads it, and the texts a .ula makes memo fields of from its .fpt exactly (it reads
    // dBase IV's blocks with their padding).
    std::string Format = "dfFoxPro2";
    TTempDir Dir, Log;
    std::unique_ptr<TTempConfigHome> Home;
    std::unique_ptr<TMongoSource> Mongo;
};

// A double field made by a .ula (F(20,10)) holds every double whose shortest text fits its 20
// characters, exactly, 2^53 among them; a double that needs more is refused by name, never
// rounded (the largest double's 15 digits would read back as infinity), and its row is in the
// bad-row file with the totals adding up.
TEST_F(DbfValues, FloatFieldsHoldDoublesExactlyOrRefuseThem) {
    struct TCase {
        const char* Value;  // a double of the source
        bool Held;
    };
    const TCase cases[] = {
        {"0.1", true},
        {"9007199254740992.0", true},
        {"-9007199254740993.0", true},  // read as -2^53, whose text fits
        {"123456789.12345679", true},
        {"-2.5e+100", true},
        {"5e-324", true},
        {"1.7976931348623157e308", false},
        {"-1.2345678901234567e-300", false},
        {"2.2250738585072014e-308", false},
        {"1e300", true},
    };
    std::vector<std::string> docs;
    for (size_t i = 0; i < std::size(cases); ++i)
        docs.push_back("{\"code\": \"c" + IntToStr(static_cast<int64_t>(i)) + "\", \"x\": " + cases[i].Value +
                       "}");
    docs.insert(docs.begin(), R"({"code": "first", "x": 0.5})");  // the column is a double
    Mongo->Insert("dbl", docs);
    const TRunResult r = Run(SetKeys("dbl"), "dbl.ula");
    size_t held = 1, refused = 0;
    for (const TCase& c : cases) (c.Held ? held : refused)++;
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_NE(r.Log.find(IntToStr(static_cast<int64_t>(refused)) + " records can not convert."),
              std::string::npos)
        << r.Log;
    const TTextRows rows = Rows("select code, x from dbl");
    ASSERT_EQ(rows.size(), held) << r.Log;
    const std::string bad = ReadWholeFile(BadFile("dbl_bad.csv"));
    TUniConnection conn;
    Connect(conn);
    TUniQuery q(&conn);
    q.SetSQL("select code, x from dbl where code = :code");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Value);
        const std::string code = "c" + IntToStr(static_cast<int64_t>(i));
        q.ParamByName("code").SetAsString(code);
        q.Open();
        EXPECT_EQ(!q.Eof(), c.Held);
        if (c.Held && !q.Eof()) {
            EXPECT_EQ(q.FieldByName("x").AsFloat(), Dbl(c.Value));
        }
        q.Close();
        EXPECT_EQ(bad.find("\"" + code + "\"") != std::string::npos, !c.Held) << bad;
        if (!c.Held) {
            EXPECT_NE(r.Log.find("Value of column \"x\" does not fit the column's F(20,10)"),
                      std::string::npos)
                << r.Log;
        }
    }
    // Another reader gives the same doubles.
    const TJson read = ReadBack("dbf", Dir.File("dbl.dbf"));
    ASSERT_TRUE(read.is_object());
    for (const auto& rec : read["records"]) {
        const std::string code = rec[0][1].get<std::string>();
        if (code == "first") continue;
        const TCase& c = cases[static_cast<size_t>(std::stoi(code.substr(1)))];
        EXPECT_EQ(Dbl(rec[1][1].get<std::string>()), Dbl(c.Value)) << c.Value;
    }
}

// An upsert by a text key finds the row of each key on every later run, the empty text among
// them: the table keeps one row per key.
TEST_F(DbfValues, UpsertByAnEmptyTextKeyFindsItsRow) {
    {
        TUniConnection conn;
        Connect(conn);
        conn.ExecSQL("create table keyed (code char(10), qty numeric(10,0))");
    }
    Mongo->Insert("keyed", {R"({"code": "a", "qty": 1})", R"({"code": "", "qty": 2})",
                            R"({"code": "b", "qty": 3})", R"({"code": " c", "qty": 4})"});
    const TKeys keys = {{"ConvertType", "MongoCollectionToTable"},
                        {"SourceType", "MongoCollection"},
                        {"DestType", "Table"},
                        {"SourceCollection", "keyed"},
                        {"UseComplexData", "0"},
                        {"DestTable", "keyed"},
                        {"LoadType", "3"},
                        {"UpdateKey", "code"},
                        {"DestFields", "code;;;|qty;;;"},
                        {"ErrorsToAllow", "0"}};
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        const TRunResult r = Run(keys, "keyed.uld");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_EQ(Rows("select count(*) from keyed"), (TTextRows{{"4"}})) << r.Log;
    }
    EXPECT_TRUE(SameRows(Rows("select code, qty from keyed"),
                         {{"a", "1"}, {"<null>", "2"}, {"b", "3"}, {" c", "4"}}));
}

// A text key ending in blanks finds its row, which the field holds padded with blanks like any
// shorter text: Upsert keeps one row per key on every run, Update and Delete match it.
TEST_F(DbfValues, TextKeysEndingInBlanksFindTheirRows) {
    {
        TUniConnection conn;
        Connect(conn);
        conn.ExecSQL("create table padded (code char(10), qty numeric(10,0))");
    }
    Mongo->Insert("padded", {R"({"code": "a ", "qty": 1})", R"({"code": "b", "qty": 2})",
                             R"({"code": " c  ", "qty": 3})"});
    TKeys keys = {{"ConvertType", "MongoCollectionToTable"},
                  {"SourceType", "MongoCollection"},
                  {"DestType", "Table"},
                  {"SourceCollection", "padded"},
                  {"UseComplexData", "0"},
                  {"DestTable", "padded"},
                  {"LoadType", "3"},
                  {"UpdateKey", "code"},
                  {"DestFields", "code;;;|qty;;;"},
                  {"ErrorsToAllow", "0"}};
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        const TRunResult r = Run(keys, "padded.uld");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_EQ(Rows("select count(*) from padded"), (TTextRows{{"3"}})) << r.Log;
    }
    {
        TUniConnection conn;
        Connect(conn);
        conn.ExecSQL("update padded set qty = 0");
    }
    keys[6].second = "2";  // Update
    TRunResult r = Run(keys, "update.uld");
    ASSERT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(Rows("select code, qty from padded"), {{"a", "1"}, {"b", "2"}, {" c", "3"}}))
        << r.Log;
    keys[6].second = "Delete";
    r = Run(keys, "delete.uld");
    ASSERT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(Rows("select count(*) from padded"), (TTextRows{{"0"}})) << r.Log;
}

// Field names with characters the code page cannot hold get "_" in their place; the log names each
// changed name, and the later runs find the same columns. The table, a file, keeps its name.
TEST_F(DbfValues, FieldNamesTheCodePageCannotHoldGetUnderscores) {
    Format = "dfdBaseVII";                                      // 32 bytes a name
    const std::string kanji = "\xE5\x90\x8D\xE5\x89\x8D";       // 名前
    const std::string emoji = "\xC3\xA9moji\xF0\x9F\x98\x80";   // émoji😀
    const std::string table = "named\xE5\x8C\x97\xE4\xBA\xAC";  // named北京
    Mongo->Insert(table, {"{\"code\": \"n1\", \"" + kanji + "\": \"K1\", \"" + emoji + "\": \"E1\"}",
                          "{\"code\": \"n2\", \"" + kanji + "\": \"K2\", \"" + emoji + "\": \"E2\"}"});
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        const TRunResult r = Run(SetKeys(table), "named" + IntToStr(run) + ".ula");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_EQ(r.Log.find("has no column"), std::string::npos) << r.Log;
        EXPECT_EQ(r.Log.find("the table \""), std::string::npos) << r.Log;
        if (run == 1) {
            EXPECT_NE(r.Log.find("the field \"" + kanji + "\" is the column \"__\""), std::string::npos)
                << r.Log;
            EXPECT_NE(r.Log.find("the field \"" + emoji + "\" is the column \"\xC3\xA9moji_\""),
                      std::string::npos)
                << r.Log;
        }
        EXPECT_TRUE(FileExists(Dir.File(table + ".dbf")));
        TTextRows expected;
        for (int i = 0; i < run; ++i) {
            expected.push_back({"n1", "K1", "E1"});
            expected.push_back({"n2", "K2", "E2"});
        }
        EXPECT_TRUE(SameRows(Rows("select code, [__], [\xC3\xA9moji_] from [" + table + "]"), expected))
            << r.Log;
    }
}

// "Use Unicode" with the code page "Default" makes UTF-8 tables (a .cpg file says so), which hold
// every text; without it the table is CP1252, and a text it cannot hold fails its row naming the
// code pages that would hold it. A code page chosen by name is that page, "Use Unicode" or not.
TEST_F(DbfValues, UseUnicodeMakesTablesThatHoldEveryText) {
    const std::vector<std::string> texts = {"caf\xC3\xA9", "\xE5\x8C\x97\xE4\xBA\xAC",  // café, 北京
                                            "\xF0\x9F\x98\x80 smile", "plain"};
    std::vector<std::string> docs;
    for (size_t i = 0; i < texts.size(); ++i)
        docs.push_back("{\"code\": \"t" + IntToStr(static_cast<int64_t>(i)) + "\", \"txt\": \"" + texts[i] +
                       "\"}");
    Mongo->Insert("uni", docs);
    struct TCase {
        const char* Logon;
        const char* Cpg;  // the .cpg file's text, "" for none
        std::vector<bool> Held;
        const char* Says;  // in the log, for a refused row
    };
    const TCase cases[] = {
        {"CodePage=dpDefault\r\nUseUnicode=1\r\n", "UTF-8", {true, true, true, true}, ""},
        {"CodePage=dpDefault\r\nUseUnicode=0\r\n",
         "",
         {true, false, false, true},
         "code page CP1252 (the table's) cannot hold: \xE5\x8C\x97\xE4\xBA\xAC. The code page \"Japanese\", "
         "\"ChineseSimplified\", \"ChineseTraditional\" or \"Korean\" hold them; a table made with \"Use "
         "Unicode\" and the code page \"Default\" is UTF-8"},
        {"CodePage=dpChineseSimplified\r\nUseUnicode=1\r\n",
         "",
         {true, true, false, true},
         "No DBF code page holds them"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Logon);
        for (const char* ext : {".dbf", ".cpg"}) std::filesystem::remove(Dir.File(std::string("uni") + ext));
        const TRunResult r = Run(SetKeys("uni"), "uni.ula", c.Logon);
        size_t refused = 0;
        for (bool held : c.Held) refused += held ? 0 : 1;
        EXPECT_EQ(r.Status, refused ? 1 : 0) << r.Log;
        if (refused) {
            EXPECT_NE(r.Log.find(IntToStr(static_cast<int64_t>(refused)) + " records can not convert."),
                      std::string::npos)
                << r.Log;
            EXPECT_NE(r.Log.find(c.Says), std::string::npos) << r.Log;
        }
        EXPECT_EQ(FileExists(Dir.File("uni.cpg")), *c.Cpg != 0);
        if (*c.Cpg) {
            EXPECT_EQ(ReadWholeFile(Dir.File("uni.cpg")), c.Cpg);
        }
        TTextRows expected;
        for (size_t i = 0; i < texts.size(); ++i)
            if (c.Held[i]) expected.push_back({"t" + IntToStr(static_cast<int64_t>(i)), texts[i]});
        EXPECT_TRUE(SameRows(Rows("select code, txt from uni"), expected)) << r.Log;
        // dbfread, told the encoding of a UTF-8 table, reads the same texts.
        const TJson read = ReadBack("dbf", Dir.File("uni.dbf"), *c.Cpg ? "utf-8" : "");
        ASSERT_TRUE(read.is_object());
        TTextRows other;
        for (const auto& rec : read["records"])
            other.push_back({rec[0][1].get<std::string>(), rec[1][1].get<std::string>()});
        EXPECT_TRUE(SameRows(other, expected));
    }
}

}  // namespace
}  // namespace quorlix::test
