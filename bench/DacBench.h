#pragma once
// Shared parts of the database-access benchmarks: the 200,000 x 10 data set, timing, memory and the
// runs through our layer. Each provider's benchmark adds the raw client loops.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniLoader.h"
#include "platform/dac/UUniQuery.h"

namespace quorlix::bench {

constexpr int kRows = 200000;
constexpr int kBatch = 1000;
inline const char* kInsert = "insert into %s (id, a, b, c, f, g, s1, s2, s3, s4) values (:id, :a, :b, :c, :f, :g, :s1, :s2, :s3, :s4)";

inline std::string Env(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? v : "";
}

// Column values of row i: four integers, two doubles, four texts of 12 to 30 characters.
inline int64_t IntValue(int i, int col) { return static_cast<int64_t>(i) * (col + 3) % 1000003; }
inline double FloatValue(int i, int col) { return i / (col + 1.5); }
inline std::string TextValue(int i, int col) { return "value-" + std::to_string(i) + std::string(static_cast<size_t>(6 + col * 4), 'x'); }

inline double Seconds(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline long RssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

inline void Report(const char* what, double seconds, double rawSeconds, const char* rawName) {
    double rate = kRows / seconds;
    if (rawSeconds > 0)
        std::printf("%-34s %10.0f rows/s   ratio to %s: %.2f\n", what, rate, rawName, rawSeconds / seconds);
    else
        std::printf("%-34s %10.0f rows/s\n", what, rate);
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
            for (int c = 0; c < 3; ++c) l.SetValue(1 + static_cast<size_t>(c), TDBValue::Integer(IntValue(i, c)));
            for (int c = 0; c < 2; ++c) l.SetValue(4 + static_cast<size_t>(c), TDBValue::Float(FloatValue(i, c)));
            for (int c = 0; c < 4; ++c) l.SetValue(6 + static_cast<size_t>(c), TDBValue::Text(TextValue(i, c)));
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
                const std::function<void()>& rawPrepared, const std::function<void()>& rawBulk, const char* rawBulkName,
                const std::function<int64_t()>& rawRead) {
    auto fresh = [&] {
        try {
            conn.ExecSQL("drop table " + table);
        } catch (const EDatabaseError&) {
        }
        conn.ExecSQL(createTable);
    };
    std::printf("%s, %d rows x 10 columns\n", conn.ProviderName.c_str(), kRows);
    fresh();
    double rawP = Seconds(rawPrepared);
    Report("raw prepared loop, one transaction", rawP, 0, "");
    fresh();
    double ourP = Seconds([&] { OursPrepared(conn, table); });
    Report("TUniQuery prepared, one transaction", ourP, rawP, "raw prepared loop");
    fresh();
    double rawB = Seconds(rawBulk);
    Report((std::string("raw bulk: ") + rawBulkName).c_str(), rawB, 0, "");
    // The bulk paths run inside one transaction, as the raw loops do.
    fresh();
    double ourA = Seconds([&] {
        conn.StartTransaction();
        OursArray(conn, table);
        conn.Commit();
    });
    Report("TUniQuery array execution (1000)", ourA, rawB, "raw bulk");
    fresh();
    double ourL = Seconds([&] {
        conn.StartTransaction();
        OursLoader(conn, table);
        conn.Commit();
    });
    Report("TUniLoader", ourL, rawB, "raw bulk");
    int64_t rawSum = 0, ourSum = 0;
    double rawR = Seconds([&] { rawSum = rawRead(); });
    Report("raw read loop", rawR, 0, "");
    long growth = 0;
    double ourR = Seconds([&] { ourSum = OursRead(conn, table, &growth); });
    Report("TUniQuery unidirectional read", ourR, rawR, "raw read loop");
    std::printf("memory growth while reading unidirectionally: %ld KiB; checksums %s\n", growth,
                rawSum == ourSum ? "equal" : "DIFFER");
    conn.ExecSQL("drop table " + table);
}

}  // namespace quorlix::bench
