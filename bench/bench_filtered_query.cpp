// A filtered MongoDB query next to the unfiltered read of the same collection, in the same run:
// 200,000 documents (10 fields, one embedded document, one array) on the server of
// QX_TEST_MONGO_URI, the filter {"seq": {"$lt": 160000}} matching 80 % of them. For each, the
// seconds of
//   (reader) the transfer's MongoDB reader alone, every value of every row taken, and
//   (whole)  quorlix session=... logfile=... into an SQLite file (".uld" / ".ulq"),
// and the ratio filtered / unfiltered per document. A filtered query is read through one cursor,
// so its time per document stays that of the plain read (it once grew with the square of the rows).
// Then a filter matching 10 documents: the whole ".ulq" run next to one read of those 10 by the
// reader, with the finds and getMores the run sent (counted by the test server; a real server
// does not record them). Each find of a filter scans the collection: the run sends one look at the
// first documents (for the columns, the samples and the structure) and its own read.
//   bench_filtered_query [documents]      (default 200000; 1000000 for the size of a large collection)
// Best of QX_BENCH_REPEAT runs (default 3), the kinds interleaved. Not a test.
#include <spawn.h>
#include <sys/wait.h>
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

#include "BenchTarget.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/read/UMongoReader.h"

extern char** environ;

using namespace quorlix;
using bench::MongoConnection;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct TChildRun {
    int Status = -1;
    double Seconds = 0;
};

TChildRun RunChild(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    TChildRun r;
    const double t0 = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.Seconds = Now() - t0;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return r;
}

std::string MongoHostPort(std::string& port) {
    std::string rest = Env("QX_TEST_MONGO_URI").substr(10);  // after "mongodb://"
    rest = rest.substr(0, rest.find('/'));
    const size_t colon = rest.rfind(':');
    port = rest.substr(colon + 1);
    return rest.substr(0, colon);
}

// Every row and value through the transfer's reader; the rows read.
double ReadOnly(TUniConnection& conn, const std::string& command, long long& rows) {
    TMongoReader reader;
    reader.SetConnection(&conn);
    reader.SourceType = "MongoQuery";
    reader.SetCommand(command);
    const double t0 = Now();
    reader.Open();
    const int n = reader.GetFieldCount();
    rows = 0;
    size_t bytes = 0;
    while (reader.HasRow()) {
        reader.Next();
        for (int i = 0; i < n; ++i) bytes += reader.FilteredValue(i).size();
        ++rows;
    }
    reader.Close();
    const double seconds = Now() - t0;
    if (bytes == 0) std::printf("  (no values read)\n");
    return seconds;
}

// The find and getMore commands the test server has received for the collection; -1 each
// against a server that does not record them.
struct TSent {
    long long Finds = -1, GetMores = -1;
};

TSent Sent(TUniConnection& conn, const std::string& database) {
    TSent s;
    try {
        TUniQuery q(&conn);
        q.ParamCheck = false;
        q.SetSQL("{\"qxRecordedCommands\": 1, \"collection\": \"orders\", \"db\": \"" + database + "\"}");
        q.Open();
        const auto commands = nlohmann::json::parse(q.FieldByName("commands").AsString());
        s.Finds = s.GetMores = 0;
        for (const auto& c : commands) {
            if (c["name"] == "find") ++s.Finds;
            if (c["name"] == "getMore") ++s.GetMores;
        }
    } catch (const std::exception&) {
        // Not the test server.
    }
    return s;
}

const char* kColumns[] = {"seq",     "code",     "name", "qty",  "price", "active",
                          "created", "category", "note", "city", "zip",   "tags"};

// A whole run of quorlix: the collection (empty query) or the query into a new SQLite file.
TChildRun Whole(const std::string& dir, const std::string& database, const std::string& query) {
    const std::string db = dir + "/bench.db";
    std::filesystem::remove(db);
    {
        // A new file with the table: a session writes into a table that exists.
        TDBObjectFactory factory("SQLite");
        TUniConnection& c = *factory.GetConnection();
        c.Database = db;
        c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        c.Connect();
        c.ExecSQL(
            "create table orders (seq integer, code varchar(20) not null primary key, name varchar(40), "
            "qty integer, price numeric(10,2), active varchar(8), created timestamp, category varchar(20), "
            "note varchar(80), city varchar(40), zip varchar(10), tags varchar(100))");
    }
    std::string port;
    const std::string host = MongoHostPort(port);
    std::string fields;
    for (const char* c : kColumns) fields += (fields.empty() ? "" : "|") + std::string(c) + ";;;";
    const bool filtered = !query.empty();
    const std::string session = dir + (filtered ? "/bench.ulq" : "/bench.uld");
    std::ofstream out(session);
    out << "[Convert]\nConvertType=" << (filtered ? "MongoQueryToTable" : "MongoCollectionToTable")
        << "\nSourceType=" << (filtered ? "MongoQuery" : "MongoCollection") << "\nDestType=Table\n";
    if (filtered)
        out << "Query=" << query << "\n";
    else
        out << "SourceCollection=orders\n";
    out << "UseComplexData=0\nDestTable=orders\nLoadType=0\nDestFields=" << fields
        << "\nErrorsToAllow=0\n\n[SourceDB]\nDBType=MongoDB\nConnectType=Options\nServer=" << host
        << "\nPort=" << port << "\nDatabase=" << database << "\n\n[TargetDB]\nDBType=SQLite\nDatabase=" << db
        << "\n";
    out.close();
    return RunChild(QX_QUORLIX_EXE, {"session=" + session, "logfile=" + dir + "/bench.log"});
}

}  // namespace

