#pragma once
// The answers by which a server says that a value was not stored as it was sent (cut, rounded,
// clipped to its range, replaced by a default or by NULL, or the row not stored at all) while the
// statement itself succeeded: a warning or note of a MySQL or MariaDB server (its error number,
// which the MySQL provider reads with SHOW WARNINGS and which the ODBC drivers of those servers
// pass on as the native code of a diagnostic), and the SQLSTATEs of the ODBC standard that a
// driver's SQL_SUCCESS_WITH_INFO carries for a value. A writer's statement fails on them
// (TExecOptions::RefuseValueWarnings). Other warnings (a deprecated syntax, a notice of the
// server) are no statement about a value and are left alone.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace quorlix {

// clang-format off
inline constexpr int kMysqlValueWarnings[] = {
    1048,  // Column cannot be null (outside strict mode: its implicit default stored)
    1216,  // A foreign key constraint fails (a row skipped; the older number)
    1062,  // Duplicate entry (a row skipped)
    1261,  // Row doesn't contain data for all columns
    1262,  // Row was truncated; it contained more data than there were input columns
    1263,  // Column set to default value; NULL supplied to NOT NULL column
    1264,  // Out of range value
    1265,  // Data truncated
    1292,  // Truncated incorrect value, incorrect date-time value
    1299,  // Invalid TIMESTAMP value
    1300,  // Invalid character string
    1301,  // Result larger than max_allowed_packet (NULL stored)
    1364,  // Field doesn't have a default value
    1365,  // Division by 0
    1366,  // Incorrect value for column
    1367,  // Illegal value found during parsing
    1406,  // Data too long for column
    1411,  // Incorrect value for function (NULL stored)
    1441,  // Date-time function: field overflow
    1451,  // A row referenced by a foreign key (a row skipped)
    1452,  // A foreign key constraint fails (a row skipped)
    1525,  // Incorrect value
    1586,  // Duplicate entry for key (a row skipped)
    1916,  // Got overflow when converting
    1918,  // Encountered illegal value when converting
    1977,  // Cannot convert character
    3819,  // Check constraint is violated (MySQL; a row skipped)
    4025,  // CONSTRAINT failed (MariaDB; a row skipped)
};

inline constexpr std::string_view kCliValueStates[] = {
    "01004",  // String data, right truncated
    "01S07",  // Fractional truncation
    "22001",  // String data, right truncation
    "22002",  // Indicator variable required but not supplied
    "22003",  // Numeric value out of range
    "22007",  // Invalid date-time format
    "22008",  // Date-time field overflow
    "22012",  // Division by zero
    "22018",  // A character value that no cast to the column's type reads
};
// clang-format on

constexpr bool IsMysqlValueWarning(int code) {
    return std::find(std::begin(kMysqlValueWarnings), std::end(kMysqlValueWarnings), code) !=
           std::end(kMysqlValueWarnings);
}

constexpr bool IsCliValueState(std::string_view sqlState) {
    return std::find(std::begin(kCliValueStates), std::end(kCliValueStates), sqlState) !=
           std::end(kCliValueStates);
}

// The row a MySQL or MariaDB message names ("... at row 3"), counted from 0 within its statement
// (a multi-row insert, an array, a load); -1 when it names none.
inline int64_t RowOfMysqlMessage(const std::string& msg) {
    size_t p = msg.rfind("at row ");
    if (p == std::string::npos) p = msg.rfind("row ");
    if (p == std::string::npos) return -1;
    const size_t d = msg.find_first_of("0123456789", p);
    if (d == std::string::npos) return -1;
    int64_t row = 0;
    for (size_t i = d; i < msg.size() && msg[i] >= '0' && msg[i] <= '9' && row < INT64_MAX / 10; ++i)
        row = row * 10 + (msg[i] - '0');
    return row - 1;
}

}  // namespace quorlix
