// End-to-end: saved sessions run by the quorlix executable, from the MongoDB test server into each
// kind of target database; the rows in the target are compared with the expected rows both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "BsonInsert.h"
#include "E2EEnv.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {
namespace {

// Five orders with a nested address, a nested billing document (both have a "city"), a date and
// an array.
const std::vector<std::string> kOrders = {
    R"({"_id": 1, "code": "A-1", "qty": 3, "price": 9.5, "ordered": {"$date": "2024-03-01T10:20:30.000Z"}, "address": {"city": "Lisbon", "zip": "1000"}, "billing": {"city": "Porto"}, "tags": ["x", "y"]})",
    R"({"_id": 2, "code": "A-2", "qty": 5, "price": 1.25, "ordered": {"$date": "2024-03-02T11:00:00.000Z"}, "address": {"city": "Faro", "zip": "8000"}, "billing": {"city": "Braga"}, "tags": []})",
    R"({"_id": 3, "code": "A-3", "qty": 7, "price": 100, "ordered": {"$date": "2024-03-03T12:00:00.000Z"}, "address": {"city": "Evora", "zip": "7000"}, "billing": {"city": "Evora"}, "tags": ["z"]})",
    R"({"_id": 4, "code": "A-4", "qty": 1, "price": 0.5, "ordered": {"$date": "2024-03-04T00:00:00.000Z"}, "address": {"city": "Porto", "zip": "4000"}, "billing": {"city": "Lisbon"}, "tags": ["x"]})",
    R"({"_id": 5, "code": "A-5", "qty": 9, "price": 20.75, "ordered": {"$date": "2024-12-31T23:59:59.000Z"}, "address": {"city": "Braga", "zip": "4700"}, "billing": {"city": "Faro"}, "tags": []})",
};

const TTextRows kOrderRows = {
    {"A-1", "3", "9.5", "2024-03-01 10:20:30", "Lisbon", "1000", "Porto", R"([ "x", "y" ])"},
    {"A-2", "5", "1.25", "2024-03-02 11:00:00", "Faro", "8000", "Braga", "[  ]"},
    {"A-3", "7", "100", "2024-03-03 12:00:00", "Evora", "7000", "Evora", R"([ "z" ])"},
    {"A-4", "1", "0.5", "2024-03-04 00:00:00", "Porto", "4000", "Lisbon", R"([ "x" ])"},
    {"A-5", "9", "20.75", "2024-12-31 23:59:59", "Braga", "4700", "Faro", "[  ]"},
};

const std::vector<std::string> kColumns = {"code", "qty", "price",        "ordered",
                                           "city", "zip", "billing_city", "tags"};

// The rows a query gives, sorted, each "a|b|..." of its cells: cell(i, field) gives the text of
// column i's value, "-" stands for NULL.
std::vector<std::string> SortedRows(TTarget& target, const std::string& sql,
                                    const std::function<std::string(size_t, TField&)>& cell) {
    TUniQuery q(target.Conn.get());
    q.SetSQL(sql);
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) {
        std::string row;
        for (size_t i = 0; i < q.FieldCount(); ++i) {
            TField& f = q.Fields()[i];
            row += (i ? "|" : "") + (f.IsNull() ? std::string("-") : cell(i, f));
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

TTextRows Pick(std::initializer_list<size_t> rows) {
    TTextRows out;
    for (size_t i : rows) out.push_back(kOrderRows[i]);
    return out;
}

const std::vector<std::string> kOther = {"Z-9", "1", "1.5", "2020-01-01 00:00:00", "X", "Y", "Z", "[]"};

class Transfer : public TTargetRunTest {
protected:
    void SetUp() override {
        TTargetRunTest::SetUp();
        if (IsSkipped()) return;
        Mongo->Insert("orders", kOrders);
    }

    // The orders table of the target; keyed: code is its primary key (else the table declares no
    // key, as tables made by hand often do).
    void CreateOrders(const std::string& table, bool keyed = true) {
        Target->Exec("create table " + Target->Qualified(table) + " (code varchar(20) not null" +
                     (keyed ? " primary key" : "") + ", qty integer, price numeric(10,2), ordered " +
                     Target->TimestampType +
                     ", city varchar(40), zip varchar(10), billing_city varchar(40), " +
                     "tags varchar(200))");
    }
    void Fill(const std::string& table, const TTextRows& rows) {
        for (const auto& r : rows)
            Target->Exec("insert into " + Target->Qualified(table) + " values ('" + r[0] + "', " + r[1] +
                         ", " + r[2] + ", '" + r[3] + "', '" + r[4] + "', '" + r[5] + "', '" + r[6] + "', '" +
                         r[7] + "')");
    }
    TTextRows Select(const std::string& table) {
        std::string list;
        for (const std::string& c : kColumns) list += (list.empty() ? "" : ", ") + c;
        return Target->Rows("select " + list + " from " + Target->Qualified(table));
    }
    // "code;;;|qty;;;|..." in the names of the target's catalog.
    std::string DestFields() const {
        std::string s;
        for (const std::string& c : kColumns) s += (s.empty() ? "" : "|") + Target->Name(c) + ";;;";
        return s;
    }
    // The keys of a collection-to-table session into table.
    TKeys CollectionKeys(const std::string& collection, const std::string& table,
                         const std::string& loadType) const {
        return {{"ConvertType", "MongoCollectionToTable"},
                {"SourceType", "MongoCollection"},
                {"DestType", "Table"},
                {"SourceCollection", collection},
                {"UseComplexData", "0"},
                {"DestSchema", Target->Schema},
                {"DestTable", Target->Name(table)},
                {"LoadType", loadType},
                {"UpdateKey", Target->Name("code")},
                {"DestFields", DestFields()},
                {"ErrorsToAllow", "50"}};
    }
    TRunResult RunSession(const TKeys& keys, const std::string& name = "s.uld") {
        return RunSessionFile(keys, *Mongo, *Target, name);
    }
    // Runs the statements of an SQL script file on the target, one by one.
    std::string RunScript(const std::string& file) { return RunSqlScript(*Target, file); }
    std::string BadFile(const std::string& collection) const {
        return Home->ConfigPath() + collection + "_bad.csv";
    }
};

TEST_P(Transfer, EveryLoadType) {
    struct TCase {
        const char* LoadType;  // as stored: the code of the first four, else the word
        TTextRows Before;
        TTextRows After;
    };
    const TTextRows changed = {{"A-1", "0", "0", "2020-01-01 00:00:00", "-", "-", "-", "-"}};
    TTextRows all = kOrderRows, allAndOther = kOrderRows, allChanged;
    allAndOther.push_back(kOther);
    for (auto r : kOrderRows) {
        r[1] = "0";
        allChanged.push_back(r);
    }
    allChanged.push_back(kOther);
    const TCase cases[] = {
        {"0", {}, all},                                                                      // Append
        {"1", {kOther, {"Z-8", "2", "2", "2020-01-02 00:00:00", "a", "b", "c", "d"}}, all},  // Replace
        {"2", allChanged, allAndOther},                                                      // Update
        {"3", {changed[0], kOther}, allAndOther},                                            // Upsert
        {"Delete", allAndOther, {kOther}},
        {"Struct Only", {kOther}, {kOther}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("LoadType=") + c.LoadType);
        const std::string table = "orders_" + IntToStr(++n);
        CreateOrders(table);
        Fill(table, c.Before);
        const TRunResult r = RunSession(CollectionKeys("orders", table, c.LoadType), table + ".uld");
        EXPECT_EQ(r.Status, 0) << r.Log << r.Output;
        EXPECT_TRUE(SameRows(Select(table), c.After)) << r.Log;
        if (std::string(c.LoadType) != "Struct Only") {
            EXPECT_NE(r.Log.find("Total Convert Records: 5"), std::string::npos) << r.Log;
        }
    }
}

// Upsert by a key column that the table declares neither primary nor unique: one row per key,
// updated where it was, added where it was not, as with a keyed table.
TEST_P(Transfer, UpsertIntoATableWithoutAKey) {
    CreateOrders("orders", false);
    Fill("orders", {{"A-1", "0", "0", "2020-01-01 00:00:00", "-", "-", "-", "-"}, kOther});
    const TRunResult r = RunSession(CollectionKeys("orders", "orders", "3"));
    EXPECT_EQ(r.Status, 0) << r.Log << r.Output;
    TTextRows allAndOther = kOrderRows;
    allAndOther.push_back(kOther);
    EXPECT_TRUE(SameRows(Select("orders"), allAndOther)) << r.Log;

    // The SQL script of the same upsert, run on the same table as it was: the same rows. (The
    // InterBase dialect writes no upsert statement.)
    if (Target->Kind == "InterBase") return;
    CreateOrders("orders_2", false);
    Fill("orders_2", {{"A-1", "0", "0", "2020-01-01 00:00:00", "-", "-", "-", "-"}, kOther});
    const std::string script = Target->Dir.File("upsert.sql");
    TKeys toFile = CollectionKeys("orders", "orders_2", "3");
    toFile.push_back({"SaveTo", "SQL File"});
    toFile.push_back({"SaveToSqlFile", script});
    const TRunResult f = RunSession(toFile, "file.uld");
    EXPECT_EQ(f.Status, 0) << f.Log;
    const std::string text = RunScript(script);
    EXPECT_TRUE(SameRows(Select("orders_2"), allAndOther)) << text;
}

// A null or missing number of a document, written into a NUMERIC column, into an integer column
// and by the SQL script: NULL each time, the row written.
TEST_P(Transfer, NullAndMissingNumbersAreNull) {
    Mongo->Insert("sparse", {R"({"code": "N-1", "qty": null, "price": null})", R"({"code": "N-2"})",
                             R"({"code": "N-3", "qty": 2, "price": 4.25})"});
    const TTextRows expected = {
        {"N-1", "<null>", "<null>"}, {"N-2", "<null>", "<null>"}, {"N-3", "2", "4.25"}};
    const std::string fields =
        Target->Name("code") + ";;;|" + Target->Name("qty") + ";;;|" + Target->Name("price") + ";;;";
    auto keys = [&](const std::string& table) {
        TKeys k = CollectionKeys("sparse", table, "0");
        for (auto& [name, value] : k)
            if (name == "DestFields") value = fields;
        return k;
    };
    auto select = [&](const std::string& table) {
        return Target->Rows("select code, qty, price from " + Target->Qualified(table));
    };
    CreateOrders("orders");
    TRunResult r = RunSession(keys("orders"));
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(select("orders"), expected)) << r.Log;

    CreateOrders("orders_2");
    const std::string script = Target->Dir.File("sparse.sql");
    TKeys toFile = keys("orders_2");
    toFile.push_back({"SaveTo", "SQL File"});
    toFile.push_back({"SaveToSqlFile", script});
    r = RunSession(toFile, "file.uld");
    EXPECT_EQ(r.Status, 0) << r.Log;
    const std::string text = RunScript(script);
    EXPECT_TRUE(SameRows(select("orders_2"), expected)) << text;
}

TEST_P(Transfer, NestedDocumentsAsJsonText) {
    Target->Exec("create table " + Target->Qualified("orders_json") +
                 " (code varchar(20), address varchar(200), " + "billing varchar(200), tags varchar(200))");
    TKeys keys = CollectionKeys("orders", "orders_json", "0");
    keys[4].second = "1";  // UseComplexData
    keys.push_back({"Columns", "1|5|6|7"});
    keys.push_back({"SelectedColumnNames", "code|address|billing|tags"});
    keys[9].second = Target->Name("code") + ";;;|" + Target->Name("address") + ";;;|" +
                     Target->Name("billing") + ";;;|" + Target->Name("tags") + ";;;";
    const TRunResult r = RunSession(keys);
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(
        Target->Rows("select code, address, billing, tags from " + Target->Qualified("orders_json") +
                     " where code = 'A-1'"),
        {{"A-1", R"({ "city" : "Lisbon", "zip" : "1000" })", R"({ "city" : "Porto" })", R"([ "x", "y" ])"}}))
        << r.Log;
}

TEST_P(Transfer, QueryToTable) {
    CreateOrders("orders");
    TKeys keys = CollectionKeys("orders", "orders", "0");
    keys[0].second = "MongoQueryToTable";
    keys[1].second = "MongoQuery";
    keys[3] = {"Query", R"({"find": "orders", "filter": {"qty": {"$gt": 4}}})"};
    TRunResult r = RunSession(keys, "q.ulq");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(Select("orders"), Pick({1, 2, 4})));

