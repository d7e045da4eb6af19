// The SQL window on every server kind that runs here: selects open as a grid fetched on demand,
// scripts run statement by statement with their affected rows, cells and rows are edited and the
// change is in the table, DEFINE lines and parameters, files, and a page that stays while it runs.
#include <Qsci/qsciscintilla.h>

#include <QAbstractItemView>
#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "BrowseTestEnv.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/browse/UDBConvertFormManager.h"
#include "gui/browse/UQueryEditor.h"
#include "gui/browse/USqlForm.h"
#include "gui/browse/UTextViewerForm.h"
#include "gui/shell/UMDIPager.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UDBNavigator.h"
#include "platform/ui/UDataSetModel.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {
namespace {

using test::TTargetKind;

class SqlForm : public test::TBrowseTest, public ::testing::WithParamInterface<TTargetKind> {
protected:
    void SetUp() override {
        test::TBrowseTest::SetUp();
        QX_REQUIRE_KIND(GetParam());
        ConnectTarget(GetParam());
        T = Table("orders");
        Exec("create table " + T +
             " (id integer not null primary key, name varchar(40), amount numeric(10,2))");
    }
    void Fill(int rows) {
        if (Kind == "InterBase") {
            Target().StartTransaction();
            for (int i = 1; i <= rows; ++i)
                Exec("insert into " + T + " (id, name, amount) values (" + IntToStr(i) + ", 'n" +
                     IntToStr(i) + "', " + IntToStr(i) + ".25)");
            Target().Commit();
            return;
        }
        std::string sql = "insert into " + T + " (id, name, amount) values ";
        for (int i = 1; i <= rows; ++i)
            sql += std::string(i > 1 ? "," : "") + "(" + IntToStr(i) + ", 'n" + IntToStr(i) + "', " +
                   IntToStr(i) + ".25)";
        Exec(sql);
    }
    // " from rdb$database" where a select needs a table.
    std::string NoTable() const { return Kind == "InterBase" ? " from rdb$database" : ""; }
    void Run(TSqlForm& f, const std::string& sql) {
        SetEditorText(f.edtSql, sql);
        f.actRunSql->trigger();
    }
    int Column(TSqlForm& f, const char* name) {
        TField* field = f.qrySql->FindField(name);
        EXPECT_NE(field, nullptr) << name;
        return field ? field->Index() : 0;
    }
    std::string NameOf(int id) { return Scalar("select name from " + T + " where id = " + IntToStr(id)); }
    std::string T;
};

TEST_P(SqlForm, ASelectInCapitalsOpensAsAGridWhoseRowsComeAsTheGridNeedsThem) {
    Fill(300);
    TSqlForm& f = NewSqlForm();
    Run(f, "   SELECT * FROM " + T + " ORDER BY id");
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    EXPECT_EQ(f.StatusText().rfind("300 record(s), ", 0), 0u) << f.StatusText();
    EXPECT_NE(f.StatusText().find(" second(s)"), std::string::npos);
    const int first = f.dsQuery->rowCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(f.qrySql->FetchedCount(), 300);  // only what the screen needs
    EXPECT_EQ(f.dsQuery->DisplayText(0, Column(f, "name")).toStdString(), "n1");
    for (int i = 0; i < 100 && f.dsQuery->canFetchMore(QModelIndex()); ++i) {
        f.SqlGrid->scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(f.dsQuery->rowCount(), 300);
    EXPECT_EQ(f.dsQuery->DisplayText(299, Column(f, "name")).toStdString(), "n300");
}

TEST_P(SqlForm, AScriptRunsStatementByStatementAndCountsItsAffectedRows) {
    TSqlForm& f = NewSqlForm();
    Run(f, "insert into " + T + " (id, name) values (1, 'a');\ninsert into " + T +
               " (id, name) values (2, 'b');\nupdate " + T + " set name = 'c' where id <= 2;");
    EXPECT_FALSE(f.GridShown());
    std::string memo = f.MemoText();
    EXPECT_EQ(memo.rfind("4 Affected\n", 0), 0u) << memo;
    EXPECT_NE(memo.find(" seconds. "), std::string::npos) << memo;
    EXPECT_EQ(NameOf(2), "c");

    // A failing statement stops the script; what ran before stays, the message stands in red.
    Run(f, "insert into " + T +
               " (id, name) values (3, 'x');\ninsert into no_such_table values (1);\ninsert into " + T +
               " (id, name) values (4, 'y');");
    memo = f.MemoText();
    EXPECT_NE(memo.find("1 Affected"), std::string::npos) << memo;
    EXPECT_NE(LowerCase(memo).find("no_such_table"), std::string::npos) << memo;
    EXPECT_EQ(f.memInfo->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(NameOf(3), "x");
    EXPECT_EQ(NameOf(4), "<no row>");
}

TEST_P(SqlForm, AStatementThatStartsWithWithRunsAsAScriptAndShowsItsRows) {
    TSqlForm& f = NewSqlForm();
    Run(f, "with x as (select 7 as a" + NoTable() + ") select a from x");
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    EXPECT_EQ(f.dsQuery->DisplayText(0, 0).toStdString(), "7");
}

TEST_P(SqlForm, CellsAndRowsEditedInTheGridAreWrittenToTheTable) {
    Fill(5);
    TSqlForm& f = NewSqlForm();
    Run(f, "select * from " + T + " order by id");
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    TDataSetModel& m = *f.dsQuery;
    const int name = Column(f, "name"), amount = Column(f, "amount"), id = Column(f, "id");
    ASSERT_TRUE(m.flags(m.index(0, name)) & Qt::ItemIsEditable);

    // One cell, posted with the navigator.
    ASSERT_TRUE(m.setData(m.index(1, name), "one cell"));
    EXPECT_EQ(NameOf(2), "n2");
    f.dbnvgr1->nbPost->trigger();
    EXPECT_EQ(NameOf(2), "one cell");

    // A row: two cells, posted when the current row moves on.
    f.SqlGrid->setCurrentIndex(m.index(2, name));
    ASSERT_TRUE(m.setData(m.index(2, name), "whole row"));
    ASSERT_TRUE(m.setData(m.index(2, amount), "99.5"));
    f.SqlGrid->setCurrentIndex(m.index(3, name));
    EXPECT_EQ(NameOf(3), "whole row");
    EXPECT_NE(Scalar("select amount from " + T + " where id = 3").find("99.5"), std::string::npos);

    // A new row and a deleted one.
    f.dbnvgr1->nbInsert->trigger();
    const int added = m.rowCount() - 1;
    ASSERT_TRUE(m.setData(m.index(added, id), "50"));
    ASSERT_TRUE(m.setData(m.index(added, name), "added"));
    f.dbnvgr1->nbPost->trigger();
    EXPECT_EQ(NameOf(50), "added");
    m.MoveTo(0);
    Answer = true;
    f.dbnvgr1->nbDelete->trigger();
    EXPECT_EQ(LastMessage(), "Delete record?");
    EXPECT_EQ(NameOf(1), "<no row>");
    EXPECT_FALSE(f.qrySql->UpdatesPending());
}

// A change the database refuses is reported and dropped: the grid shows the row as the table had
// it (the row of another session's delete, a number too large for its column where the kind
// checks numbers), and nothing is left to be written later.
TEST_P(SqlForm, AnUpdateThatFailsIsReportedAndTheGridShowsTheTable) {
    struct TCase {
        const char* Column;
        const char* Value;
        const char* Refusal;  // a part of the message
    };
    std::vector<TCase> cases{{"name", "gone", "Update failed. Found 0 records"}};
    if (Kind != "SQLite")
        cases.push_back({"amount", "1000000000000000000000", ""});  // SQLite takes any number
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Column);
        Exec("delete from " + T);
        Fill(3);
        TSqlForm& f = NewSqlForm();
        Run(f, "select * from " + T + " order by id");
        ASSERT_TRUE(f.GridShown()) << f.MemoText();
        if (std::string(c.Column) == "name") Exec("delete from " + T + " where id = 1");
        TDataSetModel& m = *f.dsQuery;
        const int column = Column(f, c.Column);
        const QString before = m.DisplayText(0, column);
        ASSERT_TRUE(m.setData(m.index(0, column), c.Value));
        f.dbnvgr1->nbPost->trigger();
        EXPECT_EQ(f.StatusText().rfind("The change was not written: ", 0), 0u) << f.StatusText();
        EXPECT_NE(f.StatusText().find(c.Refusal), std::string::npos) << f.StatusText();
        EXPECT_NE(f.MemoText().find(c.Refusal), std::string::npos) << f.MemoText();
        EXPECT_TRUE(f.GridShown());
        EXPECT_EQ(m.DisplayText(0, column).toStdString(), before.toStdString());
        EXPECT_EQ(m.data(m.index(0, column)).toString().toStdString(), before.toStdString());
        EXPECT_EQ(f.qrySql->PendingCount(), 0u);
        if (std::string(c.Column) == "amount") {
            EXPECT_NE(Scalar("select amount from " + T + " where id = 1").find("1.25"), std::string::npos);
        }
        // The next change of the row is written.
        ASSERT_TRUE(m.setData(m.index(1, Column(f, "name")), "next"));
        f.dbnvgr1->nbPost->trigger();
        EXPECT_EQ(NameOf(2), "next");
    }
}

TEST_P(SqlForm, DefineLinesAndParametersAreReplacedAndEachValueIsAskedOnce) {
    Fill(3);
    TSqlForm& f = NewSqlForm();
    int asked = 0;
    std::string prompt;
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(box, nullptr);
        ++asked;
        prompt = box->labelText().toStdString();
        EXPECT_EQ(box->windowTitle(), "Set Value");
        box->setTextValue("2");
        box->accept();
    };
    WhenModal(answer);
    // The statement is told apart after the DEFINE lines went: it runs as a query. A count query
    // the server refuses (Firebird counts no unnamed derived column) is left out without asking again.
    Run(f, "DEFINE tab = " + T + "\nDEFINE UNDEFINED_ = x\nselect count(*) from &&tab where id = :id");
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompt, "Enter value for \"id\"");
    EXPECT_EQ(f.dsQuery->DisplayText(0, 0).toStdString(), "1");
}

