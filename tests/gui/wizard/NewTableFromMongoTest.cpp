// "Create New Table" of the set-target-table page for a MongoDB source read with dotted fields, on
// SQLite and PostgreSQL targets: the columns the create-table dialog proposes and the table it
// creates. Nested numbers and dates get the types top-level ones get, and "_id" is a column only
// when "Include MongoID(_id)" is ticked, for a collection and a query alike.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "QxTestDatabase.h"
#include "WizardTestEnv.h"
#include "db/catalog/UTableDesign.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/table/UCreateTableDlg.h"
#include "gui/table/UTableDialogs.h"
#include "gui/wizard/UOpenMongoCollectionDlg.h"
#include "gui/wizard/UOpenMongoQueryDlg.h"
#include "gui/wizard/USetTableDlg.h"
#include "gui/wizard/UWizardWindows.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UStringGrid.h"

namespace quorlix {
namespace {

using test::TWizardTest;

// One parametrised case: the page's convert type, whether Include MongoID is ticked, whether the
// target is PostgreSQL instead of SQLite, and the expected proposal and catalog result.
struct TNewTableCase {
    const char* Name;
    const char* ConvertType;
    bool IncludeMongoID;
    bool Postgres;
    const char* Columns;  // proposed, "|" between them
    const char* Types;    // proposed
    const char* Created;  // name:type of the created table's columns as its catalog gives them
};

// Prints the case by its name in gtest output.
void PrintTo(const TNewTableCase& c, std::ostream* os) { *os << c.Name; }

// Runs the wizard to the set-target-table page and opens the create-table dialog from btnNewTable.
// It records what the dialog's grid proposes, accepts the dialog and the window that follows it,
// then reads the new table from the target's catalog.
class NewTableFromMongo : public TWizardTest, public ::testing::WithParamInterface<TNewTableCase> {
protected:
    void SetUp() override {
        TWizardTest::SetUp();
        if (GetParam().Postgres) {
            // PostgreSQL cases need the PG service. The test database gives them a schema of their
            // own, which the page is pointed at and the catalog query filters by.
            QX_REQUIRE_SERVICE("PG");
            LogonPostgres();
            // Created on the target's own connection under the name newtbl.
            Own = std::make_unique<test::TTestDatabase>(
                test::kPostgres, *TDBGlobalStore::DestDBObjectFactory->GetConnection(), "newtbl");
            Schema = Own->Schema;
        }
        RegisterTableDialogs();
        // What the program's window registry gives the page.
        RegisterNewTableCreator();
    }
    void TearDown() override {
        // The creator is a static of the page, reset so it does not reach the next test.
        TSetTableDlg::NewTableCreator = nullptr;
        // The own database is dropped before the base TearDown runs.
        Own.reset();
        TWizardTest::TearDown();
    }
    // name:type of each column of the created table, in order.
    std::string CreatedColumns(const std::string& table) {
        // Both queries return name then type, in column order. The types are spelt as each catalog
        // stores them, so the expected strings differ in case from the proposed types.
        TUniQuery q(TDBGlobalStore::DestDBObjectFactory->GetConnection());
        if (GetParam().Postgres)
            q.SetSQL("select column_name, data_type from information_schema.columns where table_schema = '" +
                     Schema + "' and table_name = '" + table + "' order by ordinal_position");
        else
            q.SetSQL("select name, type from pragma_table_info('" + table + "')");
        q.Open();
        std::string out;
        for (; !q.Eof(); q.Next())
            out += (out.empty() ? "" : "|") + q.Fields()[0].AsString() + ":" + q.Fields()[1].AsString();
        return out;
    }
    static std::string GridColumn(TStringGrid* g, int col) {
        std::string out;
        // Starts at row 1 to skip the header and joins the cells of one column with |.
        for (int r = 1; r < g->RowCount(); ++r) out += (r > 1 ? "|" : "") + g->Cells(col, r);
        return out;
    }
    std::unique_ptr<test::TTestDatabase> Own;  // on the target's logon
    std::string Schema;
};

TEST_P(NewTableFromMongo, ProposesAndCreatesTheReadersColumnsWithTheirTypes) {
    const TNewTableCase& c = GetParam();
    // One document with a nested detail object. Its fields n, weight, big, shipped and note become
    // columns of their own: big, from $numberLong, as bigint, and shipped, from $date, as datetime
    // or timestamp.
    Insert("orders", R"([{"_id": 1, "code": "A-1", "qty": 3, "price": 9.5,
        "detail": {"_id": 7, "n": 2, "weight": 1.25, "big": {"$numberLong": "5000000000"},
                   "shipped": {"$date": "2024-03-01T10:20:30Z"}, "note": "x"}}])");
    NewWizard(c.ConvertType);
    // The query and collection source pages are filled differently, but both untick chkComplex and
    // set Include MongoID from the case.
    if (std::string(c.ConvertType) == "MongoQueryToTable") {
        auto& source = PageOf<TOpenMongoQueryDlg>(0);
        source.InitPage();
        source.SetQueryText(R"({"find": "orders", "filter": {"qty": {"$gt": 0}}})");
        Child<QCheckBox>(&source, "chkComplex")->setChecked(false);
        Child<QCheckBox>(&source, "chkIncludeMongoID")->setChecked(c.IncludeMongoID);
        source.SavePage();
    } else {
        auto& source = PageOf<TOpenMongoCollectionDlg>(0);
        source.InitPage();
        Child<TPickComboBox>(&source, "cbbSourceCollection")->SetText("orders");
        Child<QCheckBox>(&source, "chkComplex")->setChecked(false);
        Child<QCheckBox>(&source, "chkIncludeMongoID")->setChecked(c.IncludeMongoID);
        source.SavePage();
    }
    auto& page = PageOf<TSetTableDlg>(1);
    page.InitPage();
    if (c.Postgres) {
        // The user picks the test's schema on the page; the new table lands there.
        auto* schemas = Child<TPickComboBox>(&page, "cbbDestSchema");
        // The ASSERT checks that the combo took the schema, so a schema missing from the list
        // stops the test here.
        schemas->SetText(Schema);
        ASSERT_EQ(schemas->Text(), Schema);
    }
    std::string proposedNames, proposedTypes;
    // Armed before the click below, which blocks while the dialog is open.
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        auto* grid = Child<TStringGrid>(dlg, "grdColumns");
        proposedNames = GridColumn(grid, gcFieldName);
        proposedTypes = GridColumn(grid, gcDataType);
        // Armed before OK, since OK opens a second modal window, whose BitBtn1 is clicked when it
        // shows.
        WhenModal([](QWidget* execute) { Click(execute, "BitBtn1"); });
        Click(dlg, "OKBtn");
    });
    // Returns only after both modal windows have closed, so the values recorded inside them are
    // set by now.
    Click(&page, "btnNewTable");
    EXPECT_EQ(proposedNames, c.Columns);
    EXPECT_EQ(proposedTypes, c.Types);
    EXPECT_EQ(CreatedColumns("orders"), c.Created);
    // Errors.front() is read only when an error was recorded.
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
}

