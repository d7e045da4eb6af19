// End-to-end: value fidelity. Every cell of the fidelity tables (Fidelity.h: a value of the source
// against a column type a user makes, with its expected outcome) is written by the quorlix
// executable through each write method a session uses on the kind - Append (rows of literals in
// one statement where the kind has them, else one statement per row), Upsert into an empty table
// and again over its rows, Update by the key - and by the SQL script of Append and of Upsert
// replayed by the kind's own client (sqlite3, psql, mariadb, isql-fb; an ODBC target's by its
// server's client). PostgreSQL and MariaDB (natively and through their ODBC drivers) are written
// with the server's settings at their defaults and changed, the program running in UTC+13:45.
// Each cell either reads back equal with the column's own type, read by the test's own connection
// (DBF: dbfread), or its row is in the bad-row file with the reason in the log; the totals add up.
// The key tables (kKeyCases) do the same for Upsert, Update and Delete by a text key and by a key
// of two columns: null and missing keys, the empty text and a text that ends in a blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include "E2EEnv.h"
#include "FidelityTarget.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test::fidelity {
namespace {

// Where the program's process is: a zone 13:45 ahead of UTC (the Chatham Islands in summer).
constexpr const char* kUserZone = "TZ=<+1345>-13:45";

// clang-format off
const TTargetCase kCases[] = {
    {"SQLite",                    TTargetId::Sqlite,       true,  "the user in UTC+13:45"},
    {"PostgreSQL",                TTargetId::Postgres,     false, "server defaults"},
    {"PostgreSQL_changed",        TTargetId::Postgres,     true,
     "standard_conforming_strings=off, DateStyle=SQL,DMY, TimeZone=UTC-3:30, the user in UTC+13:45"},
    {"MariaDB",                   TTargetId::Mariadb,      false, "server defaults: strict, backslash escapes"},
    {"MariaDB_changed",           TTargetId::Mariadb,      true,
     "sql_mode=NO_BACKSLASH_ESCAPES (not strict), time_zone=-03:30, the user in UTC+13:45"},
    {"Firebird",                  TTargetId::Firebird,     true,  "UTF8 database, the user in UTC+13:45"},
    {"DBF_dBaseIII",              TTargetId::DbfIII,       true,  "UTF-8 table, the user in UTC+13:45"},
    {"DBF_FoxPro2",               TTargetId::FoxPro2,      true,  "UTF-8 table, the user in UTC+13:45"},
    {"DBF_VisualFoxPro",          TTargetId::VisualFoxPro, true,  "UTF-8 table, the user in UTC+13:45"},
    {"DBF_dBaseVII",              TTargetId::DbfVII,       true,  "UTF-8 table, the user in UTC+13:45"},
    {"ODBC_PostgreSQL",           TTargetId::OdbcPostgres, false, "driver and server defaults"},
    {"ODBC_PostgreSQL_changed",   TTargetId::OdbcPostgres, true,
     "driver defaults; standard_conforming_strings=off, DateStyle=SQL,DMY, TimeZone=UTC-3:30, the user in UTC+13:45"},
    {"ODBC_MariaDB",              TTargetId::OdbcMariadb,  false, "driver and server defaults"},
    {"ODBC_MariaDB_changed",      TTargetId::OdbcMariadb,  true,
     "driver defaults; sql_mode=NO_BACKSLASH_ESCAPES (not strict), time_zone=-03:30, the user in UTC+13:45"},
};
// clang-format on

// The keys of Update, Upsert and Delete: a text key (tk) or a key of two columns (tk, k2). A
// document whose key, or a part of it, is null or missing matches no row: it fails alone into the
// bad-row file, the log naming the key's column, and the documents with a key go on. The empty
// text and a text that ends in a blank are keys like any other, found again by a later run.
struct TKeyRow {
    std::optional<std::string> Text;  // tk
    std::optional<int> Second;        // k2, in a table keyed by two columns
    std::optional<int> Value;         // v
};

struct TKeyCase {
    const char* Table;
    const char* LoadType;  // "3" Upsert (run twice over the same table), "2" Update, "Delete"
    bool TwoColumns;       // UpdateKey=tk,k2
    // The fields of each document after its k, which is its position.
    std::vector<std::string> Docs;
    std::vector<std::pair<int, std::string>> Before;  // the rows already there: k and tk
    std::vector<TKeyRow> After;          // the rows afterwards (Update may set k: it is not compared)
    std::map<int, std::string> Refused;  // the refused documents: the key column the log names
    int Unmatched;                       // the documents whose key is in no row
};

// clang-format off
const std::vector<std::string> kTextKeyDocs = {
    R"("tk": "a", "v": 1)", R"("tk": "", "v": 2)", R"("tk": null, "v": 3)", R"("v": 4)",
    R"("tk": "b ", "v": 5)", R"("tk": "c", "v": 6)"};

const TKeyCase kKeyCases[] = {
    {"keys_upsert", "3", false, kTextKeyDocs, {},
     {{"a", {}, 1}, {"", {}, 2}, {"b ", {}, 5}, {"c", {}, 6}}, {{2, "tk"}, {3, "tk"}}, 0},
    {"keys_update", "2", false, kTextKeyDocs, {{100, "a"}, {101, ""}, {104, "b "}, {109, "z"}},
     {{"a", {}, 1}, {"", {}, 2}, {"b ", {}, 5}, {"z", {}, {}}}, {{2, "tk"}, {3, "tk"}}, 1},
    // A null key deletes no row whose key is the empty text.
    {"keys_delete", "Delete", false,
     {R"("tk": "a", "v": 1)", R"("tk": null, "v": 2)", R"("v": 3)", R"("tk": "b ", "v": 4)", R"("tk": "c", "v": 5)"},
     {{100, "a"}, {101, ""}, {103, "b "}, {109, "z"}},
     {{"", {}, {}}, {"z", {}, {}}}, {{1, "tk"}, {2, "tk"}}, 1},
    {"keys_pair", "3", true,
     {R"("tk": "a", "k2": 1, "v": 1)", R"("tk": "a", "k2": 2, "v": 2)", R"("tk": "a", "k2": null, "v": 3)",
      R"("tk": null, "k2": 1, "v": 4)", R"("tk": "", "k2": 1, "v": 5)", R"("tk": "a", "v": 6)"},
     {}, {{"a", 1, 1}, {"a", 2, 2}, {"", 1, 5}}, {{2, "k2"}, {3, "tk"}, {5, "k2"}}, 0},
};
// clang-format on

// How a session writes a table.
enum class TMethod { Append, UpsertNew, UpsertAgain, Update, AppendScript, UpsertScript };

const char* MethodName(TMethod m) {
    switch (m) {
        case TMethod::Append: return "Append";
        case TMethod::UpsertNew: return "Upsert into an empty table";
        case TMethod::UpsertAgain: return "Upsert over the rows it wrote";
        case TMethod::Update: return "Update by the key";
        case TMethod::AppendScript: return "SQL script of Append, replayed by the client";
        default: return "SQL script of Upsert, replayed by the client";
    }
}

// One document of a table: its key and the cell it holds (the first three hold one of every
// column: the first cells, nothing, nulls).
struct TDoc {
    int K = 0;
    int Column = -1;  // the cell's column; -1 for the first three documents
    size_t Cell = 0;
};

constexpr int kFirstDoc = 0, kMissingDoc = 1, kNullDoc = 2;

// A column whose every value is refused (binary data into a number) takes no value in the first
// document: its field takes its type from its own cells, which come first, among the documents
// the field types are read from.
bool TypedByItsCells(const TColumn& column) { return column.Cells[0].Outcome != TOutcome::Lands; }

constexpr size_t kTypedDocuments = 50;  // the documents a session reads its field types from

std::vector<TDoc> DocsOf(const TTable& table) {
    std::vector<TDoc> docs{{kFirstDoc}, {kMissingDoc}, {kNullDoc}};
    for (const bool typedByCells : {true, false})
        for (size_t c = 0; c < table.Columns.size(); ++c) {
            const TColumn& column = table.Columns[c];
            if (!column.Missing.empty() || TypedByItsCells(column) != typedByCells) continue;
            for (size_t i = typedByCells ? 0 : 1; i < column.Cells.size(); ++i) {
                docs.push_back({static_cast<int>(docs.size()), static_cast<int>(c), i});
                if (typedByCells && docs.size() > kTypedDocuments)
                    ADD_FAILURE() << "table " << table.Name << ": the cells of column " << column.Name
                                  << " come after the documents the field types are read from";
            }
        }
    return docs;
}

std::string DocJson(const TTable& table, const TDoc& doc) {
    std::string json = "{\"k\": " + IntToStr(doc.K);
    for (size_t c = 0; c < table.Columns.size(); ++c) {
        const TColumn& column = table.Columns[c];
        if (!column.Missing.empty()) continue;
        if (doc.Column < 0 && doc.K == kMissingDoc) break;
        if (doc.Column >= 0 && static_cast<size_t>(doc.Column) != c) continue;
        const std::string value = doc.K == kNullDoc || (doc.K == kFirstDoc && TypedByItsCells(column))
                                      ? v::kNull
                                      : column.Cells[doc.Column < 0 ? 0 : doc.Cell].Value;
        json += ", \"" + column.Name + "\": " + value;
    }
    return json + "}";
}

// What the run's log says: the item's totals and the reason of each failed row (by its number,
// which is the document's position, so its key).
struct TRunLog {
    int Status = -1;
    std::string Text;
    long long Written = -1, Failed = 0;
    std::map<int, std::string> Reasons;
    long long Unmatched = 0;
    bool ReasonsCut = false;  // more failures than the log details
    // Reasons without a row number (the SQL script's), in the order of the rows they fail.
    std::vector<std::string> Unnumbered;
};

TRunLog ParseLog(int status, const std::string& text) {
    TRunLog log;
    log.Status = status;
    log.Text = text;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"((\d+) records,\s+Elapsed)"))) log.Written = std::stoll(m[1]);
    if (std::regex_search(text, m, std::regex(R"((\d+) records can not convert)")))
        log.Failed = std::stoll(m[1]);
    if (std::regex_search(text, m, std::regex(R"((\d+) of \d+ records matched no row)")))
        log.Unmatched = std::stoll(m[1]);
    log.ReasonsCut = text.find("Write Error Count>50") != std::string::npos;
    // The lines of the item between its start and its end.
    const size_t begin = text.find("Start Convert"), end = text.find("Form Mongo Collection");
    if (begin == std::string::npos) return log;
    const std::string body = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::regex at(R"(At: (\d+), )"), row(R"(Write Data Error, at: +Row (\d+))"),
        columnList(R"(Col: \d+  Value: .*?  Length: \d+\\r\\n)");
    size_t lineStart = body.find('\n');
    while (lineStart != std::string::npos) {
        const size_t lineEnd = body.find('\n', lineStart + 1);
        const std::string line = body.substr(
            lineStart + 1, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart - 1);
        lineStart = lineEnd;
        const size_t stamp = line.find("] ");
        const std::string message = stamp == std::string::npos ? line : line.substr(stamp + 2);
        if (message.empty() || StartsStr("[", message) || StartsStr("On data index", message) ||
            StartsStr("Please see", message))
            continue;
        // A row written alone: "Write Data Error, at:  Row <n>", the values, the reason.
        if (std::regex_search(message, m, row)) {
            log.Reasons[std::stoi(m[1]) - 1] = std::regex_replace(message, columnList, "");
            continue;
        }
        // Rows of a statement or a group: "At: <row>, <reason>" each, the row counted from 0.
        std::vector<std::pair<size_t, int>> starts;
        for (auto it = std::sregex_iterator(message.begin(), message.end(), at); it != std::sregex_iterator();
             ++it)
            starts.emplace_back(static_cast<size_t>(it->position(0) + it->length(0)), std::stoi((*it)[1]));
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t stop =
                i + 1 < starts.size() ? message.rfind("At: ", starts[i + 1].first) : message.size();
            log.Reasons[starts[i].second] += message.substr(starts[i].first, stop - starts[i].first);
        }
        // A row the SQL script leaves out: the reason alone, in the order of the rows.
        if (starts.empty()) log.Unnumbered.push_back(message);
    }
    return log;
}

