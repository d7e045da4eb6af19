// End-to-end: Update, Upsert and Delete find their rows by every column of the key, on each kind of
// target, by a one-collection session whose UpdateKey names several columns and by a
// collections-to-tables session that takes the table's whole primary key; rows whose key is null
// or missing fail into the bad-row file instead of being added again at every run (a text key's
// null is no empty text); and an upsert
// into tables a collections-to-tables session makes keys them by _id. (Our MariaDB stands for
// MySQL here.)
#include <gtest/gtest.h>

#include "E2EEnv.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBKindTable.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {
namespace {

const TTextRows kPairs = {{"1", "1", "a"}, {"1", "2", "b"}, {"2", "1", "c"}};

class Keys : public TTargetRunTest {
protected:
    // pairs (k, k2, v) holding rows; keyed: primary key (k, k2), else no key at all.
    void CreatePairs(const std::string& table, const TTextRows& rows, bool keyed = true) {
        Target->Exec("create table " + Target->Qualified(table) + " (k integer" + (keyed ? " not null" : "") +
                     ", k2 integer" + (keyed ? " not null" : "") + ", v varchar(10)" +
                     (keyed ? ", primary key (k, k2)" : "") + ")");
        for (const auto& r : rows)
            Target->Exec("insert into " + Target->Qualified(table) + " values (" + r[0] + ", " + r[1] +
                         ", '" + r[2] + "')");
    }
    TTextRows Pairs(const std::string& table) {
        return Target->Rows("select k, k2, v from " + Target->Qualified(table));
    }
    // A one-collection session of the documents of collection into table, by UpdateKey "k,k2".
    TKeys PairKeys(const std::string& collection, const std::string& table,
                   const std::string& loadType) const {
        return {{"ConvertType", "MongoCollectionToTable"},
                {"SourceType", "MongoCollection"},
                {"DestType", "Table"},
                {"SourceCollection", collection},
                {"UseComplexData", "0"},
                {"DestSchema", Target->Schema},
                {"DestTable", Target->Name(table)},
                {"LoadType", loadType},
                {"UpdateKey", Target->Name("k") + "," + Target->Name("k2")},
                {"DestFields",
                 Target->Name("k") + ";;;|" + Target->Name("k2") + ";;;|" + Target->Name("v") + ";;;"},
                {"ErrorsToAllow", "50"}};
    }
    // A collections-to-tables upsert; tableMaps as stored.
    TKeys UpsertSetKeys(const std::string& collections, const std::string& tableMaps, bool includeId) const {
        return {{"ConvertType", "MongoCollectionSetToTableSet"},
                {"SourceType", "MongoCollectionSet"},
                {"DestType", "TableSet"},
                {"SelectedItems", collections},
                {"UseComplexData", "0"},
                {"IncludeMongoID", includeId ? "1" : "0"},
                {"DestSchema", Target->Schema},
                {"LoadType", "Upsert"},
                {"TableMaps", tableMaps},
                {"ErrorsToAllow", "50"}};
    }
    TRunResult RunSession(const TKeys& keys, const std::string& name) {
        return RunSessionFile(keys, *Mongo, *Target, name);
    }
    std::string RunScript(const std::string& file) { return RunSqlScript(*Target, file); }
    std::string BadFile(const std::string& collection) const {
        return Home->ConfigPath() + collection + "_bad.csv";
    }
    bool HasTable(const std::string& table) {
        try {
            Target->Rows("select count(*) from " + Target->Qualified(table));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

// The table of the issue: (1,1,a) (1,2,b) (2,1,c) under primary key (k, k2). Upsert of (2,2,D)
// adds a row and keeps (2,1,c); Update of (1,2) changes that row alone; Delete of (2,1) removes
// that row alone. Live, and by the SQL script of the same sessions run on a copy of the table.
TEST_P(Keys, UpsertUpdateAndDeleteByEveryKeyColumn) {
    Mongo->Insert("upsert_docs", {R"({"k": 2, "k2": 2, "v": "D"})"});
    Mongo->Insert("update_docs", {R"({"k": 1, "k2": 2, "v": "B"})"});
    Mongo->Insert("delete_docs", {R"({"k": 2, "k2": 1, "v": "-"})"});
    struct TStep {
        const char* Collection;
        const char* LoadType;  // as stored
        TTextRows After;
    };
    const TStep steps[] = {
        {"upsert_docs", "3", {{"1", "1", "a"}, {"1", "2", "b"}, {"2", "1", "c"}, {"2", "2", "D"}}},
        {"update_docs", "2", {{"1", "1", "a"}, {"1", "2", "B"}, {"2", "1", "c"}, {"2", "2", "D"}}},
        {"delete_docs", "Delete", {{"1", "1", "a"}, {"1", "2", "B"}, {"2", "2", "D"}}},
    };
    CreatePairs("pairs", kPairs);
    CreatePairs("pairs_script", kPairs);
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Collection);
        const TRunResult r = RunSession(PairKeys(step.Collection, "pairs", step.LoadType),
                                        std::string(step.Collection) + ".uld");
        EXPECT_EQ(r.Status, 0) << r.Log;
        EXPECT_TRUE(SameRows(Pairs("pairs"), step.After)) << r.Log;

        // The InterBase dialect writes no upsert statement into a script.
        if (Target->Kind == "InterBase" && std::string(step.LoadType) == "3") {
            Target->Exec("insert into " + Target->Qualified("pairs_script") + " values (2, 2, 'D')");
            continue;
        }
        const std::string script = Target->Dir.File(std::string(step.Collection) + ".sql");
        TKeys toFile = PairKeys(step.Collection, "pairs_script", step.LoadType);
        toFile.push_back({"SaveTo", "SQL File"});
        toFile.push_back({"SaveToSqlFile", script});
        const TRunResult f = RunSession(toFile, std::string(step.Collection) + "_file.uld");
        EXPECT_EQ(f.Status, 0) << f.Log;
        const std::string text = RunScript(script);
        EXPECT_TRUE(SameRows(Pairs("pairs_script"), step.After)) << text;
    }

    // A key column that is not among the columns is named before anything is written.
    TKeys wrongKey = PairKeys("upsert_docs", "pairs", "3");
    wrongKey[8].second = Target->Name("k") + "," + Target->Name("kx");
    const TRunResult r = RunSession(wrongKey, "wrong_key.uld");
    EXPECT_NE(r.Status, 0) << r.Log;
    EXPECT_NE(r.Log.find("primary key \"" + Target->Name("kx") + "\" is not in column list"),
              std::string::npos)
        << r.Log;
    EXPECT_TRUE(SameRows(Pairs("pairs"), steps[2].After)) << r.Log;
}

// A collections-to-tables upsert into a table keyed (k, k2): by its whole primary key.
TEST_P(Keys, CollectionsToTablesUpsertByTheWholePrimaryKey) {
    Mongo->Insert("pairs_docs", {R"({"k": 2, "k2": 2, "v": "D"})", R"({"k": 1, "k2": 1, "v": "A"})"});
    CreatePairs("pairs", kPairs);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const TRunResult r =
            RunSession(UpsertSetKeys("pairs_docs", "-1;pairs_docs;" + Target->Name("pairs"), false),
                       "run" + IntToStr(run) + ".ula");
        EXPECT_EQ(r.Status, 0) << r.Log;
        EXPECT_TRUE(
            SameRows(Pairs("pairs"), {{"1", "1", "A"}, {"1", "2", "b"}, {"2", "1", "c"}, {"2", "2", "D"}}))
            << r.Log;
    }
}

// Documents whose key is null or missing cannot be matched: each run fails them into the bad-row
// file, naming the key column, and writes the others; the table keeps one row per key however
// often it runs (a table without a key, where every such row was added again before).
TEST_P(Keys, NullOrMissingKeysFailAndAreNeverAddedAgain) {
    Mongo->Insert("sparse", {R"({"k": 1, "k2": 1, "v": "A"})", R"({"k": 3, "v": "m"})",
                             R"({"k": 4, "k2": null, "v": "n"})", R"({"k": 5, "k2": 5, "v": "E"})"});
    CreatePairs("loose", {{"1", "1", "a"}}, false);
    const std::string k2 = "key column \"" + Target->Name("k2") + "\" is null or missing";
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const TRunResult r = RunSession(PairKeys("sparse", "loose", "3"), "upsert" + IntToStr(run) + ".uld");
        EXPECT_NE(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find(k2), std::string::npos) << r.Log;
        EXPECT_TRUE(SameRows(Pairs("loose"), {{"1", "1", "A"}, {"5", "5", "E"}})) << r.Log;
        const std::string bad = ReadWholeFile(BadFile("sparse"));
        EXPECT_NE(bad.find("\"m\""), std::string::npos) << bad;
        EXPECT_NE(bad.find("\"n\""), std::string::npos) << bad;
        EXPECT_EQ(bad.find("\"E\""), std::string::npos) << bad;
    }
    // Update and Delete fail such rows too, rather than counting them as matching no row.
    TRunResult r = RunSession(PairKeys("sparse", "loose", "2"), "update.uld");
    EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
    EXPECT_TRUE(SameRows(Pairs("loose"), {{"1", "1", "A"}, {"5", "5", "E"}})) << r.Log;
    r = RunSession(PairKeys("sparse", "loose", "Delete"), "delete.uld");
    EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
    EXPECT_EQ(Pairs("loose"), TTextRows{}) << r.Log;

