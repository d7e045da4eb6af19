// What a unit of work sends in each way it can end. The session is a recorder here: the guard's
// contract is the order of its steps, and the providers' own suites run it against the servers.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "platform/dac/UDBError.h"
#include "platform/dac/UDacLog.h"
#include "platform/dac/UTransactionGuard.h"
#include "platform/rtl/UScopeExit.h"

namespace quorlix::test {

namespace {

// The texts are in order: begin, commit, rollback, savepoint, rollback to savepoint, release. When
// the final flag is true, a release follows a rollback to the savepoint; kNoReleaseAfterRollback
// differs only in that flag.
const TTransactionStatements kTexts{"BEGIN",         "COMMIT",    "ROLLBACK", "SAVEPOINT s",
                                    "ROLLBACK TO s", "RELEASE s", true};
const TTransactionStatements kNoReleaseAfterRollback{"BEGIN",         "COMMIT",    "ROLLBACK", "SAVEPOINT s",
                                                     "ROLLBACK TO s", "RELEASE s", false};
// With empty savepoint texts, a unit inside the caller's transaction sends nothing at all and its
// work runs bare.
const TTransactionStatements kNoSavepoints{"BEGIN", "COMMIT", "ROLLBACK", "", "", "", false};

// WorkFails throws EDatabaseError("work failed") before Commit is reached. Dismiss calls Dismiss
// and then still calls Commit.
enum class TEnd { Commit, WorkFails, Dismiss };

// InTransaction means the caller already has a transaction, so the guard works through a savepoint
// and Own() is false. With Opening AlreadySent, the savepoint is taken as sent, and the guard only
// undoes or releases it.
struct TGuardCase {
    const char* Name;
    const TTransactionStatements* Statements;
    bool Natives;  // own transaction through calls instead of texts
    bool InTransaction;
    TTransactionGuard::TOpening Opening;
    const char* Refused;  // the step the session refuses ("" none); a call is named "begin()" etc.
    TEnd End;
    const char* Sent;   // every step the session saw, "!" after a refused one
    const char* Error;  // what reached the caller ("" nothing)
    bool Logged;        // a failed rollback was reported
};
void PrintTo(const TGuardCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

// Plays the session for the guard: every step is appended to Sent, joined by "|". The one step
// equal to Refused is marked "!" and then throws.
class TRecorder {
public:
    explicit TRecorder(const std::string& refused) : Refused(refused) {}
    void Step(const std::string& step) {
        Sent += (Sent.empty() ? "" : "|") + step;
        if (step != Refused) return;
        Sent += "!";
        // A refused native rollback throws a non-database exception. "AnyRollbackFailureIsLogged"
        // thereby shows the guard logs rollback failures of any exception type and lets none
        // escape; the test catches only EDatabaseError.
        if (step == "rollback()") throw std::logic_error("client lost");  // not a database error
        throw EDatabaseError("refused", step);
    }
    // Starts from text-only calls that pass each statement to Step. With natives, begin, commit
    // and rollback become calls named "begin()" etc. Savepoint steps stay texts, as
    // "NativeOwnKeepsTextSavepoints" expects. The lambdas capture this, so the recorder must
    // outlive the calls it hands out.
    TTransactionCalls Calls(bool natives) {
        TTransactionCalls c = TTransactionCalls::Texts([this](const std::string& sql) { Step(sql); });
        if (natives) {
            c.Begin = [this] { Step("begin()"); };
            c.Commit = [this] { Step("commit()"); };
            c.Rollback = [this] { Step("rollback()"); };
        }
        return c;
    }
    std::string Sent;

private:
    std::string Refused;
};

class TransactionGuard : public ::testing::TestWithParam<TGuardCase> {
protected:
    void SetUp() override {
        // Every message goes into Log, and the sink that was set before is kept. TearDown restores
        // it so no later test writes into a destroyed fixture.
        Previous = SetDacLogSink([this](const std::string& m) { Log += m + "\n"; });
    }
    void TearDown() override { SetDacLogSink(Previous); }
    std::string Log;
    TDacLogSink Previous;
};

using O = TTransactionGuard::TOpening;

// A case reads as a story. In "OwnFailedCommitRollsBack", COMMIT is refused, the guard sends
// ROLLBACK and the caller sees "refused". In "SavepointFailedReleaseUndoes", RELEASE is refused,
// so the guard rolls back to the savepoint and tries the release once more. That second release is
// refused too and logged, and only the first refusal reaches the caller.
const TGuardCase kGuardCases[] = {
    {"OwnCommits", &kTexts, false, false, O::Send, "", TEnd::Commit, "BEGIN|COMMIT", "", false},
    {"OwnRollsBackOnFailure", &kTexts, false, false, O::Send, "", TEnd::WorkFails, "BEGIN|ROLLBACK",
     "work failed", false},
    {"OwnFailedCommitRollsBack", &kTexts, false, false, O::Send, "COMMIT", TEnd::Commit,
     "BEGIN|COMMIT!|ROLLBACK", "refused", false},
    {"OwnFailedRollbackIsLoggedNotRaised", &kTexts, false, false, O::Send, "ROLLBACK", TEnd::WorkFails,
     "BEGIN|ROLLBACK!", "work failed", true},
    {"OwnFailedBeginLeavesNothingToUndo", &kTexts, false, false, O::Send, "BEGIN", TEnd::Commit, "BEGIN!",
     "refused", false},
    {"SavepointReleases", &kTexts, false, true, O::Send, "", TEnd::Commit, "SAVEPOINT s|RELEASE s", "",
     false},
    {"SavepointUndoneAndReleased", &kTexts, false, true, O::Send, "", TEnd::WorkFails,
     "SAVEPOINT s|ROLLBACK TO s|RELEASE s", "work failed", false},
    {"SavepointUndoneOnly", &kNoReleaseAfterRollback, false, true, O::Send, "", TEnd::WorkFails,
     "SAVEPOINT s|ROLLBACK TO s", "work failed", false},
    // The server ended the caller's transaction: the savepoint is gone and nothing more is sent.
    {"SavepointGoneSendsNoRelease", &kTexts, false, true, O::Send, "ROLLBACK TO s", TEnd::WorkFails,
     "SAVEPOINT s|ROLLBACK TO s!", "work failed", true},
    {"SavepointFailedReleaseUndoes", &kTexts, false, true, O::Send, "RELEASE s", TEnd::Commit,
     "SAVEPOINT s|RELEASE s!|ROLLBACK TO s|RELEASE s!", "refused", true},
    {"SavepointRefusedLeavesNothingToUndo", &kTexts, false, true, O::Send, "SAVEPOINT s", TEnd::WorkFails,
     "SAVEPOINT s!", "refused", false},
    {"NoSavepointsRunBareInTheCallersTransaction", &kNoSavepoints, false, true, O::Send, "", TEnd::WorkFails,
     "", "work failed", false},
    {"AlreadySentSavepointIsOnlyUndone", &kTexts, false, true, O::AlreadySent, "", TEnd::WorkFails,
     "ROLLBACK TO s|RELEASE s", "work failed", false},
    {"DismissedSendsNothingMore", &kTexts, false, true, O::AlreadySent, "", TEnd::Dismiss, "", "", false},
    {"NativeCallsReplaceTheTexts", &kTexts, true, false, O::Send, "", TEnd::Commit, "begin()|commit()", "",
     false},
    {"NativeFailedCommitRollsBack", &kTexts, true, false, O::Send, "commit()", TEnd::Commit,
     "begin()|commit()!|rollback()", "refused", false},
    {"AnyRollbackFailureIsLogged", &kTexts, true, false, O::Send, "rollback()", TEnd::WorkFails,
     "begin()|rollback()!", "work failed", true},
    {"NativeOwnKeepsTextSavepoints", &kTexts, true, true, O::Send, "", TEnd::WorkFails,
     "SAVEPOINT s|ROLLBACK TO s|RELEASE s", "work failed", false},
};

}  // namespace

// The unit lives inside the try, so when the work throws, its destructor runs before the catch.
// The steps it sends while unwinding are already in Sent when they are checked.
TEST_P(TransactionGuard, SendsTheStepsOfItsEnd) {
    const TGuardCase& c = GetParam();
    TRecorder session(c.Refused);
    const TTransactionCalls calls = session.Calls(c.Natives);
    std::string error;
    try {
        TTransactionGuard unit(*c.Statements, calls, c.InTransaction, c.Opening);
        EXPECT_EQ(unit.Own(), !c.InTransaction);
        // Throwing before Commit leaves ending the unit to the destructor alone.
        if (c.End == TEnd::WorkFails) throw EDatabaseError("work failed");
        // After Dismiss, the Commit below sends nothing; "DismissedSendsNothingMore" expects an
        // empty Sent.
        if (c.End == TEnd::Dismiss) unit.Dismiss();
        unit.Commit();
        EXPECT_FALSE(unit.Open());
    } catch (const EDatabaseError& e) {
        error = e.what();
    }
    EXPECT_EQ(session.Sent, c.Sent);
    EXPECT_EQ(error, c.Error);
    // The log must be empty exactly when no rollback failed: successful units and commits undone
    // cleanly write nothing.
    EXPECT_EQ(!Log.empty(), c.Logged) << Log;
    if (c.Logged) {
        EXPECT_NE(Log.find("The rollback of a unit of work failed"), std::string::npos) << Log;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, TransactionGuard, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Without an Opening argument the guard sends the savepoint itself. The sink assigns rather than
// appends, so log holds only the last message.
TEST(DacLog, ReportsNameTheStatementAndASinkThatThrowsIsHarmless) {
    std::string log;
    const TDacLogSink previous = SetDacLogSink([&](const std::string& m) { log = m; });
    // Puts the previous sink back on every way out of the test, a failed ASSERT included.
    TScopeExit restoreSink([&previous] { SetDacLogSink(previous); });
    {
        TRecorder session("ROLLBACK TO s");
        const TTransactionCalls calls = session.Calls(false);
        // Leaving the block without Commit makes the destructor roll back to the savepoint. The
        // refusal is logged in the form checked below and does not escape the destructor.
        TTransactionGuard unit(kTexts, calls, true);
    }
    EXPECT_EQ(log, "The rollback of a unit of work failed (ROLLBACK TO s): refused");
    // A sink that throws must not make DacLog throw.
    SetDacLogSink([](const std::string&) { throw std::runtime_error("log file full"); });
    EXPECT_NO_THROW(DacLog("anything"));
}

}  // namespace quorlix::test
