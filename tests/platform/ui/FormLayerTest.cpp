// The form-library layer, offscreen: controls found by name, page snapshots, the check-box grid,
// focus, drop-down widths, file filters, the busy cursor, the guard and the message hook.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "QtTestApp.h"
#include "QxTestEnv.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"

namespace quorlix {
namespace {

// Registering the environment at static initialisation makes its SetUp build the one QApplication
// before any test runs. Google Test takes ownership of the pointer, and the constant exists only
// to force the call.
const auto* const kQtEnv = ::testing::AddGlobalTestEnvironment(new test::TQtEnvironment);

// Makes a T owned by parent and named for lookups. It is added to the parent's layout when there
// is one, so it also gets real geometry. Qt deletes children with their parent, so the tests never
// free these widgets.
template <class T>
T* Named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    if (parent && parent->layout()) parent->layout()->addWidget(w);
    return w;
}

TEST(FormUtil, FindsControlsByNameOrSaysWhichIsMissing) {
    QWidget form;
    // The form's object name is the second name quoted in the error text expected below.
    form.setObjectName("MySqlLogonForm");
    new QVBoxLayout(&form);
    // The edit sits inside a panel, so the lookup has to search below the form's direct children.
    auto* panel = Named<QWidget>(&form, "pnlTop");
    new QVBoxLayout(panel);
    auto* edit = Named<QLineEdit>(panel, "edtServer");
    EXPECT_EQ(FindComponentByName(&form, "edtServer"), edit);
    // A missing name gives null here; only the OrFail variants throw.
    EXPECT_EQ(FindComponentByName(&form, "btnConnect"), nullptr);
    EXPECT_EQ(FindControlOrFail<QLineEdit>(&form, "edtServer"), edit);
    try {
        FindComponentOrFail(&form, "btnConnect");
        // FAIL runs only if the call above returned instead of throwing.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Can not find 'btnConnect' in 'MySqlLogonForm'");
    }
    // The name exists, but the widget is not a QCheckBox, so the typed lookup throws as well.
    EXPECT_THROW(FindControlOrFail<QCheckBox>(&form, "edtServer"), Exception);
}

TEST(FormUtil, SnapshotListsEveryKnownControlUnderItsOwnName) {
    QWidget page;
    new QVBoxLayout(&page);
    auto* outer = Named<QWidget>(&page, "pnlOuter");
    new QVBoxLayout(outer);
    auto* inner = Named<QWidget>(outer, "pnlInner");
    new QVBoxLayout(inner);
    // Two panels deep, yet the snapshot key is only the control's own name, "edtTable.Text".
    Named<QLineEdit>(inner, "edtTable")->setText("orders");
    // The expected text has no edtEmpty line, so an edit with empty text is left out. An unchecked
    // box, by contrast, is still written as 0.
    Named<QLineEdit>(inner, "edtEmpty");
    Named<TFileNameEdit>(&page, "edtBadFile")->SetFileName("/tmp/bad.csv");
    Named<TDirectoryEdit>(&page, "edtFolder")->SetDirectory("/tmp/out");
    Named<TSpinEdit>(&page, "speCommit")->SetValue(500);
    Named<QCheckBox>(&page, "chkTrim")->setChecked(true);
    Named<QCheckBox>(&page, "chkNull");
    auto* combo = Named<TPickComboBox>(&page, "cbbLoadType");
    combo->SetItems({"Append", "Replace"});
    combo->SetText("Replace");
    auto* group = Named<TRadioGroup>(&page, "rgpMode");
    group->SetItems({"One", "Two"});
    group->SetItemIndex(1);
    // The memo is set but has no line in the expected text.
    Named<TMemo>(&page, "memNotes")->SetText("not in the snapshot");
    auto* grid = Named<TStringGrid>(&page, "sgdFields");
    // Cells are addressed as (column, row) from 1. Column 1 is the check box and column 2 is Name,
    // so row 1 reads "1;code;".
    grid->SetColumns({{"Include", TGridColumnKind::CheckBox}, {"Name"}});
    grid->SetRowCount(2);
    grid->SetCells(1, 1, "1");
    grid->SetCells(2, 1, "code");

    TStringList values;
    // The key comes first in the expected text with the new value, so an existing key is updated
    // where it stands rather than appended.
    values.SetValue("edtTable.Text", "old");  // replaced in place
    GetControlValues(&page, values);
    // Booleans are written as -1 and 0. Each radio item gets its own key, the group name plus
    // "Item" plus its index. The grid is written as GridToText under ".Prop".
    EXPECT_EQ(values.Text(),
              "edtTable.Text=orders\r\n"
              "edtBadFile.FileName=/tmp/bad.csv\r\n"
              "edtFolder.Directory=/tmp/out\r\n"
              "speCommit.Value=500\r\n"
              "chkTrim.Checked=-1\r\n"
              "chkNull.Checked=0\r\n"
              "cbbLoadType.Text=Replace\r\n"
              "rgpModeItem0.Checked=0\r\n"
              "rgpModeItem1.Checked=-1\r\n"
              "sgdFields.Prop=1;code;|\r\n");
}

TEST(FormUtil, GridTextNeedsACheckBoxColumnAndKeepsHiddenColumns) {
    TStringGrid grid;
    grid.SetColumns({{"Name"}, {"Type"}});
    grid.SetRowCount(3);
    grid.SetCells(1, 1, "a");
    // Cells are filled, but without a check-box column the grid gives no text at all.
    EXPECT_EQ(GridToText(grid), "");

    grid.SetColumns(
        {{"Include", TGridColumnKind::CheckBox}, {"Name"}, {"Key", TGridColumnKind::Text, false, false}});
    grid.SetCells(1, 1, "1");
    grid.SetCells(2, 1, "a");
    grid.SetCells(3, 1, "k");
    grid.SetCells(1, 2, "0");
    grid.SetCells(2, 2, "b");
    EXPECT_TRUE(grid.isColumnHidden(2));
    // Each row gives every column's text followed by ";" and closes with "|". The hidden Key
    // column is included: row 1 is "1;a;k;|", and row 2 has an empty Key, so it is "0;b;;|".
    EXPECT_EQ(GridToText(grid), "1;a;k;|0;b;;|");
    // Column 0 holds row numbers and row 0 holds captions, which is why data starts at (1, 1).
    EXPECT_EQ(grid.Cells(0, 2), "2");
    EXPECT_EQ(grid.Cells(2, 0), "Name");
}

// The view commits and frees an editor through queued events.
void SettleEditor() {
    // Delivers the queued commit of the editor's value to the grid.
    QCoreApplication::processEvents();
    // processEvents outside an event loop does not handle deleteLater requests. They are sent here
    // so the old editor is gone before the next findChild looks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click on a row's number makes that row the current one, which the buttons beside a grid
// ("+", "-") act on.
TEST(StringGrid, ARowNumberClickedMakesItsRowTheCurrentOne) {
    TStringGrid grid;
    grid.SetColumns({{"Name"}, {"Type"}});
    grid.SetRowCount(5);
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Sets view column 1 as current, so the clicks below can be checked to keep the column and
    // change only the row.
    grid.setCurrentCell(0, 1);
    QHeaderView* numbers = grid.verticalHeader();
    // Row 3 and then row 1 shows the current row can move back as well as forward.
    for (int section : {3, 1}) {
        // The centre of the row's header section, in the header viewport's coordinates.
        const QPoint at(numbers->width() / 2,
                        numbers->sectionViewportPosition(section) + numbers->sectionSize(section) / 2);
        QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, at);
        // Row() counts from 1 while header sections count from 0, so clicking section 3 gives row
        // 4.
        EXPECT_EQ(grid.Row(), section + 1);
        EXPECT_EQ(grid.currentColumn(), 1);
    }
}

TEST(StringGrid, ColumnKindsBehaveAsTheUserSeesThem) {
    TStringGrid grid;
    grid.SetColumns({{"Include", TGridColumnKind::CheckBox},
                     {"Fixed", TGridColumnKind::CheckBox, true},
                     {"Type", TGridColumnKind::PickList, false, true, 0, {"int", "text"}},
                     {"Format", TGridColumnKind::PickListEditable, false, true, 0, {"yyyy-mm-dd"}},
                     {"Map", TGridColumnKind::Button}});
    grid.SetRowCount(2);
    // Column 5 is the Button column, and its cell shows "...".
    grid.SetCells(5, 1, "...");
    grid.resize(700, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    std::vector<std::pair<int, int>> changed, buttons;
    grid.OnCellChanged = [&](int c, int r) { changed.emplace_back(c, r); };
    grid.OnButtonClick = [&](int c, int r) { buttons.emplace_back(c, r); };

    auto click = [&](int col) {
        // click takes a 1-based grid column, while the view's index is one lower.
        QRect r = grid.visualRect(grid.model()->index(0, col - 1));
        // The two check-box columns are clicked 10 pixels in from their left edge; the others are
        // clicked at the centre.
        QPoint at = col <= 2 ? QPoint(r.left() + 10, r.center().y()) : r.center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    };
    click(1);
    EXPECT_EQ(grid.Cells(1, 1), "1");
    // The toggle is reported once, in grid coordinates: column 1, row 1.
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 1}}));
    click(2);
    EXPECT_EQ(grid.Cells(2, 1), "");  // read-only: nothing toggles
    click(5);
    EXPECT_EQ(buttons, (std::vector<std::pair<int, int>>{{5, 1}}));

    // View column 2 is grid column 3, "Type", a fixed pick list.
    grid.setCurrentCell(0, 2);
    grid.editItem(grid.item(0, 2));
    // The cell editor is a combo box found by its object name.
    auto* picker = grid.findChild<QComboBox*>("PickListEditor");
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isEditable());
    EXPECT_EQ(picker->count(), 2);
    // Index 1 of {"int", "text"} is "text", which Return then commits.
    picker->setCurrentIndex(1);
    QTest::keyClick(picker, Qt::Key_Return);
    SettleEditor();
    EXPECT_EQ(grid.Cells(3, 1), "text");

    grid.setCurrentCell(0, 3);
    grid.editItem(grid.item(0, 3));
    picker = grid.findChild<QComboBox*>("PickListEditor");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isEditable());
    // The editable pick list accepts a value that is not among its items.
    picker->setEditText("dd.mm.yyyy");
    QTest::keyClick(picker, Qt::Key_Return);
    SettleEditor();
    EXPECT_EQ(grid.Cells(4, 1), "dd.mm.yyyy");
}

