/*
 * Defines the global MongoDB object-factory pointer, which starts out null.
 */
#include "db/UMongoObjectFactory.h"

namespace quorlix {

TMongoObjectFactory* gMongoObjectFactory = nullptr;

}  // namespace quorlix
