/*
 * Keeps one provider session and the transaction flag that the data-access objects consult.
 * Connect builds the session from the public settings; Disconnect closes the registered data sets,
 * rolls back an open transaction and drops the session. Each transaction call first checks that no
 * query has sent executions it hasn't collected, then runs the session call under a TServerWait,
 * so that a stopped wait surfaces as its own error. NoteFailure keeps TransactionOpen in step with
 * what a failed statement did to the server's transaction.
 */
#include "platform/dac/UUniConnection.h"

#include <algorithm>

#include "platform/dac/UServerWait.h"
#include "platform/dac/UUniDataSet.h"
#include "platform/dac/UUniLoader.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TUniConnection::~TUniConnection() {
    Disconnect();
    // A data set's destructor unregisters only when its Conn is set, so clearing Conn here keeps
    // that call off a destroyed connection.
    for (TUniDataSet* d : DataSets) d->Conn = nullptr;
    for (TUniLoader* l : Loaders) l->Conn = nullptr;
}

void TUniConnection::Connect() {
    if (Session) return;
    IProvider& provider = GetProvider(ProviderName);
    auto session = provider.CreateConnection();
    TConnectParams p;
    p.ProviderName = ProviderName;
    p.Server = Server;
    p.Port = Port;
    p.Database = Database;
    p.Username = Username;
    p.Password = Password;
    p.Options = &SpecificOptions;
    session->Connect(p);
    // Session is stored only after the session's Connect returned, so a failed connect leaves
    // Connected() false.
    ProviderObj = &provider;
    Session = std::move(session);
    TransactionOpen = false;
}

void TUniConnection::CloseDependents() {
    // Copy: closing a data set may not change the list, but a query unprepares through us.
    std::vector<TUniDataSet*> sets = DataSets;
    for (TUniDataSet* d : sets) {
        d->Close();
        if (auto* q = dynamic_cast<TUniQuery*>(d)) {
            // Queries also drop their sent executions and unprepare; other data sets are only
            // closed.
            q->DropSent("the connection was closed");
            q->UnPrepare();
        }
    }
}

size_t TUniConnection::SentOutstanding() const {
    size_t n = 0;
    for (TUniDataSet* d : DataSets)
        if (auto* q = dynamic_cast<TUniQuery*>(d)) n += q->Outstanding();
    return n;
}

void TUniConnection::CheckNoneSent(const char* action) const {
    const size_t sent = SentOutstanding();
    if (sent == 0) return;
    // Example: queries with 3 and 1 pending executions give "Commit: 4 executions sent and not
    // collected".
    throw EDatabaseError(Format("%s: %d executions sent and not collected", action, static_cast<int>(sent)));
}

void TUniConnection::Disconnect() {
    if (!Session) return;
    CloseDependents();
    if (TransactionOpen) {
        try {
            Session->Rollback();
        } catch (const std::exception&) {
            // The session is being closed; the server drops the transaction with it.
        }
        TransactionOpen = false;
    }
    Session->Disconnect();
    Session.reset();
}

void TUniConnection::StartTransaction() {
    if (TransactionOpen) throw EDatabaseError("Transaction is already active");
    CheckNoneSent("StartTransaction");
    IProviderConnection& session = ProviderConnection();
    const TServerWait wait(session.WaitBreaker());
    try {
        session.StartTransaction();
    } catch (EDatabaseError& e) {
        // No NoteFailure here: a failed start leaves TransactionOpen false already.
        wait.Rethrow(e);
    }
    TransactionOpen = true;
}

void TUniConnection::Commit() {
    if (!TransactionOpen) throw EDatabaseError("Transaction is not active");
    CheckNoneSent("Commit");
    IProviderConnection& session = ProviderConnection();
    const TServerWait wait(session.WaitBreaker());
    try {
        session.Commit();
    } catch (EDatabaseError& e) {
        // Goes through RaiseFailure so that a commit failure which ended the transaction, or lost
        // the connection, clears TransactionOpen; any other failure keeps the flag true, so Commit
        // or Rollback can still be called.
        RaiseFailure(e, wait);
    }
    TransactionOpen = false;
}

