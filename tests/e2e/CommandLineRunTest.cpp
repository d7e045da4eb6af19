// End-to-end: what a user meets when a saved session runs from the command line and something is
// wrong: a filtered query read through one cursor, a missing collection, settings that cannot work
// (found before anything is written), a collection whose table has no column for it, stop signals,
// two runs sharing a bad-row file, a commit whose answer was lost, numbers that are not finite,
// embedded documents in tables a session creates, and the counts the log gives when a run ends
// early.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "CutProxy.h"
#include "E2EEnv.h"
#include "MongoHostileCommands.h"
#include "MongoTestServer.h"
#include "db/logon/UMongoConnectionString.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {
namespace {

using TJson = nlohmann::json;

// The kinds these runs are checked against (the ones users reported from).
const TTargetKind kKinds[] = {kTargetKinds[0], kTargetKinds[1], kTargetKinds[2]};

std::string Code(int i) { return Format("C-%04d", i); }

// n documents {code, qty, price} (price i + 0.5); bad: the indexes whose qty is no number.
std::vector<std::string> Items(int n, const std::set<int>& bad = {}) {
    std::vector<std::string> docs;
    for (int i = 0; i < n; ++i)
        docs.push_back(Format(R"({"code": "%s", "qty": %s, "price": %d.5})", Code(i).c_str(),
                              bad.count(i) ? "\"x\"" : IntToStr(i).c_str(), i));
    return docs;
}

void InsertItems(TMongoSource& mongo, const std::string& collection, const std::vector<std::string>& docs) {
    for (size_t at = 0; at < docs.size(); at += 1000)
        mongo.Insert(collection, std::vector<std::string>(docs.begin() + static_cast<std::ptrdiff_t>(at),
                                                          docs.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                             docs.size(), at + 1000))));
}

// Replaces the value of key in a session-file text (or appends the key to [Convert]).
std::string WithKey(std::string text, const std::string& section, const std::string& key,
                    const std::string& value) {
    const size_t start = text.find("[" + section + "]");
    const size_t end = text.find("\r\n[", start + 1);
    const size_t at = text.find("\r\n" + key + "=", start);
    if (at != std::string::npos && (end == std::string::npos || at < end)) {
        const size_t valueAt = at + key.size() + 3;
        return text.replace(valueAt, text.find("\r\n", valueAt) - valueAt, value);
    }
    return text.insert(text.find("\r\n", start) + 2, key + "=" + value + "\r\n");
}

std::vector<std::string> SplitLines(const std::string& text) {
    TStringList lines;
    lines.SetText(text);
    return std::vector<std::string>(lines.Lines().begin(), lines.Lines().end());
}

int64_t Number(const std::string& log, const std::string& before, const std::string& after) {
    const size_t end = log.find(after);
    if (end == std::string::npos) return -1;
    size_t start = log.rfind(before, end);
    if (start == std::string::npos) return -1;
    return StrToInt64Def(Trim(log.substr(start + before.size(), end - start - before.size())), -1);
}

// Whether the stop's message says the rest of the source is of a size not known: the count sent
// beside the read had not come back when the process ended (it does not wait for it then).
bool UnreadNotKnown(const std::string& err) {
    return err.find("and more (how many is not known) not read from the source.") != std::string::npos;
}

// The rows a range text of the log names: "row 7", "rows 51 to 100", "48 rows from 51 to 102".
int64_t RowsNamed(const std::string& range) {
    if (range.rfind("row ", 0) == 0) return 1;
    if (range.rfind("rows ", 0) == 0) {
        const size_t to = range.find(" to ");
        return StrToInt64Def(range.substr(to + 4), -1) - StrToInt64Def(range.substr(5, to - 5), 0) + 1;
    }
    return StrToInt64Def(range.substr(0, range.find(' ')), -1);
}

// The bad-row file's blocks of rows in doubt and of rows lost with the connection: each holds
// exactly the rows its line names. inDoubt and lost: the rows of all blocks of each kind.
::testing::AssertionResult BlocksHoldTheRowsTheyName(const std::string& bad, int64_t& inDoubt,
                                                     int64_t& lost) {
    inDoubt = lost = 0;
    const std::string doubtWord = "\"In doubt: ",
                      lostWord = "\"Not written, the connection to the target is lost: ";
    std::string heading;
    int64_t named = 0, rows = 0, *total = nullptr;
    auto close = [&]() -> std::string {
        if (!total) return std::string();
        *total += rows;
        return rows == named ? std::string() : heading + " holds " + IntToStr(rows) + " rows\n";
    };
    std::string wrong;
    for (const std::string& line : SplitLines(bad)) {
        const bool doubt = line.rfind(doubtWord, 0) == 0, gone = line.rfind(lostWord, 0) == 0;
        if (doubt || gone) {
            wrong += close();
            heading = line;
            const std::string rest = line.substr((doubt ? doubtWord : lostWord).size());
            named = RowsNamed(rest.substr(0, std::min(rest.find(" ("), rest.find('"'))));
            rows = 0;
            total = doubt ? &inDoubt : &lost;
        } else if (total && line.find("C-") != std::string::npos) {
            ++rows;
        }
    }
    wrong += close();
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << bad;
}

// A session that cannot work, made from a good one.
struct TSettingCase {
    const char* Name;
    std::function<std::string(std::string)> Change;  // the session text, changed
    std::vector<std::string> Expected;               // in the log; "<file>" is the session file
    std::vector<std::string> Absent = {};            // never in the log
    std::vector<std::string> Params = {};            // command-line parameters after session and logfile
    const char* Extension = ".uld";
};

class CommandLineRun : public TTargetRunTest {
protected:
    bool IsKind(const char* kind) const { return Target->Kind == kind; }
    std::string DoubleType() const {
        return IsKind("SQLite") ? "real" : IsKind("MySQL") ? "double" : "double precision";
    }
    void CreateItems(const std::string& table) {
        Target->Exec("create table " + Target->Qualified(table) +
                     " (code varchar(20) not null primary key, qty integer, " + "price " + DoubleType() +
                     ")");
    }
    int64_t CountRows(const std::string& table) {
        return StrToInt64(Target->Rows("select count(*) from " + Target->Qualified(table))[0][0]);
    }
    TKeys Keys(const std::string& collection, const std::string& table,
               const std::string& loadType = "0") const {
        return {{"ConvertType", "MongoCollectionToTable"},
                {"SourceType", "MongoCollection"},
                {"DestType", "Table"},
                {"SourceCollection", collection},
                {"UseComplexData", "0"},
                {"DestSchema", Target->Schema},
                {"DestTable", table},
                {"LoadType", loadType},
                {"UpdateKey", "code"},
                {"DestFields", "code;;;|qty;;;|price;;;"},
                {"ErrorsToAllow", "50"}};
    }
    // The session of a .uls: the collections (SelectedItems) into the one table of keys.
    static TKeys AsSimilar(TKeys keys, const std::string& collections) {
        keys[0].second = "MongoCollectionSetToTable";
        keys[1].second = "MongoCollectionSet";
        keys[3] = {"SelectedItems", collections};
        return keys;
    }
    // Keys with the table and column names as the target's catalog stores unquoted ones
    // (Firebird: upper case).
    TKeys KindKeys(const std::string& collection, const std::string& table,
                   const std::string& loadType = "0") const {
        TKeys keys = Keys(collection, Target->Name(table), loadType);
        for (auto& [key, value] : keys) {
            if (key == "DestFields")
                value = Target->Name("code") + ";;;|" + Target->Name("qty") + ";;;|" + Target->Name("price") +
                        ";;;";
            if (key == "UpdateKey") value = Target->Name("code");
        }
        return keys;
    }
    static TKeys AsQuery(TKeys keys, const std::string& query) {
        keys[0].second = "MongoQueryToTable";
        keys[1].second = "MongoQuery";
        keys[3] = {"Query", query};
        return keys;
    }
    std::string Write(const std::string& text, const std::string& name) {
        const std::string file = Target->Dir.File(name);
        WriteWholeFile(file, text);
        return file;
    }
    TRunResult Run(const std::string& file) { return RunQuorlix(file, file + ".log"); }
    TRunResult RunKeys(const TKeys& keys, const std::string& name = "s.uld") {
        return Run(Write(SessionText(keys, *Mongo, *Target), name));
    }
    // Collection "items" into table "items" with load type code, reaching the target through proxy,
    // stopping at the first failure.
    TRunResult RunThroughProxy(const TCutProxy& proxy, const std::string& loadCode) {
        std::string text = SessionText(Keys("items", "items", loadCode), *Mongo, *Target);
        text = WithKey(text, "TargetDB", "Port", IntToStr(static_cast<int64_t>(proxy.Port())));
        text = WithKey(text, "Convert", "ErrorsToAllow", "0");
        return Run(Write(text, "cut.uld"));
    }
    std::string BadFile(const std::string& name) const { return Home->ConfigPath() + name; }
    // Runs the case's session, made from good, over the table "items" that holds five rows: the
    // run fails with the case's words in the log, and nothing is written or cleared.
    TRunResult ExpectRefused(const TSettingCase& c, const std::string& good) {
        SCOPED_TRACE(c.Name);
        const std::string file = Write(c.Change(good), std::string(c.Name) + c.Extension);
        const TRunResult r = RunQuorlix(file, file + ".log", c.Params);
        EXPECT_EQ(r.Status, 1) << r.Log;
        for (std::string expected : c.Expected) {
            if (const size_t at = expected.find("<file>"); at != std::string::npos)
                expected.replace(at, 6, file);
            EXPECT_NE(r.Log.find(expected), std::string::npos) << expected << "\n" << r.Log;
        }
        for (const std::string& absent : c.Absent) {
            EXPECT_EQ(r.Log.find(absent), std::string::npos) << absent << "\n" << r.Log;
            EXPECT_EQ(r.Output.find(absent), std::string::npos) << absent << " on the terminal\n" << r.Output;
        }
        EXPECT_EQ(CountRows("items"), 5) << r.Log;  // nothing cleared, nothing written
        EXPECT_FALSE(FileExists(BadFile("items_bad.csv"))) << r.Log;
        return r;
    }
    // The table "items" with five rows no source document has.
    void CreateFiveOldItems() {
        CreateItems("items");
        for (int i = 0; i < 5; ++i)
            Target->Exec("insert into " + Target->Qualified("items") + " values ('OLD-" + IntToStr(i) +
                         "', 1, 1.5)");
    }
    // The held getMores the test server recorded for the collection.
    size_t GetMores(TMongoSource& mongo, const std::string& collection) {
        size_t n = 0;
        for (const TJson& c : TJson::parse(mongo.Recorded(collection)))
            if (c["name"] == "getMore") ++n;
        return n;
    }
    // The getMores of a run before its read-ahead: the one for the rest of the first block (a
    // first batch of one document and a getMore for the rest of 50), sent by the look at the
    // first documents, whose cursor the run's read goes on with.
    static constexpr size_t kGetMoresBeforeReadAhead = 1;
    // The test server answers the collection's getMores as a real server answers those of large
    // documents (its replies of 16 MiB hold thousands of the small documents of the tests): 50
    // documents each. And the read-ahead waits until the server has answered the count sent beside
    // the read: the run knows its total before it reads on (the count of a real server comes
    // sooner or later; here the rows that follow are known to come after it).
    // firstGetMores: the getMores before the read-ahead (more when the run reads the collection
    // with another cursor than the look's, as a range does).
    void ServeAsLargeDocuments(TMongoSource& mongo, const std::string& collection,
                               size_t firstGetMores = kGetMoresBeforeReadAhead) {
        mongo.Command("{\"qxBatchBound\": \"" + collection + "\", \"documents\": 50}");
        mongo.Command("{\"qxGateGetMore\": \"" + collection + "\", \"after\": " +
                      IntToStr(static_cast<int64_t>(firstGetMores)) + ", \"command\": \"count\"}");
    }
    // Holds the second getMore of a run's read-ahead on the collection (see ServeAsLargeDocuments).
    void HoldReadAhead(TMongoSource& mongo, const std::string& collection) {
        ServeAsLargeDocuments(mongo, collection);
        mongo.Command("{\"qxHoldGetMore\": \"" + collection +
                      "\", \"after\": " + IntToStr(static_cast<int64_t>(kGetMoresBeforeReadAhead + 1)) + "}");
    }
    // The run of a collection waits for the getMore HoldReadAhead holds (after `before` getMores).
    bool ReadAheadHeld(TMongoSource& mongo, const std::string& collection, size_t before = 0) {
        return WaitFor([&] { return GetMores(mongo, collection) >= before + kGetMoresBeforeReadAhead + 2; });
    }

    // The log of a run of `documents` items into the table items (load type loadType, no failed row
    // tolerated) whose table is dropped while its read-ahead is held; the run must end with status 1.
    std::string RunWhileTheTableIsDropped(int documents, const std::string& loadType) {
        InsertItems(*Mongo, "items", Items(documents));
        CreateItems("items");
        HoldReadAhead(*Mongo, "items");
        std::string text = SessionText(Keys("items", "items", loadType), *Mongo, *Target);
        text = WithKey(text, "Convert", "ErrorsToAllow", "0");
        const std::string file = Write(text, "dropped.uld");
        TQuorlixRun run(file, file + ".log");
        EXPECT_TRUE(ReadAheadHeld(*Mongo, "items")) << run.Log();
        Target->Exec("drop table " + Target->Qualified("items"));
        Mongo->Command(R"({"qxReleaseGetMore": "items"})");
        EXPECT_EQ(run.Wait(), 1) << run.Log();
        return run.Log();
    }
};

// The kinds for runs whose fault lies on the source side or in the program alone.
class CommandLineRunSqlite : public CommandLineRun {};
// Targets behind a network connection.
class CommandLineRunServer : public CommandLineRun {};
// The target that sends rows without waiting for each answer.
class CommandLineRunPostgres : public CommandLineRun {};
class CommandLineRunMysql : public CommandLineRunServer {};
// The server targets, Firebird among them; SQLite and Firebird for stops between rows.
class CommandLineRunTargets : public CommandLineRun {};
class CommandLineRunStop : public CommandLineRun {};
// SQLite and PostgreSQL (a file, and a server that is sent batches of rows ahead of their
// answers).
class CommandLineRunLog : public CommandLineRun {};

// ---- source ----

// A filtered query goes out once and is read through its cursor in blocks of 50: the time no
// longer grows with the square of the rows, and a collection changing meanwhile can no longer
// make pages overlap or leave gaps. The look at the first documents and the read are that one
// cursor, and the query is counted beside the read.
TEST_P(CommandLineRunSqlite, FilteredQueryIsReadThroughOneCursor) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "only the test server records the commands";
    InsertItems(*Mongo, "items", Items(500));
    CreateItems("items");
    ServeAsLargeDocuments(*Mongo, "items");
    const TRunResult r = RunKeys(
        AsQuery(Keys("", "items"), R"({"find": "items", "filter": {"price": {"$gte": 100}}})"), "q.ulq");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(CountRows("items"), 400);
    EXPECT_NE(r.Log.find("Total Convert Records: 400"), std::string::npos) << r.Log;
    // One find, whose first documents are the look's (shared by the columns, the samples and the
    // structure) and the first rows of the read: its first block of 50 is a first batch of one
    // and a getMore of 49, the rows after it come in getMores that ask for no number, as many as
    // the server puts into a reply (50 here). One count, of the query's filter.
    size_t finds = 0, counts = 0;
    std::vector<int> batches;
    for (const TJson& c : TJson::parse(Mongo->Recorded("items"))) {
        if (c["name"] == "find") {
            ++finds;
            EXPECT_EQ(c["command"].value("skip", 0), 0) << c.dump();
        }
        if (c["name"] == "count") {
            ++counts;
            EXPECT_EQ(c["command"]["query"], TJson::parse(R"({"price": {"$gte": 100}})")) << c.dump();
        }
        if (c["name"] == "getMore") batches.push_back(c["command"].value("batchSize", 0));
    }
    EXPECT_EQ(finds, 1u);
    EXPECT_EQ(counts, 1u);
    EXPECT_EQ(batches, (std::vector<int>{49, 0, 0, 0, 0, 0, 0, 0}));
}

// Also where the server answers listCollections with every collection, whatever its filter, as
// some MongoDB-compatible servers do (the test server on request).
TEST_P(CommandLineRunSqlite, MissingCollectionIsAnErrorAndAnEmptyOneIsNot) {
    CreateItems("items");
    Target->Exec("insert into " + Target->Qualified("items") + " values ('OLD', 1, 1.5)");
    Mongo->Command(R"({"create": "empty"})");
    for (const bool listsEverything : {false, true}) {
        SCOPED_TRACE(listsEverything ? "listCollections ignores its filter" : "listCollections filters");
        if (listsEverything) {
            if (!Mongo->IsTestServer()) continue;
            Mongo->Command(R"({"qxIgnoreListCollectionsFilter": true})");
        }
        TRunResult r = RunKeys(Keys("ordrs", "items", "1"));
        EXPECT_EQ(r.Status, 1) << r.Log;
        EXPECT_NE(r.Log.find("The collection \"ordrs\" does not exist in the MongoDB database \"" +
                             Mongo->Database + "\""),
                  std::string::npos)
            << r.Log;
        EXPECT_EQ(CountRows("items"), 1);  // the Replace never cleared the table

        r = RunKeys(Keys("empty", "items", "0"), "empty.uld");
        EXPECT_EQ(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find("Total Convert Records: 0"), std::string::npos) << r.Log;
    }
}

// ---- settings checked before anything is written ----

// The value of key in a section text ("Server=..." lines); empty when it has none.
std::string SectionValue(const std::string& section, const std::string& key) {
    TStringList lines;
    lines.SetText(section);
    return Trim(lines.Values(key));
}

// A change of one key of a section of the session text.
std::function<std::string(std::string)> SetKey(const char* section, const char* key, std::string value) {
    return [=](std::string text) { return WithKey(std::move(text), section, key, value); };
}

std::function<std::string(std::string)> Both(std::function<std::string(std::string)> first,
                                             std::function<std::string(std::string)> second) {
    return [=](std::string text) { return second(first(std::move(text))); };
}

