#pragma once
// The runner of every DDL script of the program (drop, create table, create index, alter).
#include <memory>
#include <string>

namespace quorlix {

class TUniConnection;
class TUniScript;

class TSqlExecutor {
public:
    virtual ~TSqlExecutor() = default;
    // Runs a script; true when it ran without error. A failing statement raises an Exception
    // carrying the database's message; statements before it stay executed.
    virtual bool Execute(const std::string& script) = 0;
};

// Runs scripts through the data-access layer's script runner on one connection.
class TUniSqlExecutor : public TSqlExecutor {
public:
    TUniSqlExecutor();
    ~TUniSqlExecutor() override;

    // The connection scripts run on (not owned).
    void SetConnection(TUniConnection* connection) { Connection = connection; }
    TUniConnection* GetConnection() const { return Connection; }

    // Logs the script at debug level, runs it statement by statement (the layer splits it) and
    // stops at the first failing statement with an Exception whose message is the database's,
    // unchanged. A DBF connection is reopened after a successful run so that it sees the files
    // the script changed.
    bool Execute(const std::string& script) override;

private:
    std::unique_ptr<TUniScript> Script;
    TUniConnection* Connection = nullptr;
    bool Success = false;
};

}  // namespace quorlix