// The keys of the rows of the bad-row file (its first value), in every form the file keeps a row.
std::set<int> BadKeys(const std::string& file) {
    std::set<int> keys;
    const std::string text = ReadWholeFile(file);
    size_t start = text.find('\n');  // after the header line
    while (start != std::string::npos && start < text.size()) {
        const size_t end = text.find('\n', start + 1);
        std::string line =
            text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        start = end;
        size_t at = 0;
        while (at < line.size() && (line[at] == '"' || line[at] == '\'' || line[at] == '(')) ++at;
        int k = 0;
        const auto r = std::from_chars(line.data() + at, line.data() + line.size(), k);
        if (r.ec == std::errc() && r.ptr != line.data() + at) keys.insert(k);
    }
    return keys;
}

// "nan", "-0", "inf" and every other text of a double as its double; false for another text.
bool AsDouble(std::string text, double& d) {
    for (const char* prefix : {"real ", "f:"})
        if (StartsStr(prefix, text)) text = text.substr(std::strlen(prefix));
    const std::string lower = LowerCase(text);
    if (lower == "nan") {
        d = std::nan("");
        return true;
    }
    if (lower == "infinity" || lower == "inf") {
        d = INFINITY;
        return true;
    }
    if (lower == "-infinity" || lower == "-inf") {
        d = -INFINITY;
        return true;
    }
    const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Equal as the column holds it: doubles bit for bit (NaN as NaN), other values as their exact text.
bool SameValue(const TColumn& column, const std::optional<std::string>& read,
               const std::optional<std::string>& expected) {
    if (!read || !expected) return !read && !expected;
    const bool floating = column.Float || (StartsStr("real ", *read) && StartsStr("real ", *expected)) ||
                          (StartsStr("f:", *read) && StartsStr("f:", *expected));
    double a = 0, b = 0;
    if (floating && AsDouble(*read, a) && AsDouble(*expected, b))
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    return *read == *expected;
}

// What a client's output says of the failed statements, for a message: their error lines (isql-fb's
// with the two lines after each), else the output's beginning.
std::string ClientErrors(int status, const std::string& output) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < output.size();) {
        const size_t end = std::min(output.find('\n', at), output.size());
        lines.push_back(output.substr(at, end - at));
        at = end + 1;
    }
    std::string said;
    int shown = 0;
    for (size_t i = 0; i < lines.size() && shown < 5; ++i) {
        const std::string& line = lines[i];
        if (line.find("ERROR") == std::string::npos && line.find("Statement failed") == std::string::npos)
            continue;
        said += "\n  " + line.substr(0, 300);
        if (line.find("Statement failed") != std::string::npos)
            for (size_t j = i + 1; j < lines.size() && j <= i + 2; ++j) said += " " + lines[j].substr(0, 200);
        ++shown;
    }
    if (said.empty()) said = " " + output.substr(0, 300);
    return "exit status " + IntToStr(status) + ";" + said;
}

