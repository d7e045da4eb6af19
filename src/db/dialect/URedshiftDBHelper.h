#pragma once
// Redshift: PostgreSQL's texts (the class of its own that the kind tables name), but literals
// that read backslash escapes and number columns that take no non-finite literal.
#include "db/dialect/UPostgresDBHelper.h"

namespace quorlix {

class TRedshiftDBHelper : public TPostgresDBHelper {
public:
    std::string ClassName() const override { return "TRedshiftDBHelper"; }

    // Redshift reads backslash escapes in literals: backslashes are doubled as well as quotes.
    bool BackslashEscapes() const override { return true; }
    // None: a row with NaN or an infinity in a number column fails, naming the value.
    std::string GetNonFiniteLiteral(const std::string& word) const override;
    // A column's default and not-null flag are fixed once the table exists.
    bool SupportsAlterColumnDefault() const override { return false; }
    bool SupportsAlterColumnNullable() const override { return false; }
    // A column's type (a longer varchar) cannot change inside a transaction block.
    bool StructChangesInTransaction() const override { return false; }
};

}  // namespace quorlix
