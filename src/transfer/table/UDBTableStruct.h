#pragma once
// TDBTableStruct: the structure of a table of the target database, read through the catalog and
// connection of a database object set: declared column types, the result columns of the table's
// select-all statement with their field types, and the columns' collations.
// FieldProperties().Schema and TableName name the table and are set before FillStruct.
//
// The factory's catalog and connection are asked for at each read, so a structure on the
// destination proxy follows the target type chosen at logon.
//
// A table that cannot be queried leaves the column lists empty (the failure is kept in ReadError);
// the table destination refuses to write to it.
#include <string>

#include "transfer/table/UTableStruct.h"

namespace quorlix {

class TDBObjectFactory;

class TDBTableStruct : public TTableStruct {
public:
    // The object set read through (not owned); SetDBType with its database type.
    void SetFactory(TDBObjectFactory* factory);
    TDBObjectFactory* Factory() const { return DBFactory; }

    // Reads the structure of the table named by the field properties.
    void FillStruct();
    // FieldNames, SelectedFieldNames and FieldTypes from the result columns of sql (a repeated
    // name keeps the last type); a statement that fails leaves them empty.
    void FetchFieldNamesAndTypes(const std::string& sql);

    // Why the last read found no columns (the server's message), empty when it found them.
    std::string ReadError;

private:
    TDBObjectFactory& RequireFactory(const char* method) const;
    TDBObjectFactory* DBFactory = nullptr;
};

}  // namespace quorlix
