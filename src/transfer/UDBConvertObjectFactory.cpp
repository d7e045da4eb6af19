#include "transfer/UDBConvertObjectFactory.h"

namespace quorlix {

TDBConvertObjectFactory* gDBConvertObjectFactory = nullptr;

}  // namespace quorlix
