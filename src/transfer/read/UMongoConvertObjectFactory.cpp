#include "transfer/read/UMongoConvertObjectFactory.h"

#include "db/factory/UMongoObjectFactory.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/read/UMongoReader.h"

namespace quorlix {

TMongoConvertObjectFactory* gMongoConvertObjectFactory = nullptr;

std::unique_ptr<TMongoReader> TMongoConvertObjectFactory::NewMongoReader() {
    // The MongoDB object set owns the source connection for the whole run; it stands in when the
    // start-up did not hand the connection over.
    if (!Connection && gMongoObjectFactory) Connection = &gMongoObjectFactory->GetConnection();
    if (!Connection) throw Exception("TMongoConvertObjectFactory.NewMongoReader: no MongoDB connection");
    auto reader = std::make_unique<TMongoReader>();
    reader->SetConnection(Connection);
    return reader;
}

}  // namespace quorlix