// The visible columns' right edge, against the width the grid shows.
int ColumnsEnd(const TStringGrid& grid) {
    // Hidden columns are skipped. The result is the furthest right edge of a visible column in
    // viewport coordinates, so it can be compared with the viewport width.
    int end = 0;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            end = std::max(end, grid.columnViewportPosition(c) + grid.columnWidth(c));
    return end;
}

TEST(StringGrid, FittedColumnsStayInsideAndLongTextsShowInATooltip) {
    TStringGrid grid;
    // The fifth value is a column's starting width, which adds up to 55+110+110+100+60 = 435. At a
    // width of 460 that leaves little room for the row numbers and the longer texts.
    grid.SetColumns({{"Include", TGridColumnKind::CheckBox, false, true, 55},
                     {"Source Column", TGridColumnKind::Text, true, true, 110},
                     {"Table Field", TGridColumnKind::PickList, false, true, 110},
                     {"Date Format", TGridColumnKind::PickListEditable, false, true, 100},
                     {"NULLIF", TGridColumnKind::Text, false, true, 60}});
    grid.SetFitColumnsToWidth(true);
    grid.SetRowCount(3);
    const std::string format = "YYYY-MM-DD HH24:MI:SS";
    grid.SetCells(2, 1, "created");
    grid.SetCells(4, 1, format);
    grid.SetCells(2, 2, "note");
    grid.resize(700, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Lets the resize and show events run, so the columns are fitted before they are measured.
    QCoreApplication::processEvents();
    // Wide enough: every column inside, the date format whole, no tooltip needed.
    EXPECT_EQ(ColumnsEnd(grid), grid.viewport()->width());
    // View column 3 is "Date Format", and it is at least as wide as the full format text.
    EXPECT_GE(grid.columnWidth(3), grid.fontMetrics().horizontalAdvance(QString::fromStdString(format)));
    EXPECT_EQ(grid.CellToolTip(4, 1), "");
    EXPECT_GE(grid.columnWidth(4), 60);  // the last column keeps at least its own width

    // Narrow: the columns give up width, none goes outside, the cut text is in the tooltip.
    grid.resize(460, 200);
    // Applies the narrower fit before the edges and tooltips are checked.
    QCoreApplication::processEvents();
    EXPECT_LE(ColumnsEnd(grid), grid.viewport()->width());
    // CellToolTip takes grid coordinates. The cut format text comes back whole, while texts that
    // fit get "".
    EXPECT_EQ(grid.CellToolTip(4, 1), format);
    EXPECT_EQ(grid.CellToolTip(2, 2), "");  // "note" still fits
    EXPECT_EQ(grid.CellToolTip(1, 1), "");  // check boxes have no text

    // A longer text typed later widens its column again once there is room.
    grid.resize(900, 200);
    // The text is set after the resize, and the single processEvents below applies both at once.
    grid.SetCells(5, 2, "a NULLIF text of some length");
    QCoreApplication::processEvents();
    EXPECT_EQ(ColumnsEnd(grid), grid.viewport()->width());
    EXPECT_EQ(grid.CellToolTip(5, 2), "");
}

TEST(FileNameEdit, TheWholePathIsTheEditsTooltip) {
    TFileNameEdit edit;
    const std::string path = "/home/someone/Documents/exports/a rather long folder name/orders.sql";
    edit.SetFileName(path);
    // The tooltip follows the edit's text whether it is set through SetFileName or typed with
    // setText.
    EXPECT_EQ(edit.Edit()->toolTip().toStdString(), path);
    edit.Edit()->setText("x.sql");  // typed
    EXPECT_EQ(edit.Edit()->toolTip().toStdString(), "x.sql");
}

TEST(FormUtil, FocusOnlyWhereTheUserCouldClick) {
    QWidget form;
    new QVBoxLayout(&form);
    auto* a = Named<QLineEdit>(&form, "a");
    auto* b = Named<QLineEdit>(&form, "b");
    auto* c = Named<QLineEdit>(&form, "c");
    form.show();
    // Qt reports focus only inside the active window, so the test waits for activation before any
    // hasFocus check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    a->setFocus();
    b->setEnabled(false);
    c->hide();
    SafeSetFocus(b);
    SafeSetFocus(c);
    // Calls on a disabled widget, a hidden one and null all leave focus on a.
    SafeSetFocus(nullptr);
    EXPECT_TRUE(a->hasFocus());
    c->show();
    SafeSetFocus(c);
    EXPECT_TRUE(c->hasFocus());
}

TEST(FormUtil, DropDownWidensByOkEachTime) {
    QComboBox combo;
    combo.resize(120, 24);
    // The step added on each call is the advance width of "ok" in the combo's font.
    const int ok = QFontMetrics(combo.font()).horizontalAdvance("ok");
    AdjustDropDownWidth(&combo);
    EXPECT_EQ(combo.view()->minimumWidth(), 120 + ok);
    AdjustDropDownWidth(&combo);
    // The second call starts from the view's current minimum width, not from the combo's 120, so
    // the width grows by "ok" again.
    EXPECT_EQ(combo.view()->minimumWidth(), 120 + 2 * ok);
    combo.addItem(QString(80, 'W'));
    const int wide = QFontMetrics(combo.font()).horizontalAdvance(QString(80, 'W'));
    AdjustDropDownWidth(&combo);
    // The new minimum is the larger of the previous minimum and the widest item, plus "ok". With
    // 80 W's wider than 120 + 2·ok, that gives wide + ok.
    EXPECT_EQ(combo.view()->minimumWidth(), std::max(120 + 2 * ok, wide) + ok);
}

struct TFilterCase {
    const char* In;
    const char* Out;
};
// Shows each case by its input string in test names and failure messages.
void PrintTo(const TFilterCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.In); }
class FileFilter : public ::testing::TestWithParam<TFilterCase> {};
TEST_P(FileFilter, BecomesQtsForm) { EXPECT_EQ(ConvertFileFilter(GetParam().In), GetParam().Out); }
INSTANTIATE_TEST_SUITE_P(Cases, FileFilter,
                         ::testing::Values(TFilterCase{"A|*.a|B|*.*", "A (*.a);;B (*.*)"},
                                           TFilterCase{"Sql File (*.sql)|*.sql", "Sql File (*.sql)"},
                                           TFilterCase{"Text (*.txt;*.csv)|*.txt;*.csv|All|*",
                                                       "Text (*.txt *.csv);;All (*)"},
                                           TFilterCase{"Convert Qeury To Table Session File (*.ulq)|*.ulq",
                                                       "Convert Qeury To Table Session File (*.ulq)"},
                                           TFilterCase{"Images (*.png *.jpg)", "Images (*.png *.jpg)"}));

