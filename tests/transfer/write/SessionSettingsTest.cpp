// The session settings a server reads statements by, on servers whose defaults are the other way
// from what the program's statements assume, and on servers as they come: a PostgreSQL database
// with standard_conforming_strings off, DateStyle 'SQL, DMY', the time zone of St. John's
// (UTC-3:30), LATIN1 as its client encoding, bytea printed as escapes and doubles with 15 digits
// (ALTER DATABASE ... SET, as a DBA sets them); a MariaDB server whose sql_mode is
// NO_BACKSLASH_ESCAPES and nothing strict, in the time zone -03:30 (SET GLOBAL, as a server's
// configuration file sets them), and a mariadb client whose character set is not utf8mb4 (the
// client's default here). Every write method of the kind and the SQL script, replayed by the
// kind's own client in a session of those defaults, give the same values back: backslashes and
// quotes as they are, characters of four bytes, date-times and their instant, doubles and binary
// data; a value the column cannot hold fails its row instead of being cut or made a zero date.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;
using test::TWriterTarget;

// What a case writes through: a write method of the writer (Forced empty: its own choice), or
// the SQL script replayed by the kind's client.
struct TWay {
    const char* LoadType;
    const char* Forced;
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

std::string WayName(const TWay& way) {
    return std::string(way.LoadType) + "/" + (way.Script ? "script" : *way.Forced ? way.Forced : "own");
}

struct TSettingsCase {
    TKind Kind;
    // The server's defaults are the other way from the statements' assumptions.
    bool Contrary;
};

std::string SettingsCaseName(const ::testing::TestParamInfo<TSettingsCase>& info) {
    return std::string(info.param.Kind.DBType) + (info.param.Contrary ? "_contrary" : "_as_installed");
}
void PrintTo(const TSettingsCase& c, std::ostream* os) { *os << SettingsCaseName({c, 0}); }

// The server set up the case's way for the test's own database; Target connects to it.
class SessionSettings : public test::TKindTargetTest<TSettingsCase> {
protected:
    void SetUp() override {
        test::TKindTargetTest<TSettingsCase>::SetUp();
        if (IsSkipped() || !GetParam().Contrary) return;
        if (Pg()) {
            Database = test::UniqueName("qx_set");
            Target->Exec("create database " + Database);
            for (const char* setting : {"standard_conforming_strings to off", "datestyle to 'SQL, DMY'",
                                        "timezone to 'America/St_Johns'", "client_encoding to 'LATIN1'",
                                        "bytea_output to 'escape'", "extra_float_digits to 0"})
                Target->Exec("alter database " + Database + " set " + setting);
            Reconnect(Database);
            Target->Exec("create schema " + Target->Schema);
        } else {
            // The server's defaults change only while the connection is made, so that other tests
            // on the server see them for as short a time as may be.
            const test::TMysqlGlobalSettings contrary(
                {{"sql_mode", "'NO_BACKSLASH_ESCAPES'"}, {"time_zone", "'-03:30'"}});
            Reconnect(Target->Connection.Database);
        }
    }
    void TearDown() override {
        if (Database.empty()) return;
        try {
            Reconnect(test::ServiceVar("PG", "DATABASE"));
            Target->Exec("drop database " + Database);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "clean-up: " << e.what();
        }
    }
    void Reconnect(const std::string& database) {
        Target->Connection.Disconnect();
        Target->Connection.Database = database;
        Target->Connection.Connect();
    }
    bool Pg() const { return std::string(GetParam().Kind.DBType) == "PostgreSQL"; }
    std::string Q(const char* name) const { return Target->Helper->QuoteName(name); }

