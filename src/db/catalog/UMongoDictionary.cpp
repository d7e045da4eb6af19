/*
 * Lists MongoDB databases and collections through the connection it was given. The listing calls
 * throw EDatabaseError when no connection is set, while GetCurrentDatabase returns an empty name
 * instead.
 */
#include "db/catalog/UMongoDictionary.h"

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

namespace {
TUniConnection& Checked(TUniConnection* connection) {
    if (!connection) throw EDatabaseError("Connection is not defined");
    return *connection;
}
}  // namespace

std::unique_ptr<TStringList> TMongoDictionary::GetDatabaseNames() {
    auto names = std::make_unique<TStringList>();
    Checked(Connection).GetDatabaseNames(*names);
    return names;
}

std::string TMongoDictionary::GetCurrentDatabase() const {
    return Connection ? Connection->Database : std::string();
}

std::unique_ptr<TStringList> TMongoDictionary::GetCollectionNames() {
    auto names = std::make_unique<TStringList>();
    TUniMetaData md(&Checked(Connection));
    md.MetaDataKind = "Tables";
    // Collections are read as Tables metadata restricted to the connection's current database.
    // Checked has already ensured the connection exists.
    md.Restrictions.SetValue("TABLE_SCHEMA", Connection->Database);
    md.Open();
    for (; !md.Eof(); md.Next()) names->Add(md.FieldByName("TABLE_NAME").AsString());
    md.Close();
    names->Sort();
    return names;
}

}  // namespace quorlix
