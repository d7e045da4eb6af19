#pragma once
// Redshift: PostgreSQL's texts (the class of its own that the kind tables name), with its own
// row (literals that read backslash escapes, column changes, number columns that take no
// non-finite literal).
#include "db/dialect/UPostgresDBHelper.h"

namespace quorlix {

class TRedshiftDBHelper : public TPostgresDBHelper {
public:
    TRedshiftDBHelper() : TPostgresDBHelper(TDBKind::dkRedshift) {}
};

}  // namespace quorlix