int main(int argc, char** argv) {
    const long long docs = argc > 1 ? std::atoll(argv[1]) : 200000;
    const int repeats =
        std::max(1, Env("QX_BENCH_REPEAT").empty() ? 3 : std::atoi(Env("QX_BENCH_REPEAT").c_str()));
    if (Env("QX_TEST_MONGO_URI").empty()) {
        std::fprintf(
            stderr,
            "bench_filtered_query: QX_TEST_MONGO_URI is not set (source scripts/services/start-all)\n");
        return 1;
    }
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("qx_bench_filtered_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const std::string database = "qx_bench_filtered_" + std::to_string(getpid());
    if (RunChild(QX_MONGO_LOAD_EXE, {"--uri", Env("QX_TEST_MONGO_URI"), "--db", database, "--collection",
                                     "orders", "--generate", std::to_string(docs)})
            .Status != 0)
        return 1;
    const long long matching = docs * 8 / 10;
    const std::string filter =
        "{\"find\": \"orders\", \"filter\": {\"seq\": {\"$lt\": " + std::to_string(matching) + "}}}";
    const std::string plain = "{\"find\": \"orders\"}";
    std::printf("%lld documents, the filter matches %lld; best of %d\n", docs, matching, repeats);

    const long long few = std::min(10LL, docs);
    const std::string fewFilter =
        "{\"find\": \"orders\", \"filter\": {\"seq\": {\"$gte\": " + std::to_string(docs - few) + "}}}";

    auto conn = MongoConnection(database);
    double readPlain = 0, readFiltered = 0, wholePlain = 0, wholeFiltered = 0, readFew = 0, wholeFew = 0;
    long long rowsPlain = 0, rowsFiltered = 0, rowsFew = 0;
    TSent fewSent;
    auto best = [](double& b, double t) { b = b == 0 ? t : std::min(b, t); };
    for (int i = 0; i < repeats; ++i) {
        best(readPlain, ReadOnly(*conn, plain, rowsPlain));
        best(readFiltered, ReadOnly(*conn, filter, rowsFiltered));
        best(readFew, ReadOnly(*conn, fewFilter, rowsFew));
        const TChildRun p = Whole(dir, database, "");
        const TChildRun f = Whole(dir, database, filter);
        const TSent before = Sent(*conn, database);
        const TChildRun w = Whole(dir, database, fewFilter);
        const TSent after = Sent(*conn, database);
        if (p.Status != 0 || f.Status != 0 || w.Status != 0)
            std::printf("  quorlix ended with status %d / %d / %d (see %s/bench.log)\n", p.Status, f.Status,
                        w.Status, dir.c_str());
        best(wholePlain, p.Seconds);
        best(wholeFiltered, f.Seconds);
        best(wholeFew, w.Seconds);
        if (before.Finds >= 0) fewSent = {after.Finds - before.Finds, after.GetMores - before.GetMores};
    }
    std::printf("reader, no filter     %8lld rows  %7.2f s  %9.0f docs/s\n", rowsPlain, readPlain,
                rowsPlain / readPlain);
    std::printf("reader, filter 80 %%   %8lld rows  %7.2f s  %9.0f docs/s   time %.2fx the plain read\n",
                rowsFiltered, readFiltered, rowsFiltered / readFiltered, readFiltered / readPlain);
    std::printf("quorlix .uld          %8lld rows  %7.2f s  %9.0f docs/s\n", docs, wholePlain,
                docs / wholePlain);
    std::printf("quorlix .ulq filter   %8lld rows  %7.2f s  %9.0f docs/s   time %.2fx the plain run\n",
                matching, wholeFiltered, matching / wholeFiltered, wholeFiltered / wholePlain);
    std::printf("reader, filter %-6lld %8lld rows  %7.2f s                   one read of them\n", few,
                rowsFew, readFew);
    std::printf("quorlix .ulq %-8lld %8lld rows  %7.2f s                   time %.2fx one read of them", few,
                few, wholeFew, wholeFew / readFew);
    if (fewSent.Finds >= 0)
        std::printf(", %lld finds and %lld getMores sent", fewSent.Finds, fewSent.GetMores);
    std::printf("\n");
    try {
        TUniQuery q(conn.get());
        q.ParamCheck = false;
        q.SetSQL("{\"dropDatabase\": 1}");
        q.Execute();
    } catch (const std::exception&) {}
    std::filesystem::remove_all(dir);
    return 0;
}