TEST_P(SqlForm, AWideColumnIsShownTwoHundredPixelsWide) {
    TSqlForm& f = NewSqlForm();
    // A sized text (an untyped literal is a memo on PostgreSQL, shown as "(MEMO)").
    Run(f, "select cast('" + std::string(600, 'w') + "' as varchar(600)) as wide, 1 as n" + NoTable());
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    EXPECT_EQ(f.SqlGrid->horizontalHeader()->sectionSize(0), 200);
    EXPECT_LT(f.SqlGrid->horizontalHeader()->sectionSize(1), 200);
}

// 300 rows fetched a block at a time: Ctrl+End, a drag of the scroll bar to its end and Last reach
// the real last row, and the keys that come later widen their column (up to the cap, beyond it
// the tooltip holds the whole text), unless the user gave the column a width.
TEST_P(SqlForm, RowsPastTheFetchedBlockComeAndWidenTheirColumn) {
    Fill(300);
    const std::string medium(12, 'w'), wide(40, 'W');
    Exec("update " + T + " set name = '" + medium + "' where id = 260");
    TSqlForm& f = NewSqlForm();
    const std::string select = "select id, name from " + T + " order by id";
    const int name = 1;
    QHeaderView* header = f.SqlGrid->horizontalHeader();
    auto open = [&] {
        Run(f, select);
        ASSERT_TRUE(f.GridShown()) << f.MemoText();
        QCoreApplication::processEvents();      // the grid lays its rows out
        ASSERT_LT(f.dsQuery->rowCount(), 250);  // the first block only
        f.SqlGrid->setFocus();
    };
    auto cut = [&](int row) { return CutCellText(*f.SqlGrid, f.dsQuery->index(row, name)); };

    open();
    const int narrow = header->sectionSize(name);
    QTest::keyClick(f.SqlGrid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f.dsQuery->rowCount(), 300);
    EXPECT_EQ(f.SqlGrid->currentIndex().row(), 299);
    EXPECT_EQ(f.dsQuery->DisplayText(299, 0).toStdString(), "300");
    const int widened = header->sectionSize(name);
    EXPECT_GT(widened, narrow);
    EXPECT_LT(widened, TSqlForm::kGridColumnCap);
    f.SqlGrid->resizeColumnToContents(name);  // as wide as the grid makes it for all its rows
    EXPECT_EQ(header->sectionSize(name), widened);

    Exec("update " + T + " set name = '" + wide + "' where id = 290");
    open();
    QScrollBar* bar = f.SqlGrid->verticalScrollBar();
    bar->setSliderDown(true);  // the user drags the thumb to the end and lets go
    bar->setSliderPosition(bar->maximum());
    bar->setSliderDown(false);
    EXPECT_EQ(f.dsQuery->rowCount(), 300);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(header->sectionSize(name), TSqlForm::kGridColumnCap);
    EXPECT_EQ(cut(289), wide);

    open();
    header->resizeSection(name, 30);  // the user's width stays
    f.dbnvgr1->findChild<QAction*>("nbLast")->trigger();
    EXPECT_EQ(f.dsQuery->rowCount(), 300);
    EXPECT_EQ(f.dsQuery->CurrentRow(), 299);
    EXPECT_EQ(f.SqlGrid->currentIndex().row(), 299);
    EXPECT_EQ(header->sectionSize(name), 30);
}