// Types name into the file dialog that opens next and accepts it.
void TypeIntoNextFileDialog(const QString& name) {
    // Browse blocks in the dialog's modal loop. A zero-delay timer is what runs this inside that
    // loop, once the dialog is the active modal widget.
    QTimer::singleShot(0, [name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // An ASSERT inside the lambda returns only from the lambda, but the failure is still
        // recorded for the test.
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        // Accepts through the slot named "accept", as the dialog's own accept action would.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(FileNameEdit, TypedNameWithoutExtensionGetsTheDefaultOne) {
    test::TTempDir dir;
    // The file already exists, so the dialog accepts "abc" once it has the default extension.
    test::WriteWholeFile(dir.File("abc.uls"), "[Convert]\r\n");
    TFileNameEdit edit;
    edit.Filter = "Convert Similar Collection To 1 Table Session File (*.uls)|*.uls";
    edit.DefaultExt = "uls";
    edit.InitialDir = dir.Path().string();
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    TypeIntoNextFileDialog("abc");
    ASSERT_TRUE(edit.Browse());
    // The typed "abc" came back as "abc.uls", built from DefaultExt.
    EXPECT_EQ(edit.FileName(), dir.File("abc.uls"));
    // OnChange fires once for the file name chosen in the dialog.
    EXPECT_EQ(changes, 1);
}

TEST(FormUtil, BusyCursorIsRestoredOnEveryPath) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        TBusyCursor busy;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(BusyCursorDepth(), 1);
        // The throw leaves the scope before the cursor could be restored by any other path.
        throw Exception("connect failed");
    } catch (const Exception&) {}
    // Unwinding ran TBusyCursor's destructor, which removed the override cursor and brought the
    // depth back to 0.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(BusyCursorDepth(), 0);
}

