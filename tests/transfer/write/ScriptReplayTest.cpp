// The SQL script of each kind, replayed by the kind's own command-line client (sqlite3, psql,
// mariadb, isql-fb, as a user replays it), gives the values of the live run: texts with line breaks
// of every form, quotes, backslashes, characters beyond ASCII and texts longer than one literal of
// the kind holds, and binary data told from a null, appended and upserted over rows that exist.
// Values are read back with the target's own types and compared with the source one by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "QxTestEnv.h"
#include "WriterTarget.h"
#include "app/UStringUtils.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix {
namespace {

using test::TKind;
using test::TWriterTarget;

// A text long enough to need several literals where a literal is bounded (Firebird: 64 KB, 16383
// characters of UTF-8), with line breaks and characters of several bytes across every cut.
std::string LongText(size_t bytes, const std::string& unit) {
    std::string text;
    while (text.size() < bytes) text += unit;
    return text;
}

struct TTextCase {
    const char* Name;
    std::string Short;  // into varchar(200)
    std::string Long;   // into the kind's long text column
};

const std::vector<TTextCase>& TextCases() {
    static const std::vector<TTextCase> cases = {
        {"crlf", "a\r\nb\r\n", "line 1\r\nline 2\r\n"},
        {"cr", "c\rd\r", "\rlone\r"},
        {"lf", "e\nf", "\n\ng\n"},
        {"quotes", "it's \"q\" \\ \\' \\\\n; --", "x'"},
        {"unicode", "\xC3\xBC \xE2\x82\xAC \xE5\x90\x8D\xE5\x89\x8D \xF0\x9F\x8E\x89", "\xE5\x90\x8D\r\n"},
        {"empty", "", ""},
        {"long", "long", LongText(100000, "ab\r\ncd \xE2\x82\xAC it's \xF0\x9F\x8E\x89 \\ ")},
        {"quotes_long", "'", LongText(70001, "'")},
        {"plain_long", "plain", LongText(300000, "0123456789")},
    };
    return cases;
}

// The table: id (key), t varchar(200), m the kind's long text, n a double.
std::string CreateTextTable(TWriterTarget& target) {
    const std::string k = target.Kind.DBType;
    const std::string name = test::UniqueName("texts");
    auto q = [&](const char* c) { return target.Helper->QuoteName(c); };
    const std::string memo = k == "InterBase" ? "blob sub_type text" : k == "MySQL" ? "longtext" : "text";
    const std::string dbl = k == "MySQL" || k == "SQLite" ? "double" : "double precision";
    target.Exec("create table " + target.Table(name) + " (" + q("id") + " integer not null primary key, " +
                q("t") + " varchar(200), " + q("m") + " " + memo + ", " + q("n") + " " + dbl + ")");
    return name;
}

void DescribeTextTable(TWriterTarget& target, TTableStruct& tableStruct, const std::string& table,
                       const std::string& loadType) {
    tableStruct.SetDBType(target.Kind.DBType);
    TFieldProperties& p = tableStruct.FieldProperties();
    p.Clear();
    p.DBType = target.Kind.DBType;
    p.Schema = target.Schema;
    p.TableName = table;
    p.LoadType = loadType;
    p.PrimaryKey = "id";
    const std::pair<const char*, TFieldType> columns[] = {
        {"id", ftInteger}, {"t", ftString}, {"m", ftMemo}, {"n", ftFloat}};
    for (const auto& [name, type] : columns) {
        p.FieldNames.Add(name);
        p.SelectedFieldNames.Add(name);
        p.FieldTypes[name] = type;
    }
}

// The rows written: ids 1.. in case order, n = id / 4.
std::vector<std::vector<std::string>> TextRows() {
    std::vector<std::vector<std::string>> rows;
    int id = 0;
    for (const TTextCase& c : TextCases()) {
        ++id;
        char n[32];
        std::snprintf(n, sizeof n, "%.2f", id / 4.0);
        rows.push_back({IntToStr(id), c.Short, c.Long, n});
    }
    return rows;
}

struct TStored {
    std::string T, M;
    double N = 0;
    bool operator==(const TStored& o) const { return T == o.T && M == o.M && N == o.N; }
};

std::map<int, TStored> ReadBack(TWriterTarget& target, const std::string& table) {
    // A connection of its own: it sees what the client committed.
    std::unique_ptr<TUniConnection> c = target.Connect();
    TUniQuery q(c.get());
    auto n = [&](const char* name) { return target.Helper->QuoteName(name); };
    q.SetSQL("select " + n("id") + "," + n("t") + "," + n("m") + "," + n("n") + " from " +
             target.Table(table));
    q.Open();
    std::map<int, TStored> rows;
    for (; !q.Eof(); q.Next())
        rows[q.Fields()[0].AsInteger()] = {q.Fields()[1].AsString(), q.Fields()[2].AsString(),
                                           q.Fields()[3].AsFloat()};
    return rows;
}

std::string Shown(const std::string& text) {
    std::string out;
    for (char ch : text.substr(0, 60)) {
        if (ch == '\r')
            out += "\\r";
        else if (ch == '\n')
            out += "\\n";
        else
            out += ch;
    }
    return out + (text.size() > 60 ? "... (" + IntToStr(static_cast<int64_t>(text.size())) + " bytes)" : "");
}

// Runs the script file with the kind's client; its exit status (0: every statement ran).
int ReplayWithClient(TWriterTarget& target, const std::string& file) {
    const std::string k = target.Kind.DBType;
    std::string output;
    if (k == "SQLite")
        return RunProcess("sqlite3", {"-bail", target.Connection.Database, ".read " + file}, output);
    const std::string s = target.Kind.Service;
    const std::string host = test::ServiceVar(s, "HOST"), port = test::ServiceVar(s, "PORT");
    const std::string user = test::ServiceVar(s, "USER"), password = test::ServiceVar(s, "PASSWORD");
    if (k == "PostgreSQL") {
        const test::TScopedEnv pgPassword("PGPASSWORD", password);
        return RunProcess("psql",
                          {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", host, "-p", port, "-U", user, "-d",
                           test::ServiceVar(s, "DATABASE"), "-f", file},
                          output);
    }
    if (k == "MySQL")
        return RunProcess(
            "mariadb",
            {"--abort-source-on-error", "--default-character-set=utf8mb4", "-h", host, "-P", port, "-u", user,
             "-p" + password, test::ServiceVar(s, "DATABASE"), "-e", "source " + file},
            output);
    return RunProcess("isql-fb",
                      {"-q", "-b", "-ch", "UTF8", "-u", user, "-p", password,
                       host + "/" + port + ":" + target.Connection.Database, "-i", file},
                      output);
}

struct TReplayCase {
    TKind Kind;
    const char* LoadType;
};
void PrintTo(const TReplayCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.Kind) << " " << ::testing::PrintToString(c.LoadType);
}

