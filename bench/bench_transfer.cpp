// A whole transfer by the quorlix executable next to its two halves, in the same run: 200,000
// MongoDB documents (10 fields, one embedded document, one array) from the server of
// QX_TEST_MONGO_URI into SQLite, PostgreSQL (QX_TEST_PG_*) and MySQL/MariaDB (QX_TEST_MYSQL_*),
// with the load types Append, Upsert into the empty table and Upsert into the full table (every
// key already there). For each: documents/s of
//   (whole) quorlix session=... logfile=...,
//   (a) reading the documents only, through the transfer's MongoDB reader and provider,
//   (b) writing the same rows only, through the transfer's database writer,
// and the ratio whole / max(a, b) (1.0: reading, writing and the server's work overlap fully;
// about (a + b) / max(a, b): they run one after the other). The peak resident memory of the
// quorlix process is shown for the smaller and the larger collection.
// For Append, one more line per target gives (c), the raw client paths on the same rows:
//   raw read: a plain libmongoc cursor over the same collection (batch size 1000) that reads every
//     value of every document natively (printed once, next to (a));
//   raw write: the rows held for (b), as texts, into a fresh table of the same columns - SQLite a
//     prepared insert in one transaction, PostgreSQL COPY FROM STDIN, MySQL LOAD DATA LOCAL INFILE
//     (when the server refuses local files: a prepared insert in one transaction, so labelled);
// with whole / max(raw read, raw write) (how far the whole run is from the clients' own floor) and
// (b) / raw write (what the transfer's writer costs over the client's fastest write).
// A client library that was not found at build time leaves its raw write out ("not built").
//   bench_transfer [documents [upsert documents]]   (default 200000; the upserts of PostgreSQL and
//   MySQL, one commit per row, read a collection of `upsert documents`, default documents / 10)
// The collection is filled by qx_mongo_load; best of QX_BENCH_REPEAT runs (default 1). Not a test.
#include <mongoc/mongoc.h>
#include <sqlite3.h>
#include <unistd.h>
#ifdef QX_BENCH_HAVE_PQ
#include <libpq-fe.h>
#endif
#ifdef QX_BENCH_HAVE_MARIADB
#include <mysql.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "BsonValues.h"
#include "ChildRun.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/read/UMongoReader.h"
#include "transfer/table/UDBTableStruct.h"
#include "transfer/write/UDBWriter.h"
#include "transfer/write/UUniDBWriters.h"

using namespace quorlix;
using bench::Env;
using bench::MongoConnection;
using bench::MongoHostPort;
using bench::ReadEveryValue;
using bench::RunChild;
using bench::TChildRun;
using bench::TTarget;

namespace {

using TRows = std::vector<std::vector<std::string>>;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char* kColumns[] = {"seq",     "code",     "name", "qty",  "price", "active",
                          "created", "category", "note", "city", "zip",   "tags"};

// The orders table of the benchmark's rows.
void Recreate(TTarget& target) {
    target.Recreate(
        "(seq integer, code varchar(20) not null primary key, name varchar(40), qty integer, "
        "price numeric(10,2), active varchar(8), created " +
        std::string(target.Kind == "MySQL" ? "datetime" : "timestamp") +
        ", category varchar(20), note varchar(80), city varchar(40), zip varchar(10), tags varchar(100))");
}

// (a): every document through the transfer's reader; the rows are kept for (b).
double ReadOnly(const std::string& database, const std::string& collection, TRows& rows) {
    auto conn = MongoConnection(database);
    TMongoReader reader;
    reader.SetConnection(conn.get());
    reader.SourceType = "MongoCollection";
    reader.SetCommand("{\"find\": \"" + collection + "\"}");
    rows.clear();
    const double t0 = Now();
    reader.Open();
    const int n = reader.GetFieldCount();
    while (reader.HasRow()) {
        reader.Next();
        std::vector<std::string> row;
        row.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) row.push_back(reader.FilteredValue(i));
        rows.push_back(std::move(row));
    }
    reader.Close();
    return Now() - t0;
}

