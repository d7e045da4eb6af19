#include "transfer/read/UMongoTableStruct.h"

#include "db/factory/UMongoObjectFactory.h"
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
    FillFromColumns(TStringList(), {});  // a failed read leaves no columns
    // The reader itself, so that the columns are named, kept and typed as the rows come: it reads
    // the documents its columns come from and no row more.
    TMongoReader reader;
    reader.SetConnection(&MongoFactory->GetConnection());
    reader.SetCommand(command);
    reader.UseComplexData = ComplexAsString;
    reader.IncludeMongoID = IncludeMongoID;
    reader.OpenFirst(1);
    reader.Close();
    FillFromColumns(reader.GetColumnNames(), reader.GetColumnTypes());
}

void TMongoTableStruct::FillFromColumns(const TStringList& names, const std::vector<TFieldType>& types) {
    TFieldProperties& p = FieldProperties();
    p.FieldNames.Clear();
    p.SelectedFieldNames.Clear();
    p.FieldTypes.clear();
    for (size_t i = 0; i < names.Count(); ++i) {
        p.FieldNames.Add(names[i]);
        p.SelectedFieldNames.Add(names[i]);
        if (i < types.size()) p.FieldTypes[names[i]] = types[i];
    }
}

}  // namespace quorlix
