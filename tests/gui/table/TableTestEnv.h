#pragma once
// The fixture of the table dialogs' window tests: the program's Qt application object (offscreen),
// the dialogs registered, recorded message boxes and error reports, steps run when a modal window
// shows, and a connected object set of one database kind with a schema (PostgreSQL), a database
// (MariaDB) or a database file (SQLite, Firebird) of its own, removed at the end (QxKindDatabase.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QxKindDatabase.h"
#include "QxTestEnv.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

class TStringGrid;

namespace test {

class TTableDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs step as soon as the next modal window shows (polled from the event loop).
    static void WhenModal(std::function<void(QWidget*)> step);
    static void Click(QWidget* owner, const char* name);
    static TStringGrid* Grid(QWidget* owner, const char* name);
    std::string LastMessage() const { return Messages.empty() ? std::string() : Messages.back(); }
    std::string LastError() const { return Errors.empty() ? std::string() : Errors.back(); }

    std::vector<std::string> Messages;
    std::vector<std::string> Errors;
    bool Answer = true;  // the answer to questions
};

}  // namespace test
}  // namespace quorlix
