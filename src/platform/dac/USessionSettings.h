#pragma once
// The session settings that the program's statements assume, per kind whose server reads them
// from the session: every connection of the kind sets them at its start, whatever the server, the
// database or the user sets by default, and an SQL script for the kind begins with them
// (TDBHelper::GetScriptSessionSql), so that the kind's own client reads the script's literals as
// the program's connection reads its statements. The character set of a connection is given at
// its connect (MYSQL_SET_CHARSET_NAME, libpq's client_encoding), that of a script by its encoding.
//
// They hold for every use of a connection, so the SQL window and the data viewers work in them
// too. The ODBC provider runs the same statements on a data source of a PostgreSQL or MariaDB
// server, after the driver's own settings (SessionStatementsOfDbms). The PostgreSQL provider also
// sets what its own readers assume (bytea_output, extra_float_digits: kPgReadSessionSql, in
// PinSession).
#include <string_view>

namespace quorlix {

// MySQL and MariaDB, one statement each (the connection's MYSQL_INIT_COMMAND lines, which the
// client runs again after a reconnect).
// - time_zone: a date-time text (every date-time the program writes, in UTC) is that instant in
//   a TIMESTAMP column, and a TIMESTAMP reads as its UTC wall time; an offset needs no time zone
//   tables on the server.
// - sql_mode: a literal reads backslash escapes (no NO_BACKSLASH_ESCAPES: the literals double
//   backslashes and LOAD DATA escapes with them), a double quote begins a text (no ANSI_QUOTES:
//   names are quoted with backticks), and a value a column cannot hold is refused, in a table of
//   any engine, rather than cut, clipped or stored as a zero date.
inline constexpr std::string_view kMysqlSessionSql[] = {
    "set time_zone = '+00:00'",
    "set sql_mode = 'STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
    "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'",
};

// PostgreSQL.
// - timezone: as MySQL's time_zone, for timestamptz.
// - standard_conforming_strings: a backslash in a literal is a character of its own (the
//   literals double quotes only).
// - datestyle: dates print year first, and a text of day and month as numbers reads month first
//   whatever the server's default (the program itself hands on no such text whose order is in
//   doubt).
inline constexpr std::string_view kPostgresSessionSql[] = {
    "set timezone to 'UTC'",
    "set standard_conforming_strings to on",
    "set datestyle to 'ISO, MDY'",
};

// Redshift reads backslash escapes in every literal, which its dialect writes; the zone and the
// date style are PostgreSQL's.
inline constexpr std::string_view kRedshiftSessionSql[] = {
    "set timezone to 'UTC'",
    "set datestyle to 'ISO, MDY'",
};

}  // namespace quorlix
