// The transfer's database writers: 200,000 rows of 10 columns (integers, floats, a date, texts and
// NULLs, handed over as texts the way a source delivers them) written by the writer for each load
// type and write method into SQLite, PostgreSQL and MariaDB, next to the data-access layer's own
// bulk path (the loader with typed values) in the same run. Prints rows/s, the ratio to the loader
// and how much the resident memory grew during each run.
//
// QX_BENCH_ROWS overrides the row count, QX_BENCH_REPEAT the rounds (best of them; default 1); QX_BENCH_KINDS
// (comma-separated of sqlite, postgresql, mysql) picks the databases; QX_BENCH_RUNS (comma-separated of
// LoadType/method, "default" for the writer's own choice) picks the runs. Not a test: it asserts nothing
// beyond the rows being written.
#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>

#include "DacBench.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDateFormatParser.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/table/UTableStruct.h"
#include "transfer/write/UDBWriter.h"
#include "transfer/write/UUniDBWriters.h"

using namespace quorlix;
using namespace quorlix::bench;

namespace {

int Rows() {
    const int n = std::atoi(Env("QX_BENCH_ROWS").c_str());
    return n > 0 ? n : kRows;
}

bool KindWanted(const char* kind) {
    const std::string only = Env("QX_BENCH_KINDS");
    return only.empty() || ("," + only + ",").find("," + std::string(kind) + ",") != std::string::npos;
}

const char* const kColumns[] = {"id", "a", "b", "f", "g", "d", "s1", "s2", "s3", "s4"};

// The texts of row i: NULLs in a (every 7th) and s4 (every 5th), an empty text in s4 every 9th.
void RowTexts(int i, std::string (&v)[10]) {
    v[0] = std::to_string(i);
    v[1] = i % 7 == 0 ? "null" : std::to_string(IntValue(i, 0));
    v[2] = std::to_string(IntValue(i, 1));
    v[3] = TDBValue::Float(FloatValue(i, 0)).AsString();
    v[4] = TDBValue::Float(FloatValue(i, 1)).AsString();
    char d[16];
    std::snprintf(d, sizeof d, "%04d-%02d-%02d", 2000 + i % 25, 1 + i % 12, 1 + i % 28);
    v[5] = d;
    for (int c = 0; c < 3; ++c) v[6 + c] = TextValue(i, c);
    v[9] = i % 5 == 0 ? "null" : i % 9 == 0 ? "" : TextValue(i, 3);
}

class TBench {
public:
    TBench(TUniConnection& connection, const std::string& schema) : Conn(connection), Schema(schema) {
        Helper = CreateDBHelper(connection.ProviderName);
        Table = "qx_bench_writer";
    }

    std::string Full() const { return Helper->GetFullTableName(Schema, Table); }

    void Fresh() {
        try {
            Conn.ExecSQL("drop table " + Full());
        } catch (const Exception&) {
            // not there yet
        }
        const std::string k = Conn.ProviderName;
        const std::string f = k == "PostgreSQL" ? "double precision" : "double";
        Conn.ExecSQL("create table " + Full() + " (id integer primary key, a integer, b integer, f " + f +
                     ", g " + f +
                     ", d date, s1 varchar(60), s2 varchar(60), s3 varchar(60), s4 varchar(60))");
    }

    // The data-access layer's loader with typed values: the reference.
    void RawLoader(int rows) {
        TUniLoader l(&Conn);
        l.TableName = Full();
        const TFieldType types[] = {ftInteger, ftInteger, ftInteger, ftFloat,  ftFloat,
                                    ftDate,    ftString,  ftString,  ftString, ftString};
        for (int c = 0; c < 10; ++c) l.Columns().push_back({kColumns[c], types[c], 0});
        for (int i = 0; i < rows; ++i) {
            l.NewRow();
            l.SetValue(0, TDBValue::Integer(i));
            if (i % 7) l.SetValue(1, TDBValue::Integer(IntValue(i, 0)));
            l.SetValue(2, TDBValue::Integer(IntValue(i, 1)));
            l.SetValue(3, TDBValue::Float(FloatValue(i, 0)));
            l.SetValue(4, TDBValue::Float(FloatValue(i, 1)));
            l.SetValue(5, TDBValue::DateTime(EncodeDate(2000 + i % 25, 1 + i % 12, 1 + i % 28)));
            for (int c = 0; c < 3; ++c)
                l.SetValue(6 + static_cast<size_t>(c), TDBValue::Text(TextValue(i, c)));
            if (i % 5) l.SetValue(9, TDBValue::Text(i % 9 == 0 ? std::string() : TextValue(i, 3)));
            if ((i + 1) % 2000 == 0) l.Load();
        }
        l.Load();
    }