    // An aggregate names no collection of its own: all its rows are read.
    keys[3].second =
        R"({"aggregate": "orders", "pipeline": [{"$match": {"qty": {"$lt": 4}}}], "cursor": {}})";
    r = RunSession(keys, "a.ulq");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(Select("orders"), Pick({0, 1, 2, 3, 4})));

    // A command that writes is refused, never run.
    keys[3].second = R"({"insert": "orders", "documents": [{"code": "EVIL"}]})";
    r = RunSession(keys, "w.ulq");
    EXPECT_NE(r.Status, 0) << r.Log;
    EXPECT_EQ(Mongo->Count("orders"), 5);
}

TEST_P(Transfer, SimilarCollectionsIntoOneTable) {
    Mongo->Insert("part_a", {kOrders[0], kOrders[1], kOrders[2]});
    Mongo->Insert("part_b", {kOrders[3], kOrders[4]});
    CreateOrders("orders");
    TKeys keys = CollectionKeys("", "orders", "1");
    keys[0].second = "MongoCollectionSetToTable";
    keys[1].second = "MongoCollectionSet";
    keys[3] = {"SelectedItems", "part_a,part_b"};
    const TRunResult r = RunSession(keys, "s.uls");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(Select("orders"), kOrderRows)) << r.Log;
    EXPECT_NE(r.Log.find("Succeeded 2 collections"), std::string::npos) << r.Log;
}

