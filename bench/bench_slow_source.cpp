// Whole runs reading a slow MongoDB server: the quorlix executable reads 200,000 documents (10
// fields, one embedded document, one array) of the server of QX_TEST_MONGO_URI into an SQLite file
// in three sessions:
//   .uld        the whole collection;
//   .ulq        {"find": "orders", "sort": {"seq": -1}, "limit": 1234};
//   .uld range  LoadRowsType=Part, SkipRows=1000, LoadRows=5000;
// each against
//   direct      the server as it is (it answers at once);
//   slow find   a server that takes QX_BENCH_SLOW_MS milliseconds (default 2000) over what the
//               session reads, and counts at once: for the collection and the range it spends the
//               same time on each document it passes over (a find its skip and its documents, a
//               getMore its documents; the whole collection, or the 6,000 documents up to the
//               range's end, take QX_BENCH_SLOW_MS), for the sorted query on the find itself (its
//               sort passes over the collection);
//   slow count  the same server, whose count costs as much (a count that scans: each document it
//               counts, the sorted query's count as long as its find): the run must not wait for
//               it; next to "slow find" and to the find alone (the documents of what the run
//               reads drained through the MongoDB provider, on the slow server);
//   slow net    a loopback proxy that holds every message of the client for QX_BENCH_DELAY_MS
//               milliseconds (default 50) before it passes it on, as a network that takes that long
//               one way: the extra time in round trips of that delay.
// Each with its seconds and the commands that reached the server (counts, finds, getMores,
// killCursors; recorded by the test server). The slow server is the test server's qxDelay; against
// a real server only "direct" and "slow net" run.
//   bench_slow_source [documents]       (default 200000)
// QX_BENCH_QUORLIX=<path> runs another quorlix executable (an older build, for a before and after).
// Best of QX_BENCH_REPEAT runs (default 1). Not a test.
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Sets how long the test server takes over each command of that name on the collection: ms, and
// usPerDocument microseconds for each document the command passes over; false against a server
// that cannot.
bool Delay(TUniConnection& conn, const char* command, int ms, double usPerDocument = 0) {
    try {
        TUniQuery q(&conn);
        q.ParamCheck = false;
        q.SetSQL(std::string("{\"qxDelay\": \"orders\", \"command\": \"") + command + "\", \"ms\": " +
                 std::to_string(ms) + ", \"usPerDocument\": " + std::to_string(usPerDocument) + "}");
        q.Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The seconds of one find drained through the MongoDB provider, as a run reads it (blocks of 50).
double DrainFind(TUniConnection& conn, const std::string& find) {
    const auto t0 = std::chrono::steady_clock::now();
    TUniQuery q(&conn);
    q.ParamCheck = false;
    q.FetchRows = 50;
    q.UniDirectional = true;
    q.SpecificOptions.SetValue("FetchAll", "False");
    q.SetSQL(find);
    q.Open();
    for (; !q.Eof(); q.Next()) {}
    q.Close();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct TResult {
    double Seconds = 0;
    TSent Sent;
    int Status = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--measure") return bench::RunMeasured(argv + 2);
    const long long docs = argc > 1 ? std::atoll(argv[1]) : 200000;
    const int repeats =
        std::max(1, Env("QX_BENCH_REPEAT").empty() ? 1 : std::atoi(Env("QX_BENCH_REPEAT").c_str()));
    const int delayMs = Env("QX_BENCH_DELAY_MS").empty() ? 50 : std::atoi(Env("QX_BENCH_DELAY_MS").c_str());
    const int slowMs = Env("QX_BENCH_SLOW_MS").empty() ? 2000 : std::atoi(Env("QX_BENCH_SLOW_MS").c_str());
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
    const bool slowServer = Delay(*conn, "count", 0);

    struct TCase {
        TSession Session;
        const char* Find;  // what the run reads, as one find
        // The documents its find passes over, which take the slow server QX_BENCH_SLOW_MS in all;
        // 0: the find itself takes that long (a sort).
        long long Passed;
    };
    const TCase cases[] = {
        {{".uld", ".uld",
          "ConvertType=MongoCollectionToTable\nSourceType=MongoCollection\nSourceCollection=orders\n"},
         R"({"find": "orders"})",
         docs},
        {{".ulq sort+limit", ".ulq",
          "ConvertType=MongoQueryToTable\nSourceType=MongoQuery\n"
          "Query={\"find\": \"orders\", \"sort\": {\"seq\": -1}, \"limit\": 1234}\n"},
         R"({"find": "orders", "sort": {"seq": -1}, "limit": 1234})",
         0},
        {{".uld range", ".uld",
          "ConvertType=MongoCollectionToTable\nSourceType=MongoCollection\nSourceCollection=orders\n"
          "LoadRowsType=Part\nSkipRows=1000\nLoadRows=5000\n"},
         R"({"find": "orders", "skip": 1000, "limit": 5000})",
         std::min<long long>(docs, 6000)},
    };
    std::printf(
        "%lld documents; slow server: %d ms over what a session reads (and counts); slow net: %d ms a "
        "message; %s; best of %d\n",
        docs, slowMs, delayMs, program.c_str(), repeats);
    auto run = [&](const TSession& session, int sourcePort) {
        TResult best;
        for (int i = 0; i < repeats; ++i) {
            const TSent before = Sent(*conn, database);
            const TChildRun r = Whole(program, dir, database, sourcePort, session);
            const TSent now = Sent(*conn, database) - before;
            best.Status = std::max(best.Status, r.Status);
            if (best.Seconds == 0 || r.Seconds < best.Seconds) {
                best.Seconds = r.Seconds;
                best.Sent = now;
            }
        }
        return best;
    };
    auto print = [&](const char* session, const char* against, const TResult& r, const std::string& note) {
        std::printf("%-16s %-11s %7.2f s", session, against, r.Seconds);
        if (r.Sent.Known)
            std::printf("   %lld count, %lld find, %lld getMore, %lld killCursors", r.Sent.Counts,
                        r.Sent.Finds, r.Sent.GetMores, r.Sent.KillCursors);
        if (!note.empty()) std::printf("   %s", note.c_str());
        if (r.Status != 0)
            std::printf("   (quorlix ended with status %d, see %s/bench.log)", r.Status, dir.c_str());
        std::printf("\n");
        std::fflush(stdout);
    };
    char note[160];
    for (const TCase& c : cases) {
        const TSession& session = c.Session;
        const TResult direct = run(session, std::atoi(port.c_str()));
        print(session.Name, "direct", direct, "");
        if (slowServer) {
            // What the server spends on each document, or on the find (and the count) itself.
            const double us = c.Passed > 0 ? slowMs * 1000.0 / static_cast<double>(c.Passed) : 0;
            const int ms = c.Passed > 0 ? 0 : slowMs;
            Delay(*conn, "find", ms, us);
            Delay(*conn, "getMore", 0, us);
            double find = 0;
            for (int i = 0; i < repeats; ++i) {
                const double t = DrainFind(*conn, c.Find);
                if (find == 0 || t < find) find = t;
            }
            const TResult slowFind = run(session, std::atoi(port.c_str()));
            std::snprintf(note, sizeof note, "(the find alone %.2f s)", find);
            print(session.Name, "slow find", slowFind, note);
            Delay(*conn, "count", ms, us);
            const TResult slowCount = run(session, std::atoi(port.c_str()));
            std::snprintf(note, sizeof note, "%.2f x slow find, %.2f x the find alone",
                          slowCount.Seconds / slowFind.Seconds, slowCount.Seconds / find);
            print(session.Name, "slow count", slowCount, note);
            Delay(*conn, "count", 0);
            Delay(*conn, "getMore", 0);
            Delay(*conn, "find", 0);
        }
        const TResult slowNet = run(session, proxy.Port());
        std::snprintf(note, sizeof note, "%.2f x direct, %.1f round trips more",
                      slowNet.Seconds / direct.Seconds,
                      (slowNet.Seconds - direct.Seconds) * 1000.0 / delayMs);
        print(session.Name, "slow net", slowNet, note);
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
