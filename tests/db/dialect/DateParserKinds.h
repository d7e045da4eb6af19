#pragma once
// The date format parser of a database type name, as the transfer's convert factory chooses it.
#include <memory>
#include <string>

#include "db/dialect/UAccessDateFormatParser.h"
#include "db/dialect/UDB2DateFormatParser.h"
#include "db/dialect/UDBFDateFormatParser.h"
#include "db/dialect/UInterbaseDateFormatParser.h"
#include "db/dialect/UMsSqlDateFormatParser.h"
#include "db/dialect/UMysqlDateFormatParser.h"
#include "db/dialect/UODBCDateFormatParser.h"
#include "db/dialect/UOracleDateFormatParser.h"
#include "db/dialect/UPostgresDateFormatParser.h"
#include "db/dialect/URedshiftDateFormatParser.h"
#include "db/dialect/USqliteDateFormatParser.h"

namespace quorlix::test {

// English designators and month names, so that results do not depend on the machine's locale.
inline TDateLocaleTranslator EnglishLocale() {
    return TDateLocaleTranslator(
        {"AM", "PM"}, {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
}

inline std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& dbType) {
    std::unique_ptr<TDateFormatParser> p;
    if (dbType == "Access")
        p = std::make_unique<TAccessDateFormatParser>();
    else if (dbType == "DB2")
        p = std::make_unique<TDB2DateFormatParser>();
    else if (dbType == "DBF")
        p = std::make_unique<TDBFDateFormatParser>();
    else if (dbType == "MySQL")
        p = std::make_unique<TMysqlDateFormatParser>();
    else if (dbType == "Oracle")
        p = std::make_unique<TOracleDateFormatParser>();
    else if (dbType == "PostgreSQL")
        p = std::make_unique<TPostgresDateFormatParser>();
    else if (dbType == "SQL Server")
        p = std::make_unique<TMsSqlDateFormatParser>();
    else if (dbType == "SQLite")
        p = std::make_unique<TSqliteDateFormatParser>();
    else if (dbType == "Redshift")
        p = std::make_unique<TRedshiftDateFormatParser>();
    else if (dbType == "InterBase")
        p = std::make_unique<TInterbaseDateFormatParser>();
    else if (dbType == "ODBC")
        p = std::make_unique<TODBCDateFormatParser>();
    else
        p = std::make_unique<TDateFormatParser>();
    p->LocaleTranslator = EnglishLocale();
    return p;
}

}  // namespace quorlix::test