TEST_P(Transfer, CollectionsToTablesCreatesTheMissingTable) {
    Mongo->Insert("shipments", kOrders);
    CreateOrders("orders");
    std::string map;
    const std::vector<std::string> source = {"code", "qty", "price",        "ordered",
                                             "city", "zip", "billing.city", "tags"};
    for (size_t i = 0; i < source.size(); ++i)
        map += (map.empty() ? "" : "|") + std::string("-1;") + source[i] + ";" + Target->Name(kColumns[i]) +
               ";;0";
    const TKeys keys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                        {"SourceType", "MongoCollectionSet"},
                        {"DestType", "TableSet"},
                        {"SelectedItems", "orders,shipments"},
                        {"UseComplexData", "0"},
                        {"Collections", "orders,shipments"},
                        {"DestSchema", Target->Schema},
                        {"LoadType", "Append"},
                        {"TableMaps", "-1;orders;" + Target->Name("orders") + "|-1;shipments;shipments"},
                        {"FieldsMaps", "orders=" + map},
                        {"ErrorsToAllow", "50"}};
    const TRunResult r = RunSession(keys, "s.ula");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(Select("orders"), kOrderRows)) << r.Log;
    // The new table's columns are the source's, the two nested "city" fields apart.
    EXPECT_TRUE(
        SameRows(Target->Rows("select code, city, billing_city from " + Target->Qualified("shipments")),
                 {{"A-1", "Lisbon", "Porto"},
                  {"A-2", "Faro", "Braga"},
                  {"A-3", "Evora", "Evora"},
                  {"A-4", "Porto", "Lisbon"},
                  {"A-5", "Braga", "Faro"}}))
        << r.Log;
}

// The created table has a column for every field the reader takes its columns from, the fields
// of the first 50 documents: also for one first seen in the 30th, and every document is copied.
TEST_P(Transfer, CreatedTableHasTheColumnsOfTheFirstFiftyDocuments) {
    std::vector<std::string> docs;
    for (int i = 1; i <= 60; ++i)
        docs.push_back(Format(R"({"code": "c%d", "qty": %d%s})", i, i, i == 30 ? R"(, "late": "L30")" : ""));
    Mongo->Insert("latecomers", docs);
    const TKeys keys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                        {"SourceType", "MongoCollectionSet"},
                        {"DestType", "TableSet"},
                        {"SelectedItems", "latecomers"},
                        {"UseComplexData", "0"},
                        {"Collections", "latecomers"},
                        {"DestSchema", Target->Schema},
                        {"LoadType", "Append"},
                        {"TableMaps", "-1;latecomers;latecomers"},
                        {"ErrorsToAllow", "50"}};
    const TRunResult r = RunSession(keys, "s.ula");
    ASSERT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(Target->Rows("select count(*) from " + Target->Qualified("latecomers")), (TTextRows{{"60"}}))
        << r.Log;
    EXPECT_EQ(Target->Rows("select code, qty from " + Target->Qualified("latecomers") + " where " +
                           Target->Name("late") + " = 'L30'"),
              (TTextRows{{"c30", "30"}}))
        << r.Log;
}

// A session without FieldsMaps runs again (a nightly job) into the tables there now: one it made
// on its first run, one made by hand with three of the columns. Each field goes to the column of
// its name, as the first run's table names it (billing.city in billing_city); the fields a table
// has no column for are named in the log.
TEST_P(Transfer, CollectionsToTablesRunsAgainIntoTheTablesThere) {
    Mongo->Insert("shipments", kOrders);
    Target->Exec("create table " + Target->Qualified("orders") +
                 " (code varchar(20), qty integer, billing_city varchar(40))");
    const TKeys keys = SetToTablesKeys(*Target, "orders,shipments",
                                       "-1;orders;" + Target->Name("orders") + "|-1;shipments;shipments");
    const std::string table = (Target->Schema.empty() ? "" : Target->Schema + ".") + Target->Name("orders");
    const std::string unmatched =
        "The table \"" + table +
        "\" has no column for the fields price, ordered, city, zip, tags of \"orders\": "
        "they are not copied.";
    TTextRows shortRows, twice;
    for (const auto& row : kOrderRows) {
        shortRows.push_back({row[0], row[1], row[6]});
        twice.push_back(row);
        twice.push_back(row);
    }
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const TRunResult r = RunSession(keys, "nightly" + IntToStr(run) + ".ula");
        ASSERT_EQ(r.Status, 0) << r.Log;
        EXPECT_EQ(CountOf(r.Log, unmatched), 1u) << r.Log;
        EXPECT_EQ(CountOf(r.Log, "has no column for the fields"), 1u) << r.Log;
    }
    EXPECT_TRUE(SameRows(Select("shipments"), twice));
    TTextRows shortTwice = shortRows;
    shortTwice.insert(shortTwice.end(), shortRows.begin(), shortRows.end());
    EXPECT_TRUE(SameRows(Target->Rows("select code, qty, billing_city from " + Target->Qualified("orders")),
                         shortTwice));
}

// An empty collection among the chosen ones makes no table (one without columns could take no
// row): its item copies 0 rows and says why, and the other collections are copied.
TEST_P(Transfer, EmptyCollectionMakesNoTable) {
    Mongo->Command(R"({"create": "empty_coll"})");
    const TKeys keys =
        SetToTablesKeys(*Target, "empty_coll,orders", "-1;empty_coll;empty_coll|-1;orders;orders");
    const TRunResult r = RunSession(keys, "s.ula");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_NE(r.Log.find(
                  "The collection \"empty_coll\" is empty: no table is made for it, and no rows are copied."),
              std::string::npos)
        << r.Log;
    EXPECT_NE(r.Log.find("Succeeded 2 collections"), std::string::npos) << r.Log;
    EXPECT_THROW(Target->Rows("select count(*) from " + Target->Qualified("empty_coll")), EDatabaseError);
    EXPECT_TRUE(SameRows(Select("orders"), kOrderRows)) << r.Log;
}

