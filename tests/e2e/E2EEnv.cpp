/*
 * Helpers shared by the end-to-end tests: each target kind is queried through its own catalog,
 * session-file text is built from a [Convert] section plus logon sections for the MongoDB source
 * and the target, and the quorlix executable is started in three ways. RunQuorlix waits for it
 * through RunProcess. CallQuorlix runs it with an edited environment and kills it after 60 s.
 * TQuorlixRun leaves it in the background until Wait or Ended reaps it. TTargetRunTest::SetUp
 * checks services before it builds anything. SameRows compares result rows after normalizing
 * numbers and date-times, ignoring row order.
 */
#include "E2EEnv.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "MongoTestServer.h"
#include "db/logon/UMongoCommand.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/USysUtils.h"

// The process environment, read by CallQuorlix and passed unchanged to background runs.
extern char** environ;

namespace quorlix::test {

// The parameter values of every TTargetRunTest suite; an empty Service means only MongoDB has to
// be present.
const TTargetKind kTargetKinds[4] = {
    {"SQLite", "", "timestamp", "text"},
    {"PostgreSQL", "PG", "timestamp", "text"},
    {"MySQL", "MYSQL", "datetime", "text"},
    {"InterBase", "FB", "timestamp", "varchar(2000)"},
};

void PrintTo(const TTargetKind& kind, std::ostream* os) { *os << kind.DBType; }

// Test-name suffix; each DBType is letters only, so it is a valid gtest name.
std::string KindName(const ::testing::TestParamInfo<TTargetKind>& info) { return info.param.DBType; }

bool RequireServices(const TTargetKind& kind) {
    // MONGO is checked first, then the kind's service; an empty name is skipped, so SQLite needs
    // only MONGO.
    for (const std::string& service : {std::string("MONGO"), std::string(kind.Service)}) {
        if (service.empty() || RequireService(service)) continue;
        // The info line is written only outside CI; either way a missing service returns false.
        if (!RunningUnderCI()) GTEST_LOG_(INFO) << "service " << service << " not started";
        return false;
    }
    return true;
}

// ---- TMongoSource ----

TMongoSource::TMongoSource() : Db("e2e"), Database(Db.Name) {}

void TMongoSource::Insert(const std::string& collection, const std::vector<std::string>& documents) {
    // Documents are pasted verbatim between commas, e.g. {"insert": "c", "documents":
    // [{..},{..}]}.
    std::string command = "{\"insert\": " + MongoJsonString(collection) + ", \"documents\": [";
    for (size_t i = 0; i < documents.size(); ++i) command += (i ? "," : "") + documents[i];
    RunMongo(*Db.Conn, command + "]}");
}

long long TMongoSource::Count(const std::string& collection) {
    auto q = RunMongo(*Db.Conn, "{\"count\": " + MongoJsonString(collection) + "}");
    // The count reply's "n" is read as text and parsed as a 64-bit integer.
    return StrToInt64(q->FieldByName("n").AsString());
}

void TMongoSource::Command(const std::string& command) { RunMongo(*Db.Conn, command); }

std::string TMongoSource::Recorded(const std::string& collection) {
    return RecordedMongoCommands(*Db.Conn, collection);
}

bool TMongoSource::IsTestServer() { return !Recorded("").empty(); }

namespace {

// The database the server's user is defined in: the URI's authSource, else "admin".
std::string AuthDatabaseOf(const TMongoServerSettings& s) {
    // The "&" prefix lets the key match at the start of Options too; at is then the index of
    // "authSource=" in Options itself, and 11 skips that text. With "w=1&authSource=db&x=2", at is
    // 4 and the result is "db".
    const size_t at = ("&" + s.Options).find("&authSource=");
    if (at == std::string::npos) return "admin";
    const std::string rest = s.Options.substr(at + 11);
    return rest.substr(0, rest.find('&'));
}

}  // namespace

std::string TMongoSource::Section() const {
    const TMongoServerSettings s = ParseTestMongoUri(ServiceVar("MONGO", "URI"));
    std::string host = s.Hosts, port = "27017";
    // A single host "h:27018" splits into host "h" and port "27018"; a comma list of hosts stays
    // whole with the default port.
    if (size_t colon = host.rfind(':'); colon != std::string::npos && host.find(',') == std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    // Session lines end with CR LF.
    std::string text = "[SourceDB]\r\nDBType=MongoDB\r\nConnectType=Options\r\nServer=" + host +
                       "\r\nPort=" + port + "\r\nDatabase=" + Database + "\r\n";
    // Credentials are written only when the URI has a user, with the password in clear text
    // (PasswordEncrypted=0).
    if (!s.Username.empty())
        text += "Username=" + s.Username + "\r\nAuthDatabase=" + AuthDatabaseOf(s) +
                "\r\nSavePassword=1\r\nPasswordEncrypted=0\r\nPassword=" + s.Password + "\r\n";
    return text;
}

// ---- TTarget ----

TTarget::TTarget(const TTargetKind& kind)
    : Kind(kind.DBType), TimestampType(kind.TimestampType), TextType(kind.TextType) {
    // Conn has to exist before Db, which is constructed on it; Schema is taken from Db afterwards.
    Conn = std::make_unique<TUniConnection>();
    Conn->LoginPrompt = false;
    Db = std::make_unique<TTestDatabase>(TKind{kind.DBType, kind.Service}, *Conn, "e2e");
    Schema = Db->Schema;
}

TTarget::~TTarget() = default;

std::string TTarget::Name(const std::string& name) const {
    return Kind == "InterBase" ? UpperCase(name) : name;
}

std::string TTarget::Qualified(const std::string& table) const {
    return Schema.empty() ? table : Schema + "." + table;
}

std::string TTarget::Quoted(const std::string& name) const {
    // The quote character inside the name is doubled: a"b becomes "a""b", and on MySQL a`b becomes
    // `a``b`.
    return Kind == "MySQL" ? "`" + ReplaceAll(name, "`", "``") + "`"
                           : "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TTarget::QuotedTable(const std::string& table) const {
    // The schema part is left unquoted.
    return (Schema.empty() ? std::string() : Schema + ".") + Quoted(table);
}

std::vector<std::string> TTarget::Tables() {
    std::string sql;
    if (Kind == "SQLite")
        sql = "select name from sqlite_master where type = 'table'";
    else if (Kind == "InterBase")
        sql = "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0";
    else
        sql = "select table_name from information_schema.tables where table_schema = '" + Schema + "'";
    std::vector<std::string> names;
    // Each row holds one column, the name; sorting makes the list independent of catalog order.
    for (const auto& row : Rows(sql)) names.push_back(row[0]);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TTarget::Columns(const std::string& table) {
    // The name as a string literal (MariaDB reads a backslash in one as an escape).
    std::string literal = ReplaceAll(table, "'", "''");
    if (Kind == "MySQL") literal = ReplaceAll(literal, "\\", "\\\\");
    literal = "'" + literal + "'";
    std::string sql;
    if (Kind == "SQLite")
        sql = "select name from pragma_table_info(" + literal + ")";
    else if (Kind == "InterBase")
        sql = "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = " + literal +
              " order by rdb$field_position";
    else
        sql = "select column_name from information_schema.columns where table_schema = '" + Schema +
              "' and table_name = " + literal + " order by ordinal_position";
    std::vector<std::string> names;
    for (const auto& row : Rows(sql)) names.push_back(row[0]);
    return names;
}

void TTarget::Exec(const std::string& sql) { Conn->ExecSQL(sql); }

TTextRows TTarget::Rows(const std::string& sql) {
    TUniQuery q(Conn.get());
    // With ParamCheck off the SQL text is not scanned for parameters, so literal colons pass
    // through.
    q.ParamCheck = false;
    q.SetSQL(sql);
    q.Open();
    TTextRows rows;
    while (!q.Eof()) {
        std::vector<std::string> row;
        for (size_t i = 0; i < q.FieldCount(); ++i) {
            const TField& f = q.Fields()[i];
            // Values are trimmed so padded CHAR columns compare equal to the source text.
            row.push_back(f.IsNull() ? std::string("<null>") : Trim(f.AsString()));
        }
        rows.push_back(std::move(row));
        q.Next();
    }
    q.Close();
    return rows;
}

std::string TTarget::Section() const {
    std::string text = "[TargetDB]\r\nDBType=" + Kind + "\r\n";
    // A SQLite target needs only its file; no server or credentials are written.
    if (Kind == "SQLite") return text + "Database=" + Conn->Database + "\r\n";
    // On MySQL the session's Database is the test's own schema, since there the schema is the
    // database.
    text += "Server=" + Conn->Server + "\r\nPort=" + IntToStr(static_cast<int64_t>(Conn->Port)) +
            "\r\nDatabase=" + (Kind == "MySQL" ? Schema : Conn->Database) + "\r\nUsername=" + Conn->Username +
            "\r\nSavePassword=1\r\nPasswordEncrypted=0\r\nPassword=" + Conn->Password + "\r\n";
    return text;
}

// ---- sessions and runs ----

std::string SessionText(const std::vector<std::pair<std::string, std::string>>& convert,
                        const TMongoSource& source, const TTarget& target) {
    std::string text = "[Convert]\r\n";
    for (const auto& [name, value] : convert) text += name + "=" + value + "\r\n";
    // A blank line separates the sections.
    return text + "\r\n" + source.Section() + "\r\n" + target.Section();
}

std::string QuorlixExe() { return QX_QUORLIX_EXE; }

TRunResult RunQuorlix(const std::string& sessionFile, const std::string& logFile,
                      const std::vector<std::string>& extra) {
    // session= and logfile= always come first, extra arguments after them.
    std::vector<std::string> args{"session=" + sessionFile, "logfile=" + logFile};
    args.insert(args.end(), extra.begin(), extra.end());
    TRunResult r;
    r.Status = RunProcess(QuorlixExe(), args, r.Output);
    // The log is read only after RunProcess returns.
    r.Log = ReadWholeFile(logFile);
    return r;
}

TRunResult RunSessionFile(const std::vector<std::pair<std::string, std::string>>& convert,
                          const TMongoSource& source, const TTarget& target, const std::string& name) {
    // The session file and its log both go into the target's temporary folder.
    const std::string file = target.Dir.File(name);
    WriteWholeFile(file, SessionText(convert, source, target));
    return RunQuorlix(file, target.Dir.File(name + ".log"));
}

TKeys SetToTablesKeys(const TTarget& target, const std::string& collections, const std::string& tableMaps) {
    // These keys are written in this order; ErrorsToAllow is fixed at 50.
    return {{"ConvertType", "MongoCollectionSetToTableSet"},
            {"SourceType", "MongoCollectionSet"},
            {"DestType", "TableSet"},
            {"SelectedItems", collections},
            {"UseComplexData", "0"},
            {"DestSchema", target.Schema},
            {"LoadType", "Append"},
            {"TableMaps", tableMaps},
            {"ErrorsToAllow", "50"}};
}

void TTargetRunTest::SetUp() {
    // The skip happens before Home, Mongo or Target exist, so a skipped test creates no database.
    if (!RequireServices(GetParam())) GTEST_SKIP();
    Home = std::make_unique<TTempConfigHome>();
    Mongo = std::make_unique<TMongoSource>();
    Target = std::make_unique<TTarget>(GetParam());
}

std::string RunSqlScript(TTarget& target, const std::string& file) {
    const std::string text = ReadWholeFile(file);
    size_t start = 0, end;
    // Statements are cut at ";" CR LF; text after the last terminator is read but never run. For
    // "a;\r\nb;\r\n", a and then b run.
    while ((end = text.find(";\r\n", start)) != std::string::npos) {
        target.Exec(text.substr(start, end - start));
        start = end + 3;
    }
    return text;
}

namespace {

// quorlix with these arguments, standard input from /dev/null, standard output and error into the
// files; the process's id.
pid_t SpawnQuorlix(const std::vector<std::string>& args, const std::string& out, const std::string& err,
                   char** envp) {
    const std::string exe = QuorlixExe();
    std::vector<std::string> argTexts{exe};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into argTexts, which must stay alive until posix_spawn has copied them.
    for (std::string& a : argTexts) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptors 0, 1 and 2 become /dev/null, out and err; out and err are
    // truncated first.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // exe is used as a path, not looked up on PATH; a failed start throws.
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + exe);
    return pid;
}

int ExitStatus(int status) {
    // A signal maps to 128 plus its number (SIGKILL gives 137); a status that is neither exit nor
    // signal gives -1.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TCallResult CallQuorlix(const std::vector<std::string>& args, const std::vector<std::string>& unset,
                        const std::vector<std::string>& set) {
    TTempDir dir;
    const std::string out = dir.File("out"), err = dir.File("err");
    std::vector<std::string> envTexts;
    // Every inherited entry is kept unless its name is in unset or is redefined by set; set's
    // entries are then appended. With set {"HOME=/x"}, the old HOME is dropped.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool dropped = std::find(unset.begin(), unset.end(), name) != unset.end() ||
                             std::any_of(set.begin(), set.end(), [&](const std::string& s) {
                                 return s.substr(0, s.find('=')) == name;
                             });
        if (!dropped) envTexts.push_back(entry);
    }
    envTexts.insert(envTexts.end(), set.begin(), set.end());
    std::vector<char*> envp;
    for (std::string& e : envTexts) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = SpawnQuorlix(args, out, err, envp.data());
    TCallResult r;
    int status = 0;
    // Polls every 10 ms for up to 60 s; on time-out the child is killed and reaped, and Status
    // stays -1.
    if (WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 60)) {
        r.Status = ExitStatus(status);
    } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    // Both files are read only after the child has been reaped.
    r.Out = ReadWholeFile(out);
    r.Err = ReadWholeFile(err);
    return r;
}

TQuorlixRun::TQuorlixRun(const std::string& sessionFile, const std::string& logFile,
                         const std::vector<std::string>& extra)
    : LogFile(logFile), ErrFile(logFile + ".err") {
    std::vector<std::string> args{"session=" + sessionFile, "logfile=" + logFile};
    args.insert(args.end(), extra.begin(), extra.end());
    // Standard output is discarded; the environment is inherited unchanged.
    Pid = SpawnQuorlix(args, "/dev/null", ErrFile, environ);
}

TQuorlixRun::~TQuorlixRun() {
    // A run already reaped by Wait or Ended has Pid -1 and is left alone.
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    int status = 0;
    ::waitpid(Pid, &status, 0);
}

void TQuorlixRun::Signal(int signal) {
    if (Pid > 0) ::kill(Pid, signal);
}

int TQuorlixRun::Wait() {
    if (Pid <= 0) return Status;
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(Pid, &status, 0) < 0 && errno == EINTR) {}
    // Setting Pid to -1 makes later Wait calls return the cached Status and turns the destructor
    // into a no-op.
    Pid = -1;
    return Status = ExitStatus(status);
}