    std::string Database;
};

// The shortest digits that read back as d.
std::string Shortest(double d) {
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
}

// Seconds since 1970 of a UTC date-time text, to the millisecond.
std::string Epoch(const std::string& utc) {
    TDateTime instant = 0;
    if (!TryIsoStrToDateTime(utc, instant)) return "unreadable " + utc;
    char epoch[32];
    std::snprintf(epoch, sizeof epoch, "%.3f", DateTimeToUnix(instant));
    return epoch;
}

TEST_P(SessionSettings, StatementsReadAsTheProgramWritesThem) {
    const bool pg = Pg();
    if (GetParam().Contrary && pg) {
        // The database's defaults are in force for a session that sets nothing.
        std::string shown;
        const test::TScopedEnv pgPassword("PGPASSWORD", test::ServiceVar("PG", "PASSWORD"));
        ASSERT_EQ(RunProcess("psql",
                             {"-X", "-A", "-t", "-h", test::ServiceVar("PG", "HOST"), "-p",
                              test::ServiceVar("PG", "PORT"), "-U", test::ServiceVar("PG", "USER"), "-d",
                              Database, "-c", "show standard_conforming_strings"},
                             shown),
                  0);
        ASSERT_EQ(Trim(shown), "off");
    }
    const std::string stamp = pg ? "timestamp(3)" : "datetime(3)";
    const std::string zoned = pg ? "timestamptz(3)" : "timestamp(3) null";
    const std::string memo = pg ? "text" : "longtext";
    const std::string dbl = pg ? "double precision" : "double";
    const std::string bin = pg ? "bytea" : "blob";
    const std::string tooLong(101, 'x');
    const std::string longText = [] {
        std::string t;
        while (t.size() < 300) t += "\xF0\x9F\x8E\x89 c:\\new\\table 'q' \xE2\x82\xAC ";
        return t;
    }();
    // id, s varchar(100), m long text, d date-time, z zoned date-time, n double, b binary data.
    const std::vector<std::vector<std::string>> good = {
        {"1", "c:\\temp\\new", "it's \\' \"q\" \\\\n; --", "2024-05-06 07:08:09.456",
         "2024-05-06 07:08:09.456", "0.1", "5C27005C"},
        {"2", "\xF0\x9F\x98\x80 \xC3\xBC \xE2\x82\xAC", longText, "1999-12-31 23:59:59.999",
         "1999-12-31 23:59:59.999", "0.30000000000000004", "00FF"},
        {"3", "\\", "\\\\", "2038-01-19 03:14:07.000", "2038-01-19 03:14:07.000", "-1e-300", ""},
    };
    // Values no column of the table holds: a text too long for varchar(100), a day that does not
    // exist. Outside strict mode MariaDB would store the first cut and the second as 0000-00-00.
    const std::vector<std::vector<std::string>> bad = {
        {"4", tooLong, "m", "2024-01-01 00:00:00.000", "2024-01-01 00:00:00.000", "1", "01"},
        {"5", "s", "m", "2024-02-30 00:00:00", "2024-01-01 00:00:00.000", "1", "01"},
    };
    for (const TWay& way : kWays) {
        SCOPED_TRACE(WayName(way));
        const std::string table = test::UniqueName("set");
        Target->Exec("create table " + Target->Table(table) + " (" + Q("id") +
                     " integer not null primary key, " + Q("s") + " varchar(100), " + Q("m") + " " + memo +
                     ", " + Q("d") + " " + stamp + ", " + Q("z") + " " + zoned + ", " + Q("n") + " " + dbl +
                     ", " + Q("b") + " " + bin + ")");
        // A script stops at the first statement that fails: it gets the good rows only.
        std::vector<std::vector<std::string>> rows = good;
        if (!way.Script) rows.insert(rows.end(), bad.begin(), bad.end());
        const std::string loadType = way.LoadType;
        // Update finds every row, Upsert the first two.
        const size_t seeded = loadType == "Update" ? rows.size() : loadType == "Upsert" ? 2 : 0;
        for (size_t i = 0; i < seeded; ++i)
            Target->Exec("insert into " + Target->Table(table) + " (" + Q("id") + ", " + Q("s") +
                         ") values (" + rows[i][0] + ", 'old')");

        TTableStruct tableStruct;
        Target->DescribeFromServer(tableStruct, table, way.LoadType);
        const std::vector<bool> binary = {false, false, false, false, false, false, true};
        test::TRunResult result;
        if (!way.Script) {
            auto writer = test::MakeWriter(Target->Connection, way.Forced);
            writer->SetTableStruct(&tableStruct);
            writer->SetBinarySourceColumns(binary);
            writer->SetSourceNullAsText(false);
            result = test::RunRows(*writer, rows);
            EXPECT_EQ(result.Errors, 2) << result.Messages;
        } else {
            const std::string file = Target->Dir.File(table + ".sql");
            TSqlWriter script;
            script.SetFileName(file);
            script.SetEncoding("utf8");
            script.SetDestTableStruct(&tableStruct);
            script.SetBinarySourceColumns(binary);
            script.SetSourceNullAsText(false);
            result = test::RunRows(script, rows);
            EXPECT_EQ(result.Errors, 0) << result.Messages;
            // A session of the server's defaults (and, for MariaDB in the contrary case, of those the
            // server's configuration gave).
            std::vector<std::string> client;
            if (GetParam().Contrary && !pg)
                client.push_back(
                    "--init-command=set sql_mode = 'NO_BACKSLASH_ESCAPES', time_zone = '-03:30'");
            std::string output;
            EXPECT_EQ(test::ReplayScript(*Target, file, output, client), 0)
                << output << "\n"
                << test::ReadWholeFile(file).substr(0, 2000);
        }
        EXPECT_EQ(result.CloseError, "");

        std::map<int, std::string> expected;
        for (const std::vector<std::string>& row : good)
            expected[StrToInt(row[0])] = row[1] + "|" + row[2] + "|" + row[3] + "|" + Epoch(row[4]) + "|" +
                                         Shortest(StrToFloat(row[5])) + "|" + row[6];
        // The refused rows keep what they held before.
        for (size_t i = good.size(); i < seeded; ++i) expected[StrToInt(rows[i][0])] = "old|-|-|-|-|-";
        TUniQuery q(&Target->Connection);
        q.SetSQL("select " + Q("id") + ", " + Q("s") + ", " + Q("m") + ", " + Q("d") + ", " +
                 (pg ? "extract(epoch from " + Q("z") + ")" : "unix_timestamp(" + Q("z") + ")") + ", " +
                 Q("n") + ", " + Q("b") + " from " + Target->Table(table));
        q.Open();
        std::map<int, std::string> stored;
        for (; !q.Eof(); q.Next()) {
            auto field = [&](size_t i) -> std::string {
                TField& f = q.Fields()[i];
                if (f.IsNull()) return "-";
                switch (i) {
                    case 3: return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime());
                    case 4: {
                        char epoch[32];
                        std::snprintf(epoch, sizeof epoch, "%.3f", f.AsFloat());
                        return epoch;
                    }
                    case 5: return Shortest(f.AsFloat());
                    case 6: return UpperCase(TextToHex(f.AsBytes()));
                    default: return f.AsString();
                }
            };
            std::string row = field(1);
            for (size_t i = 2; i <= 6; ++i) row += "|" + field(i);
            stored[q.Fields()[0].AsInteger()] = row;
        }
        EXPECT_EQ(test::CompareRows(expected, stored), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, SessionSettings,
                         ::testing::Values(TSettingsCase{test::kPostgres, false},
                                           TSettingsCase{test::kPostgres, true},
                                           TSettingsCase{test::kMysql, false},
                                           TSettingsCase{test::kMysql, true}),
                         SettingsCaseName);

}  // namespace
}  // namespace quorlix
