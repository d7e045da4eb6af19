#pragma once
// TDBTableStruct: the structure of a table of the target database, read through the database's
// catalog and connection: declared column types, the result columns of the table's select-all
// statement with their field types, and the columns' collations. FieldProperties().Schema and
// TableName name the table and are set before FillStruct.
//
// A table that cannot be queried leaves the column lists empty (the failure shows in the debug
// log only); the writer refuses an empty column list later.
#include <string>

#include "transfer/UTableStruct.h"

namespace quorlix {

class TDBDictionary;
class TUniConnection;

class TDBTableStruct : public TTableStruct {
public:
    // What the structure reads through (not owned): the database type, the catalog and the
    // connection of one target object set. SetDBType is applied with the type.
    void SetSource(const std::string& dbType, TDBDictionary* dictionary, TUniConnection* connection);
    TDBDictionary* Dictionary() const { return SourceDictionary; }
    TUniConnection* Connection() const { return SourceConnection; }

    // Reads the structure of the table named by the field properties.
    void FillStruct();
    // FieldNames, SelectedFieldNames and FieldTypes from the result columns of sql (a repeated
    // name keeps the last type); a statement that fails leaves them empty.
    void FetchFieldNamesAndTypes(const std::string& sql);

private:
    void RequireSource(const char* method) const;
    TDBDictionary* SourceDictionary = nullptr;
    TUniConnection* SourceConnection = nullptr;
};

}  // namespace quorlix
