// The SQL window's grid on "select * from" a 1,000,000-row table, on PostgreSQL and SQLite: the time
// until the first screen of rows is painted and the memory while only the first screens are shown,
// next to reading the same first rows with the client library directly.
//
// Measured per kind (best of QX_BENCH_REPEAT runs, default 10):
//   client library   the query sent and the first screen's rows read (libpq single-row mode,
//                    sqlite3_step), every value copied out as text
//   query            our query (FetchAll False) opened and the first screen's rows read as text
//   model            the query opened and the grid's model asked for the first screen's texts
//   grid             the same in a grid, the first screen painted (Qt's painting included)
//   grid + count     as the SQL window opens it: with the record count query first
// and the resident memory after the first screen, after scrolling 20 screens further, and, for
// contrast, with every row fetched (FetchAll True). Closing a query (which cancels the rest of the
// result) is not timed, as the client library's runs do not time it either.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/ui/UDataSetModel.h"

using namespace quorlix;

namespace {

constexpr int kRows = 1000000;
constexpr int kScreen = 40;  // rows a screen of the grid shows (1200 x 900 window)

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

long RssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double Ms(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int Repeat() {
    int n = std::atoi(Env("QX_BENCH_REPEAT").c_str());
    return n > 0 ? n : 10;
}

double Best(const std::function<double()>& run) {
    double best = 0;
    for (int i = 0; i < Repeat(); ++i) {
        double ms = run();
        if (best == 0 || ms < best) best = ms;
    }
    return best;
}

// Our query: opened as the SQL window opens it.
std::unique_ptr<TUniQuery> OpenQuery(TUniConnection& c, const std::string& sql, bool count) {
    auto q = std::make_unique<TUniQuery>(&c);
    q->SpecificOptions.SetValue("FetchAll", "False");
    q->CachedUpdates = true;
    q->Options.TrimFixedChar = false;
    q->Options.QueryRecCount = count;
    q->SetSQL(sql);
    q->Open();
    return q;
}

struct TGridRun {
    double Ms = 0;
    long RssFirstKb = 0;
    long RssScrolledKb = 0;
    int64_t RowsHeldFirst = 0;
    int64_t RowsHeldScrolled = 0;
    int64_t Count = -1;
};

// Opens the query, shows it in a grid and paints the first screen; then scrolls 20 screens.
TGridRun Grid(TUniConnection& c, const std::string& sql, bool count, bool scroll) {
    TGridRun r;
    std::unique_ptr<TUniQuery> q;
    TDataSetModel model;
    QTableView view;
    view.resize(1200, 900);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    r.Ms = Ms([&] {
        q = OpenQuery(c, sql, count);
        model.SetDataSet(q.get());
        model.BindView(&view);
        view.show();
        QCoreApplication::processEvents();
        (void)view.grab();  // the first screen, painted
    });
    r.Count = count ? q->RecordCount() : -1;
    r.RowsHeldFirst = q->FetchedCount();
    r.RssFirstKb = RssKb();
    if (scroll) {
        for (int i = 0; i < 20; ++i) {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        r.RssScrolledKb = RssKb();
        r.RowsHeldScrolled = q->FetchedCount();
    }
    view.setModel(nullptr);
    return r;
}

// Qt's own share of the grid: the same first rows from a plain item model, shown and painted alike.
double PlainGrid(TUniConnection& c, const std::string& sql) {
    QStandardItemModel plain;
    {
        auto q = OpenQuery(c, sql, false);
        plain.setColumnCount(static_cast<int>(q->FieldCount()));
        for (int r = 0; r < kScreen + 10 && !q->Eof(); ++r, q->Next()) {
            QList<QStandardItem*> row;
            for (size_t f = 0; f < q->FieldCount(); ++f)
                row.append(new QStandardItem(QString::fromStdString(q->Fields()[f].AsString())));
            plain.appendRow(row);
        }
    }
    QTableView view;
    view.resize(1200, 900);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    return Ms([&] {
        view.setModel(&plain);
        view.show();
        QCoreApplication::processEvents();
        (void)view.grab();
    });
}

double QueryFirstRows(TUniConnection& c, const std::string& sql) {
    std::unique_ptr<TUniQuery> q;
    return Ms([&] {
        q = OpenQuery(c, sql, false);
        std::string sink;
        for (int i = 0; i < kScreen && !q->Eof(); ++i, q->Next())
            for (size_t f = 0; f < q->FieldCount(); ++f) sink = q->Fields()[f].AsString();
    });
}

double ModelFirstScreen(TUniConnection& c, const std::string& sql) {
    std::unique_ptr<TUniQuery> q;
    TDataSetModel model;
    return Ms([&] {
        q = OpenQuery(c, sql, false);
        model.SetDataSet(q.get());
        model.FetchTo(kScreen);
        QString sink;
        for (int r = 0; r < kScreen && r < model.rowCount(); ++r)
            for (int f = 0; f < model.columnCount(); ++f) sink = model.data(model.index(r, f)).toString();
    });
}

// Resident memory with every row fetched, for contrast.
long AllRowsKb(TUniConnection& c, const std::string& sql, long base) {
    auto q = std::make_unique<TUniQuery>(&c);
    q->SetSQL(sql);
    q->Open();  // FetchAll True
    long kb = RssKb() - base;
    return kb;
}

void Report(const char* kind, double raw, double rawCount, double query, double model, double plain,
            const TGridRun& grid, const TGridRun& counted, long rssBase, long allKb) {
    std::printf("\n%s, select * from a %d-row table, first screen of %d rows\n", kind, kRows, kScreen);
    std::printf("  %-30s %9.2f ms\n", "client library", raw);
    std::printf("  %-30s %9.2f ms   %.2fx the client library\n", "query (FetchAll False)", query,
                query / raw);
    std::printf("  %-30s %9.2f ms   %.2fx the client library\n", "model, first screen's texts", model,
                model / raw);
    std::printf("  %-30s %9.2f ms   (Qt's painting alone, the same rows in a plain model: %.2f ms)\n",
                "grid, first screen painted", grid.Ms, plain);
    std::printf("  %-30s %9.2f ms   (the count query alone by the client library: %.2f ms; count %lld)\n",
                "grid + record count", counted.Ms, rawCount, static_cast<long long>(counted.Count));
    std::printf(
        "  memory: %ld KB before; +%ld KB with the first screen (%lld rows held); +%ld KB after 20 "
        "screens of scrolling (%lld rows held)\n",
        rssBase, grid.RssFirstKb - rssBase, static_cast<long long>(grid.RowsHeldFirst),
        grid.RssScrolledKb - rssBase, static_cast<long long>(grid.RowsHeldScrolled));
    std::printf("  for contrast, every row fetched (FetchAll True): +%ld KB\n", allKb);
}

void Postgres() {
    if (Env("QX_TEST_PG_HOST").empty()) {
        std::printf("QX_TEST_PG_* not set: PostgreSQL not measured\n");
        return;
    }
    TUniConnection c;
    c.ProviderName = "PostgreSQL";
    c.Server = Env("QX_TEST_PG_HOST");
    c.Port = std::atoi(Env("QX_TEST_PG_PORT").c_str());
    c.Database = Env("QX_TEST_PG_DATABASE");
    c.Username = Env("QX_TEST_PG_USER");
    c.Password = Env("QX_TEST_PG_PASSWORD");
    c.Connect();
    const std::string table = "qx_bench_window";
    c.ExecSQL("drop table if exists " + table);
    c.ExecSQL("create table " + table +
              " (id integer primary key, a bigint, f double precision, s varchar(40), d timestamp)");
    c.ExecSQL("insert into " + table +
              " select i, i * 7, i / 3.0, 'row ' || i || ' of the benchmark', "
              "timestamp '2024-01-01' + i * interval '1 second' from generate_series(1, " +
              std::to_string(kRows) + ") i");
    c.ExecSQL("analyze " + table);
    const std::string sql = "select * from " + table;

    std::string info = "host=" + c.Server + " port=" + std::to_string(c.Port) + " dbname=" + c.Database +
                       " user=" + c.Username + " password=" + c.Password;
    PGconn* pg = PQconnectdb(info.c_str());
    double raw = Best([&] {
        double ms = Ms([&] {
            PQsendQuery(pg, sql.c_str());
            PQsetSingleRowMode(pg);
            std::string sink;
            for (int i = 0; i < kScreen; ++i) {
                PGresult* r = PQgetResult(pg);
                for (int f = 0; f < PQnfields(r); ++f) sink.assign(PQgetvalue(r, 0, f), PQgetlength(r, 0, f));
                PQclear(r);
            }
        });
        // Not timed: the rest is cancelled, as our query does when it closes.
        PGcancel* cancel = PQgetCancel(pg);
        char err[256];
        PQcancel(cancel, err, sizeof err);
        PQfreeCancel(cancel);
        while (PGresult* r = PQgetResult(pg)) PQclear(r);
        return ms;
    });
    double rawCount = Best([&] {
        return Ms([&] { PQclear(PQexec(pg, ("select count(*) from (" + sql + ") qx_count").c_str())); });
    });
    PQfinish(pg);
    double query = Best([&] { return QueryFirstRows(c, sql); });
    double model = Best([&] { return ModelFirstScreen(c, sql); });
    double plain = Best([&] { return PlainGrid(c, sql); });
    long base = RssKb();
    TGridRun grid;
    double gridMs = Best([&] {
        grid = Grid(c, sql, false, true);
        return grid.Ms;
    });
    grid.Ms = gridMs;
    TGridRun counted;
    double countedMs = Best([&] {
        counted = Grid(c, sql, true, false);
        return counted.Ms;
    });
    counted.Ms = countedMs;
    long all = AllRowsKb(c, sql, base);
    Report("PostgreSQL", raw, rawCount, query, model, plain, grid, counted, base, all);
    c.ExecSQL("drop table " + table);
}

void Sqlite() {
    const std::string file = "/tmp/qx_bench_window_" + std::to_string(::getpid()) + ".db";
    std::remove(file.c_str());
    TUniConnection c;
    c.ProviderName = "SQLite";
    c.Database = file;
    c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
    c.Connect();
    c.ExecSQL("create table t (id integer primary key, a bigint, f double, s varchar(40), d datetime)");
    c.ExecSQL("insert into t with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
              std::to_string(kRows) +
              ") select i, i * 7, i / 3.0, 'row ' || i || ' of the benchmark', "
              "datetime('2024-01-01', '+' || i || ' seconds') from n");
    const std::string sql = "select * from t";

    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    double raw = Best([&] {
        return Ms([&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            std::string sink;
            for (int i = 0; i < kScreen && sqlite3_step(st) == SQLITE_ROW; ++i)
                for (int f = 0; f < sqlite3_column_count(st); ++f) {
                    const unsigned char* t = sqlite3_column_text(st, f);
                    sink.assign(t ? reinterpret_cast<const char*>(t) : "");
                }
            sqlite3_finalize(st);
        });
    });
    double rawCount = Best([&] {
        return Ms([&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, ("select count(*) from (" + sql + ") qx_count").c_str(), -1, &st, nullptr);
            sqlite3_step(st);
            sqlite3_finalize(st);
        });
    });
    sqlite3_close(db);
    double query = Best([&] { return QueryFirstRows(c, sql); });
    double model = Best([&] { return ModelFirstScreen(c, sql); });
    double plain = Best([&] { return PlainGrid(c, sql); });
    long base = RssKb();
    TGridRun grid;
    double gridMs = Best([&] {
        grid = Grid(c, sql, false, true);
        return grid.Ms;
    });
    grid.Ms = gridMs;
    TGridRun counted;
    double countedMs = Best([&] {
        counted = Grid(c, sql, true, false);
        return counted.Ms;
    });
    counted.Ms = countedMs;
    long all = AllRowsKb(c, sql, base);
    Report("SQLite", raw, rawCount, query, model, plain, grid, counted, base, all);
    c.Disconnect();
    std::remove(file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // A first grid, so that Qt's own start-up (fonts, styles) is not counted in the first kind.
    {
        QTableView warm;
        warm.show();
        (void)warm.grab();
    }
    try {
        Sqlite();
        Postgres();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
