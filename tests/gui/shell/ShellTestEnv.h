#pragma once
// The fixture of the shell's window tests: the program's own Qt application object (made once for
// the test program, offscreen), a fresh configuration folder whose web site is a closed local port
// (no test talks to an outside address), the application object, recorded message boxes, and the
// main window's pieces registered by each test as it needs them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QxHttpTestServer.h"
#include "QxTestEnv.h"
#include "gui/UQuorlixApp.h"
#include "gui/shell/UMainForm.h"
#include "gui/shell/UShellPlugins.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

class TMainForm;
class TQuorlix;

namespace test {

class TShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window; first activation already done unless activate.
    TMainForm& Form(bool activate = false);
    // Texts of the message boxes shown so far.
    std::vector<std::string> Messages() const;
    std::string LastMessage() const { return Recorded.empty() ? std::string() : Recorded.back().Text; }

    // Runs step as soon as the next modal dialog is shown (polled from the event loop).
    void WhenModal(std::function<void(QWidget*)> step);
    // Lets queued events and deferred deletions run.
    static void Settle();

    TTempConfigHome Home;
    TTempDir Dir;
    std::unique_ptr<TQuorlix> App;
    std::unique_ptr<TMainForm> MainForm;
    std::vector<TMessageRequest> Recorded;
    bool Answer = true;  // the answer to questions
};

// Logs both sides on: an SQLite file as target and the MongoDB test server as source.
class TTestLogonDialog : public ILogonDialog {
public:
    TTestLogonDialog(std::string sqliteFile, bool connect)
        : SqliteFile(std::move(sqliteFile)), Connect(connect) {}
    bool Execute() override;
    static inline int Calls = 0;
    std::string SqliteFile;
    bool Connect;
};

// Connects only the SQLite target (no MongoDB needed).
void LogonSqliteTarget(const std::string& file);
// Connects the MongoDB source to a database of its own on the test server.
void LogonMongoSource(const std::string& database);

}  // namespace test
}  // namespace quorlix
