// Child pages on a page control: adding, the tab pop-up's Close and Rename, busy pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "ShellTestEnv.h"
#include "gui/shell/UMDIPager.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// Fixture giving each test a fresh, shown page control with one form manager on it. Every sender
// the manager passes to OnChange is appended to Notices, so a test can check which object reported
// the last change.
class ChildPages : public test::TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        Pages = std::make_unique<QTabWidget>();
        Pages->resize(600, 300);
        // The manager holds Pages.get() as a raw pointer. Its pager is reached later through
        // Manager->Pager.
        Manager = std::make_unique<TConvertFormManager>(nullptr, Pages.get());
        Manager->OnChange = [this](QObject* sender) { Notices.push_back(sender); };
        Pages->show();
        // The wait makes sure the tab bar has real geometry before RightClick reads tabRect from
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Pages.get()));
    }
    void TearDown() override {
        // This reverses the order of creation: the manager goes first, while the page control it
        // points to still exists.
        Manager.reset();
        Pages.reset();
        TShellTest::TearDown();
    }
    TMDIPager& Pager() { return *Manager->Pager; }
    QLabel* Add(const std::string& caption) { return Pager().AddForm<QLabel>(caption); }
    // A right-click on tab index (-1: beside the tabs).
    void RightClick(int index) {
        QTabBar* bar = Pages->tabBar();
        // Example: for a bar 200 pixels wide and 30 high, index -1 gives the point (240, 15),
        // which lies outside every tab.
        QPoint at = index >= 0 ? bar->tabRect(index).center() : QPoint(bar->width() + 40, bar->height() / 2);
        Pager().TabContextMenu(at);
        Pager().PopupMenu->hide();
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> r;
        // The captions are read back through the pager, so they show the text as it is stored.
        for (int i = 0; i < Pager().PageCount(); ++i) r.push_back(Pager().Caption(i));
        return r;
    }
    std::unique_ptr<QTabWidget> Pages;
    std::unique_ptr<TConvertFormManager> Manager;
    std::vector<QObject*> Notices;
};

TEST_F(ChildPages, AddFormShowsTheTrimmedCaptionOnTheActiveTab) {
    // Surrounding spaces are trimmed when a form is added. "R&D data" keeps its ampersand as
    // typed.
    QLabel* a = Add("  Target SQLite: Query  ");
    ASSERT_NE(a, nullptr);
    QLabel* b = Add("R&D data");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Target SQLite: Query", "R&D data"}));
    EXPECT_EQ(Pages->currentIndex(), 1);
    EXPECT_EQ(Pager().Form(1), b);
    EXPECT_TRUE(b->isVisible());
    // Adding a form reports the new form to OnChange. Switching pages with ShowForm reports the
    // page control instead.
    EXPECT_EQ(Notices.back(), b);
    EXPECT_EQ(Manager->GetFormCount(), 2);
    Manager->ShowForm(0);
    EXPECT_EQ(Pages->currentIndex(), 0);
    EXPECT_EQ(Notices.back(), Pages.get());  // a change of the active page
    EXPECT_EQ(Pager().PopupMenu->actions().size(), 2);
    EXPECT_EQ(Pager().CloseItem->text(), "Close");
    EXPECT_EQ(Pager().RenameItem->text(), "Rename");
}

TEST_F(ChildPages, AFormThatCannotBeMadeLeavesNoTab) {
    Add("kept");
    QWidget* none =
        Pager().AddForm([](QWidget*) -> QWidget* { throw Exception("out of handles"); }, "broken");
    EXPECT_EQ(none, nullptr);
    // Settle lets queued work run before the tab list and the messages are checked.
    Settle();
    EXPECT_EQ(Captions(), std::vector<std::string>{"kept"});
    ASSERT_FALSE(Recorded.empty());
    EXPECT_EQ(Recorded.back().Caption, "System Error");
    EXPECT_EQ(Recorded.back().Kind, TMsgKind::Error);
    EXPECT_EQ(Recorded.back().Text, "Form create error, please send mail to support@quorlix.com!");
}