    // The SQL script leaves them out the same way.
    if (Target->Kind != "InterBase") {
        const std::string script = Target->Dir.File("sparse.sql");
        TKeys toFile = PairKeys("sparse", "loose", "3");
        toFile.push_back({"SaveTo", "SQL File"});
        toFile.push_back({"SaveToSqlFile", script});
        r = RunSession(toFile, "file.uld");
        EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
        const std::string text = RunScript(script);
        EXPECT_TRUE(SameRows(Pairs("loose"), {{"1", "1", "A"}, {"5", "5", "E"}})) << text;
        EXPECT_EQ(text.find("'m'"), std::string::npos) << text;
    }

    // SQLite gives a row whose INTEGER PRIMARY KEY is NULL a new rowid: it would be a new row at
    // every run.
    if (Target->Kind != "SQLite") return;
    Target->Exec("create table ids (id integer primary key, v varchar(10))");
    Mongo->Insert("id_docs",
                  {R"({"id": 1, "v": "a"})", R"({"v": "no id"})", R"({"id": null, "v": "null id"})"});
    TKeys keys = PairKeys("id_docs", "ids", "3");
    keys[8].second = "id";
    keys[9].second = "id;;;|v;;;";
    for (int run = 1; run <= 3; ++run) {
        r = RunSession(keys, "ids" + IntToStr(run) + ".uld");
        EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find("key column \"id\" is null or missing"), std::string::npos) << r.Log;
        EXPECT_EQ(Target->Rows("select id, v from ids"), (TTextRows{{"1", "a"}})) << r.Log;
    }
}