TEST_P(CommandLineRun, SettingsThatCannotWorkAreFoundBeforeAnythingIsWritten) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string good = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    auto key = [](const char* k, const char* v) { return SetKey("Convert", k, v); };
    const TSettingCase cases[] = {
        {"NoConvertSection",
         [](std::string text) { return text.substr(text.find("[SourceDB]")); },
         {"The session file <file> has no [Convert] section"}},
        {"EmptySourceCollection",
         key("SourceCollection", ""),
         {"key \"SourceCollection\" in the session file <file>"}},
        {"EmptyDestTable", key("DestTable", ""), {"key \"DestTable\" in the session file <file>"}},
        {"UnknownDBType",
         [](std::string text) { return WithKey(std::move(text), "TargetDB", "DBType", "Postgres"); },
         {"\"Postgres\"", "session file <file>", "PostgreSQL", "\"MySQL\" also for MariaDB"}},
        {"UpsertWithoutKey",
         [&](std::string text) { return key("UpdateKey", "")(key("LoadType", "3")(std::move(text))); },
         {"no key column is named", "key \"UpdateKey\" in the session file <file>"}},
        {"UpsertKeyNotAmongTheColumns",
         [&](std::string text) { return key("UpdateKey", "nokey")(key("LoadType", "3")(std::move(text))); },
         {"primary key \"nokey\" is not in column list", "key \"UpdateKey\" in the session file <file>"}},
        {"UpdateWithoutKey",
         [&](std::string text) { return key("UpdateKey", "")(key("LoadType", "2")(std::move(text))); },
         {"The load type Update finds its rows by a key column",
          "key \"UpdateKey\" in the session file <file>"}},
        {"DeleteKeyNotAmongTheColumns",
         [&](std::string text) {
             return key("UpdateKey", "nokey")(key("LoadType", "Delete")(std::move(text)));
         },
         {"primary key \"nokey\" is not in column list", "key \"UpdateKey\" in the session file <file>"}},
        {"FewerDestFieldsThanSourceColumns",
         key("DestFields", "code;;;|qty;;;"),
         {"The source has 3 columns, but only 2 destination columns are named for them: give each source "
          "column its destination column, or choose fewer source columns (Columns) (key \"DestFields\" in "
          "the session file <file>)"},
         {"ReadColumnCount", "SelectedColumnCount"}},
        {"DestColumnTheTableLacks",
         key("DestFields", "code;;;|qty;;;|cost;;;"),
         {"has no column cost", "key \"DestFields\" in the session file <file>"}},
        {"MissingTargetTable",
         key("DestTable", "nosuch"),
         {"nosuch\" does not exist", "key \"DestTable\" in the session file <file>"}},
        {"BinaryFile",
         [](std::string) {
             return std::string(
                 "\x7f"
                 "ELF\x02\x01\x01\x00\x00\x00",
                 10);
         },
         {"The session file <file> is not a text file"}},
        {"SourceStoredAsUrl",
         key("SourceStoreType", "Url"),
         {"read from the MongoDB server", "key \"SourceStoreType\" in the session file <file>"}},
        // The kinds' own keys, each named as its model reads it.
        {"EmptyQuery",
         [&](std::string) { return SessionText(AsQuery(Keys("items", "items", "1"), ""), *Mongo, *Target); },
         {"No MongoDB query is given", "key \"Query\" in the session file <file>"},
         {},
         {},
         ".ulq"},
        {"NoCollectionsChosen",
         [&](std::string) { return SessionText(AsSimilar(Keys("", "items", "1"), ""), *Mongo, *Target); },
         {"No source collections are chosen", "key \"SelectedItems\" in the session file <file>"},
         {},
         {},
         ".uls"},
        {"NoCollectionMapped",
         [&](std::string) { return SessionText(SetToTablesKeys(*Target, "items", ""), *Mongo, *Target); },
         {"No source collection is mapped to a target table", "key \"TableMaps\" in the session file <file>"},
         {},
         {},
         ".ula"},
    };
    for (const TSettingCase& c : cases) {
        const TRunResult r = ExpectRefused(c, good);
        // Said once, not once per batch of rows, and the reason names the table.
        if (std::string(c.Name) == "MissingTargetTable") {
            EXPECT_EQ(CountOf(r.Log, "The target table"), 1u) << r.Log;
            const size_t reason = r.Log.find("cannot be read: ");
            ASSERT_NE(reason, std::string::npos) << r.Log;
            EXPECT_NE(r.Log.substr(reason, r.Log.find("(key", reason) - reason).find("nosuch"),
                      std::string::npos)
                << r.Log;
        }
    }
}

// The MongoDB logon of the test server as command-line parameters; extra ones after them.
std::vector<std::string> MongoParams(const TMongoSource& mongo, std::vector<std::string> extra) {
    const std::string section = mongo.Section();
    std::vector<std::string> params{"mongo_server=" + SectionValue(section, "Server"),
                                    "mongo_port=" + SectionValue(section, "Port")};
    if (const std::string user = SectionValue(section, "Username"); !user.empty()) {
        params.push_back("mongo_username=" + user);
        params.push_back("mongo_password=" + SectionValue(section, "Password"));
        params.push_back("mongo_auth_database=" + SectionValue(section, "AuthDatabase"));
    }
    params.insert(params.end(), extra.begin(), extra.end());
    return params;
}

// Values a key does not take are refused, naming the key, the value and the file, before any logon
// connects and before anything is written: numbers that are no numbers or lie below 0, column
// positions, an entry of DestFields without its parts, a load type a set of tables cannot take, and
// in the logon sections and parameters ports that are no ports, a connection string that names no
// MongoDB server or no database, a way to connect that is neither word. Each of them used to become
// a default: no rows skipped, no rows or no error limit, the server on localhost:27017.
TEST_P(CommandLineRunSqlite, ValuesAKeyDoesNotTakeAreRefusedBeforeAnythingConnects) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string good = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    const std::string section = Mongo->Section();
    const std::string server = SectionValue(section, "Server") + ":" + SectionValue(section, "Port");
    const std::string db = Mongo->Database;
    auto convert = [](const char* k, const char* v) { return SetKey("Convert", k, v); };
    auto uri = [](const std::string& text) {
        return Both(SetKey("SourceDB", "ConnectType", "URI"), SetKey("SourceDB", "URI", text));
    };
    const char* notTried = "Can not via";  // no logon was tried
    auto dropTarget = [](std::string text) {
        const size_t at = text.find("[TargetDB]");
        const size_t next = text.find("\r\n[", at);
        return text.erase(at, next == std::string::npos ? std::string::npos : next + 2 - at);
    };
    // The passwords "p@ss:w/rd%" and "s?cr#t" written as they stand.
    const std::string unencoded = "mongodb://reader:p@ss:w/rd%@" + server + "/" + db;
    const std::string unencoded2 = "mongodb://reader:s?cr#t@" + server + "/" + db;
    const std::vector<std::string> secret = {"ss:w", "w/rd", "rd%", "s?cr", "cr#t", "p@ss"};
    // The password "p@qx-looked-up.invalid/w:rd?#%41 x": as it stands, the client library would look
    // up the host "qx-looked-up.invalid", read the database "w:rd" and log the rest as an unknown
    // option. And "p/w?tlsInsecure=s3cr", which would leave the host "reader" with the port "p".
    const std::string unencoded3 =
        "mongodb://reader:p@qx-looked-up.invalid/w:rd?#%41 x@" + server + "/" + db + "?authSource=admin";
    const std::string unencoded4 = "mongodb://reader:p/w?tlsInsecure=s3cr@" + server + "/" + db;
    // Nor is a logon tried ("Can not via"): the client library never sees them.
    const std::vector<std::string> secret3 = {"looked-up",  "w:rd", "%41",  "41 x",
                                              "authsource", "p/w",  "s3cr", notTried};
    const TKeys ulaKeys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                           {"SourceType", "MongoCollectionSet"},
                           {"DestType", "TableSet"},
                           {"SelectedItems", "items"},
                           {"UseComplexData", "0"},
                           {"TableMaps", "-1;items;items"}};
    auto ula = [&](const char* loadType) {
        TKeys keys = ulaKeys;
        keys.push_back({"LoadType", loadType});
        keys.push_back({"UpdateKey", "code"});
        const std::string text = SessionText(keys, *Mongo, *Target);
        return [text](std::string) { return text; };
    };
    const TSettingCase cases[] = {
        {"SkipRowsNotANumber",
         Both(convert("LoadRowsType", "Part"), convert("SkipRows", "x")),
         {"The value \"x\" is not a whole number of 0 or more",
          "key \"SkipRows\" in the session file <file>"}},
        {"LoadRowsNotANumber",
         Both(convert("LoadRowsType", "Part"), convert("LoadRows", "y")),
         {"\"y\"", "key \"LoadRows\" in the session file <file>"}},
        {"ErrorsToAllowNotANumber",
         convert("ErrorsToAllow", "abc"),
         {"\"abc\"", "key \"ErrorsToAllow\" in the session file <file>"}},
        {"ErrorsToAllowBelowZero",
         convert("ErrorsToAllow", "-5"),
         {"\"-5\" is not a whole number of 0 or more", "key \"ErrorsToAllow\""}},
        {"ColumnPositionNotANumber",
         convert("Columns", "1|a|3"),
         {"The value \"a\"", "key \"Columns\" in the session file <file>"}},
        {"DestFieldsEntryWithoutItsParts",
         convert("DestFields", "code;;;|qty|price;;;"),
         {"The entry \"qty\"", "column;declared type;date format;NULL text",
          "key \"DestFields\" in the session file <file>"}},
        {"UlaUpdate",
         ula("Update"),
         {"The load type Update is not one of a collections-to-tables session", "Replace, Append, Upsert",
          "key \"LoadType\" in the session file <file>"},
         {},
         {},
         ".ula"},
        {"UlaDelete",
         ula("Delete"),
         {"The load type Delete", "key \"LoadType\" in the session file <file>"},
         {},
         {},
         ".ula"},
        {"SourcePortNotANumber",
         SetKey("SourceDB", "Port", "abc"),
         {"\"abc\" is not a port (key \"Port\" of section \"SourceDB\" in the file <file>)",
          "from 1 to 65535"},
         {notTried}},
        {"SourceUriOfAnotherScheme",
         uri("http://" + server + "/" + db),
         {"is not a MongoDB connection string", "key \"URI\" of section \"SourceDB\" in the file <file>"},
         {notTried}},
        {"SourceUriWithoutServer", uri("mongodb:///" + db), {"names no server", "key \"URI\""}, {notTried}},
        // The server would answer a command on no database with "no such command".
        {"SourceUriWithoutDatabase",
         uri("mongodb://" + server),
         {"names no database", "key \"URI\""},
         {notTried}},
        {"SourceUriPortOutOfRange",
         uri("mongodb://reader:hidden-pw@" + SectionValue(section, "Server") + ":99999/" + db),
         {"\"99999\" is not a port", "key \"URI\""},
         {notTried, "hidden-pw"}},
        // The MongoDB logon has no tunnel: one asked for is refused, not left out.
        {"SourceUseSsh",
         Both(SetKey("SourceDB", "UseSSH", "1"), SetKey("SourceDB", "SSHHost", "127.0.0.1")),
         {"UseSSH=1 asks for an SSH tunnel to the MongoDB server (key \"UseSSH\" of section \"SourceDB\" in "
          "the file <file>)"},
         {notTried}},
        {"ConnectTypeOfNeitherWay",
         SetKey("SourceDB", "ConnectType", "uri"),
         {"\"uri\" is not a way to connect", "key \"ConnectType\" of section \"SourceDB\""},
         {notTried}},
        {"SourceDatabaseEmpty",
         SetKey("SourceDB", "Database", ""),
         {"No source database is named (key \"Database\" of section \"SourceDB\" in the file <file>)"},
         {notTried}},
        {"SshPortNotANumber",
         Both(SetKey("TargetDB", "UseSSH", "1"), SetKey("TargetDB", "SSHPort", "22x")),
         {"\"22x\" is not a port (key \"SSHPort\" of section \"TargetDB\" in the file <file>)"}},
        {"MongoPortParameterNotANumber",
         [](std::string text) { return text; },
         {"\"x\" is not a port (parameter \"mongo_port\")"},
         {notTried},
         {"mongo_server=127.0.0.1", "mongo_port=x", "mongo_database=" + db}},
        {"MongoDatabaseParameterMissing",
         [](std::string text) { return text; },
         {"No source database is named (parameter \"mongo_database\")"},
         {notTried},
         MongoParams(*Mongo, {})},
        // Every logon parameter given is read and checked, whether or not one names a server or a
        // database: one that no logon of the run reads in the way it connects is refused by name.
        // A connection string whose password is not percent-encoded is refused before the client
        // library sees it, and no part of the password shows in the log or on the terminal. A URI
        // logon saved without its password says so. Here the session's own source is not used
        // instead: the URI's closed port is tried.
        {"UriParameterWithoutServerOrDatabase",
         [](std::string text) { return text; },
         {"Can not via cmd login database nowhere."},
         {},
         {"mongo_connect_type=URI", "mongo_uri=mongodb://127.0.0.1:1/nowhere"}},
        {"MongoPortParameterAlone",
         [](std::string text) { return text; },
         {"\"abc\" is not a port (parameter \"mongo_port\")"},
         {notTried},
         {"mongo_port=abc"}},
        {"ServerParameterBesideAUri",
         [](std::string text) { return text; },
         {"The parameter \"mongo_server\" is not read by this run's logons (the source MongoDB and the "
          "target "
          "SQLite)"},
         {notTried},
         {"mongo_connect_type=URI", "mongo_uri=mongodb://" + server + "/" + db, "mongo_server=elsewhere"}},
        {"UriParameterInOptionsMode",
         [](std::string text) { return text; },
         {"The parameter \"mongo_uri\" is given, but the logon connects by Options"},
         {notTried},
         {"mongo_uri=mongodb://" + server + "/" + db}},
        {"ParameterOfAnotherKind",
         [](std::string text) { return text; },
         {"The parameter \"mysql_server\" is not read by this run's logons"},
         {notTried},
         {"mysql_server=127.0.0.1"}},
        // A session saved without a batch file names no target kind, with or without the target's
        // logon among the parameters.
        {"NoTargetSection",
         dropTarget,
         {"The session file <file> names no kind of target database: it has no [TargetDB] section "
          "with a DBType",
          "\"DBType=PostgreSQL\"", "Save & Make Batch File"},
         {notTried}},
        {"NoTargetSectionWithTargetParameters",
         dropTarget,
         {"The session file <file> names no kind of target database"},
         {notTried, "is not read by this run's logons"},
         {"mysql_server=127.0.0.1"}},
        {"UnencodedPasswordInTheSection",
         uri(unencoded),
         {"holds a user name or password that is not percent-encoded", "key \"URI\" of section \"SourceDB\"",
          "Nothing was sent to the server"},
         secret},
        {"UnencodedPasswordWithQuestionMark", uri(unencoded2), {"not percent-encoded"}, secret},
        {"UnencodedPasswordWithAnAtInTheOptions",
         uri(unencoded3),
         {"not percent-encoded", "Nothing was sent to the server", "<user>:<password>@" + server},
         secret3},
        {"UnencodedPasswordWithSlashAndQuestionMark",
         Both(uri(unencoded4), SetKey("SourceDB", "UseSSL", "1")),
         {"not percent-encoded", "Nothing was sent to the server"},
         secret3},
        {"UnencodedPasswordAsParameter",
         [](std::string text) { return text; },
         {"not percent-encoded", "parameter \"mongo_uri\""},
         secret,
         {"mongo_connect_type=URI", "mongo_uri=" + unencoded}},
        {"UriPasswordNotSaved",
         Both(uri("mongodb://reader:<password>@" + server + "/" + db),
              SetKey("SourceDB", "SavePassword", "0")),
         {"no password was saved for this logon"},
         {notTried, "Authentication failed"}},
    };
    for (const TSettingCase& c : cases) ExpectRefused(c, good);
}

// A .ulq runs only commands that read: one that changes the server (or one this program does not
// know to read) is refused before anything is sent, naming the command, and the source database
// and its collection are still there after it. Commands that read still run.
TEST_P(CommandLineRunSqlite, QueriesThatChangeTheServerAreRefusedUnsent) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string good =
        SessionText(AsQuery(Keys("", "items", "1"), R"({"find": "items"})"), *Mongo, *Target);
    const struct {
        const char* Name;
        const char* Query;
        const char* Command;
    } commands[] = {
        {"DropDatabase", R"({"dropDatabase": 1})", "dropDatabase"},
        {"Drop", R"({"drop": "items"})", "drop"},
        {"Create", R"({"create": "made"})", "create"},
        {"CreateIndexes", R"({"createIndexes": "items", "indexes": [{"key": {"qty": 1}, "name": "q"}]})",
         "createIndexes"},
        {"Delete", R"({"delete": "items", "deletes": [{"q": {}, "limit": 0}]})", "delete"},
        {"FindAndModify", R"({"findAndModify": "items", "query": {}, "remove": true})", "findAndModify"},
        {"LetterCaseOfAnotherCommand", R"({"Find": "items"})", "Find"},
        {"AggregateOut",
         R"({"aggregate": "items", "pipeline": [{"$match": {}}, {"$out": "made"}], "cursor": {}})",
         "aggregate"},
        {"AggregateMergeInAFacet",
         R"({"aggregate": "items", "pipeline": [{"$facet": {"a": [{"$merge": {"into": "made"}}]}}], "cursor": {}})",
         "aggregate"},
    };
    // Spellings the check judges on the document the server would receive (the whole table runs
    // through the reader in tests/transfer/read): escaped names, sub-pipelines, fields that write.
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> all;
    for (const auto& command : commands)
        all.push_back(
            {command.Name, {command.Query, "The MongoDB command \"" + std::string(command.Command) + "\""}});
    for (const char* name :
         {"EscapedOutInAFacet", "EscapedMerge", "OutInALookupPipeline", "MergeInAUnionWithPipeline",
          "SecondPipelineWrites", "WriteConcern", "MapReduceWithOut", "EscapedCommandName"}) {
        const auto hostile =
            std::find_if(std::begin(test::kHostileMongoCommands), std::end(test::kHostileMongoCommands),
                         [&](const auto& h) { return std::string(h.Name) == name; });
        ASSERT_NE(hostile, std::end(test::kHostileMongoCommands)) << name;
        all.push_back({name, {hostile->Command, hostile->Refused}});
    }
    for (const auto& [name, command] : all) {
        const TSettingCase c{name.c_str(),
                             SetKey("Convert", "Query", command.first),
                             {command.second, "it cannot be read as a source and was not sent"},
                             {},
                             {},
                             ".ulq"};
        ExpectRefused(c, good);
        EXPECT_EQ(Mongo->Count("items"), 3) << name;
        if (Mongo->IsTestServer()) {
            for (const char* collection : {"items", "made"})
                for (const TJson& sent : TJson::parse(Mongo->Recorded(collection))) {
                    const std::string sentName = sent["name"];
                    EXPECT_TRUE(sentName == "insert" || sentName == "listCollections" || sentName == "count")
                        << name << " sent " << sent.dump();
                }
        }
    }
    for (const char* query : {R"({"count": "items"})", R"({"distinct": "items", "key": "code"})",
                              R"({"aggregate": "items", "pipeline": [{"$match": {}}], "cursor": {}})"}) {
        SCOPED_TRACE(query);
        const TRunResult r = Run(
            Write(WithKey(WithKey(good, "Convert", "Query", query), "Convert", "LoadType", "0"), "read.ulq"));
        EXPECT_EQ(r.Log.find("was not sent"), std::string::npos) << r.Log;
    }
}

// A name that holds a line break or terminal escapes stays on its line of the log: it cannot
// forge a line, and the log and the terminal get no escape sequences.
TEST_P(CommandLineRunSqlite, NamesWithControlCharactersStayOnTheirLine) {
    // The collection's name: a line break, ESC [2J (clear the screen) and BEL.
    const std::string name = "nl\n[2026-12-17 04.00.00.000] Total Convert Records: 999999\x1b[2J\x07";
    InsertItems(*Mongo, name, Items(2));
    CreateItems("items");
    // A .uls of every collection of the database: the name comes from the server, as it is.
    TKeys keys = AsSimilar(Keys("", "items", "0"), "");
    keys.push_back({"IncludeAllSourceCollections", "1"});
    const TRunResult r = RunKeys(keys, "nl.uls");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(CountRows("items"), 2);
    for (const std::string& line : SplitLines(r.Log)) {
        // Each line is one record: "[yyyy-mm-dd hh.nn.ss.zzz] " and its text.
        EXPECT_TRUE(line.size() > 25 && line[0] == '[' && line[24] == ']') << line;
        EXPECT_NE(line.substr(0, 25), "[2026-12-17 04.00.00.000]") << line;
    }
    EXPECT_NE(r.Log.find("nl\\n[2026-12-17 04.00.00.000] Total Convert Records: 999999\\e[2J\\a"),
              std::string::npos)
        << r.Log;
    for (const char c : {'\x1b', '\x07'}) {
        EXPECT_EQ(r.Log.find(c), std::string::npos) << r.Log;
        EXPECT_EQ(r.Output.find(c), std::string::npos) << r.Output;
    }
}