// Two fields whose names differ only in letter case become two columns of the created table,
// each of its own type and with its own values.
TEST_P(Transfer, CreatedTableKeepsFieldsDifferingInLetterCase) {
    const std::string longer = "twenty-five characters ok";
    Mongo->Insert("people", {R"({"code": "p1", "Name": "Ann", "name": ")" + longer + R"("})",
                             R"({"code": "p2", "Name": "Bob", "name": "b"})"});
    const TKeys keys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                        {"SourceType", "MongoCollectionSet"},
                        {"DestType", "TableSet"},
                        {"SelectedItems", "people"},
                        {"UseComplexData", "0"},
                        {"Collections", "people"},
                        {"DestSchema", Target->Schema},
                        {"LoadType", "Append"},
                        {"TableMaps", "-1;people;people"},
                        {"ErrorsToAllow", "50"}};
    const TRunResult r = RunSession(keys, "s.ula");
    ASSERT_EQ(r.Status, 0) << r.Log;
    // The second name is suffixed. (The first is "Name" or, where the kind folds names, "name":
    // either reads as name on every target.)
    const std::string select = "select code, " + Target->Name("name") + ", " + Target->Name("name_2") +
                               " from " + Target->Qualified("people");
    EXPECT_TRUE(SameRows(Target->Rows(select), {{"p1", "Ann", longer}, {"p2", "Bob", "b"}})) << r.Log;
    // Run again into the table it made, each field finds its own column once more, also where
    // "name" is the folded name of the first.
    const TRunResult again = RunSession(keys, "again.ula");
    ASSERT_EQ(again.Status, 0) << again.Log;
    EXPECT_TRUE(
        SameRows(Target->Rows(select),
                 {{"p1", "Ann", longer}, {"p2", "Bob", "b"}, {"p1", "Ann", longer}, {"p2", "Bob", "b"}}))
        << again.Log;
}

// A field whose own name holds a dot ("a.b") beside the member b of an embedded a: two fields, two
// columns, neither value dropped; the later runs find the same columns.
TEST_P(Transfer, ADottedFieldNameBesideAnEmbeddedMemberIsAColumnOfItsOwn) {
    Mongo->Insert("dotted", {R"({"code": "d1", "a": {"b": "nested"}, "a.b": "dotted"})",
                             R"({"code": "d2", "a.b": "only dotted"})",
                             R"({"code": "d3", "a": {"b": "only nested"}})"});
    TKeys keys = SetToTablesKeys(*Target, "dotted", "-1;dotted;dotted");
    keys.push_back({"Collections", "dotted"});
    const TRunResult r = RunSession(keys, "s.ula");
    ASSERT_EQ(r.Status, 0) << r.Log;
    const std::string select = "select code, " + Target->Name("b") + ", " + Target->Name("b_2") + " from " +
                               Target->Qualified("dotted");
    // A missing field is the empty text in a text column.
    const TTextRows expected = {
        {"d1", "nested", "dotted"}, {"d2", "", "only dotted"}, {"d3", "only nested", ""}};
    EXPECT_TRUE(SameRows(Target->Rows(select), expected)) << r.Log;
    const TRunResult again = RunSession(keys, "again.ula");
    ASSERT_EQ(again.Status, 0) << again.Log;
    TTextRows twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_TRUE(SameRows(Target->Rows(select), twice)) << again.Log;
}

// The date-times of a column as "yyyy-mm-dd hh:nn:ss.zzz" texts, read on the server, ordered by code.
std::vector<std::string> MillisecondTexts(TTarget& target, const std::string& table,
                                          const std::string& column) {
    const std::string c = target.Name(column);
    std::string expr = c;
    if (target.Kind == "PostgreSQL") expr = "to_char(" + c + ", 'YYYY-MM-DD HH24:MI:SS.MS')";
    if (target.Kind == "MySQL") expr = "date_format(" + c + ", '%Y-%m-%d %H:%i:%s.%f')";
    if (target.Kind == "InterBase") expr = "cast(" + c + " as varchar(30))";
    std::vector<std::string> out;
    for (const auto& row : target.Rows("select " + expr + " from " + target.Qualified(table) + " order by " +
                                       target.Name("code")))
        out.push_back(row[0].substr(0, 23));
    return out;
}

TEST_P(Transfer, CreatedTablesKeepTheMillisecondsOfDates) {
    Mongo->Insert("events", {R"({"code": "e1", "happened": {"$date": "2020-01-01T00:00:37.001Z"}})",
                             R"({"code": "e2", "happened": {"$date": "2024-02-29T23:59:59.999Z"}})",
                             R"({"code": "e3", "happened": {"$date": "1999-12-31T12:00:00.500Z"}})"});
    const std::vector<std::string> expected = {"2020-01-01 00:00:37.001", "2024-02-29 23:59:59.999",
                                               "1999-12-31 12:00:00.500"};
    const TKeys create = {{"ConvertType", "MongoCollectionSetToTableSet"},
                          {"SourceType", "MongoCollectionSet"},
                          {"DestType", "TableSet"},
                          {"SelectedItems", "events"},
                          {"UseComplexData", "0"},
                          {"Collections", "events"},
                          {"DestSchema", Target->Schema},
                          {"LoadType", "Append"},
                          {"TableMaps", "-1;events;events"},
                          {"ErrorsToAllow", "50"}};
    TRunResult r = RunSession(create, "create.ula");
    ASSERT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(MillisecondTexts(*Target, "events", "happened"), expected) << r.Log;

    // Into the table now there: Update binds the values as parameters, the SQL script writes them
    // as literals.
    Mongo->Insert("later", {R"({"code": "e1", "happened": {"$date": "2021-06-30T08:09:10.123Z"}})",
                            R"({"code": "e2", "happened": {"$date": "2021-06-30T08:09:10.004Z"}})"});
    const std::string fields = Target->Name("code") + ";;;|" + Target->Name("happened") + ";;;";
    TKeys update = {{"ConvertType", "MongoCollectionToTable"},
                    {"SourceType", "MongoCollection"},
                    {"DestType", "Table"},
                    {"SourceCollection", "later"},
                    {"UseComplexData", "0"},
                    {"DestSchema", Target->Schema},
                    {"DestTable", Target->Name("events")},
                    {"LoadType", "2"},
                    {"UpdateKey", Target->Name("code")},
                    {"DestFields", fields},
                    {"ErrorsToAllow", "50"}};
    r = RunSession(update, "update.uld");
    ASSERT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(MillisecondTexts(*Target, "events", "happened"),
              (std::vector<std::string>{"2021-06-30 08:09:10.123", "2021-06-30 08:09:10.004", expected[2]}))
        << r.Log;

    // Upsert: parameters against the key, or for InterBase an update, else an insert, of literals
    // (its new text columns are blobs, which take no index and need none here).
    if (Target->Kind != "InterBase")
        Target->Exec("create unique index events_code on " + Target->Qualified("events") + " (" +
                     Target->Name("code") + ")");
    Mongo->Insert("again", {R"({"code": "e3", "happened": {"$date": "2022-01-01T01:02:03.045Z"}})",
                            R"({"code": "e4", "happened": {"$date": "2022-01-01T01:02:03.999Z"}})"});
    TKeys upsert = update;
    upsert[3].second = "again";
    upsert[7].second = "3";
    r = RunSession(upsert, "upsert.uld");
    ASSERT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(MillisecondTexts(*Target, "events", "happened"),
              (std::vector<std::string>{"2021-06-30 08:09:10.123", "2021-06-30 08:09:10.004",
                                        "2022-01-01 01:02:03.045", "2022-01-01 01:02:03.999"}))
        << r.Log;

    const std::string script = Target->Dir.File("events.sql");
    TKeys toFile = update;
    toFile[3].second = "events";
    toFile[7].second = "1";  // Replace: the script deletes the rows first
    toFile.push_back({"SaveTo", "SQL File"});
    toFile.push_back({"SaveToSqlFile", script});
    r = RunSession(toFile, "file.uld");
    ASSERT_EQ(r.Status, 0) << r.Log;
    const std::string text = ReadWholeFile(script);
    size_t start = 0, end;
    while ((end = text.find(";\r\n", start)) != std::string::npos) {
        Target->Exec(text.substr(start, end - start));
        start = end + 3;
    }
    EXPECT_EQ(MillisecondTexts(*Target, "events", "happened"), expected) << text;
}

