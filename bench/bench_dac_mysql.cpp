// MySQL/MariaDB: our prepared query, array execution and loader next to the raw client (prepared
// statement loop, LOAD DATA LOCAL, streaming read loop).
#include <mysql.h>

#include <cstring>

#include "DacBench.h"

using namespace quorlix;
using namespace quorlix::bench;

namespace {
// The handler is registered with a null user pointer, so the loader's data and read offset live
// here; gData is set by rawLoad just before its query.
std::string* gData = nullptr;
size_t gPos = 0;
// Called at the start of each LOAD DATA LOCAL; resetting gPos makes every repeat send the data
// from its start, and the file name is ignored.
int Init(void** p, const char*, void*) {
    *p = nullptr;
    gPos = 0;
    return 0;
}
// Copies at most len bytes and returns their count; once gPos reaches the end it returns 0, which
// ends the transfer.
int Read(void*, char* buf, unsigned int len) {
    size_t n = std::min<size_t>(len, gData->size() - gPos);
    std::memcpy(buf, gData->data() + gPos, n);
    gPos += n;
    return static_cast<int>(n);
}
void End(void*) {}
// Writes a fixed message into msg and returns 1 as the error code.
int Error(void*, char* msg, unsigned int len) {
    std::snprintf(msg, len, "error");
    return 1;
}
}  // namespace

int main() {
    if (Env("QX_TEST_MYSQL_HOST").empty()) {
        std::printf("QX_TEST_MYSQL_* not set: nothing to measure\n");
        return 0;
    }
    TUniConnection conn;
    conn.ProviderName = "MySQL";
    conn.Server = Env("QX_TEST_MYSQL_HOST");
    conn.Port = std::atoi(Env("QX_TEST_MYSQL_PORT").c_str());
    conn.Database = Env("QX_TEST_MYSQL_DATABASE");
    conn.Username = Env("QX_TEST_MYSQL_USER");
    conn.Password = Env("QX_TEST_MYSQL_PASSWORD");
    conn.Connect();
    MYSQL* my = mysql_init(nullptr);
    unsigned int on = 1;
    // LOAD DATA LOCAL needs local infile enabled on the client connection.
    mysql_options(my, MYSQL_OPT_LOCAL_INFILE, &on);
    mysql_options(my, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_real_connect(my, conn.Server.c_str(), conn.Username.c_str(), conn.Password.c_str(),
                       conn.Database.c_str(), static_cast<unsigned>(conn.Port), nullptr, 0);
    // With this handler the file name in the statement is never opened; the rows come from gData
    // through Init and Read.
    mysql_set_local_infile_handler(my, Init, Read, End, Error, nullptr);
    const std::string table = "qx_bench_rows";
    const std::string create = "create table " + table +
                               " (id int, a bigint, b bigint, c bigint, f double, g double, s1 varchar(60), "
                               "s2 varchar(60), s3 varchar(60), s4 varchar(60))";
    auto rawInsert = [&] {
        mysql_query(my, "START TRANSACTION");
        MYSQL_STMT* st = mysql_stmt_init(my);
        std::string sql = "insert into " + table + " values (?,?,?,?,?,?,?,?,?,?)";
        mysql_stmt_prepare(st, sql.data(), sql.size());
        MYSQL_BIND b[10];
        long long ints[4];
        double dbl[2];
        std::string texts[4];
        unsigned long lens[4];
        for (int i = 0; i < kRows; ++i) {
            // The bind array is zeroed and bound again for each row, because the text buffers are
            // reassigned and may move.
            std::memset(b, 0, sizeof b);
            ints[0] = i;
            for (int c = 0; c < 3; ++c) ints[1 + c] = IntValue(i, c);
            for (int c = 0; c < 4; ++c) {
                // All four integers, id included, are bound as 64-bit values.
                b[c].buffer_type = MYSQL_TYPE_LONGLONG;
                b[c].buffer = &ints[c];
            }
            for (int c = 0; c < 2; ++c) {
                dbl[c] = FloatValue(i, c);
                b[4 + c].buffer_type = MYSQL_TYPE_DOUBLE;
                b[4 + c].buffer = &dbl[c];
            }
            for (int c = 0; c < 4; ++c) {
                texts[c] = TextValue(i, c);
                lens[c] = texts[c].size();
                b[6 + c].buffer_type = MYSQL_TYPE_STRING;
                b[6 + c].buffer = texts[c].data();
                b[6 + c].buffer_length = lens[c];
                // length points at the real text size, so the server reads exactly those bytes.
                b[6 + c].length = &lens[c];
            }
            mysql_stmt_bind_param(st, b);
            mysql_stmt_execute(st);
        }
        mysql_stmt_close(st);
        mysql_query(my, "COMMIT");
    };
    // Builds the whole tab-separated data in memory inside the timed part, with doubles formatted
    // by our own value type as the loader formats them.
    auto rawLoad = [&] {
        std::string data;
        for (int i = 0; i < kRows; ++i) {
            data += std::to_string(i);
            for (int c = 0; c < 3; ++c) data += "\t" + std::to_string(IntValue(i, c));
            for (int c = 0; c < 2; ++c) data += "\t" + TDBValue::Float(FloatValue(i, c)).AsString();
            for (int c = 0; c < 4; ++c) data += "\t" + TextValue(i, c);
            data.push_back('\n');
        }
        // data is a local of this lambda, so gData is only valid during the query below.
        gData = &data;
        std::string sql = "LOAD DATA LOCAL INFILE 'x' INTO TABLE " + table;
        mysql_real_query(my, sql.data(), sql.size());
    };
    auto rawRead = [&] {
        int64_t sum = 0;
        std::string sql = "select id, a, b, c, f, g, s1, s2, s3, s4 from " + table;
        mysql_real_query(my, sql.data(), sql.size());
        // mysql_use_result streams rows from the server instead of storing the whole result,
        // matching our unidirectional read.
        MYSQL_RES* r = mysql_use_result(my);
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            unsigned long* len = mysql_fetch_lengths(r);
            // Same checksum as OursRead: one per non-null numeric column plus the length of each
            // text.
            for (int c = 0; c < 6; ++c) sum += row[c] ? 1 : 0;
            for (int c = 6; c < 10; ++c) sum += static_cast<int64_t>(len[c]);
        }
        mysql_free_result(r);
        return sum;
    };
    Run(conn, create, table, rawInsert, rawLoad, "LOAD DATA LOCAL", rawRead);
    mysql_close(my);
}
