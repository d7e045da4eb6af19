/*
 * Implements the guard's unit of work. The constructor opens it with Begin or Savepoint, Commit
 * ends it with Commit or Release, and the destructor undoes anything still pending through Undo.
 * Every step goes through Step, which prefers the kind's call over its statement text. Pending is
 * the one flag tying these together, and it is set only after opening succeeded.
 */
#include "platform/dac/UTransactionGuard.h"

#include <exception>

#include "platform/dac/UDBError.h"
#include "platform/dac/UDacLog.h"

namespace quorlix {

TTransactionGuard::TTransactionGuard(const TTransactionStatements& statements, const TTransactionCalls& calls,
                                     bool inTransaction, TOpening opening)
    : Statements(statements), Calls(calls), IsOwn(!inTransaction) {
    // Inside a transaction, with neither a savepoint call nor a savepoint text, there is nothing
    // to undo: Pending stays false and the destructor sends nothing.
    if (!IsOwn && !Calls.Savepoint && Statements.Savepoint.empty()) return;  // nothing to guard
    if (opening == TOpening::Send) {
        if (IsOwn)
            Step(Calls.Begin, Statements.Begin);
        else
            Step(Calls.Savepoint, Statements.Savepoint);
    }
    // With AlreadySent the kind opened the unit itself, and the guard only takes it over for
    // commit or undo.
    Pending = true;
}

TTransactionGuard::~TTransactionGuard() {
    if (!Pending) return;
    Pending = false;
    try {
        Undo();
    } catch (const EDatabaseError& e) {
        DacLog("The rollback of a unit of work failed" +
               (e.Sql.empty() ? std::string() : " (" + e.Sql + ")") + ": " + e.what());
    } catch (const std::exception& e) {
        DacLog(std::string("The rollback of a unit of work failed: ") + e.what());
    } catch (...) {
        DacLog("The rollback of a unit of work failed");
    }
}

void TTransactionGuard::Commit() {
    if (!Pending) return;
    if (IsOwn)
        Step(Calls.Commit, Statements.Commit);
    else
        Step(Calls.Release, Statements.Release);
    Pending = false;
}

void TTransactionGuard::Step(const std::function<void()>& call, const std::string& sql) const {
    if (call)
        call();
    else if (!sql.empty())
        Calls.Exec(sql);
}

void TTransactionGuard::Undo() const {
    if (IsOwn) {
        Step(Calls.Rollback, Statements.Rollback);
        return;
    }
    // A failed RollbackTo leaves the release out: the savepoint is gone (or cannot be trusted).
    Step(Calls.RollbackTo, Statements.RollbackTo);
    if (Statements.ReleaseAfterRollback) Step(Calls.Release, Statements.Release);
}

}  // namespace quorlix
