// Peak memory of whole transfers of large MongoDB documents: the quorlix executable copies a
// collection of 1 and 24 documents of 15 MB, and of 300 documents of 1 MB, into SQLite, PostgreSQL
// (QX_TEST_PG_*) and MySQL/MariaDB (QX_TEST_MYSQL_*) with the load types Append (multi-row INSERT
// texts) and Upsert (one statement per row). Each run is a process of its own, so that the cases
// do not mask each other; its peak resident memory (ru_maxrss) is printed next to the largest
// document and the collection's size, with the rows that reached the table and the messages that
// read them (finds and getMores; recorded by the test server, "-" against a real one). A document holds a
// key, a number, a short text, one long text (two thirds of its size, with an apostrophe now and then) and an
// array of small embedded documents (the rest), which the target gets as JSON text.
//   bench_large_documents [targets [cases]]   (targets default "SQLite,PostgreSQL,MySQL", a server
//                                      whose variables are not set is left out; cases: their
//                                      numbers from 1, default "123")
// QX_BENCH_QUORLIX=<path> runs another quorlix executable (an older build, for a before and after).
// Not a test: it prints figures and checks only that every row arrived.
#include <mongoc/mongoc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "ChildRun.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;
using bench::Env;
using bench::MongoHostPort;
using bench::RunChild;
using bench::TChildRun;
using bench::TTarget;