// A text key: the empty text is a key like any other, and a null or missing key is none. Upsert,
// Update and Delete find the row of "" by {t: ""} alone; {t: null} and {} fail into the bad-row
// file on every run, naming the key column, and never match the row of "" (nor are they added
// again); so does a null text part of a composite key.
TEST_P(Keys, NullOrMissingTextKeysAreNoEmptyText) {
    Mongo->Insert("words", {R"({"k": 1, "t": "", "v": "E"})", R"({"k": 1, "t": null, "v": "N"})",
                            R"({"k": 1, "v": "M"})", R"({"k": 1, "t": "x", "v": "X"})"});
    Target->Exec("create table " + Target->Qualified("texts") + " (k integer, t varchar(10), v varchar(10))");
    Target->Exec("insert into " + Target->Qualified("texts") + " values (1, '', 'e0')");
    Target->Exec("insert into " + Target->Qualified("texts") + " values (1, 'x', 'x0')");
    const auto texts = [&] { return Target->Rows("select t, v from " + Target->Qualified("texts")); };
    const auto keys = [&](const std::string& loadType, const std::string& key) {
        TKeys k = PairKeys("words", "texts", loadType);
        k[8].second = key;
        k[9].second = Target->Name("k") + ";;;|" + Target->Name("t") + ";;;|" + Target->Name("v") + ";;;";
        return k;
    };
    const std::string t = Target->Name("t");
    const std::string named = "key column \"" + t + "\" is null or missing";
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const TRunResult r = RunSession(keys("3", t), "upsert" + IntToStr(run) + ".uld");
        EXPECT_NE(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find(named), std::string::npos) << r.Log;
        EXPECT_TRUE(SameRows(texts(), {{"", "E"}, {"x", "X"}})) << r.Log;
        const std::string bad = ReadWholeFile(BadFile("words"));
        EXPECT_NE(bad.find("\"N\""), std::string::npos) << bad;
        EXPECT_NE(bad.find("\"M\""), std::string::npos) << bad;
        EXPECT_EQ(bad.find("\"E\""), std::string::npos) << bad;
    }
    Target->Exec("update " + Target->Qualified("texts") + " set v = 'old'");
    TRunResult r = RunSession(keys("2", t), "update.uld");
    EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
    EXPECT_TRUE(SameRows(texts(), {{"", "E"}, {"x", "X"}})) << r.Log;
    // The composite key (k, t): its null text part fails the same way.
    r = RunSession(keys("3", Target->Name("k") + "," + t), "composite.uld");
    EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find(named), std::string::npos) << r.Log;
    EXPECT_TRUE(SameRows(texts(), {{"", "E"}, {"x", "X"}})) << r.Log;
    // Delete of {t: null} deletes nothing; {t: ""} deletes the row of "".
    Mongo->Insert("nulls", {R"({"k": 1, "t": null, "v": "N"})", R"({"k": 1, "v": "M"})"});
    TKeys del = keys("Delete", t);
    del[3].second = "nulls";
    r = RunSession(del, "delete_nulls.uld");
    EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
    EXPECT_TRUE(SameRows(texts(), {{"", "E"}, {"x", "X"}})) << r.Log;
    r = RunSession(keys("Delete", t), "delete.uld");
    EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
    EXPECT_EQ(texts(), TTextRows{}) << r.Log;
}

