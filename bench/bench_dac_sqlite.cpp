// SQLite: our prepared query, array execution and loader next to the raw sqlite3 loop.
#include <sqlite3.h>

#include <filesystem>

#include "DacBench.h"

using namespace quorlix;
using namespace quorlix::bench;

int main() {
    // Any file left from an earlier run is removed, so each run starts from an empty database that
    // ForceCreateDatabase lets conn create.
    std::string file = (std::filesystem::temp_directory_path() / "qx_bench_dac.db").string();
    std::filesystem::remove(file);
    TUniConnection conn;
    conn.ProviderName = "SQLite";
    conn.Database = file;
    conn.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    conn.Connect();
    const std::string table = "bench_rows";
    const std::string create =
        "create table " + table +
        " (id integer, a bigint, b bigint, c bigint, f double, g double, s1 varchar(60), "
        "s2 varchar(60), s3 varchar(60), s4 varchar(60))";
    sqlite3* db = nullptr;
    // A second, separate handle on the same file is used only by the raw loops.
    sqlite3_open(file.c_str(), &db);
    auto rawInsert = [&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        // A length of -1 reads the SQL up to its terminating NUL; the table name is written out
        // here and has to match table.
        sqlite3_prepare_v2(db, "insert into bench_rows values (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (int i = 0; i < kRows; ++i) {
            sqlite3_bind_int(st, 1, i);
            for (int c = 0; c < 3; ++c) sqlite3_bind_int64(st, 2 + c, IntValue(i, c));
            for (int c = 0; c < 2; ++c) sqlite3_bind_double(st, 5 + c, FloatValue(i, c));
            for (int c = 0; c < 4; ++c) {
                std::string s = TextValue(i, c);
                // SQLITE_TRANSIENT makes SQLite copy the text. This is needed because s is
                // destroyed at the end of each iteration, before sqlite3_step runs.
                sqlite3_bind_text(st, 7 + c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            // Reset lets the same statement be stepped again for the next row; the bindings stay
            // until they are overwritten.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };
    auto rawRead = [&] {
        int64_t sum = 0;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select id, a, b, c, f, g, s1, s2, s3, s4 from bench_rows", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 6; ++c) sum += sqlite3_column_type(st, c) != SQLITE_NULL ? 1 : 0;
            for (int c = 6; c < 10; ++c) {
                // The text is fetched first, so that sqlite3_column_bytes gives the size of the
                // UTF-8 text form.
                sqlite3_column_text(st, c);
                sum += sqlite3_column_bytes(st, c);
            }
        }
        sqlite3_finalize(st);
        return sum;
    };
    // rawInsert is passed in both raw loader slots, and the label names it.
    Run(conn, create, table, rawInsert, rawInsert, "prepared insert loop", rawRead);
    sqlite3_close(db);
    conn.Disconnect();
    std::filesystem::remove(file);
}
