#pragma once
// The one error type of the database-access layer. Every provider turns its client's error into an
// EDatabaseError in one place; the message is the server's (or client library's) text unchanged, for
// callers to show or log. An error is told apart by its kind, never by its text: by ErrorCode (Oracle's
// ORA number, MySQL's errno, ...), SqlState and the flags below, which the provider sets there.
#include <cstdint>
#include <string>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const std::string& message, const std::string& sql = std::string(),
                            int errorCode = 0, const std::string& sqlState = std::string())
        : Exception(message), Sql(sql), ErrorCode(errorCode), SqlState(sqlState) {}

    // The statement that failed, when there was one (empty for connect errors).
    std::string Sql;
    // The client's numeric error code (MySQL errno, Firebird SQLCODE, SQLite result code); 0 when the
    // client has none.
    int ErrorCode = 0;
    // The SQLSTATE the server reported ("23505"), empty when unknown.
    std::string SqlState;
    // For an array execution or a bulk load: the 0-based row (of the whole parameter array, or of the
    // loader's buffered rows) that failed; -1 when the client does not tell or it does not apply.
    int64_t FailedRow = -1;
    // The server ended the connection's open transaction with this failure (rolled it back: a
    // deadlock victim, a lost session, a conflict rule that rolls back): whatever the transaction had
    // written is gone and the connection is no longer in a transaction.
    bool TransactionEnded = false;
    // The connection to the server broke with this failure (the server went away, the network
    // failed): whether the server carried out the statement or commit is not known, and the
    // session cannot be used any more.
    bool ConnectionLost = false;
    // A file-based kind could not open the file of the statement's table or of its memos (none
    // there, or the system refused it): nothing of the table was read or changed.
    bool CannotOpenFile = false;
    // The failure is not the row's own: the target as a whole cannot take rows now (its table does
    // not exist, the database or its file is read-only, the wait for the server was ended by a
    // stop), so every later row would fail the same way and a retry or replay only fails again.
    // Each provider sets it where it turns the client's error into this one.
    bool TargetUnusable = false;
};

// The count query that a query runs before its rows (TUniDataSet::Options.QueryRecCount) failed
// on its own: the server refused the counting text, which wraps the statement, while compiling it
// (or could not read its count). The statement itself has not run; opened without the count it
// may well show its rows. A failure of the statement itself while the count ran it is not this
// error but the server's EDatabaseError, raised once. The message is the server's, unchanged.
class ERecordCountError : public EDatabaseError {
public:
    explicit ERecordCountError(const EDatabaseError& cause) : EDatabaseError(cause) {}
};

}  // namespace quorlix
