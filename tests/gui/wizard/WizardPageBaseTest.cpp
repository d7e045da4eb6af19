// The page protocol without a database: which fill runs on activation, the snapshot behind
// IsPageChanged, SavePage failing, the nested modal runs that hiding never ends and the close-all
// end that ends them all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/wizard/UWizardDlg.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {
namespace {

// A wizard page with one edit and one check box on its work panel. It records each call to its
// fill, restore and save hooks in Calls, and throws from the fill or the save when FailFill or
// FailSave is set, so a test can see which hook ran and how a failure is handled.
class TCountingPage : public TWizardDlg {
public:
    explicit TCountingPage(const char* name) : TWizardDlg(name) {
        auto* layout = new QVBoxLayout(WorkPanel());
        Edit = new QLineEdit(WorkPanel());
        Edit->setObjectName("edtValue");
        Check = new QCheckBox("Flag", WorkPanel());
        Check->setObjectName("chkFlag");
        layout->addWidget(Edit);
        layout->addWidget(Check);
    }
    std::string ClassName() const override { return "TCountingPage"; }
    void InitPage() override {
        Calls.push_back("init");
        // The call is recorded before the throw, so a failed fill still shows in Calls; the
        // fill-failure test waits on a non-empty Calls for this reason.
        if (FailFill) throw Exception("fill failed");
    }
    void RestorePage() override { Calls.push_back("restore"); }
    void SavePage() override {
        Calls.push_back("save");
        // Recorded first as well, so the save-failure test can see the save was tried even though
        // it threw.
        if (FailSave) throw Exception("save failed");
    }
    // Lets a test act as if the user switched back to the window; the first test expects this to
    // trigger no second fill.
    void Activate() { PageActivated(); }
    // Waits for the activation timer.
    void Settle() {
        (void)QTest::qWaitFor([this] { return !IsActivationPending(); }, 2000);
    }
    // The hook names, in call order: "init", "restore" or "save".
    std::vector<std::string> Calls;
    bool FailSave = false;
    bool FailFill = false;
    QLineEdit* Edit;
    QCheckBox* Check;
};

// Two pages share one TWizardModalRuns. A's Next hides A and shows B, and B's Previous hides B and
// shows A. Closing from either page hides both and ends every run.
class WizardPageBase : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the application running when both pages are hidden between switches.
        QApplication::setQuitOnLastWindowClosed(false);
        // Guarded errors are collected instead of shown, so tests compare exact messages; TearDown
        // clears the handler again.
        SetGuardErrorHandler([this](const std::exception& e) { Errors.push_back(e.what()); });
        for (TCountingPage* p : {&A, &B}) {
            p->ModalRuns = &Runs;
            p->OnCloseWizard = [this](TWizardDlg&) {
                A.hide();
                B.hide();
                // Hiding alone ends no modal run (the first test sees the depth stay at 2), so
                // EndAll is what unwinds every nested run back out of ShowFirstPage.
                Runs.EndAll();
            };
        }
        A.OnNext = [this](TWizardDlg& sender) {
            sender.hide();
            // B is told whether A changed since its fill; the tests read this back as
            // B.PreviousPageChanged. Loaded is passed on as the session's loaded state, which the
            // second test pairs with a restore instead of an init.
            B.ShowPage(false, sender.IsPageChanged(), Loaded);
        };
        B.OnPrevious = [this](TWizardDlg& sender) {
            sender.hide();
            // The test expects this show to set A.RevisitedByBack and to pass no change from
            // earlier pages.
            A.ShowPage(true, false, Loaded);
        };
    }
    void TearDown() override { SetGuardErrorHandler({}); }
    // Runs step from the event loop once cond holds.
    void When(std::function<bool()> cond, std::function<void()> step) {
        // Polls every 10 ms. Once cond holds, the timer stops, deletes itself and posts step with
        // a zero delay, so step runs on a later pass of the event loop rather than inside the
        // timeout.
        auto* t = new QTimer;
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, t, [t, cond, step] {
            if (!cond()) return;
            t->stop();
            t->deleteLater();
            QTimer::singleShot(0, step);
        });
        t->start();
    }
    // The fill runs on activation, which comes after the show, so visibility alone does not mean
    // the fill has run.
    static bool Ready(TCountingPage& p) { return p.isVisible() && p.IsFilled() && !p.IsActivationPending(); }

    // Declared before the pages: members are destroyed in reverse order, so A and B, which hold
    // its address, go first.
    TWizardModalRuns Runs;
    TCountingPage A{"PageA"}, B{"PageB"};
    bool Loaded = false;
    std::vector<std::string> Errors;
};

