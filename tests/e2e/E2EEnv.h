#pragma once
// What the end-to-end tests share: a MongoDB database of their own on the test server, a target
// database of each kind with a schema of its own, session files written as a user writes them, and
// runs of the quorlix executable.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MongoTestServer.h"
#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix::test {

using TTextRows = std::vector<std::vector<std::string>>;

// One kind of target database.
struct TTargetKind {
    const char* DBType;   // the session's "DBType": "SQLite", "PostgreSQL", "MySQL", "InterBase"
    const char* Service;  // QX_TEST_<Service>_*; "" for SQLite
    const char* TimestampType;
    const char* TextType;  // a long text column
};

extern const TTargetKind kTargetKinds[4];
void PrintTo(const TTargetKind& kind, std::ostream* os);
std::string KindName(const ::testing::TestParamInfo<TTargetKind>& info);
// Skips (or fails under CI) when the kind's server or the MongoDB test server is missing.
bool RequireServices(const TTargetKind& kind);

// A MongoDB database of its own (TMongoTestDatabase), dropped at the end.
class TMongoSource {
    TMongoTestDatabase Db;  // first: Database is its name

public:
    TMongoSource();
    const std::string& Database;
    // Inserts documents (Extended JSON) into a collection.
    void Insert(const std::string& collection, const std::vector<std::string>& documents);
    long long Count(const std::string& collection);
    // Runs a command on the database (test-server commands such as qxHoldGetMore too).
    void Command(const std::string& command);
    // The commands the test server recorded for the collection, as JSON text of an array; empty
    // against a real server.
    std::string Recorded(const std::string& collection);
    // True when the server is the test server, which records commands and holds reads on request.
    bool IsTestServer();
    // The "SourceDB" section of a session file.
    std::string Section() const;
};

// A target database of one kind with a schema (PostgreSQL), a database (MariaDB, Firebird) or a
// file (SQLite) of its own, removed with everything in it at the end.
class TTarget {
public:
    explicit TTarget(const TTargetKind& kind);
    ~TTarget();

    std::string Kind;
    // Empty for SQLite and Firebird.
    std::string Schema;
    TTempDir Dir;
    std::unique_ptr<TUniConnection> Conn;
    std::unique_ptr<TTestDatabase> Db;  // on Conn

    // A name as the catalog stores an unquoted one (Firebird: upper case).
    std::string Name(const std::string& name) const;
    std::string Qualified(const std::string& table) const;
    // A name quoted exactly as given; a table of the schema so quoted.
    std::string Quoted(const std::string& name) const;
    std::string QuotedTable(const std::string& table) const;
    // The tables of the schema (database, file) as the catalog spells them, sorted.
    std::vector<std::string> Tables();
    // The columns of a table in table order, as the catalog spells them.
    std::vector<std::string> Columns(const std::string& table);
    void Exec(const std::string& sql);
    // Every row of the statement as texts ("<null>" for NULL).
    TTextRows Rows(const std::string& sql);
    // The "TargetDB" section of a session file.
    std::string Section() const;
    std::string TimestampType, TextType;
};

// Session-file text: the [Convert] section from name=value lines, then the logon sections.
std::string SessionText(const std::vector<std::pair<std::string, std::string>>& convert,
                        const TMongoSource& source, const TTarget& target);

struct TRunResult {
    int Status = -1;
    std::string Log;
    std::string Output;
};
// Runs quorlix session=<file> logfile=<log> [extra...]; the run log's text.
TRunResult RunQuorlix(const std::string& sessionFile, const std::string& logFile,
                      const std::vector<std::string>& extra = {});
std::string QuorlixExe();
// The session of convert written into the target's folder as name and run (RunQuorlix, the log
// beside it as name + ".log").
TRunResult RunSessionFile(const std::vector<std::pair<std::string, std::string>>& convert,
                          const TMongoSource& source, const TTarget& target, const std::string& name);
// Runs the statements of an SQL script file (each ended by ";" CR LF) on the target one by one;
// the script's text.
std::string RunSqlScript(TTarget& target, const std::string& file);

// The keys of a session's [Convert] section, in the order they are written.
using TKeys = std::vector<std::pair<std::string, std::string>>;
// The keys of a collections-to-tables session into target (UseComplexData=0, Append, no
// FieldsMaps); tableMaps as stored.
TKeys SetToTablesKeys(const TTarget& target, const std::string& collections, const std::string& tableMaps);

// A test of runs into the target kind of its parameter: a configuration folder of its own, the
// MongoDB source and the target; skipped when the kind's services are not there.
class TTargetRunTest : public ::testing::TestWithParam<TTargetKind> {
protected:
    void SetUp() override;

    std::unique_ptr<TTempConfigHome> Home;
    std::unique_ptr<TMongoSource> Mongo;
    std::unique_ptr<TTarget> Target;
};

// A run of quorlix with exactly these arguments (no session or log added), its standard output and
// standard error apart; the environment is the test's, without the names of unset and with the
// name=value texts of set. Killed after 60 s (status -1 then): a call that waits is a failure.
struct TCallResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};
TCallResult CallQuorlix(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                        const std::vector<std::string>& set = {});

// quorlix session=<file> logfile=<log> started in the background, its standard error into
// <log>.err; killed when still running at destruction.
class TQuorlixRun {
public:
    TQuorlixRun(const std::string& sessionFile, const std::string& logFile,
                const std::vector<std::string>& extra = {});
    ~TQuorlixRun();
    TQuorlixRun(const TQuorlixRun&) = delete;
    TQuorlixRun& operator=(const TQuorlixRun&) = delete;
    void Signal(int signal);
    // Waits for the end: the exit status, or 128 + the signal that ended the process.
    int Wait();
    // True once the process has ended (its status is then Wait's).
    bool Ended();
    std::string Log() const;
    // What it wrote on standard error.
    std::string Errors() const;
    // The process's id while it runs (-1 once it ended).
    int ProcessId() const { return Pid; }

private:
    int Pid = -1;
    int Status = -1;
    std::string LogFile;
    std::string ErrFile;
};

// Polls until done() answers true, at most seconds long; false on the time-out.
bool WaitFor(const std::function<bool()>& done, double seconds = 30);
// How often text occurs in text.
size_t CountOf(const std::string& text, const std::string& part);

// Rows compared as sets: numbers by value, date-times by their first 19 characters.
::testing::AssertionResult SameRows(const TTextRows& actual, const TTextRows& expected);

}  // namespace quorlix::test
