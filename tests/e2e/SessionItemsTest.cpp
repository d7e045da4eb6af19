// End-to-end: which items a session copies and into what. A query's projection gives its columns;
// a collections-to-tables session copies every collection IncludeAllSourceCollections asks for,
// makes a table an Upsert can find its rows in (or none at all), copies a collection whose name
// holds a backslash, and names every name it changed; a session with too few destination fields
// says so in its own words. Every stored value is read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "E2EEnv.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {
namespace {

class SessionItems : public TTargetRunTest {
protected:
    std::string Kind() const { return GetParam().DBType; }
    TRunResult RunSession(const TKeys& keys, const std::string& name) {
        return RunSessionFile(keys, *Mongo, *Target, name);
    }
    // The rows of the columns of a table (names as the target folds unquoted ones), as texts.
    TTextRows Select(const std::string& columns, const std::string& table) {
        std::string list;
        for (const std::string& c : SplitString(columns, ","))
            list += (list.empty() ? "" : ", ") + Target->Quoted(Target->Name(Trim(c)));
        return Target->Rows("select " + list + " from " + Target->QuotedTable(Target->Name(table)));
    }
    // The keys of a collections-to-tables session with the values given in place of the usual ones.
    TKeys TablesKeys(const std::string& collections, const std::string& tableMaps,
                     const TKeys& changes = {}) const {
        TKeys keys = SetToTablesKeys(*Target, collections, tableMaps);
        for (const auto& [name, value] : changes) {
            auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == name; });
            if (it != keys.end())
                it->second = value;
            else
                keys.insert(keys.begin() + 4, {name, value});
        }
        return keys;
    }
};

