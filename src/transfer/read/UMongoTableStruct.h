#pragma once
// TMongoTableStruct: the structure of a MongoDB source as the columns TMongoReader gives for a
// command (the command text the MongoDB source options give): their names and the provider's field
// types, from the documents the reader takes its columns from (its first block, see
// TMongoReader). A table made from it has a column for every column the reader gives. Its database
// type is "MongoDB". A command that fails raises its exception to the caller.
#include <string>
#include <vector>

#include "platform/dac/UFieldTypes.h"
#include "platform/rtl/UStringList.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {

class TMongoObjectFactory;

class TMongoTableStruct : public TTableStruct {
public:
    // The MongoDB object set read through (not owned); the type becomes "MongoDB".
    void SetFactory(TMongoObjectFactory* factory);
    TMongoObjectFactory* Factory() const { return MongoFactory; }
    // Embedded documents and arrays as one JSON text field, as the source options' reader reads
    // them (the provider's "ComplexAsString").
    bool ComplexAsString = false;
    // Keep "_id" columns, as the reader's IncludeMongoID.
    bool IncludeMongoID = false;

    // FetchFieldNamesAndTypes with the command.
    void FillStruct(const std::string& command);
    // FieldNames, SelectedFieldNames and FieldTypes from the columns a TMongoReader with our flags
    // gives for the command on the factory's connection (nested "address.city" is "city"; "_id"
    // only with IncludeMongoID). A command that does not only read is refused unsent; a find that returns
    // nothing from a collection the database does not have raises, naming the collection.
    void FetchFieldNamesAndTypes(const std::string& command);
    // The same from columns a reader gave (names and the provider's field types, parallel).
    void FillFromColumns(const TStringList& names, const std::vector<TFieldType>& types);

private:
    TMongoObjectFactory* MongoFactory = nullptr;
};

}  // namespace quorlix
