// The data viewer of the output pages (the table in a grid, an SQL script in the text viewer) and
// the "Database Information" dialog, on the SQLite target.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "WizardTestEnv.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/browse/UTextViewerForm.h"
#include "gui/wizard/USessionDialogs.h"
#include "gui/wizard/UViewDataForm.h"
#include "gui/wizard/UWizardWindows.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UTableDestOptions.h"

namespace quorlix {
namespace {

using test::TWizardTest;

class DataViewer : public TWizardTest {
protected:
    void SetUp() override {
        TWizardTest::SetUp();
        if (IsSkipped()) return;
        RegisterWizardPageWindows();
    }
    void TearDown() override {
        TWizardPageFactory::Reset();
        TWizardTest::TearDown();
    }
    template <class T>
    static void WhenDialog(std::function<void(T&)> step) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            QCoreApplication::processEvents();
            step(*dialog);
        });
        timer->start();
    }
};

TEST_F(DataViewer, ShowsTheTableWithMemosOnSqliteAndFetchesAsTheUserMoves) {
    // A name that must be quoted: it reaches the statement as the session holds it.
    Sql(R"(create table "odd ""name"" table" (id integer, note text))");
    std::string inserts;
    for (int i = 1; i <= 120; ++i)
        inserts += Format("insert into \"odd \"\"name\"\" table\" values (%d, 'note %d');", i, i);
    Sql(inserts);
    auto dest = NewModel<TTableDestOptions>();
    dest->SetTable(R"(odd "name" table)");
    std::unique_ptr<TDestDataViewer> viewer = TWizardPageFactory::NewDestDataViewer("Table");
    ASSERT_NE(dynamic_cast<TTableDestDataViewer*>(viewer.get()), nullptr);
    bool seen = false;
    WhenDialog<TViewDataForm>([&](TViewDataForm& f) {
        seen = true;
        EXPECT_EQ(f.windowTitle().toStdString(), R"(Table odd "name" table)");
        EXPECT_TRUE(f.ShowMemoBox()->isChecked());  // SQLite
        EXPECT_EQ(f.CountText(), "120 Records");
        EXPECT_EQ(f.Grid()->rowCount(), TViewDataForm::kFetchRows);
        EXPECT_EQ(f.Grid()->item(0, 1)->text().toStdString(), "note 1");
        f.findChild<QToolButton*>("btnLast")->click();
        EXPECT_EQ(f.Grid()->rowCount(), 120);
        f.findChild<QPushButton*>("btnClose")->click();
    });
    viewer->View(*dest);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Keys from row 101 on are wider than those the columns were sized from, one of row 290 wider
// than the cap: rows fetched by scrolling widen the column, a drag of the scroll bar to its end
// and Ctrl+End fetch the rest, and the widest key is cut at the cap with its tooltip whole.
TEST_F(DataViewer, RowsPastTheFetchedBlockComeAndWidenTheirColumn) {
    Sql("create table keys (id integer, code text)");
    const std::string medium(20, 'k'), wide(80, 'K');
    std::string inserts = "begin;";
    for (int i = 1; i <= 300; ++i)
        inserts += Format("insert into keys values (%d, '%s');", i,
                          i == 290  ? wide.c_str()
                          : i > 100 ? medium.c_str()
                                    : ("k" + IntToStr(i)).c_str());
    Sql(inserts + "commit;");
    auto dest = NewModel<TTableDestOptions>();
    dest->SetTable("keys");
    bool seen = false;
    WhenDialog<TViewDataForm>([&](TViewDataForm& f) {
        seen = true;
        QTableWidget& grid = *f.Grid();
        QScrollBar* bar = grid.verticalScrollBar();
        auto cut = [&](int row) { return CutCellText(grid, grid.model()->index(row, 1)); };
        ASSERT_EQ(grid.rowCount(), TViewDataForm::kFetchRows);
        const int narrow = grid.columnWidth(1);
        for (int i = 0; i < 10 && grid.rowCount() < 150; ++i) {  // scrolled down block by block
            QCoreApplication::processEvents();
            bar->setValue(bar->maximum());
        }
        ASSERT_GE(grid.rowCount(), 150);
        const int widened = grid.columnWidth(1);
        EXPECT_GT(widened, narrow);
        EXPECT_LT(widened, TViewDataForm::kMaxColumnWidth);
        grid.resizeColumnToContents(1);  // as wide as the grid makes it for all the rows there
        EXPECT_EQ(grid.columnWidth(1), widened);
        bar->setSliderDown(true);  // the thumb dragged from the top to the end and let go
        bar->setSliderPosition(0);
        bar->setSliderPosition(bar->maximum());
        bar->setSliderDown(false);
        EXPECT_EQ(grid.rowCount(), 300);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(grid.columnWidth(1), TViewDataForm::kMaxColumnWidth);
        EXPECT_EQ(cut(289), wide);

        f.ShowMemoBox()->toggle();  // runs the statement again: the first blocks
        ASSERT_LT(grid.rowCount(), 300);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(grid.rowCount(), 300);
        EXPECT_EQ(grid.currentRow(), 299);
        EXPECT_EQ(grid.item(299, 0)->text().toStdString(), "300");
        f.findChild<QPushButton*>("btnClose")->click();
    });
    TTableDestDataViewer().View(*dest);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(DataViewer, ShowMemoWritesTextsInFullAndBinaryValuesAsTheGridsDo) {
    Sql("create table files (id integer, body text, raw blob, size real)");
    const std::string body(400, 'x');
    Sql("insert into files values (1, '" + body + "', X'00FF4142', 12345.678)");
    Sql("insert into files values (2, null, null, null)");
    auto dest = NewModel<TTableDestOptions>();
    dest->SetTable("files");
    bool seen = false;
    WhenDialog<TViewDataForm>([&](TViewDataForm& f) {
        seen = true;
        ASSERT_TRUE(f.ShowMemoBox()->isChecked());
        EXPECT_EQ(f.Grid()->item(0, 1)->text().toStdString(), body);
        EXPECT_EQ(CutCellText(*f.Grid(), f.Grid()->model()->index(0, 1)), body);  // the tooltip, whole
        EXPECT_EQ(f.Grid()->item(0, 2)->text().toStdString(), "(BLOB)");          // not its bytes
        EXPECT_EQ(f.Grid()->item(0, 3)->text().toStdString(), "12345.678");       // its shortest digits
        f.ShowMemoBox()->setChecked(false);
        EXPECT_EQ(f.Grid()->item(0, 2)->text().toStdString(), "(BLOB)");
        // NULLs are empty, of a memo or a BLOB as of any other type.
        for (int col = 1; col <= 3; ++col) EXPECT_EQ(f.Grid()->item(1, col)->text().toStdString(), "") << col;
        f.findChild<QPushButton*>("btnClose")->click();
    });
    TTableDestDataViewer().View(*dest);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(DataViewer, SqlScriptShowsItsFirstThousandLines) {
    const std::string file = File("out.sql");
    std::string text;
    for (int i = 1; i <= 5000; ++i) text += Format("insert into t values (%d);\r\n", i);
    test::WriteWholeFile(file, text);
    auto dest = NewModel<TTableDestOptions>();
    dest->DestTableOptions().SaveTo = "SQL File";
    dest->DestTableOptions().SaveToSqlFile = file;
    int lines = 0;
    std::string last;
    WhenDialog<TTextViewerForm>([&](TTextViewerForm& v) {
        const std::string shown = v.memText->toPlainText().toStdString();
        TStringList list;
        list.SetText(shown);
        for (const std::string& line : list)
            if (StartsStr("insert", line)) {
                ++lines;
                last = line;
            }
        v.accept();
    });
    TTableDestDataViewer().View(*dest);
    EXPECT_EQ(lines, 1000);
    EXPECT_EQ(last, "insert into t values (1000);");
}

TEST_F(DataViewer, InformationDialogCopiesItsText) {
    ASSERT_TRUE(TShellPlugins::ShowInfoDialog);
    std::string shown;
    WhenDialog<TQuorlixInfoDlg>([&](TQuorlixInfoDlg& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Database Information");
        shown = d.InfoMemo()->Text();
        d.findChild<QPushButton*>("btnCopy")->click();
        d.findChild<QPushButton*>("btnClose")->click();
    });
    TShellPlugins::ShowInfoDialog(nullptr);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), shown);
}

}  // namespace
}  // namespace quorlix
