// Date and number texts that a server would read by rules of its own, on the four kinds of server,
// through every write method of the kind and the SQL script replayed by the kind's own client: a
// date text of a column without a DestFields format is read by the program when its reading is
// beyond doubt (an e-mail date with its offset, one order of day and month that names a date, a
// year first) and refused by name when it is not (both orders name a date, a year of two digits,
// a zone abbreviation or name) or names a day or an hour that does not exist, on PostgreSQL
// (whose DateStyle would decide), MariaDB and Firebird (which reads "01.02.2024" and "01/02/2024"
// by their separators); SQLite keeps the text. A format with milliseconds reads its texts on every
// kind; a day the format reads but the calendar lacks is refused; a MongoDB date into a time
// column is its time of day; a number text longer than Firebird's literals whose extra digits are
// zeros lands exactly.
#include <gtest/gtest.h>

#include <cstdio>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;

struct TWay {
    const char* LoadType;
    const char* Forced;  // "" = the writer's own choice
    bool Script = false;
};

constexpr TWay kWays[] = {
    {"Append", ""},
    {"Append", "one_by_one"},
    {"Append", "batch_operate"},
    {"Append", "values_array"},
    {"Replace", "loader"},
    {"Update", ""},
    {"Upsert", ""},
    {"Upsert", "simple_upsert"},
    {"Append", "", true},
    {"Upsert", "", true},
};

struct TDateCase {
    TKind Kind;
};

std::string DateCaseName(const ::testing::TestParamInfo<TDateCase>& info) { return info.param.Kind.DBType; }
void PrintTo(const TDateCase& c, std::ostream* os) { *os << DateCaseName({c, 0}); }

class DateTexts : public test::TKindTargetTest<TDateCase> {
protected:
    std::string Kind() const { return GetParam().Kind.DBType; }
    std::string Q(const char* name) const { return Target->Helper->QuoteName(name); }
    // Firebird's catalog spells the names in upper case.
    std::string Column(const std::string& name) const {
        return "column " + (Kind() == "InterBase" ? UpperCase(name) : name);
    }
};

// A source row: id, then u (a date-time without a format), f (a date-time read by
// "yyyy-mm-dd hh:nn:ss.zzz"), g (a date read by "dd.mm.yyyy"), t (a time, given MongoDB dates),
// n (numeric(18,2)); "" is a null of the source.
struct TRow {
    const char* Id;
    const char* U;
    const char* F;
    const char* G;
    const char* T;
    const char* N;
    // As read back: u|f|g|t|n, "-" for NULL; nullptr: the row is refused where the server reads
    // date texts by its own rules (the message then names the value and the column u).
    const char* Stored;
    // What SQLite, which keeps a date text as it is, reads back (nullptr: as Stored).
    const char* SqliteStored = nullptr;
};

