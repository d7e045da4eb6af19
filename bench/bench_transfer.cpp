// A whole transfer by the quorlix executable next to its two halves, in the same run: 200,000
// MongoDB documents (10 fields, one embedded document, one array) from the server of
// QX_TEST_MONGO_URI into SQLite and PostgreSQL (QX_TEST_PG_*), with the load types Append and
// Upsert. For each: documents/s of
//   (whole) quorlix session=... logfile=...,
//   (a) reading the documents only, through the transfer's MongoDB reader and provider,
//   (b) writing the same rows only, through the transfer's database writer,
// and the ratio (a + b) / whole (1.0: the transfer costs no more than its two halves). The peak
// resident memory of the quorlix process is shown for 20,000 and for 200,000 documents.
//   bench_transfer [documents]        (default 200000)
// The collection is filled by qx_mongo_load; best of QX_BENCH_REPEAT runs (default 1). Not a test.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/UDBConvertObjectFactory.h"
#include "transfer/UDBTableStruct.h"
#include "transfer/UDBWriter.h"
#include "transfer/UMongoReader.h"
#include "transfer/UUniDBWriters.h"

extern char** environ;

using namespace quorlix;

namespace {

using TRows = std::vector<std::vector<std::string>>;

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
    long MaxRssKb = 0;
};

// The program run to its end with its own resource usage.
TChildRun RunChild(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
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
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.Seconds = Now() - t0;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    r.MaxRssKb = usage.ru_maxrss;
    return r;
}

const char* kColumns[] = {"seq", "code", "name", "qty", "price", "active", "created", "category", "note",
                          "city", "zip", "tags"};

struct TTarget {
    std::string Kind;  // "SQLite" or "PostgreSQL"
    std::string Schema;
    TDBObjectFactory Factory;
    TUniConnection& Conn;
    std::string SqliteFile;

    TTarget(const std::string& kind, const std::string& dir)
        : Kind(kind), Factory(kind), Conn(*Factory.GetConnection()) {
        if (kind == "SQLite") {
            SqliteFile = dir + "/bench.db";
            Conn.Database = SqliteFile;
            Conn.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        } else {
            Conn.Server = Env("QX_TEST_PG_HOST");
            Conn.Port = StrToIntDef(Env("QX_TEST_PG_PORT"), 5432);
            Conn.Database = Env("QX_TEST_PG_DATABASE");
            Conn.Username = Env("QX_TEST_PG_USER");
            Conn.Password = Env("QX_TEST_PG_PASSWORD");
        }
        Conn.Connect();
        if (kind == "PostgreSQL") {
            Schema = "qx_bench_transfer_" + IntToStr(static_cast<int64_t>(getpid()));
            Conn.ExecSQL("create schema " + Schema);
        }
    }
    ~TTarget() {
        try {
            if (!Schema.empty()) Conn.ExecSQL("drop schema " + Schema + " cascade");
        } catch (...) {
        }
    }
    std::string Table() const { return Schema.empty() ? std::string("orders") : Schema + ".orders"; }
    void Recreate() {
        try {
            Conn.ExecSQL("drop table " + Table());
        } catch (const std::exception&) {
            // not there yet
        }
        Conn.ExecSQL("create table " + Table() +
                     " (seq integer, code varchar(20) not null primary key, name varchar(40), qty integer, "
                     "price numeric(10,2), active varchar(8), created timestamp, category varchar(20), "
                     "note varchar(80), city varchar(40), zip varchar(10), tags varchar(100))");
    }
    long long Count() {
        TUniQuery q(&Conn);
        q.SetSQL("select count(*) from " + Table());
        q.Open();
        return q.Fields()[0].AsLargeInt();
    }
    std::string Section() const {
        if (Kind == "SQLite") return "[TargetDB]\nDBType=SQLite\nDatabase=" + SqliteFile + "\n";
        return "[TargetDB]\nDBType=PostgreSQL\nServer=" + Conn.Server + "\nPort=" + IntToStr(static_cast<int64_t>(Conn.Port)) +
               "\nDatabase=" + Conn.Database + "\nUsername=" + Conn.Username +
               "\nSavePassword=1\nPasswordEncrypted=0\nPassword=" + Conn.Password + "\n";
    }
};

std::string MongoHostPort(std::string& port) {
    std::string rest = Env("QX_TEST_MONGO_URI").substr(10);  // after "mongodb://"
    rest = rest.substr(0, rest.find('/'));
    const size_t colon = rest.rfind(':');
    port = rest.substr(colon + 1);
    return rest.substr(0, colon);
}

