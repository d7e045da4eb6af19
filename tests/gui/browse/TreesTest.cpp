// The two object trees of the main window after a logon: the MongoDB tree lists what the test
// server holds and follows refresh and drop; the database tree lists tables and views of every
// kind, follows its schema picker, refresh and drop, and opens a table's data.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

#include "BrowseTestEnv.h"
#include "db/catalog/UMongoDictionary.h"
#include "db/factory/UMongoObjectFactory.h"
#include "gui/browse/UDBObjectView.h"
#include "gui/browse/UMongoObjectView.h"
#include "gui/browse/UMongoQueryForm.h"
#include "gui/browse/USqlForm.h"
#include "gui/shell/UMainFormActions.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UDataSetModel.h"

namespace quorlix {
namespace {

using test::TTargetKind;

// Gives the column-0 text of each direct child, in tree order; a null item gives an empty list, so
// a missing folder compares equal to an empty expectation instead of crashing.
std::vector<std::string> Children(QTreeWidgetItem* item) {
    std::vector<std::string> r;
    for (int i = 0; item && i < item->childCount(); ++i) r.push_back(item->child(i)->text(0).toStdString());
    return r;
}

// Returns the first direct child whose column-0 text matches exactly, case included, or null when
// the item is null or nothing matches; the exact match is what lets CaseDBTree pick "case_t" and
// not "CASE_T".
QTreeWidgetItem* Child(QTreeWidgetItem* item, const std::string& text) {
    for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0).toStdString() == text) return item->child(i);
    return nullptr;
}

// Counts actions whose text equals the given text; each comparison adds 1 or 0, so a menu that got
// an entry twice gives 2.
int CountActions(QMenu* menu, const QString& text) {
    int n = 0;
    for (QAction* a : menu->actions()) n += a->text() == text;
    return n;
}

// Skipped unless the MONGO service is available; the logon is only registered here, with a SQLite
// target, so each test triggers actLogon itself.
class MongoTree : public test::TBrowseTest {
protected:
    void SetUp() override {
        test::TBrowseTest::SetUp();
        QX_REQUIRE_SERVICE("MONGO");
        RegisterLogon({"SQLite", ""});
    }
    // The reference dynamic_cast throws std::bad_cast if the form's view is of another type.
    TMongoObjectView& View() { return dynamic_cast<TMongoObjectView&>(*Form().MongoObjectView); }
    // The "Collections" folder under the database item; null while the tree is empty, which
    // Children turns into an empty list.
    QTreeWidgetItem* Collections() { return Child(Form().tvMongoDB->topLevelItem(0), "Collections"); }
};

