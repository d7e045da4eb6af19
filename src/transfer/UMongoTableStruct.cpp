/*
 * Describes the columns of a MongoDB command's result by opening the command as a query on the
 * connection of the Mongo object factory given to SetFactory, which also sets the database type to
 * "MongoDB". The field lists are cleared before the command runs. Unlike the database table
 * structure, a failing command is not caught here: its exception reaches the caller and the lists
 * stay empty.
 */
#include "transfer/UMongoTableStruct.h"

#include "db/UMongoObjectFactory.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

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
    query.SetSQL(command);
    query.Open();
    TFields& fields = query.Fields();
    for (size_t i = 0; i < fields.Count(); ++i) {
        const TField& field = fields[i];
        p.FieldNames.Add(field.FieldName());
        p.SelectedFieldNames.Add(field.FieldName());
        // A repeated field name keeps the last type in the map, while both name lists keep both
        // entries.
        p.FieldTypes[field.FieldName()] = field.DataType();
    }
}

}  // namespace quorlix
