#pragma once
// ODBC data sources: SQL-standard double-quoted names, no upsert.
#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TODBCDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TODBCDBHelper"; }

    bool HasStringToDateFunction() const override { return false; }
    // The Boolean as the text '1' or '0', which PostgreSQL, MariaDB, SQLite and SQL Server all
    // cast to their Boolean or bit columns (a number is no Boolean to PostgreSQL, TRUE no bit to
    // SQL Server).
    std::string GetBooleanLiteral(bool value) const override { return value ? "'1'" : "'0'"; }
    // Statements go to the driver as C strings (a NUL would end them), and no form of the
    // character is known to every server behind a driver.
    std::string_view NulInLiteral() const override { return std::string_view(); }
    // False for a data source of a PostgreSQL server (whose texts hold none); true for the others
    // and without a connection.
    bool TextsHoldNul(TUniConnection* connection) const override;
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    bool SupportsAlterTable() const override { return false; }
    bool SupportsTableDesign() const override { return false; }
};

}  // namespace quorlix