TEST_F(MongoTree, ListsTheCollectionsFollowsRefreshAndDropsExactlyTheConfirmedOne) {
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    ASSERT_EQ(f.tvMongoDB->topLevelItemCount(), 1);
    EXPECT_EQ(f.tvMongoDB->topLevelItem(0)->text(0).toStdString(), MongoDb);
    EXPECT_EQ(f.cbbMongoDatabase->currentText().toStdString(), MongoDb);
    EXPECT_TRUE(Children(Collections()).empty());

    // The C++ literal "we\\\"ird" puts we\"ird into the JSON, which the server reads as we"ird;
    // "we" is its prefix, so the list checks sorting and whole-name matching together.
    for (const char* c : {"b_orders", "a_items", "we\\\"ird", "we"})
        Mongo(std::string("{\"insert\":\"") + c + "\",\"documents\":[{\"x\":1}]}");
    View().RefreshAction->trigger();
    EXPECT_EQ(Children(Collections()), (std::vector<std::string>{"a_items", "b_orders", "we", "we\"ird"}));
    // No tree item is current yet, so the drop command has nothing to name.
    EXPECT_FALSE(View().DropAction->isEnabled());  // nothing selected

    f.tvMongoDB->setCurrentItem(Child(Collections(), "we\"ird"));
    EXPECT_TRUE(View().DropAction->isEnabled());
    // Refresh keeps the selected collection and its commands.
    View().RefreshAction->trigger();
    EXPECT_EQ(View().GetSelectedCollectionName(), "we\"ird");
    EXPECT_TRUE(View().DropAction->isEnabled());
    EXPECT_TRUE(View().ViewAction->isEnabled());
    // With the confirmation answered No, the question is still recorded but all four collections
    // stay.
    Answer = false;
    View().DropAction->trigger();
    EXPECT_EQ(LastMessage(), "Drop collection we\"ird?");
    EXPECT_EQ(Children(Collections()).size(), 4u);
    Answer = true;
    View().DropAction->trigger();
    EXPECT_EQ(Children(Collections()), (std::vector<std::string>{"a_items", "b_orders", "we"}));
    // Checks the server's own list through the dictionary, not only the refreshed tree.
    auto names = gMongoObjectFactory->GetDictionary().GetCollectionNames();
    EXPECT_EQ(names->CommaText(), "a_items,b_orders,we");

    // View Collection opens a page that runs a find on it.
    f.tvMongoDB->setCurrentItem(Child(Collections(), "a_items"));
    View().ViewAction->trigger();
    ASSERT_EQ(f.pgcChild->count(), 1);
    // The page's tab is titled with the find command the page runs.
    EXPECT_EQ(f.pgcChild->tabText(0).toStdString(), "{\"find\":\"a_items\"}");
    auto* page = f.pgcChild->widget(0)->findChild<TMongoQueryForm*>();
    ASSERT_NE(page, nullptr);
    // Each collection got one document at insert time, so the find shows one row.
    EXPECT_EQ(page->Model->rowCount(), 1);
}

TEST_F(MongoTree, ASecondLogonAddsNoSecondSetOfMenuEntries) {
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    // After logoff the tree is empty and refresh is off; the second logon must not append the menu
    // entries again, and refresh must stay first in the popup.
    f.Actions->actLogoff->trigger();
    EXPECT_EQ(f.tvMongoDB->topLevelItemCount(), 0);
    EXPECT_FALSE(View().RefreshAction->isEnabled());
    f.Actions->actLogon->trigger();
    EXPECT_EQ(CountActions(f.Actions->pmMongoTree, "Refresh MongoDB Objects"), 1);
    EXPECT_EQ(CountActions(f.Actions->mniSourceMongoDB, "Refresh MongoDB Objects"), 1);
    EXPECT_EQ(f.Actions->pmMongoTree->actions().first()->text(), "Refresh MongoDB Objects");
}

TEST_F(MongoTree, PickingAnotherDatabaseShowsItsCollections) {
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    const std::string other = MongoDb + "_b";
    // The connection is pointed at the other database and reconnected for one insert, then pointed
    // back, so each database holds exactly one collection.
    TUniConnection& c = gMongoObjectFactory->GetConnection();
    c.Database = other;
    c.Disconnect();
    c.Connect();
    Mongo("{\"insert\":\"in_other\",\"documents\":[{\"x\":1}]}");
    c.Database = MongoDb;
    c.Disconnect();
    c.Connect();
    Mongo("{\"insert\":\"in_first\",\"documents\":[{\"x\":1}]}");
    // Refresh reads the databases again, so the combo offers the new one.
    View().Refresh(*gMongoObjectFactory);
    const int at = f.cbbMongoDatabase->findText(QString::fromStdString(other));
    ASSERT_GE(at, 0);
    f.cbbMongoDatabase->setCurrentIndex(at);
    EXPECT_EQ(f.tvMongoDB->topLevelItem(0)->text(0).toStdString(), other);
    EXPECT_EQ(Children(Collections()), (std::vector<std::string>{"in_other"}));
    // The caption names the database in use.
    const std::string title = f.windowTitle().toStdString();
    // The caption holds the database name followed by two spaces and "Target ".
    EXPECT_NE(title.find(other + "  Target "), std::string::npos) << title;
    EXPECT_EQ(title.rfind("Quorlix -- Source Mongo: ", 0), 0u) << title;
    // What a batch file writes of the logon names the database in use, so its run reads the same.
    const std::string session = Dir.File("s.uld");
    // The logon is written to the SourceDB section and read back into a fresh TMongoLogon, whose
    // connection must name the picked database.
    gMongoObjectFactory->GetMongoLogon().GetLogonOption().SaveToIni(session, "SourceDB");
    TMongoLogon run;
    ASSERT_TRUE(run.LogonFromIni(session, "SourceDB"));
    EXPECT_EQ(run.GetConnection().Database, other);
    // dropDatabase runs before switching back; the first database must then still list only
    // in_first.
    Mongo("{\"dropDatabase\":1}");
    f.cbbMongoDatabase->setCurrentIndex(f.cbbMongoDatabase->findText(QString::fromStdString(MongoDb)));
    EXPECT_EQ(Children(Collections()), (std::vector<std::string>{"in_first"}));
}