TEST_F(ChildPages, CloseClosesTheTabThatWasRightClicked) {
    Add("one");
    Add("two");
    QPointer<QLabel> three = Add("three");
    Manager->ShowForm(0);
    // The right-click both records index 2 and makes that tab current, even though tab 0 was
    // current before.
    RightClick(2);
    EXPECT_EQ(Pager().ClickedIndex, 2);
    EXPECT_EQ(Pages->currentIndex(), 2);
    Notices.clear();
    Pager().CloseItem->trigger();
    Settle();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"one", "two"}));
    // Close deletes the form as well as its tab, so the QPointer becomes null.
    EXPECT_TRUE(three.isNull());
    EXPECT_EQ(Notices.back(), nullptr);

    // A click beside the tabs gives ClickedIndex -1. Close and Rename then leave every tab as it
    // was.
    RightClick(-1);
    EXPECT_EQ(Pager().ClickedIndex, -1);
    Pager().CloseItem->trigger();
    Pager().RenameItem->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(ChildPages, RenameTakesTheTextAsTyped) {
    Add("Target SQLite: Query");
    // WhenModal registers a handler for the next modal dialog. The handler checks that the label
    // and the edit both start with the current name, types the text and clicks the button.
    auto rename = [&](const QString& text, const char* button) {
        RightClick(0);
        WhenModal([text, button](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Rename Tab Name");
            EXPECT_EQ(dialog->findChild<QLabel*>("lblCurrentName")->text(),
                      dialog->findChild<QLineEdit*>("edtNewName")->text());
            dialog->findChild<QLineEdit*>("edtNewName")->setText(text);
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        Pager().RenameItem->trigger();
        return Pager().Caption(0);
    };
    // Worked cases: spaces only keep the old caption, " x " is stored untrimmed (unlike AddForm),
    // Cancel keeps " x ", and "a&b" stays literal.
    EXPECT_EQ(rename("   ", "btnOK"), "Target SQLite: Query");
    EXPECT_EQ(rename(" x ", "btnOK"), " x ");
    EXPECT_EQ(rename("y", "btnCancel"), " x ");
    EXPECT_EQ(rename("a&b", "btnOK"), "a&b");
}

TEST_F(ChildPages, ABusyPageIsNeverClosedUnderItsWork) {
    Add("idle");
    QPointer<QLabel> busy = Add("running a query");
    {
        auto* inner = new QLineEdit(busy);
        // TPageBusy on a widget inside the page marks the page busy for this scope. Both Close and
        // CloseAllForms refuse while it lives and show a message.
        TPageBusy guard(inner);
        RightClick(1);
        Pager().CloseItem->trigger();
        EXPECT_FALSE(Manager->CloseAllForms());
        Settle();
        EXPECT_EQ(Manager->GetFormCount(), 2);
        EXPECT_FALSE(busy.isNull());
        EXPECT_EQ(LastMessage(), "This page is still busy. Close it when its work has ended.");
    }
    // The guard has left scope by now, so the same Close removes the page.
    RightClick(1);
    Pager().CloseItem->trigger();
    Settle();
    EXPECT_TRUE(busy.isNull());
    EXPECT_TRUE(Manager->CloseAllForms());
    EXPECT_EQ(Manager->GetFormCount(), 0);
    // CloseAllForms returns true when there are no forms.
    EXPECT_TRUE(Manager->CloseAllForms());  // nothing to close
}

TEST_F(ChildPages, TwoManagersOnOnePageControlShareOneTabMenu) {
    TConvertFormManager second(nullptr, Pages.get());
    Add("first");
    second.Pager->AddForm<QLabel>("second");
    QTabBar* bar = Pages->tabBar();
    // Only the second manager's pager shows the pop-up. Its Close still removes tab 0, which the
    // first manager added.
    Pager().TabContextMenu(bar->tabRect(0).center());
    EXPECT_FALSE(Pager().PopupMenu->isVisible());
    second.Pager->TabContextMenu(bar->tabRect(0).center());
    EXPECT_TRUE(second.Pager->PopupMenu->isVisible());
    second.Pager->PopupMenu->hide();
    second.Pager->CloseItem->trigger();
    EXPECT_EQ(Captions(), std::vector<std::string>{"second"});
}

}  // namespace
}  // namespace quorlix
