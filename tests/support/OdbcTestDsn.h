#pragma once
// The ODBC drivers of the tests, registered without touching /etc: an odbcinst.ini and an odbc.ini
// in a temp folder that ODBCSYSINI and ODBCINI point at for the whole test process. Data sources:
//   qx_pg      PostgreSQL Unicode driver, the QX_TEST_PG_* server
//   qx_maria   MariaDB driver, the QX_TEST_MYSQL_* server
//   qx_maria_ansi  the same, reading double quotes as name quotes (sql_mode ANSI_QUOTES)
//   qx_sqlite  SQLite 3 driver, a file in the temp folder
//   qx_pg_default, qx_maria_default  the two servers' drivers with nothing set but the server, its
//              port and database: what a user's data source gives when its drivers' defaults stay
//              (PostgreSQL's Booleans as texts, varchar without a length as 255 characters, numeric
//              without precision as 28,6; MariaDB's double quotes as texts)
//   qx_pg_zoned, qx_maria_zoned  the same with sessions that start in the zone UTC-3:30 (the
//              data source sets it at connect, as a server in that zone would)
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QxTestEnv.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix::test {

// The folder of the driver libraries of this machine's architecture.
inline std::string OdbcDriverFile(const std::string& file) {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                            "/usr/lib/i386-linux-gnu/odbc/", "/usr/lib/odbc/", "/usr/lib64/"}) {
        std::string p = std::string(dir) + file;
        if (std::filesystem::exists(p)) return p;
    }
    return file;
}

// Writes the two files once and points the driver manager at them; returns their folder.
inline const TTempDir& OdbcTestConfig() {
    static TTempDir dir;
    static bool written = [] {
        WriteWholeFile(dir.File("odbcinst.ini"),
                       "[QxPostgreSQL]\nDriver=" + OdbcDriverFile("psqlodbcw.so") +
                           "\n\n[QxMariaDB]\nDriver=" + OdbcDriverFile("libmaodbc.so") +
                           "\n\n[QxSQLite3]\nDriver=" + OdbcDriverFile("libsqlite3odbc.so") +
                           "\n\n[QxFreeTDS]\nDriver=" + OdbcDriverFile("libtdsodbc.so") +
                           "\n\n[QxMDBTools]\nDriver=" + OdbcDriverFile("libmdbodbc.so") + "\n");
        // Booleans as SQL_BIT and bytea as long binary, so the types read as the other kinds'.
        WriteWholeFile(
            dir.File("odbc.ini"),
            "[qx_pg]\nDriver=QxPostgreSQL\nServername=" + ServiceVar("PG", "HOST") +
                "\nPort=" + ServiceVar("PG", "PORT") + "\nDatabase=" + ServiceVar("PG", "DATABASE") +
                "\nBoolsAsChar=0\nByteaAsLongVarBinary=1\n\n"
                "[qx_maria]\nDriver=QxMariaDB\nServer=" +
                ServiceVar("MYSQL", "HOST") + "\nPort=" + ServiceVar("MYSQL", "PORT") +
                "\nDatabase=" + ServiceVar("MYSQL", "DATABASE") +
                "\nCharset=utf8mb4\n\n"
                "[qx_maria_ansi]\nDriver=QxMariaDB\nServer=" +
                ServiceVar("MYSQL", "HOST") + "\nPort=" + ServiceVar("MYSQL", "PORT") +
                "\nDatabase=" + ServiceVar("MYSQL", "DATABASE") +
                "\nCharset=utf8mb4\nInitStmt=set session sql_mode = "
                "concat(@@session.sql_mode, ',ANSI_QUOTES')\n\n"
                "[qx_sqlite]\nDriver=QxSQLite3\nDatabase=" +
                dir.File("suite.db") +
                "\n\n"
                "[qx_pg_default]\nDriver=QxPostgreSQL\nServername=" +
                ServiceVar("PG", "HOST") + "\nPort=" + ServiceVar("PG", "PORT") +
                "\nDatabase=" + ServiceVar("PG", "DATABASE") +
                "\n\n"
                "[qx_maria_default]\nDriver=QxMariaDB\nServer=" +
                ServiceVar("MYSQL", "HOST") + "\nPort=" + ServiceVar("MYSQL", "PORT") +
                "\nDatabase=" + ServiceVar("MYSQL", "DATABASE") +
                "\n\n"
                "[qx_pg_zoned]\nDriver=QxPostgreSQL\nServername=" +
                ServiceVar("PG", "HOST") + "\nPort=" + ServiceVar("PG", "PORT") +
                "\nDatabase=" + ServiceVar("PG", "DATABASE") +
                "\nConnSettings=SET TIME ZONE 'America/St_Johns'\n\n"
                "[qx_maria_zoned]\nDriver=QxMariaDB\nServer=" +
                ServiceVar("MYSQL", "HOST") + "\nPort=" + ServiceVar("MYSQL", "PORT") +
                "\nDatabase=" + ServiceVar("MYSQL", "DATABASE") + "\nInitStmt=SET time_zone = '-03:30'\n");
        setenv("ODBCSYSINI", dir.Path().c_str(), 1);
        setenv("ODBCINI", dir.File("odbc.ini").c_str(), 1);
        return true;
    }();
    (void)written;
    return dir;
}

inline void ConfigureOdbc(TUniConnection& c, const std::string& dsn, const std::string& service) {
    OdbcTestConfig();
    c.ProviderName = "ODBC";
    c.Server = dsn;
    c.Username = service.empty() ? std::string() : ServiceVar(service, "USER");
    c.Password = service.empty() ? std::string() : ServiceVar(service, "PASSWORD");
}

}  // namespace quorlix::test
