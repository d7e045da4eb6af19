// Whole runs reading a MongoDB server that takes its time over every command: the quorlix
// executable reads 200,000 documents (10 fields, one embedded document, one array) of the server of
// QX_TEST_MONGO_URI through a loopback proxy that holds every message of the client for
// QX_BENCH_DELAY_MS milliseconds (default 100) before it passes it on, as a server whose count
// scans and whose sorts and cursors are slow makes each command cost. Three sessions into an SQLite
// file:
//   .uld        the whole collection;
//   .ulq        {"find": "orders", "sort": {"seq": -1}, "limit": 1234};
//   .uld range  LoadRowsType=Part, SkipRows=1000, LoadRows=5000;
// each with its seconds and the commands that reached the server (counts, finds, getMores,
// killCursors; recorded by the test server, so "-" against a real one). The time of a run is
// mostly its commands times the delay: a command asked twice shows at once.
//   bench_slow_source [documents]       (default 200000)
// QX_BENCH_QUORLIX=<path> runs another quorlix executable (an older build, for a before and after).
// Best of QX_BENCH_REPEAT runs (default 1). Not a test.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../tests/e2e/CutProxy.h"
#include "BenchTarget.h"
#include "ChildRun.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"

using namespace quorlix;
using bench::Env;
using bench::MongoConnection;
using bench::MongoHostPort;
using bench::RunChild;
using bench::TChildRun;

namespace {

// The commands of each name the test server recorded for the collection; empty against a server
// that records none.
struct TSent {
    bool Known = false;
    long long Counts = 0, Finds = 0, GetMores = 0, KillCursors = 0;
};

TSent Sent(TUniConnection& conn, const std::string& database) {
    TSent s;
    try {
        TUniQuery q(&conn);
        q.ParamCheck = false;
        q.SetSQL("{\"qxRecordedCommands\": 1, \"collection\": \"orders\", \"db\": \"" + database + "\"}");
        q.Open();
        for (const auto& c : nlohmann::json::parse(q.FieldByName("commands").AsString())) {
            if (c["name"] == "count") ++s.Counts;
            if (c["name"] == "find") ++s.Finds;
            if (c["name"] == "getMore") ++s.GetMores;
            if (c["name"] == "killCursors") ++s.KillCursors;
        }
        s.Known = true;
    } catch (const std::exception&) {
        // Not the test server.
    }
    return s;
}

TSent operator-(const TSent& a, const TSent& b) {
    return {a.Known && b.Known, a.Counts - b.Counts, a.Finds - b.Finds, a.GetMores - b.GetMores,
            a.KillCursors - b.KillCursors};
}

const char* kColumns[] = {"seq",     "code",     "name", "qty",  "price", "active",
                          "created", "category", "note", "city", "zip",   "tags"};

struct TSession {
    const char* Name;
    const char* Extension;
    std::string Keys;  // [Convert] lines after the common ones
};

// A whole run of the session into a new SQLite file, the source reached through the proxy's port.
TChildRun Whole(const std::string& program, const std::string& dir, const std::string& database, int port,
                const TSession& session) {
    std::filesystem::remove(dir + "/bench.db");
    bench::TTarget target("SQLite", dir, "orders");
    target.Recreate(
        "(seq integer, code varchar(20) not null primary key, name varchar(40), qty integer, "
        "price numeric(10,2), active varchar(8), created timestamp, category varchar(20), note varchar(80), "
        "city varchar(40), zip varchar(10), tags varchar(100))");
    std::string fields;
    for (const char* c : kColumns) fields += (fields.empty() ? "" : "|") + std::string(c) + ";;;";
    const std::string file = dir + "/bench" + session.Extension;
    std::ofstream out(file);
    out << "[Convert]\n"
        << session.Keys
        << "UseComplexData=0\nDestType=Table\nDestTable=orders\nLoadType=0\nDestFields=" << fields
        << "\nErrorsToAllow=0\n\n[SourceDB]\nDBType=MongoDB\nConnectType=Options\nServer=127.0.0.1\nPort="
        << port << "\nDatabase=" << database << "\n\n"
        << target.Section();
    out.close();
    return RunChild(program, {"session=" + file, "logfile=" + dir + "/bench.log"});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--measure") return bench::RunMeasured(argv + 2);
    const long long docs = argc > 1 ? std::atoll(argv[1]) : 200000;
    const int repeats =
        std::max(1, Env("QX_BENCH_REPEAT").empty() ? 1 : std::atoi(Env("QX_BENCH_REPEAT").c_str()));
    const int delayMs = Env("QX_BENCH_DELAY_MS").empty() ? 100 : std::atoi(Env("QX_BENCH_DELAY_MS").c_str());
    const std::string program = Env("QX_BENCH_QUORLIX").empty() ? QX_QUORLIX_EXE : Env("QX_BENCH_QUORLIX");
    if (Env("QX_TEST_MONGO_URI").empty()) {
        std::fprintf(stderr,
                     "bench_slow_source: QX_TEST_MONGO_URI is not set (source scripts/services/start-all)\n");
        return 1;
    }
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("qx_bench_slow_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const std::string database = "qx_bench_slow_" + std::to_string(getpid());
    if (RunChild(QX_MONGO_LOAD_EXE, {"--uri", Env("QX_TEST_MONGO_URI"), "--db", database, "--collection",
                                     "orders", "--generate", std::to_string(docs)})
            .Status != 0)
        return 1;
    std::string port;
    const std::string host = MongoHostPort(port);
    quorlix::test::TCutProxy proxy(host, std::atoi(port.c_str()), "", 0);
    proxy.DelayEachMessage(delayMs);
    auto conn = MongoConnection(database);

    const TSession sessions[] = {
        {".uld", ".uld",
         "ConvertType=MongoCollectionToTable\nSourceType=MongoCollection\nSourceCollection=orders\n"},
        {".ulq sort+limit", ".ulq",
         "ConvertType=MongoQueryToTable\nSourceType=MongoQuery\n"
         "Query={\"find\": \"orders\", \"sort\": {\"seq\": -1}, \"limit\": 1234}\n"},
        {".uld range", ".uld",
         "ConvertType=MongoCollectionToTable\nSourceType=MongoCollection\nSourceCollection=orders\n"
         "LoadRowsType=Part\nSkipRows=1000\nLoadRows=5000\n"},
    };
    std::printf("%lld documents, every client message held %d ms; %s; best of %d\n", docs, delayMs,
                program.c_str(), repeats);
    for (const TSession& session : sessions) {
        double best = 0;
        TSent sent;
        int status = 0;
        for (int i = 0; i < repeats; ++i) {
            const TSent before = Sent(*conn, database);
            const TChildRun r = Whole(program, dir, database, proxy.Port(), session);
            const TSent now = Sent(*conn, database) - before;
            status = std::max(status, r.Status);
            if (best == 0 || r.Seconds < best) {
                best = r.Seconds;
                sent = now;
            }
        }
        std::printf("%-16s %7.2f s", session.Name, best);
        if (sent.Known)
            std::printf("   %lld count, %lld find, %lld getMore, %lld killCursors", sent.Counts, sent.Finds,
                        sent.GetMores, sent.KillCursors);
        if (status != 0)
            std::printf("   (quorlix ended with status %d, see %s/bench.log)", status, dir.c_str());
        std::printf("\n");
    }
    try {
        TUniQuery q(conn.get());
        q.ParamCheck = false;
        q.SetSQL("{\"dropDatabase\": 1}");
        q.Execute();
    } catch (const std::exception&) {}
    if (Env("QX_BENCH_KEEP").empty()) std::filesystem::remove_all(dir);
    return 0;
}