// Values that the fuzzing of session files found taken without a word (all columns copied, one
// column written into two, a default in place of the value, the table written instead of a script,
// the kind of the file's extension run in place of its types): each is refused, naming the key and
// the file, before anything is written. Boolean keys take 1/0, true/false, yes/no, on/off in any
// letter case and nothing else (yes and on read as true: a tunnel asked for on MongoDB, an encrypted
// SQLite file, both refused by what they ask for).
TEST_P(CommandLineRunSqlite, FuzzedValuesAreRefusedByName) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string good = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    auto convert = [](const char* k, const char* v) { return SetKey("Convert", k, v); };
    const std::string inFile = "in the session file <file>";
    auto flag = [](const char* key, const char* section = "Convert") {
        return "\" is not a Boolean value (key \"" + std::string(key) + "\" of section \"" + section +
               "\" in the file <file>)";
    };
    const std::string script = Target->Dir.File("fuzz.sql");
    const std::string source = Mongo->Section();
    const size_t portAt = source.find("\r\nPort=") + 7;
    const int mongoPort = StrToIntDef(source.substr(portAt, source.find("\r\n", portAt) - portAt), 27017);
    // The collection into the table "items" by a collections-to-tables session, with one key more
    // (or one replaced).
    auto tablesWith = [&](std::pair<std::string, std::string> extra) {
        TKeys keys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                      {"SourceType", "MongoCollectionSet"},
                      {"DestType", "TableSet"},
                      {"SelectedItems", "items"},
                      {"UseComplexData", "0"},
                      {"LoadType", "Replace"},
                      {"TableMaps", "-1;items;items"}};
        bool replaced = false;
        for (auto& key : keys)
            if (key.first == extra.first) key.second = extra.second, replaced = true;
        if (!replaced) keys.push_back(extra);
        const std::string text = SessionText(keys, *Mongo, *Target);
        return [text](std::string) { return text; };
    };
    const TSettingCase cases[] = {
        {"ColumnBeyondTheSource",
         convert("Columns", "65536"),
         {"The source column 65536 is named, but the source", "key \"Columns\""}},
        {"OneColumnBeyondTheSource", convert("Columns", "1|99"), {"The source column 99", "key \"Columns\""}},
        {"OneColumnTwice",
         convert("Columns", "2|2"),
         {"The source column 2 is named twice", "key \"Columns\" " + inFile}},
        {"ErrorsToAllowInHex",
         convert("ErrorsToAllow", "0x10"),
         {"The value \"0x10\" is not a whole number", "key \"ErrorsToAllow\" " + inFile}},
        {"ErrorsToAllowEmpty",
         convert("ErrorsToAllow", ""),
         {"The value \"\" is not a whole number", "key \"ErrorsToAllow\" " + inFile}},
        {"SaveToNonsense",
         convert("SaveTo", "Nonsense"),
         {"\"Nonsense\" is not where a session saves its rows", "key \"SaveTo\" " + inFile}},
        {"ScriptEncodingUnknown",
         Both(Both(convert("SaveTo", "SQL File"), convert("SaveToSqlFile", script.c_str())),
              convert("SqlToSqlEncoding", "klingon")),
         {"The encoding \"klingon\" is none the script can be written in", "key \"SqlToSqlEncoding\""}},
        {"MapColumnsNotABoolean", convert("MapColumns", "7"), {"\"7" + flag("MapColumns")}},
        {"IncludeMongoIdNotABoolean", convert("IncludeMongoID", "2"), {"\"2" + flag("IncludeMongoID")}},
        {"UseComplexDataNotABoolean",
         convert("UseComplexData", "yes please"),
         {"\"yes please" + flag("UseComplexData")}},
        {"TargetUseSslNotABoolean", SetKey("TargetDB", "UseSSL", "2"), {"\"2" + flag("UseSSL", "TargetDB")}},
        {"TargetUseSshNotABoolean",
         SetKey("TargetDB", "UseSSH", "maybe"),
         {"\"maybe" + flag("UseSSH", "TargetDB")}},
        {"SourceUseSshYes",
         SetKey("SourceDB", "UseSSH", "yes"),
         {"UseSSH=1 asks for an SSH tunnel to the MongoDB server (key \"UseSSH\" of section \"SourceDB\""}},
        {"TargetUseSslOn",
         SetKey("TargetDB", "UseSSL", "On"),
         {"The SQLite logon cannot make an encrypted connection (key \"UseSSL\" of section \"TargetDB\" in "
          "the file <file>)"}},
        {"SourceOfAnotherKind",
         SetKey("SourceDB", "DBType", "Oracle"),
         {"The source logon of a session is MongoDB, but \"Oracle\" is named (key \"DBType\" of section "
          "\"SourceDB\" in the file <file>)"}},
        {"SourceOfNoKind", SetKey("SourceDB", "DBType", ""), {"but no kind is named (key \"DBType\""}},
        {"SourceTypeEmpty",
         convert("SourceType", ""),
         {"No SourceType is named, which is MongoCollection", "key \"SourceType\" " + inFile}},
        {"DestTypeEmpty",
         convert("DestType", ""),
         {"No DestType is named, which is Table", "key \"DestType\""}},
        {"SourceTypeNonsense",
         convert("SourceType", "Nonsense"),
         {"\"Nonsense\" is not the SourceType of a MongoCollectionToTable session, which is MongoCollection",
          "key \"SourceType\" " + inFile},
         {"TQuorlixSessionObjectFactory"}},
        // Numbers are decimal digits as the program writes them: a sign or a hexadecimal form is
        // refused like any other text, in every key that holds a number.
        {"ErrorsToAllowWithASign",
         convert("ErrorsToAllow", "+5"),
         {"The value \"+5\" is not a whole number", "key \"ErrorsToAllow\" " + inFile}},
        {"SkipRowsWithASign",
         Both(Both(convert("LoadRowsType", "Part"), convert("LoadRows", "2")), convert("SkipRows", "+1")),
         {"The value \"+1\" is not a whole number", "key \"SkipRows\" " + inFile}},
        {"SourcePortInHex",
         SetKey("SourceDB", "Port", Format("0x%x", mongoPort)),
         {Format("\"0x%x\" is not a port", mongoPort), "\"Port\"", "<file>"}},
        {"SourcePortWithASign",
         SetKey("SourceDB", "Port", "+" + IntToStr(static_cast<int64_t>(mongoPort))),
         {"\"+" + IntToStr(static_cast<int64_t>(mongoPort)) + "\" is not a port", "<file>"}},
        // Words of a choice are the choice's words: another word is no choice, not the default.
        {"LoadRowsTypeMisspelt",
         convert("LoadRowsType", "Prat"),
         {"\"Prat\" is not a choice of rows: write All for every row, or Part",
          "key \"LoadRowsType\" " + inFile}},
        {"SourceStoreTypeNonsense",
         convert("SourceStoreType", "Nonsense"),
         {"\"Nonsense\" is no store of a",
          "whose source is read from the MongoDB server; leave the key empty", "\"SourceStoreType\""}},
        {"SourceStoreTypeUrlInLowerCase",
         convert("SourceStoreType", "url"),
         {"(\"url\" is a store of file sources); leave the key empty", "\"SourceStoreType\""}},
        // A column named twice: two source columns written into one, or one key column twice.
        {"DestFieldsColumnTwice",
         convert("DestFields", "code;;;|qty;;;|code;;;"),
         {"The column code is named twice: two source columns would be written into it",
          "key \"DestFields\" " + inFile}},
        {"UpdateKeyColumnTwice",
         Both(convert("LoadType", "3"), convert("UpdateKey", "code,code")),
         {"The key names the column code twice", "key \"UpdateKey\" " + inFile}},
        {"UpdateKeyColumnTwiceInAnotherCase",
         Both(convert("LoadType", "3"), convert("UpdateKey", "code,CODE")),
         {"twice. Name each key column once", "key \"UpdateKey\" " + inFile}},
        // A collections-to-tables session: its maps name collections and their fields.
        {"FieldsMapsWithoutACollection",
         tablesWith({"FieldsMaps", "TRUE"}),
         {"The entry \"TRUE\" names no collection: each entry is collection=map",
          "key \"FieldsMaps\" " + inFile},
         {},
         {},
         ".ula"},
        {"FieldsMapsMapUnreadable",
         tablesWith({"FieldsMaps", "items=code"}),
         {"The map of the entry \"items=code\" cannot be read: ", "key \"FieldsMaps\" " + inFile},
         {},
         {},
         ".ula"},
        {"CollectionsNotChosen",
         tablesWith({"Collections", "1"}),
         {"The collection \"1\" is not one of the session's collections (SelectedItems: items)",
          "key \"Collections\" " + inFile},
         {},
         {},
         ".ula"},
        {"TableMapsEntryWithoutItsParts",
         tablesWith({"TableMaps", "-1;items"}),
         {"The entry \"-1;items\" is no include;collection;table", "key \"TableMaps\" " + inFile},
         {"List index out of bounds"},
         {},
         ".ula"},
        {"TableMapsIncludeFlagNoNumber",
         tablesWith({"TableMaps", "yes;items;items"}),
         {"An entry's include flag (-1 or 0) cannot be read: ", "key \"TableMaps\" " + inFile},
         {},
         {},
         ".ula"},
    };
    for (const TSettingCase& c : cases) ExpectRefused(c, good);
    EXPECT_FALSE(FileExists(script));
}

// A target port that is no port is refused before the logon: in the section and as a parameter.
TEST_P(CommandLineRunServer, TargetPortsThatAreNoPortsAreRefusedBeforeAnythingConnects) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string good = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    const std::string prefix = IsKind("MySQL") ? "mysql" : "postgres";
    const std::vector<std::string> targetParams = {prefix + "_server=" + Target->Conn->Server,
                                                   prefix + "_port=abc",
                                                   prefix + "_database=" + Target->Conn->Database};
    const TSettingCase cases[] = {
        {"PortNotANumber",
         SetKey("TargetDB", "Port", "abc"),
         {"\"abc\" is not a port (key \"Port\" of section \"TargetDB\" in the file <file>)"},
         {"Can not via"}},
        {"PortBelowOne",
         SetKey("TargetDB", "Port", "-1"),
         {"\"-1\" is not a port", "key \"Port\""},
         {"Can not via"}},
        {"PortAboveTheLast",
         SetKey("TargetDB", "Port", "65536"),
         {"\"65536\" is not a port"},
         {"Can not via"}},
        {"PortParameterNotANumber",
         [](std::string text) { return text; },
         {"\"abc\" is not a port (parameter \"" + prefix + "_port\")"},
         {"Can not via"},
         MongoParams(*Mongo, {"mongo_database=" + Mongo->Database, targetParams[0], targetParams[1],
                              targetParams[2]})},
        // A logon parameter alone, naming no server or database, is read and checked too.
        {"PortParameterAlone",
         [](std::string text) { return text; },
         {"\"99999\" is not a port (parameter \"" + prefix + "_port\")"},
         {"Can not via"},
         {prefix + "_port=99999"}},
    };
    for (const TSettingCase& c : cases) ExpectRefused(c, good);
}

// A set of collections that names none would run nothing and end as a success.
TEST_P(CommandLineRunSqlite, SetsWithoutCollectionsAreRefused) {
    CreateItems("items");
    TKeys similar = Keys("", "items");
    similar[0].second = "MongoCollectionSetToTable";
    similar[1].second = "MongoCollectionSet";
    similar[3] = {"SelectedItems", ""};
    const TRunResult uls = RunKeys(similar, "s.uls");
    EXPECT_EQ(uls.Status, 1) << uls.Log;
    EXPECT_NE(uls.Log.find("key \"SelectedItems\""), std::string::npos) << uls.Log;
    const TKeys tables = {{"ConvertType", "MongoCollectionSetToTableSet"},
                          {"SourceType", "MongoCollectionSet"},
                          {"DestType", "TableSet"},
                          {"SelectedItems", "items"},
                          {"LoadType", "Append"}};
    const TRunResult ula = RunKeys(tables, "s.ula");
    EXPECT_EQ(ula.Status, 1) << ula.Log;
    EXPECT_NE(ula.Log.find("key \"TableMaps\""), std::string::npos) << ula.Log;
}

// A collection without a fields map into a table that has no column of any of its field names
// would write rows of nothing: the item fails naming the table, its columns and the key.
TEST_P(CommandLineRunSqlite, CollectionWithoutAColumnOfItsTableIsRefused) {
    InsertItems(*Mongo, "items", Items(3));
    Target->Exec("create table " + Target->Qualified("other") + " (x integer)");
    const TKeys tables = {{"ConvertType", "MongoCollectionSetToTableSet"},
                          {"SourceType", "MongoCollectionSet"},
                          {"DestType", "TableSet"},
                          {"SelectedItems", "items"},
                          {"LoadType", "Append"},
                          {"TableMaps", "-1;items;other"}};
    const TRunResult r = RunKeys(tables, "s.ula");
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_NE(r.Log.find("The table \"other\" has no column for any field of \"items\" (its columns: x) (key "
                         "\"FieldsMaps\""),
              std::string::npos)
        << r.Log;
    EXPECT_EQ(CountRows("other"), 0);
}

// The columns come from the first documents: a field that first appears later is not copied,
// also where DestFields names a column for it. Every kind of session says so, naming the field
// and the documents that held it.
TEST_P(CommandLineRunSqlite, FieldsFirstSeenAfterTheColumnsAreNamed) {
    std::vector<std::string> docs = Items(60);
    for (size_t i = 55; i < 60; ++i) docs[i].insert(docs[i].size() - 1, R"(, "note": "n")");
    InsertItems(*Mongo, "items", docs);
    Target->Exec("create table " + Target->Qualified("items") + " (code varchar(20), qty integer, price " +
                 DoubleType() + ", note varchar(20))");
    TKeys one = Keys("items", "items");
    one[9].second = "code;;;|qty;;;|price;;;|note;;;";
    TKeys similar = one;
    similar[0].second = "MongoCollectionSetToTable";
    similar[1].second = "MongoCollectionSet";
    similar[3] = {"SelectedItems", "items"};
    const TKeys tables = {{"ConvertType", "MongoCollectionSetToTableSet"},
                          {"SourceType", "MongoCollectionSet"},
                          {"DestType", "TableSet"},
                          {"SelectedItems", "items"},
                          {"LoadType", "Append"},
                          {"TableMaps", "-1;items;items"}};
    const std::pair<TKeys, const char*> sessions[] = {
        {one, "s.uld"},
        {AsQuery(one, R"({"find": "items", "filter": {"qty": {"$gte": 0}}})"), "s.ulq"},
        {similar, "s.uls"},
        {tables, "s.ula"}};
    int64_t rows = 0;
    for (const auto& [keys, name] : sessions) {
        SCOPED_TRACE(name);
        const TRunResult r = RunKeys(keys, name);
        EXPECT_EQ(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find(
                      "Fields not copied (they first appear after the documents the columns are taken from): "
                      "note in 5 documents."),
                  std::string::npos)
            << r.Log;
        EXPECT_EQ(CountRows("items"), rows += 60);
    }
}

// Similar collections whose first lacks a field: the table gets that field from the collections
// that have it (price of sales), the rows of orders leave it empty, and a field the session's
// fields do not take (note) is named in the log.
TEST_P(CommandLineRunSqlite, SimilarCollectionsCopyTheFieldsTheFirstLacks) {
    InsertItems(*Mongo, "orders", {R"({"code": "o1", "qty": 1})", R"({"code": "o2", "qty": 2})"});
    InsertItems(*Mongo, "sales", {R"({"code": "s1", "qty": 3, "price": 4.5, "note": "n"})"});
    Target->Exec("create table " + Target->Qualified("items") + " (code varchar(20), qty integer, price " +
                 DoubleType() + ")");
    TKeys keys = AsSimilar(Keys("", "items"), "orders,sales");
    // As the wizard writes the columns map: positions and names.
    keys.push_back({"Columns", "1|2|3"});
    keys.push_back({"SelectedColumnNames", "code|qty|price"});
    keys.push_back({"MapColumns", "1"});
    const TRunResult r = RunKeys(keys, "s.uls");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(
        Target->Rows("select code, qty, price from " + Target->Qualified("items") + " order by code"),
        {{"o1", "1", "<null>"}, {"o2", "2", "<null>"}, {"s1", "3", "4.5"}}));
    EXPECT_NE(r.Log.find("Fields not copied (the columns map of the table does not take them): note."),
              std::string::npos)
        << r.Log;
}

// A session's password is the password itself, also for the "<password>" of its URI: one that
// holds the characters a connection string reserves (@ / : ? # %41 and a blank) logs on to the
// server and database the URI names, and the log shows no part of it, also when it is wrong.
TEST_P(CommandLineRunSqlite, APasswordOfReservedCharactersIsTakenAsItIs) {
    const std::string user = ServiceVar("MONGO", "USER2"), password = ServiceVar("MONGO", "PASSWORD2");
    if (!HasService("MONGO_AUTH") || user.empty()) {
        if (RunningUnderCI()) FAIL() << "QX_TEST_MONGO_USER2 is not set under CI";
        GTEST_SKIP() << "the MongoDB test server has no second user";
    }
    const std::string authUri = ServiceVar("MONGO", "AUTH_URI");
    const std::string hosts = authUri.substr(10, authUri.find('/', 10) - 10);
    const std::string db = UniqueName("pwrun");
    RunMongoCommandText(
        "mongodb://" + user + ":" + PercentEncodeUriPart(password) + "@" + hosts + "/?authSource=admin", db,
        R"({"insert": "items", "documents": [{"code": "C-0001", "qty": 1, "price": 1.5}]})");
    CreateItems("items");
    const std::string good = SessionText(Keys("items", "items", "0"), *Mongo, *Target);
    const std::string head = good.substr(0, good.find("[SourceDB]"));
    const std::string tail = good.substr(good.find("[TargetDB]"));
    auto session = [&](const std::string& pw) {
        return head + "[SourceDB]\r\nDBType=MongoDB\r\nConnectType=URI\r\nURI=mongodb://" + user +
               ":<password>@" + hosts + "/" + db + "?authSource=admin\r\nSavePassword=1\r\n" +
               "PasswordEncrypted=0\r\nPassword=" + pw + "\r\n" + tail;
    };
    const TRunResult ok = Run(Write(session(password), "pw.uld"));
    EXPECT_EQ(ok.Status, 0) << ok.Log;
    EXPECT_EQ(CountRows("items"), 1);
    const TRunResult wrong = Run(Write(session(password + "x"), "wrongpw.uld"));
    EXPECT_EQ(wrong.Status, 1) << wrong.Log;
    EXPECT_NE(wrong.Log.find("Can not via ini login database " + db + ". "), std::string::npos) << wrong.Log;
    for (const TRunResult* r : {&ok, &wrong})
        for (const std::string& part : {std::string("ss/w"), std::string("w:rd"), password.substr(15)})
            EXPECT_EQ(r->Log.find(part), std::string::npos) << part << " in " << r->Log;
    RunMongoCommandText(
        "mongodb://" + user + ":" + PercentEncodeUriPart(password) + "@" + hosts + "/?authSource=admin", db,
        R"({"dropDatabase": 1})");
}

TEST_P(CommandLineRunSqlite, Utf16SessionFileIsReadAsSuch) {
    InsertItems(*Mongo, "items", Items(3));
    CreateItems("items");
    const std::string text = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    const TRunResult r = Run(Write("\xFF\xFE" + Utf8ToUtf16LE(text), "utf16.uld"));
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(CountRows("items"), 3);
}

TEST_P(CommandLineRunSqlite, UnknownLoadTypeRunsAsAppendAndSaysSo) {
    InsertItems(*Mongo, "items", Items(3));
    int n = 0;
    // A code is its decimal digit: "0x1" and "+1" are no code of Replace.
    for (const char* loadType : {"99", "-1", "Bogus", "0x1", "+1"}) {
        SCOPED_TRACE(loadType);
        const std::string table = "items_" + IntToStr(++n);
        CreateItems(table);
        Target->Exec("insert into " + Target->Qualified(table) + " values ('OLD', 1, 1.5)");
        const TRunResult r = RunKeys(Keys("items", table, loadType), table + ".uld");
        EXPECT_EQ(r.Status, 0) << r.Log;
        EXPECT_NE(r.Log.find(std::string("LoadType ") + loadType + " is not a known load type: Append"),
                  std::string::npos)
            << r.Log;
        EXPECT_EQ(CountRows(table), 4);
    }
}

// The error limit ends the run early: the log says how much of the source was never read, also
// for a query whose size is not known beforehand.
TEST_P(CommandLineRunSqlite, ErrorLimitSaysHowManyDocumentsWereLeftUnread) {
    std::set<int> bad;
    for (int i = 10; i < 20; ++i) bad.insert(i);
    InsertItems(*Mongo, "items", Items(100, bad));
    CreateItems("items");
    TKeys keys = Keys("items", "items");
    keys.back().second = "2";
    const TRunResult collection = RunKeys(keys, "c.uld");
    const TRunResult query =
        RunKeys(AsQuery(keys, R"({"find": "items", "filter": {"price": {"$gte": 0}}, "sort": {"price": 1}})"),
                "q.ulq");
    for (const TRunResult* r : {&collection, &query}) {
        EXPECT_EQ(r->Status, 1) << r->Log;
        // Rows 0 to 12 were taken (the third failure is row 12): 87 were never read.
        EXPECT_NE(r->Log.find("Maxinum error count (2) exceeded. 87 records of the source were left unread."),
                  std::string::npos)
            << r->Log;
    }
}

