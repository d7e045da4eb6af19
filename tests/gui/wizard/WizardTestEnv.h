#pragma once
// The fixture of the wizard tests: the shell's test fixture with the MongoDB source logged on to a
// database of its own on the test server and an SQLite file (or the PostgreSQL test server) as
// target, errors of window handlers recorded instead of shown, and a script that drives the
// wizard's windows step by step from the event loop while an entry point (which returns only when
// the wizard has ended) runs.
#include <QApplication>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MongoTestServer.h"
#include "ShellTestEnv.h"
#include "gui/wizard/UConvertWizard.h"
#include "gui/wizard/UWizardDlg.h"
#include "transfer/options/UConvertTypeOptions.h"

namespace quorlix::test {

class TWizardTest : public TShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Inserts the documents (a JSON array text) into the collection of the test database.
    void Insert(const std::string& collection, const std::string& documentsJson);
    // n documents {"i": k, "name": "n<k>"} (k from 0).
    void InsertNumbered(const std::string& collection, int n);
    int64_t Count(const std::string& collection);
    // Runs a statement on the target.
    void Sql(const std::string& statement);
    // Logs the target on to the PostgreSQL test server instead of the SQLite file (as the test
    // superuser, or as the user given, with the password given).
    void LogonPostgres();
    void LogonPostgres(const std::string& user, const std::string& password);
    // Logs the target on to a folder of DBF files (made when missing).
    void LogonDbf(const std::string& folder);
    // The main window, logged on to both sides through its Logon command.
    TMainForm& LoggedOnForm();

    // One step of a script: runs when ready() holds (polled every 10 ms from the event loop);
    // each step runs from a timer of its own, so a step that blocks in a nested run of the wizard
    // lets the later steps run.
    void Step(std::string name, std::function<bool()> ready, std::function<void()> action);
    // The step runs when a visible, filled page of class T with nothing pending is on screen.
    template <class T>
    void OnPage(std::string name, std::function<void(T&)> action) {
        Step(
            std::move(name), [] { return ReadyPage<T>() != nullptr; }, [action] { action(*ReadyPage<T>()); });
    }
    // Runs start (an entry point that returns when the wizard has ended) with the script, then checks
    // that every step ran; a script stuck for 20 s closes the wizard's pages and fails.
    void RunScript(const std::function<void()>& start);

    template <class T>
    static T* ReadyPage() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* page = dynamic_cast<T*>(w);
            if (page && page->isVisible() && page->IsFilled() && !page->IsActivationPending() &&
                !NavigationBusy(*page))
                return page;
        }
        return nullptr;
    }
    static bool NavigationBusy(TWizardDlg& page);
    // The visible wizard pages.
    static std::vector<TWizardDlg*> VisiblePages();

    static void Click(QWidget* parent, const char* name);
    template <class T>
    static T* Child(QWidget* parent, const char* name) {
        T* c = parent->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // A wizard of the kind, built but not started (its pages are not shown); kept by the fixture.
    TConvertWizard& NewWizard(const std::string& convertType);
    // Page i of the last wizard as T.
    template <class T>
    T& PageOf(size_t i) {
        T* p = dynamic_cast<T*>(Wizard->Pages.at(i));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // A file of the test folder.
    std::string File(const std::string& name) { return Dir.File(name); }

    std::unique_ptr<TConvertTypeOptions> Options;
    std::unique_ptr<TConvertWizard> Wizard;
    std::unique_ptr<TMongoTestDatabase> Db;
    std::vector<std::string> Errors;  // texts that reached the error display
    std::string TargetFile;

private:
    struct TStep {
        std::string Name;
        std::function<bool()> Ready;
        std::function<void()> Action;
    };
    std::deque<TStep> Pending;
    std::vector<std::string> Done;
};

}  // namespace quorlix::test