// ---- the database tree --------------------------------------------------------------------------

class DBTree : public test::TBrowseTest, public ::testing::WithParamInterface<TTargetKind> {
protected:
    // Skipped unless both the kind under test and the MONGO service are available.
    void SetUp() override {
        test::TBrowseTest::SetUp();
        QX_REQUIRE_KIND(GetParam());
        QX_REQUIRE_SERVICE("MONGO");
        RegisterLogon(GetParam());
    }
    TDBObjectView& View() { return dynamic_cast<TDBObjectView&>(*Form().DBObjectView); }
    // The named folder under the tree's single top-level item, or null when the tree or folder is
    // absent.
    QTreeWidgetItem* Folder(const char* name) { return Child(Form().tvTargetDB->topLevelItem(0), name); }
    // Selects the schema of the test where the kind has schemas.
    void PickSchema() {
        // Only PostgreSQL picks a schema here; MySQL shows the picker too but is left as it
        // stands.
        if (Kind != "PostgreSQL") return;
        QComboBox* combo = Form().cbbTargetSchema;
        const int at = combo->findText(QString::fromStdString(Schema));
        ASSERT_GE(at, 0);
        combo->setCurrentIndex(at);
    }
};

TEST_P(DBTree, ListsTablesAndViewsFollowsRefreshAndDropsTheConfirmedTable) {
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    ASSERT_EQ(f.tvTargetDB->topLevelItemCount(), 1);
    // The schema combo and its label are visible only for the kinds that have schemas.
    const bool schemas = Kind == "PostgreSQL" || Kind == "MySQL";
    EXPECT_EQ(!f.cbbTargetSchema->isHidden(), schemas);
    EXPECT_EQ(!f.lblTargetSchema->isHidden(), schemas);

    Exec("create table " + Table("t_one") + " (id integer not null primary key, name varchar(20))");
    Exec("create table " + Table("t_two") + " (id integer)");
    Exec("create view " + Table("v_one") + " as select id from " + Table("t_one"));
    Exec("insert into " + Table("t_one") + " (id, name) values (1, 'first')");
    PickSchema();
    View().actRefresh->trigger();
    // Lowercases a copy, so the comparison does not depend on the letter case the catalog reports,
    // for example upper case on InterBase.
    auto lower = [](std::vector<std::string> v) {
        for (auto& s : v) s = LowerCase(s);
        return v;
    };
    EXPECT_EQ(lower(Children(Folder("Tables"))), (std::vector<std::string>{"t_one", "t_two"}));
    EXPECT_EQ(lower(Children(Folder("Views"))), (std::vector<std::string>{"v_one"}));

    // A view: only its data can be viewed.
    f.tvTargetDB->setCurrentItem(Folder("Views")->child(0));
    EXPECT_TRUE(View().actViewTableData->isEnabled());
    EXPECT_FALSE(View().actDropTable->isEnabled());
    f.tvTargetDB->setCurrentItem(Folder("Tables"));
    EXPECT_FALSE(View().actViewTableData->isEnabled());

    // View Table Data opens a page with the table's rows.
    f.tvTargetDB->setCurrentItem(Folder("Tables")->child(0));
    View().actViewTableData->trigger();
    ASSERT_EQ(f.pgcChild->count(), 1);
    auto* page = f.pgcChild->widget(0)->findChild<TSqlForm*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GridShown()) << page->MemoText();
    EXPECT_EQ(page->dsQuery->rowCount(), 1);
    EXPECT_EQ(page->StatusText().rfind("1 record(s), ", 0), 0u) << page->StatusText();
    // The data page is closed and the events settled before the drop, so no open page still uses
    // the table.
    f.DBPageManager->CloseAllForms();
    Settle();

    // Drop asks, naming the table; Cancel runs nothing.
    QTreeWidgetItem* two = Folder("Tables")->child(1);
    const std::string twoName = two->text(0).toStdString();
    f.tvTargetDB->setCurrentItem(two);
    Answer = false;
    View().actDropTable->trigger();
    EXPECT_EQ(LastMessage(), "Drop table " + twoName + "?");
    EXPECT_EQ(Children(Folder("Tables")).size(), 2u);
    Answer = true;
    View().actDropTable->trigger();
    EXPECT_EQ(lower(Children(Folder("Tables"))), (std::vector<std::string>{"t_one"}));
    // After the drop, reading the table must fail with EDatabaseError.
    EXPECT_THROW(Scalar("select count(*) from " + Table("t_two")), EDatabaseError);
}

