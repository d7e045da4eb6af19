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
//   bench_transfer [documents [upsert documents]]   (default 200000; the upserts of PostgreSQL and
//   MySQL, one commit per row, read a collection of `upsert documents`, default documents / 10)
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

// `bench_transfer --measure FILE PROGRAM ARGS...`: runs the program and writes its peak resident
// memory (KB) to FILE; the exit status is the program's (128 when a signal ended it). A process's
// peak memory starts at that of the memory it was started from (posix_spawn and fork both), and
// this benchmark holds the rows in memory: a fresh, small copy of it starts the program instead.
int RunMeasured(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return 127;
    std::ofstream(argv[0]) << usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The program run to its end with its own peak memory.
TChildRun RunChild(const std::string& program, const std::vector<std::string>& args) {
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string rssFile = (std::filesystem::temp_directory_path() /
                                 ("qx_bench_transfer_rss_" + std::to_string(getpid()))).string();
    std::vector<std::string> all{self, "--measure", rssFile, program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    TChildRun r;
    const double t0 = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.Seconds = Now() - t0;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::ifstream(rssFile) >> r.MaxRssKb;
    std::filesystem::remove(rssFile);
    return r;
}

const char* kColumns[] = {"seq", "code", "name", "qty", "price", "active", "created", "category", "note",
                          "city", "zip", "tags"};

struct TTarget {
    std::string Kind;  // "SQLite", "PostgreSQL" or "MySQL"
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
        } else if (kind == "MySQL") {
            Conn.Server = Env("QX_TEST_MYSQL_HOST");
            Conn.Port = StrToIntDef(Env("QX_TEST_MYSQL_PORT"), 3306);
            Conn.Database = Env("QX_TEST_MYSQL_DATABASE");
            Conn.Username = Env("QX_TEST_MYSQL_USER");
            Conn.Password = Env("QX_TEST_MYSQL_PASSWORD");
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
                     "price numeric(10,2), active varchar(8), created " + std::string(Kind == "MySQL" ? "datetime" : "timestamp") +
                     ", category varchar(20), "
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
        return "[TargetDB]\nDBType=" + Kind + "\nServer=" + Conn.Server + "\nPort=" + IntToStr(static_cast<int64_t>(Conn.Port)) +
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
double WriteOnly(TTarget& target, const std::string& loadType, const TRows& rows, bool fresh = true) {
    if (fresh) target.Recreate();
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
                const std::string& loadCode, bool fresh = true) {
    if (fresh) target.Recreate();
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

// Best of `repeats` of (b) and of the whole run for one load type; `full`: into the table as the
// Append left it (every key there) instead of an empty one.
struct TFigures {
    double Write = 0, Whole = 0;
    long Peak = 0;
    long long Count = 0;
};

TFigures Measure(TTarget& target, const std::string& dir, const std::string& database, const std::string& collection,
                 const TRows& rows, const std::string& loadType, const std::string& code, bool full, int repeats) {
    TFigures f;
    for (int i = 0; i < repeats; ++i) {
        if (full) WriteOnly(target, "Append", rows);
        const double w = WriteOnly(target, loadType, rows, !full);
        if (f.Write == 0 || w < f.Write) f.Write = w;
        if (full) {
            const TChildRun fill = Whole(target, dir, database, collection, "0");
            if (fill.Status != 0) std::printf("  quorlix ended with status %d (see %s/bench.log)\n", fill.Status, dir.c_str());
        }
        const TChildRun whole = Whole(target, dir, database, collection, code, !full);
        if (whole.Status != 0) std::printf("  quorlix ended with status %d (see %s/bench.log)\n", whole.Status, dir.c_str());
        if (f.Whole == 0 || whole.Seconds < f.Whole) f.Whole = whole.Seconds;
        f.Peak = std::max(f.Peak, whole.MaxRssKb);
        f.Count = target.Count();
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--measure") return RunMeasured(argv + 2);
    const long long docs = argc > 1 ? std::atoll(argv[1]) : 200000;
    const long long upsertDocs = argc > 2 ? std::atoll(argv[2]) : docs / 10;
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
    for (const auto& [collection, n] : {std::pair<std::string, long long>{"small", upsertDocs}, {"orders", docs}}) {
        const TChildRun load = RunChild(QX_MONGO_LOAD_EXE, {"--uri", uri, "--db", database, "--collection", collection,
                                                            "--generate", std::to_string(n)});
        if (load.Status != 0) return 1;
    }
    std::printf("%lld documents (10 fields, an embedded document, an array), %lld for the one-commit-per-row "
                "upserts; best of %d\n", docs, upsertDocs, repeats);

    TRows rows, smallRows;
    double readBest = 0, smallReadBest = 0;
    for (int i = 0; i < repeats; ++i) {
        const double t = ReadOnly(database, "orders", rows);
        if (readBest == 0 || t < readBest) readBest = t;
        const double s = ReadOnly(database, "small", smallRows);
        if (smallReadBest == 0 || s < smallReadBest) smallReadBest = s;
    }
    std::printf("(a) read only, transfer's MongoDB reader: %.2f s for %lld (%.0f docs/s), %.2f s for %lld\n", readBest,
                docs, docs / readBest, smallReadBest, upsertDocs);
    std::printf("%-10s %-13s %7s %8s %8s %10s %12s %9s\n", "target", "load", "docs", "(b) s", "whole s", "docs/s",
                "whole/max", "rows");

    std::vector<std::string> kinds{"SQLite"};
    if (!Env("QX_TEST_PG_HOST").empty()) kinds.push_back("PostgreSQL");
    if (!Env("QX_TEST_MYSQL_HOST").empty()) kinds.push_back("MySQL");
    struct TLoad {
        const char* Label;
        const char* Type;
        const char* Code;
        bool Full;
    };
    const TLoad loads[] = {{"Append", "Append", "0", false}, {"Upsert empty", "Upsert", "3", false},
                           {"Upsert full", "Upsert", "3", true}};
    for (const std::string& kind : kinds) {
        TTarget target(kind, dir);
        const TChildRun small = Whole(target, dir, database, "small", "0");
        for (const TLoad& load : loads) {
            // SQLite's upsert runs in transactions; the servers' commit every row.
            const bool fewer = std::string(load.Type) == "Upsert" && kind != "SQLite";
            const std::string collection = fewer ? "small" : "orders";
            const TRows& input = fewer ? smallRows : rows;
            const double read = fewer ? smallReadBest : readBest;
            const long long n = fewer ? upsertDocs : docs;
            const TFigures f = Measure(target, dir, database, collection, input, load.Type, load.Code, load.Full, repeats);
            std::printf("%-10s %-13s %7lld %8.2f %8.2f %10.0f %12.2f %9lld\n", kind.c_str(), load.Label, n, f.Write,
                        f.Whole, n / f.Whole, f.Whole / std::max(read, f.Write), f.Count);
            if (std::string(load.Label) == "Append")
                std::printf("%-10s peak memory of quorlix: %ld KB for %lld documents, %ld KB for %lld\n", kind.c_str(),
                            small.MaxRssKb, upsertDocs, f.Peak, docs);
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