std::unique_ptr<TUniConnection> MongoConnection(const std::string& database) {
    RegisterMongoProvider();
    std::string port;
    const std::string host = MongoHostPort(port);
    auto c = std::make_unique<TUniConnection>();
    c->ProviderName = "MongoDB";
    c->Server = host + ":" + port;
    c->Database = database;
    c->LoginPrompt = false;
    c->Connect();
    return c;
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
double WriteOnly(TTarget& target, const std::string& loadType, const TRows& rows) {
    target.Recreate();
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

TChildRun Whole(TTarget& target, const std::string& dir, const std::string& database, const std::string& collection,
                const std::string& loadCode) {
    target.Recreate();
    std::string port;
    const std::string host = MongoHostPort(port);
    std::string fields;
    for (const char* c : kColumns) fields += (fields.empty() ? "" : "|") + std::string(c) + ";;;";
    const std::string session = dir + "/bench.uld";
    std::ofstream(session) << "[Convert]\nConvertType=MongoCollectionToTable\nSourceType=MongoCollection\n"
                              "DestType=Table\nSourceCollection="
                           << collection << "\nUseComplexData=0\nDestSchema=" << target.Schema
                           << "\nDestTable=orders\nLoadType=" << loadCode << "\nUpdateKey=code\nDestFields=" << fields
                           << "\nErrorsToAllow=0\n\n[SourceDB]\nDBType=MongoDB\nConnectType=Options\nServer=" << host
                           << "\nPort=" << port << "\nDatabase=" << database << "\n\n"
                           << target.Section();
    return RunChild(QX_QUORLIX_EXE, {"session=" + session, "logfile=" + dir + "/bench.log"});
}

}  // namespace

int main(int argc, char** argv) {
    const long long docs = argc > 1 ? std::atoll(argv[1]) : 200000;
    const int repeats = std::max(1, std::atoi(Env("QX_BENCH_REPEAT").c_str()));
    if (Env("QX_TEST_MONGO_URI").empty()) {
        std::fprintf(stderr, "bench_transfer: QX_TEST_MONGO_URI is not set (source scripts/services/start-all)\n");
        return 1;
    }
    RegisterDBWriters();
    const std::string dir = (std::filesystem::temp_directory_path() / ("qx_bench_transfer_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    const std::string database = "qx_bench_transfer_" + std::to_string(getpid());
    const std::string uri = Env("QX_TEST_MONGO_URI");
    for (const auto& [collection, n] : {std::pair<std::string, long long>{"small", docs / 10}, {"orders", docs}}) {
        const TChildRun load = RunChild(QX_MONGO_LOAD_EXE, {"--uri", uri, "--db", database, "--collection", collection,
                                                            "--generate", std::to_string(n)});
        if (load.Status != 0) return 1;
    }
    std::printf("%lld documents (10 fields, an embedded document, an array); best of %d\n", docs, repeats);

    TRows rows;
    double readBest = 0;
    for (int i = 0; i < repeats; ++i) {
        const double t = ReadOnly(database, "orders", rows);
        if (readBest == 0 || t < readBest) readBest = t;
    }
    std::printf("(a) read only, transfer's MongoDB reader      %10.0f docs/s\n", docs / readBest);

    std::vector<std::string> kinds{"SQLite"};
    if (!Env("QX_TEST_PG_HOST").empty()) kinds.push_back("PostgreSQL");
    for (const std::string& kind : kinds) {
        TTarget target(kind, dir);
        const TChildRun small = Whole(target, dir, database, "small", "0");
        for (const auto& [loadType, code] : {std::pair<std::string, std::string>{"Append", "0"}, {"Upsert", "3"}}) {
            double writeBest = 0, wholeBest = 0;
            long peak = 0;
            long long count = 0;
            for (int i = 0; i < repeats; ++i) {
                const double w = WriteOnly(target, loadType, rows);
                if (writeBest == 0 || w < writeBest) writeBest = w;
                const TChildRun whole = Whole(target, dir, database, "orders", code);
                if (whole.Status != 0) std::printf("  quorlix ended with status %d (see %s/bench.log)\n", whole.Status, dir.c_str());
                if (wholeBest == 0 || whole.Seconds < wholeBest) wholeBest = whole.Seconds;
                peak = std::max(peak, whole.MaxRssKb);
                count = target.Count();
            }
            std::printf("%-10s %-6s (b) write only %9.0f docs/s   whole quorlix run %9.0f docs/s   "
                        "(a+b)/whole %.2f   rows %lld\n",
                        kind.c_str(), loadType.c_str(), docs / writeBest, docs / wholeBest,
                        (readBest + writeBest) / wholeBest, count);
            if (loadType == "Append")
                std::printf("%-10s peak memory of quorlix: %ld KB for %lld documents, %ld KB for %lld\n", kind.c_str(),
                            small.MaxRssKb, docs / 10, peak, docs);
        }
    }
    try {
        auto conn = MongoConnection(database);
        TUniQuery q(conn.get());
        q.ParamCheck = false;
        q.SetSQL("{\"dropDatabase\": 1}");
        q.Execute();
    } catch (const std::exception&) {
    }
    std::filesystem::remove_all(dir);
    return 0;
}
