#include "db/catalog/UODBCDBDictionary.h"