// (b): the rows through the transfer's writer for the target's table.
double WriteOnly(TTarget& target, const std::string& loadType, const TRows& rows, bool fresh = true) {
    if (fresh) Recreate(target);
    TDBTableStruct structure;
    structure.SetFactory(&target.Factory);
    TFieldProperties& p = structure.FieldProperties();
    p.Schema = target.Schema;
    p.TableName = "orders";
    p.LoadType = loadType;
    p.PrimaryKey = "code";
    structure.FillStruct();
    TDBConvertObjectFactory factory;
    factory.SetConnection(&target.Conn);
    std::unique_ptr<TDataWriter> writer = factory.CreateWriter();
    auto* w = dynamic_cast<TDBWriter*>(writer.get());
    w->SetTableStruct(&structure);
    const double t0 = Now();
    w->BeforeWork();
    for (const auto& row : rows) {
        w->NewRecord();
        for (size_t i = 0; i < row.size(); ++i) w->SetValue(static_cast<int>(i), row[i]);
        w->Write();
    }
    if (w->IsBatchWrite()) w->Flush();
    w->AfterWork();
    return Now() - t0;
}

// (c), reading: every document of the collection through a plain libmongoc cursor (batch size
// 1000), every value read natively; returns the seconds, `count` the documents seen.
double RawRead(const std::string& database, const std::string& collection, long long& count) {
    RegisterMongoProvider();  // also initialises libmongoc
    bson_error_t e;
    mongoc_uri_t* uri = mongoc_uri_new_with_error(Env("QX_TEST_MONGO_URI").c_str(), &e);
    if (!uri) {
        std::fprintf(stderr, "bench_transfer: %s\n", e.message);
        std::exit(1);
    }
    mongoc_client_t* client = mongoc_client_new_from_uri(uri);
    mongoc_collection_t* coll = mongoc_client_get_collection(client, database.c_str(), collection.c_str());
    bson_t filter = BSON_INITIALIZER;
    bson_t* opts = BCON_NEW("batchSize", BCON_INT32(1000));
    const double t0 = Now();
    mongoc_cursor_t* c = mongoc_collection_find_with_opts(coll, &filter, opts, nullptr);
    const bson_t* doc;
    count = 0;
    uint64_t sink = 0;
    while (mongoc_cursor_next(c, &doc)) {
        sink += ReadEveryValue(doc);
        ++count;
    }
    const double seconds = Now() - t0;
    if (mongoc_cursor_error(c, &e)) {
        std::fprintf(stderr, "bench_transfer: raw cursor: %s\n", e.message);
        std::exit(1);
    }
    mongoc_cursor_destroy(c);
    bson_destroy(opts);
    mongoc_collection_destroy(coll);
    mongoc_client_destroy(client);
    mongoc_uri_destroy(uri);
    if (sink == 42) std::puts("");
    return seconds;
}

// The rows as tab-separated lines, as COPY FROM STDIN (text) and LOAD DATA read them by default:
// backslash, tab, newline and carriage return escaped, an empty text as NULL (\N).
[[maybe_unused]] void AppendTabLine(std::string& out, const std::vector<std::string>& row) {
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out.push_back('\t');
        if (row[i].empty()) {
            out += "\\N";
            continue;
        }
        for (const char ch : row[i]) {
            switch (ch) {
                case '\\': out += "\\\\"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default: out.push_back(ch);
            }
        }
    }
    out.push_back('\n');
}

// "insert into TABLE values (?,...)" for every column: the prepared insert of the raw writes.
std::string PlaceholderInsert(const std::string& table) {
    std::string sql = "insert into " + table + " values (";
    for (size_t i = 0; i < std::size(kColumns); ++i) sql += i ? ",?" : "?";
    return sql + ")";
}

// (c), writing: the seconds of the raw write into the target's fresh table, or -1 when the client
// library was not built in; `method` names the write method used.
double RawWriteSqlite(TTarget& target, const TRows& rows, std::string& method) {
    method = "prepared insert, one transaction";
    sqlite3* db = nullptr;
    if (sqlite3_open(target.SqliteFile.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "bench_transfer: sqlite3_open: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    const std::string sql = PlaceholderInsert(target.Table());
    const double t0 = Now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            const int col = static_cast<int>(i) + 1;
            if (row[i].empty())
                sqlite3_bind_null(st, col);
            else
                sqlite3_bind_text(st, col, row[i].data(), static_cast<int>(row[i].size()), SQLITE_STATIC);
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "bench_transfer: raw SQLite insert: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = Now() - t0;
    sqlite3_close(db);
    return seconds;
}

double RawWritePostgres([[maybe_unused]] TTarget& target, [[maybe_unused]] const TRows& rows,
                        std::string& method) {
    method = "COPY FROM STDIN";
#ifdef QX_BENCH_HAVE_PQ
    const std::string port = IntToStr(static_cast<int64_t>(target.Conn.Port));
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {target.Conn.Server.c_str(),   port.c_str(),
                            target.Conn.Database.c_str(), target.Conn.Username.c_str(),
                            target.Conn.Password.c_str(), nullptr};
    PGconn* pg = PQconnectdbParams(keys, values, 0);
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "bench_transfer: raw PostgreSQL %s: %s\n", what, PQerrorMessage(pg));
        std::exit(1);
    };
    if (PQstatus(pg) != CONNECTION_OK) fail("connection");
    const double t0 = Now();
    PGresult* r = PQexec(pg, ("COPY " + target.Table() + " FROM STDIN").c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) fail("COPY");
    PQclear(r);
    std::string buf;
    for (const auto& row : rows) {
        AppendTabLine(buf, row);
        if (buf.size() > (1 << 18)) {
            if (PQputCopyData(pg, buf.data(), static_cast<int>(buf.size())) != 1) fail("COPY data");
            buf.clear();
        }
    }
    if (PQputCopyData(pg, buf.data(), static_cast<int>(buf.size())) != 1 || PQputCopyEnd(pg, nullptr) != 1)
        fail("COPY data");
    bool ok = true;
    while (PGresult* res = PQgetResult(pg)) {
        ok = ok && PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
    }
    if (!ok) fail("COPY end");
    const double seconds = Now() - t0;
    PQfinish(pg);
    return seconds;
#else
    return -1;
#endif
}