// clang-format off
const TRow kRows[] = {
    {"1", "2024-05-06 07:08:09.456", "2024-05-06 07:08:09.123", "29.02.2024", "2024-05-06 07:08:09.123",
     "1.00000000000000000000",
     "2024-05-06 07:08:09.456|2024-05-06 07:08:09.123|2024-02-29|07:08:09.123|1.00"},
    {"2", "Tue, 07 May 2024 07:08:09 +0100", "1999-12-31 23:59:59.999", "", "", "12.30",
     "2024-05-07 06:08:09.000|1999-12-31 23:59:59.999|-|-|12.30",
     "Tue, 07 May 2024 07:08:09 +0100|1999-12-31 23:59:59.999|-|-|12.30"},
    {"3", "2024/05/06 07:08", "", "", "", "", "2024-05-06 07:08:00.000|-|-|-|-", "2024/05/06 07:08|-|-|-|-"},
    {"4", "13/02/2024", "", "", "", "", "2024-02-13 00:00:00.000|-|-|-|-", "13/02/2024|-|-|-|-"},
    {"5", "13.02.2024 10:11", "", "", "", "", "2024-02-13 10:11:00.000|-|-|-|-", "13.02.2024 10:11|-|-|-|-"},
    {"6", "05/05/2024 10:11:12 PM", "", "", "", "", "2024-05-05 22:11:12.000|-|-|-|-",
     "05/05/2024 10:11:12 PM|-|-|-|-"},
    {"7", "2024-05-06T07:08:09-03:30", "", "", "", "", "2024-05-06 10:38:09.000|-|-|-|-",
     "2024-05-06T10:38:09|-|-|-|-"},
    {"8", "06/May/2024:07:08:09 +0200", "", "", "", "", "2024-05-06 05:08:09.000|-|-|-|-",
     "06/May/2024:07:08:09 +0200|-|-|-|-"},
    {"9", "01/02/2024", "", "", "", "", nullptr, "01/02/2024|-|-|-|-"},
    {"16", "01.02.2024", "", "", "", "", nullptr, "01.02.2024|-|-|-|-"},
    {"10", "2024-05-06 07:08:09 PST", "", "", "", "", nullptr, "2024-05-06 07:08:09 PST|-|-|-|-"},
    {"11", "06 May 2024 10:00 Europe/Berlin", "", "", "", "", nullptr, "06 May 2024 10:00 Europe/Berlin|-|-|-|-"},
    {"12", "01/02/24", "", "", "", "", nullptr, "01/02/24|-|-|-|-"},
    {"13", "31/02/2024", "", "", "", "", nullptr, "31/02/2024|-|-|-|-"},
    {"14", "2024-02-29 25:00:00", "", "", "", "", nullptr, "2024-02-29 25:00:00|-|-|-|-"},
};
// clang-format on

// A day that the format reads and the calendar lacks, refused on every kind.
const TRow kNoSuchDay = {"15", "", "", "29.02.2023", "", "", nullptr};