bool TQuorlixRun::Ended() {
    if (Pid <= 0) return true;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (::waitpid(Pid, &status, WNOHANG) != Pid) return false;
    Pid = -1;
    Status = ExitStatus(status);
    return true;
}

// Empty until quorlix has created the log.
std::string TQuorlixRun::Log() const { return FileExists(LogFile) ? ReadWholeFile(LogFile) : std::string(); }

std::string TQuorlixRun::Errors() const {
    return FileExists(ErrFile) ? ReadWholeFile(ErrFile) : std::string();
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
    // The deadline uses the steady clock, and done is checked before the deadline, so it runs at
    // least once even with zero seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Matches do not overlap and an empty part counts 0: "aaaa" holds "aa" twice.
    for (size_t at = text.find(part); !part.empty() && at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++n;
    return n;
}

namespace {

bool LooksNumeric(const std::string& s, double& value) {
    if (s.empty()) return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    // The whole text must parse: "1e3" is numeric, "12abc" is not.
    return end && *end == '\0';
}

std::string Normal(const std::string& v) {
    double d = 0;
    // Numbers are reprinted by FloatToStr, so "1.50" and "1.5" give the same text.
    if (LooksNumeric(v, d)) return FloatToStr(d);
    // A date-time to the second; "T" between date and time like a blank.
    if (v.size() >= 19 && v[4] == '-' && v[7] == '-' && (v[10] == ' ' || v[10] == 'T')) {
        std::string s = v.substr(0, 19);
        s[10] = ' ';
        return s;
    }
    return v;
}

std::string RowText(const std::vector<std::string>& row) {
    std::string s;
    // Brackets around each value keep ["a","b"] apart from ["ab"].
    for (const std::string& v : row) s += "[" + Normal(v) + "]";
    return s;
}

}  // namespace

::testing::AssertionResult SameRows(const TTextRows& actual, const TTextRows& expected) {
    std::vector<std::string> a, e;
    for (const auto& r : actual) a.push_back(RowText(r));
    for (const auto& r : expected) e.push_back(RowText(r));
    // Sorted so that binary_search works; this makes the comparison ignore row order.
    std::sort(a.begin(), a.end());
    std::sort(e.begin(), e.end());
    std::string missing, extra;
    for (const std::string& r : e)
        if (!std::binary_search(a.begin(), a.end(), r)) missing += "\n  missing " + r;
    for (const std::string& r : a)
        if (!std::binary_search(e.begin(), e.end(), r)) extra += "\n  extra   " + r;
    // The size check also fails cases where the memberships agree but the counts differ, such as
    // actual [x,x] against expected [x].
    if (missing.empty() && extra.empty() && a.size() == e.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rows differ (" << a.size() << " vs " << e.size() << " expected)" << missing << extra;
}

}  // namespace quorlix::test