TEST_P(Transfer, FailedRowsGoToTheBadRowFileAndFailTheRun) {
    // The second A-1 breaks the table's primary key.
    const std::string duplicate =
        R"({"code": "A-1", "qty": 2, "price": 1, "ordered": {"$date": "2024-01-01T00:00:00Z"}, "address": {"city": "Nowhere", "zip": "0"}, "billing": {"city": "-"}, "tags": []})";
    Mongo->Insert("broken", {kOrders[0], duplicate, kOrders[2]});
    CreateOrders("orders");
    TRunResult r = RunSession(CollectionKeys("broken", "orders", "0"));
    EXPECT_NE(r.Status, 0) << r.Log;
    EXPECT_NE(r.Log.find("1 records can not convert"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("Please see the Bad File: " + BadFile("broken")), std::string::npos) << r.Log;
    EXPECT_TRUE(SameRows(Select("orders"), Pick({0, 2})));
    const std::string bad = ReadWholeFile(BadFile("broken"));
    EXPECT_NE(bad.find("Nowhere"), std::string::npos) << bad;
    EXPECT_EQ(bad.find("Lisbon"), std::string::npos) << bad;

    // Beyond the allowed errors the item stops at the failure that passes the limit, on every
    // target: row-by-row targets before the next row; the targets that append in batches learn of
    // the failed rows when the batch is written, and its rows after that failure are not written.
    Mongo->Insert("worse", {duplicate, duplicate, duplicate, kOrders[3]});
    TKeys keys = CollectionKeys("worse", "orders", "0");
    keys.back().second = "1";
    r = RunSession(keys, "worse.uld");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Log.find("Maxinum error count (1) exceeded."), std::string::npos) << r.Log;
    EXPECT_TRUE(SameRows(Select("orders"), Pick({0, 2})));
}

TEST_P(Transfer, SqlFileDestination) {
    CreateOrders("orders");
    const std::string script = Target->Dir.File("orders.sql");
    TKeys keys = CollectionKeys("orders", "orders", "0");
    keys.push_back({"SaveTo", "SQL File"});
    keys.push_back({"SaveToSqlFile", script});
    TRunResult r = RunSession(keys);
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(Select("orders").empty());
    // The script gives the same table when the target runs it.
    const std::string text = ReadWholeFile(script);
    size_t start = 0, end;
    int statements = 0;
    while ((end = text.find(";\r\n", start)) != std::string::npos) {
        Target->Exec(text.substr(start, end - start));
        ++statements;
        start = end + 3;
    }
    // One statement per document, after those that set the session as the program's connections
    // set theirs where the server reads statements by its session's settings (the character set
    // of the script, the zone UTC, escapes, date order; MariaDB's strict mode).
    const bool settingsFirst = Target->Kind == "PostgreSQL" || Target->Kind == "MySQL";
    const int settings = Target->Kind == "PostgreSQL" ? 4 : Target->Kind == "MySQL" ? 3 : 0;
    EXPECT_EQ(statements, 5 + settings) << text;
    EXPECT_EQ(
        text.rfind(Target->Kind == "PostgreSQL" ? "set client_encoding to 'UTF8';" : "set names utf8mb4;",
                   0) == 0,
        settingsFirst)
        << text;
    EXPECT_TRUE(SameRows(Select("orders"), kOrderRows)) << text;

    // Without a file name the table is never written instead.
    CreateOrders("orders_2");
    keys = CollectionKeys("orders", "orders_2", "0");
    keys.push_back({"SaveTo", "SQL File"});
    r = RunSession(keys, "nofile.uld");
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Log.find("\"SQL File\""), std::string::npos) << r.Log;
    EXPECT_TRUE(Select("orders_2").empty());
}

TEST_P(Transfer, RowRange) {
    CreateOrders("orders");
    TKeys keys = CollectionKeys("orders", "orders", "0");
    keys.push_back({"LoadRowsType", "Part"});
    keys.push_back({"SkipRows", "1"});
    keys.push_back({"LoadRows", "2"});
    const TRunResult r = RunSession(keys);
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(Select("orders"), Pick({1, 2}))) << r.Log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Transfer, ::testing::ValuesIn(kTargetKinds), KindName);

