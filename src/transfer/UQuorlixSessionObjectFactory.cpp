/*
 * Defines the global session object factory pointer, which starts null.
 */
#include "transfer/UQuorlixSessionObjectFactory.h"

namespace quorlix {

TQuorlixSessionObjectFactory* gSessionObjectFactory = nullptr;

}  // namespace quorlix
