#pragma once
// TUniScript: runs a script of several statements one after the other (see SplitSqlScript for how
// the text is split). Each statement runs through DataSet when one is set (a last SELECT then leaves
// its rows open there), else through a query of the script's own.
//
// Errors: a failing statement calls OnError with the action preset to eaFail; the handler may change
// it (or raise an exception of its own, which leaves Execute):
//   eaFail, eaException  Execute raises the EDatabaseError (the statement in its Sql);
//   eaAbort              the script stops quietly;
//   eaContinue           the next statement runs.
// Statements that ran before the failing one stay executed. ErrorStatementNo tells which statement
// failed (1-based), 0 when none did.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UDBError.h"
#include "platform/dac/USqlLexer.h"

namespace quorlix {

class TUniConnection;
class TUniQuery;

enum TErrorAction { eaAbort, eaFail, eaException, eaContinue };

class TUniScript {
public:
    explicit TUniScript(TUniConnection* connection = nullptr);
    ~TUniScript();
    TUniScript(const TUniScript&) = delete;
    TUniScript& operator=(const TUniScript&) = delete;

    // Not owned. Setting a connection also sets it on DataSet when one is set.
    TUniConnection* Connection() const { return Conn; }
    void SetConnection(TUniConnection* connection);
    // Not owned; the query the statements run through.
    TUniQuery* DataSet = nullptr;

    void SetSQL(const std::string& text) { Text = text; }
    const std::string& SQL() const { return Text; }

    // The statements of the current text, split with the rules of the connection's provider.
    std::vector<TScriptStatement> Statements() const;

    void Execute();

    // After each statement that ran: the statement and its rows affected (-1 when none reported).
    std::function<void(TUniScript& sender, const std::string& sql, int64_t rowsAffected)> AfterExecute;
    // On a failing statement; see the header comment for the actions.
    std::function<void(TUniScript& sender, const EDatabaseError& error, const std::string& sql,
                       TErrorAction& action)>
        OnError;

    int ErrorStatementNo() const { return ErrorNo; }

private:
    TUniConnection* Conn = nullptr;
    std::unique_ptr<TUniQuery> OwnQuery;
    std::string Text;
    int ErrorNo = 0;
};

}  // namespace quorlix