// A collections-to-tables upsert whose table is not there: with IncludeMongoID=1 the table it
// makes has _id as its primary key, and later runs upsert into it (the same rows, one per
// document); without _id the session is refused before any table is made.
TEST_P(Keys, UpsertIntoTablesItMakesKeysThemById) {
    Mongo->Insert("fresh", {R"({"_id": {"$oid": "65f000000000000000000001"}, "name": "a", "qty": 1})",
                            R"({"_id": {"$oid": "65f000000000000000000002"}, "name": "b", "qty": 2})"});
    const TKeys keys = UpsertSetKeys("fresh", "-1;fresh;fresh", true);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        if (run == 3)
            Mongo->Insert("fresh",
                          {R"({"_id": {"$oid": "65f000000000000000000003"}, "name": "c", "qty": 3})"});
        const TRunResult r = RunSession(keys, "fresh" + IntToStr(run) + ".ula");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_TRUE(SameRows(
            Target->Rows("select " + Target->Name("name") + ", " + Target->Name("qty") + " from " +
                         Target->Qualified("fresh")),
            run < 3 ? TTextRows{{"a", "1"}, {"b", "2"}} : TTextRows{{"a", "1"}, {"b", "2"}, {"c", "3"}}))
            << r.Log;
    }
    // The catalog shows _id as the table's primary key, and it holds: the rows cannot go in twice.
    std::unique_ptr<TDBDictionary> dictionary = CreateDBDictionary(Target->Conn->ProviderName);
    ASSERT_NE(dictionary, nullptr);
    dictionary->SetConnection(Target->Conn.get());
    const std::vector<std::string> key = dictionary->GetKeyFieldNames(Target->Schema, Target->Name("fresh"));
    ASSERT_EQ(key.size(), 1u);
    EXPECT_TRUE(SameText(key[0], "_id")) << key[0];
    EXPECT_THROW(Target->Exec("insert into " + Target->Qualified("fresh") + " select * from " +
                              Target->Qualified("fresh")),
                 EDatabaseError);

    // Without _id: refused as a whole, also the item whose table is there, and no table is made.
    Mongo->Insert("pairs_docs", {R"({"k": 2, "k2": 2, "v": "D"})"});
    CreatePairs("pairs", kPairs);
    Mongo->Insert("fresh2", {R"({"name": "x", "qty": 9})"});
    const TKeys refused = UpsertSetKeys(
        "pairs_docs,fresh2", "-1;pairs_docs;" + Target->Name("pairs") + "|-1;fresh2;fresh2", false);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const TRunResult r = RunSession(refused, "refused" + IntToStr(run) + ".ula");
        EXPECT_NE(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("Upsert needs IncludeMongoID=1 or an existing keyed table: the table \"fresh2\" "
                             "does not exist"),
                  std::string::npos)
            << r.Log;
        EXPECT_FALSE(HasTable("fresh2"));
        EXPECT_TRUE(SameRows(Pairs("pairs"), kPairs)) << r.Log;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Keys, ::testing::ValuesIn(kTargetKinds), KindName);

}  // namespace
}  // namespace quorlix::test