    // Multi-row INSERT texts built by hand and executed as they are: what the server itself takes
    // for the values-array statements, without any of the writer's work.
    void RawValues(int rows) {
        std::string v[10], sql;
        const std::string head = "insert into " + Full() + " (id,a,b,f,g,d,s1,s2,s3,s4) values ";
        for (int i = 0; i < rows; ++i) {
            if (sql.empty()) sql = head;
            RowTexts(i, v);
            sql += "(";
            for (int c = 0; c < 10; ++c) {
                if (c) sql += ",";
                const bool text = c >= 5;
                if (v[c] == "null")
                    sql += "null";
                else
                    sql += text ? "'" + v[c] + "'" : v[c];
            }
            sql += ")";
            if ((i + 1) % 1000 == 0 || i + 1 == rows) {
                Conn.ExecSQL(sql);
                sql.clear();
            } else {
                sql += ",";
            }
        }
    }

    // The writer with the given load type and method ("" = the writer's own choice) over ids
    // [from, from + rows); returns the rows that failed and the memory growth in KB.
    int64_t Writer(const std::string& loadType, const std::string& method, int from, int rows, long& growthKb,
                   std::string& used) {
        TTableStruct ts;
        ts.SetDBType(Conn.ProviderName);
        TFieldProperties& p = ts.FieldProperties();
        p.DBType = Conn.ProviderName;
        p.Schema = Schema;
        p.TableName = Table;
        p.LoadType = loadType;
        p.PrimaryKey = "id";
        const TFieldType types[] = {ftInteger, ftInteger, ftInteger, ftFloat,  ftFloat,
                                    ftDate,    ftString,  ftString,  ftString, ftString};
        for (int c = 0; c < 10; ++c) {
            p.FieldNames.Add(kColumns[c]);
            p.SelectedFieldNames.Add(kColumns[c]);
            p.FieldTypes[kColumns[c]] = types[c];
        }
        // The date format a transfer detects from the sample rows of these values.
        p.DateFormats.SetValue("d", ts.DateFormatParser().ConvertFormat("yyyy-mm-dd"));
        std::unique_ptr<TUniDBWriter> w;
        if (method.empty()) {
            TDBConvertObjectFactory factory;
            factory.SetConnection(&Conn);
            w.reset(dynamic_cast<TUniDBWriter*>(factory.CreateWriter().release()));
        } else {
            auto forced = std::make_unique<TForced>();
            forced->Method = method;
            w = std::move(forced);
            w->SetConnection(&Conn);
        }
        w->SetTableStruct(&ts);
        int64_t failed = 0;
        const long before = RssKb();
        long peak = before;
        std::string v[10];
        w->BeforeWork();
        used = w->WriteMethod;
        for (int i = from; i < from + rows; ++i) {
            w->NewRecord();
            RowTexts(i, v);
            for (int c = 0; c < 10; ++c) w->SetValue(c, v[c]);
            try {
                w->Write();
            } catch (const Exception& e) {
                failed += w->IsBatchWrite() ? w->GetErrorCount() : 1;
                if (failed < 3) std::printf("  failure: %s\n", e.what());
            }
            if (i % 20000 == 0) peak = std::max(peak, RssKb());
        }
        if (w->IsBatchWrite()) {
            try {
                w->Flush();
            } catch (const Exception& e) {
                failed += w->GetErrorCount();
            }
        }
        w->AfterWork();
        growthKb = std::max(peak, RssKb()) - before;
        return failed;
    }

    int64_t Count() {
        TUniQuery q(&Conn);
        q.SetSQL("select count(*) from " + Full());
        q.Open();
        return q.Fields()[0].AsLargeInt();
    }