// Append writes batches of 1000 rows and collects each one when the next is full. Batch 0 fails
// on a key the table already has and batch 1 on a key of batch 0: batch 0 is replayed row by row
// before batch 1 is written, so its row keeps the key, and the totals count exactly the two
// failed documents, whichever row was being read when each failure came back.
TEST_P(CommandLineRun, FailedBatchesAreReplayedInOrderAndCountedExactly) {
    std::vector<std::string> docs = Items(2500);
    docs[1200] = R"({"code": "C-0300", "qty": 1200, "price": 1.5})";
    InsertItems(*Mongo, "items", docs);
    CreateItems("items");
    Target->Exec("insert into " + Target->Qualified("items") + " values ('C-0004', -1, 1.5)");
    const TRunResult r = RunKeys(Keys("items", "items"));
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_NE(r.Log.find("2498 records,"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("2 records can not convert."), std::string::npos) << r.Log;
    EXPECT_EQ(CountRows("items"), 2499);
    EXPECT_EQ(Target->Rows("select qty from " + Target->Qualified("items") + " where code = 'C-0300'")[0][0],
              "300");
    const std::string bad = ReadWholeFile(BadFile("items_bad.csv"));
    EXPECT_NE(bad.find("C-0004"), std::string::npos) << bad;
    EXPECT_NE(bad.find("1200"), std::string::npos) << bad;
    EXPECT_EQ(bad.find("C-0005"), std::string::npos) << bad;
}

// ---- signals ----

// SIGINT (or SIGTERM) stops at a row boundary: what was read is written and committed, the log says
// "Stopped" with the totals and the rows left unread, and the exit status is not 0. On Firebird
// too: the client library's own reaction to the signal (it shut every attachment down, failing the
// row in flight with "connection shutdown") is refused.
TEST_P(CommandLineRunStop, StopSignalEndsTheRunAtARowBoundary) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server holds reads on request";
    InsertItems(*Mongo, "items", Items(300));
    CreateItems("items");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Target->Exec("delete from " + Target->Qualified("items"));
        const size_t before = GetMores(*Mongo, "items");
        HoldReadAhead(*Mongo, "items");
        const std::string file = Write(SessionText(KindKeys("items", "items"), *Mongo, *Target), "sig.uld");
        TQuorlixRun run(file, file + "." + IntToStr(signal) + ".log");
        // The run waits for its read-ahead's second getMore: 100 rows have been read.
        ASSERT_TRUE(ReadAheadHeld(*Mongo, "items", before)) << run.Log();
        run.Signal(signal);
        Mongo->Command(R"({"qxReleaseGetMore": "items"})");
        EXPECT_EQ(run.Wait(), 1) << run.Log();
        const std::string log = run.Log();
        const std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_NE(log.find("Stopped by " + name + " after "), std::string::npos) << log;
        const int64_t taken = Number(log, "Stopped by " + name + " after ", " records.");
        const int64_t unread = Number(log, ". ", " records of the source were left unread.");
        EXPECT_GT(taken, 0) << log;
        EXPECT_LT(taken, 300) << log;
        EXPECT_EQ(taken + unread, 300) << log;
        // Everything read was written and committed, and the log's totals say so.
        EXPECT_EQ(CountRows("items"), taken) << log;
        EXPECT_NE(log.find("Total Convert Records: " + IntToStr(taken)), std::string::npos) << log;
        EXPECT_EQ(log.find("can not convert"), std::string::npos) << log;
        EXPECT_FALSE(FileExists(BadFile("items_bad.csv"))) << log;
    }
}

TEST_P(CommandLineRunSqlite, SecondStopSignalEndsTheProcessAtOnce) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server holds reads on request";
    InsertItems(*Mongo, "items", Items(300));
    CreateItems("items");
    HoldReadAhead(*Mongo, "items");
    const std::string file = Write(SessionText(Keys("items", "items"), *Mongo, *Target), "sig.uld");
    TQuorlixRun run(file, file + ".log");
    ASSERT_TRUE(ReadAheadHeld(*Mongo, "items")) << run.Log();
    run.Signal(SIGTERM);
    // The run still waits for its read, which is never let go: only a second signal (sent until
    // one arrives after the first) can end it.
    EXPECT_TRUE(WaitFor([&] {
        run.Signal(SIGTERM);
        return run.Ended();
    }));
    EXPECT_EQ(run.Wait(), 128 + SIGTERM) << run.Log();
    EXPECT_EQ(run.Log().find("Total Convert Records"), std::string::npos) << run.Log();
    Mongo->Command(R"({"qxReleaseGetMore": "items"})");
    // What the run knew goes to standard error: the rows read wait in the batch being filled, so
    // none is in the table, and the rest of the source was not read.
    const std::string err = run.Errors();
    EXPECT_NE(err.find("Ended at once by a second SIGTERM: 0 records committed, 0 failed, 0 in doubt"),
              std::string::npos)
        << err;
    const int64_t held = Number(err, "), ", " read and not yet sent (not in the table)");
    EXPECT_GT(held, 0) << err;
    EXPECT_LT(held, 300) << err;
    // The rows never read are named too: the figures add up to the source, or, when the count sent
    // beside the read had not come back by the second signal (the process does not wait for it),
    // the rest is said to be of a size not known.
    if (!UnreadNotKnown(err)) {
        EXPECT_EQ(held + Number(err, "table), ", " not read from the source."), 300) << err;
    }
    EXPECT_EQ(CountRows("items"), 0);
}

// A second SIGTERM while the target does not answer a commit (frozen behind a proxy): the process
// ends at once, and standard error says how many rows the target had confirmed and how many wait
// for the commit that hangs. MariaDB commits every 50 rows here; the second commit never arrives.
TEST_P(CommandLineRunMysql, SecondStopSignalWhileTheTargetIsFrozenTellsTheCommittedRows) {
    InsertItems(*Mongo, "items", Items(120));
    CreateItems("items");
    TCutProxy proxy(Target->Conn->Server, Target->Conn->Port, "COMMIT", 2, true);
    std::string text = SessionText(Keys("items", "items", "3"), *Mongo, *Target);
    text = WithKey(text, "TargetDB", "Port", IntToStr(static_cast<int64_t>(proxy.Port())));
    const std::string file = Write(text, "frozen.uld");
    TQuorlixRun run(file, file + ".log");
    ASSERT_TRUE(WaitFor([&] { return proxy.Cut() || run.Ended(); })) << run.Log();
    ASSERT_TRUE(proxy.Cut()) << run.Log();
    run.Signal(SIGTERM);
    EXPECT_TRUE(WaitFor([&] {
        run.Signal(SIGTERM);
        return run.Ended();
    }));
    EXPECT_EQ(run.Wait(), 128 + SIGTERM) << run.Log();
    const std::string err = run.Errors();
    EXPECT_NE(err.find("Ended at once by a second SIGTERM: 50 records committed, 0 failed, 50 in doubt"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("not yet sent"), std::string::npos) << err;
    EXPECT_EQ(CountRows("items"), 50);
}

// ---- two runs, one bad-row file ----

// A run that fails nothing never deletes the bad-row file of another run, and a run that fails
// rows while another writes the file writes a numbered file of its own.
TEST_P(CommandLineRunSqlite, TwoRunsOfOneCollectionKeepTheirOwnBadRowFiles) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server holds reads on request";
    InsertItems(*Mongo, "orders", Items(300, {0}));
    CreateItems("items");
    HoldReadAhead(*Mongo, "orders");
    const std::string fileA = Write(SessionText(Keys("orders", "items"), *Mongo, *Target), "a.uld");
    TQuorlixRun a(fileA, fileA + ".log");
    ASSERT_TRUE(ReadAheadHeld(*Mongo, "orders")) << a.Log();
    const std::string badA = BadFile("orders_bad.csv");
    ASSERT_TRUE(FileExists(badA)) << a.Log();

    // Another run of a collection of that name (another database), without failures.
    TMongoSource otherMongo;
    InsertItems(otherMongo, "orders", Items(5));
    TTarget otherTarget(GetParam());
    otherTarget.Exec("create table items (code varchar(20) not null primary key, qty integer, price real)");
    const std::string fileB = otherTarget.Dir.File("b.uld");
    WriteWholeFile(fileB, SessionText(Keys("orders", "items"), otherMongo, otherTarget));
    const TRunResult b = RunQuorlix(fileB, fileB + ".log");
    EXPECT_EQ(b.Status, 0) << b.Log;
    EXPECT_TRUE(FileExists(badA)) << b.Log;

    // A third run that fails a row while the first still writes.
    TMongoSource thirdMongo;
    InsertItems(thirdMongo, "orders", Items(5, {3}));
    const std::string fileC = otherTarget.Dir.File("c.uld");
    otherTarget.Exec("delete from items");
    WriteWholeFile(fileC, SessionText(Keys("orders", "items"), thirdMongo, otherTarget));
    const TRunResult c = RunQuorlix(fileC, fileC + ".log");
    EXPECT_EQ(c.Status, 1) << c.Log;
    EXPECT_NE(c.Log.find("Please see the Bad File: " + BadFile("orders_bad_2.csv")), std::string::npos)
        << c.Log;

    Mongo->Command(R"({"qxReleaseGetMore": "orders"})");
    EXPECT_EQ(a.Wait(), 1) << a.Log();
    EXPECT_NE(a.Log().find("Please see the Bad File: " + badA), std::string::npos) << a.Log();
    const std::string textA = ReadWholeFile(badA), textC = ReadWholeFile(BadFile("orders_bad_2.csv"));
    EXPECT_NE(textA.find(Code(0)), std::string::npos) << textA;
    EXPECT_EQ(textA.find(Code(3)), std::string::npos) << textA;
    EXPECT_NE(textC.find(Code(3)), std::string::npos) << textC;
    EXPECT_EQ(CountRows("items"), 299);
}

// ---- files that cannot be written ----

// An SQL script on a full disk, or on a disk that fills up while the statements are written: the
// log counts as converted exactly the statements the script holds whole, the other rows as failed,
// and those rows are in the bad-row file; the run fails, naming the script and the system's reason.
TEST_P(CommandLineRunSqlite, SqlScriptOnAFullDiskCountsOnlyTheStatementsWritten) {
    const int documents = 2000;
    InsertItems(*Mongo, "items", Items(documents));
    CreateItems("items");
    struct TCase {
        const char* Name;
        bool FullDisk;  // else the disk fills up after some 800 statements
        const char* Reason;
    };
    const TCase cases[] = {{"FullDisk", true, "No space left on device"},
                           {"FillingUp", false, "File too large"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string script = Target->Dir.File(std::string(c.Name) + ".sql");
        if (c.FullDisk) LinkToFullDisk(script);
        TKeys keys = Keys("items", "items");
        keys.push_back({"SaveTo", "SQL File"});
        keys.push_back({"SaveToSqlFile", script});
        // The size limit stands for a disk that fills up: the run inherits it (and SIGXFSZ
        // ignored), so its writes past 60000 bytes fail as on a full disk.
        TRunResult r;
        {
            std::unique_ptr<TFileSizeLimit> limit;
            if (!c.FullDisk) limit = std::make_unique<TFileSizeLimit>(60000);
            const std::string file = Write(SessionText(keys, *Mongo, *Target), std::string(c.Name) + ".uld");
            TQuorlixRun run(file, file + ".log");
            r.Status = run.Wait();
            r.Log = run.Log();
        }
        EXPECT_EQ(r.Status, 1) << r.Log;
        EXPECT_NE(r.Log.find("Cannot write file \"" + script + "\": " + c.Reason), std::string::npos)
            << r.Log;
        const std::string text = c.FullDisk ? std::string() : ReadWholeFile(script);
        const int64_t statements = static_cast<int64_t>(CountOf(text, ";\r\n"));
        if (!c.FullDisk) {
            EXPECT_GT(statements, 0);
            EXPECT_EQ(text.substr(text.size() - 3), ";\r\n") << "a cut statement is left at the end";
        }
        EXPECT_EQ(Number(r.Log, "] ", " records,"), statements) << r.Log;
        EXPECT_EQ(Number(r.Log, "    ", " records can not convert."), documents - statements) << r.Log;
        EXPECT_NE(r.Log.find("Total Convert Records: " + IntToStr(statements)), std::string::npos) << r.Log;
        // Every row is in the script or in the bad-row file, never in both.
        const std::string bad = ReadWholeFile(BadFile("items_bad.csv"));
        int misplaced = 0;
        for (int i = 0; i < documents; ++i)
            misplaced += (text.find("'" + Code(i) + "'") != std::string::npos) ==
                         (bad.find("\"" + Code(i) + "\"") != std::string::npos);
        EXPECT_EQ(misplaced, 0) << r.Log;
        EXPECT_EQ(CountRows("items"), 0);  // the table itself is never written
    }
}

// The bad-row file on a full disk: the run says that the failed rows could not be kept, how many
// and why, never that they are in the file, and fails.
TEST_P(CommandLineRunSqlite, BadRowFileOnAFullDiskFailsTheRun) {
    InsertItems(*Mongo, "items", Items(20, {3, 7, 11}));
    CreateItems("items");
    std::filesystem::create_directories(Home->ConfigPath());
    const std::string bad = BadFile("items_bad.csv");
    LinkToFullDisk(bad);
    const TRunResult r = RunKeys(Keys("items", "items"));
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_NE(r.Log.find("3 records can not convert."), std::string::npos) << r.Log;
    EXPECT_NE(
        r.Log.find("Failed rows could not be kept: 3 of the 3 failed rows are not in the bad-row file " +
                   bad + " (Cannot write file \"" + bad + "\": No space left on device)."),
        std::string::npos)
        << r.Log;
    EXPECT_EQ(r.Log.find("Please see the Bad File"), std::string::npos) << r.Log;
    EXPECT_EQ(CountRows("items"), 17);
}

// The run's log on a disk that fills while rows fail (each failure is a line of the log): the run
// stops, and since the log cannot take its totals, standard error has them; they are what the
// table and the bad-row file hold - with the failed rows in a block after the good ones, and with
// failed rows among good ones in every batch, whose other rows the target had not committed yet.
TEST_P(CommandLineRunPostgres, LogThatCannotBeWrittenLeavesTheTotalsOnStandardError) {
    struct TLayout {
        const char* Name;
        const char* Collection;
        int Documents;
        std::function<bool(int)> Bad;
    };
    const TLayout layouts[] = {
        {"FailedAfterTheGood", "items", 400, [](int i) { return i >= 200; }},
        {"FailedAmongTheGood", "mixed", 6000, [](int i) { return i % 3 == 2; }},
    };
    for (const TLayout& layout : layouts) {
        SCOPED_TRACE(layout.Name);
        std::set<int> bad;
        for (int i = 0; i < layout.Documents; ++i)
            if (layout.Bad(i)) bad.insert(i);
        InsertItems(*Mongo, layout.Collection, Items(layout.Documents, bad));
        Target->Exec("drop table if exists " + Target->Qualified("items"));
        CreateItems("items");
        const std::string badFile = BadFile(std::string(layout.Collection) + "_bad.csv");
        const std::string file = Write(SessionText(Keys(layout.Collection, "items"), *Mongo, *Target),
                                       std::string(layout.Collection) + ".uld");
        std::unique_ptr<TQuorlixRun> run;
        {
            const TFileSizeLimit limit(4096);
            // The run's own files take no more than this; the limit stays with the started program.
            run = std::make_unique<TQuorlixRun>(file, file + ".log");
        }
        EXPECT_EQ(run->Wait(), 1) << run->Log();
        const std::string err = run->Errors();
        EXPECT_NE(err.find("Cannot write log file \"" + file +
                           ".log\": File too large. The run stopped there; its "
                           "totals: "),
                  std::string::npos)
            << err;
        const int64_t committed = Number(err, "its totals: ", " records committed, ");
        const int64_t failed = Number(err, "records committed, ", " failed, 0 in doubt");
        EXPECT_GT(failed, 0) << err;
        EXPECT_LT(failed, static_cast<int64_t>(bad.size())) << err;
        EXPECT_EQ(CountRows("items"), committed) << err;
        if (std::string(layout.Name) == "FailedAfterTheGood") {
            EXPECT_EQ(committed, 200) << err;
        }
        size_t lines = 0;
        for (const std::string& line : SplitLines(ReadWholeFile(badFile)))
            if (line.find("C-") != std::string::npos) ++lines;
        EXPECT_EQ(static_cast<int64_t>(lines), failed);
    }
}

// The run's log on a disk that fills in the middle of a run of several commit intervals, with no
// error limit (each failed batch is a line of the log, its rows replayed one by one, the first
// batch's line with the errors of its first rows in detail, longer than the room left): the run stops
// at the next row, finishing what it wrote, and standard error has the totals the log could not
// take. They are what the table and the bad-row file hold, and with the documents not read they
// add up to the source. (The size limit stands for the log's disk: the log, a file of earlier runs,
// is made that close to the limit; the table and the bad-row file have room.)
TEST_P(CommandLineRunLog, LogDiskFillingMidRunLeavesTotalsThatAddUp) {
    constexpr int kDocuments = 12000;
    constexpr long long kLimit = 4 << 20;
    struct TLayout {
        const char* Name;
        const char* Collection;
        std::function<bool(int)> Bad;  // the documents the table refuses (a negative qty)
        // SQLite replays a failed batch row by row, each row its own commit: failed rows in every
        // batch make a run too long for a test there.
        bool OnSqlite;
    };
    const TLayout layouts[] = {
        {"FailedAfterTheGood", "after", [](int i) { return i >= kDocuments / 2; }, true},
        {"FailedAmongTheGood", "among", [](int i) { return i % 3 == 2; }, false},
    };
    for (const TLayout& layout : layouts) {
        if (!layout.OnSqlite && IsKind("SQLite")) continue;
        SCOPED_TRACE(layout.Name);
        std::vector<std::string> docs;
        for (int i = 0; i < kDocuments; ++i)
            docs.push_back(Format(R"({"code": "%s", "qty": %d, "price": %d.5})", Code(i).c_str(),
                                  layout.Bad(i) ? -1 : i, i));
        InsertItems(*Mongo, layout.Collection, docs);
        Target->Exec("create table " + Target->Qualified(layout.Collection) +
                     " (code varchar(20) not null primary key, qty integer check (qty >= 0), price " +
                     DoubleType() + ")");
        std::string text = SessionText(Keys(layout.Collection, layout.Collection), *Mongo, *Target);
        text = WithKey(text, "Convert", "ErrorsToAllow", "0");
        const std::string file = Write(text, std::string(layout.Collection) + ".uld");
        const std::string log = file + ".log";
        WriteWholeFile(log, "");
        std::filesystem::resize_file(log, kLimit - 4000);
        std::unique_ptr<TQuorlixRun> run;
        {
            const TFileSizeLimit limit(kLimit);
            run = std::make_unique<TQuorlixRun>(file, log);
        }
        EXPECT_EQ(run->Wait(), 1) << run->Errors();
        const std::string err = run->Errors();
        EXPECT_NE(err.find("Cannot write log file \"" + log +
                           "\": File too large. The run stopped there; its totals: "),
                  std::string::npos)
            << err;
        const int64_t committed = Number(err, "its totals: ", " records committed, ");
        const int64_t failed = Number(err, "records committed, ", " failed, 0 in doubt");
        const int64_t unread = Number(err, ", ", " not read from the source.");
        EXPECT_EQ(CountRows(layout.Collection), committed) << err;
        const std::string bad = ReadWholeFile(BadFile(std::string(layout.Collection) + "_bad.csv"));
        EXPECT_EQ(static_cast<int64_t>(CountOf(bad, "C-")), failed) << err;
        EXPECT_GT(unread, 0) << err;
        EXPECT_EQ(committed + failed + unread, kDocuments) << err;
        // The log took the lines before its disk filled.
        EXPECT_NE(run->Log().find("Start Convert"), std::string::npos);
    }
}

// ---- passwords ----

// Passwords given as parameters are read, then no longer shown by ps while the run goes on.
TEST_P(CommandLineRunPostgres, PasswordParametersAreHiddenWhileTheRunGoesOn) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server holds reads on request";
    ASSERT_FALSE(Target->Conn->Password.empty());
    InsertItems(*Mongo, "items", Items(300));
    CreateItems("items");
    // The logons from the parameters; the file keeps only the target's type.
    const std::string source = Mongo->Section();
    auto value = [](const std::string& section, const std::string& key) {
        const size_t at = section.find("\r\n" + key + "=") + key.size() + 3;
        return section.substr(at, section.find("\r\n", at) - at);
    };
    std::string text = SessionText(Keys("items", "items"), *Mongo, *Target);
    text = text.substr(0, text.find("[SourceDB]")) + "[TargetDB]\r\nDBType=PostgreSQL\r\n";
    const std::string file = Write(text, "params.uld");
    const std::vector<std::string> params = {
        "mongo_server=" + value(source, "Server"),
        "mongo_port=" + value(source, "Port"),
        "mongo_database=" + value(source, "Database"),
        "postgres_server=" + Target->Conn->Server,
        "postgres_port=" + IntToStr(static_cast<int64_t>(Target->Conn->Port)),
        "postgres_database=" + Target->Conn->Database,
        "postgres_username=" + Target->Conn->Username,
        "postgres_password=" + Target->Conn->Password};
    HoldReadAhead(*Mongo, "items");
    TQuorlixRun run(file, file + ".log", params);
    ASSERT_TRUE(ReadAheadHeld(*Mongo, "items")) << run.Log();
    std::string cmdline =
        ReadWholeFile("/proc/" + IntToStr(static_cast<int64_t>(run.ProcessId())) + "/cmdline");
    Mongo->Command(R"({"qxReleaseGetMore": "items"})");
    EXPECT_EQ(run.Wait(), 0) << run.Log();
    for (char& ch : cmdline)
        if (ch == '\0') ch = ' ';
    EXPECT_EQ(cmdline.find(Target->Conn->Password), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find(" postgres_password=" + std::string(Target->Conn->Password.size(), 'x') + " "),
              std::string::npos)
        << cmdline;
    EXPECT_NE(cmdline.find(" postgres_username=" + Target->Conn->Username + " "), std::string::npos)
        << cmdline;
    EXPECT_EQ(CountRows("items"), 300);
}