TEST(FormUtil, GuardHandsErrorsToTheHandlerAndPassesOverAbort) {
    std::vector<std::string> seen;
    SetGuardErrorHandler([&](const std::exception& e) { seen.push_back(e.what()); });
    // Puts back an empty handler at the end of the test, even after a failed expectation, so later
    // tests do not call into this one's local vector.
    TScopeExit noHandler([] { SetGuardErrorHandler({}); });
    // EAbort is passed over: the handler never sees it.
    Guarded([] { throw EAbort(); });
    Guarded([] { throw Exception("Cannot Connect."); });
    // A thrown value that is not a std::exception still reaches the handler, as an error whose
    // text is "Unknown error".
    Guarded([] { throw 42; });
    bool ran = false;
    Guarded([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen, (std::vector<std::string>{"Cannot Connect.", "Unknown error"}));
}

TEST(MessageBox, HookSeesWhatTheUserWouldRead) {
    std::vector<TMessageRequest> seen;
    SetMessageHook([&](const TMessageRequest& r) {
        seen.push_back(r);
        // Returns true only for OK/Cancel requests, so ConfirmOkCancel sees true and AskYesNo sees
        // false.
        return r.Buttons == TMsgButtons::OkCancel;
    });
    TScopeExit noHook([] { SetMessageHook({}); });
    ShowMessage("Please select a collection.");
    EXPECT_TRUE(ConfirmOkCancel("Drop collection a?"));
    EXPECT_FALSE(AskYesNo("Continue?", "Warning"));
    ShowErrorBox("System Error", "Form create error");
    // Asserting the size first keeps the indexing below inside the vector.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Text, "Please select a collection.");
    EXPECT_EQ(seen[0].Kind, TMsgKind::Information);
    EXPECT_EQ(seen[2].Caption, "Warning");
    EXPECT_EQ(seen[3].Kind, TMsgKind::Error);
    EXPECT_EQ(seen[3].Caption, "System Error");
}

TEST(Controls, PickOnlyComboAndRadioGroup) {
    TPickComboBox combo;
    combo.SetItems({"Append", "Replace"});
    combo.SetText("Replace");
    EXPECT_EQ(combo.ItemIndex(), 1);
    // A text that is not among the items clears the choice: index -1 and empty text.
    combo.SetText("Truncate");
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "");

    TRadioGroup group;
    group.setObjectName("rgpKind");
    int clicks = 0;
    group.OnClick = [&] { ++clicks; };
    group.SetItems({"a", "b", "c"});
    // A freshly filled group starts with nothing chosen.
    EXPECT_EQ(group.ItemIndex(), -1);
    group.show();
    // Each button is named after the group plus "Item" plus its index. The group's name was set
    // before SetItems.
    QTest::mouseClick(group.findChild<QRadioButton*>("rgpKindItem2"), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 2);
    // A click by the user fires OnClick once.
    EXPECT_EQ(clicks, 1);
    // -1 unchecks every button.
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
}

}  // namespace
}  // namespace quorlix