// Documents as old drivers and compatible servers leave them, inserted as BSON: a nested value
// holding a string that is not valid UTF-8 keeps its bytes in its JSON text, as a string field
// does, so the target decides: SQLite stores them; PostgreSQL, MariaDB (in the strict mode of its
// default settings, as the test service runs it) and Firebird refuse them and the row goes to the
// bad-row file with the server's message. A document whose BSON is corrupt inside (which a real
// server refuses to store; the test server stands for a compatible one that keeps it) fails its
// row on every target, the field named. The totals count both.
TEST_P(Transfer, NestedValuesKeepTheirBytes) {
    // What each target says when it refuses the bytes; nullptr: it stores them.
    const std::map<std::string, const char*> refusals = {
        {"SQLite", nullptr},
        {"PostgreSQL", "invalid byte sequence for encoding \"UTF8\""},
        {"MySQL", "Incorrect string value"},
        {"InterBase", "Malformed string"}};
    const char* refusal = refusals.at(Target->Kind);
    std::string error;
    ASSERT_TRUE(InsertBsonDocuments(Mongo->Database, "bytes",
                                    {NoteDocument(1, "fine", "ok"), NoteDocument(2, "caf\xe9", "\xff"),
                                     NoteDocument(3, "fine", "ok", true)},
                                    &error))
        << error;
    Target->Exec("create table " + Target->Qualified("bytes_t") + " (code varchar(20), note " +
                 Target->TextType + ", tags " + Target->TextType + ")");
    TKeys keys = CollectionKeys("bytes", "bytes_t", "0");
    keys[4].second = "1";  // UseComplexData
    keys[9].second =
        Target->Name("code") + ";;;|" + Target->Name("note") + ";;;|" + Target->Name("tags") + ";;;";
    keys.push_back({"Columns", "1|2|3"});
    keys.push_back({"SelectedColumnNames", "code|note|tags"});
    const TRunResult r = RunSession(keys);

    TTextRows expected = {{"B-1", R"({ "text" : "fine", "bad" : 1 })", R"([ "ok" ])"}};
    if (!refusal) expected.push_back({"B-2", "{ \"text\" : \"caf\xe9\", \"bad\" : 1 }", "[ \"\xff\" ]"});
    EXPECT_TRUE(
        SameRows(Target->Rows("select code, note, tags from " + Target->Qualified("bytes_t")), expected))
        << r.Log;
    EXPECT_NE(r.Status, 0) << r.Log;
    EXPECT_NE(r.Log.find(refusal ? "2 records can not convert" : "1 records can not convert"),
              std::string::npos)
        << r.Log;
    EXPECT_NE(r.Log.find("The value of field \"note\" is corrupt BSON"), std::string::npos) << r.Log;
    if (refusal) {
        EXPECT_NE(r.Log.find(refusal), std::string::npos) << r.Log;
    }
    // Every failed row is in the bad-row file (a batch writer's rows in its own text of them).
    const std::string bad = ReadWholeFile(BadFile("bytes"));
    EXPECT_NE(bad.find("B-3"), std::string::npos) << bad;
    EXPECT_EQ(bad.find("B-2") != std::string::npos, refusal != nullptr) << bad;
    EXPECT_EQ(bad.find("B-1"), std::string::npos) << bad;
}

// Values of every kind a document holds, read back one by one from the table: a null or missing
// value is NULL in integer, double, Boolean and date columns, also where DestFields names the
// columns in lower case and the catalog in upper case (Firebird); a double is the same double, the
// smallest ones too, and a negative zero keeps its sign where the column does (PostgreSQL and
// Firebird: MariaDB's DOUBLE and SQLite's REAL store zero); a date into a date column is its date
// part; binary data (a UUID too) into binary columns is its bytes, into a text column its
// hexadecimal digits; the SQL script of the same rows gives the same table.
TEST_P(Transfer, ValuesLandAsTheyWere) {
    const std::string kind = Target->Kind;
    Mongo->Insert(
        "values",
        {R"({"code": "V-1", "n": null, "d": {"$numberDouble": "-0.0"}, "f": null, "dated": {"$date": "1900-01-01T00:00:00.123Z"}, "bin": {"$binary": {"base64": "AAH/", "subType": "00"}}, "uuid": {"$binary": {"base64": "ABEiM0RVZneImaq7zN3u/w==", "subType": "04"}}, "hex": {"$binary": {"base64": "AAH/", "subType": "00"}}})",
         R"({"code": "V-2", "bin": {"$binary": {"base64": "AA==", "subType": "00"}}, "uuid": {"$binary": {"base64": "AAAAAAAAAAAAAAAAAAAAAQ==", "subType": "04"}}, "hex": {"$binary": {"base64": "", "subType": "00"}}})",
         R"({"code": "V-3", "n": 5, "d": {"$numberDouble": "5e-324"}, "f": true, "dated": {"$date": "2024-05-06T23:30:00.000Z"}, "bin": {"$binary": {"base64": "", "subType": "00"}}, "uuid": {"$binary": {"base64": "/+7dzLuqmYh3ZlVEMyIRAA==", "subType": "04"}}, "hex": {"$binary": {"base64": "/w==", "subType": "00"}}})",
         R"({"code": "V-4", "n": -2, "d": {"$numberDouble": "2.2250738585072014e-308"}, "f": false, "bin": {"$binary": {"base64": "/w==", "subType": "00"}}, "uuid": {"$binary": {"base64": "gAAAAAAAAAAAAAAAAAAAAA==", "subType": "04"}}, "hex": {"$binary": {"base64": "AA==", "subType": "00"}}})"});
    const std::string dbl = kind == "MySQL" || kind == "SQLite" ? "double" : "double precision";
    const std::string blob = kind == "PostgreSQL"  ? "bytea"
                             : kind == "InterBase" ? "blob sub_type binary"
                                                   : "blob";
    const std::string uuid = kind == "PostgreSQL"  ? "bytea"
                             : kind == "MySQL"     ? "binary(16)"
                             : kind == "InterBase" ? "char(16) character set octets"
                                                   : "blob";
    auto create = [&](const std::string& table) {
        Target->Exec("create table " + Target->Qualified(table) + " (code varchar(20), n integer, d " + dbl +
                     ", f boolean, dated date, bin " + blob + ", uuid " + uuid + ", hex varchar(64))");
    };
    TKeys keys = CollectionKeys("values", "vals", "0");
    for (auto& [name, value] : keys)
        if (name == "DestFields") value = "code;;;|n;;;|d;;;|f;;;|dated;;;|bin;;;|uuid;;;|hex;;;";
    // Each row "code|n|d|f|dated|bin|uuid|hex", the bytes as hexadecimal digits, "-" for NULL.
    auto select = [&](const std::string& table) {
        return SortedRows(*Target,
                          "select code, n, d, f, dated, bin, uuid, hex from " + Target->Qualified(table),
                          [](size_t i, TField& f) {
                              if (i == 2 && f.AsFloat() == 0 && std::signbit(f.AsFloat()))
                                  return std::string("-0");
                              return i == 2             ? FloatToStr(f.AsFloat())
                                     : i == 3           ? std::string(f.AsBoolean() ? "t" : "f")
                                     : i == 4           ? FormatDateTime("yyyy-mm-dd", f.AsDateTime())
                                     : i == 5 || i == 6 ? TextToHex(f.AsBytes())
                                                        : Trim(f.AsString());
                          });
    };
    const bool signedZero = kind == "PostgreSQL" || kind == "InterBase";
    const std::vector<std::string> expected = {
        std::string("V-1|-|") + (signedZero ? "-0" : "0") +
            "|-|1900-01-01|0001FF|00112233445566778899AABBCCDDEEFF|0001ff",
        "V-2|-|-|-|-|00|00000000000000000000000000000001|",
        "V-3|5|" + FloatToStr(5e-324) + "|t|2024-05-06||FFEEDDCCBBAA99887766554433221100|ff",
        "V-4|-2|" + FloatToStr(2.2250738585072014e-308) + "|f|-|FF|80000000000000000000000000000000|00"};

    create("vals");
    const TRunResult r = RunSession(keys);
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(select("vals"), expected) << r.Log;

    // The script, run on a table made alike (the SQL window's way: statement by statement).
    create("vals_2");
    const std::string script = Target->Dir.File("values.sql");
    TKeys toFile = keys;
    for (auto& [name, value] : toFile)
        if (name == "DestTable") value = Target->Name("vals_2");
    toFile.push_back({"SaveTo", "SQL File"});
    toFile.push_back({"SaveToSqlFile", script});
    const TRunResult f = RunSession(toFile, "file.uld");
    EXPECT_EQ(f.Status, 0) << f.Log;
    const std::string text = RunScript(script);
    EXPECT_EQ(select("vals_2"), expected) << text;
}