void TUniConnection::Rollback() {
    if (!TransactionOpen) throw EDatabaseError("Transaction is not active");
    CheckNoneSent("Rollback");
    // Cleared before the call, so even after a failed rollback the connection counts as out of the
    // transaction.
    TransactionOpen = false;
    IProviderConnection& session = ProviderConnection();
    const TServerWait wait(session.WaitBreaker());
    try {
        session.Rollback();
    } catch (EDatabaseError& e) {
        wait.Rethrow(e);
    }
}

void TUniConnection::RaiseFailure(EDatabaseError& e, const TServerWait& wait) {
    if (wait.Ended() == TServerWait::TEnd::None) {
        NoteFailure(e);
        // Rethrows the exception being handled, so RaiseFailure must be called from inside a catch
        // block.
        throw;
    }
    // A stop ended the wait: the caller sees the wait's given-up error, marked by NoteFailure in
    // place of e.
    EDatabaseError given = wait.GivenUpError(e);
    NoteFailure(given);
    throw given;
}

void TUniConnection::NoteFailure(EDatabaseError& e) {
    if (!Session) return;
    // Only sets the flag; it never clears one that is already set.
    if (!e.ConnectionLost && Session->LostConnection(e)) e.ConnectionLost = true;
    if (!TransactionOpen || e.TransactionEnded) return;
    // The server drops the transaction of a session that went away.
    const bool ended = Session->EndedTransaction(e) || e.ConnectionLost;
    if (!ended) return;
    TransactionOpen = false;
    e.TransactionEnded = true;
}

std::string TUniConnection::ServerVersion() { return ProviderConnection().ServerVersion(); }
std::string TUniConnection::ClientVersion() { return ProviderConnection().ClientVersion(); }

void TUniConnection::GetDatabaseNames(TStringList& names) {
    names.Clear();
    for (auto& n : ProviderConnection().GetDatabaseNames()) names.Add(n);
}

int64_t TUniConnection::ExecSQL(const std::string& sql) {
    // A temporary query carries the statement, and its count of rows affected is the result.
    TUniQuery q(this);
    q.ParamCheck = false;
    q.SetSQL(sql);
    q.Execute();
    return q.RowsAffected();
}

IProvider& TUniConnection::Provider() {
    if (!Session) throw EDatabaseError("Connection is not connected");
    return *ProviderObj;
}

IProviderConnection& TUniConnection::ProviderConnection() {
    if (!Session) throw EDatabaseError("Connection is not connected");
    return *Session;
}

const TProviderInfo& TUniConnection::ProviderInfo() const {
    // While connected this is the provider the session came from; otherwise it is looked up by the
    // current ProviderName, which may have changed since Connect.
    if (Session) return ProviderObj->Info();
    return GetProvider(ProviderName).Info();
}

bool TUniConnection::UseUnicode() const { return ProviderBoolOption(&SpecificOptions, "UseUnicode", false); }

void TUniConnection::RegisterDataSet(TUniDataSet* dataSet) {
    // Registering twice keeps a single entry.
    if (std::find(DataSets.begin(), DataSets.end(), dataSet) == DataSets.end()) DataSets.push_back(dataSet);
}
void TUniConnection::UnregisterDataSet(TUniDataSet* dataSet) {
    DataSets.erase(std::remove(DataSets.begin(), DataSets.end(), dataSet), DataSets.end());
}
void TUniConnection::RegisterLoader(TUniLoader* loader) {
    if (std::find(Loaders.begin(), Loaders.end(), loader) == Loaders.end()) Loaders.push_back(loader);
}
void TUniConnection::UnregisterLoader(TUniLoader* loader) {
    Loaders.erase(std::remove(Loaders.begin(), Loaders.end(), loader), Loaders.end());
}

}  // namespace quorlix