TEST_P(SqlForm, WithASelectionOnlyTheSelectionRuns) {
    TSqlForm& f = NewSqlForm();
    SetEditorText(f.edtSql, "select 5 as a" + NoTable() + "\nthis is no sql");
    f.edtSql->setSelection(0, 0, 0, static_cast<int>(("select 5 as a" + NoTable()).size()));
    f.actRunSql->trigger();
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    EXPECT_EQ(f.dsQuery->DisplayText(0, 0).toStdString(), "5");
}

TEST_P(SqlForm, AStatementTypedOverTheWholeTextRunsAndAnEmptyEditorRunsNothing) {
    TSqlForm& f = NewSqlForm();
    // As a user does it: select all, type the statement over it, run.
    auto typeOver = [&](const std::string& sql) {
        SetEditorText(f.edtSql, "select 1 as old" + NoTable());
        f.edtSql->setFocus();
        QTest::keyClick(f.edtSql, Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(f.edtSql->hasSelectedText());
        QTest::keyClicks(f.edtSql, QString::fromStdString(sql));
        ASSERT_EQ(EditorText(f.edtSql), sql);
        f.actRunSql->trigger();
    };
    typeOver("create table " + Table("typed") + " (id integer)");
    EXPECT_FALSE(f.GridShown());
    EXPECT_EQ(Scalar("select count(*) from " + Table("typed")), "0");
    typeOver("select 42 as answer" + NoTable());
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    EXPECT_EQ(f.dsQuery->DisplayText(0, 0).toStdString(), "42");
    typeOver("selec nothing from nowhere");
    EXPECT_FALSE(f.GridShown());
    EXPECT_EQ(f.memInfo->palette().color(QPalette::Text), QColor(Qt::red)) << f.MemoText();
    EXPECT_NE(LowerCase(f.MemoText()).find("selec"), std::string::npos)
        << f.MemoText();  // the server's error

    for (const char* empty : {"", "  \n\t "}) {
        SetEditorText(f.edtSql, empty);
        f.actRunSql->trigger();
        EXPECT_FALSE(f.GridShown());
        EXPECT_EQ(f.MemoText(), TSqlForm::kNothingToRunText);
    }
}

TEST_P(SqlForm, DoublesShowTheirShortestDigitsAndNullsOfEveryTypeShowEmpty) {
    const std::string t = Table("measures");
    const char* blob = Kind == "PostgreSQL" ? "bytea" : "blob";
    const char* memo = Kind == "InterBase" ? "blob sub_type text" : "text";
    Exec("create table " + t + " (id integer, d double precision, b " + blob + ", m " + memo + ")");
    Exec("insert into " + t + " (id, d) values (1, 70.57)");
    Exec("insert into " + t + " (id, d) values (2, 12345.678)");
    Exec("insert into " + t + " (id, d) values (3, 0.1)");
    // The largest double: its exponent form, not 309 digits.
    Exec("insert into " + t + " (id, d) values (4, 1.7976931348623157e308)");
    TSqlForm& f = NewSqlForm();
    Run(f, "select d, b, m from " + t + " order by id");
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    const std::vector<std::string> doubles = {"70.57", "12345.678", "0.1", "1.7976931348623157E308"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(f.dsQuery->DisplayText(row, 0).toStdString(), doubles[static_cast<size_t>(row)]);
        EXPECT_EQ(f.dsQuery->DisplayText(row, 1).toStdString(), "") << "a NULL " << blob;
        EXPECT_EQ(f.dsQuery->DisplayText(row, 2).toStdString(), "") << "a NULL " << memo;
    }
}

const TTargetKind kKinds[] = {{"SQLite", ""}, {"PostgreSQL", "PG"}, {"MySQL", "MYSQL"}, {"InterBase", "FB"}};
INSTANTIATE_TEST_SUITE_P(Kinds, SqlForm, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.DBType); });