    TUniConnection& Conn;
    std::string Schema, Table;
    std::unique_ptr<TDBHelper> Helper;

private:
    class TForced : public TUniDBWriter {
    public:
        std::string Method;
        void InitWriteMethod() override { WriteMethod = Method; }
    };
};

void RunKind(TUniConnection& conn, const std::string& schema) {
    TBench b(conn, schema);
    const int rows = Rows();
    const int repeats = std::max(1, std::atoi(Env("QX_BENCH_REPEAT").c_str()));
    std::printf("\n%s: %d rows x 10 columns, best of %d\n", conn.ProviderName.c_str(), rows, repeats);

    struct TRun {
        const char* LoadType;
        const char* Method;
        int Seed;  // rows loaded before: 0 none, 1 half, 2 all
        double Best = 0, Cpu = 0;
        long Growth = 0;
        int64_t Failed = 0, RowsAfter = 0;
        std::string Used{};
    };
    std::vector<TRun> runs = {{"Append", "", 0},
                              {"Append", "one_by_one", 0},
                              {"Append", "batch_operate", 0},
                              {"Append", "loader", 0},
                              {"Replace", "", 2},
                              {"Update", "", 2},
                              {"Upsert", "", 1},
                              {"Delete", "", 2}};
    const std::string only = Env("QX_BENCH_RUNS");  // e.g. "Append/default", for profiling one run
    auto wanted = [&](const TRun& run) {
        const std::string name = std::string(run.LoadType) + "/" + (*run.Method ? run.Method : "default");
        return only.empty() || ("," + only + ",").find("," + name + ",") != std::string::npos;
    };
    double loaderBest = 0, loaderCpu = 0, valuesBest = 0;
    auto keep = [](double& best, double s) { best = best == 0 || s < best ? s : best; };
    // The measurements of one round follow each other, so a busy moment of the shared machine
    // touches all of them alike; the best round of each counts.
    for (int round = 0; round < repeats; ++round) {
        b.Fresh();
        double cpu = 0;
        const double loader = Seconds([&] { b.RawLoader(rows); }, &cpu);
        if (loaderBest == 0 || loader < loaderBest) {
            loaderBest = loader;
            loaderCpu = cpu;
        }
        b.Fresh();
        keep(valuesBest, Seconds([&] { b.RawValues(rows); }));
        for (TRun& run : runs) {
            if (!wanted(run)) continue;
            b.Fresh();
            if (run.Seed) b.RawLoader(run.Seed == 2 ? rows : rows / 2);
            long growth = 0;
            int64_t failed = 0;
            double runCpu = 0;
            const double s = Seconds(
                [&] { failed = b.Writer(run.LoadType, run.Method, 0, rows, growth, run.Used); }, &runCpu);
            if (run.Best == 0 || s < run.Best) {
                run.Best = s;
                run.Cpu = runCpu;
            }
            run.Growth = std::max(run.Growth, growth);
            run.Failed += failed;
            run.RowsAfter = b.Count();
        }
    }
    std::printf("%-40s %10.0f rows/s   (reference)              client CPU %3.0f%%\n",
                "layer loader, typed values", rows / loaderBest, 100 * loaderCpu / loaderBest);
    std::printf("%-40s %10.0f rows/s   ratio to loader: %.2f   (what the server takes for such statements)\n",
                "hand-built multi-row INSERT texts", rows / valuesBest, loaderBest / valuesBest);
    for (const TRun& run : runs) {
        if (!wanted(run)) continue;
        const std::string what = std::string("writer ") + run.LoadType + " " + run.Used;
        std::printf(
            "%-40s %10.0f rows/s   ratio to loader: %.2f   client CPU %3.0f%%   memory +%ld KB   failed %lld"
            "   rows after %lld\n",
            what.c_str(), rows / run.Best, loaderBest / run.Best, 100 * run.Cpu / run.Best, run.Growth,
            static_cast<long long>(run.Failed), static_cast<long long>(run.RowsAfter));
    }
    b.Fresh();
    conn.ExecSQL("drop table " + b.Full());
}

}  // namespace

int main() {
    RegisterDBWriters();
    if (KindWanted("sqlite")) {
        const std::string file = GetTempDir() + "qx_bench_writers_" + std::to_string(::getpid()) + ".db";
        TUniConnection c;
        c.ProviderName = "SQLite";
        c.Database = file;
        c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        c.Connect();
        RunKind(c, "");
        c.Disconnect();
        DeleteFile(file);
    }
    if (KindWanted("postgresql")) {
        if (Env("QX_TEST_PG_HOST").empty()) {
            std::printf("\nQX_TEST_PG_* not set: PostgreSQL not measured\n");
        } else {
            TUniConnection c;
            c.ProviderName = "PostgreSQL";
            c.Server = Env("QX_TEST_PG_HOST");
            c.Port = std::atoi(Env("QX_TEST_PG_PORT").c_str());
            c.Database = Env("QX_TEST_PG_DATABASE");
            c.Username = Env("QX_TEST_PG_USER");
            c.Password = Env("QX_TEST_PG_PASSWORD");
            c.Connect();
            RunKind(c, "");
        }
    }
    if (KindWanted("mysql")) {
        if (Env("QX_TEST_MYSQL_HOST").empty()) {
            std::printf("\nQX_TEST_MYSQL_* not set: MariaDB not measured\n");
        } else {
            TUniConnection c;
            c.ProviderName = "MySQL";
            c.Server = Env("QX_TEST_MYSQL_HOST");
            c.Port = std::atoi(Env("QX_TEST_MYSQL_PORT").c_str());
            c.Database = Env("QX_TEST_MYSQL_DATABASE");
            c.Username = Env("QX_TEST_MYSQL_USER");
            c.Password = Env("QX_TEST_MYSQL_PASSWORD");
            c.Connect();
            RunKind(c, "");
        }
    }
    return 0;
}
