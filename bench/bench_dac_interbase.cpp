// Firebird: our prepared query, array execution and loader next to the raw isc_* loop (a prepared
// insert in one transaction is also the raw bulk path) and the raw fetch loop.
#include <ibase.h>

#include <cstring>
#include <vector>

#include "DacBench.h"

using namespace quorlix;
using namespace quorlix::bench;

int main() {
    // Without the Firebird server variables the benchmark prints why and exits with 0, so a run
    // without that server does not count as a failure.
    if (Env("QX_TEST_FB_HOST").empty()) {
        std::printf("QX_TEST_FB_* not set: nothing to measure\n");
        return 0;
    }
    TUniConnection conn;
    conn.ProviderName = "InterBase";
    conn.Server = Env("QX_TEST_FB_HOST");
    conn.Port = std::atoi(Env("QX_TEST_FB_PORT").c_str());
    // QX_TEST_FB_DATABASE wins when set; otherwise a fixed file name in QX_TEST_FB_DBDIR is used,
    // and ForceCreateDatabase lets the connection create it.
    conn.Database = !Env("QX_TEST_FB_DATABASE").empty() ? Env("QX_TEST_FB_DATABASE")
                                                        : Env("QX_TEST_FB_DBDIR") + "/qx_bench_dac.fdb";
    conn.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    conn.Username = Env("QX_TEST_FB_USER");
    conn.Password = Env("QX_TEST_FB_PASSWORD");
    conn.Connect();
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    // The raw attachment opens the same database as conn, as "server/port:database", for example
    // Server "h", Port 3050 and Database "/d/x.fdb" give "h/3050:/d/x.fdb".
    std::string path = conn.Server + "/" + std::to_string(conn.Port) + ":" + conn.Database;
    // The parameter buffer is a version byte followed by entries of tag, one length byte and the
    // value bytes, so each value must stay under 256 bytes.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    for (auto [tag, v] : {std::pair<char, std::string>{isc_dpb_user_name, conn.Username},
                          {isc_dpb_password, conn.Password},
                          {isc_dpb_lc_ctype, "UTF8"}}) {
        dpb.push_back(tag);
        dpb.push_back(static_cast<char>(v.size()));
        dpb += v;
    }
    isc_attach_database(st, 0, path.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    const std::string table = "qx_bench_rows";
    const std::string create =
        "create table " + table +
        " (id integer, a bigint, b bigint, c bigint, f double precision, g double precision, "
        "s1 varchar(60), s2 varchar(60), s3 varchar(60), s4 varchar(60))";
    // Both raw loops use this transaction: write access, read committed with record versions,
    // waiting on lock conflicts.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    // Passed to Run as both the prepared loop and the bulk path, since a prepared insert in one
    // transaction is Firebird's raw bulk path.
    auto rawInsert = [&] {
        isc_tr_handle tr = 0;
        isc_start_transaction(st, &tr, 1, &db, sizeof tpb, tpb);
        isc_stmt_handle stmt = 0;
        isc_dsql_allocate_statement(st, &db, &stmt);
        std::string sql = "insert into " + table + " values (?,?,?,?,?,?,?,?,?,?)";
        // Dialect 3; no output descriptor, as an insert returns no columns.
        isc_dsql_prepare(st, &tr, &stmt, 0, sql.c_str(), 3, nullptr);
        std::vector<char> mem(XSQLDA_LENGTH(10));
        XSQLDA* in = reinterpret_cast<XSQLDA*>(mem.data());
        in->version = SQLDA_VERSION1;
        in->sqln = 10;
        // Fills the types and lengths of the ten parameters; only the data and null pointers are
        // set by hand afterwards.
        isc_dsql_describe_bind(st, &stmt, 1, in);
        ISC_LONG id;
        ISC_INT64 ints[3];
        double dbl[2];
        char texts[4][64];
        short nulls[10] = {};
        for (int k = 0; k < 10; ++k) in->sqlvar[k].sqlind = &nulls[k];
        in->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
        for (int c = 0; c < 3; ++c) in->sqlvar[1 + c].sqldata = reinterpret_cast<char*>(&ints[c]);
        for (int c = 0; c < 2; ++c) in->sqlvar[4 + c].sqldata = reinterpret_cast<char*>(&dbl[c]);
        // Each text buffer holds a two-byte length followed by the bytes; the longest value,
        // "value-199999" plus 18 'x', is 30 bytes, well inside 64.
        for (int c = 0; c < 4; ++c) in->sqlvar[6 + c].sqldata = texts[c];
        for (int i = 0; i < kRows; ++i) {
            id = i;
            for (int c = 0; c < 3; ++c) ints[c] = IntValue(i, c);
            for (int c = 0; c < 2; ++c) dbl[c] = FloatValue(i, c);
            for (int c = 0; c < 4; ++c) {
                std::string s = TextValue(i, c);
                short len = static_cast<short>(s.size());
                std::memcpy(texts[c], &len, 2);
                std::memcpy(texts[c] + 2, s.data(), s.size());
            }
            isc_dsql_execute(st, &tr, &stmt, 1, in);
        }
        isc_dsql_free_statement(st, &stmt, DSQL_drop);
        isc_commit_transaction(st, &tr);
    };
    auto rawRead = [&] {
        int64_t sum = 0;
        isc_tr_handle tr = 0;
        isc_start_transaction(st, &tr, 1, &db, sizeof tpb, tpb);
        isc_stmt_handle stmt = 0;
        isc_dsql_allocate_statement(st, &db, &stmt);
        std::vector<char> mem(XSQLDA_LENGTH(10));
        XSQLDA* out = reinterpret_cast<XSQLDA*>(mem.data());
        out->version = SQLDA_VERSION1;
        out->sqln = 10;
        std::string sql = "select id, a, b, c, f, g, s1, s2, s3, s4 from " + table;
        // The output descriptor receives the types and lengths of the ten selected columns, which
        // size the buffers below.
        isc_dsql_prepare(st, &tr, &stmt, 0, sql.c_str(), 3, out);
        std::vector<std::vector<char>> bufs(10);
        short ind[10];
        for (int k = 0; k < 10; ++k) {
            // The two extra bytes hold the length prefix of the varchar columns.
            bufs[k].resize(static_cast<size_t>(out->sqlvar[k].sqllen) + 2);
            out->sqlvar[k].sqldata = bufs[k].data();
            out->sqlvar[k].sqlind = &ind[k];
        }
        isc_dsql_execute(st, &tr, &stmt, 1, nullptr);
        // Fetch returns 0 for each row and nonzero at the end or on error, so either stops the
        // loop.
        while (isc_dsql_fetch(st, &stmt, 1, out) == 0) {
            // One per non-null numeric column plus each text's length, the same sum OursRead
            // makes, so Run can compare the checksums.
            for (int c = 0; c < 6; ++c) sum += ind[c] < 0 ? 0 : 1;
            for (int c = 6; c < 10; ++c) {
                short len;
                std::memcpy(&len, bufs[c].data(), 2);
                sum += len;
            }
        }
        isc_dsql_free_statement(st, &stmt, DSQL_drop);
        isc_commit_transaction(st, &tr);
        return sum;
    };
    Run(conn, create, table, rawInsert, rawInsert, "prepared insert loop", rawRead);
    isc_detach_database(st, &db);
}