// ---- PostgreSQL: how often a statement runs ---------------------------------------------------

// Each call of the functions made here takes the next number of a sequence, which no failure
// rolls back, so the sequence tells how often the server ran the statement.
class PgSqlFormRuns : public test::TBrowseTest {
protected:
    void SetUp() override {
        test::TBrowseTest::SetUp();
        QX_REQUIRE_SERVICE("PG");
        ConnectTarget({"PostgreSQL", "PG"});
        Calls = Table("calls");
        Exec("create sequence " + Calls);
        Exec("create function " + Table("refuse") +
             "() returns integer language plpgsql volatile as $$ begin "
             "perform nextval('" +
             Calls + "'); raise exception 'refused on call %', currval('" + Calls + "'); end $$");
        Exec("create function " + Table("answer") +
             "() returns integer language plpgsql volatile as $$ begin "
             "return nextval('" +
             Calls + "'); end $$");
    }
    // How often the functions ran.
    std::string CallCount() {
        return Scalar("select case when is_called then last_value else 0 end from " + Calls);
    }
    static size_t Occurrences(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    std::string Calls;
};

TEST_F(PgSqlFormRuns, ASelectThatFailsRunsOnceAndItsErrorIsShownOnce) {
    TSqlForm& f = NewSqlForm();
    // The count query runs the statement first; its failure is the statement's own.
    SetEditorText(f.edtSql, "select " + Table("refuse") + "() as n");
    f.actRunSql->trigger();
    EXPECT_FALSE(f.GridShown());
    const std::string memo = f.MemoText();
    EXPECT_EQ(Occurrences(memo, "refused on call 1"), 1u) << memo;
    EXPECT_EQ(Occurrences(memo, "refused on call"), 1u) << memo;
    EXPECT_EQ(f.memInfo->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(CallCount(), "1");
}

TEST_F(PgSqlFormRuns, ACountQueryTheServerRefusesIsLeftOutAndTheStatementRunsOnce) {
    TSqlForm& f = NewSqlForm();
    // A trailing line comment swallows the end of the count query around it: only the count fails.
    SetEditorText(f.edtSql, "select " + Table("answer") + "() as n -- the next number");
    f.actRunSql->trigger();
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    EXPECT_EQ(f.dsQuery->DisplayText(0, 0).toStdString(), "1");
    EXPECT_EQ(f.StatusText().find("record(s)"), std::string::npos) << f.StatusText();
    EXPECT_EQ(CallCount(), "1");
}

// ---- SQLite only: what does not depend on the server -----------------------------------------

class SqliteSqlForm : public test::TBrowseTest {
protected:
    void SetUp() override {
        test::TBrowseTest::SetUp();
        ConnectTarget({"SQLite", ""});
    }
};

TEST_F(SqliteSqlForm, ALongScriptShowsItsProgressAndItsPageCannotBeClosedWhileItRuns) {
    TSqlForm& f = NewSqlForm();
    Exec("create table t (id integer)");
    std::string script = "insert into t values (-1);\npragma synchronous = off;\n";
    for (int i = 1; i < 2500; ++i) script += "insert into t values (" + IntToStr(i) + ");\n";
    std::vector<std::string> progress;
    bool triedClose = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        std::string text = f.MemoText();
        if (StartsStr("Executing... ", text) && (progress.empty() || progress.back() != text))
            progress.push_back(text);
        if (!progress.empty() && !triedClose) {
            triedClose = true;
            TMDIPager& pager = *SqlPages().Pager;
            pager.ClickedIndex = 0;
            pager.CloseClicked();
        }
    });
    watch.start();
    SetEditorText(f.edtSql, script);
    f.actRunSql->trigger();
    watch.stop();
    EXPECT_EQ(progress,
              (std::vector<std::string>{"Executing... 1000 Affected", "Executing... 2000 Affected"}));
    EXPECT_TRUE(triedClose);
    EXPECT_EQ(LastMessage(), "This page is still busy. Close it when its work has ended.");
    EXPECT_EQ(Pages->count(), 1);
    EXPECT_EQ(f.MemoText().rfind("2500 Affected\n", 0), 0u) << f.MemoText().substr(0, 200);
    EXPECT_EQ(Scalar("select count(*) from t"), "2500");
    // Once it has ended the page closes.
    SqlPages().Pager->ClickedIndex = 0;
    SqlPages().Pager->CloseClicked();
    Settle();
    EXPECT_EQ(Pages->count(), 0);
}