#ifdef QX_BENCH_HAVE_MARIADB
// LOAD DATA LOCAL INFILE reads the file's text from memory through these callbacks.
const std::string* gLocalData = nullptr;
size_t gLocalPos = 0;
int LocalInit(void** p, const char*, void*) {
    *p = nullptr;
    gLocalPos = 0;
    return 0;
}
int LocalRead(void*, char* buf, unsigned int len) {
    const size_t n = std::min<size_t>(len, gLocalData->size() - gLocalPos);
    std::memcpy(buf, gLocalData->data() + gLocalPos, n);
    gLocalPos += n;
    return static_cast<int>(n);
}
void LocalEnd(void*) {}
int LocalError(void*, char* msg, unsigned int len) {
    std::snprintf(msg, len, "cannot read the rows");
    return 1;
}
#endif

double RawWriteMysql([[maybe_unused]] TTarget& target, [[maybe_unused]] const TRows& rows,
                     std::string& method) {
    method = "LOAD DATA LOCAL INFILE";
#ifdef QX_BENCH_HAVE_MARIADB
    MYSQL* my = mysql_init(nullptr);
    unsigned int on = 1;
    mysql_options(my, MYSQL_OPT_LOCAL_INFILE, &on);
    mysql_options(my, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "bench_transfer: raw MySQL %s: %s\n", what, mysql_error(my));
        std::exit(1);
    };
    if (!mysql_real_connect(my, target.Conn.Server.c_str(), target.Conn.Username.c_str(),
                            target.Conn.Password.c_str(), target.Conn.Database.c_str(),
                            static_cast<unsigned>(target.Conn.Port), nullptr, 0))
        fail("connection");
    mysql_set_local_infile_handler(my, LocalInit, LocalRead, LocalEnd, LocalError, nullptr);
    const double t0 = Now();
    std::string data;
    for (const auto& row : rows) AppendTabLine(data, row);
    gLocalData = &data;
    const std::string load = "LOAD DATA LOCAL INFILE 'rows' INTO TABLE " + target.Table();
    if (mysql_real_query(my, load.data(), load.size()) == 0) {
        const double seconds = Now() - t0;
        if (const unsigned warnings = mysql_warning_count(my))
            std::fprintf(stderr, "bench_transfer: raw LOAD DATA gave %u warnings\n", warnings);
        mysql_close(my);
        return seconds;
    }
    // The server (or the client library) refuses local files: a prepared insert in one transaction.
    std::fprintf(stderr, "bench_transfer: LOAD DATA LOCAL refused (%s); raw MySQL write by prepared insert\n",
                 mysql_error(my));
    method = "prepared insert, one transaction (LOAD DATA LOCAL refused)";
    if (mysql_query(my, ("delete from " + target.Table()).c_str()) != 0) fail("delete");
    const std::string sql = PlaceholderInsert(target.Table());
    const double t1 = Now();
    if (mysql_query(my, "START TRANSACTION") != 0) fail("START TRANSACTION");
    MYSQL_STMT* st = mysql_stmt_init(my);
    if (mysql_stmt_prepare(st, sql.data(), sql.size()) != 0) fail("prepare");
    std::vector<MYSQL_BIND> binds(std::size(kColumns));
    std::vector<unsigned long> lengths(binds.size());
    std::vector<my_bool> nulls(binds.size());
    for (const auto& row : rows) {
        std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
        for (size_t i = 0; i < row.size() && i < binds.size(); ++i) {
            lengths[i] = row[i].size();
            nulls[i] = row[i].empty();
            binds[i].buffer_type = MYSQL_TYPE_STRING;
            binds[i].buffer = const_cast<char*>(row[i].data());
            binds[i].buffer_length = lengths[i];
            binds[i].length = &lengths[i];
            binds[i].is_null = &nulls[i];
        }
        if (mysql_stmt_bind_param(st, binds.data()) != 0 || mysql_stmt_execute(st) != 0) {
            std::fprintf(stderr, "bench_transfer: raw MySQL insert: %s\n", mysql_stmt_error(st));
            std::exit(1);
        }
    }
    mysql_stmt_close(st);
    if (mysql_query(my, "COMMIT") != 0) fail("COMMIT");
    const double seconds = Now() - t1;
    mysql_close(my);
    return seconds;
