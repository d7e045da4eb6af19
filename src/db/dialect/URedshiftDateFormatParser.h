#pragma once
// Redshift: the PostgreSQL formats, values and expressions in every operation.
#include "db/dialect/UPostgresDateFormatParser.h"

namespace quorlix {

class TRedshiftDateFormatParser : public TPostgresDateFormatParser {};

}  // namespace quorlix