TEST_F(SqliteSqlForm, MemoFieldsShowTheirTextWhileShowMemoIsDown) {
    Exec("create table notes (id integer primary key, body text)");
    Exec("insert into notes values (1, 'first note')");
    TSqlForm& f = NewSqlForm();
    EXPECT_TRUE(f.tbShowMemo->isChecked());  // SQLite keeps its texts in memo fields
    SetEditorText(f.edtSql, "select * from notes");
    f.actRunSql->trigger();
    EXPECT_EQ(f.dsQuery->DisplayText(0, 1).toStdString(), "first note");
    f.tbShowMemo->click();
    EXPECT_TRUE(f.GridShown());
    EXPECT_EQ(f.dsQuery->DisplayText(0, 1).toStdString(), "(MEMO)");
}

TEST_F(SqliteSqlForm, ABinaryCellOpensAsHexadecimalDigits) {
    TSqlForm& f = NewSqlForm();
    SetEditorText(f.edtSql, "select x'0aff10' as b");
    f.actRunSql->trigger();
    ASSERT_TRUE(f.GridShown()) << f.MemoText();
    EXPECT_EQ(f.dsQuery->DisplayText(0, 0).toStdString(), "(BLOB)");
    std::string shown;
    WhenModal([&](QWidget* modal) {
        auto* viewer = qobject_cast<TTextViewerForm*>(modal);
        ASSERT_NE(viewer, nullptr);
        shown = viewer->memText->toPlainText().toStdString();
        viewer->reject();
    });
    f.SqlGridCellClick(f.dsQuery->index(0, 0));
    EXPECT_EQ(shown, "0AFF10");
}