namespace {

struct TCase {
    const char* Label;
    int Documents;
    size_t Bytes;  // of each document, about
};

constexpr TCase kCases[] = {
    {"1 x 15 MB", 1, 15u << 20},
    {"24 x 15 MB", 24, 15u << 20},
    {"300 x 1 MB", 300, 1u << 20},
};

// One document of about `bytes` bytes of BSON.
bson_t* MakeDocument(int i, size_t bytes) {
    bson_t* doc = bson_new();
    char code[16];
    std::snprintf(code, sizeof code, "D%06d", i);
    BSON_APPEND_UTF8(doc, "code", code);
    BSON_APPEND_INT32(doc, "seq", i);
    BSON_APPEND_UTF8(doc, "name", ("document " + std::to_string(i)).c_str());
    std::string body;
    body.reserve(bytes * 2 / 3);
    while (body.size() + 64 < bytes * 2 / 3)
        body += "a line of the document's long text, number " + std::to_string(body.size()) + "\n";
    BSON_APPEND_UTF8(doc, "body", body.c_str());
    bson_t items;
    BSON_APPEND_ARRAY_BEGIN(doc, "items", &items);
    char key[16];
    for (int n = 0; doc->len + 96 < bytes; ++n) {
        const char* k = nullptr;
        bson_uint32_to_string(static_cast<uint32_t>(n), &k, key, sizeof key);
        bson_t item;
        BSON_APPEND_DOCUMENT_BEGIN(&items, k, &item);
        BSON_APPEND_INT32(&item, "n", n);
        BSON_APPEND_UTF8(&item, "text", "an item of the document's array");
        bson_append_document_end(&items, &item);
        if (items.len + doc->len + 96 >= bytes) break;
    }
    bson_append_array_end(doc, &items);
    return doc;
}

void Fill(const std::string& database, const std::string& collection, const TCase& c) {
    RegisterMongoProvider();  // also initialises libmongoc
    bson_error_t e;
    mongoc_client_t* client = mongoc_client_new(Env("QX_TEST_MONGO_URI").c_str());
    mongoc_collection_t* coll = mongoc_client_get_collection(client, database.c_str(), collection.c_str());
    mongoc_collection_drop(coll, nullptr);
    for (int i = 0; i < c.Documents; ++i) {
        bson_t* doc = MakeDocument(i, c.Bytes);
        if (!mongoc_collection_insert_one(coll, doc, nullptr, nullptr, &e)) {
            std::fprintf(stderr, "bench_large_documents: insert: %s\n", e.message);
            std::exit(1);
        }
        bson_destroy(doc);
    }
    mongoc_collection_destroy(coll);
    mongoc_client_destroy(client);
}

// The finds and getMores the test server recorded for the collection; -1 against a server that
// records none.
long long ReadMessages(const std::string& database, const std::string& collection) {
    mongoc_client_t* client = mongoc_client_new(Env("QX_TEST_MONGO_URI").c_str());
    bson_t* cmd = BCON_NEW("qxRecordedCommands", BCON_INT32(1), "collection", BCON_UTF8(collection.c_str()),
                           "db", BCON_UTF8(database.c_str()));
    bson_t reply;
    long long n = -1;
    if (mongoc_client_command_simple(client, "admin", cmd, nullptr, &reply, nullptr)) {
        n = 0;
        bson_iter_t it, commands, c;
        if (bson_iter_init_find(&it, &reply, "commands") && BSON_ITER_HOLDS_ARRAY(&it) &&
            bson_iter_recurse(&it, &commands))
            while (bson_iter_next(&commands))
                if (BSON_ITER_HOLDS_DOCUMENT(&commands) && bson_iter_recurse(&commands, &c) &&
                    bson_iter_find(&c, "name") && BSON_ITER_HOLDS_UTF8(&c)) {
                    const std::string name = bson_iter_utf8(&c, nullptr);
                    if (name == "find" || name == "getMore") ++n;
                }
    }
    bson_destroy(&reply);
    bson_destroy(cmd);
    mongoc_client_destroy(client);
    return n;
}

// The documents table: key, number, short text and the two long texts.
void Recreate(TTarget& target) {
    const std::string text = target.Kind == "MySQL" ? "longtext" : "text";
    target.Recreate("(code varchar(20) not null primary key, seq integer, name varchar(40), body " + text +
                    ", items " + text + ")");
}

TChildRun Whole(TTarget& target, const std::string& dir, const std::string& database,
                const std::string& collection, const std::string& loadCode) {
    Recreate(target);
    std::string port;
    const std::string host = MongoHostPort(port);
    const std::string session = dir + "/bench.uld";
    std::ofstream(session) << "[Convert]\nConvertType=MongoCollectionToTable\nSourceType=MongoCollection\n"
                              "DestType=Table\nSourceCollection="
                           << collection << "\nUseComplexData=0\nDestSchema=" << target.Schema
                           << "\nDestTable=documents\nLoadType=" << loadCode
                           << "\nUpdateKey=code\nDestFields=code;;;|seq;;;|name;;;|body;;;|items;;;"
                           << "\nErrorsToAllow=0\n\n[SourceDB]\nDBType=MongoDB\nConnectType=Options\nServer="
                           << host << "\nPort=" << port << "\nDatabase=" << database << "\n\n"
                           << target.Section();
    // QX_BENCH_WRAPPER (a program that runs another, e.g. /usr/bin/heaptrack) shows where a peak
    // comes from; its own memory is then in the figure.
    const std::string wrapper = Env("QX_BENCH_WRAPPER");
    const std::string program = Env("QX_BENCH_QUORLIX").empty() ? QX_QUORLIX_EXE : Env("QX_BENCH_QUORLIX");
    if (!wrapper.empty())
        return RunChild(wrapper, {program, "session=" + session, "logfile=" + dir + "/bench.log"});
    return RunChild(program, {"session=" + session, "logfile=" + dir + "/bench.log"});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--measure") return bench::RunMeasured(argv + 2);
    if (Env("QX_TEST_MONGO_URI").empty()) {
        std::fprintf(
            stderr,
            "bench_large_documents: QX_TEST_MONGO_URI is not set (source scripts/services/start-all)\n");
        return 1;
    }
    const std::string wanted = argc > 1 ? argv[1] : "SQLite,PostgreSQL,MySQL";
    std::vector<std::string> kinds;
    for (const char* kind : {"SQLite", "PostgreSQL", "MySQL"}) {
        if (("," + wanted + ",").find("," + std::string(kind) + ",") == std::string::npos) continue;
        if (std::string(kind) == "PostgreSQL" && Env("QX_TEST_PG_HOST").empty()) continue;
        if (std::string(kind) == "MySQL" && Env("QX_TEST_MYSQL_HOST").empty()) continue;
        kinds.push_back(kind);
    }
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("qx_bench_large_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const std::string database = "qx_bench_large_" + std::to_string(getpid());
    std::printf("%-11s %-11s %-7s %9s %9s %8s %7s %6s %8s\n", "documents", "target", "load", "peak MB",
                "peak/doc", "seconds", "rows", "status", "messages");
    const std::string cases = argc > 2 ? argv[2] : "123";
    for (size_t k = 0; k < std::size(kCases); ++k) {
        if (cases.find(static_cast<char>('1' + k)) == std::string::npos) continue;
        const TCase& c = kCases[k];
        Fill(database, "docs", c);
        for (const std::string& kind : kinds) {
            TTarget target(kind, dir, "documents");
            for (const auto& [load, code] :
                 {std::pair<const char*, const char*>{"Append", "0"}, {"Upsert", "3"}}) {
                const long long before = ReadMessages(database, "docs");
                const TChildRun run = Whole(target, dir, database, "docs", code);
                const long long after = ReadMessages(database, "docs");
                const double peakMb = run.MaxRssKb / 1024.0;
                const std::string messages = before < 0 || after < 0 ? "-" : std::to_string(after - before);
                std::printf("%-11s %-11s %-7s %9.0f %9.1f %8.2f %7lld %6d %8s\n", c.Label, kind.c_str(), load,
                            peakMb, peakMb / (static_cast<double>(c.Bytes) / (1 << 20)), run.Seconds,
                            target.Count(), run.Status, messages.c_str());
                std::fflush(stdout);
            }
        }
    }
    try {
        RegisterMongoProvider();
        mongoc_client_t* client = mongoc_client_new(Env("QX_TEST_MONGO_URI").c_str());
        mongoc_database_t* db = mongoc_client_get_database(client, database.c_str());
        mongoc_database_drop(db, nullptr);
        mongoc_database_destroy(db);
        mongoc_client_destroy(client);
    } catch (const std::exception&) {}
    std::filesystem::remove_all(dir);
    return 0;
}