#else
    return -1;
#endif
}

double RawWrite(TTarget& target, const TRows& rows, std::string& method) {
    Recreate(target);
    if (target.Kind == "SQLite") return RawWriteSqlite(target, rows, method);
    if (target.Kind == "PostgreSQL") return RawWritePostgres(target, rows, method);
    return RawWriteMysql(target, rows, method);
}

TChildRun Whole(TTarget& target, const std::string& dir, const std::string& database,
                const std::string& collection, const std::string& loadCode, bool fresh = true) {
    if (fresh) Recreate(target);
    std::string port;
    const std::string host = MongoHostPort(port);
    std::string fields;
    for (const char* c : kColumns) fields += (fields.empty() ? "" : "|") + std::string(c) + ";;;";
    const std::string session = dir + "/bench.uld";
    std::ofstream(session) << "[Convert]\nConvertType=MongoCollectionToTable\nSourceType=MongoCollection\n"
                              "DestType=Table\nSourceCollection="
                           << collection << "\nUseComplexData=0\nDestSchema=" << target.Schema
                           << "\nDestTable=orders\nLoadType=" << loadCode
                           << "\nUpdateKey=code\nDestFields=" << fields
                           << "\nErrorsToAllow=0\n\n[SourceDB]\nDBType=MongoDB\nConnectType=Options\nServer="
                           << host << "\nPort=" << port << "\nDatabase=" << database << "\n\n"
                           << target.Section();
    return RunChild(QX_QUORLIX_EXE, {"session=" + session, "logfile=" + dir + "/bench.log"});
}

// Best of `repeats` of (b) and of the whole run for one load type; `full`: into the table as the
// Append left it (every key there) instead of an empty one.
struct TFigures {
    double Write = 0, Whole = 0;
    long Peak = 0;
    long long Count = 0;
};

