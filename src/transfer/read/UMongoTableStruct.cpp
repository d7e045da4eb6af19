#include "transfer/read/UMongoTableStruct.h"

#include "db/logon/UMongoCommand.h"
#include "db/factory/UMongoObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/read/UMongoReader.h"

namespace quorlix {

void TMongoTableStruct::SetFactory(TMongoObjectFactory* factory) {
    MongoFactory = factory;
    SetDBType("MongoDB");
}

void TMongoTableStruct::FillStruct(const std::string& command) { FetchFieldNamesAndTypes(command); }

void TMongoTableStruct::FetchFieldNamesAndTypes(const std::string& command) {
    if (!MongoFactory) throw Exception("TMongoTableStruct.FetchFieldNamesAndTypes: no MongoDB object set");
    TFieldProperties& p = FieldProperties();
    p.FieldNames.Clear();
    p.SelectedFieldNames.Clear();
    p.FieldTypes.clear();
    TUniQuery query(&MongoFactory->GetConnection());
    query.Options.QueryRecCount = false;
    query.UniDirectional = true;
    query.ParamCheck = false;  // a command has no parameters; ":" belongs to the JSON
    // The first documents tell the columns: the server is asked for no more, and one block of them
    // is read (a command may select millions, which a server may send in one reply).
    query.FetchRows = kSampleDocuments;
    query.SpecificOptions.SetValue("FetchAll", "False");
    // The same mapping as the reader's, so that a column's type is that of the values it receives
    // (an embedded document read as JSON text is long text, not a set of dotted fields).
    query.SpecificOptions.SetValue("ComplexAsString", ComplexAsString ? "True" : "False");
    query.SetSQL(MongoCommandForFirstRows(command, kSampleDocuments));
    query.Open();
    if (query.Eof()) {
        // No document at all: a table made from this structure needs the collection to exist.
        const std::string collection = MongoFindCollection(command);
        if (!collection.empty() && ParseMongoOperation(command)->Operation == "find" &&
            !MongoCollectionExists(MongoFactory->GetConnection(), collection))
            throw Exception("The collection \"" + collection + "\" does not exist in the MongoDB database \"" +
                            Trim(MongoFactory->GetConnection().Database) + "\".");
    }
    // Named as the reader names its columns, so that a column's type is found under the name the
    // rows come with (a nested "address.zip" is the column "zip").
    TFields& fields = query.Fields();
    std::vector<std::string> names;
    for (size_t i = 0; i < fields.Count(); ++i) names.push_back(fields[i].FieldName());
    for (const TMongoReader::TColumnOfField& c : TMongoReader::ColumnsOfFields(names, IncludeMongoID)) {
        p.FieldNames.Add(c.Column);
        p.SelectedFieldNames.Add(c.Column);
        p.FieldTypes[c.Column] = fields[c.Field].DataType();
    }
}

}  // namespace quorlix