// Whether the reason names the column: its name as a word of its own, in any letter case (a column
// "b" is not named by "binary").
bool NamesColumn(const std::string& reason, const std::string& column) {
    const auto inName = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
    const std::string text = LowerCase(reason), name = LowerCase(column);
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
        if ((at == 0 || !inName(text[at - 1])) &&
            (at + name.size() == text.size() || !inName(text[at + name.size()])))
            return true;
    return false;
}

// A text for a message: control characters written out.
std::string Shown(const std::optional<std::string>& text) {
    if (!text) return "NULL";
    std::string out = "\"";
    for (unsigned char ch : *text) {
        if (ch == '\\')
            out += "\\\\";
        else if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else if (ch == '\t')
            out += "\\t";
        else if (ch < 32)
            out += "\\x" + IntToHex(ch, 2);
        else
            out += static_cast<char>(ch);
    }
    return out + "\"";
}

std::string ShownRows(const std::vector<TReadRow>& rows) {
    std::string out;
    for (const TReadRow& row : rows) {
        out += out.empty() ? "(" : ", (";
        for (size_t i = 0; i < row.size(); ++i) out += (i ? ", " : "") + Shown(row[i]);
        out += ")";
    }
    return out.empty() ? "no rows" : out;
}

class ValueFidelity : public ::testing::TestWithParam<TTargetCase> {
protected:
    void SetUp() override {
        std::string missing;
        Target = TFidelityTarget::Make(GetParam(), missing);
        if (!Target) {
            if (RunningUnderCI()) FAIL() << missing;
            GTEST_SKIP() << missing;
        }
        Home = std::make_unique<TTempConfigHome>();
        Mongo = std::make_unique<TMongoSource>();
    }