// A field a query's projection names is a column, also when the first documents lack it: its
// values are copied wherever they appear, and nothing is "not copied".
TEST_P(SessionItems, AProjectionsFieldsAreTheColumns) {
    std::vector<std::string> docs;
    TTextRows all, inner;
    for (int i = 1; i <= 60; ++i) {
        const std::string n = IntToStr(i), code = "c" + n;
        const bool late = i > 55;
        docs.push_back("{\"code\": \"" + code + "\", \"qty\": " + n +
                       (late ? ", \"late\": \"L" + n + "\", \"addr\": {\"city\": \"X" + n + "\"}" : "") +
                       "}");
        all.push_back({code, late ? "L" + n : "", late ? "X" + n : ""});
        inner.push_back({code, late ? "L" + n : ""});
    }
    Mongo->Insert("items", docs);
    Target->Exec("create table " + Target->Qualified(Target->Name("proj")) +
                 " (code varchar(20), late varchar(20), city varchar(20))");
    const std::string destFields = Target->Name("code") + ";;;|" + Target->Name("late") + ";;;";
    struct TCase {
        const char* Name;
        std::string Query;
        std::string DestFields;
        std::string Columns;
        const TTextRows* Rows;
    };
    const TCase cases[] = {
        {"dotted, filtered",
         R"({"find": "items", "filter": {}, "projection": {"_id": 0, "code": 1, "late": 1, "addr.city": 1}})",
         destFields + "|" + Target->Name("city") + ";;;", "code, late, city", &all},
        {"with _id, counted", R"({"find": "items", "projection": {"code": true, "late": 1}})", destFields,
         "code, late", &inner},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Target->Exec("delete from " + Target->Qualified(Target->Name("proj")));
        const TKeys keys = {{"ConvertType", "MongoQueryToTable"},
                            {"SourceType", "MongoQuery"},
                            {"DestType", "Table"},
                            {"Query", c.Query},
                            {"UseComplexData", "0"},
                            {"DestSchema", Target->Schema},
                            {"DestTable", Target->Name("proj")},
                            {"LoadType", "0"},
                            {"DestFields", c.DestFields},
                            {"ErrorsToAllow", "0"}};
        const TRunResult r = RunSession(keys, "proj.ulq");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_EQ(r.Log.find("not copied"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find("Total Convert Records: 60"), std::string::npos) << r.Log;
        // A document without the field gives an empty text or NULL: either stands for nothing here.
        TTextRows rows = Select(c.Columns, "proj");
        for (auto& row : rows)
            for (std::string& v : row)
                if (v == "<null>") v.clear();
        EXPECT_TRUE(SameRows(rows, *c.Rows)) << r.Log;
    }
}

// An Upsert into tables the session makes keys them by _id: every run updates the rows of the
// documents it copied before and adds the others. An empty collection makes no table, copies 0
// and is no failure, on every run.
TEST_P(SessionItems, UpsertFindsItsRowsInTheTablesItMade) {
    Mongo->Command(R"({"create": "nothing"})");
    const auto load = [&](const std::vector<std::pair<std::string, int>>& rows) {
        if (Mongo->Count("orders") > 0) Mongo->Command(R"({"drop": "orders"})");
        std::vector<std::string> docs;
        for (const auto& [id, qty] : rows)
            docs.push_back("{\"_id\": \"" + id + "\", \"qty\": " + IntToStr(qty) + "}");
        Mongo->Insert("orders", docs);
    };
    const TKeys keys = TablesKeys("nothing,orders", "-1;nothing;nothing|-1;orders;orders",
                                  {{"LoadType", "Upsert"}, {"IncludeMongoID", "1"}});
    const std::vector<std::pair<std::vector<std::pair<std::string, int>>, TTextRows>> runs = {
        {{{"o1", 1}, {"o2", 2}}, {{"o1", "1"}, {"o2", "2"}}},
        {{{"o1", 10}, {"o3", 3}}, {{"o1", "10"}, {"o2", "2"}, {"o3", "3"}}},
        {{{"o1", 10}, {"o3", 3}}, {{"o1", "10"}, {"o2", "2"}, {"o3", "3"}}},
    };
    int run = 0;
    for (const auto& [docs, rows] : runs) {
        SCOPED_TRACE("run " + IntToStr(++run));
        load(docs);
        const TRunResult r = RunSession(keys, "upsert" + IntToStr(run) + ".ula");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_EQ(CountOf(r.Log, "The collection \"nothing\" is empty: no table is made for it"), 1u)
            << r.Log;
        EXPECT_NE(r.Log.find("Succeeded 2 collections"), std::string::npos) << r.Log;
        EXPECT_EQ(r.Log.find("Convert Failed"), std::string::npos) << r.Log;
        EXPECT_EQ(r.Log.find("need primary key"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find("Total Convert Records: 2"), std::string::npos) << r.Log;
        EXPECT_TRUE(SameRows(Select("_id, qty", "orders"), rows)) << r.Log;
        const std::vector<std::string> tables = Target->Tables();
        EXPECT_EQ(tables, std::vector<std::string>{Target->Name("orders")}) << r.Log;
    }
}

// Collections whose names hold a backslash, a slash or a colon are copied into tables the target
// takes, every document counted, and found again on the next run.
TEST_P(SessionItems, NamesWithBackslashesAreCopied) {
    const std::vector<std::string> names = {"i\\j", "s/t", "u:v"};
    std::string collections, maps;
    for (const std::string& n : names) {
        Mongo->Insert(n, {R"({"k": 1, "v": "a"})", R"({"k": 2, "v": "b"})"});
        collections += (collections.empty() ? "" : ",") + std::string("\"") + n + "\"";
        maps += (maps.empty() ? "" : "|") + std::string("-1;") + n + ";" + n;
    }
    const TKeys keys = TablesKeys(collections, maps);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        const TRunResult r = RunSession(keys, "names" + IntToStr(run) + ".ula");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("Succeeded 3 collections"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find("Total Convert Records: 6"), std::string::npos) << r.Log;
        const std::vector<std::string> tables = Target->Tables();
        ASSERT_EQ(tables.size(), names.size()) << r.Log;
        for (const std::string& table : tables) {
            SCOPED_TRACE(table);
            TTextRows expected;
            for (int i = 0; i < run; ++i) expected.insert(expected.end(), {{"1", "a"}, {"2", "b"}});
            EXPECT_TRUE(SameRows(Target->Rows("select " + Target->Name("k") + ", " + Target->Name("v") +
                                              " from " + Target->QuotedTable(table)),
                                 expected))
                << r.Log;
        }
    }
}

// "Names changed to fit the target" names every field whose column has another name than the
// field: a nested field's, one kept apart from another, one cleaned.
TEST_P(SessionItems, TheLogNamesEveryChangedName) {
    Mongo->Insert("Mixed Names", {R"({"code": "c1", "x": {"b": 1}, "a": "lo", "A": "up", "q r": 5})",
                                  R"({"code": "c2", "x": {"b": 2}, "a": "lo2", "A": "up2", "q r": 6})"});
    const TRunResult r =
        RunSession(TablesKeys("\"Mixed Names\"", "-1;Mixed Names;Mixed Names"), "changed.ula");
    ASSERT_EQ(r.Status, 0) << r.Log;
    const std::vector<std::string> tables = Target->Tables();
    ASSERT_EQ(tables.size(), 1u) << r.Log;
    const std::vector<std::string> fields = {"code", "x.b", "a", "A", "q r"};
    const std::vector<std::string> columns = Target->Columns(tables[0]);
    ASSERT_EQ(columns.size(), fields.size()) << r.Log;
    const size_t note = r.Log.find("Names changed to fit the target " + Kind() + ": ");
    ASSERT_NE(note, std::string::npos) << r.Log;
    const std::string line = r.Log.substr(note, r.Log.find('\n', note) - note);
    EXPECT_NE(line.find("the table \"Mixed Names\" is \"" + tables[0] + "\""), std::string::npos) << line;
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i]);
        const std::string named = "the field \"" + fields[i] + "\" is";
        if (SameText(fields[i], columns[i]))
            EXPECT_EQ(line.find(named), std::string::npos) << line;
        else
            EXPECT_NE(line.find(named + " the column \"" + columns[i] + "\""), std::string::npos) << r.Log;
    }
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + Target->Quoted(c);
    EXPECT_TRUE(SameRows(Target->Rows("select " + list + " from " + Target->QuotedTable(tables[0])),
                         {{"c1", "1", "lo", "up", "5"}, {"c2", "2", "lo2", "up2", "6"}}));
}

