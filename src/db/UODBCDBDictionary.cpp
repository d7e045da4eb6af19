#include "db/UODBCDBDictionary.h"
