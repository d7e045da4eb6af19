// Every value layout the parsers know, written the way a transfer writes it (the converted value as
// the parameter of the parser's expression or of the dialect's string-to-date function, and as an
// SQL literal in the same place) into a date/time column of a real server, and read back: the
// server must take it and store the instant the value names (the wall-clock time as written; zone
// offsets are dropped by design).
#include <gtest/gtest.h>

#include "DateParserKinds.h"
#include "QxTestDatabase.h"
#include "QxTestEnv.h"
#include "db/dialect/UDBHelper.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::UniqueName;

// A server kind under test: its type name, and the service handed to the test database, which is
// empty for SQLite.
struct TKind {
    const char* DBType;
    const char* Service;  // "" for SQLite
};

// Prints the kind by type name in gtest messages.
std::ostream& operator<<(std::ostream& os, const TKind& k) { return os << k.DBType; }

// One layout: Value written with Format must read back from the server as Expected; the length of
// Expected also chooses the column (see IsTimeCase).
struct TRoundTrip {
    const char* Value;
    const char* Format;    // detector format, chosen for the column as its DB format
    const char* Expected;  // "yyyy-mm-dd hh:mi:ss.fff", or "hh:mi:ss.fff" for a time column
};

// One value for every detector layout.
const TRoundTrip kCases[] = {
    {"ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate", "2019-05-06 07:08:09.123"},
    {"05/06/2019", "mm/dd/yyyy", "2019-05-06 00:00:00.000"},
    {"2019.05.06", "yyyy.mm.dd", "2019-05-06 00:00:00.000"},
    {"13/05/2019", "dd/mm/yyyy", "2019-05-13 00:00:00.000"},
    {"06.05.2019", "dd.mm.yyyy", "2019-05-06 00:00:00.000"},
    {"06-05-2019", "dd-mm-yyyy", "2019-05-06 00:00:00.000"},
    {"06 May 2019", "dd mon yyyy", "2019-05-06 00:00:00.000"},
    {"06-May-2019", "dd-mon-yyyy", "2019-05-06 00:00:00.000"},
    {"May 06, 2019", "mon dd, yyyy", "2019-05-06 00:00:00.000"},
    {"12-31-2019", "mm-dd-yyyy", "2019-12-31 00:00:00.000"},
    {"2019/05/06", "yyyy/mm/dd", "2019-05-06 00:00:00.000"},
    {"19851231", "yyyymmdd", "1985-12-31 00:00:00.000"},
    {"05/06/19", "mm/dd/yy", "2019-05-06 00:00:00.000"},
    {"19.05.06", "yy.mm.dd", "2019-05-06 00:00:00.000"},
    {"13/05/19", "dd/mm/yy", "2019-05-13 00:00:00.000"},
    {"31.05.45", "dd.mm.yy", "2045-05-31 00:00:00.000"},
    {"31-05-45", "dd-mm-yy", "2045-05-31 00:00:00.000"},
    {"06 May 19", "dd mon yy", "2019-05-06 00:00:00.000"},
    {"May 06, 19", "mon dd, yy", "2019-05-06 00:00:00.000"},
    {"12-31-45", "mm-dd-yy", "2045-12-31 00:00:00.000"},
    {"45/05/06", "yy/mm/dd", "2045-05-06 00:00:00.000"},
    {"190506", "yymmdd", "2019-05-06 00:00:00.000"},
    {"2019-05-06", "yyyy-mm-dd", "2019-05-06 00:00:00.000"},
    {"06-May-19", "dd-mon-yy", "2019-05-06 00:00:00.000"},
    {"Mon, 06 May 2019", "dy, dd mon yyyy", "2019-05-06 00:00:00.000"},
    {"06.05.2019.", "dd.mm.yyyy.", "2019-05-06 00:00:00.000"},
    {"2019:05:06", "yyyy:mm:dd", "2019-05-06 00:00:00.000"},
    {"201905", "yyyymm", "2019-05-01 00:00:00.000"},
    {"2019-05", "yyyy-mm", "2019-05-01 00:00:00.000"},
    {"07:08:09", "hh24:mi:ss", "07:08:09.000"},
    {"07:08:09123", "hh24:mi:ssfff", "07:08:09.123"},
    {"201905060708", "yyyymmddhh24mi", "2019-05-06 07:08:00.000"},
    {"20190506070809", "yyyymmddhh24miss", "2019-05-06 07:08:09.000"},
    {"2019-05-06 07:08:09", "yyyy-mm-dd hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"2019-05-06 07:08", "yyyy-mm-dd hh24:mi", "2019-05-06 07:08:00.000"},
    {"20190506 07:08:09", "yyyymmdd hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"2019 05 06 07:08:09", "yyyy mm dd hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"06/05/2019 07:08:09", "dd/mm/yyyy hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"05.06.2019 07.08.09", "mm.dd.yyyy hh24.mi.ss", "2019-05-06 07:08:09.000"},
    {"2019/05/06 07:08", "yyyy/mm/dd hh24:mi", "2019-05-06 07:08:00.000"},
    {"06/05/2019 07:08", "dd/mm/yyyy hh24:mi", "2019-05-06 07:08:00.000"},
    {"2019-05-06T07:08:09", "yyyy-mm-ddThh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"06.05.2019. 07:08:09", "dd.mm.yyyy. hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"06.05.2019 07:08:09", "dd.mm.yyyy hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"2019/05/06 07:08:09", "yyyy/mm/dd hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"05/06/19 07:08:09", "mm/dd/yy hh24:mi:ss", "2019-05-06 07:08:09.000"},
    // The name reads day first, the expression year first: a value both read alike.
    {"06-05-06 07:08", "dd-mm-yy hh24:mi", "2006-05-06 07:08:00.000"},
    {"06/05/2019 07.08", "dd/mm/yyyy hh24.mi", "2019-05-06 07:08:00.000"},
    {"2019_05_06_07:08:09", "yyyy_mm_dd_hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"2019_05_06 07:08:09", "yyyy_mm_dd hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"2019_05_06 07_08_09", "yyyy_mm_dd hh24_mi_ss", "2019-05-06 07:08:09.000"},
    {"2019:05:06 07:08:09", "yyyy:mm:dd hh24:mi:ss", "2019-05-06 07:08:09.000"},
    {"2019-05-06 07:08:09.1", "yyyy-mm-dd hh24:mi:ss.f", "2019-05-06 07:08:09.100"},
    {"2019-05-06 07:08:09.12", "yyyy-mm-dd hh24:mi:ss.ff", "2019-05-06 07:08:09.120"},
    {"06 May 2019 07:08:09:123", "dd mon yyyy hh24:mi:ss:fff", "2019-05-06 07:08:09.123"},
    {"07:08:09:123", "hh24:mi:ss:fff", "07:08:09.123"},
    {"2019-05-06 07:08:09.123", "yyyy-mm-dd hh24:mi:ss.fff", "2019-05-06 07:08:09.123"},
    {"2019-05-06T07:08:09.123", "yyyy-mm-ddThh24:mi:ss.fff", "2019-05-06 07:08:09.123"},
    {"2019.05.06 07:08:09.123", "yyyy.mm.dd hh24:mi:ss.fff", "2019-05-06 07:08:09.123"},
    {"20190506 07:08:09.123", "yyyymmdd hh24:mi:ss.fff", "2019-05-06 07:08:09.123"},
    {"2019-05-06T07:08:09.123456", "yyyy-mm-ddThh24:mi:ss.ffffff", "2019-05-06 07:08:09.123"},
    {"2019-05-06-07.08.09.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff", "2019-05-06 07:08:09.123"},
    {"2019-05-06 07:08:09.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", "2019-05-06 07:08:09.123"},
    {"2019-05-06 07:08:09.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff", "2019-05-06 07:08:09.123"},
    {"2019-05-06 07:08:09.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff", "2019-05-06 07:08:09.123"},
    {"05/06/19 07:08:09 PM", "mm/dd/yy hh:mi:ss AM", "2019-05-06 19:08:09.000"},
    {"07:08:09 PM", "hh24:mi:ss AM", "19:08:09.000"},
    {"May 06 2019 07:08PM", "mon dd yyyy hh:miAM", "2019-05-06 19:08:00.000"},
    {"May 06 2019 07:08:09:123PM", "mon dd yyyy hh:mi:ss:fffAM", "2019-05-06 19:08:09.123"},
    {"06-May-19 07.08.09.123456 PM", "dd-mon-yy hh.mi.ss.ffffff AM", "2019-05-06 19:08:09.123"},
    {"2019/05/06 PM 07:08:09", "yyyy/mm/dd AM hh:mi:ss", "2019-05-06 19:08:09.000"},
    {"2019-05-06 PM 07:08:09", "yyyy-mm-dd AM hh:mi:ss", "2019-05-06 19:08:09.000"},
    {"05/06/2019 07:08:09 PM", "mm/dd/yyyy hh:mi:ss AM", "2019-05-06 19:08:09.000"},
    {"13/05/2019 07:08:09 PM", "dd/mm/yyyy hh:mi:ss AM", "2019-05-13 19:08:09.000"},
    {"05/06/19 07:08 PM", "mm/dd/yy hh:mi AM", "2019-05-06 19:08:00.000"},
    {"2019-05-06Z", "yyyy-mm-ddZ", "2019-05-06 00:00:00.000"},
    {"2019-05-06 07:08:09Z", "yyyy-mm-dd hh24:mi:ssZ", "2019-05-06 07:08:09.000"},
    {"2019-05-06T07:08:09Z", "yyyy-mm-ddThh24:mi:ssZ", "2019-05-06 07:08:09.000"},
    {"2019-05-06T07:08:09.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ", "2019-05-06 07:08:09.123"},
    {"2019-05-06T07:08:09.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ", "2019-05-06 07:08:09.123"},
    // An ISO text with an offset (yyyy-mm-dd, a "T" or a blank, the time, the offset) stores its
    // instant as UTC; the other layouts keep the time they write.
    {"06/May/2019:07:08:09 +0200", "dd/mon/yyyy:hh24:mi:ss TZR", "2019-05-06 07:08:09.000"},
    {"2019-05-06 07:08:09.1234567 +0200", "yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2019-05-06 05:08:09.123"},
    {"2019-05-06 07:08:09.123456+0200", "yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2019-05-06 05:08:09.123"},
    {"Mon, 06 May 2019 10:20:30 +0200", "dy, dd mon yyyy hh24:mi:ss TZR", "2019-05-06 10:20:30.000"},
    {"Mon May 06 2019 07:08:09 GMT+0200", "dy mon dd yyyy hh24:mi:ss GMTTZR", "2019-05-06 07:08:09.000"},
    {"Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy", "2019-05-06 07:08:09.000"},
    {"2019-05-06 07:08:09+02:00", "yyyy-mm-dd hh24:mi:ssTZR", "2019-05-06 05:08:09.000"},
    {"2019-05-06T07:08:09+02:00", "yyyy-mm-ddThh24:mi:ssTZR", "2019-05-06 05:08:09.000"},
    {"2019-05-06T07:08:09.123+02:00", "yyyy-mm-ddThh24:mi:ss.fffTZR", "2019-05-06 05:08:09.123"},
    {"2019:05:06 07:08:09+02:00", "yyyy:mm:dd hh24:mi:ssTZR", "2019-05-06 07:08:09.000"},
    {"2019-05-06 10:20:30 UTC", "yyyy-mm-dd hh24:mi:ss UTC", "2019-05-06 10:20:30.000"},
    {"0.25", "Excel Time", "06:00:00.000"},
    {"43831", "Excel Date", "2020-01-01 00:00:00.000"},
    {"43831.5", "Excel DateTime", "2020-01-01 12:00:00.000"},
};

// A time expectation such as '07:08:09.000' has 12 characters and a date-time one has 23, so the
// length alone routes a case to the time column t.
bool IsTimeCase(const TRoundTrip& c) { return std::string(c.Expected).size() == 12; }

// A connection of one kind with a table of its own in a database of the test's own, removed at the
// end.
class TTarget {
public:
    // Hands Connection to the test database and creates a uniquely named table with an integer id,
    // a date-time column d and a time column t. Members are built in declaration order (Kind,
    // Connection, Db, Helper, Table), which gives Db a constructed Connection and lets Table use
    // Db.Schema.
    explicit TTarget(const TKind& kind)
        : Kind(kind.DBType),
          Db({kind.DBType, kind.Service}, Connection, "dates"),
          Helper(CreateDBHelper(Kind)),
          Table(Helper->GetFullTableName(Db.Schema, UniqueName("dates"))) {
        // MySQL's datetime(6) and time(6) keep six fraction digits, which its plain datetime and
        // time would drop; the other servers get timestamp and time.
        const bool mysql = Kind == "MySQL";
        Connection.ExecSQL("create table " + Table + " (id integer, d " +
                           (mysql ? "datetime(6)" : "timestamp") + ", t " + (mysql ? "time(6)" : "time") +
                           ")");
    }

    // The stored value of one row, formatted by the server.
    std::string ReadBack(int id, bool time) {
        // Each server formats the stored value to milliseconds in the same text as Expected.
        // MySQL's %f gives six digits, so substr keeps the first 12 or 23 characters; the last
        // branch casts to text and cuts to the same lengths.
        std::string e;
        if (Kind == "SQLite")
            e = time ? "strftime('%H:%M:%f', t)" : "strftime('%Y-%m-%d %H:%M:%f', d)";
        else if (Kind == "PostgreSQL")
            e = time ? "to_char(t, 'HH24:MI:SS.MS')" : "to_char(d, 'YYYY-MM-DD HH24:MI:SS.MS')";
        else if (Kind == "MySQL")
            e = time ? "substr(time_format(t, '%H:%i:%s.%f'), 1, 12)"
                     : "substr(date_format(d, '%Y-%m-%d %H:%i:%s.%f'), 1, 23)";
        else
            e = time ? "substring(cast(t as varchar(20)) from 1 for 12)"
                     : "substring(cast(d as varchar(30)) from 1 for 23)";
        // A missing row or a NULL reads as a marker that never equals an expectation, so the
        // failure message says which one happened.
        TUniQuery q(&Connection);
        q.SetSQL("select " + e + " from " + Table + " where id = " + IntToStr(id));
        q.Open();
        std::string v = q.Eof() ? "<no row>" : q.Fields()[0].IsNull() ? "<null>" : q.Fields()[0].AsString();
        q.Close();
        return v;
    }

    std::string Kind;
    // Used by Db, which is declared after it and so is destroyed first.
    TUniConnection Connection;
    test::TTestDatabase Db;
    // The kind's dialect: it supplies the table name, string escaping and the string-to-date
    // function.
    std::unique_ptr<TDBHelper> Helper;
    std::string Table;
};

// The parameter expression of a date column, built as the transfer's parameter handler builds it.
std::string ParamExpression(TDateFormatParser& parser, const TDBHelper& helper, const std::string& dbFormat,
                            TFieldType fieldType) {
    // The parser's expression for the DB format either holds a ParamName placeholder, which
    // becomes :p, or is a format string passed with :p to the dialect's string-to-date function.
    // For a function F and format X the result is F(:p,'X').
    const std::string expr = Trim(parser.GetDBFormatExpression(dbFormat, fieldType));
    if (expr.find("ParamName") != std::string::npos) return ReplaceFirst(expr, "ParamName", ":p");
    // An empty expression, or a dialect without such a function, falls back to the bare parameter,
    // and the column reads the text itself.
    if (!expr.empty() && helper.HasStringToDateFunction())
        return helper.GetStringToDateFunction(fieldType) + "(:p,'" + expr + "')";
    return ":p";
}

class DateRoundTrip : public ::testing::TestWithParam<TKind> {};

TEST_P(DateRoundTrip, EveryLayoutStoresTheInstantItNames) {
    QX_REQUIRE_KIND(GetParam());
    TTarget target(GetParam());
    // A parser of the target's own kind, so the DB formats are the ones that kind's transfer would
    // use.
    auto parser = test::NewDateFormatParser(target.Kind);
    int id = 0;
    // ids count up across both inserts of every case, so each row is read back by its own id.
    for (const TRoundTrip& c : kCases) {
        // SQLite keeps "yyyymm" values as they are (they read as plain numbers as often as dates).
        if (target.Kind == "SQLite" && std::string(c.Format) == "yyyymm") continue;
        const bool time = IsTimeCase(c);
        // Each case follows the transfer's path: the detector format becomes the kind's DB format,
        // the value is converted by that format, and the column expression is built from it with
        // the field type the column needs.
        const std::string dbFormat = parser->ConvertFormat(c.Format);
        const std::string text = parser->ConvertValue(c.Value, dbFormat);
        const std::string expr =
            ParamExpression(*parser, *target.Helper, dbFormat, time ? ftTime : ftDateTime);
        // Time cases go to column t, all others to d.
        const std::string column = time ? "t" : "d";
        // Every failure below carries the value, the format, the converted text and the
        // expression.
        SCOPED_TRACE(std::string(c.Value) + " [" + c.Format + "] -> " + text + " in " + expr);

        // As a parameter.
        const int paramId = ++id;
        // Each insert has its own try, so a refused parameter still lets the literal be tried and
        // the loop goes on to the next case.
        try {
            TUniQuery q(&target.Connection);
            q.SetSQL("insert into " + target.Table + " (id, " + column + ") values (" + IntToStr(paramId) +
                     ", " + expr + ")");
            // Bound as a string, so the server receives text and the expression or the column must
            // read it.
            q.ParamByName("p").DataType = ftString;
            q.ParamByName("p").SetAsString(text);
            q.Execute();
            // Compared with the server's own formatting of the stored value, so the check is of
            // what was stored, not of what the parser thinks.
            EXPECT_EQ(target.ReadBack(paramId, time), c.Expected);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "parameter: " << e.what();
        }

        // As a literal in the parameter's place.
        const int literalId = ++id;
        try {
            // The same text as a literal, escaped by the dialect so a quote in the value cannot
            // end the string, put where :p stood.
            const std::string literal = "'" + target.Helper->EscapeString(text) + "'";
            target.Connection.ExecSQL("insert into " + target.Table + " (id, " + column + ") values (" +
                                      IntToStr(literalId) + ", " + ReplaceFirst(expr, ":p", literal) + ")");
            EXPECT_EQ(target.ReadBack(literalId, time), c.Expected);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "literal: " << e.what();
        }
    }
}

// Four servers; each instance is named by its type name.
INSTANTIATE_TEST_SUITE_P(Servers, DateRoundTrip,
                         ::testing::Values(TKind{"SQLite", ""}, TKind{"PostgreSQL", "PG"},
                                           TKind{"MySQL", "MYSQL"}, TKind{"InterBase", "FB"}),
                         [](const auto& info) { return std::string(info.param.DBType); });

}  // namespace
}  // namespace quorlix
