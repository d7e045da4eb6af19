#pragma once
// Shared parts of the database-access benchmarks: the 200,000 x 10 data set, timing, memory and the
// runs through our layer. Each provider's benchmark adds the raw client loops.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>

#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniLoader.h"
#include "platform/dac/UUniQuery.h"

namespace quorlix::bench {

constexpr int kRows = 200000;
constexpr int kBatch = 1000;
inline const char* kInsert =
    "insert into %s (id, a, b, c, f, g, s1, s2, s3, s4) values (:id, :a, :b, :c, :f, :g, :s1, :s2, :s3, :s4)";

inline std::string Env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

// Column values of row i: four integers, two doubles, four texts of 12 to 30 characters.
inline int64_t IntValue(int i, int col) { return static_cast<int64_t>(i) * (col + 3) % 1000003; }
inline double FloatValue(int i, int col) { return i / (col + 1.5); }
inline std::string TextValue(int i, int col) {
    return "value-" + std::to_string(i) + std::string(static_cast<size_t>(6 + col * 4), 'x');
}

// Wall-clock seconds of f; cpuSeconds (when given) receives this process's user + system CPU time
// spent in f, which tells the client's own work apart from waiting for the server.
inline double Seconds(const std::function<void()>& f, double* cpuSeconds = nullptr) {
    auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    double c0 = cpu();
    auto t0 = std::chrono::steady_clock::now();
    f();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (cpuSeconds) *cpuSeconds = cpu() - c0;
    return wall;
}

inline long RssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The best (shortest) of several runs of one measurement, with the client CPU time of that run.
struct TTiming {
    double Wall = 0;
    double Cpu = 0;
    void Add(double wall, double cpu) {
        if (Wall == 0 || wall < Wall) {
            Wall = wall;
            Cpu = cpu;
        }
    }
};

inline void Report(const char* what, const TTiming& t, const TTiming* raw, const char* rawName) {
    double rate = kRows / t.Wall;
    if (raw)
        std::printf("%-36s %10.0f rows/s  client cpu %5.2f s   ratio to %s: %.2f\n", what, rate, t.Cpu,
                    rawName, raw->Wall / t.Wall);
    else
        std::printf("%-36s %10.0f rows/s  client cpu %5.2f s\n", what, rate, t.Cpu);
}

// Runs per measurement (QX_BENCH_REPEAT, default 3): the machine is shared, so the best of a few runs
// taken in turn with the raw loop is the figure compared.
inline int Repeats() {
    int n = std::atoi(Env("QX_BENCH_REPEAT").c_str());
    return n > 0 ? n : 3;
}

// QX_BENCH_ONLY: a comma-separated subset of prepared, array, loader, read (all when unset), for
// profiling one path.
inline bool Wanted(const char* what) {
    std::string only = Env("QX_BENCH_ONLY");
    if (only.empty()) return true;
    return ("," + only + ",").find("," + std::string(what) + ",") != std::string::npos;
}

inline void SetRowParams(TUniQuery& q, int i, size_t item) {
    q.Params()[0].Items(item).SetAsInteger(i);
    for (int c = 0; c < 3; ++c) q.Params()[1 + c].Items(item).SetAsLargeInt(IntValue(i, c));
    for (int c = 0; c < 2; ++c) q.Params()[4 + c].Items(item).SetAsFloat(FloatValue(i, c));
    for (int c = 0; c < 4; ++c) q.Params()[6 + c].Items(item).SetAsString(TextValue(i, c));
}

inline void OursPrepared(TUniConnection& conn, const std::string& table) {
    TUniQuery q(&conn);
    char sql[512];
    std::snprintf(sql, sizeof sql, kInsert, table.c_str());
    q.SetSQL(sql);
    q.Prepare();
    conn.StartTransaction();
    for (int i = 0; i < kRows; ++i) {
        SetRowParams(q, i, 0);
        q.ExecSQL();
    }
    conn.Commit();
}

inline void OursArray(TUniConnection& conn, const std::string& table) {
    TUniQuery q(&conn);
    char sql[512];
    std::snprintf(sql, sizeof sql, kInsert, table.c_str());
    q.SetSQL(sql);
    q.Prepare();
    q.Params().SetArraySize(kBatch);
    for (int start = 0; start < kRows; start += kBatch) {
        for (int j = 0; j < kBatch; ++j) SetRowParams(q, start + j, static_cast<size_t>(j));
        q.Execute(kBatch);
    }
}

inline void OursLoader(TUniConnection& conn, const std::string& table) {
    TUniLoader l(&conn);
    l.TableName = table;
    l.CreateColumns();
    for (int start = 0; start < kRows; start += 20000) {
        for (int i = start; i < start + 20000; ++i) {
            l.NewRow();
            l.SetValue(0, TDBValue::Integer(i));
            for (int c = 0; c < 3; ++c)
                l.SetValue(1 + static_cast<size_t>(c), TDBValue::Integer(IntValue(i, c)));
            for (int c = 0; c < 2; ++c)
                l.SetValue(4 + static_cast<size_t>(c), TDBValue::Float(FloatValue(i, c)));
            for (int c = 0; c < 4; ++c)
                l.SetValue(6 + static_cast<size_t>(c), TDBValue::Text(TextValue(i, c)));
        }
        l.Load();
    }
}

// Reads every value; returns a checksum so the work is not optimised away.
inline int64_t OursRead(TUniConnection& conn, const std::string& table, long* rssGrowthKb) {
    TUniQuery q(&conn);
    q.UniDirectional = true;
    q.FetchRows = 50;
    q.SetSQL("select id, a, b, c, f, g, s1, s2, s3, s4 from " + table);
    long before = RssKb();
    q.Open();
    int64_t sum = 0;
    long peak = before;
    for (int64_t n = 0; !q.Eof(); q.Next(), ++n) {
        for (size_t i = 0; i < 10; ++i) {
            const TDBValue& v = q.Fields()[i].Value();
            sum += v.Kind() == TValueKind::vkText ? static_cast<int64_t>(v.RawText().size()) : 1;
        }
        if (n % 20000 == 0) peak = std::max(peak, RssKb());
    }
    if (rssGrowthKb) *rssGrowthKb = peak - before;
    return sum;
}

inline void Run(TUniConnection& conn, const std::string& createTable, const std::string& table,
                const std::function<void()>& rawPrepared, const std::function<void()>& rawBulk,
                const char* rawBulkName, const std::function<int64_t()>& rawRead,
                const std::function<void()>& rawUnitBulk = nullptr, const char* rawUnitName = "") {
    auto fresh = [&] {
        try {
            conn.ExecSQL("drop table " + table);
        } catch (const EDatabaseError&) {}
        conn.ExecSQL(createTable);
    };
    auto measure = [&](TTiming& t, const std::function<void()>& f) {
        fresh();
        double cpu = 0;
        double wall = Seconds(f, &cpu);
        t.Add(wall, cpu);
    };
    const int repeats = Repeats();
    std::printf("%s, %d rows x 10 columns, best of %d runs\n", conn.ProviderName.c_str(), kRows, repeats);
    TTiming rawP, ourP, rawB, rawU, ourA, ourL, rawR, ourR;
    long growth = 0;
    bool sumsEqual = true;
    for (int run = 0; run < repeats; ++run) {
        if (Wanted("prepared")) {
            measure(rawP, rawPrepared);
            measure(ourP, [&] { OursPrepared(conn, table); });
        }
        if (Wanted("array") || Wanted("loader")) measure(rawB, rawBulk);
        // A raw bulk path in the array execution's units, for providers that give one: it tells the
        // cost of the unit itself apart from our client's work.
        if (Wanted("array") && rawUnitBulk) measure(rawU, rawUnitBulk);
        // The bulk paths run inside one transaction, as the raw loops do.
        if (Wanted("array"))
            measure(ourA, [&] {
                conn.StartTransaction();
                OursArray(conn, table);
                conn.Commit();
            });
        if (Wanted("loader") || Wanted("read"))
            measure(ourL, [&] {
                conn.StartTransaction();
                OursLoader(conn, table);
                conn.Commit();
            });
        if (Wanted("read")) {
            // Both read the rows the loader just wrote.
            int64_t rawSum = 0, ourSum = 0;
            double cpu = 0;
            double wall = Seconds([&] { rawSum = rawRead(); }, &cpu);
            rawR.Add(wall, cpu);
            long g = 0;
            wall = Seconds([&] { ourSum = OursRead(conn, table, &g); }, &cpu);
            ourR.Add(wall, cpu);
            growth = std::max(growth, g);
            sumsEqual = sumsEqual && rawSum == ourSum;
        }
    }
    if (Wanted("prepared")) {
        Report("raw prepared loop, one transaction", rawP, nullptr, "");
        Report("TUniQuery prepared, one transaction", ourP, &rawP, "raw prepared loop");
    }
    if (Wanted("array") || Wanted("loader"))
        Report((std::string("raw bulk: ") + rawBulkName).c_str(), rawB, nullptr, "");
    if (Wanted("array") && rawUnitBulk)
        Report((std::string("raw bulk: ") + rawUnitName).c_str(), rawU, nullptr, "");
    if (Wanted("array")) Report("TUniQuery array execution (1000)", ourA, &rawB, "raw bulk");
    if (Wanted("array") && rawUnitBulk)
        Report("TUniQuery array execution (1000)", ourA, &rawU, (std::string("raw ") + rawUnitName).c_str());
    if (Wanted("loader")) Report("TUniLoader", ourL, &rawB, "raw bulk");
    if (Wanted("read")) {
        Report("raw read loop", rawR, nullptr, "");
        Report("TUniQuery unidirectional read", ourR, &rawR, "raw read loop");
        std::printf("memory growth while reading unidirectionally: %ld KiB; checksums %s\n", growth,
                    sumsEqual ? "equal" : "DIFFER");
    }
    conn.ExecSQL("drop table " + table);
}

}  // namespace quorlix::bench