    // Runs the session of the table's collection into the target table; the log and the bad-row
    // file's keys.
    TRunLog Run(const TTable& table, const std::string& collection, const std::string& targetTable,
                const std::string& loadType, const std::string& script = "",
                const std::string& updateKey = "k") {
        std::string fields = "k;;;";
        for (const TColumn& c : table.Columns)
            if (c.Missing.empty()) fields += "|" + c.Name + ";;" + c.Format + ";";
        TKeys keys = {{"ConvertType", "MongoCollectionToTable"},
                      {"SourceType", "MongoCollection"},
                      {"DestType", "Table"},
                      {"SourceCollection", collection},
                      {"UseComplexData", "1"},
                      {"IncludeMongoID", "0"},
                      {"DestSchema", Target->DestSchema()},
                      {"DestTable", Target->DestTable(targetTable)},
                      {"LoadType", loadType},
                      {"UpdateKey", updateKey},
                      {"DestFields", fields},
                      {"ErrorsToAllow", "0"}};
        if (!script.empty()) {
            keys.push_back({"SaveTo", "SQL File"});
            keys.push_back({"SaveToSqlFile", script});
            keys.push_back({"SqlToSqlEncoding", "utf8"});
        }
        std::string text = "[Convert]\r\n";
        for (const auto& [name, value] : keys) text += name + "=" + value + "\r\n";
        text += "\r\n" + Mongo->Section() + "\r\n" + Target->Section();
        const std::string session = Dir.File(targetTable + ".uld"), log = Dir.File(targetTable + ".log");
        WriteWholeFile(session, text);
        for (const char* suffix : {"_bad.csv", "_bad.csv.bak", "_bad_2.csv"})
            std::filesystem::remove(Home->ConfigPath() + collection + suffix);
        std::filesystem::remove(log);
        std::vector<std::string> env;
        if (GetParam().Changed) env.push_back(kUserZone);
        const TCallResult r = CallQuorlix({"session=" + session, "logfile=" + log}, {}, env);
        TRunLog parsed = ParseLog(r.Status, ReadWholeFile(log) + r.Err);
        BadKeysOfRun = BadKeys(Home->ConfigPath() + collection + "_bad.csv");
        size_t next = 0;
        if (!script.empty())
            for (int k : BadKeysOfRun)
                if (!parsed.Reasons.count(k) && next < parsed.Unnumbered.size())
                    parsed.Reasons[k] = parsed.Unnumbered[next++];
        return parsed;
    }