TEST_F(SqliteSqlForm, SqlFilesAreSavedLoadedIgnoringTheCaseOfTheirExtensionAndRemembered) {
    TSqlForm& f = NewSqlForm();
    // An empty editor saves nothing: the click returns without a dialog.
    f.tbSave->click();
    EXPECT_TRUE(Messages().empty());

    SetEditorText(f.edtSql, "select 1;\nselect 2;");
    const std::string saved = Dir.File("saved");
    WhenModal([&](QWidget* modal) {
        auto* d = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(saved));
        static_cast<QDialog*>(d)->accept();
    });
    f.tbSave->click();
    EXPECT_EQ(LastMessage(), "Sql File \"" + saved + ".sql\" Saved");
    EXPECT_EQ(test::ReadWholeFile(saved + ".sql"), "select 1;\r\nselect 2;\r\n");

    const std::string upper = Dir.File("UPPER.SQL");
    test::WriteWholeFile(upper, "select 3 as three");
    EXPECT_FALSE(f.SqlOpenDialog->filter() & QDir::CaseSensitive);
    WhenModal([&](QWidget* modal) {
        auto* d = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(upper));
        static_cast<QDialog*>(d)->accept();
    });
    f.tbLoad->click();
    EXPECT_EQ(EditorText(f.edtSql), "select 3 as three");
    emit f.mnuRecentFiles->aboutToShow();
    std::vector<std::string> recent;
    for (QAction* a : f.mnuRecentFiles->actions()) recent.push_back(a->text().toStdString());
    EXPECT_EQ(recent, (std::vector<std::string>{upper, saved + ".sql"}));
}

TEST_F(SqliteSqlForm, AnAccessTablePageShowsItsSelectWithoutBracketsWhenTheNameNeedsNone) {
    auto* proxy = TDBGlobalStore::DestDBObjectFactory;
    TSqlForm& f = NewSqlForm();
    proxy->SetDBType("Access");
    f.SetDBObjectFactory(*proxy);
    f.SetSqlText("select * from [Orders]");
    EXPECT_EQ(EditorText(f.edtSql), "select * from Orders");
    f.SetSqlText("select * from [My Orders]");
    EXPECT_EQ(EditorText(f.edtSql), "select * from [My Orders]");
    f.SetSqlText("select * from [a/b]");
    EXPECT_EQ(EditorText(f.edtSql), "select * from [a/b]");
    proxy->SetDBType("SQLite");
}

}  // namespace
}  // namespace quorlix