class ScriptReplay : public test::TKindTargetTest<TReplayCase> {};

TEST_P(ScriptReplay, ClientGivesTheValuesOfTheLiveRun) {
    const TReplayCase& c = GetParam();
    const std::string live = CreateTextTable(*Target), byScript = CreateTextTable(*Target);
    const bool upsert = std::string(c.LoadType) == "Upsert";
    if (upsert) {
        // The first rows exist and are updated, the others are added.
        for (const std::string& table : {live, byScript})
            for (int id = 1; id <= 4; ++id)
                Target->Exec("insert into " + Target->Table(table) + " values (" + IntToStr(id) +
                             ", 'old', 'old', 0)");
    }
    const std::vector<std::vector<std::string>> rows = TextRows();

    TTableStruct liveStruct;
    DescribeTextTable(*Target, liveStruct, live, c.LoadType);
    auto writer = test::MakeWriter(Target->Connection, "");
    writer->SetTableStruct(&liveStruct);
    const test::TRunResult written = test::RunRows(*writer, rows);
    EXPECT_EQ(written.Errors, 0) << written.Messages.substr(0, 2000);
    EXPECT_EQ(written.CloseError, "");

    TTableStruct scriptStruct;
    DescribeTextTable(*Target, scriptStruct, byScript, c.LoadType);
    const std::string file = Target->Dir.File("replay.sql");
    TSqlWriter script;
    script.SetFileName(file);
    script.SetEncoding("utf8");
    script.SetDestTableStruct(&scriptStruct);
    const test::TRunResult scripted = test::RunRows(script, rows);
    EXPECT_EQ(scripted.Errors, 0) << scripted.Messages.substr(0, 2000);
    ASSERT_EQ(ReplayWithClient(*Target, file), 0) << test::ReadWholeFile(file).substr(0, 3000);

    const std::map<int, TStored> byLive = ReadBack(*Target, live), replayed = ReadBack(*Target, byScript);
    EXPECT_EQ(byLive.size(), rows.size());
    EXPECT_EQ(replayed.size(), rows.size());
    int id = 0;
    for (const TTextCase& text : TextCases()) {
        ++id;
        const TStored expected{text.Short, text.Long, id / 4.0};
        for (const auto* stored : {&byLive, &replayed}) {
            const char* way = stored == &byLive ? "live" : "script";
            const auto it = stored->find(id);
            if (it == stored->end()) {
                ADD_FAILURE() << way << ": no row " << id << " (" << text.Name << ")";
                continue;
            }
            EXPECT_TRUE(it->second == expected)
                << way << " " << text.Name << ": t \"" << Shown(it->second.T) << "\" (expected \""
                << Shown(expected.T) << "\"), m \"" << Shown(it->second.M) << "\" (expected \""
                << Shown(expected.M) << "\"), n " << it->second.N;
        }
    }
}