// Top-level and nested fields get the same types: qty and n are integer, and price and weight are
// double on SQLite and numeric on PostgreSQL. With Include MongoID, _id and the nested detail__id
// each come first among their objects' columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewTableFromMongo,
    ::testing::Values(
        TNewTableCase{"CollectionOnSqlite", "MongoCollectionToTable", false, false,
                      "code|qty|price|n|weight|big|shipped|note",
                      "text|integer|double|integer|double|bigint|datetime|text",
                      "code:TEXT|qty:INTEGER|price:double|n:INTEGER|weight:double|big:bigint|shipped:"
                      "datetime|note:TEXT"},
        TNewTableCase{"QueryOnSqlite", "MongoQueryToTable", false, false,
                      "code|qty|price|n|weight|big|shipped|note",
                      "text|integer|double|integer|double|bigint|datetime|text",
                      "code:TEXT|qty:INTEGER|price:double|n:INTEGER|weight:double|big:bigint|shipped:"
                      "datetime|note:TEXT"},
        TNewTableCase{
            "QueryWithMongoIDOnSqlite", "MongoQueryToTable", true, false,
            "_id|code|qty|price|detail__id|n|weight|big|shipped|note",
            "integer|text|integer|double|integer|integer|double|bigint|datetime|text",
            "_id:INTEGER|code:TEXT|qty:INTEGER|price:double|detail__id:INTEGER|n:INTEGER|weight:double|"
            "big:bigint|shipped:datetime|note:TEXT"},
        TNewTableCase{"CollectionOnPostgres", "MongoCollectionToTable", false, true,
                      "code|qty|price|n|weight|big|shipped|note",
                      "text|integer|numeric|integer|numeric|bigint|timestamp|text",
                      "code:text|qty:integer|price:numeric|n:integer|weight:numeric|big:bigint|"
                      "shipped:timestamp without time zone|note:text"},
        TNewTableCase{"QueryOnPostgres", "MongoQueryToTable", false, true,
                      "code|qty|price|n|weight|big|shipped|note",
                      "text|integer|numeric|integer|numeric|bigint|timestamp|text",
                      "code:text|qty:integer|price:numeric|n:integer|weight:numeric|big:bigint|"
                      "shipped:timestamp without time zone|note:text"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The new table is proposed from the documents the reader takes its columns from, the first 50:
// a field first seen in the 30th is a column, so that every column of the run has its own.
class NewTableFromMongoDocuments : public NewTableFromMongo {};

// Sixty documents of code and qty, the thirtieth with late as well. Because late appears within
// the first 50, it is proposed and created as double.
TEST_P(NewTableFromMongoDocuments, ProposeAFieldFirstSeenInTheThirtiethDocument) {
    std::string docs;
    for (int i = 1; i <= 60; ++i)
        docs += Format(R"(%s{"code": "c%d", "qty": %d%s})", i > 1 ? "," : "", i, i,
                       i == 30 ? R"(, "late": 1.5)" : "");
    Insert("late", "[" + docs + "]");
    NewWizard(GetParam().ConvertType);
    auto& source = PageOf<TOpenMongoCollectionDlg>(0);
    source.InitPage();
    Child<TPickComboBox>(&source, "cbbSourceCollection")->SetText("late");
    source.SavePage();
    auto& page = PageOf<TSetTableDlg>(1);
    page.InitPage();
    std::string proposedNames;
    WhenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TCreateTableDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        proposedNames = GridColumn(Child<TStringGrid>(dlg, "grdColumns"), gcFieldName);
        // The same pair of modal windows as above: the create-table dialog, then the one its OK
        // opens.
        WhenModal([](QWidget* execute) { Click(execute, "BitBtn1"); });
        Click(dlg, "OKBtn");
    });
    Click(&page, "btnNewTable");
    EXPECT_EQ(proposedNames, GetParam().Columns);
    // The catalog must list late after code and qty.
    EXPECT_EQ(CreatedColumns("late"), GetParam().Created);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
}

// Types is empty because this test does not compare proposed types.
INSTANTIATE_TEST_SUITE_P(Cases, NewTableFromMongoDocuments,
                         ::testing::Values(TNewTableCase{"CollectionOnSqlite", "MongoCollectionToTable",
                                                         false, false, "code|qty|late", "",
                                                         "code:TEXT|qty:INTEGER|late:double"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quorlix