TEST_F(WizardPageBase, FillsOnceAndKeepsWhatTheUserSetUnlessAPageBeforeChanged) {
    std::vector<int> depths;
    When([&] { return Ready(A); },
         [&] {
             EXPECT_EQ(A.Calls, (std::vector<std::string>{"init"}));
             A.Activate();  // the user switches windows: no second fill
             A.Settle();
             EXPECT_EQ(A.Calls.size(), 1u);
             A.Edit->setText("x");
             A.NextButton()->click();  // B's first show runs nested in here
         });
    When([&] { return Ready(B); },
         [&] {
             // Expected to be 2: A's modal run plus B's first show, which runs nested inside A's
             // Next click.
             depths.push_back(Runs.Depth());
             EXPECT_TRUE(B.PreviousPageChanged);
             B.Check->setChecked(true);
             B.BackButton()->click();
             When([&] { return Ready(A) && B.isHidden(); },
                  [&] {
                      depths.push_back(Runs.Depth());  // hiding B ended no run
                      EXPECT_TRUE(A.RevisitedByBack);
                      EXPECT_EQ(A.Calls, (std::vector<std::string>{"init", "save"}));
                      A.NextButton()->click();  // unchanged: B keeps its tick
                      When([&] { return Ready(B) && A.isHidden(); },
                           [&] {
                               EXPECT_FALSE(B.PreviousPageChanged);
                               EXPECT_TRUE(B.Check->isChecked());
                               EXPECT_EQ(B.Calls, (std::vector<std::string>{"init"}));
                               B.BackButton()->click();
                               When(
                                   [&] { return Ready(A) && B.isHidden(); },
                                   [&] {
                                       A.Edit->setText("");  // emptied counts as a change
                                       A.NextButton()->click();
                                       When(
                                           [&] { return Ready(B) && A.isHidden(); },
                                           [&] {
                                               EXPECT_TRUE(B.PreviousPageChanged);
                                               // B is filled a second time because A changed, so
                                               // the tick set earlier is no longer kept.
                                               EXPECT_EQ(B.Calls, (std::vector<std::string>{"init", "init"}));
                                               B.CancelButton()->click();
                                           });
                                   });
                           });
                  });
         });
    // Returns only after Cancel has ended every run, so the checks below see the final state.
    A.ShowFirstPage(false);
    EXPECT_EQ(depths, (std::vector<int>{2, 2}));
    EXPECT_EQ(Runs.Depth(), 0);
    EXPECT_TRUE(Runs.Ended());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(WizardPageBase, LoadedSessionRestoresUntilAChangeComesDown) {
    Loaded = true;
    When([&] { return Ready(A); },
         [&] {
             EXPECT_EQ(A.Calls, (std::vector<std::string>{"restore"}));
             A.Check->setChecked(true);
             A.NextButton()->click();
         });
    When([&] { return Ready(B); },
         [&] {
             // The page before changed: even a loaded session is filled fresh.
             EXPECT_EQ(B.Calls, (std::vector<std::string>{"init"}));
             // Goes through OnCloseWizard, which hides both pages; the checks after ShowFirstPage
             // rely on that.
             B.close();  // the title bar's close ends the wizard
         });
    A.ShowFirstPage(true);
    EXPECT_TRUE(A.isHidden());
    EXPECT_TRUE(B.isHidden());
}

TEST_F(WizardPageBase, SaveThatFailsKeepsThePageAndItsButtons) {
    int nexts = 0;
    A.OnNext = [&](TWizardDlg&) { ++nexts; };
    When([&] { return Ready(A); },
         [&] {
             A.FailSave = true;
             A.NextButton()->click();
             EXPECT_EQ(nexts, 0);
             EXPECT_EQ(Errors, (std::vector<std::string>{"save failed"}));
             EXPECT_TRUE(A.isVisible());
             EXPECT_TRUE(A.NextButton()->isEnabled());
             EXPECT_TRUE(A.BackButton()->isEnabled());
             // The busy-cursor count must be back at zero even though SavePage threw.
             EXPECT_EQ(BusyCursorDepth(), 0);
             A.CancelButton()->click();
         });
    A.ShowFirstPage(false);
    EXPECT_TRUE(A.isHidden());
}

TEST_F(WizardPageBase, FillThatFailsLeavesNoSnapshotAndCountsAsChanged) {
    A.FailFill = true;
    // The fill runs once the window is activated, which may come well after it shows on a busy
    // machine: wait for the fill to have been tried.
    When([&] { return A.isVisible() && !A.Calls.empty() && !A.IsActivationPending(); },
         [&] {
             EXPECT_EQ(Errors, (std::vector<std::string>{"fill failed"}));
             EXPECT_FALSE(A.IsFilled());
             EXPECT_TRUE(A.NextButton()->isEnabled());
             EXPECT_TRUE(A.ControlValues.Empty());
             // With no snapshot there is nothing to compare against, so the page counts as changed
             // and the next page is filled fresh.
             EXPECT_TRUE(A.IsPageChanged());
             A.close();
         });
    A.ShowFirstPage(false);
}

TEST_F(WizardPageBase, BackButtonCanBeHiddenAndMissingOnesRaise) {
    A.HideBackButton();
    EXPECT_TRUE(A.BackButton()->isHidden());
    // Once the button is deleted it cannot be found by name, so the second call below must throw
    // and name both the button and the page.
    delete A.BackButton();
    try {
        A.HideBackButton();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Can not find 'btnBack' in 'PageA'");
    }
    A.DisableNavigation();  // a missing button is skipped
    EXPECT_FALSE(A.NextButton()->isEnabled());
    A.EnableNavigation();
    EXPECT_TRUE(A.NextButton()->isEnabled());
}

}  // namespace
}  // namespace quorlix
