#pragma once
// TMongoTableStruct: the structure of a MongoDB source as the columns of the first documents of a
// command's result (the command text the MongoDB source options give): a find is sent with a limit
// of kSampleDocuments (a smaller limit of its own stays), an aggregate with a $limit stage, and one
// block of that many documents is read. Its database type is "MongoDB". A command that fails
// raises its exception to the caller.
#include <string>

#include "transfer/table/UTableStruct.h"

namespace quorlix {

class TMongoObjectFactory;

class TMongoTableStruct : public TTableStruct {
public:
    // The documents the columns are taken from.
    static constexpr int kSampleDocuments = 25;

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
    // FieldNames, SelectedFieldNames and FieldTypes from the result columns of the command's first
    // documents on the factory's connection, named and kept as TMongoReader names and keeps its
    // columns (nested "address.city" is "city"; "_id" only with IncludeMongoID). A find that returns nothing
    // from a collection the database does not have raises, naming the collection.
    void FetchFieldNamesAndTypes(const std::string& command);

private:
    TMongoObjectFactory* MongoFactory = nullptr;
};

}  // namespace quorlix