TFigures Measure(TTarget& target, const std::string& dir, const std::string& database,
                 const std::string& collection, const TRows& rows, const std::string& loadType,
                 const std::string& code, bool full, int repeats) {
    TFigures f;
    for (int i = 0; i < repeats; ++i) {
        if (full) WriteOnly(target, "Append", rows);
        const double w = WriteOnly(target, loadType, rows, !full);
        if (f.Write == 0 || w < f.Write) f.Write = w;
        if (full) {
            const TChildRun fill = Whole(target, dir, database, collection, "0");
            if (fill.Status != 0)
                std::printf("  quorlix ended with status %d (see %s/bench.log)\n", fill.Status, dir.c_str());
        }
        const TChildRun whole = Whole(target, dir, database, collection, code, !full);
        if (whole.Status != 0)
            std::printf("  quorlix ended with status %d (see %s/bench.log)\n", whole.Status, dir.c_str());
        if (f.Whole == 0 || whole.Seconds < f.Whole) f.Whole = whole.Seconds;
        f.Peak = std::max(f.Peak, whole.MaxRssKb);
        f.Count = target.Count();
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--measure") return bench::RunMeasured(argv + 2);
    const long long docs = argc > 1 ? std::atoll(argv[1]) : 200000;
    const long long upsertDocs = argc > 2 ? std::atoll(argv[2]) : docs / 10;
    const int repeats = std::max(1, std::atoi(Env("QX_BENCH_REPEAT").c_str()));
    if (Env("QX_TEST_MONGO_URI").empty()) {
        std::fprintf(stderr,
                     "bench_transfer: QX_TEST_MONGO_URI is not set (source scripts/services/start-all)\n");
        return 1;
    }
    RegisterDBWriters();
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("qx_bench_transfer_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const std::string database = "qx_bench_transfer_" + std::to_string(getpid());
    const std::string uri = Env("QX_TEST_MONGO_URI");
    for (const auto& [collection, n] :
         {std::pair<std::string, long long>{"small", upsertDocs}, {"orders", docs}}) {
        const TChildRun load = RunChild(QX_MONGO_LOAD_EXE, {"--uri", uri, "--db", database, "--collection",
                                                            collection, "--generate", std::to_string(n)});
        if (load.Status != 0) return 1;
    }
    std::printf(
        "%lld documents (10 fields, an embedded document, an array), %lld for the one-commit-per-row "
        "upserts; best of %d\n",
        docs, upsertDocs, repeats);

    TRows rows, smallRows;
    double readBest = 0, smallReadBest = 0, rawReadBest = 0;
    long long rawReadCount = 0;
    for (int i = 0; i < repeats; ++i) {
        const double t = ReadOnly(database, "orders", rows);
        if (readBest == 0 || t < readBest) readBest = t;
        const double s = ReadOnly(database, "small", smallRows);
        if (smallReadBest == 0 || s < smallReadBest) smallReadBest = s;
        const double r = RawRead(database, "orders", rawReadCount);
        if (rawReadBest == 0 || r < rawReadBest) rawReadBest = r;
    }
    std::printf("(a) read only, transfer's MongoDB reader: %.2f s for %lld (%.0f docs/s), %.2f s for %lld\n",
                readBest, docs, docs / readBest, smallReadBest, upsertDocs);
    std::printf("(c) raw read, libmongoc cursor (batch 1000): %.2f s for %lld (%.0f docs/s)\n", rawReadBest,
                rawReadCount, rawReadCount / rawReadBest);
    std::printf("%-10s %-13s %7s %8s %8s %10s %12s %9s\n", "target", "load", "docs", "(b) s", "whole s",
                "docs/s", "whole/max", "rows");

    std::vector<std::string> kinds{"SQLite"};
    if (!Env("QX_TEST_PG_HOST").empty()) kinds.push_back("PostgreSQL");
    if (!Env("QX_TEST_MYSQL_HOST").empty()) kinds.push_back("MySQL");
    struct TLoad {
        const char* Label;
        const char* Type;
        const char* Code;
        bool Full;
    };
    const TLoad loads[] = {{"Append", "Append", "0", false},
                           {"Upsert empty", "Upsert", "3", false},
                           {"Upsert full", "Upsert", "3", true}};
    for (const std::string& kind : kinds) {
        TTarget target(kind, dir, "orders");
        const TChildRun small = Whole(target, dir, database, "small", "0");
        for (const TLoad& load : loads) {
            // SQLite's upsert runs in transactions; the servers' commit every row.
            const bool fewer = std::string(load.Type) == "Upsert" && kind != "SQLite";
            const std::string collection = fewer ? "small" : "orders";
            const TRows& input = fewer ? smallRows : rows;
            const double read = fewer ? smallReadBest : readBest;
            const long long n = fewer ? upsertDocs : docs;
            const TFigures f =
                Measure(target, dir, database, collection, input, load.Type, load.Code, load.Full, repeats);
            std::printf("%-10s %-13s %7lld %8.2f %8.2f %10.0f %12.2f %9lld\n", kind.c_str(), load.Label, n,
                        f.Write, f.Whole, n / f.Whole, f.Whole / std::max(read, f.Write), f.Count);
            if (std::string(load.Label) != "Append") continue;
            std::printf("%-10s peak memory of quorlix: %ld KB for %lld documents, %ld KB for %lld\n",
                        kind.c_str(), small.MaxRssKb, upsertDocs, f.Peak, docs);
            std::string method;
            double rawWrite = 0;
            for (int i = 0; i < repeats; ++i) {
                const double w = RawWrite(target, input, method);
                if (rawWrite == 0 || (w >= 0 && w < rawWrite)) rawWrite = w;
            }
            if (rawWrite < 0) {
                std::printf("%-10s (c) raw write (%s): not built (client library not found)\n", kind.c_str(),
                            method.c_str());
                continue;
            }
            std::printf(
                "%-10s (c) raw read %.2f s, raw write %.2f s (%s, %lld rows); whole/max(raw) %.2f, "
                "(b)/raw write %.2f\n",
                kind.c_str(), rawReadBest, rawWrite, method.c_str(), target.Count(),
                f.Whole / std::max(rawReadBest, rawWrite), f.Write / rawWrite);
        }
    }
    try {
        auto conn = MongoConnection(database);
        TUniQuery q(conn.get());
        q.ParamCheck = false;
        q.SetSQL("{\"dropDatabase\": 1}");
        q.Execute();
    } catch (const std::exception&) {}
    std::filesystem::remove_all(dir);
    return 0;
}