// Binary data replayed by the client: a null or missing field of binary data is NULL, binary data
// of no bytes an empty value (no bytes where the column's length varies; zeros to its length in
// MariaDB's BINARY(16) and Firebird's CHAR(16) CHARACTER SET OCTETS), bytes their bytes, also over
// rows that held bytes before (Upsert).
TEST_P(ScriptReplay, ClientTellsBinaryNullsFromNoBytes) {
    const TReplayCase& c = GetParam();
    const std::string k = c.Kind.DBType;
    const std::vector<test::TBinaryColumn> columns = test::BinaryColumnsOf(c.Kind);
    auto q = [&](const char* name) { return Target->Helper->QuoteName(name); };
    const std::string table = test::UniqueName("bins");
    std::string list = q("id") + " integer not null primary key";
    for (const test::TBinaryColumn& column : columns) list += ", " + q(column.Name) + " " + column.Type;
    Target->Exec("create table " + Target->Table(table) + " (" + list + ")");
    if (std::string(c.LoadType) == "Upsert")
        for (int id = 1; id <= 2; ++id) {
            std::string old;
            for (size_t i = 0; i < columns.size(); ++i)
                old += ", " + Target->Helper->GetBinaryLiteral("0102");
            Target->Exec("insert into " + Target->Table(table) + " values (" + IntToStr(id) + old + ")");
        }
    // Per row the value of every binary column: nullptr a null of the source.
    const std::vector<std::vector<const char*>> values = {
        {nullptr, nullptr, nullptr}, {"", "", ""}, {"00ff", "00ff", "00ff"}, {"", nullptr, ""}};
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<bool>> nulls;
    std::map<int, std::string> expected;
    for (size_t r = 0; r < values.size(); ++r) {
        const int id = static_cast<int>(r + 1);
        rows.push_back({IntToStr(id)});
        nulls.push_back({false});
        for (size_t i = 0; i < columns.size(); ++i) {
            const char* value = values[r][i];
            rows.back().push_back(value ? value : "");
            nulls.back().push_back(!value);
            expected[id] += (i ? "|" : "") + test::BinaryReadBack(columns[i], value);
        }
    }
    TTableStruct tableStruct;
    Target->DescribeFromServer(tableStruct, table, c.LoadType);
    const std::string file = Target->Dir.File("binary.sql");
    TSqlWriter script;
    script.SetFileName(file);
    script.SetEncoding("utf8");
    script.SetDestTableStruct(&tableStruct);
    std::vector<bool> binary(columns.size() + 1, true);
    binary[0] = false;
    script.SetBinarySourceColumns(binary);
    script.SetSourceNullAsText(false);
    const test::TRunResult scripted = test::RunRows(script, rows, nulls);
    EXPECT_EQ(scripted.Errors, 0) << scripted.Messages;
    ASSERT_EQ(ReplayWithClient(*Target, file), 0) << test::ReadWholeFile(file);

    std::unique_ptr<TUniConnection> connection = Target->Connect();
    TUniQuery read(connection.get());
    std::string names = q("id");
    for (const test::TBinaryColumn& column : columns) names += "," + q(column.Name);
    read.SetSQL("select " + names + " from " + Target->Table(table));
    read.Open();
    std::map<int, std::string> actual;
    for (; !read.Eof(); read.Next()) {
        std::string row;
        for (size_t i = 0; i < columns.size(); ++i) {
            TField& f = read.Fields()[i + 1];
            row += (i ? "|" : "") + (f.IsNull() ? std::string("-") : TextToHex(f.AsBytes()));
        }
        actual[read.Fields()[0].AsInteger()] = row;
    }
    EXPECT_EQ(test::CompareRows(expected, actual), "") << test::ReadWholeFile(file);
}