    // Checks every cell of the table after one write: against the rows read back, the bad-row
    // file and the log. before: the rows the table held before the write (key only, or the rows
    // of an earlier run).
    void Check(TMethod method, const TTable& table, const std::vector<TDoc>& docs, const TRunLog& log,
               const std::map<int, TReadRow>& rows, const std::map<int, TReadRow>& before,
               const std::string& replay = "") {
        const std::string where = Target->Name() + ", " + MethodName(method) + ", table " + table.Name;
        const bool script = method == TMethod::AppendScript || method == TMethod::UpsertScript;
        // The totals add up: every document written or failed, the failed ones in the file.
        const long long failed = static_cast<long long>(BadKeysOfRun.size());
        if (log.Written + log.Failed != static_cast<long long>(docs.size()) || log.Failed != failed ||
            (log.Status == 0) != (failed == 0)) {
            ADD_FAILURE() << where << ": the totals do not add up: " << docs.size()
                          << " documents, the log counts " << log.Written << " written and " << log.Failed
                          << " failed, the bad-row file holds " << failed << " rows, exit status "
                          << log.Status << "\n"
                          << log.Text.substr(0, 3000);
        }
        if (log.Unmatched > 0)
            ADD_FAILURE() << where << ": " << log.Unmatched
                          << " documents matched no row, though the table holds them";

        for (const TDoc& doc : docs) {
            const bool bad = BadKeysOfRun.count(doc.K) > 0;
            const auto row = rows.find(doc.K);
            const auto was = before.find(doc.K);
            const auto reason = log.Reasons.find(doc.K);
            const std::string reasonText =
                reason != log.Reasons.end()
                    ? reason->second.substr(0, 400)
                    : std::string(log.ReasonsCut ? "(the log details only the first 50 failures)"
                                                 : "(no reason in the log)");
            std::vector<size_t> columns;
            if (doc.Column >= 0)
                columns.push_back(static_cast<size_t>(doc.Column));
            else
                for (size_t c = 0; c < table.Columns.size(); ++c)
                    if (table.Columns[c].Missing.empty()) columns.push_back(c);
            const TColumn* noNulls = nullptr;
            for (const TColumn& c : table.Columns)
                if (c.NullRefused) noNulls = &c;
            if (doc.Column < 0 && doc.K != kFirstDoc && noNulls) {
                if (!bad)
                    ADD_FAILURE() << where << ": column " << noNulls->Name << " " << noNulls->Type
                                  << ", which holds no "
                                  << "NULL, value " << (doc.K == kMissingDoc ? "(missing)" : "null") << " (k "
                                  << doc.K << "): expected to be refused, "
                                  << (row == rows.end()
                                          ? "but it is neither in the table nor in the bad-row file"
                                          : "but it landed, read back " + Shown(row->second[0]));
                else if (!NamesColumn(reasonText, noNulls->Name))
                    ADD_FAILURE() << where << ": column " << noNulls->Name << " " << noNulls->Type
                                  << ", value " << (doc.K == kMissingDoc ? "(missing)" : "null") << " (k "
                                  << doc.K << "): refused, but the log's reason does not name the column: "
                                  << reasonText;
                continue;
            }
            if (doc.Column < 0 && bad) {
                ADD_FAILURE() << where << ": the document "
                              << (doc.K == kFirstDoc     ? "of every column's first cell"
                                  : doc.K == kMissingDoc ? "without any field"
                                                         : "of nulls")
                              << " (k " << doc.K << ") was refused: " << reasonText;
                continue;
            }
            for (size_t c : columns) {
                const TColumn& column = table.Columns[c];
                TCell cell =
                    doc.Column >= 0 ? column.Cells[doc.Cell]
                    : doc.K == kFirstDoc && !TypedByItsCells(column)
                        ? column.Cells[0]
                        : TCell{doc.K == kMissingDoc ? "(missing)" : "null", TOutcome::Lands, column.Null};
                if (cell.Outcome == TOutcome::LandsOrRefused)
                    cell = bad ? Refused(cell.Value, cell.Reason)
                               : TCell{cell.Value, TOutcome::Lands, cell.Expected};
                const std::string what =
                    where + ": column " + column.Name + " " + column.Type +
                    (column.Format.empty() ? "" : " (date format " + column.Format + ")") + ", value " +
                    cell.Value + " (k " + IntToStr(doc.K) + ")";
                const std::optional<std::string> read =
                    row != rows.end() && c < row->second.size() ? row->second[c] : std::nullopt;
                if (cell.Outcome == TOutcome::Lands) {
                    if (bad) {
                        ADD_FAILURE() << what << ": expected to land as " << Shown(cell.Expected)
                                      << ", refused: " << reasonText;
                    } else if (row == rows.end()) {
                        ADD_FAILURE() << what << ": expected to land as " << Shown(cell.Expected)
                                      << ", neither in the table nor in the bad-row file"
                                      << (script ? "; the client said: " + replay : "");
                    } else if (!SameValue(column, read, cell.Expected)) {
                        ADD_FAILURE()
                            << what << ": expected " << Shown(cell.Expected) << ", read back " << Shown(read);
                    }
                    continue;
                }
                if (!bad) {
                    ADD_FAILURE() << what << ": expected to be refused (\"" << *cell.Expected << "\"), "
                                  << (row == rows.end()
                                          ? std::string(
                                                "but it is neither in the table nor in the bad-row file")
                                          : "but it landed, read back " + Shown(read));
                    continue;
                }
                if (row != rows.end() && was == before.end())
                    ADD_FAILURE() << what << ": refused, yet its row is in the table (read back "
                                  << Shown(read) << ")";
                else if (row != rows.end() && c < was->second.size() && read != was->second[c])
                    ADD_FAILURE() << what << ": refused, yet its row was changed (from "
                                  << Shown(was->second[c]) << " to " << Shown(read) << ")";
                const std::string columnName =
                    Target->NamesUpperCase() ? UpperCase(column.Name) : column.Name;
                if (reason == log.Reasons.end() || !ContainsText(reason->second, *cell.Expected) ||
                    !NamesColumn(reason->second, columnName))
                    ADD_FAILURE() << what << ": refused, but the log's reason does not name the column and \""
                                  << *cell.Expected << "\": " << reasonText;
            }
        }
    }