// A null or a missing field of binary data is NULL in a binary column, and binary data of no bytes
// an empty value: no bytes in a column of varying length, zeros to its length in a fixed-length
// one (MariaDB's BINARY(16), Firebird's CHAR(16) CHARACTER SET OCTETS). So through a .uld into a
// table made by hand, its SQL script, and a .ula into such a table; the table a .ula makes for
// another collection holds the field in a text column, as hexadecimal digits, where a null is the
// empty text, as in every text column.
TEST_P(Transfer, BinaryNullsAreNullAndNoBytesAreEmpty) {
    const std::string kind = Target->Kind;
    const std::vector<std::string> docs = {
        R"({"code": "N-1", "b": {"$binary": {"base64": "AAH/", "subType": "00"}}, "u": {"$binary": {"base64": "ABEiM0RVZneImaq7zN3u/w==", "subType": "04"}}})",
        R"({"code": "N-2", "b": null, "u": null})", R"({"code": "N-3"})",
        R"({"code": "N-4", "b": {"$binary": {"base64": "", "subType": "00"}}, "u": {"$binary": {"base64": "", "subType": "00"}}})"};
    Mongo->Insert("bins", docs);
    Mongo->Insert("made", docs);
    const std::string blob = kind == "PostgreSQL"  ? "bytea"
                             : kind == "InterBase" ? "blob sub_type binary"
                                                   : "blob";
    const std::string fixed = kind == "MySQL"       ? "binary(16)"
                              : kind == "InterBase" ? "char(16) character set octets"
                                                    : blob;
    const bool padded = kind == "MySQL" || kind == "InterBase";
    auto create = [&](const std::string& table) {
        Target->Exec("create table " + Target->Qualified(table) + " (code varchar(20), b " + blob + ", u " +
                     fixed + ")");
    };
    // Each row "code|b|u": the bytes as hexadecimal digits (texts as they are), "-" for NULL.
    auto select = [&](const std::string& table, bool bytes) {
        return SortedRows(
            *Target,
            "select " + Target->Quoted(Target->Name("code")) + ", " + Target->Quoted(Target->Name("b")) +
                ", " + Target->Quoted(Target->Name("u")) + " from " +
                Target->QuotedTable(Target->Name(table)),
            [&](size_t i, TField& f) { return i == 0 || !bytes ? f.AsString() : TextToHex(f.AsBytes()); });
    };
    const std::vector<std::string> expected = {"N-1|0001FF|00112233445566778899AABBCCDDEEFF", "N-2|-|-",
                                               "N-3|-|-", "N-4||" + std::string(padded ? 32 : 0, '0')};

    create("bins_t");
    TKeys keys = CollectionKeys("bins", "bins_t", "0");
    for (auto& [name, value] : keys)
        if (name == "DestFields")
            value = Target->Name("code") + ";;;|" + Target->Name("b") + ";;;|" + Target->Name("u") + ";;;";
    TRunResult r = RunSession(keys);
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(select("bins_t", true), expected) << r.Log;

    create("bins_s");
    const std::string script = Target->Dir.File("bins.sql");
    TKeys toFile = keys;
    for (auto& [name, value] : toFile)
        if (name == "DestTable") value = Target->Name("bins_s");
    toFile.push_back({"SaveTo", "SQL File"});
    toFile.push_back({"SaveToSqlFile", script});
    r = RunSession(toFile, "file.uld");
    EXPECT_EQ(r.Status, 0) << r.Log;
    const std::string text = RunScript(script);
    EXPECT_EQ(select("bins_s", true), expected) << text;

    create("bins_a");
    r = RunSession(SetToTablesKeys(*Target, "bins,made", "-1;bins;bins_a|-1;made;made"), "s.ula");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(select("bins_a", true), expected) << r.Log;
    EXPECT_EQ(select("made", false), (std::vector<std::string>{"N-1|0001ff|00112233445566778899aabbccddeeff",
                                                               "N-2||", "N-3||", "N-4||"}))
        << r.Log;
}

// A field of binary data into a number column fails its rows by name, binary data of no bytes too
// (it is no NULL); a null or missing field is NULL there. The other rows are written, the failed
// ones are in the bad-row file, and the counts add up.
TEST_P(Transfer, BinaryDataOfNoBytesIntoANumberColumnFailsItsRow) {
    Mongo->Insert("binnum", {R"({"code": "E-1", "n": {"$binary": {"base64": "AQ==", "subType": "00"}}})",
                             R"({"code": "E-2", "n": {"$binary": {"base64": "", "subType": "00"}}})",
                             R"({"code": "E-3", "n": null})", R"({"code": "E-4"})"});
    Target->Exec("create table " + Target->Qualified("binnum") + " (code varchar(20), n integer)");
    TKeys keys = CollectionKeys("binnum", "binnum", "0");
    keys[9].second = Target->Name("code") + ";;;|" + Target->Name("n") + ";;;";
    const TRunResult r = RunSession(keys);
    EXPECT_NE(r.Status, 0) << r.Log;
    EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("The value is binary data, which the number column"), std::string::npos) << r.Log;
    EXPECT_TRUE(SameRows(Target->Rows("select code, n from " + Target->Qualified("binnum")),
                         {{"E-3", "<null>"}, {"E-4", "<null>"}}))
        << r.Log;
    const std::string bad = ReadWholeFile(BadFile("binnum"));
    EXPECT_NE(bad.find("E-1"), std::string::npos) << bad;
    EXPECT_NE(bad.find("E-2"), std::string::npos) << bad;
    EXPECT_EQ(bad.find("E-3"), std::string::npos) << bad;
}