// ---- numbers ----

// NaN and the infinities land as the target's own values where it has them; elsewhere their row
// fails with a message naming the value, never a silent NULL.
TEST_P(CommandLineRun, NonFiniteNumbersAreStoredOrFailTheirRow) {
    Mongo->Insert("nums", {R"({"code": "A", "v": 1.5})", R"({"code": "B", "v": {"$numberDouble": "NaN"}})",
                           R"({"code": "C", "v": {"$numberDouble": "Infinity"}})",
                           R"({"code": "D", "v": {"$numberDouble": "-Infinity"}})"});
    for (const char* loadType : {"0", "3"}) {  // a batch of rows, and one row at a time
        SCOPED_TRACE(loadType);
        const std::string table = std::string("nums_") + loadType;
        Target->Exec("create table " + Target->Qualified(table) +
                     " (code varchar(10) not null primary key, v " + DoubleType() + ")");
        TKeys keys = Keys("nums", table, loadType);
        keys[9].second = "code;;;|v;;;";
        const TRunResult r = RunKeys(keys, table + ".uld");
        const std::string select = "select code, cast(v as " +
                                   std::string(IsKind("MySQL") ? "char" : "text") + ") from " +
                                   Target->Qualified(table);
        const TTextRows rows = Target->Rows(select);
        if (IsKind("PostgreSQL")) {
            EXPECT_EQ(r.Status, 0) << r.Log;
            EXPECT_TRUE(SameRows(rows, {{"A", "1.5"}, {"B", "NaN"}, {"C", "Infinity"}, {"D", "-Infinity"}}))
                << r.Log;
        } else if (IsKind("SQLite")) {
            EXPECT_EQ(r.Status, 1) << r.Log;
            EXPECT_TRUE(SameRows(rows, {{"A", "1.5"}, {"C", "Inf"}, {"D", "-Inf"}})) << r.Log;
            EXPECT_NE(r.Log.find("\"NaN\" is not a finite number"), std::string::npos) << r.Log;
            EXPECT_NE(r.Log.find("1 records can not convert"), std::string::npos) << r.Log;
        } else {
            EXPECT_EQ(r.Status, 1) << r.Log;
            EXPECT_TRUE(SameRows(rows, {{"A", "1.5"}})) << r.Log;
            for (const char* word : {"cannot store NaN", "cannot store Infinity", "cannot store -Infinity"})
                EXPECT_NE(r.Log.find(word), std::string::npos) << word << "\n" << r.Log;
            EXPECT_NE(r.Log.find("3 records can not convert"), std::string::npos) << r.Log;
        }
    }
}

// ---- rows written one at a time ----

