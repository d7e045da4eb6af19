#pragma once
// TTransactionGuard: one unit of work of a provider (an array execution, a load, a COPY), all or
// nothing. Outside the caller's transaction the unit is a transaction of its own; inside it, a
// savepoint, so that a failed unit leaves the caller's transaction usable and without the unit's
// rows. Commit() ends the unit; every other way out (an exception, an early return) rolls it back
// in the destructor, which never raises: a failed rollback is reported through DacLog and the
// error that is leaving stays the one the caller sees.
//
// What a kind sends is data (TTransactionStatements, one constant per kind in its provider);
// a kind whose client has its own transaction calls (Firebird's isc_start_transaction, ODBC's
// SQLEndTran, OCI's OCITransCommit) passes them in TTransactionCalls instead of texts. Each step
// runs the kind's call when it has one, else its text when that is not empty, else nothing.
//
// The guard never touches EDatabaseError: FailedRow and TransactionEnded stay as the work and the
// connection set them. When the server ended the caller's transaction with the failure, undoing
// the savepoint fails (it is gone with the transaction); that is logged and nothing more is sent,
// so the session stays out of any transaction for TUniConnection::NoteFailure to see.
#include <functional>
#include <string>
#include <utility>

namespace quorlix {

// The statements of one kind's units. Texts hold one statement each.
struct TTransactionStatements {
    // The unit's own transaction, outside the caller's.
    std::string Begin;
    std::string Commit;
    std::string Rollback;
    // The unit inside the caller's transaction. Savepoint empty: the kind has none, and a unit
    // inside a transaction runs bare in it (a failure may leave the unit's earlier rows).
    std::string Savepoint;
    std::string RollbackTo;
    std::string Release;  // empty: the kind's savepoints need no release (they end with the transaction)
    // Also release after RollbackTo: where savepoints of one name stack (PostgreSQL, SQLite) rather
    // than replace each other, every failed unit would otherwise leave one behind until the end of
    // the transaction.
    bool ReleaseAfterRollback = false;
};

// How the guard talks to the session. Not owned by the guard: it must outlive the guard.
struct TTransactionCalls {
    // Runs one statement text of the table; raises EDatabaseError when it fails.
    std::function<void(const std::string& sql)> Exec;
    // The kind's own calls; each one that is set replaces the text of the same step.
    std::function<void()> Begin, Commit, Rollback, Savepoint, RollbackTo, Release;

    // Calls of a kind that sends every step as a text of its table.
    static TTransactionCalls Texts(std::function<void(const std::string& sql)> exec) {
        TTransactionCalls c;
        c.Exec = std::move(exec);
        return c;
    }
};

class TTransactionGuard {
public:
    enum class TOpening {
        Send,        // the guard sends Begin or Savepoint
        AlreadySent  // the kind sent it itself, in one text with its first statement
    };

    // Opens a unit: its own transaction when inTransaction is false, else a savepoint in the
    // caller's. statements and calls are not owned and must outlive the guard. When opening
    // fails the error leaves the constructor and nothing is left to undo.
    TTransactionGuard(const TTransactionStatements& statements, const TTransactionCalls& calls,
                      bool inTransaction, TOpening opening = TOpening::Send);
    // Rolls the unit back unless it was committed or dismissed; never raises.
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;

    // Commits the own transaction or releases the savepoint. When that raises, the unit is still
    // open and the destructor rolls it back.
    void Commit();
    // The unit is ended elsewhere from now on (its release went out with the kind's last
    // statement, its transaction passes to a cursor, or the server refused to open it): the guard
    // sends nothing more.
    void Dismiss() noexcept { Pending = false; }

    // True for the unit's own transaction, false for a savepoint (or nothing) in the caller's.
    bool Own() const { return IsOwn; }
    // True until the unit is committed, dismissed or rolled back.
    bool Open() const { return Pending; }

private:
    void Step(const std::function<void()>& call, const std::string& sql) const;
    void Undo() const;
    const TTransactionStatements& Statements;
    const TTransactionCalls& Calls;
    bool IsOwn;
    bool Pending = false;
};

}  // namespace quorlix
