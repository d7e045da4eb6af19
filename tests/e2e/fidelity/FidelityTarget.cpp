#include "FidelityTarget.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "OdbcTestDsn.h"
#include "QxFileReadBack.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/dbf/UDbfFile.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/USysUtils.h"

extern char** environ;

namespace quorlix::test::fidelity {

void PrintTo(const TTargetCase& c, std::ostream* os) { *os << c.Name; }

std::string TFidelityTarget::Name() const { return Kase.Name; }

namespace {

// The shortest text that reads back as the double ("-0", "nan", "inf", "1e-300").
std::string DoubleText(double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Runs a client with its standard output and error into output (its messages go to standard error);
// its exit status.
int RunClient(const std::string& program, const std::vector<std::string>& args, std::string& output) {
    TTempDir dir;
    const std::string file = dir.File("out");
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : texts) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        output = "cannot start " + program;
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    output = ReadWholeFile(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Substitute(const std::string& read, const std::string& column) {
    return ReplaceAll(read, "$", column);
}

// A target on an SQL server (SQLite, PostgreSQL, MariaDB, Firebird) or on one of them through its
// ODBC driver. The test's own connection (Conn) makes the tables and reads them back; it pins
// the settings its reading relies on, whatever the server's defaults.
class TSqlTarget : public TFidelityTarget {
public:
    TSqlTarget(const TTargetCase& c, const TTargetKind& native) : TFidelityTarget(c) {
        Native = std::make_unique<TTarget>(native);
        Kind = native.DBType;
        if (Kind == "PostgreSQL")
            for (const char* set :
                 {"set timezone to 'UTC'", "set datestyle to 'ISO, YMD'", "set extra_float_digits = 1",
                  "set standard_conforming_strings = on", "set intervalstyle = 'postgres'"})
                Native->Exec(set);
        if (Kind == "MySQL") {
            Native->Exec("set time_zone = '+00:00'");
            Native->Exec("set sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'");
            Native->Exec("set names utf8mb4");
        }
        User = Native->Conn->Username;
        Password = Native->Conn->Password;
    }
    ~TSqlTarget() override {
        try {
            if (!RoleToDrop.empty()) {
                Native->Exec("drop owned by " + RoleToDrop);
                Native->Exec("drop role " + RoleToDrop);
            }
            if (!MysqlUserToDrop.empty()) Native->Exec("drop user '" + MysqlUserToDrop + "'@'%'");
        } catch (...) {
            // Clean-up must not hide the test's own result.
        }
    }

    // The changed server settings, for the session's user alone, as a server configured so
    // gives them to every new session.
    void ChangeServerSettings() {
        const std::string name = UniqueName("fid");
        const std::string password = "Pw" + name;
        if (Kind == "PostgreSQL") {
            // A role's settings (ALTER ROLE ... SET) are what its sessions start with, as the
            // settings of postgresql.conf or ALTER DATABASE are: a server whose strings take
            // backslash escapes, which reads dates day first and whose time zone is UTC-3:30.
            Native->Exec("create role " + name + " login password '" + password + "'");
            RoleToDrop = name;
            Native->Exec("grant usage, create on schema " + Native->Schema + " to " + name);
            Native->Exec("alter default privileges in schema " + Native->Schema + " grant all on tables to " +
                         name);
            Native->Exec("alter role " + name + " set standard_conforming_strings = off");
            Native->Exec("alter role " + name + " set datestyle = 'SQL, DMY'");
            Native->Exec("alter role " + name + " set timezone = '<-03:30>+03:30'");
        } else {
            // MariaDB has no settings per user: init_connect runs at the start of every session of a
            // user without SUPER and sets these for the users of this test alone (a no-op for any
            // other), as a server whose my.cnf has sql_mode=NO_BACKSLASH_ESCAPES (not strict) and
            // default_time_zone=-03:30 starts them. It stays set: the other tests' users keep their
            // sessions as they were, and a concurrent run of this test sets the same text.
            Native->Exec("create user '" + name + "'@'%' identified by '" + password + "'");
            MysqlUserToDrop = name;
            Native->Exec("grant all on " + Native->Schema + ".* to '" + name + "'@'%'");
            Native->Exec("grant all on " + ServiceVar("MYSQL", "DATABASE") + ".* to '" + name + "'@'%'");
            Native->Exec(
                "set global init_connect = 'set session sql_mode = if(substring_index(user(), ''@'', 1) like "
                "''qx_fid_%'', ''NO_BACKSLASH_ESCAPES'', @@session.sql_mode), time_zone = "
                "if(substring_index(user(), ''@'', 1) like ''qx_fid_%'', ''-03:30'', @@session.time_zone)'");
        }
        User = name;
        Password = password;
    }

    std::string Qualified(const std::string& name) { return Native->Qualified(TableName(name)); }

    void CreateTable(const std::string& name, const TTable& table) override {
        std::string sql = "create table " + Qualified(name) + " (k integer " +
                          (Kind == "InterBase" ? "not null " : "") + "primary key";
        for (const TColumn& c : table.Columns)
            if (c.Missing.empty()) sql += ", " + c.Name + " " + c.Type;
        Native->Exec(sql + ")" + (table.Options.empty() ? "" : " " + table.Options));
    }

    void AddKeys(const std::string& name, const std::vector<int>& keys) override {
        if (Kind == "InterBase") {
            for (int k : keys)
                Native->Exec("insert into " + Qualified(name) + " (k) values (" + IntToStr(k) + ")");
            return;
        }
        std::string values;
        for (int k : keys) values += (values.empty() ? "(" : ", (") + IntToStr(k) + ")";
        Native->Exec("insert into " + Qualified(name) + " (k) values " + values);
    }

    void AddTexts(const std::string& name, const std::string& column,
                  const std::vector<std::pair<int, std::string>>& rows) override {
        for (const auto& [k, text] : rows)
            Native->Exec("insert into " + Qualified(name) + " (k, " + column + ") values (" + IntToStr(k) +
                         ", '" + text + "')");
    }

    // How the kind reads a column exactly, unless the column says otherwise.
    std::string DefaultRead() const {
        if (Kind == "SQLite") return "typeof($) || ' ' || quote($)";
        if (Kind == "PostgreSQL") return "$::text";
        if (Kind == "MySQL") return "cast($ as char)";
        return "cast($ as varchar(300))";
    }

    std::map<int, TReadRow> Read(const std::string& name, const TTable& table) override {
        std::string sql = "select k";
        std::vector<const TColumn*> columns;
        for (const TColumn& c : table.Columns) {
            if (!c.Missing.empty()) continue;
            columns.push_back(&c);
            sql += ", " + Substitute(c.Read.empty() ? DefaultRead() : c.Read, c.Name);
        }
        TUniQuery q(Native->Conn.get());
        q.ParamCheck = false;
        q.SetSQL(sql + " from " + Qualified(name));
        q.Open();
        std::map<int, TReadRow> rows;
        for (; !q.Eof(); q.Next()) {
            TReadRow row;
            size_t at = 1;
            for (const TColumn& c : table.Columns) {
                if (!c.Missing.empty()) {
                    row.push_back(std::nullopt);
                    continue;
                }
                const TField& f = q.Fields()[at++];
                if (f.IsNull())
                    row.push_back(std::nullopt);
                else if (c.Float && f.DataType() != ftString && f.DataType() != ftMemo &&
                         f.DataType() != ftWideMemo && f.DataType() != ftWideString)
                    row.push_back(DoubleText(f.AsFloat()));
                else if (f.DataType() == ftBlob || f.DataType() == ftBytes || f.DataType() == ftVarBytes)
                    row.push_back(Hex(f.AsBytes()));
                else
                    row.push_back(f.AsString());
            }
            const int k = static_cast<int>(q.Fields()[0].AsLargeInt());
            if (rows.count(k))
                ADD_FAILURE() << Name() << ": table " << name << " holds the key " << k << " twice";
            rows[k] = std::move(row);
        }
        q.Close();
        return rows;
    }

    std::string ServerLogon() const {
        return "Server=" + Native->Conn->Server +
               "\r\nPort=" + IntToStr(static_cast<int64_t>(Native->Conn->Port)) + "\r\nUsername=" + User +
               "\r\nSavePassword=1\r\nPasswordEncrypted=0\r\nPassword=" + Password + "\r\n";
    }

    std::string Section() override {
        if (Kind == "SQLite")
            return "[TargetDB]\r\nDBType=SQLite\r\nDatabase=" + Native->Conn->Database + "\r\n";
        if (Kind == "MySQL")
            return "[TargetDB]\r\nDBType=MySQL\r\nDatabase=" + Native->Schema + "\r\n" + ServerLogon();
        return "[TargetDB]\r\nDBType=" + Kind + "\r\nDatabase=" + Native->Conn->Database + "\r\n" +
               ServerLogon();
    }
    std::string DestSchema() override { return Native->Schema; }
    bool ScriptsUpsert() override { return Kind != "InterBase"; }  // its dialect writes no upsert statement
    bool NamesUpperCase() override { return Kind == "InterBase"; }

    int Replay(const std::string& file, std::string& output) override { return ReplayAs(Kind, file, output); }

    // The script replayed by the client of the kind (or of the server behind an ODBC driver), as the
    // session's user, with the client's defaults and going on after a failed statement, so that
    // every statement's rows are looked at.
    int ReplayAs(const std::string& kind, const std::string& file, std::string& output) {
        if (kind == "SQLite") return RunClient("sqlite3", {Native->Conn->Database, ".read " + file}, output);
        const std::string host = Native->Conn->Server,
                          port = IntToStr(static_cast<int64_t>(Native->Conn->Port));
        if (kind == "PostgreSQL") {
            const TScopedEnv pgPassword("PGPASSWORD", Password);
            return RunClient(
                "psql",
                {"-X", "-q", "-h", host, "-p", port, "-U", User, "-d", Native->Conn->Database, "-f", file},
                output);
        }
        if (kind == "MySQL") {
            const TScopedEnv mysqlPassword("MYSQL_PWD", Password);
            std::vector<std::string> args{"--force", "-h", host, "-P", port, "-u", User};
            if (!ReplayCharset().empty()) args.push_back("--default-character-set=" + ReplayCharset());
            args.insert(args.end(), {ReplayDatabase(), "-e", "source " + file});
            return RunClient("mariadb", args, output);
        }
        return RunClient("isql-fb",
                         {"-q", "-ch", "UTF8", "-u", User, "-p", Password,
                          host + "/" + port + ":" + Native->Conn->Database, "-i", file},
                         output);
    }
    virtual std::string ReplayDatabase() { return Native->Schema; }
    // The character set the client is told; empty: the script names its own.
    virtual std::string ReplayCharset() { return ""; }

    std::vector<TTable> Tables() override {
        std::vector<TTable> tables;
        if (Kind == "SQLite") tables = SqliteTables();
        if (Kind == "PostgreSQL") tables = PostgresTables();
        if (Kind == "MySQL") tables = MariadbTables();
        if (Kind == "InterBase") tables = FirebirdTables();
        MarkMissing(tables);
        return tables;
    }

protected:
    // PostgreSQL's citext is an extension, made once per database (in public, where every session
    // finds it) and left there; a server without it skips the column's cells, saying so.
    void MarkMissing(std::vector<TTable>& tables) {
        for (TTable& t : tables)
            for (TColumn& c : t.Columns)
                if (LowerCase(c.Type) == "citext" && !HasCitext())
                    c.Missing = "the server has no extension citext (" + CitextError + ")";
    }
    bool HasCitext() {
        if (CitextChecked) return CitextError.empty();
        CitextChecked = true;
        try {
            Native->Exec("create extension if not exists citext with schema public");
        } catch (const std::exception& e) {
            // Another test may have made it at the same time.
            CitextError = e.what();
        }
        if (!Native->Rows("select 1 from pg_extension where extname = 'citext'").empty()) CitextError.clear();
        return CitextError.empty();
    }

    std::unique_ptr<TTarget> Native;
    std::string Kind;  // the provider of Native
    std::string User, Password;
    std::string RoleToDrop, MysqlUserToDrop;
    bool CitextChecked = false;
    std::string CitextError;
};

// The data sources a user adds for the PostgreSQL and the MariaDB driver: nothing set but the
// server and its database, every option at the driver's default (the suite's qx_pg and qx_maria of
// OdbcTestDsn.h set some). Added once to the test process's odbc.ini, which the program's runs
// read as well.
const char* DefaultsDsn(bool postgres) {
    static const bool added = [] {
        const std::string file = OdbcTestConfig().File("odbc.ini");
        WriteWholeFile(
            file, ReadWholeFile(file) +
                      "\n[qx_fid_pg_defaults]\nDriver=QxPostgreSQL\nServername=" + ServiceVar("PG", "HOST") +
                      "\nPort=" + ServiceVar("PG", "PORT") + "\nDatabase=" + ServiceVar("PG", "DATABASE") +
                      "\n\n[qx_fid_maria_defaults]\nDriver=QxMariaDB\nServer=" + ServiceVar("MYSQL", "HOST") +
                      "\nPort=" + ServiceVar("MYSQL", "PORT") +
                      "\nDatabase=" + ServiceVar("MYSQL", "DATABASE") + "\n");
        return true;
    }();
    (void)added;
    return postgres ? "qx_fid_pg_defaults" : "qx_fid_maria_defaults";
}

// PostgreSQL or MariaDB through its ODBC driver with the driver's default settings (DefaultsDsn):
// the tables are made and read back through the server's own connection, in the test's own schema
// (PostgreSQL) or database (MariaDB), which the session names in DestSchema: the data source's own
// database is the services' one, as a user's data source names the database they work in while a
// session names the database of its table.
class TOdbcTarget : public TSqlTarget {
public:
    TOdbcTarget(const TTargetCase& c, const TTargetKind& native, bool postgres)
        : TSqlTarget(c, native), Dsn(DefaultsDsn(postgres)) {}
    // The client connects to the data source's database, as the session's user would; the
    // script's statements name the table's.
    std::string ReplayDatabase() override { return ServiceVar("MYSQL", "DATABASE"); }
    // A data source's script names no character set (its driver sets the session's and refuses
    // SET NAMES): the server's own client is told the script's, as isql-fb is for Firebird's.
    std::string ReplayCharset() override { return "utf8mb4"; }
    std::string Section() override {
        return "[TargetDB]\r\nDBType=ODBC\r\nServer=" + std::string(Dsn) + "\r\nUsername=" + User +
               "\r\nSavePassword=1\r\nPasswordEncrypted=0\r\nPassword=" + Password + "\r\n";
    }
    std::vector<TTable> Tables() override {
        std::vector<TTable> tables = Kind == "MySQL" ? OdbcMariadbTables() : OdbcPostgresTables();
        MarkMissing(tables);
        return tables;
    }
    bool ScriptsUpsert() override { return true; }
    bool NamesUpperCase() override { return false; }

private:
    const char* Dsn;
};

// A folder of DBF tables of one format, made as the user's own program makes them (their fields
// written as declared, the I, B, Y and T fields of Visual FoxPro too), read back by dbfread.
class TDbfTarget : public TFidelityTarget {
public:
    explicit TDbfTarget(const TTargetCase& c) : TFidelityTarget(c) {}

    const char* FormatOption() const {
        switch (Kase.Id) {
            case TTargetId::DbfIII: return "dfdBaseIII";
            case TTargetId::FoxPro2: return "dfFoxPro2";
            case TTargetId::VisualFoxPro: return "dfVisualFoxPro";
            default: return "dfdBaseVII";
        }
    }
    TDbfFormat Format() const { return DbfFormatFromOption(FormatOption()); }

    std::vector<TTable> Tables() override { return DbfTables(Kase.Id); }

    // "N(12,3)", "C(10)", "D": the field's type letter and sizes.
    static TDbfField FieldOf(const std::string& name, const std::string& type) {
        TDbfField f;
        f.Name = UpperCase(name);
        f.Type = type[0];
        const size_t open = type.find('(');
        if (open != std::string::npos) {
            const std::string sizes = type.substr(open + 1, type.find(')') - open - 1);
            const size_t comma = sizes.find(',');
            f.Length = std::stoi(sizes.substr(0, comma));
            if (comma != std::string::npos) f.Decimals = std::stoi(sizes.substr(comma + 1));
            return f;
        }
        switch (f.Type) {
            case 'D': f.Length = 8; break;
            case 'L': f.Length = 1; break;
            case 'M': f.Length = 10; break;
            case 'I': f.Length = 4; break;
            default: f.Length = 8;  // B, Y, T, @
        }
        return f;
    }

    void CreateTable(const std::string& name, const TTable& table) override {
        std::vector<TDbfField> fields{FieldOf("k", "N(10,0)")};
        for (const TColumn& c : table.Columns) fields.push_back(FieldOf(c.Name, c.Type));
        if (Format() == TDbfFormat::VisualFoxPro || Format() == TDbfFormat::FoxPro2)
            for (TDbfField& f : fields)
                if (f.Type == 'M') f.Length = Format() == TDbfFormat::VisualFoxPro ? 4 : 10;
        TDbfFile::Create(Dir.File(name + ".dbf"), Format(), DbfCodePageFromOption("dpDefault", 0, true),
                         fields);
    }

    void Connect(TUniConnection& conn) const {
        conn.ProviderName = "DBF";
        conn.Database = Dir.Path().string();
        conn.SpecificOptions.SetValue("DBFFormat", FormatOption());
        conn.SpecificOptions.SetValue("CodePage", "dpDefault");
        conn.Connect();
    }

    void AddKeys(const std::string& name, const std::vector<int>& keys) override {
        TUniConnection conn;
        Connect(conn);
        for (int k : keys) conn.ExecSQL("insert into " + name + " (k) values (" + IntToStr(k) + ")");
    }

    void AddTexts(const std::string& name, const std::string& column,
                  const std::vector<std::pair<int, std::string>>& rows) override {
        TUniConnection conn;
        Connect(conn);
        for (const auto& [k, text] : rows)
            conn.ExecSQL("insert into " + name + " (k, " + column + ") values (" + IntToStr(k) + ", '" +
                         text + "')");
    }

    // dbfread's values as "<kind>:<value>" (i an integer, f a float, s a text, b a Boolean, d a
    // date, t a date-time), nullopt for None.
    std::map<int, TReadRow> Read(const std::string& name, const TTable& table) override {
        if (Format() == TDbfFormat::dBaseVII) return ReadByProvider(name, table);
        const TJson read = ReadBack("dbf", Dir.File(name + ".dbf"), "utf-8");
        std::map<int, TReadRow> rows;
        if (!read.is_object()) return rows;
        for (const auto& record : read["records"]) {
            TReadRow row;
            for (size_t i = 1; i <= table.Columns.size() && i < record.size(); ++i) {
                const auto& value = record[i];
                if (value.is_null()) {
                    row.push_back(std::nullopt);
                    continue;
                }
                const std::string kind = value[0].get<std::string>();
                row.push_back(kind + ":" +
                              (value[1].is_boolean() ? std::string(value[1].get<bool>() ? "true" : "false")
                                                     : value[1].get<std::string>()));
            }
            if (record.empty() || record[0].is_null()) continue;
            const int k = std::stoi(record[0][1].get<std::string>());
            if (rows.count(k))
                ADD_FAILURE() << Name() << ": table " << name << " holds the key " << k << " twice";
            rows[k] = std::move(row);
        }
        return rows;
    }

    // dBase VII's field descriptors are not dbfread's: its tables are read by the test's own
    // connection, each value in the form dbfread gives it (a blank text field as the empty text).
    std::map<int, TReadRow> ReadByProvider(const std::string& name, const TTable& table) {
        TUniConnection conn;
        Connect(conn);
        TUniQuery q(&conn);
        q.SetSQL("select * from " + name);
        q.Open();
        std::map<int, TReadRow> rows;
        for (; !q.Eof(); q.Next()) {
            TReadRow row;
            for (size_t i = 1; i <= table.Columns.size() && i < q.FieldCount(); ++i) {
                const TField& f = q.Fields()[i];
                const TFieldType type = f.DataType();
                if (f.IsNull())
                    row.push_back(type == ftString ? std::optional<std::string>("s:") : std::nullopt);
                else if (type == ftString || type == ftMemo || type == ftWideMemo || type == ftWideString)
                    row.push_back("s:" + (type == ftString ? TrimRight(f.AsString()) : f.AsString()));
                else if (type == ftFloat || type == ftCurrency)
                    row.push_back("f:" + DoubleText(f.AsFloat()));
                else if (type == ftBoolean)
                    row.push_back(std::string("b:") + (f.AsBoolean() ? "true" : "false"));
                else if (type == ftDate)
                    row.push_back("d:" + FormatDateTime("yyyy-mm-dd", f.AsDateTime()));
                else if (type == ftDateTime)
                    row.push_back("t:" + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", f.AsDateTime()) + "000");
                else
                    row.push_back("i:" + f.AsString());
            }
            const int k = static_cast<int>(q.Fields()[0].AsLargeInt());
            if (rows.count(k))
                ADD_FAILURE() << Name() << ": table " << name << " holds the key " << k << " twice";
            rows[k] = std::move(row);
        }
        return rows;
    }

    std::string Section() override {
        return "[TargetDB]\r\nDBType=DBF\r\nDatabase=" + Dir.Path().string() +
               "\r\nDBFFormat=" + FormatOption() + "\r\nCodePage=dpDefault\r\nUseUnicode=1\r\n";
    }
    bool WritesScripts() override { return false; }  // no client of its own replays one
    int Replay(const std::string&, std::string&) override { return -1; }

private:
    TTempDir Dir;
};

}  // namespace

std::unique_ptr<TFidelityTarget> TFidelityTarget::Make(const TTargetCase& c, std::string& missing) {
    auto services = [&](std::initializer_list<const char*> names) {
        for (const char* s : names)
            if (!HasService(s)) {
                missing = std::string("service ") + s + " not started";
                return false;
            }
        return true;
    };
    switch (c.Id) {
        case TTargetId::Sqlite:
            if (!services({"MONGO"})) return nullptr;
            return std::make_unique<TSqlTarget>(c, kTargetKinds[0]);
        case TTargetId::Postgres:
        case TTargetId::Mariadb: {
            const bool pg = c.Id == TTargetId::Postgres;
            if (!services({"MONGO", pg ? "PG" : "MYSQL"})) return nullptr;
            auto t = std::make_unique<TSqlTarget>(c, kTargetKinds[pg ? 1 : 2]);
            if (c.Changed) t->ChangeServerSettings();
            return t;
        }
        case TTargetId::Firebird:
            if (!services({"MONGO", "FB"})) return nullptr;
            return std::make_unique<TSqlTarget>(c, kTargetKinds[3]);
        case TTargetId::OdbcPostgres:
        case TTargetId::OdbcMariadb: {
            const bool pg = c.Id == TTargetId::OdbcPostgres;
            if (!services({"MONGO", pg ? "PG" : "MYSQL"})) return nullptr;
            auto t = std::make_unique<TOdbcTarget>(c, kTargetKinds[pg ? 1 : 2], pg);
            if (c.Changed) t->ChangeServerSettings();
            return t;
        }
        default:
            if (!services({"MONGO"})) return nullptr;
            return std::make_unique<TDbfTarget>(c);
    }
}

}  // namespace quorlix::test::fidelity
