// PostgreSQL: our prepared query, array execution and loader next to raw libpq (prepared loop, COPY,
// single-row read loop, and COPY in the array execution's 1000-row units).
#include <libpq-fe.h>

#include "DacBench.h"

using namespace quorlix;
using namespace quorlix::bench;

int main() {
    // When the host variable is empty the program prints a note and exits with 0, so it can run
    // where no PostgreSQL server is set up; only the host variable is checked here.
    if (Env("QX_TEST_PG_HOST").empty()) {
        std::printf("QX_TEST_PG_* not set: nothing to measure\n");
        return 0;
    }
    TUniConnection conn;
    conn.ProviderName = "PostgreSQL";
    conn.Server = Env("QX_TEST_PG_HOST");
    // std::atoi yields 0 for an empty or non-numeric port variable.
    conn.Port = std::atoi(Env("QX_TEST_PG_PORT").c_str());
    conn.Database = Env("QX_TEST_PG_DATABASE");
    conn.Username = Env("QX_TEST_PG_USER");
    conn.Password = Env("QX_TEST_PG_PASSWORD");
    conn.Connect();
    // The libpq session is built from the same server, port, database and credentials as conn, so
    // the raw loops and the library work on the same database.
    std::string info = "host=" + conn.Server + " port=" + std::to_string(conn.Port) +
                       " dbname=" + conn.Database + " user=" + conn.Username + " password=" + conn.Password;
    PGconn* pg = PQconnectdb(info.c_str());
    const std::string table = "qx_bench_rows";
    const std::string create =
        "create table " + table +
        " (id integer, a bigint, b bigint, c bigint, f double precision, g double precision, "
        "s1 varchar(60), s2 varchar(60), s3 varchar(60), s4 varchar(60))";
    // Fills the ten column texts of row i in the column order of the create statement: id, three
    // bigints, two doubles formatted through TDBValue::Float(...).AsString(), four texts. The
    // prepared insert and COPY both take these texts, so both sides send the same data.
    auto values = [](int i, std::string(&texts)[10]) {
        texts[0] = std::to_string(i);
        for (int c = 0; c < 3; ++c) texts[1 + c] = std::to_string(IntValue(i, c));
        for (int c = 0; c < 2; ++c) texts[4 + c] = TDBValue::Float(FloatValue(i, c)).AsString();
        for (int c = 0; c < 4; ++c) texts[6 + c] = TextValue(i, c);
    };
    auto rawInsert = [&] {
        PQclear(PQexec(pg, "BEGIN"));
        // The statement is prepared on the server with ten parameters; the nullptr type array lets
        // the server infer each parameter type from the insert.
        PQclear(PQprepare(pg, "raw_ins",
                          ("insert into " + table + " values ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10)").c_str(), 10,
                          nullptr));
        std::string texts[10];
        const char* v[10];
        for (int i = 0; i < kRows; ++i) {
            values(i, texts);
            // The pointers point into texts, which values overwrites for each row, so they are
            // taken again on every pass.
            for (int c = 0; c < 10; ++c) v[c] = texts[c].c_str();
            // Null lengths and formats send every parameter as text, and result format 0 asks for
            // a text result.
            PQclear(PQexecPrepared(pg, "raw_ins", 10, v, nullptr, nullptr, 0));
        }
        // Dropping the prepared name lets a later call of rawInsert prepare "raw_ins" again,
        // because PostgreSQL rejects a second PREPARE under a name that already exists.
        PQclear(PQexec(pg, "DEALLOCATE raw_ins"));
        PQclear(PQexec(pg, "COMMIT"));
    };
    // COPY of rows [from, to) as one stream, each row written as it is built.
    auto copyRows = [&](int from, int to) {
        // COPY's default text format expects tab-separated fields and one row per line, which the
        // loop below builds.
        PQclear(PQexec(pg, ("COPY " + table + " FROM STDIN").c_str()));
        std::string buf, texts[10];
        for (int i = from; i < to; ++i) {
            values(i, texts);
            for (int c = 0; c < 10; ++c) {
                if (c) buf.push_back('\t');
                buf += texts[c];
            }
            buf.push_back('\n');
            // Data is sent whenever the buffer passes 1 << 18 = 262144 bytes, so memory stays
            // bounded whatever the row count.
            if (buf.size() > (1 << 18)) {
                PQputCopyData(pg, buf.data(), static_cast<int>(buf.size()));
                buf.clear();
            }
        }
        PQputCopyData(pg, buf.data(), static_cast<int>(buf.size()));
        // The remaining bytes are sent, a null error message ends COPY normally, and the loop
        // drains every result so the connection can take the next command.
        PQputCopyEnd(pg, nullptr);
        while (PGresult* r = PQgetResult(pg)) PQclear(r);
    };
    auto rawCopy = [&] { copyRows(0, kRows); };
    // One COPY per array-execution unit of kBatch rows, in one transaction as our array run is.
    auto rawUnitCopy = [&] {
        PQclear(PQexec(pg, "BEGIN"));
        // The last unit is cut by std::min; with 2500 rows and units of 1000 the ranges would be
        // [0,1000), [1000,2000) and [2000,2500).
        for (int start = 0; start < kRows; start += kBatch) copyRows(start, std::min(kRows, start + kBatch));
        PQclear(PQexec(pg, "COMMIT"));
    };
    auto rawRead = [&] {
        int64_t sum = 0;
        PQsendQuery(pg, ("select id, a, b, c, f, g, s1, s2, s3, s4 from " + table).c_str());
        // Single-row mode has to be set right after PQsendQuery. Each row then arrives as its own
        // PGRES_SINGLE_TUPLE result, and the final zero-row result fails the status check.
        PQsetSingleRowMode(pg);
        while (PGresult* r = PQgetResult(pg)) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                // Each value is touched: the six numeric columns add 1 when not null, and the four
                // texts add their length.
                for (int c = 0; c < 6; ++c) sum += PQgetisnull(r, 0, c) ? 0 : 1;
                for (int c = 6; c < 10; ++c) sum += PQgetlength(r, 0, c);
            }
            PQclear(r);
        }
        return sum;
    };
    Run(conn, create, table, rawInsert, rawCopy, "COPY", rawRead, rawUnitCopy, "COPY per 1000-row unit");
    PQfinish(pg);
}
