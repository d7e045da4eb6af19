// Not a test: pictures of the browsing windows for a developer to look at, filled as after a logon
// (SQLite target, the MongoDB test server). Built as look_browse_windows, never run by ctest:
//   source "$(scripts/services/start-all mongo)"
//   QX_LOOK_DIR=/tmp/look build/tests/gui/browse/look_browse_windows
// and open the PNG files it writes (one per window, the main window in several states).
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <cstdlib>

#include "BrowseTestEnv.h"
#include "gui/browse/UDBObjectView.h"
#include "gui/browse/UFieldEditor.h"
#include "gui/browse/UFindReplaceDlg.h"
#include "gui/browse/UMongoObjectView.h"
#include "gui/browse/UMongoQueryForm.h"
#include "gui/browse/UQueryEditor.h"
#include "gui/browse/USqlForm.h"
#include "gui/browse/UTextViewerForm.h"
#include "gui/shell/UMainFormActions.h"
#include "platform/ui/UDataSetModel.h"

namespace quorlix {
namespace {
// Empty fixture over TBrowseTest, so each picture gets its logon registration, main form, SQL and
// MongoDB helpers, temporary folder and modal-dialog hook.
class Look : public test::TBrowseTest {};
// Writes a picture of the widget as name plus ".png" into QX_LOOK_DIR, or into /tmp/look when that
// variable is unset or empty. For example, "main_sql_grid" with no variable set becomes
// /tmp/look/main_sql_grid.png. mkpath creates the folder if it is missing.
void Save(QWidget* w, const char* name) {
    // Lets queued events run first, so that tab switches, refreshes and popups made just before
    // are laid out when the widget is grabbed.
    QCoreApplication::processEvents();
    const char* dir = std::getenv("QX_LOOK_DIR");
    QString folder = dir && *dir ? QString(dir) : QString("/tmp/look");
    QDir().mkpath(folder);
    w->grab().save(folder + "/" + name + ".png");
}
TEST_F(Look, BrowsingWindows) {
    RegisterLogon({"SQLite", ""});
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    Exec(
        "create table orders (id integer primary key, name varchar(40), amount numeric(10,2), note text, "
        "born date)");
    Exec(
        "insert into orders values (1, 'first order', 12.5, 'a note', '2024-01-02'), (2, 'second', 7, 'x', "
        "null)");
    Exec("create view v_orders as select id from orders");
    Mongo(
        "{\"insert\":\"customers\",\"documents\":[{\"name\":\"Ann\",\"address\":{\"city\":\"Oslo\",\"zip\":1}"
        ",\"tags\":[1,2]},{\"name\":\"Bob\",\"address\":{\"city\":\"Rome\"}}]}");
    Mongo("{\"insert\":\"orders\",\"documents\":[{\"x\":1}]}");
    // Both trees are refreshed after the data is made, so the new table, view and collections
    // appear in them.
    dynamic_cast<TMongoObjectView&>(*f.MongoObjectView).RefreshAction->trigger();
    dynamic_cast<TDBObjectView&>(*f.DBObjectView).actRefresh->trigger();
    // Selects the first item under the first group of the first top-level node. The table-data
    // action then works on that selection.
    f.tvTargetDB->setCurrentItem(f.tvTargetDB->topLevelItem(0)->child(0)->child(0));
    f.DBObjectView.get();
    dynamic_cast<TDBObjectView&>(*f.DBObjectView).actViewTableData->trigger();
    f.pgcDB->setCurrentIndex(1);
    Save(&f, "main_sql_grid");
    f.pgcDB->setCurrentIndex(0);
    f.tvMongoDB->setCurrentItem(f.tvMongoDB->topLevelItem(0)->child(0)->child(0));
    dynamic_cast<TMongoObjectView&>(*f.MongoObjectView).ViewAction->trigger();
    Save(&f, "main_mongo_grid");
    // The view action has opened a tab holding a MongoDB query form. Its result page 1 is chosen
    // for the JSON picture.
    auto* mq = f.pgcChild->currentWidget()->findChild<TMongoQueryForm*>();
    mq->pgcResult->setCurrentIndex(1);
    Save(&f, "main_mongo_json");
    f.Actions->actQueryTarget->trigger();
    auto* sql = f.pgcChild->currentWidget()->findChild<TSqlForm*>();
    // The script has three statements: an insert, an update whose id 99 matches no row, and an
    // insert into a table that does not exist. The picture therefore shows a successful run, a run
    // that touched nothing, and an error.
    SetEditorText(sql->edtSql,
                  "insert into orders (id, name) values (3, 'c');\nupdate orders set name = 'x' where id = "
                  "99;\ninsert into nosuch values (1);");
    sql->actRunSql->trigger();
    Save(&f, "main_sql_script");
    // Each menu is popped up at a fixed point, grabbed, and hidden again so it does not stay open
    // over the later pictures.
    f.Actions->pmDBTree->popup(QPoint(100, 100));
    Save(f.Actions->pmDBTree, "menu_dbtree");
    f.Actions->pmDBTree->hide();
    f.Actions->pmMongoTree->popup(QPoint(100, 100));
    Save(f.Actions->pmMongoTree, "menu_mongotree");
    f.Actions->pmMongoTree->hide();
    // editors
    f.pgcChild->setCurrentIndex(0);
    auto* grid = f.pgcChild->currentWidget()->findChild<TSqlForm*>();
    // Column 3 is note, a text column, so the cell editor is the text one. Columns count from id
    // at 0, then name, amount, note and born.
    grid->SqlGrid->setCurrentIndex(grid->dsQuery->index(0, 3));
    // The handler is set before the edit action is triggered, because the cell editor opens as a
    // modal dialog. Rejecting it leaves the row unchanged and lets the trigger return.
    WhenModal([&](QWidget* m) {
        Save(m, "editor_text");
        static_cast<QDialog*>(m)->reject();
    });
    grid->mniEditCell->trigger();
    // Column 4 is born, a date column, so this opens the date editor.
    grid->SqlGrid->setCurrentIndex(grid->dsQuery->index(0, 4));
    WhenModal([&](QWidget* m) {
        Save(m, "editor_date");
        static_cast<QDialog*>(m)->reject();
    });
    grid->mniEditCell->trigger();
    grid->SqlGrid->setCurrentIndex(grid->dsQuery->index(0, 3));
    // Opens the note editor a third time, this time to show its find dialog in replace mode. The
    // find dialog is hidden before the editor itself is rejected.
    WhenModal([&](QWidget* m) {
        auto* memo = m->findChild<TMemoDBViewForm*>();
        memo->FindDialog->ShowReplace();
        Save(memo->FindDialog, "find_replace");
        memo->FindDialog->hide();
        static_cast<QDialog*>(m)->reject();
    });
    grid->mniEditCell->trigger();
    std::string file = Dir.File("viewer.txt");
    std::string text;
    // Writes 1500 lines to the file that is passed to the viewer below.
    for (int i = 0; i < 1500; ++i)
        text += "line " + std::to_string(i) + " of the text file with some words\n";
    test::WriteWholeFile(file, text);
    WhenModal([&](QWidget* m) {
        Save(m, "text_viewer");
        static_cast<QDialog*>(m)->reject();
    });
    TTextViewerForm::ShowTextFile(file, "", 1000, &f);
    // A final picture of the main window after every dialog has been closed.
    Save(&f, "main_last");
}
// The database tree with its schema combo, and a grid of PostgreSQL's own types.
TEST_F(Look, PostgresTree) {
    RegisterLogon({"PostgreSQL", "PG"});
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    Exec("create table " + Table("orders") +
         " (id integer primary key, name varchar(40), amount numeric(10,2), note text, born timestamp, "
         "raw bytea, tags text[])");
    Exec("insert into " + Table("orders") +
         " values (1, 'first order', 12.5, 'a note', '2024-01-02 10:11:12', '\\x0102ff', '{a,b}')");
    Exec("create view " + Table("v_orders") + " as select id from " + Table("orders"));
    // The schema combo is set to the test's own schema before the refresh, so the tree lists the
    // tables made in that schema.
    f.cbbTargetSchema->setCurrentIndex(f.cbbTargetSchema->findText(QString::fromStdString(Schema)));
    dynamic_cast<TDBObjectView&>(*f.DBObjectView).actRefresh->trigger();
    f.pgcDB->setCurrentIndex(1);
    QTreeWidgetItem* tables = f.tvTargetDB->topLevelItem(0)->child(0);
    // The grid is opened only if the first group has children. The picture is taken either way.
    if (tables && tables->childCount() > 0) {
        f.tvTargetDB->setCurrentItem(tables->child(0));
        dynamic_cast<TDBObjectView&>(*f.DBObjectView).actViewTableData->trigger();
    }
    Save(&f, "pg_tree_grid");
}
// The MongoDB query window with a command of a syntax error on its third line, and one that
// runs: the error's line and column are those of the text in the editor.
TEST_F(Look, MongoCommandError) {
    RegisterLogon({"SQLite", ""});
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    Mongo("{\"insert\":\"orders\",\"documents\":[{\"name\":\"a\",\"qty\":1},{\"name\":\"b\",\"qty\":2}]}");
    dynamic_cast<TMongoObjectView&>(*f.MongoObjectView).RefreshAction->trigger();
    f.Actions->actQuerySource->trigger();
    auto* mq = f.pgcChild->currentWidget()->findChild<TMongoQueryForm*>();
    // The filter opens two braces but closes only one. The final brace therefore closes the
    // filter, and the outer object is left open.
    SetEditorText(mq->edtQuery, "{\n  \"find\": \"orders\",\n  \"filter\": {\"qty\": {\"$gt\": 1}\n}");
    mq->actRunQuery->trigger();
    Save(&f, "mongo_command_error");
    // The same command with balanced braces, so it runs and returns the documents whose qty is
    // greater than 1.
    SetEditorText(mq->edtQuery, "{\"find\": \"orders\", \"filter\": {\"qty\": {\"$gt\": 1}}}");
    mq->actRunQuery->trigger();
    Save(&f, "mongo_command_ran");
}
// An ODBC data source (the PostgreSQL driver): the tree, a table of a name in mixed case and its
// grid in the SQL window.
TEST_F(Look, OdbcTree) {
    RegisterLogon(test::kOdbcPostgres);
    TMainForm& f = Form();
    f.Actions->actLogon->trigger();
    // Quoting keeps the mixed-case name. The schema prefix is added only when there is a schema,
    // so "s" gives s."Mixed Orders" and an empty schema gives "Mixed Orders".
    const std::string table = (Schema.empty() ? "" : Schema + ".") + "\"Mixed Orders\"";
    Exec("create table " + table + " (id integer primary key, \"Name\" varchar(40), note text)");
    Exec("insert into " + table + " values (1, 'first', 'a long note')");
    // Prints how many schemas the combo holds and where the test's schema sits in it; findText
    // gives -1 when it is not listed.
    std::printf("schemas listed: %d, the test's at %d\n", f.cbbTargetSchema->count(),
                f.cbbTargetSchema->findText(QString::fromStdString(Schema)));
    // The combo is changed only when the schema was found. Otherwise the refresh uses whatever
    // schema is already selected.
    if (const int at = f.cbbTargetSchema->findText(QString::fromStdString(Schema)); at >= 0)
        f.cbbTargetSchema->setCurrentIndex(at);
    dynamic_cast<TDBObjectView&>(*f.DBObjectView).actRefresh->trigger();
    QTreeWidgetItem* tables = f.tvTargetDB->topLevelItem(0)->child(0);
    if (tables && tables->childCount() > 0) {
        f.tvTargetDB->setCurrentItem(tables->child(0));
        dynamic_cast<TDBObjectView&>(*f.DBObjectView).actViewTableData->trigger();
    }
    f.pgcDB->setCurrentIndex(1);
    Save(&f, "odbc_tree_grid");
}
}  // namespace
}  // namespace quorlix
