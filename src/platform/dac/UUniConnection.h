#pragma once
// TUniConnection: one session with a database through the provider named by ProviderName.
//
// Settings are public fields read at Connect; SpecificOptions holds the provider options by name
// (name=value lines, kept until set again). Outside StartTransaction..Commit/Rollback every statement
// commits on its own (auto-commit). Errors are EDatabaseError with the server's message unchanged.
//
// Data sets, scripts and loaders that use a connection register with it; Disconnect closes them
// first, and destroying the connection detaches them (their Connection() becomes null).
// Not thread-safe: one thread uses a connection and its objects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UDBError.h"
#include "platform/dac/UDataTypeMap.h"
#include "platform/dac/UUniProvider.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TUniDataSet;
class TUniLoader;
class TServerWait;

class TUniConnection {
public:
    TUniConnection() = default;
    ~TUniConnection();
    TUniConnection(const TUniConnection&) = delete;
    TUniConnection& operator=(const TUniConnection&) = delete;

    // "SQLite", "PostgreSQL", "Redshift", "MySQL", "InterBase", ... (see GetProvider).
    std::string ProviderName;
    std::string Server;
    int Port = 0;
    std::string Database;
    std::string Username;
    std::string Password;
    // Kept for callers; this layer never shows a dialog, so a login prompt is never asked.
    bool LoginPrompt = true;
    TStringList SpecificOptions;
    // Field types for result columns by their database type, applied by the data sets (see
    // TDataTypeMap); empty unless the connection's maker adds rules.
    TDataTypeMap DataTypeMap;

    // Loads the provider (and its client library, for kinds loaded at run time) and connects.
    // Connecting while connected does nothing.
    void Connect();
    // Closes the open data sets, rolls back an open transaction and closes the session. Never raises;
    // sent executions not collected are dropped (reported to DacLog).
    void Disconnect();
    void Open() { Connect(); }
    void Close() { Disconnect(); }
    bool Connected() const { return Session != nullptr; }
    void SetConnected(bool connected) { connected ? Connect() : Disconnect(); }

    // EDatabaseError when not connected or a transaction is already open. The three transaction
    // calls raise EDatabaseError while a query of the connection has sent executions it has not
    // collected (see TUniQuery::Send): their outcomes belong before the commit.
    void StartTransaction();
    // EDatabaseError when no transaction is open.
    void Commit();
    void Rollback();
    // Sent executions not yet collected, over the connection's queries.
    size_t SentOutstanding() const;
    bool InTransaction() const { return TransactionOpen; }

    // The server's and the client library's version texts; EDatabaseError when not connected.
    std::string ServerVersion();
    std::string ClientVersion();
    // Fills names with the server's database names (nothing for kinds without them).
    void GetDatabaseNames(TStringList& names);

    // Runs one statement without parameters and returns the rows affected (-1 when not reported).
    int64_t ExecSQL(const std::string& sql);

    // For the data-access objects: the provider and its session (EDatabaseError when not connected).
    IProvider& Provider();
    IProviderConnection& ProviderConnection();
    // The lexer rules and parameter style of the provider named by ProviderName (connected or not).
    const TProviderInfo& ProviderInfo() const;
    // For the data-access objects, after a statement failed with e: when the server ended the open
    // transaction with the failure, the connection is no longer in a transaction and e says so
    // (TransactionEnded); when the connection broke, e says so (ConnectionLost) and the
    // transaction is gone with it.
    void NoteFailure(EDatabaseError& e);
    // The session's breaker of waits (IProviderConnection::WaitBreaker); null when not connected.
    IServerWaitBreaker* WaitBreaker() { return Session ? Session->WaitBreaker() : nullptr; }
    // For the data-access objects, in the handler of e that ended a call made under wait: raises
    // the failure as the caller sees it - e, or the failure of a wait a stop ended
    // (TServerWait::GivenUpError) - after NoteFailure.
    [[noreturn]] void RaiseFailure(EDatabaseError& e, const TServerWait& wait);
    // True when SpecificOptions "UseUnicode" reads as true.
    bool UseUnicode() const;

    void RegisterDataSet(TUniDataSet* dataSet);
    void UnregisterDataSet(TUniDataSet* dataSet);
    void RegisterLoader(TUniLoader* loader);
    void UnregisterLoader(TUniLoader* loader);

private:
    void CloseDependents();
    void CheckNoneSent(const char* action) const;
    IProvider* ProviderObj = nullptr;  // not owned: the registry's
    std::unique_ptr<IProviderConnection> Session;
    bool TransactionOpen = false;
    std::vector<TUniDataSet*> DataSets;  // not owned
    std::vector<TUniLoader*> Loaders;    // not owned
};

}  // namespace quorlix