TEST_P(DateTexts, LandAsTheyReadOrFailByName) {
    const std::string k = Kind();
    const bool sqlite = k == "SQLite";
    const std::string stamp = k == "MySQL" ? "datetime(3)" : k == "PostgreSQL" ? "timestamp(3)" : "timestamp";
    const std::string time = k == "MySQL" || k == "PostgreSQL" ? "time(3)" : "time";
    std::vector<const TRow*> all;
    for (const TRow& row : kRows) all.push_back(&row);
    all.push_back(&kNoSuchDay);
    for (const TWay& way : kWays) {
        SCOPED_TRACE(std::string(way.LoadType) + "/" +
                     (way.Script    ? "script"
                      : *way.Forced ? way.Forced
                                    : "own"));
        const std::string table = test::UniqueName("dates");
        Target->Exec("create table " + Target->Table(table) + " (" + Q("id") +
                     " integer not null primary key, " + Q("u") + " " + stamp + ", " + Q("f") + " " + stamp +
                     ", " + Q("g") + " date, " + Q("t") + " " + time + ", " + Q("n") + " numeric(18,2))");
        std::vector<std::vector<std::string>> rows;
        std::vector<std::vector<bool>> nulls;
        for (const TRow* r : all) {
            rows.push_back({r->Id, r->U, r->F, r->G, r->T, r->N});
            std::vector<bool> marks;
            for (const std::string& v : rows.back()) marks.push_back(v.empty());
            nulls.push_back(marks);
        }
        const std::string loadType = way.LoadType;
        const bool loader = std::string(way.Forced) == "loader";
        const size_t seeded = loadType == "Update" ? rows.size() : loadType == "Upsert" ? 2 : 0;
        for (size_t i = 0; i < seeded; ++i)
            Target->Exec("insert into " + Target->Table(table) + " (" + Q("id") + ") values (" + rows[i][0] +
                         ")");

        TTableStruct tableStruct;
        Target->DescribeFromServer(tableStruct, table, way.LoadType);
        TFieldProperties& p = tableStruct.FieldProperties();
        p.DateFormats.SetValue(p.SelectedFieldNames[2], "yyyy-mm-dd hh:nn:ss.zzz");
        p.DateFormats.SetValue(p.SelectedFieldNames[3], "dd.mm.yyyy");
        const std::vector<bool> dateSource = {false, false, false, false, true, false};
        test::TRunResult result;
        std::string file;
        if (!way.Script) {
            auto writer = test::MakeWriter(Target->Connection, way.Forced);
            writer->SetTableStruct(&tableStruct);
            writer->SetSourceNullAsText(false);
            writer->SetDateSourceColumns(dateSource);
            result = test::RunRows(*writer, rows, nulls);
        } else {
            file = Target->Dir.File(table + ".sql");
            TSqlWriter script;
            script.SetFileName(file);
            script.SetEncoding("utf8");
            script.SetDestTableStruct(&tableStruct);
            script.SetSourceNullAsText(false);
            script.SetDateSourceColumns(dateSource);
            result = test::RunRows(script, rows, nulls);
            std::string output;
            EXPECT_EQ(test::ReplayScript(*Target, file, output), 0)
                << output << "\n"
                << test::ReadWholeFile(file).substr(0, 3000);
        }
        EXPECT_EQ(result.CloseError, "");

        // Each refused row fails alone, by its value and column; the others land.
        std::map<int, std::string> expected;
        int refused = 0;
        for (const TRow* r : all) {
            // The loader reads every text into a date-time itself, as the other kinds do.
            const char* stored = sqlite && !loader && r->SqliteStored ? r->SqliteStored : r->Stored;
            if (stored) {
                expected[StrToInt(r->Id)] = stored;
                continue;
            }
            ++refused;
            const bool noSuchDay = r == &kNoSuchDay;
            const std::string value = noSuchDay ? r->G : r->U;
            EXPECT_NE(result.Messages.find("\"" + value + "\""), std::string::npos) << value << "\n"
                                                                                    << result.Messages;
            EXPECT_NE(result.Messages.find(Column(noSuchDay ? "g" : "u")), std::string::npos)
                << result.Messages;
            if (static_cast<size_t>(StrToInt(r->Id)) <= seeded) expected[StrToInt(r->Id)] = "-|-|-|-|-";
        }
        EXPECT_EQ(result.Errors, refused) << result.Messages;

        TUniQuery q(&Target->Connection);
        // SQLite's column as the text it holds, which the provider would read as a date-time.
        q.SetSQL("select " + Q("id") + ", " + (sqlite ? "cast(u as text)" : Q("u")) + ", " + Q("f") + ", " +
                 Q("g") + ", " + Q("t") + ", " + Q("n") + " from " + Target->Table(table));
        q.Open();
        std::map<int, std::string> stored;
        for (; !q.Eof(); q.Next()) {
            auto field = [&](size_t i) -> std::string {
                TField& f = q.Fields()[i];
                if (f.IsNull()) return "-";
                switch (i) {
                    case 1:
                        // SQLite keeps a text the program does not rewrite as it is.
                        // Its loader writes a date-time without a fraction of zero.
                        if (sqlite)
                            return loader && f.AsString().size() == 19 ? f.AsString() + ".000" : f.AsString();
                        return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime());
                    case 2: return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime());
                    case 3: return FormatDateTime("yyyy-mm-dd", f.AsDateTime());
                    case 4: return FormatDateTime("hh:nn:ss.zzz", f.AsDateTime());
                    default: {
                        char n[32];
                        std::snprintf(n, sizeof n, "%.2f", f.AsFloat());
                        return n;
                    }
                }
            };
            std::string row = field(1);
            for (size_t i = 2; i <= 5; ++i) row += "|" + field(i);
            stored[q.Fields()[0].AsInteger()] = row;
        }
        EXPECT_EQ(test::CompareRows(expected, stored), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DateTexts,
                         ::testing::Values(TDateCase{test::kSqlite}, TDateCase{test::kPostgres},
                                           TDateCase{test::kMysql}, TDateCase{test::kFirebird}),
                         DateCaseName);

}  // namespace
}  // namespace quorlix