// Kinds whose table names keep their letter case.
class CaseDBTree : public DBTree {};

// Quoted names keep their case, and PostgreSQL needs the schema prefix because Table() is
// bypassed; both tables must be listed before Child picks the lowercase one.
TEST_P(CaseDBTree, DropNamesExactlyTheTableTheCatalogListed) {
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    // Two tables whose names differ only in letter case: the one picked goes, the other stays.
    const std::string q = "\"";
    const std::string prefix = Kind == "PostgreSQL" ? Schema + "." : "";
    Exec("create table " + prefix + q + "case_t" + q + " (id integer)");
    Exec("create table " + prefix + q + "CASE_T" + q + " (id integer)");
    PickSchema();
    View().actRefresh->trigger();
    std::vector<std::string> before = Children(Folder("Tables"));
    ASSERT_EQ(before.size(), 2u) << ::testing::PrintToString(before);
    f.tvTargetDB->setCurrentItem(Child(Folder("Tables"), "case_t"));
    Answer = true;
    View().actDropTable->trigger();
    EXPECT_EQ(Children(Folder("Tables")), (std::vector<std::string>{"CASE_T"}));
}

TEST_P(DBTree, TableDialogsSayWhenTheyAreNotThere) {
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    Exec("create table " + Table("t_x") + " (id integer)");
    PickSchema();
    View().actRefresh->trigger();
    f.tvTargetDB->setCurrentItem(Folder("Tables")->child(0));
    View().actViewTableStruct->trigger();
    // Without a registered dialog, the command only reports that it is missing.
    EXPECT_EQ(LastMessage(), "The table-structure dialog is not available in this version of Quorlix yet.");
    // A registered dialog gets the table the user picked.
    std::string got;
    // The registered dialog returns false and records "schema|table"; the schema part is empty for
    // SQLite and InterBase.
    TShellPlugins::ViewTableStruct = [&](TDBObjectFactory&, const std::string& schema,
                                         const std::string& table, QWidget*) {
        got = schema + "|" + table;
        return false;
    };
    View().actViewTableStruct->trigger();
    EXPECT_EQ(LowerCase(got),
              LowerCase((Kind == "PostgreSQL" || Kind == "MySQL" ? Schema : std::string()) + "|t_x"));
}

// Each kind runs as its own instance, named after its DBType.
const TTargetKind kKinds[] = {{"SQLite", ""}, {"PostgreSQL", "PG"}, {"MySQL", "MYSQL"}, {"InterBase", "FB"}};
INSTANTIATE_TEST_SUITE_P(Kinds, DBTree, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.DBType); });
// Only PostgreSQL and InterBase run the letter-case drop test.
const TTargetKind kCaseKinds[] = {{"PostgreSQL", "PG"}, {"InterBase", "FB"}};
INSTANTIATE_TEST_SUITE_P(Kinds, CaseDBTree, ::testing::ValuesIn(kCaseKinds),
                         [](const auto& info) { return std::string(info.param.DBType); });

}  // namespace
}  // namespace quorlix