// Texts into binary columns: the live run binds a text's UTF-8 bytes, and the script's replay
// stores the same bytes (a text literal would be read by the column type's own text form:
// bytea's backslash escapes, a blob's text affinity in SQLite), padded in a fixed-length column as
// its server pads them. Quotes, backslashes, a NUL, line breaks, characters beyond ASCII, the
// empty text (no bytes, not NULL), and a text longer than one literal of the kind holds (Firebird:
// 65535 bytes) in a column of the kind's longest binary type.
TEST_P(ScriptReplay, TextsIntoBinaryColumnsLandAsTheirBytes) {
    const TReplayCase& c = GetParam();
    std::vector<test::TBinaryColumn> columns;
    for (const test::TBinaryColumn& column : test::BinaryColumnsOf(c.Kind))
        if (*column.Type) columns.push_back(column);  // a column without a type keeps a text as text
    const std::string k = c.Kind.DBType;
    columns.push_back({"lb", k == "MySQL" ? "longblob" : columns[0].Type, 0});
    auto q = [&](const char* name) { return Target->Helper->QuoteName(name); };
    std::string list = q("id") + " integer not null primary key";
    for (const test::TBinaryColumn& column : columns) list += ", " + q(column.Name) + " " + column.Type;
    const std::string live = test::UniqueName("live"), byScript = test::UniqueName("script");
    for (const std::string& table : {live, byScript}) {
        Target->Exec("create table " + Target->Table(table) + " (" + list + ")");
        if (std::string(c.LoadType) == "Upsert")
            for (int id = 1; id <= 2; ++id) {
                std::string old;
                for (size_t i = 0; i < columns.size(); ++i)
                    old += ", " + Target->Helper->GetBinaryLiteral("0102");
                Target->Exec("insert into " + Target->Table(table) + " values (" + IntToStr(id) + old + ")");
            }
    }
    // Each text into every column; the long one only into the last.
    const std::vector<std::string> texts = {"ab",
                                            "",
                                            "c:\\temp\\new",
                                            "it's \\' \"q\"",
                                            std::string("a\0b", 3),
                                            "\xC3\xBC\r\n\r",
                                            LongText(70001, "x'\\\r\n\xE2\x82\xAC")};
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<bool>> nulls;
    std::map<int, std::string> expected;
    for (size_t r = 0; r < texts.size(); ++r) {
        const int id = static_cast<int>(r + 1);
        const bool isLong = texts[r].size() > 16;
        rows.push_back({IntToStr(id)});
        nulls.push_back({false});
        for (size_t i = 0; i < columns.size(); ++i) {
            const bool takes = !isLong || i + 1 == columns.size();
            rows.back().push_back(takes ? texts[r] : "");
            nulls.back().push_back(!takes);
            const std::string hex = TextToHex(texts[r]);
            expected[id] += (i ? "|" : "") + test::BinaryReadBack(columns[i], takes ? hex.c_str() : nullptr);
        }
    }
    auto run = [&](TDataWriter& writer, const std::string& table) {
        TTableStruct tableStruct;
        Target->DescribeFromServer(tableStruct, table, c.LoadType);
        if (auto* script = dynamic_cast<TSqlWriter*>(&writer))
            script->SetDestTableStruct(&tableStruct);
        else
            static_cast<TUniDBWriter&>(writer).SetTableStruct(&tableStruct);
        writer.SetSourceNullAsText(false);
        writer.SetSourceMarksNulls(true);
        const test::TRunResult result = test::RunRows(writer, rows, nulls);
        EXPECT_EQ(result.Errors, 0) << result.Messages.substr(0, 2000);
        EXPECT_EQ(result.CloseError, "");
    };
    auto writer = test::MakeWriter(Target->Connection, "");
    run(*writer, live);
    const std::string file = Target->Dir.File("texts.sql");
    TSqlWriter script;
    script.SetFileName(file);
    script.SetEncoding("utf8");
    run(script, byScript);
    ASSERT_EQ(ReplayWithClient(*Target, file), 0) << test::ReadWholeFile(file).substr(0, 3000);

    std::unique_ptr<TUniConnection> connection = Target->Connect();
    std::string names = q("id");
    for (const test::TBinaryColumn& column : columns) names += "," + q(column.Name);
    for (const std::string& table : {live, byScript}) {
        SCOPED_TRACE(table == live ? "live" : "script");
        TUniQuery read(connection.get());
        read.SetSQL("select " + names + " from " + Target->Table(table));
        read.Open();
        std::map<int, std::string> actual;
        for (; !read.Eof(); read.Next()) {
            std::string row;
            for (size_t i = 0; i < columns.size(); ++i) {
                TField& f = read.Fields()[i + 1];
                row += (i ? "|" : "") + (f.IsNull() ? std::string("-") : TextToHex(f.AsBytes()));
            }
            actual[read.Fields()[0].AsInteger()] = row;
        }
        EXPECT_EQ(actual.size(), expected.size());
        for (const auto& [id, row] : expected) {
            const auto it = actual.find(id);
            const std::string got = it == actual.end() ? "no row" : it->second;
            EXPECT_TRUE(got == row) << "row " << id << ": " << Shown(got) << ", expected " << Shown(row);
        }
        // SQLite gives a text's bytes back from any column: the value must be a blob.
        if (k != "SQLite") continue;
        for (const test::TBinaryColumn& column : columns) {
            TUniQuery texts(connection.get());
            texts.SetSQL("select count(*) from " + Target->Table(table) + " where typeof(" + q(column.Name) +
                         ") = 'text'");
            texts.Open();
            EXPECT_EQ(texts.Fields()[0].AsInteger(), 0) << column.Name << " holds texts";
        }
    }
}

std::vector<TReplayCase> ReplayCases() {
    std::vector<TReplayCase> cases;
    for (const TKind& kind : {test::kSqlite, test::kPostgres, test::kMysql, test::kFirebird})
        for (const char* load : {"Append", "Upsert"}) cases.push_back({kind, load});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ScriptReplay, ::testing::ValuesIn(ReplayCases()),
                         [](const ::testing::TestParamInfo<TReplayCase>& info) {
                             return std::string(info.param.Kind.DBType) + "_" + info.param.LoadType;
                         });

}  // namespace
}  // namespace quorlix