// Upsert writes one row per statement (PostgreSQL sends the rows without waiting for each answer):
// rows the server refuses in the middle and among the last ones, and a value that does not
// convert, fail exactly themselves; every other row is written, and the counts and the bad-row
// file name exactly the failed rows.
TEST_P(CommandLineRun, UpsertRowsRefusedByTheServerFailAlone) {
    const int documents = 1200;
    InsertItems(*Mongo, "items", Items(documents, {300}));
    Target->Exec(
        "create table " + Target->Qualified("items") +
        " (code varchar(20) not null primary key, qty integer check (qty <> 500 and qty <> 1190), price " +
        DoubleType() + ")");
    for (int i = 0; i < 100; ++i)
        Target->Exec("insert into " + Target->Qualified("items") + " values ('" + Code(i) + "', -1, 0.5)");
    const TRunResult r = RunKeys(Keys("items", "items", "3"), "upsert.uld");
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_NE(r.Log.find("Total Convert Records: " + IntToStr(documents - 3)), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find(IntToStr(documents - 3) + " records,"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("3 records can not convert."), std::string::npos) << r.Log;
    if (IsKind("PostgreSQL")) {
        EXPECT_NE(r.Log.find("violates check constraint"), std::string::npos) << r.Log;
    }
    EXPECT_EQ(CountRows("items"), documents - 3);
    const TTextRows wrong = Target->Rows("select code from " + Target->Qualified("items") +
                                         " where qty is null or qty + 0.5 <> price");
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " rows with a value not written";
    const std::string bad = ReadWholeFile(BadFile("items_bad.csv"));
    size_t lines = 0;
    for (const std::string& line : SplitLines(bad))
        if (line.find("C-") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 3u) << bad;
    for (int i : {300, 500, 1190}) EXPECT_NE(bad.find(Code(i)), std::string::npos) << i << "\n" << bad;
}

// Update and Delete of ten documents of which three have their key in the table: the run
// succeeds, and the item and the totals say that seven matched no row. Two collections into one
// table count per item and together.
TEST_P(CommandLineRun, UpdateAndDeleteSayHowManyDocumentsMatchedNoRow) {
    const std::vector<std::string> docs = Items(10);
    InsertItems(*Mongo, "items", docs);
    InsertItems(*Mongo, "part_a", {docs.begin(), docs.begin() + 5});
    InsertItems(*Mongo, "part_b", {docs.begin() + 5, docs.end()});
    CreateItems("items");
    auto seed = [&] {
        Target->Exec("delete from " + Target->Qualified("items"));
        for (int i : {2, 5, 8, 100})
            Target->Exec("insert into " + Target->Qualified("items") + " values ('" + Code(i) +
                         "', -1, 0.5)");
    };
    auto qty = [&](int i) {
        return Target->Rows("select qty from " + Target->Qualified("items") + " where code = '" + Code(i) +
                            "'");
    };
    TKeys similar = Keys("", "items", "2");
    similar[0].second = "MongoCollectionSetToTable";
    similar[1].second = "MongoCollectionSet";
    similar[3] = {"SelectedItems", "part_a,part_b"};
    struct TCase {
        const char* Name;
        TKeys Keys;
        std::vector<const char*> ItemLines;
    };
    const TCase cases[] = {
        {"update.uld", Keys("items", "items", "2"), {"7 of 10 records matched no row of the table."}},
        {"delete.uld", Keys("items", "items", "Delete"), {"7 of 10 records matched no row of the table."}},
        {"update.uls",
         similar,
         {"4 of 5 records matched no row of the table.", "3 of 5 records matched no row of the table."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        seed();
        const TRunResult r = RunKeys(c.Keys, c.Name);
        EXPECT_EQ(r.Status, 0) << r.Log;
        size_t at = 0;
        for (const char* line : c.ItemLines) {
            at = r.Log.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << r.Log;
        }
        EXPECT_NE(r.Log.find("Total Convert Records: 10"), std::string::npos) << r.Log;
        EXPECT_NE(r.Log.find("Total Records Matching No Row: 7 of 10"), std::string::npos) << r.Log;
        if (std::string(c.Name).rfind("delete", 0) == 0) {
            EXPECT_EQ(CountRows("items"), 1);
        } else {
            EXPECT_EQ(CountRows("items"), 4);
            for (int i : {2, 5, 8}) EXPECT_EQ(qty(i), TTextRows{{IntToStr(i)}}) << i;
        }
        EXPECT_EQ(qty(100), TTextRows{{"-1"}});
    }
    // Append looks no rows up and says nothing of them.
    seed();
    Target->Exec("delete from " + Target->Qualified("items"));
    const TRunResult append = RunKeys(Keys("items", "items", "0"), "append.uld");
    EXPECT_EQ(append.Status, 0) << append.Log;
    EXPECT_EQ(append.Log.find("matched no row"), std::string::npos) << append.Log;
    EXPECT_EQ(append.Log.find("Matching No Row"), std::string::npos) << append.Log;
}

// ---- tables a session creates ----

TEST_P(CommandLineRun, EmbeddedDocumentsGetLongTextColumnsInCreatedTables) {
    std::vector<std::string> docs;
    const std::string longText(300, 'x');
    for (int i = 0; i < 10; ++i)
        docs.push_back(Format(R"({"code": "%s", "detail": {"note": "%s", "n": %d}, "tags": ["%s"]})",
                              Code(i).c_str(), longText.c_str(), i, longText.c_str()));
    Mongo->Insert("shipments", docs);
    const TKeys keys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                        {"SourceType", "MongoCollectionSet"},
                        {"DestType", "TableSet"},
                        {"SelectedItems", "shipments"},
                        {"Collections", "shipments"},
                        {"UseComplexData", "1"},
                        {"DestSchema", Target->Schema},
                        {"LoadType", "Append"},
                        {"TableMaps", "-1;shipments;shipments"},
                        {"ErrorsToAllow", "50"}};
    const TRunResult r = RunKeys(keys, "s.ula");
    EXPECT_EQ(r.Status, 0) << r.Log;
    const TTextRows rows = Target->Rows("select code, detail, tags from " + Target->Qualified("shipments"));
    ASSERT_EQ(rows.size(), 10u) << r.Log;
    for (const auto& row : rows) {
        EXPECT_GT(row[1].size(), 300u);
        EXPECT_GT(row[2].size(), 300u);
    }
}

// ---- a commit whose answer was lost ----

// The target is reached through a proxy that lets the server commit and then cuts the connection
// before the answer arrives. The rows of that commit are in the table, and the run says they are
// in doubt, with their range, in the log and in the bad-row file: never surely failed, never
// surely written. The rows after it surely failed, reported once per batch.
TEST_P(CommandLineRunServer, CommitWhoseAnswerWasLostLeavesItsRowsInDoubt) {
    const bool mysql = IsKind("MySQL");
    // MariaDB upserts row by row and commits every 50 rows; PostgreSQL appends 1000 rows per
    // statement, each statement its own commit.
    const int documents = mysql ? 120 : 1500;
    InsertItems(*Mongo, "items", Items(documents));
    CreateItems("items");
    TCutProxy proxy(Target->Conn->Server, Target->Conn->Port, mysql ? "COMMIT" : "insert into",
                    mysql ? 2 : 1);
    const TRunResult r = RunThroughProxy(proxy, mysql ? "3" : "0");
    ASSERT_TRUE(proxy.Cut()) << r.Log;
    EXPECT_EQ(r.Status, 1) << r.Log;
    const std::string range = mysql ? "rows 51 to 100" : "rows 1 to 1000";
    const int inDoubt = mysql ? 50 : 1000, written = mysql ? 50 : 0, failed = documents - inDoubt - written;
    EXPECT_NE(r.Log.find("In doubt: " + range), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find(IntToStr(written) + " records,"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find(IntToStr(failed) + " records can not convert."), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find(IntToStr(inDoubt) + " records in doubt"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("Total Records In Doubt: " + IntToStr(inDoubt)), std::string::npos) << r.Log;
    // The server did commit them.
    EXPECT_EQ(CountRows("items"), written + inDoubt);
    const std::string bad = ReadWholeFile(BadFile("items_bad.csv"));
    EXPECT_NE(bad.find("In doubt: " + range), std::string::npos) << bad;
    EXPECT_NE(bad.find(Code(written + inDoubt - 1)), std::string::npos);  // the last row in doubt
    EXPECT_NE(bad.find(Code(documents - 1)), std::string::npos);          // the last failed row
    int64_t blockInDoubt = 0, blockLost = 0;
    EXPECT_TRUE(BlocksHoldTheRowsTheyName(bad, blockInDoubt, blockLost));
    EXPECT_EQ(blockInDoubt, inDoubt) << bad;
    EXPECT_EQ(blockLost, failed) << bad;
    if (!mysql) {
        // One line for the 500 rows that could not go any more, not one (with its statement) per row.
        EXPECT_EQ(CountOf(r.Log, "Not written, the connection to the target is lost: rows 1001 to 1500"), 1u)
            << r.Log;
        EXPECT_LE(CountOf(r.Log, "insert into"), 2u);
    }
}

// MariaDB appends 1000 rows per statement, sent without waiting for its answer while the next
// batch is read: the answer to the first is lost with the connection, so its rows are in doubt
// and the rows after it surely failed, reported once. (Each batch runs in a unit of its own, so
// that a value the server changed with a warning can be undone: the server drops the batch whose
// unit the lost connection left open.)
TEST_P(CommandLineRunMysql, SentBatchWhoseAnswerWasLostLeavesItsRowsInDoubt) {
    const int documents = 1500;
    InsertItems(*Mongo, "items", Items(documents));
    CreateItems("items");
    TCutProxy proxy(Target->Conn->Server, Target->Conn->Port, "insert into", 1);
    const TRunResult r = RunThroughProxy(proxy, "0");
    ASSERT_TRUE(proxy.Cut()) << r.Log;
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_NE(r.Log.find("In doubt: rows 1 to 1000"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("0 records,"), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("500 records can not convert."), std::string::npos) << r.Log;
    EXPECT_NE(r.Log.find("Total Records In Doubt: 1000"), std::string::npos) << r.Log;
    EXPECT_EQ(CountRows("items"), 0);  // the unit was never committed
    EXPECT_EQ(CountOf(r.Log, "Not written, the connection to the target is lost: rows 1001 to 1500"), 1u)
        << r.Log;
    const std::string bad = ReadWholeFile(BadFile("items_bad.csv"));
    EXPECT_NE(bad.find("In doubt: rows 1 to 1000"), std::string::npos) << bad;
    EXPECT_NE(bad.find(Code(documents - 1)), std::string::npos);
    int64_t blockInDoubt = 0, blockLost = 0;
    EXPECT_TRUE(BlocksHoldTheRowsTheyName(bad, blockInDoubt, blockLost));
    EXPECT_EQ(blockInDoubt, 1000) << bad;
    EXPECT_EQ(blockLost, 500) << bad;
}

// With an error limit the run stops at the same row as when every row waits for its answer: rows
// the server refuses are found in time, and no row after the stopping one is written.
TEST_P(CommandLineRun, UpsertErrorLimitStopsAtTheSameRow) {
    InsertItems(*Mongo, "items", Items(100));
    Target->Exec("create table " + Target->Qualified("items") +
                 " (code varchar(20) not null primary key, qty integer check (qty < 10 or qty > 19), price " +
                 DoubleType() + ")");
    TKeys keys = Keys("items", "items", "3");
    keys.back().second = "2";
    const TRunResult r = RunKeys(keys, "limit.uld");
    EXPECT_EQ(r.Status, 1) << r.Log;
    // Rows 0 to 12 were taken (the third failure is row 12): 87 were never read.
    EXPECT_NE(r.Log.find("Maxinum error count (2) exceeded. 87 records of the source were left unread."),
              std::string::npos)
        << r.Log;
    EXPECT_NE(r.Log.find("10 records,"), std::string::npos) << r.Log;
    EXPECT_EQ(CountRows("items"), 10);
}

// PostgreSQL upserts rows without waiting for each answer; the connection breaks after the server
// carried out the row that holds the trigger. The rows whose answer never came are in doubt (the
// server may have committed them), never counted written; the rows after them surely failed; the
// counts add up to the documents.
TEST_P(CommandLineRunPostgres, UpsertRowsInFlightWhenTheConnectionBreaksAreInDoubt) {
    const int documents = 1500, trigger = 700;
    InsertItems(*Mongo, "items", Items(documents));
    CreateItems("items");
    TCutProxy proxy(Target->Conn->Server, Target->Conn->Port, Code(trigger), 1);
    const TRunResult r = RunThroughProxy(proxy, "3");
    ASSERT_TRUE(proxy.Cut()) << r.Log;
    EXPECT_EQ(r.Status, 1) << r.Log;
    const int64_t written = Number(r.Log, "] ", " records,");
    const size_t doubtAt = r.Log.find("Total Records In Doubt: ");
    ASSERT_NE(doubtAt, std::string::npos) << r.Log;
    const size_t digits = doubtAt + 24;
    const int64_t inDoubt =
        StrToInt64Def(r.Log.substr(digits, r.Log.find_first_not_of("0123456789", digits) - digits), -1);
    // No row surely failed when every row after the cut was already in flight.
    const bool someFailed = r.Log.find(" records can not convert.") != std::string::npos;
    const int64_t failed = someFailed ? Number(r.Log, "    ", " records can not convert.") : 0;
    ASSERT_GE(written, 0) << r.Log;
    ASSERT_GT(inDoubt, 0) << r.Log;
    ASSERT_GE(failed, 0) << r.Log;
    EXPECT_LE(written, trigger) << r.Log;  // the trigger's row never counts as written
    EXPECT_EQ(written + inDoubt + failed, documents) << r.Log;
    EXPECT_NE(r.Log.find("In doubt: "), std::string::npos) << r.Log;
    const int64_t rows = CountRows("items");
    EXPECT_GE(rows, written);
    EXPECT_LE(rows, written + inDoubt);
    const std::string bad = ReadWholeFile(BadFile("items_bad.csv"));
    EXPECT_NE(bad.find("In doubt: "), std::string::npos) << bad;
    EXPECT_NE(bad.find(Code(trigger)), std::string::npos) << bad;
    EXPECT_NE(bad.find(Code(documents - 1)), std::string::npos) << bad;
    // The file's blocks hold the rows the log names, not the first row that failed after them.
    int64_t blockInDoubt = 0, blockLost = 0;
    EXPECT_TRUE(BlocksHoldTheRowsTheyName(bad, blockInDoubt, blockLost));
    EXPECT_EQ(blockInDoubt, inDoubt) << bad;
    EXPECT_EQ(blockLost, failed) << bad;
}

// ---- the README ----

// ---- input taken silently: session files as users write them, command lines as users type them ----

// The number of the first line of text that starts with start (1 for the first line); 0 for none.
int LineOf(const std::string& text, const std::string& start) {
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i + 1);
    return 0;
}

// Session files a user edited by hand in ways the program never writes, or with values no run can
// use: each is refused, naming the key (or section), what is wrong with it and the file, before
// anything is written: the Replace of these sessions leaves the table's five rows in place.
TEST_P(CommandLineRunSqlite, HandEditedSessionsThatCannotWorkAreRefusedBeforeAnythingIsWritten) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string good = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    auto convert = [](const char* k, const char* v) { return SetKey("Convert", k, v); };
    // A second LoadType line right after [Convert]: the reads would take it, an Append.
    const int loadTypeLine = LineOf(good, "LoadType=") + 1;
    auto secondLoadType = [](std::string text) {
        return text.insert(text.find("\r\n", text.find("[Convert]")) + 2, "LoadType=0\r\n");
    };
    const int targetLine = LineOf(good, "[TargetDB]");
    const int lastLine = static_cast<int>(SplitLines(good).size());
    auto secondTarget = [](std::string text) { return text + "\r\n[TargetDB]\r\nDBType=PostgreSQL\r\n"; };
    const int collectionLine = LineOf(good, "SourceCollection=");
    auto setText = [&](const TKeys& keys) {
        const std::string text = SessionText(keys, *Mongo, *Target);
        return [text](std::string) { return text; };
    };
    const TKeys similar = AsSimilar(Keys("", "items", "1"), "items,items");
    const TKeys tables = {{"ConvertType", "MongoCollectionSetToTableSet"},
                          {"SourceType", "MongoCollectionSet"},
                          {"DestType", "TableSet"},
                          {"SelectedItems", "items"},
                          {"UseComplexData", "0"},
                          {"LoadType", "Replace"},
                          {"TableMaps", "-1;items;items|-1;items;items_2"}};
    const TSettingCase cases[] = {
        {"PartWithoutLoadRows",
         Both(convert("LoadRowsType", "Part"), convert("SkipRows", "5")),
         {"LoadRowsType=Part copies a range of at most LoadRows rows (after 5 skipped), but LoadRows is 0",
          "LoadRowsType=All", "key \"LoadRows\" in the session file <file>"}},
        {"PartOfNoRows",
         Both(convert("LoadRowsType", "part"), convert("LoadRows", "0")),
         {"no row would be copied", "key \"LoadRows\" in the session file <file>"}},
        {"KeyGivenTwice",
         secondLoadType,
         {"The key \"LoadType\" is given twice in section [Convert] of the session file <file>, on lines 2 "
          "and " +
          IntToStr(loadTypeLine) + ": only the first would be read"}},
        {"SectionGivenTwice",
         secondTarget,
         {"The section [TargetDB] is given twice in the session file <file>, on lines " +
          IntToStr(targetLine) + " and " + IntToStr(lastLine + 2)}},
        {"Latin1Byte",
         convert("SourceCollection", "it\xE9ms"),
         {"The session file <file> is not UTF-8: line " + IntToStr(collectionLine) +
              " (key \"SourceCollection\" of section \"Convert\") holds the byte 0xE9",
          "Save the file as UTF-8 (or as UTF-16 with a byte-order mark)"}},
        {"PasswordNotEnciphered",
         Both(Both(SetKey("SourceDB", "SavePassword", "1"), SetKey("SourceDB", "PasswordEncrypted", "1")),
              SetKey("SourceDB", "Password", "no-cipher")),
         {"key \"Password\" of section \"SourceDB\" in the file <file>", "PasswordEncrypted=1"},
         {"no-cipher", "Can not via"}},
        {"CollectionNamedTwice",
         setText(similar),
         {"The list names the collection \"items\" twice",
          "key \"SelectedItems\" in the session file <file>"},
         {},
         {},
         ".uls"},
        {"CollectionMappedTwice",
         setText(tables),
         {"The list names the collection \"items\" twice", "key \"TableMaps\" in the session file <file>"},
         {},
         {},
         ".ula"},
    };
    for (const TSettingCase& c : cases) ExpectRefused(c, good);
    EXPECT_EQ(Target->Rows("select count(*) from sqlite_master where name = 'items_2'")[0][0], "0");
}

// What a user writes by hand that reads as meant: line ends of CR alone, SQLite's own name of its
// database as the schema, and collection names that differ in letter case only (MongoDB tells them
// apart: both are copied, once each).
TEST_P(CommandLineRunSqlite, HandWrittenFormsThatMeanOneThingStillRun) {
    InsertItems(*Mongo, "items", Items(3));
    CreateItems("items");
    std::string text = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    TRunResult r = Run(Write(ReplaceAll(text, "\r\n", "\r"), "cr.uld"));
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(CountRows("items"), 3);

    r = Run(Write(WithKey(text, "Convert", "DestSchema", "main"), "main.uld"));
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(CountRows("items"), 3);

    // Older names of the keys, which the checks read as the models do.
    r = Run(
        Write(WithKey(WithKey(text, "Convert", "DestTable", ""), "Convert", "Table", "items"), "older.uld"));
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(CountRows("items"), 3);
    TKeys older = AsSimilar(Keys("", "items", "1"), "");
    older.push_back({"Collections", "items"});
    r = RunKeys(older, "older.uls");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(CountRows("items"), 3);

    InsertItems(*Mongo, "Mixed", Items(2));
    InsertItems(*Mongo, "mixed", {R"({"code": "L-1", "qty": 1, "price": 1.5})"});
    r = RunKeys(AsSimilar(Keys("", "items", "1"), "Mixed,mixed"), "mixed.uls");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(Target->Rows("select code from items"), {{"C-0000"}, {"C-0001"}, {"L-1"}})) << r.Log;
    // Each into a table of its own: each map finds its own collection.
    const TKeys tables = {{"ConvertType", "MongoCollectionSetToTableSet"},
                          {"SourceType", "MongoCollectionSet"},
                          {"DestType", "TableSet"},
                          {"SelectedItems", "Mixed,mixed"},
                          {"UseComplexData", "0"},
                          {"LoadType", "Append"},
                          {"TableMaps", "-1;Mixed;upper_t|-1;mixed;lower_t"}};
    r = RunKeys(tables, "mixed.ula");
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_TRUE(SameRows(Target->Rows("select code from upper_t"), {{"C-0000"}, {"C-0001"}})) << r.Log;
    EXPECT_TRUE(SameRows(Target->Rows("select code from lower_t"), {{"L-1"}})) << r.Log;
}

// The kinds whose tables stand in no schema.
class CommandLineRunWithoutSchemas : public CommandLineRun {};

// A DestSchema kept from a session of another kind is refused on a kind without schemas (Firebird
// took it into its statements, SQLite dropped it without a word), before anything is written.
TEST_P(CommandLineRunWithoutSchemas, SchemaOfAKindWithoutSchemasIsRefused) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string good = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    const std::string kind = GetParam().DBType;
    const TSettingCase cases[] = {
        {"DestSchema",
         SetKey("Convert", "DestSchema", "public"),
         {"The target database type " + kind +
              " has no schemas, so the schema \"public\" names none of its tables",
          "key \"DestSchema\" in the session file <file>"},
         {"Can not via"}},
        {"OlderSchemaKey",
         SetKey("Convert", "Schema", "public"),
         {"the schema \"public\"", "key \"Schema\" in the session file <file>"},
         {"Can not via"}},
    };
    for (const TSettingCase& c : cases) ExpectRefused(c, good);
}

// Names that stand for what a run cannot read or write whole: each is refused by name at once,
// never waited on (a FIFO nobody writes or reads would hold the run in open for ever, with its stop
// signals only noted) and never read without bound (/dev/zero).
TEST_P(CommandLineRunSqlite, FilesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string good = SessionText(Keys("items", "items", "1"), *Mongo, *Target);
    const std::string session = Write(good, "good.uld");
    auto fifo = [&](const std::string& name) {
        const std::string path = Target->Dir.File(name);
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        return path;
    };
    const std::string folder = Target->Dir.File("folder.uld");
    std::filesystem::create_directories(folder);
    const std::string zero = Target->Dir.File("zero.uld");
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string large = Target->Dir.File("large.uld");
    WriteWholeFile(large, good);
    std::filesystem::resize_file(large, 64 * 1024 * 1024 + 1);  // sparse: no data is written
    const std::string scriptFifo = fifo("script.sql");
    const std::string script =
        Write(WithKey(WithKey(good, "Convert", "SaveTo", "SQL File"), "Convert", "SaveToSqlFile", scriptFifo),
              "script.uld");
    std::filesystem::create_directories(Home->ConfigPath());
    const std::string badFifo = BadFile("items_bad.csv");
    const std::string log = Target->Dir.File("run.log");
    struct TCase {
        const char* Name;
        std::string Session, Log;
        std::string Words;  // in the log, or on standard error when the log is the fault
        std::function<void()> Before = {};
    };
    const std::string sessionFifo = fifo("fifo.uld"), logFifo = fifo("fifo.log");
    const std::string logFolder = Target->Dir.File("logs.log");
    std::filesystem::create_directories(logFolder);
    const TCase cases[] = {
        {"SessionIsAFolder", folder, log,
         "The session file " + folder + " is a folder: give the path of a session file"},
        {"SessionIsAFifo", sessionFifo, log,
         "The session file " + sessionFifo + " is not a regular file (it is a FIFO (named pipe))"},
        {"SessionIsALinkToADevice", zero, log,
         "The session file " + zero + " is not a regular file (it is a character device)"},
        {"SessionLargerThanAnySession", large, log,
         "The session file " + large +
             " holds 67108865 bytes, more than any session file can (at most 64 MB)"},
        {"LogIsAFifo", session, logFifo,
         "The log file " + logFifo +
             " is a FIFO (named pipe), not a regular file: the run would wait for a "
             "reader of it"},
        {"LogIsAFolder", session, logFolder, "The log file " + logFolder + " is a folder"},
        {"ScriptIsAFifo", script, log,
         "Cannot write file \"" + scriptFifo +
             "\": it is a FIFO (named pipe), which would lose what nobody reads"},
        {"BadRowFileIsAFifo", session, log,
         "The bad-row file " + badFifo + " is a FIFO (named pipe), not a regular file",
         [&] { EXPECT_EQ(::mkfifo(badFifo.c_str(), 0600), 0); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(log);
        if (c.Before) c.Before();
        TQuorlixRun run(c.Session, c.Log);
        ASSERT_TRUE(WaitFor([&] { return run.Ended(); }, 60)) << "the run waits";
        EXPECT_EQ(run.Wait(), 1);
        const std::string said = (c.Log == log ? run.Log() : std::string()) + run.Errors();
        EXPECT_NE(said.find(c.Words), std::string::npos) << said;
        EXPECT_EQ(CountRows("items"), 5) << said;
        std::filesystem::remove(badFifo);
    }
    // The FIFOs are left as they were.
    for (const std::string& f : {sessionFifo, logFifo, scriptFifo})
        EXPECT_TRUE(std::filesystem::is_fifo(f)) << f;
}

// Command lines the program cannot use get an answer and run nothing: "--help" the usage on
// standard output; a word that is no name=value the usage on standard error; an unknown or a
// repeated parameter its name (and the known ones) on standard error, without a log anywhere;
// the window without a display the way to run a session, and no core. The session named would
// Replace the table's five rows: they are still there.
TEST_P(CommandLineRunSqlite, CommandLinesTheProgramCannotUseAreAnsweredAndRunNothing) {
    InsertItems(*Mongo, "items", Items(3));
    CreateFiveOldItems();
    const std::string session = Write(SessionText(Keys("items", "items", "1"), *Mongo, *Target), "s.uld");
    const std::string log = Target->Dir.File("run.log");
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        std::vector<std::string> Out, Err;  // words on standard output and standard error
        std::vector<std::string> Unset = {}, Set = {};
    };
    const std::vector<std::string> usage = {"Usage: quorlix session=FILE logfile=FILE",
                                            "docs/session-file.md",
                                            "Exit status:", "2  the command line cannot be used"};
    auto with = [](std::vector<std::string> words, const std::string& more) {
        words.push_back(more);
        return words;
    };
    const TCase cases[] = {
        {"Help", {"--help"}, 0, usage, {}},
        {"ShortHelp", {"-h"}, 0, usage, {}},
        {"HelpAmongParameters", {"session=" + session, "--help"}, 0, usage, {}},
        {"BareFileName", {session}, 2, {}, with(usage, "\"" + session + "\" is not a parameter")},
        {"UnknownWord",
         {"run"},
         2,
         {},
         with(usage, "\"run\" is not a parameter: parameters are written name=value")},
        {"MisspeltParameter",
         {"session=" + session, "logfle=" + log},
         2,
         {},
         {"Unknown parameter \"logfle\": the parameters are session, logfile, mongo_connect_type, mongo_uri,",
          "postgres_server", "interbase_client_library", "sqlite_database", "Nothing was run"}},
        {"UnknownParameter", {"foo=bar"}, 2, {}, {"Unknown parameter \"foo\""}},
        {"ParameterGivenTwice",
         {"session=" + session, "logfile=" + log, "SESSION=" + session},
         2,
         {},
         {"The parameter \"SESSION\" is given twice: give each parameter once"}},
        {"WindowWithoutDisplay",
         {},
         1,
         {},
         {"the windows need a display", "quorlix session=FILE logfile=FILE"},
         noDisplay},
        {"WindowWithADisplayNobodyServes",
         {},
         1,
         {},
         {"the windows need a display", "quorlix session=FILE logfile=FILE"},
         noDisplay,
         {"DISPLAY=:4719"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(log);
        const TCallResult r = CallQuorlix(c.Args, c.Unset, c.Set);
        EXPECT_EQ(r.Status, c.Status) << r.Out << r.Err;
        for (const std::string& w : c.Out) EXPECT_NE(r.Out.find(w), std::string::npos) << w << "\n" << r.Out;
        for (const std::string& w : c.Err) EXPECT_NE(r.Err.find(w), std::string::npos) << w << "\n" << r.Err;
        if (c.Out.empty()) {
            EXPECT_EQ(r.Out, "");
        }
        if (c.Err.empty()) {
            EXPECT_EQ(r.Err, "");
        }
        EXPECT_FALSE(FileExists(log));
        EXPECT_EQ(CountRows("items"), 5);
    }
}

// ---- faults in the middle of a run ----

// The whole number right after the first `before` in log; -1 when there is none.
int64_t NumberAfter(const std::string& log, const std::string& before) {
    const size_t at = log.find(before);
    if (at == std::string::npos) return -1;
    size_t end = at + before.size();
    while (end < log.size() && std::isdigit(static_cast<unsigned char>(log[end]))) ++end;
    return StrToInt64Def(log.substr(at + before.size(), end - at - before.size()), -1);
}

// The test MongoDB server's host and port, as the session's [SourceDB] names them.
std::pair<std::string, int> MongoServer() {
    const std::string hosts = ParseTestMongoUri(ServiceVar("MONGO", "URI")).Hosts;
    const size_t colon = hosts.rfind(':');
    return {hosts.substr(0, colon), static_cast<int>(StrToInt64(hosts.substr(colon + 1)))};
}

// A file or folder the run may not write: read-only by its mode, and also immutable where the
// tests run as root, whom a mode does not stop. Undone at the end.
class TReadOnlyPath {
public:
    explicit TReadOnlyPath(const std::string& path) : Path(path) {
        const bool folder = std::filesystem::is_directory(path);
        ::chmod(path.c_str(), folder ? 0555 : 0444);
        if (::geteuid() != 0) {
            Done = true;
            return;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            Immutable = Done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) ::close(fd);
    }
    ~TReadOnlyPath() {
        if (Immutable) {
            const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) ::close(fd);
        }
        ::chmod(Path.c_str(), 0755);
    }
    // False where it could not be made read-only (root without the right to make it immutable).
    bool Done = false;

private:
    std::string Path;
    bool Immutable = false;
};

// The source fails in the middle of a read: a server restarted meanwhile knows the cursor no
// longer, the connection is cut (whole, or inside an answer, as when the server dies while it
// answers), or the server stops answering and the run is stopped once. Every document is counted
// once, in the right figure: written, or not read - none failed, and no bad-row file - and the
// figures add up to the source. The cut stands for a server that was killed; the stop ends the
// wait within seconds (a stalled read used to be waited on for the socket timeout of 300 s).
TEST_P(CommandLineRunSqlite, SourceFailureInTheMiddleCountsEveryDocumentOnce) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server fails and holds reads on request";
    constexpr int kDocuments = 3000;
    InsertItems(*Mongo, "items", Items(kDocuments));
    CreateItems("items");
    enum TFault { kRestartedEmpty, kCut, kCutInsideAnswer, kStoppedAnswering };
    for (const TFault fault : {kRestartedEmpty, kCut, kCutInsideAnswer, kStoppedAnswering}) {
        SCOPED_TRACE(fault);
        Target->Exec("delete from " + Target->Qualified("items"));
        std::string text = SessionText(Keys("items", "items"), *Mongo, *Target);
        std::unique_ptr<TCutProxy> proxy;
        if (fault == kCut || fault == kCutInsideAnswer) {
            // The proxy stands for the server's connection: the run's second read-ahead (the third
            // getMore, after the one of the first block, which the look at the first documents and
            // the read share, and the first read-ahead) is cut.
            const auto [host, port] = MongoServer();
            proxy = std::make_unique<TCutProxy>(host, port, "getMore",
                                                static_cast<int>(kGetMoresBeforeReadAhead + 2));
            if (fault == kCutInsideAnswer) proxy->CutInsideAnswer();
            text = WithKey(text, "SourceDB", "Port", IntToStr(static_cast<int64_t>(proxy->Port())));
        }
        const size_t before = GetMores(*Mongo, "items");
        if (proxy)
            ServeAsLargeDocuments(*Mongo, "items");
        else
            HoldReadAhead(*Mongo, "items");
        const std::string file = Write(text, "fault.uld");
        TQuorlixRun run(file, file + "." + IntToStr(static_cast<int64_t>(fault)) + ".log");
        if (fault == kRestartedEmpty) {
            ASSERT_TRUE(ReadAheadHeld(*Mongo, "items", before)) << run.Log();
            Mongo->Command(R"({"qxFailGetMore": "items", "times": 1})");
            Mongo->Command(R"({"qxReleaseGetMore": "items"})");
        } else if (fault == kStoppedAnswering) {
            ASSERT_TRUE(ReadAheadHeld(*Mongo, "items", before)) << run.Log();
            run.Signal(SIGTERM);
        }
        EXPECT_TRUE(WaitFor([&] { return run.Ended(); })) << run.Log();
        EXPECT_EQ(run.Wait(), 1) << run.Log();
        if (fault == kStoppedAnswering) Mongo->Command(R"({"qxReleaseGetMore": "items"})");
        if (proxy) {
            EXPECT_TRUE(proxy->Cut());
        }
        const std::string log = run.Log();
        const int64_t written = CountRows("items");
        EXPECT_GT(written, 0) << log;
        EXPECT_LT(written, kDocuments) << log;
        EXPECT_NE(log.find(IntToStr(written) + " records,"), std::string::npos) << log;
        EXPECT_NE(log.find("Total Convert Records: " + IntToStr(written)), std::string::npos) << log;
        EXPECT_EQ(NumberAfter(log, "Total Records Not Read: "), kDocuments - written) << log;
        EXPECT_EQ(log.find("can not convert"), std::string::npos) << log;
        EXPECT_FALSE(FileExists(BadFile("items_bad.csv"))) << log;
        if (fault == kStoppedAnswering) {
            EXPECT_NE(log.find("Stopped by SIGTERM after "), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("the source ended after a read error, " + IntToStr(kDocuments - written) +
                               " of its " + IntToStr(kDocuments) + " rows were not read."),
                      std::string::npos)
                << log;
        }
    }
}

// A MongoDB server that stops answering in the middle of a read, and one SIGTERM: the run does not
// wait for the server; it ends within seconds, the log names the server and how long it was waited
// on, and the totals of the rows written so far are printed.
TEST_P(CommandLineRunSqlite, StopEndsTheWaitForASourceThatStoppedAnswering) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server holds reads on request";
    InsertItems(*Mongo, "items", Items(3000));
    CreateItems("items");
    // The first block and a reply after it are read, and the server holds every getMore after
    // them: the run waits for the read-ahead while it writes, then for the read itself.
    HoldReadAhead(*Mongo, "items");
    const std::string file = Write(SessionText(Keys("items", "items"), *Mongo, *Target), "stall.uld");
    TQuorlixRun run(file, file + ".log");
    ASSERT_TRUE(ReadAheadHeld(*Mongo, "items")) << run.Log();
    run.Signal(SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return run.Ended(); })) << run.Log();
    EXPECT_EQ(run.Wait(), 1) << run.Log();
    Mongo->Command(R"({"qxReleaseGetMore": "items"})");
    const std::string log = run.Log();
    const auto [host, port] = MongoServer();
    EXPECT_NE(log.find("The MongoDB server " + host + ":" + IntToStr(static_cast<int64_t>(port)) +
                       " did not answer for "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("; the wait was ended after SIGTERM"), std::string::npos) << log;
    const int64_t written = CountRows("items");
    EXPECT_NE(log.find("Total Convert Records: " + IntToStr(written)), std::string::npos) << log;
    EXPECT_EQ(NumberAfter(log, "Total Records Not Read: "), 3000 - written) << log;
}

