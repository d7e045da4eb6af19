/*
 * Builds a new MongoDB reader bound to the factory's Connection for each call, owned by the
 * caller; raises an Exception when no connection is set.
 */
#include "transfer/UMongoConvertObjectFactory.h"

#include "platform/rtl/USysUtils.h"
#include "transfer/UMongoReader.h"

namespace quorlix {

TMongoConvertObjectFactory* gMongoConvertObjectFactory = nullptr;

std::unique_ptr<TMongoReader> TMongoConvertObjectFactory::NewMongoReader() {
    if (!Connection) throw Exception("TMongoConvertObjectFactory.NewMongoReader: no MongoDB connection");
    auto reader = std::make_unique<TMongoReader>();
    reader->SetConnection(Connection);
    return reader;
}

}  // namespace quorlix