// IncludeAllSourceCollections=1 copies every collection of the database: each into the table its
// TableMaps entry names, the others into tables of their own names, also without any TableMaps;
// only an entry that leaves a collection out (0) keeps it out.
TEST_P(SessionItems, AllSourceCollectionsAreCopied) {
    for (const char* c : {"alpha", "beta", "gamma"})
        Mongo->Insert(c, {"{\"k\": 1, \"v\": \"" + std::string(c) + "\"}"});
    struct TCase {
        const char* Name;
        std::string TableMaps;
        std::vector<std::pair<std::string, std::string>> Tables;  // collection, table
    };
    const TCase cases[] = {
        {"no TableMaps", "", {{"alpha", "alpha"}, {"beta", "beta"}, {"gamma", "gamma"}}},
        {"beta mapped", "-1;beta;beta_t", {{"alpha", "alpha"}, {"beta", "beta_t"}, {"gamma", "gamma"}}},
        {"gamma left out", "-1;beta;beta_t|0;gamma;gamma", {{"alpha", "alpha"}, {"beta", "beta_t"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const std::string& t : Target->Tables()) Target->Exec("drop table " + Target->QuotedTable(t));
        const TKeys keys = TablesKeys("alpha", c.TableMaps, {{"IncludeAllSourceCollections", "1"}});
        const TRunResult r = RunSession(keys, "all.ula");
        ASSERT_EQ(r.Status, 0) << r.Log;
        const std::string n = IntToStr(static_cast<int64_t>(c.Tables.size()));
        EXPECT_NE(r.Log.find("Succeeded " + n + " collections"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find("Total Convert Records: " + n), std::string::npos) << r.Log;
        std::vector<std::string> tables;
        for (const auto& [collection, table] : c.Tables) {
            EXPECT_TRUE(SameRows(Select("k, v", table), {{"1", collection}})) << table << "\n" << r.Log;
            tables.push_back(Target->Name(table));
        }
        std::sort(tables.begin(), tables.end());
        EXPECT_EQ(Target->Tables(), tables) << r.Log;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SessionItems, ::testing::ValuesIn(kTargetKinds), KindName);

class SessionItemsDbf : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RequireServices(kTargetKinds[0])) GTEST_SKIP();
        Home = std::make_unique<TTempConfigHome>();
        Mongo = std::make_unique<TMongoSource>();
    }
    // A collections-to-tables session of the collection into the DBF folder Dir.
    std::string Write(const std::string& collection, const std::string& loadType) {
        return Write(std::vector<std::string>{collection}, loadType);
    }
    // The same for collections, each into a table of its name.
    std::string Write(const std::vector<std::string>& collections, const std::string& loadType) {
        std::string selected, maps;
        for (const std::string& c : collections) {
            selected += (selected.empty() ? "" : ",") + c;
            maps += (maps.empty() ? "" : "|") + ("-1;" + c + ";" + c);
        }
        const TKeys keys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                            {"SourceType", "MongoCollectionSet"},
                            {"DestType", "TableSet"},
                            {"SelectedItems", selected},
                            {"IncludeMongoID", "1"},
                            {"UseComplexData", "0"},
                            {"LoadType", loadType},
                            {"TableMaps", maps}};
        std::string text = "[Convert]\r\n";
        for (const auto& [name, value] : keys) text += name + "=" + value + "\r\n";
        text += "\r\n" + Mongo->Section() +
                "\r\n[TargetDB]\r\nDBType=DBF\r\nDatabase=" + Dir.Path().string() +
                "\r\nCodePage=dpDefault\r\n";
        const std::string file = Logs.File("dbf.ula");
        WriteWholeFile(file, text);
        return file;
    }
    TTempDir Dir, Logs;
    std::unique_ptr<TTempConfigHome> Home;
    std::unique_ptr<TMongoSource> Mongo;
};

