#pragma once
// TNewTableCreator: the object tree's "Create Table": the create-table dialog, empty, for a new table
// of the tree's database, run through the database's own table creator and SQL executor.
#include <string>

namespace quorlix {

class TDBObjectFactory;

class TNewTableCreator {
public:
    // The database's object set (not owned); set before Execute.
    TDBObjectFactory* Factory = nullptr;
    // The name of the table created by the last run (as the dialog showed it).
    std::string TableName;

    // True when the user created a table. Raises an Exception when there is no factory, the type
    // has no table creator, or the dialog is not available.
    bool Execute();
};

}  // namespace quorlix
