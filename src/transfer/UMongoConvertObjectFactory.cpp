#include "transfer/UMongoConvertObjectFactory.h"

namespace quorlix {

TMongoConvertObjectFactory* gMongoConvertObjectFactory = nullptr;

}  // namespace quorlix
