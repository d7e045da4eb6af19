#pragma once
// The targets the fidelity tables are written into, each on the real server scripts/test starts,
// with the server's settings as the case gives them, and how the test reads a table back with its
// own connection (or dbfread, for DBF) and replays an SQL script with the kind's own client.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "E2EEnv.h"
#include "Fidelity.h"

namespace quorlix::test::fidelity {

// One target and the server settings it runs under.
struct TTargetCase {
    const char* Name;  // the test's name
    TTargetId Id;
    // The server's settings differ from its defaults (PostgreSQL, MariaDB, their ODBC drivers), and
    // the program runs in UTC+13:45 (every kind).
    bool Changed;
    const char* Setting;  // the settings, for the messages
};

void PrintTo(const TTargetCase& c, std::ostream* os);

// A read-back row: the values of the columns in order, nullopt for NULL.
using TReadRow = std::vector<std::optional<std::string>>;

class TFidelityTarget {
public:
    virtual ~TFidelityTarget() = default;
    // Makes the target of the case (its database, schema or folder, and what the changed settings
    // need); nullptr, with the reason, when its services are not started.
    static std::unique_ptr<TFidelityTarget> Make(const TTargetCase& c, std::string& missing);

    const TTargetCase& Case() const { return Kase; }
    std::string Name() const;
    // The tables of the kind, with the columns this server cannot make marked (TColumn::Missing).
    virtual std::vector<TTable> Tables() = 0;
    // Makes an empty table of the columns (and the key k) under the name.
    virtual void CreateTable(const std::string& name, const TTable& table) = 0;
    // Adds rows holding the key alone (every other column NULL).
    virtual void AddKeys(const std::string& name, const std::vector<int>& keys) = 0;
    // Adds rows holding the key and a text (plain letters and blanks) in the column, every other
    // column NULL.
    virtual void AddTexts(const std::string& name, const std::string& column,
                          const std::vector<std::pair<int, std::string>>& rows) = 0;
    // Every row of the table by its key: the columns as TColumn::Read reads them (a key that is in
    // more than one row fails the test).
    virtual std::map<int, TReadRow> Read(const std::string& name, const TTable& table) = 0;
    // [TargetDB] of the session file, and the keys DestSchema and DestTable.
    virtual std::string Section() = 0;
    virtual std::string DestSchema() { return ""; }
    virtual std::string DestTable(const std::string& name) { return name; }
    // The name under which the table is made (unique where the database is shared).
    virtual std::string TableName(const std::string& name) { return name; }
    // Writes a session's SQL script; the program's own load types only.
    virtual bool WritesScripts() { return true; }
    virtual bool ScriptsUpsert() { return true; }
    // Replays the script with the kind's own client as the session's user would; the client's
    // exit status, its output in output.
    virtual int Replay(const std::string& file, std::string& output) = 0;
    // Extra text for the messages of values read back (the reading is by ...).
    virtual bool NamesUpperCase() { return false; }

protected:
    explicit TFidelityTarget(const TTargetCase& c) : Kase(c) {}
    TTargetCase Kase;
};

}  // namespace quorlix::test::fidelity
