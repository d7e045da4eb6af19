// The edit-table dialog's grids driven as a user drives them (mouse clicks on cells and buttons),
// on a SQLite file, and what the create and edit dialogs show of a kind's types and names.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "TableTestEnv.h"
#include "db/dialect/UTableCreator.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/table/UCreateTableDlg.h"
#include "gui/table/UEditTableDlg.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UStringGrid.h"

namespace quorlix::test {
namespace {

std::string Names(TStringGrid* g) {
    std::string out;
    for (int r = 1; r < g->RowCount(); ++r) out += (r > 1 ? "|" : "") + g->Cells(gcFieldName, r);
    return out;
}

// A click of the mouse on a cell (row 1 = first data row), as a user selects a row.
void ClickCell(TStringGrid* g, int row, int col = gcFieldName) {
    const QRect cell = g->visualRect(g->model()->index(row - 1, col - 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

void ClickButton(QWidget* owner, const char* name) {
    auto* b = owner->findChild<QToolButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

class EditOnSqlite : public TTableDialogTest {
protected:
    void SetUp() override {
        TTableDialogTest::SetUp();
        Db = std::make_unique<TKindDatabase>(TKind{"SQLite", ""});
        Db->Exec("create table t (a integer, b integer, c integer, d integer)");
    }
    void Edit(const std::function<void(TEditTableDlg*)>& step) {
        WhenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TEditTableDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            step(dlg);
            Click(dlg, "CloseBtn");
        });
        TShellPlugins::EditTableStruct(*Db->Factory, "", "t", nullptr);
    }
    std::unique_ptr<TKindDatabase> Db;
};

TEST_F(EditOnSqlite, InsertGoesAfterTheRowBeingEdited) {
    // After "−", a click on a row and a key typed there open the cell's editor, which then has
    // the focus: "+" puts the new row after that row, and the text typed stays in its row.
    Edit([&](TEditTableDlg* dlg) {
        TStringGrid* g = dlg->grdColumns;
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        ClickCell(g, 2);
        ClickButton(dlg, "btnDeleteColumn");
        EXPECT_EQ(Names(g), "a|c|d");
        ClickCell(g, 1);
        QTest::keyClick(g, Qt::Key_X);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, g);
        ASSERT_TRUE(g->isAncestorOf(editor));
        ClickButton(dlg, "btnInsertColumn");
        EXPECT_EQ(Names(g), "x||c|d");
        EXPECT_EQ(g->Row(), 2);
        // A plain click on another row, then "+".
        ClickCell(g, 4);
        ClickButton(dlg, "btnInsertColumn");
        EXPECT_EQ(Names(g), "x||c|d|");
    });
}

TEST_F(TTableDialogTest, TypeNamesShowWhole) {
    // Firebird's "double precision" is the longest name of its list: the Data Type column and the
    // list of the cell's editor show it whole.
    std::unique_ptr<TTableCreator> creator = CreateTableCreator("InterBase");
    TCreateTableDlg dlg;
    dlg.SetTableCreator(creator.get());
    dlg.show();
    TStringGrid* g = dlg.grdColumns;
    Click(&dlg, "btnInsertColumn");
    const int text = g->fontMetrics().horizontalAdvance("double precision");
    EXPECT_GT(g->columnWidth(gcDataType - 1), text);
    g->setFocus();
    g->setCurrentCell(0, gcDataType - 1);
    QTest::keyClick(g, Qt::Key_F2);
    auto* editor = g->findChild<QComboBox*>("PickListEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->view()->minimumWidth(), editor->fontMetrics().horizontalAdvance("double precision"));
}

TEST_F(TTableDialogTest, AnInvisibleCharacterIsNamed) {
    std::unique_ptr<TTableCreator> creator = CreateTableCreator("InterBase");
    TCreateTableDlg dlg;
    dlg.SetTableCreator(creator.get());
    dlg.edtTableName->setText("a b");
    Click(&dlg, "OKBtn");
    EXPECT_EQ(LastMessage(), "Table Name can not contain char \"    \" (blank).");
}

}  // namespace
}  // namespace quorlix::test