// The commands of each name the test server received for the collection.
std::map<std::string, size_t> CommandsOf(TMongoSource& mongo, const std::string& collection) {
    std::map<std::string, size_t> names;
    for (const TJson& c : TJson::parse(mongo.Recorded(collection))) ++names[c["name"].get<std::string>()];
    return names;
}

// Each question goes to the server once per item, counted where the server received it: a .uld
// sends one find, whose first documents are the look's and the read's, and counts once beside
// the read; a .ulq with a sort and a limit whose look got every row sends its query once and
// counts nothing (the rows are known); a range asks for its rows by skip and limit, its cursor
// ends with them, and only the range is counted (the count has the same skip and limit; the look's
// cursor, kept for a read of the whole collection, is closed). A server whose count scans the
// collection, or whose sort sorts it whole, does each once.
TEST_P(CommandLineRunSqlite, EachQuestionGoesToTheServerOnce) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "only the test server records the commands";
    InsertItems(*Mongo, "items", Items(3000));
    CreateItems("items");
    TKeys range = Keys("items", "items");
    range.push_back({"LoadRowsType", "Part"});
    range.push_back({"SkipRows", "1000"});
    range.push_back({"LoadRows", "500"});
    struct TCase {
        const char* Name;
        TKeys Session;
        size_t Counts, Finds, Kills;
        int64_t Rows;
        size_t FirstGetMores;  // before the read-ahead (see ServeAsLargeDocuments)
    };
    const TCase cases[] = {
        {"s.uld", Keys("items", "items"), 1, 1, 0, 3000, kGetMoresBeforeReadAhead},
        {"s.ulq", AsQuery(Keys("items", "items"), R"({"find": "items", "sort": {"qty": -1}, "limit": 20})"),
         0, 1, 0, 20, kGetMoresBeforeReadAhead},
        {"range.uld", range, 1, 2, 1, 500, kGetMoresBeforeReadAhead + 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Target->Exec("delete from " + Target->Qualified("items"));
        ServeAsLargeDocuments(*Mongo, "items", c.FirstGetMores);
        const std::vector<TJson> before = TJson::parse(Mongo->Recorded("items"));
        std::map<std::string, size_t> was = CommandsOf(*Mongo, "items");
        const TRunResult r = RunKeys(c.Session, c.Name);
        EXPECT_EQ(r.Status, 0) << r.Log;
        EXPECT_EQ(CountRows("items"), c.Rows) << r.Log;
        std::map<std::string, size_t> now = CommandsOf(*Mongo, "items");
        EXPECT_EQ(now["count"] - was["count"], c.Counts) << r.Log;
        EXPECT_EQ(now["find"] - was["find"], c.Finds) << r.Log;
        EXPECT_EQ(now["killCursors"] - was["killCursors"], c.Kills) << r.Log;
        if (c.Rows == 500) {
            const std::vector<TJson> all = TJson::parse(Mongo->Recorded("items"));
            const TJson *last = nullptr, *count = nullptr;
            for (size_t i = before.size(); i < all.size(); ++i) {
                if (all[i]["name"] == "find") last = &all[i]["command"];
                if (all[i]["name"] == "count") count = &all[i]["command"];
            }
            ASSERT_TRUE(last);
            EXPECT_EQ((*last)["skip"], 1000) << last->dump();
            EXPECT_EQ((*last)["limit"], 500) << last->dump();
            ASSERT_TRUE(count);
            EXPECT_EQ((*count)["skip"], 1000) << count->dump();
            EXPECT_EQ((*count)["limit"], 500) << count->dump();
        }
    }
}

// A document of 100,000 top-level fields into a table of three columns: the run is refused with
// the column count, after reading the one document (each column used to be looked up among all
// the fields, which took minutes).
TEST_P(CommandLineRunSqlite, DocumentOfVeryManyFieldsIsRefusedByItsColumnCount) {
    std::string doc = "{";
    for (int i = 0; i < 100000; ++i) doc += (i ? ", \"f" : "\"f") + IntToStr(i) + "\": " + IntToStr(i);
    Mongo->Insert("wide", {doc + "}"});
    CreateItems("items");
    const TRunResult r = RunKeys(Keys("wide", "items"), "wide.uld");
    EXPECT_EQ(r.Status, 1) << r.Log.substr(0, 2000);
    EXPECT_NE(r.Log.find("The source has 100000 columns, but only 3 destination columns are named for them:"),
              std::string::npos)
        << r.Log.substr(0, 2000);
    EXPECT_EQ(CountRows("items"), 0);
}

// What the MongoDB client library reports itself (here: an option of the connection string it does
// not know) goes into the run's log as a warning, not raw to the terminal, and without the name:
// an option the library does not know may be the tail of a password written as it stands.
TEST_P(CommandLineRunSqlite, ClientLibraryWarningsGoToTheLog) {
    InsertItems(*Mongo, "items", Items(10));
    CreateItems("items");
    const auto [host, port] = MongoServer();
    std::string text = SessionText(Keys("items", "items"), *Mongo, *Target);
    text = WithKey(WithKey(text, "SourceDB", "ConnectType", "URI"), "SourceDB", "URI",
                   "mongodb://" + host + ":" + IntToStr(static_cast<int64_t>(port)) + "/" + Mongo->Database +
                       "?qxNoSuchOption=1");
    const std::string file = Write(text, "warn.uld");
    TQuorlixRun run(file, file + ".log");
    EXPECT_EQ(run.Wait(), 0) << run.Log();
    EXPECT_EQ(run.Errors().find("WARNING"), std::string::npos) << run.Errors();
    EXPECT_NE(run.Log().find("[warn]\tMongoDB client (mongoc): Unsupported URI option \"<not shown>\""),
              std::string::npos)
        << run.Log();
    EXPECT_EQ(LowerCase(run.Log()).find("qxnosuchoption"), std::string::npos) << run.Log();
    EXPECT_EQ(CountRows("items"), 10);
}

// A server without endSessions (as some MongoDB-compatible servers are; the test server refuses it
// for the run's application name): the sessions the run's clients end when the source
// disconnects at the end of the run are refused, which the client library reports as a warning:
// it goes into the run's log, not to the terminal, and the run succeeds.
TEST_P(CommandLineRunSqlite, ServerWithoutEndSessionsIsAWarningInTheLog) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server refuses endSessions on request";
    InsertItems(*Mongo, "items", Items(120));
    CreateItems("items");
    const std::string app = "qxNoEndSessions" + IntToStr(static_cast<int64_t>(getpid()));
    Mongo->Command(R"({"qxRefuseEndSessions": ")" + app + "\"}");
    const auto [host, port] = MongoServer();
    std::string text = SessionText(Keys("items", "items"), *Mongo, *Target);
    text = WithKey(WithKey(text, "SourceDB", "ConnectType", "URI"), "SourceDB", "URI",
                   "mongodb://" + host + ":" + IntToStr(static_cast<int64_t>(port)) + "/" + Mongo->Database +
                       "?appname=" + app);
    const std::string file = Write(text, "sessions.uld");
    TQuorlixRun run(file, file + ".log");
    EXPECT_EQ(run.Wait(), 0) << run.Log();
    Mongo->Command(R"({"qxRefuseEndSessions": ")" + app + R"(", "refuse": false})");
    EXPECT_NE(run.Log().find("[warn]\tMongoDB client (client): Couldn't send \"endSessions\": "),
              std::string::npos)
        << run.Log();
    EXPECT_EQ(run.Errors().find("endSessions"), std::string::npos) << run.Errors();
    EXPECT_EQ(CountRows("items"), 120);
}

// A server whose count takes long (as one whose count scans a large collection; the test server
// answers it after a minute): the run does not wait for it. Read to its end, the run ends with
// every row and its count never came; stopped while it waits for its read (a getMore the server
// holds), the run ends too: the count is given up, never asked again, and the one message of a
// wait is the read's; how many rows were left is not known then. The server got one count.
TEST_P(CommandLineRunSqlite, SlowCountNeitherHoldsTheRunNorIsAskedAgain) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server delays counts on request";
    InsertItems(*Mongo, "items", Items(300));
    CreateItems("items");
    Mongo->Command(R"({"qxDelay": "items", "command": "count", "ms": 60000})");
    Mongo->Command(R"({"qxBatchBound": "items", "documents": 50})");
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped while the read waits" : "read to its end");
        Target->Exec("delete from " + Target->Qualified("items"));
        std::map<std::string, size_t> was = CommandsOf(*Mongo, "items");
        // The first block, the first getMore of the read-ahead and then no more (held as
        // HoldReadAhead holds it, without waiting for the count).
        if (stopped)
            Mongo->Command(R"({"qxHoldGetMore": "items", "after": )" +
                           IntToStr(static_cast<int64_t>(kGetMoresBeforeReadAhead + 1)) + "}");
        const std::string file = Write(SessionText(Keys("items", "items"), *Mongo, *Target), "slow.uld");
        TQuorlixRun run(file, file + "." + IntToStr(stopped ? 1 : 0) + ".log");
        if (stopped) {
            ASSERT_TRUE(ReadAheadHeld(*Mongo, "items", was["getMore"])) << run.Log();
            ASSERT_TRUE(WaitFor([&] { return CommandsOf(*Mongo, "items")["count"] > was["count"]; }))
                << run.Log();
            run.Signal(SIGTERM);
        }
        EXPECT_TRUE(WaitFor([&] { return run.Ended(); })) << run.Log();
        EXPECT_EQ(run.Wait(), stopped ? 1 : 0) << run.Log();
        if (stopped) Mongo->Command(R"({"qxReleaseGetMore": "items"})");
        const std::string log = run.Log();
        const int64_t written = CountRows("items");
        EXPECT_NE(log.find("Total Convert Records: " + IntToStr(written)), std::string::npos) << log;
        std::map<std::string, size_t> now = CommandsOf(*Mongo, "items");
        EXPECT_EQ(now["count"] - was["count"], 1u) << log;
        EXPECT_EQ(now["find"] - was["find"], 1u) << log;
        if (!stopped) {
            EXPECT_EQ(written, 300) << log;
            EXPECT_EQ(log.find("Total Records Not Read"), std::string::npos) << log;
            continue;
        }
        EXPECT_GT(written, 0) << log;
        EXPECT_LT(written, 300) << log;
        EXPECT_EQ(CountOf(log, " did not answer for "), 1u) << log;
        EXPECT_NE(log.find("; the wait was ended after SIGTERM"), std::string::npos) << log;
        EXPECT_NE(log.find("Total Records Not Read: 0 and more, how many is not known"), std::string::npos)
            << log;
    }
    Mongo->Command(R"({"qxDelay": "items", "command": "count", "ms": 0})");
}

// The source fails: the connection is cut at the item's find (as when the server is killed then),
// or the server stops answering there or in the middle (frozen behind the proxy) and the client
// gives the read up at its socket timeout, never retrying it. A fault in the middle leaves totals
// that add up to the source - written + not read - with the count taken beside the read before
// the fault; one at the find (the look at the first documents sends it) ends the run before
// anything was read or counted, with its one message. A connection that was cut is named with its
// server, and a wait that was given up with its server and its length; no find was sent twice.
TEST_P(CommandLineRunSqlite, SourceThatFailsOrFreezesLeavesTotalsThatAddUp) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server records the commands";
    constexpr int kDocuments = 3000;
    InsertItems(*Mongo, "items", Items(kDocuments));
    CreateItems("items");
    ServeAsLargeDocuments(*Mongo, "items");
    const auto [host, port] = MongoServer();
    struct TCase {
        const char* Name;
        const char* Trigger;
        int Nth;  // counted from the run's first: the look at the first documents sends the one find
        bool Freeze;
        bool SomeWritten;
        size_t Finds;  // that reached the server
    };
    const TCase cases[] = {
        {"cut at the first find", "find", 1, false, false, 1},
        {"frozen at the first find", "find", 1, true, false, 0},
        {"frozen in the middle", "getMore", static_cast<int>(kGetMoresBeforeReadAhead + 2), true, true, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Target->Exec("delete from " + Target->Qualified("items"));
        std::map<std::string, size_t> was = CommandsOf(*Mongo, "items");
        TCutProxy proxy(host, port, c.Trigger, c.Nth, c.Freeze);
        proxy.StayDown();
        std::string text = SessionText(Keys("items", "items"), *Mongo, *Target);
        const std::string uri = "mongodb://127.0.0.1:" + IntToStr(static_cast<int64_t>(proxy.Port())) + "/" +
                                Mongo->Database + "?socketTimeoutMS=2000&connectTimeoutMS=2000";
        text = WithKey(WithKey(text, "SourceDB", "ConnectType", "URI"), "SourceDB", "URI", uri);
        const std::string file = Write(text, "fault" + IntToStr(static_cast<int64_t>(&c - cases)) + ".uld");
        const TRunResult r = Run(file);
        EXPECT_EQ(r.Status, 1) << r.Log;
        EXPECT_TRUE(proxy.Cut()) << r.Log;
        const int64_t written = CountRows("items");
        EXPECT_EQ(written > 0, c.SomeWritten) << r.Log;
        if (c.SomeWritten) {
            EXPECT_NE(r.Log.find("Total Convert Records: " + IntToStr(written)), std::string::npos) << r.Log;
            EXPECT_EQ(NumberAfter(r.Log, "Total Records Not Read: "), kDocuments - written) << r.Log;
            EXPECT_EQ(r.Log.find("how many is not known"), std::string::npos) << r.Log;
        } else {
            EXPECT_EQ(CountOf(r.Log, "[error]"), 1u) << r.Log;
            EXPECT_EQ(r.Log.find("Total Records Not Read"), std::string::npos) << r.Log;
        }
        EXPECT_EQ(CommandsOf(*Mongo, "items")["find"] - was["find"], c.Finds) << r.Log;
        if (!c.Freeze) {
            EXPECT_NE(r.Log.find("The connection to the MongoDB server 127.0.0.1:" +
                                 IntToStr(static_cast<int64_t>(proxy.Port())) + " was lost: "),
                      std::string::npos)
                << r.Log;
        }
        if (c.Freeze) {
            EXPECT_NE(
                r.Log.find("The MongoDB server 127.0.0.1:" + IntToStr(static_cast<int64_t>(proxy.Port())) +
                           " did not answer for 2 seconds"),
                std::string::npos)
                << r.Log;
        }
    }
}

// A fault of the whole target ended the item: the statements it refused (the first one and those
// already filled meanwhile, 1000 rows each) failed - in the bad-row file under one line each, one
// error each in the log, none of their rows tried alone - and the documents after them were not
// read, only counted: written + failed + not read is the source.
void ExpectEndedByTheTarget(const std::string& log, const std::string& bad, int64_t written,
                            int64_t documents) {
    EXPECT_NE(log.find("The target takes no more rows: "), std::string::npos) << log;
    const int64_t failed = Number(log, ".    ", " records can not convert.");
    EXPECT_GE(failed, 1000) << log;
    EXPECT_EQ(failed % 1000, 0) << log;
    EXPECT_EQ(NumberAfter(log, "Total Records Not Read: "), documents - written - failed) << log;
    EXPECT_NE(log.find(IntToStr(documents - written - failed) + " records of the source were left unread."),
              std::string::npos)
        << log;
    EXPECT_EQ(static_cast<int64_t>(CountOf(log, "Not written, the target takes no rows: rows ")),
              failed / 1000)
        << log;
    EXPECT_EQ(log.find("At: "), std::string::npos) << log;
    EXPECT_EQ(static_cast<int64_t>(CountOf(bad, "\"Not written, the target takes no rows: rows ")),
              failed / 1000)
        << bad;
    EXPECT_EQ(static_cast<int64_t>(CountOf(bad, "'C-")), failed) << bad;
}

// The target table is dropped in the middle of a run that tolerates any number of failed rows:
// the first statement the table refuses ends the item, instead of every later document failing
// alone.
TEST_P(CommandLineRunServer, TableDroppedInTheMiddleEndsTheItem) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server holds reads on request";
    constexpr int kDocuments = 5000;
    const std::string log = RunWhileTheTableIsDropped(kDocuments, "0");
    EXPECT_NE(log.find("Total Convert Records: 0"), std::string::npos) << log;
    ExpectEndedByTheTarget(log, ReadWholeFile(BadFile("items_bad.csv")), 0, kDocuments);
}

// The same for rows written one at a time and sent ahead of their answers (PostgreSQL's upsert):
// the rows in flight when the table went, and the row in hand, fail without a second try; the rest
// are not read.
TEST_P(CommandLineRunPostgres, TableDroppedUnderRowsSentAheadEndsTheItem) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server holds reads on request";
    constexpr int kDocuments = 5000;
    const std::string log = RunWhileTheTableIsDropped(kDocuments, "3");
    EXPECT_NE(log.find("The target takes no more rows: "), std::string::npos) << log;
    const int64_t written = NumberAfter(log, "Total Convert Records: ");
    const int64_t failed = Number(log, ".    ", " records can not convert.");
    const int64_t unread = NumberAfter(log, "Total Records Not Read: ");
    EXPECT_GT(written, 0) << log;
    // At most the rows in flight when the first refusal came back (the window of 1000) and the
    // row in hand; the rest of the source is not read.
    EXPECT_GE(failed, 1) << log;
    EXPECT_LE(failed, 1001) << log;
    EXPECT_GT(unread, 0) << log;
    EXPECT_EQ(written + failed + unread, kDocuments) << log;
    const std::string bad = ReadWholeFile(BadFile("items_bad.csv"));
    EXPECT_EQ(static_cast<int64_t>(CountOf(bad, "\"C-")), failed) << bad;
}

// A target SQLite file, or its folder, that cannot be written: the first statement refused ends the
// item, as a table that is gone does.
TEST_P(CommandLineRunSqlite, ReadOnlyTargetEndsTheItemAtTheFirstRefusal) {
    constexpr int kDocuments = 5000;
    InsertItems(*Mongo, "items", Items(kDocuments));
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        const std::string dir = Target->Dir.File(folder ? "ro-folder" : "ro-file");
        std::filesystem::create_directories(dir);
        const std::string db = dir + "/target.db";
        {
            TUniConnection c;
            c.ProviderName = "SQLite";
            c.Database = db;
            c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
            c.Connect();
            c.ExecSQL("create table items (code varchar(20) not null primary key, qty integer, price real)");
        }
        TReadOnlyPath readOnly(folder ? dir : db);
        if (!readOnly.Done) GTEST_SKIP() << "the target cannot be made read-only here";
        std::string text = SessionText(Keys("items", "items"), *Mongo, *Target);
        text = WithKey(text, "TargetDB", "Database", db);
        text = WithKey(text, "Convert", "ErrorsToAllow", "0");
        const TRunResult r = Run(Write(text, std::string(folder ? "folder" : "file") + ".uld"));
        EXPECT_EQ(r.Status, 1) << r.Log;
        ExpectEndedByTheTarget(r.Log, ReadWholeFile(BadFile("items_bad.csv")), 0, kDocuments);
    }
}

// The target's disk fills (here: the file may grow no further, as on a disk that is full): the
// first statement refused ends the item as a read-only file does, instead of every later row being
// tried and failing alone; the rows written before stay, the others are failed or left unread.
TEST_P(CommandLineRunSqlite, FullDiskEndsTheItemAtTheFirstRefusal) {
    constexpr int kDocuments = 8000;
    InsertItems(*Mongo, "items", Items(kDocuments));
    CreateItems("items");
    std::string text = SessionText(Keys("items", "items"), *Mongo, *Target);
    text = WithKey(text, "Convert", "ErrorsToAllow", "0");
    const std::string file = Write(text, "full.uld");
    std::unique_ptr<TQuorlixRun> run;
    {
        // The limit stays with the started program: its target, log and bad-row file.
        const TFileSizeLimit limit(128 * 1024);
        run = std::make_unique<TQuorlixRun>(file, file + ".log");
    }
    EXPECT_EQ(run->Wait(), 1) << run->Log();
    const int64_t written = CountRows("items");
    EXPECT_LT(written, kDocuments) << run->Log();
    ExpectEndedByTheTarget(run->Log(), ReadWholeFile(BadFile("items_bad.csv")), written, kDocuments);
}

