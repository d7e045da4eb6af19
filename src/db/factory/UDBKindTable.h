#pragma once
// What the database layer makes for each database kind: the logon option and the dictionary, and
// what it does with the kind's connections. One row per kind (see UDBKind.h); the MongoDB source
// has neither option nor dictionary here (they come from the MongoDB object factory).
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UDBKind.h"

namespace quorlix {

class TDBDictionary;
class TDBLogonOption;
class TUniConnection;

struct TDBKindRow {
    TDBKind Kind;
    std::unique_ptr<TDBLogonOption> (*NewLogonOption)();  // nullptr: none
    std::unique_ptr<TDBDictionary> (*NewDictionary)();    // nullptr: none
    // Readies a new connection of the kind beyond its provider name; nullptr: nothing more.
    void (*SetUpConnection)(TUniConnection& connection) = nullptr;
    // The logon's database can be changed while logged on (TDBLogon::SetDatabase).
    bool SwitchesDatabase = false;
};

const TDBKindRow& DBKindRow(TDBKind kind);

// The dictionary of a provider name, from the database kind table ("SQL Server" serves Azure SQL;
// the type name "Azure SQL" is accepted too); nullptr for an empty or unknown name and for MongoDB.
// Names compare exactly. The caller sets its connection.
std::unique_ptr<TDBDictionary> CreateDBDictionary(const std::string& providerName);

// The names of the command-line logon parameters: those the MongoDB logon reads, then those of
// every target kind in the order of the kind table, each name once (letter case ignored, as the
// command line matches names), as the logon options read them (TDBLogonOption::ReadParamNames).
std::vector<std::string> LogonParamNames();

}  // namespace quorlix