    // Every write of the table: its own table per method, the same documents.
    void WriteTable(const TTable& table) {
        const std::vector<TDoc> docs = DocsOf(table);
        std::vector<std::string> json;
        for (const TDoc& doc : docs) json.push_back(DocJson(table, doc));
        const std::string collection = "fid_" + table.Name;
        Mongo->Insert(collection, json);
        std::vector<int> allKeys;
        for (const TDoc& doc : docs) allKeys.push_back(doc.K);

        const std::map<int, TReadRow> none;
        {
            const std::string name = table.Name + "_append";
            Target->CreateTable(name, table);
            const TRunLog log = Run(table, collection, name, "0");
            Check(TMethod::Append, table, docs, log, Target->Read(name, table), none);
        }
        {
            const std::string name = table.Name + "_upsert";
            Target->CreateTable(name, table);
            TRunLog log = Run(table, collection, name, "3");
            const std::map<int, TReadRow> first = Target->Read(name, table);
            Check(TMethod::UpsertNew, table, docs, log, first, none);
            log = Run(table, collection, name, "3");
            Check(TMethod::UpsertAgain, table, docs, log, Target->Read(name, table), first);
        }
        {
            const std::string name = table.Name + "_update";
            Target->CreateTable(name, table);
            Target->AddKeys(name, allKeys);
            const std::map<int, TReadRow> keyed = Target->Read(name, table);
            const TRunLog log = Run(table, collection, name, "2");
            Check(TMethod::Update, table, docs, log, Target->Read(name, table), keyed);
        }
        if (!Target->WritesScripts()) return;
        for (const TMethod method : {TMethod::AppendScript, TMethod::UpsertScript}) {
            if (method == TMethod::UpsertScript && !Target->ScriptsUpsert()) continue;
            const std::string name = table.Name + (method == TMethod::AppendScript ? "_ascript" : "_uscript");
            Target->CreateTable(name, table);
            const std::string file = Dir.File(name + ".sql");
            const TRunLog log =
                Run(table, collection, name, method == TMethod::AppendScript ? "0" : "3", file);
            std::string output;
            const int status = Target->Replay(file, output);
            Check(method, table, docs, log, Target->Read(name, table), none, ClientErrors(status, output));
        }
    }