// The same under a DBF table, whose rows are written by the program itself: a refused write ends
// the item instead of every later row failing alone, and a write the system took into its buffer
// only is not counted as written - the rows the table holds afterwards are the rows counted.
TEST_P(CommandLineRunSqlite, DbfFullDiskEndsTheItemAtTheFirstRefusal) {
    constexpr int kDocuments = 8000;
    InsertItems(*Mongo, "items", Items(kDocuments));
    const std::string folder = Target->Dir.File("dbf");
    std::filesystem::create_directories(folder);
    TUniConnection conn;
    conn.ProviderName = "DBF";
    conn.Database = folder;
    conn.Connect();
    conn.ExecSQL("create table items (code varchar(20), qty integer, price numeric(12,2))");
    std::string text = SessionText(Keys("items", "items"), *Mongo, *Target);
    text = text.substr(0, text.find("[TargetDB]")) + "[TargetDB]\r\nDBType=DBF\r\nDatabase=" + folder +
           "\r\nCodePage=dpDefault\r\n";
    text = WithKey(text, "Convert", "ErrorsToAllow", "0");
    const std::string file = Write(text, "full-dbf.uld");
    std::unique_ptr<TQuorlixRun> run;
    {
        const TFileSizeLimit limit(128 * 1024);
        run = std::make_unique<TQuorlixRun>(file, file + ".log");
    }
    EXPECT_EQ(run->Wait(), 1) << run->Log();
    TUniQuery q(&conn);
    q.SetSQL("select count(*) from items");
    q.Open();
    const int64_t written = q.Fields()[0].AsLargeInt();
    EXPECT_GT(written, 0) << run->Log();
    EXPECT_LT(written, kDocuments) << run->Log();
    // Rows go to a DBF table one at a time: the row refused is the one failed row, in the log and
    // in the bad-row file, and the documents after it are not read.
    const std::string log = run->Log();
    EXPECT_NE(log.find("The target takes no more rows: Cannot write file"), std::string::npos) << log;
    EXPECT_EQ(NumberAfter(log, "Total Convert Records: "), written) << log;
    EXPECT_EQ(Number(log, ".    ", " records can not convert."), 1) << log;
    EXPECT_EQ(CountOf(log, "Write Data Error"), 1u) << log;
    EXPECT_EQ(NumberAfter(log, "Total Records Not Read: "), kDocuments - written - 1) << log;
    const std::string bad = ReadWholeFile(BadFile("items_bad.csv"));
    EXPECT_EQ(CountOf(bad, "\"C-"), 1u) << bad;
    EXPECT_NE(bad.find("\"" + Code(static_cast<int>(written)) + "\""), std::string::npos) << bad;
}

// Another writer holds the SQLite target locked for a moment (a second program writing to it):
// the run waits for the lock instead of failing its rows with "database is locked".
TEST_P(CommandLineRunSqlite, TargetLockedForAMomentIsWaitedFor) {
    if (!Mongo->IsTestServer()) GTEST_SKIP() << "the test server holds reads on request";
    InsertItems(*Mongo, "items", Items(3000));
    CreateItems("items");
    HoldReadAhead(*Mongo, "items");
    const std::string file = Write(SessionText(Keys("items", "items"), *Mongo, *Target), "locked.uld");
    TQuorlixRun run(file, file + ".log");
    ASSERT_TRUE(ReadAheadHeld(*Mongo, "items")) << run.Log();
    Target->Exec("begin immediate");
    Target->Exec("insert into items values ('OTHER', 1, 1.5)");
    const size_t held = GetMores(*Mongo, "items");
    Mongo->Command(R"({"qxReleaseGetMore": "items"})");
    // The other writer's moment lasts until the run has read on past the held reply: the rows it
    // writes meanwhile meet the lock.
    EXPECT_TRUE(WaitFor([&] { return GetMores(*Mongo, "items") >= held + 2 || run.Ended(); })) << run.Log();
    Target->Exec("commit");
    EXPECT_EQ(run.Wait(), 0) << run.Log();
    EXPECT_EQ(CountRows("items"), 3001) << run.Log();
    EXPECT_EQ(run.Log().find("database is locked"), std::string::npos) << run.Log();
}

// A target that stops answering (frozen behind a proxy), and one SIGTERM: the wait for the server
// ends within seconds - its statement is cancelled, and the connection cut when the server does
// not answer that either - the log names the server and how long it was waited on, and the totals
// are printed: rows committed, in doubt (sent, their commit not confirmed) and not read add up to
// the source. (MariaDB upserts row by row and commits every 50 rows, the second commit frozen;
// PostgreSQL appends 1000 rows per statement, the first one frozen; Firebird writes row by row,
// each row its own commit, frozen after a few hundred rows.)
TEST_P(CommandLineRunTargets, StopEndsTheWaitForATargetThatStoppedAnswering) {
    constexpr int kDocuments = 3000;
    InsertItems(*Mongo, "items", Items(kDocuments));
    CreateItems("items");
    const bool mysql = IsKind("MySQL"), postgres = IsKind("PostgreSQL");
    TCutProxy proxy(Target->Conn->Server, Target->Conn->Port,
                    mysql      ? "COMMIT"
                    : postgres ? "insert into"
                               : "",
                    mysql ? 2 : 1, true);
    // Firebird's wire is encrypted: its connection freezes after the first 30 kB it sends.
    if (!mysql && !postgres) proxy.FreezeAfterClientBytes(30000);
    std::string text = SessionText(KindKeys("items", "items", mysql ? "3" : "0"), *Mongo, *Target);
    text = WithKey(text, "TargetDB", "Port", IntToStr(static_cast<int64_t>(proxy.Port())));
    const std::string file = Write(text, "frozen.uld");
    TQuorlixRun run(file, file + ".log");
    ASSERT_TRUE(WaitFor([&] { return proxy.Cut() || run.Ended(); })) << run.Log();
    ASSERT_TRUE(proxy.Cut()) << run.Log();
    run.Signal(SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return run.Ended(); })) << run.Log();
    EXPECT_EQ(run.Wait(), 1) << run.Log();
    const std::string log = run.Log();
    const std::string server = std::string(IsKind("InterBase") ? "InterBase" : Target->Kind) + " server " +
                               Target->Conn->Server + ":" + IntToStr(static_cast<int64_t>(proxy.Port()));
    EXPECT_NE(log.find("The " + server + " did not answer for "), std::string::npos) << log;
    EXPECT_NE(log.find("; the wait was ended after SIGTERM"), std::string::npos) << log;
    EXPECT_NE(log.find("Stopped by SIGTERM after "), std::string::npos) << log;
    const int64_t committed = NumberAfter(log, "Total Convert Records: ");
    const int64_t failed = std::max<int64_t>(0, Number(log, ".    ", " records can not convert."));
    const int64_t inDoubt = std::max<int64_t>(0, NumberAfter(log, "Total Records In Doubt: "));
    const int64_t unread = std::max<int64_t>(0, NumberAfter(log, "Total Records Not Read: "));
    // The frozen statement never reached the server: the table holds the rows committed before.
    EXPECT_EQ(CountRows("items"), committed) << log;
    EXPECT_EQ(committed + failed + inDoubt + unread, kDocuments) << log;
}

// A stop while the run is stalled in sending: the proxy takes no more of what the client sends
// after the first 256 kB, so the client's write of its 4 MB statement blocks once the socket's
// buffers are full. The send is given up as a wait for the server's answer is - the statement
// cancelled, the connection cut 3 seconds later - and the log says so, with totals that add up to
// the source; a second signal ends the process at once instead. With the proxy holding every later
// connection too, the cancel request (sent on a connection of its own) is held as well: the cut
// still comes on time. (PostgreSQL waited for its cancel request for as long as it was held, and
// told the cut send as a server that had gone away.)
TEST_P(CommandLineRunServer, StopWhileASendIsStalledEndsTheRun) {
    constexpr int kDocuments = 1200;
    std::vector<std::string> docs;
    const std::string note(4500, 'n');
    for (int i = 0; i < kDocuments; ++i)
        docs.push_back(
            Format(R"({"code": "%s", "qty": %d, "note": "%s"})", Code(i).c_str(), i, note.c_str()));
    InsertItems(*Mongo, "items", docs);
    struct TCase {
        const char* Name;
        bool CancelHeld;  // later connections to the proxy are held as well
        int Signals;
    };
    const TCase cases[] = {
        {"cancel answered", false, 1}, {"cancel held", true, 1}, {"second signal", true, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Target->Exec("drop table if exists " + Target->Qualified("items"));
        Target->Exec("create table " + Target->Qualified("items") +
                     " (code varchar(20) not null primary key, qty integer, note text)");
        TCutProxy proxy(Target->Conn->Server, Target->Conn->Port, "", 0, true);
        proxy.FreezeAfterClientBytes(256 * 1024);
        if (c.CancelHeld) proxy.StayDown();
        TKeys keys = Keys("items", "items");
        for (auto& [key, value] : keys)
            if (key == "DestFields") value = "code;;;|qty;;;|note;;;";
        std::string text = SessionText(keys, *Mongo, *Target);
        text = WithKey(text, "TargetDB", "Port", IntToStr(static_cast<int64_t>(proxy.Port())));
        const std::string file = Write(text, "stalled" + IntToStr(static_cast<int64_t>(&c - cases)) + ".uld");
        TQuorlixRun run(file, file + ".log");
        ASSERT_TRUE(WaitFor([&] { return proxy.Cut() || run.Ended(); })) << run.Log();
        ASSERT_TRUE(proxy.Cut()) << run.Log();
        run.Signal(SIGTERM);
        if (c.Signals == 2) {
            ASSERT_TRUE(WaitFor([&] {
                run.Signal(SIGTERM);
                return run.Ended();
            }));
            EXPECT_EQ(run.Wait(), 128 + SIGTERM) << run.Log();
            // What the run knew goes to standard error, and it adds up to the source.
            const std::string err = run.Errors();
            const int64_t committed = Number(err, "second SIGTERM: ", " records committed");
            const int64_t failed = Number(err, "committed, ", " failed");
            const int64_t inDoubt = Number(err, "failed, ", " in doubt");
            const int64_t held = std::max<int64_t>(0, Number(err, "), ", " read and not yet sent"));
            const int64_t unread = Number(err, ", ", " not read from the source.");
            EXPECT_EQ(committed, 0) << err;
            if (!UnreadNotKnown(err)) {
                EXPECT_EQ(committed + failed + inDoubt + held + unread, kDocuments) << err;
            }
            EXPECT_EQ(CountRows("items"), 0) << err;
            continue;
        }
        // Bounded: a run that waits on is killed at the end of the test.
        ASSERT_TRUE(WaitFor([&] { return run.Ended(); })) << run.Log();
        EXPECT_EQ(run.Wait(), 1) << run.Log();
        const std::string log = run.Log();
        const std::string server = Target->Kind + " server " + Target->Conn->Server + ":" +
                                   IntToStr(static_cast<int64_t>(proxy.Port()));
        EXPECT_NE(log.find("The " + server + " did not answer for "), std::string::npos) << log;
        EXPECT_NE(log.find("; the wait was ended after SIGTERM"), std::string::npos) << log;
        EXPECT_NE(log.find("Stopped by SIGTERM after "), std::string::npos) << log;
        const int64_t committed = NumberAfter(log, "Total Convert Records: ");
        const int64_t failed = std::max<int64_t>(0, Number(log, ".    ", " records can not convert."));
        const int64_t inDoubt = std::max<int64_t>(0, NumberAfter(log, "Total Records In Doubt: "));
        const int64_t unread = std::max<int64_t>(0, NumberAfter(log, "Total Records Not Read: "));
        // The held statement never reached the server whole: the table holds none of its rows.
        EXPECT_EQ(CountRows("items"), committed) << log;
        EXPECT_EQ(committed + failed + inDoubt + unread, kDocuments) << log;
    }
}

// Every kind of target.
class CommandLineRunEveryKind : public CommandLineRun {};

// A Replace whose emptying of the table fails - another table's row refers to one of its rows
// (SQLite: a trigger refuses the delete) - ends the item before any document is read: the log
// counts the documents as not read, so the totals add up to the source, and the old rows stay.
// (The log said only "Total Convert Records: 0".)
TEST_P(CommandLineRunEveryKind, ReplaceWhoseEmptyingFailsCountsTheSourceAsNotRead) {
    constexpr int kDocuments = 300;
    InsertItems(*Mongo, "items", Items(kDocuments));
    CreateFiveOldItems();
    if (IsKind("SQLite")) {
        Target->Exec(
            "create trigger items_kept before delete on items begin select raise(abort, 'kept'); end");
    } else {
        Target->Exec("create table " + Target->Qualified("items_ref") + " (code varchar(20) references " +
                     Target->Qualified("items") + " (code))");
        Target->Exec("insert into " + Target->Qualified("items_ref") + " values ('OLD-0')");
    }
    const TRunResult r = RunKeys(KindKeys("items", "items", "1"), "kept.uld");
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_EQ(CountRows("items"), 5) << r.Log;
    EXPECT_EQ(NumberAfter(r.Log, "Total Convert Records: "), 0) << r.Log;
    EXPECT_EQ(NumberAfter(r.Log, "Total Records Not Read: "), kDocuments) << r.Log;
    EXPECT_EQ(r.Log.find("how many is not known"), std::string::npos) << r.Log;
}

// The same when the server goes away as it empties the table (the connection is cut as the
// server answers the TRUNCATE): the documents are counted as not read.
TEST_P(CommandLineRunServer, ReplaceWhoseEmptyingLosesTheServerCountsTheSourceAsNotRead) {
    constexpr int kDocuments = 300;
    InsertItems(*Mongo, "items", Items(kDocuments));
    CreateFiveOldItems();
    TCutProxy proxy(Target->Conn->Server, Target->Conn->Port, "truncate table", 1);
    const TRunResult r = RunThroughProxy(proxy, "1");
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_TRUE(proxy.Cut()) << r.Log;
    EXPECT_EQ(NumberAfter(r.Log, "Total Convert Records: "), 0) << r.Log;
    EXPECT_EQ(NumberAfter(r.Log, "Total Records Not Read: "), kDocuments) << r.Log;
    EXPECT_EQ(r.Log.find("how many is not known"), std::string::npos) << r.Log;
}

// A collections-to-tables session of which one table cannot be made (its name is taken by an
// object that is no table: an index, a view): that item fails and its documents are counted as not
// read; the other item is copied whole. (They were in no total.)
TEST_P(CommandLineRunEveryKind, TableThatCannotBeMadeCountsItsSourceAsNotRead) {
    InsertItems(*Mongo, "a2", Items(3));
    InsertItems(*Mongo, "c2", Items(4));
    const std::string other = Target->Qualified(Target->Name("other")),
                      taken = Target->Qualified(Target->Name("c2"));
    Target->Exec("create table " + other + " (x integer)");
    // SQLite and PostgreSQL keep indexes among the names of tables, MariaDB and Firebird views.
    if (IsKind("SQLite") || IsKind("PostgreSQL"))
        Target->Exec("create index " + Target->Name("c2") + " on " + other + " (x)");
    else
        Target->Exec("create view " + taken + " as select x from " + other);
    const TKeys keys = {{"ConvertType", "MongoCollectionSetToTableSet"},
                        {"SourceType", "MongoCollectionSet"},
                        {"DestType", "TableSet"},
                        {"SelectedItems", "a2,c2"},
                        {"UseComplexData", "0"},
                        {"DestSchema", Target->Schema},
                        {"LoadType", "Append"},
                        {"TableMaps", "-1;a2;" + Target->Name("a2") + "|-1;c2;" + Target->Name("c2")}};
    const TRunResult r = RunKeys(keys, "taken.ula");
    EXPECT_EQ(r.Status, 1) << r.Log;
    EXPECT_EQ(CountRows(Target->Name("a2")), 3) << r.Log;
    EXPECT_EQ(NumberAfter(r.Log, "Total Convert Records: "), 3) << r.Log;
    EXPECT_EQ(NumberAfter(r.Log, "Total Records Not Read: "), 4) << r.Log;
    EXPECT_EQ(r.Log.find("how many is not known"), std::string::npos) << r.Log;
}

// The README's example session, its logon sections replaced by the test servers', copies the
// demo's collection into the table the README says to create: in SQLite, and in PostgreSQL, the
// README's own target, whose column types take only values of their kind.
class CommandLineRunReadme : public CommandLineRun {};

TEST_P(CommandLineRunReadme, ReadmeExampleRunsAgainstTheDemoCollection) {
    const std::string readme = ReadWholeFile(std::string(QX_SOURCE_DIR) + "/README.md");
    const size_t block = readme.find("```ini\n");
    ASSERT_NE(block, std::string::npos);
    std::string ini = readme.substr(block + 7, readme.find("```", block + 7) - block - 7);
    ini = ini.substr(0, ini.find("[SourceDB]"));
    const size_t create = readme.find("`create table orders (");
    ASSERT_NE(create, std::string::npos);
    std::string statement = readme.substr(create + 1, readme.find(")`", create) - create);
    for (char& c : statement)
        if (c == '\n') c = ' ';
    // The session names no DestSchema: the table lies in the logon's default schema.
    const bool postgres = IsKind("PostgreSQL");
    struct TDropOrders {
        TTarget& Target;
        bool Postgres;
        ~TDropOrders() {
            if (!Postgres) return;
            try {
                Target.Exec("drop table if exists public.orders");
            } catch (const std::exception&) {
                // The server's own cleanup (a fresh one per start) takes what is left.
            }
        }
    } drop{*Target, postgres};
    if (postgres) Target->Exec("drop table if exists public.orders");
    Target->Exec(statement);
    const std::string table = postgres ? "public.orders" : "orders";
    // The demo's documents, one per line of its here-document.
    const std::string demo = ReadWholeFile(std::string(QX_SOURCE_DIR) + "/scripts/demo");
    const size_t from = demo.find("<<'JSON'\n") + 9;
    TStringList lines;
    lines.SetText(demo.substr(from, demo.find("\nJSON\n", from) - from));
    Mongo->Insert("orders", std::vector<std::string>(lines.Lines().begin(), lines.Lines().end()));
    std::string text;
    for (const std::string& line : SplitLines(ini)) text += line + "\r\n";
    const TRunResult r = Run(Write(text + Mongo->Section() + "\r\n" + Target->Section(), "orders.uld"));
    EXPECT_EQ(r.Status, 0) << r.Log;
    EXPECT_EQ(StrToInt64(Target->Rows("select count(*) from " + table)[0][0]),
              static_cast<int64_t>(lines.Count()))
        << r.Log;
    EXPECT_TRUE(SameRows(Target->Rows("select code, city, tags from " + table + " where code = 'A-1003'"),
                         {{"A-1003", "Faro", R"([ "bulk", "fragile" ])"}}))
        << r.Log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRun, ::testing::ValuesIn(kKinds), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunSqlite, ::testing::Values(kTargetKinds[0]), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunEveryKind, ::testing::ValuesIn(kTargetKinds), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunServer, ::testing::Values(kTargetKinds[1], kTargetKinds[2]),
                         KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunMysql, ::testing::Values(kTargetKinds[2]), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunPostgres, ::testing::Values(kTargetKinds[1]), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunWithoutSchemas,
                         ::testing::Values(kTargetKinds[0], kTargetKinds[3]), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunReadme, ::testing::Values(kTargetKinds[0], kTargetKinds[1]),
                         KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunTargets,
                         ::testing::Values(kTargetKinds[1], kTargetKinds[2], kTargetKinds[3]), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunLog, ::testing::Values(kTargetKinds[0], kTargetKinds[1]),
                         KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineRunStop, ::testing::Values(kTargetKinds[0], kTargetKinds[3]),
                         KindName);

}  // namespace
}  // namespace quorlix::test