// Strings that read "null" stay their text, and only a null or missing field is NULL (a .uld into
// a table made by hand and its SQL script); a table a .ula creates from documents whose first 50
// hold integers fails, by name, the later document whose number has a fraction (never rounds it),
// and the totals and the bad-row file say so (SQLite's column keeps it).
TEST_P(Transfer, StringsAreTheirTextAndLateFractionsFailByName) {
    Mongo->Insert("words", {R"({"code": "W-1", "s": "null"})", R"({"code": "W-2", "s": "NULL"})",
                            R"({"code": "W-3", "s": null})", R"({"code": "W-4"})",
                            R"({"code": "W-5", "s": "N/A"})", R"x({"code": "W-6", "s": "(null)"})x"});
    auto create = [&](const std::string& table) {
        Target->Exec("create table " + Target->Qualified(table) + " (code varchar(20), s varchar(20))");
    };
    auto keys = [&](const std::string& table) {
        TKeys k = CollectionKeys("words", table, "0");
        for (auto& [name, value] : k)
            if (name == "DestFields") value = Target->Name("code") + ";;;|" + Target->Name("s") + ";;;";
        return k;
    };
    auto select = [&](const std::string& table) {
        return Target->Rows("select code, s from " + Target->Qualified(table));
    };
    // A null or missing field is an empty text in a text column (see the docs).
    const TTextRows expected = {{"W-1", "null"}, {"W-2", "NULL"}, {"W-3", ""},
                                {"W-4", ""},     {"W-5", "N/A"},  {"W-6", "(null)"}};
    create("words");
    TRunResult r = RunSession(keys("words"));
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(select("words"), expected)) << r.Log;
    create("words_2");
    const std::string script = Target->Dir.File("words.sql");
    TKeys toFile = keys("words_2");
    toFile.push_back({"SaveTo", "SQL File"});
    toFile.push_back({"SaveToSqlFile", script});
    r = RunSession(toFile, "file.uld");
    EXPECT_EQ(r.Status, 0) << r.Log;
    const std::string text = RunScript(script);
    EXPECT_TRUE(SameRows(select("words_2"), expected)) << text;

    std::vector<std::string> docs;
    for (int i = 1; i <= 55; ++i)
        docs.push_back(Format(R"({"code": "f%d", "n": %s})", i,
                              i == 52   ? "5.5"
                              : i == 54 ? "2.4999"
                              : i == 53 ? "7.0"
                                        : IntToStr(i).c_str()));
    Mongo->Insert("fractions", docs);
    r = RunSession(SetToTablesKeys(*Target, "fractions", "-1;fractions;fractions"), "s.ula");
    if (Target->Kind == "SQLite") {
        // SQLite's integer column keeps the fraction as it is.
        EXPECT_EQ(r.Status, 0) << r.Log;
        EXPECT_EQ(Target->Rows("select n from " + Target->Qualified("fractions") + " where code = 'f52'"),
                  (TTextRows{{"5.5"}}));
        return;
    }
    EXPECT_NE(r.Status, 0) << r.Log;
    EXPECT_NE(r.Log.find("2 records can not convert"), std::string::npos) << r.Log;
    const std::string bad = ReadWholeFile(BadFile("fractions"));
    EXPECT_NE(bad.find("f52"), std::string::npos) << bad;
    EXPECT_NE(bad.find("f54"), std::string::npos) << bad;
    EXPECT_NE(r.Log.find("\"5.5\" has a fraction, which column " + Target->Name("n")), std::string::npos)
        << r.Log;
    EXPECT_EQ(Target->Rows("select count(*) from " + Target->Qualified("fractions")), (TTextRows{{"53"}}));
    EXPECT_EQ(Target->Rows("select n from " + Target->Qualified("fractions") + " where " +
                           Target->Name("code") + " = 'f53'"),
              (TTextRows{{"7"}}));
}

// Documents with a null or missing integer, double, date or Boolean, copied by a collections
// session into a table made by hand, whose catalog names the columns in upper case on Firebird
// (the fields are in lower case): NULL, and every row written.
TEST_P(Transfer, NullsOfTypedColumnsAreNullWhateverTheLetterCaseOfTheirNames) {
    Mongo->Insert(
        "sparse",
        {R"({"code": "N-1", "qty": 3, "price": 2.5, "seen": {"$date": "2024-05-06T07:08:09.456Z"}, "ok": true})",
         R"({"code": "N-2", "qty": null, "price": null, "seen": null, "ok": null})", R"({"code": "N-3"})",
         R"({"code": "N-4", "qty": -2, "seen": {"$date": "1900-01-01T00:00:00.000Z"}, "ok": false})",
         R"({"code": "N-5", "price": -1.25})"});
    Target->Exec("create table " + Target->Qualified("sparse") +
                 " (code varchar(20), qty integer, price double precision, seen " +
                 (Target->Kind == "MySQL" ? "datetime(3)" : "timestamp") + ", ok boolean)");
    const TKeys keys = SetToTablesKeys(*Target, "sparse", "-1;sparse;" + Target->Name("sparse"));
    const std::vector<std::string> expected = {"N-1|3|2.5|2024-05-06 07:08:09.456|t", "N-2|-|-|-|-",
                                               "N-3|-|-|-|-", "N-4|-2|-|1900-01-01 00:00:00.000|f",
                                               "N-5|-|-1.25|-|-"};
    // Each row "code|qty|price|seen|ok", "-" for NULL, sorted.
    auto select = [&] {
        std::string list;
        for (const char* c : {"code", "qty", "price", "seen", "ok"})
            list += (list.empty() ? "" : ", ") + Target->Name(c);
        return SortedRows(*Target, "select " + list + " from " + Target->Qualified("sparse"),
                          [](size_t i, TField& f) {
                              return i == 2   ? FloatToStr(f.AsFloat())
                                     : i == 3 ? FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime())
                                     : i == 4 ? std::string(f.AsBoolean() ? "t" : "f")
                                              : Trim(f.AsString());
                          });
    };
    const TRunResult r = RunSession(keys, "s.ula");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(select(), expected) << r.Log;
}

}  // namespace
}  // namespace quorlix::test