    bool Dbf() const {
        const TTargetId id = GetParam().Id;
        return id == TTargetId::DbfIII || id == TTargetId::FoxPro2 || id == TTargetId::VisualFoxPro ||
               id == TTargetId::DbfVII;
    }

    // The key table of the case: tk, k2 and v as the kind declares a text and an integer, read
    // back as they are (DBF: as dbfread gives them).
    TTable KeyTable(const TKeyCase& c) const {
        const std::string text = Dbf() ? "C(20)" : "varchar(20)", integer = Dbf() ? "N(10,0)" : "integer";
        TTable table{c.Table, {{"tk", text, {}}}};
        if (c.TwoColumns) table.Columns.push_back({"k2", integer, {}});
        table.Columns.push_back({"v", integer, {}});
        for (TColumn& column : table.Columns) column.Read = "$";
        return table;
    }

    // A row of the case as the table reads back: DBF's text fields without their trailing blanks.
    TReadRow KeyRead(const TKeyCase& c, const TKeyRow& row) const {
        const auto number = [&](const std::optional<int>& n) -> std::optional<std::string> {
            if (!n) return std::nullopt;
            return (Dbf() ? "i:" : "") + IntToStr(*n);
        };
        TReadRow read{row.Text ? std::optional<std::string>(Dbf() ? "s:" + TrimRight(*row.Text) : *row.Text)
                               : std::nullopt};
        if (c.TwoColumns) read.push_back(number(row.Second));
        read.push_back(number(row.Value));
        return read;
    }

    void CheckKeys(const TKeyCase& c, const std::string& method, const TRunLog& log,
                   const std::map<int, TReadRow>& read, bool script, const std::string& replay = "") {
        const std::string where = Target->Name() + ", " + method + ", table " + c.Table +
                                  " (UpdateKey=" + (c.TwoColumns ? "tk,k2" : "tk") + ")";
        const long long failed = static_cast<long long>(BadKeysOfRun.size());
        if (log.Written + log.Failed != static_cast<long long>(c.Docs.size()) || log.Failed != failed ||
            (log.Status == 0) != (failed == 0))
            ADD_FAILURE() << where << ": the totals do not add up: " << c.Docs.size()
                          << " documents, the log counts " << log.Written << " written and " << log.Failed
                          << " failed, the bad-row file holds " << failed << " rows, exit status "
                          << log.Status << "\n"
                          << log.Text.substr(0, 3000);
        if (!script && log.Unmatched != c.Unmatched)
            ADD_FAILURE() << where << ": " << log.Unmatched << " documents matched no row, expected "
                          << c.Unmatched;
        for (int k = 0; k < static_cast<int>(c.Docs.size()); ++k) {
            const auto refused = c.Refused.find(k);
            const std::string what = where + ", document {\"k\": " + IntToStr(k) +
                                     (c.Docs[static_cast<size_t>(k)].empty() ? "" : ", ") +
                                     c.Docs[static_cast<size_t>(k)] + "}";
            if (refused == c.Refused.end()) {
                if (BadKeysOfRun.count(k))
                    ADD_FAILURE() << what << ": expected to match by its key, refused: "
                                  << (log.Reasons.count(k) ? log.Reasons.at(k).substr(0, 400)
                                                           : "(no reason in the log)");
                continue;
            }
            const std::string column =
                Target->NamesUpperCase() ? UpperCase(refused->second) : refused->second;
            if (!BadKeysOfRun.count(k))
                ADD_FAILURE() << what << ": its key column " << column
                              << " is null or missing: expected to be refused "
                              << "alone into the bad-row file, but it is not there";
            else if (!log.Reasons.count(k) || !NamesColumn(log.Reasons.at(k), column) ||
                     !ContainsText(log.Reasons.at(k), "null or missing"))
                ADD_FAILURE() << what << ": refused, but the log's reason does not say that its key column "
                              << column << " is null or missing: "
                              << (log.Reasons.count(k) ? log.Reasons.at(k).substr(0, 400)
                                                       : "(no reason in the log)");
        }
        std::vector<TReadRow> expected, rows;
        for (const TKeyRow& row : c.After) expected.push_back(KeyRead(c, row));
        for (const auto& [k, row] : read) rows.push_back(row);
        std::sort(expected.begin(), expected.end());
        std::sort(rows.begin(), rows.end());
        if (rows != expected)
            ADD_FAILURE() << where << ": the table holds " << ShownRows(rows) << ", expected "
                          << ShownRows(expected) << (script ? "; the client said: " + replay : "");
    }

