#pragma once
// Redshift: PostgreSQL's texts (the class of its own that the kind tables name), with its own
// row (literals that read backslash escapes, column changes) and number columns that take no
// non-finite literal.
#include "db/dialect/UPostgresDBHelper.h"

namespace quorlix {

class TRedshiftDBHelper : public TPostgresDBHelper {
public:
    TRedshiftDBHelper() : TPostgresDBHelper(TDBKind::dkRedshift) {}

    // None: a row with NaN or an infinity in a number column fails, naming the value.
    std::string GetNonFiniteLiteral(const std::string& word) const override;
};

}  // namespace quorlix