// DBF tables hold no primary key: an Upsert that would make its tables is refused before any is
// made, on every run, instead of leaving tables no later run can upsert into.
TEST_F(SessionItemsDbf, UpsertIntoTablesItWouldMakeIsRefusedBeforeAnyIsMade) {
    Mongo->Insert("orders", {R"({"_id": "o1", "qty": 1})"});
    const std::string file = Write("orders", "Upsert");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        const TRunResult r = RunQuorlix(file, Logs.File("dbf" + IntToStr(run) + ".log"));
        EXPECT_NE(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("DBF tables hold no primary key"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find("key \"LoadType\" in the session file " + file), std::string::npos) << r.Log;
        EXPECT_TRUE(std::filesystem::is_empty(Dir.Path())) << r.Log;
    }
}

// A collection whose name holds a backslash gets a table (a file) of its own, found again on the
// next run.
TEST_F(SessionItemsDbf, NamesWithBackslashesAreCopied) {
    Mongo->Insert("i\\j", {R"({"_id": "o1", "qty": 1})", R"({"_id": "o2", "qty": 2})"});
    const std::string file = Write("i\\j", "Append");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        const TRunResult r = RunQuorlix(file, Logs.File("dbf" + IntToStr(run) + ".log"));
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("Total Convert Records: 2"), std::string::npos) << r.Log;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
            if (entry.path().extension() == ".dbf") files.push_back(entry.path().filename().string());
        ASSERT_EQ(files.size(), 1u) << r.Log;
        TUniConnection conn;
        conn.ProviderName = "DBF";
        conn.Database = Dir.Path().string();
        conn.Connect();
        TUniQuery q(&conn);
        const std::string table = files[0].substr(0, files[0].size() - 4);
        q.SetSQL("select count(*) from [" + table + "]");
        q.Open();
        EXPECT_EQ(q.Fields()[0].AsLargeInt(), 2 * run) << table;
    }
}

// Collections whose names hold a backtick or a percent sign (a name as MongoDB allows it) get
// tables of their own, as on the other kinds: every document is copied and counted, and the next
// run finds the tables and appends to them. (The table was made under its bare name, which the
// DBF statements do not take: "could not be created", and its documents were in no total.)
TEST_F(SessionItemsDbf, NamesWithBackticksAndPercentSignsMakeTheirTables) {
    const std::vector<std::string> collections = {"plain", "back`tick", "per%cent%s%n"};
    for (const std::string& c : collections)
        Mongo->Insert(
            c, {R"({"_id": "o1", "qty": 1})", R"({"_id": "o2", "qty": 2})", R"({"_id": "o3", "qty": 3})"});
    const std::string file = Write(collections, "Append");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + IntToStr(run));
        const TRunResult r = RunQuorlix(file, Logs.File("names" + IntToStr(run) + ".log"));
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("Total Convert Records: 9\r\n"), std::string::npos) << r.Log;
        EXPECT_EQ(r.Log.find("Not Read"), std::string::npos) << r.Log;
        TUniConnection conn;
        conn.ProviderName = "DBF";
        conn.Database = Dir.Path().string();
        conn.Connect();
        for (const std::string& c : collections) {
            TUniQuery q(&conn);
            q.SetSQL("select count(*) from [" + c + "]");
            q.Open();
            EXPECT_EQ(q.Fields()[0].AsLargeInt(), 3 * run) << c << "\n" << r.Log;
        }
    }
}

}  // namespace
}  // namespace quorlix::test