    // The case's writes: by the session into the table (an Upsert twice), and by its SQL script,
    // replayed by the kind's client, into a table of its own.
    void WriteKeys(const TKeyCase& c) {
        const TTable table = KeyTable(c);
        std::vector<std::string> json;
        for (size_t k = 0; k < c.Docs.size(); ++k)
            json.push_back("{\"k\": " + IntToStr(static_cast<int>(k)) + (c.Docs[k].empty() ? "" : ", ") +
                           c.Docs[k] + "}");
        const std::string collection = std::string("fid_") + c.Table, key = c.TwoColumns ? "tk,k2" : "tk";
        Mongo->Insert(collection, json);
        const bool upsert = std::string(c.LoadType) == "3";
        const std::string method = upsert ? "Upsert" : c.LoadType == std::string("2") ? "Update" : "Delete";
        Target->CreateTable(c.Table, table);
        if (!c.Before.empty()) Target->AddTexts(c.Table, "tk", c.Before);
        for (int run = 0; run < (upsert ? 2 : 1); ++run) {
            const TRunLog log = Run(table, collection, c.Table, c.LoadType, "", key);
            CheckKeys(c, method + (run ? " again over the rows it wrote" : ""), log,
                      Target->Read(c.Table, table), false);
        }
        if (!Target->WritesScripts() || (upsert && !Target->ScriptsUpsert())) return;
        const std::string name = std::string(c.Table) + "_script", file = Dir.File(name + ".sql");
        Target->CreateTable(name, table);
        if (!c.Before.empty()) Target->AddTexts(name, "tk", c.Before);
        const TRunLog log = Run(table, collection, name, c.LoadType, file, key);
        std::string output;
        const int status = Target->Replay(file, output);
        CheckKeys(c, "SQL script of " + method + ", replayed by the client", log, Target->Read(name, table),
                  true, ClientErrors(status, output));
    }

    std::unique_ptr<TFidelityTarget> Target;
    std::unique_ptr<TTempConfigHome> Home;
    std::unique_ptr<TMongoSource> Mongo;
    TTempDir Dir;
    std::set<int> BadKeysOfRun;
};

TEST_P(ValueFidelity, EveryCellLandsAsItWasOrIsRefusedByName) {
    SCOPED_TRACE(std::string("settings: ") + GetParam().Setting);
    for (const TTable& table : Target->Tables()) {
        for (const TColumn& column : table.Columns)
            if (!column.Missing.empty())
                std::cout << "[ SKIPPED  ] " << Target->Name() << ": column " << column.Name << " "
                          << column.Type << ": " << column.Missing << "\n";
        WriteTable(table);
    }
}

TEST_P(ValueFidelity, NullOrMissingKeysFailAloneAndEveryTextIsAKey) {
    SCOPED_TRACE(std::string("settings: ") + GetParam().Setting);
    for (const TKeyCase& c : kKeyCases) WriteKeys(c);
}

INSTANTIATE_TEST_SUITE_P(Targets, ValueFidelity, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TTargetCase>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace quorlix::test::fidelity
