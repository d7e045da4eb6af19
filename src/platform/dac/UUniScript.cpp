/*
 * Runs a script by splitting its text into statements with the connection provider's lexing rules
 * and executing them in order through the caller's DataSet or a query the script creates and owns.
 * Execute resets ErrorNo, picks the query, then for each statement sets the text with parameter
 * parsing off and executes it. A failure goes through OnError, whose action decides whether to
 * continue, stop quietly or raise; AfterExecute sees only statements that succeeded.
 */
#include "platform/dac/UUniScript.h"

#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"

namespace quorlix {

TUniScript::TUniScript(TUniConnection* connection) { SetConnection(connection); }

TUniScript::~TUniScript() = default;

// Passed on to both queries, so the next Execute runs every statement on the new connection.
void TUniScript::SetConnection(TUniConnection* connection) {
    Conn = connection;
    if (OwnQuery) OwnQuery->SetConnection(connection);
    if (DataSet) DataSet->SetConnection(connection);
}

std::vector<TScriptStatement> TUniScript::Statements() const {
    TSqlLexRules rules;
    // Without a connection, or with a provider name HasProvider does not know, default-built rules
    // split the text.
    if (Conn && HasProvider(Conn->ProviderName)) rules = Conn->ProviderInfo().Lex;
    return SplitSqlScript(Text, rules);
}

void TUniScript::Execute() {
    ErrorNo = 0;
    if (!Conn) throw EDatabaseError("Connection is not defined");
    TUniQuery* q = DataSet;
    if (!q) {
        // Created once and reused by later runs; its connection is set again on each run.
        if (!OwnQuery) OwnQuery = std::make_unique<TUniQuery>(Conn);
        OwnQuery->SetConnection(Conn);
        q = OwnQuery.get();
    } else if (!q->Connection()) {
        q->SetConnection(Conn);
    }
    auto statements = Statements();
    for (size_t i = 0; i < statements.size(); ++i) {
        const std::string& sql = statements[i].Text;
        try {
            // Script statements carry no parameters: ":name" stays for the server (PL/SQL, PSQL).
            q->ParamCheck = false;
            q->SetSQL(sql);
            q->Execute();
        } catch (const EDatabaseError& e) {
            // 1-based: the third statement (i = 2) failing gives 3. A later failure after
            // eaContinue overwrites it.
            ErrorNo = static_cast<int>(i) + 1;
            // A copy lets the statement text be filled in when the error carries none, without
            // altering the caught exception.
            EDatabaseError err = e;
            if (err.Sql.empty()) err.Sql = sql;
            TErrorAction action = eaFail;
            if (OnError) OnError(*this, err, sql, action);
            // Continuing skips AfterExecute for the failing statement; eaFail and eaException both
            // fall through to raising the copy.
            if (action == eaContinue) continue;
            if (action == eaAbort) return;
            throw err;
        }
        if (AfterExecute) AfterExecute(*this, sql, q->RowsAffected());
    }
}

}  // namespace quorlix
