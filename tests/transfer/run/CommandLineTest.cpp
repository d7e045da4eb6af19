// The command line's own decisions without any server: which logon is tried, the messages of the
// run log, and that a run that could not happen answers false; batch files and the save dialog's
// file-name rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "QxTestEnv.h"
#include "app/UAppConfig.h"
#include "app/USystemUtils.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UDB2DBLogonOption.h"
#include "db/logon/UInterbaseDBLogonOption.h"
#include "db/logon/ULogonOption.h"
#include "db/logon/UMongoLogonOption.h"
#include "db/logon/UMysqlDBLogonOption.h"
#include "db/logon/UOracleDBLogonOption.h"
#include "db/logon/UPostgresDBLogonOption.h"
#include "platform/rtl/UEnvironment.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/session/UCmdLineProcessor.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"
#include "transfer/session/USessionManager.h"

namespace quorlix::test {
namespace {

// Each test gets a temporary configuration home and a temporary folder. Dir is declared before
// Log, so Dir already exists when Log's initializer takes a path inside it. The factories are
// members so they outlive each processor that Run builds.
class CommandLine : public ::testing::Test {
protected:
    // Runs the processor with the parameters; the run log's text.
    std::string Run(std::vector<std::string> params, bool* result = nullptr) {
        // A new processor for each call, so nothing from an earlier Process call is reused between
        // runs.
        TQuorlixCmdLineProcessor p;
        p.SetMongoObjectFactory(&Mongo);
        p.SetDBObjectFactory(&Proxy);
        p.SetDBConvertObjectFactory(&Convert);
        p.SetSessionObjectFactory(&Sessions);
        // Process's result goes out only through the optional pointer. The caller always gets back
        // the text of the log file named by LOGFILE.
        const bool ok = p.Process(params);
        if (result) *result = ok;
        return ReadWholeFile(Log);
    }

    TTempConfigHome Home;
    TTempDir Dir;
    std::string Log = Dir.File("run.log");
    TMongoObjectFactory Mongo;
    TMultipleProxyDBObjectFactory Proxy;
    TDBConvertObjectFactory Convert;
    TQuorlixSessionObjectFactory Sessions;
};

// With no parameters at all, Process returns false and never creates a Logger.
TEST_F(CommandLine, WithoutParametersNothingHappens) {
    TQuorlixCmdLineProcessor p;
    EXPECT_FALSE(p.Process({}));
    EXPECT_EQ(p.Logger, nullptr);
}

TEST_F(CommandLine, MissingSessionFileIsReported) {
    bool ok = true;
    const std::string missing = Dir.File("nothing.uld");
    // The names are upper case here and lower case in the next test, so both spellings reach the
    // processor. The session path names a file that was never written.
    const std::string log = Run({"SESSION=" + missing, "LOGFILE=" + Log}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(log.find("session file: " + missing + " not exists."), std::string::npos) << log;
}

TEST_F(CommandLine, SessionWithoutLogonsIsNotRun) {
    const std::string session = Dir.File("s.uld");
    // The session has only a [Convert] section: no [SourceDB] or [TargetDB] section and no logon
    // parameters. The run must stop at the source logon, before any "Converting...".
    WriteWholeFile(session, "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");
    bool ok = true;
    const std::string log = Run({"session=" + session, "logfile=" + Log}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(log.find("Can not logon Source DB, no cmd params, no ini values."), std::string::npos) << log;
    EXPECT_EQ(log.find("Converting..."), std::string::npos);
}

TEST_F(CommandLine, UnknownTargetTypeIsNamed) {
    const std::string session = Dir.File("s.uld");
    WriteWholeFile(session,
                   "[Convert]\r\nConvertType=MongoCollectionToTable\r\n[TargetDB]\r\nDBType=Paradox\r\n");
    bool ok = true;
    // The source logon is skipped: only the target is configured.
    TQuorlixCmdLineProcessor p;
    // Only the DB and session factories are set here, unlike Run, which sets all four.
    p.SetDBObjectFactory(&Proxy);
    p.SetSessionObjectFactory(&Sessions);
    ok = p.Process({"session=" + session, "logfile=" + Log});
    EXPECT_FALSE(ok);
    const std::string log = ReadWholeFile(Log);
    // The log must quote the DBType value it could not handle.
    EXPECT_NE(log.find("\"Paradox\""), std::string::npos) << log;
}

TEST_F(CommandLine, LogonParametersAreRecognisedAndNeverLogged) {
    TQuorlixCmdLineProcessor p;
    // HasLogonParams looks at Params directly. A lower-case mongo_ name and an upper-case
    // POSTGRES_ name both count, while session= does not.
    p.Params.Add("mongo_server=localhost");
    EXPECT_TRUE(p.HasLogonParams());
    p.Params.Clear();
    p.Params.Add("POSTGRES_DATABASE=x");
    EXPECT_TRUE(p.HasLogonParams());
    p.Params.Clear();
    p.Params.Add("session=a.uld");
    EXPECT_FALSE(p.HasLogonParams());

    // The run's result is not checked here. Whatever happens, the password value must never appear
    // in the log.
    const std::string log =
        Run({"logfile=" + Log, "mongo_server=127.0.0.1", "mongo_port=1", "mongo_password=s3cret"});
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
}

TEST_F(CommandLine, WithoutLogFileNoLogIsWritten) {
    bool ok = true;
    // Without a logfile= parameter nothing is written at the fixture's log path, even though the
    // run fails.
    Run({"session=" + Dir.File("none.uld")}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(FileExists(Log));
}

// Every logon parameter the user reference lists is one the command line takes (the list comes
// from what the logon options read), and so are session and logfile; other names, a word without
// "=" and a name given twice in any letter case are refused.
TEST(CommandLineParameters, TheReferenceListsOnlyNamesTheLogonsRead) {
    // The reference table starts at its header line and ends at the first blank line. If no blank
    // line follows, npos makes substr take the rest of the document.
    const std::string doc = ReadWholeFile(std::string(QX_SOURCE_DIR) + "/docs/session-file.md");
    const size_t from = doc.find("| logon | parameters |");
    ASSERT_NE(from, std::string::npos);
    const std::string table = doc.substr(from, doc.find("\n\n", from) - from);
    TQuorlixCmdLineProcessor p;
    std::vector<std::string> listed;
    // Backticks come in pairs. Setting at to the closing one makes the next find start after it,
    // so a closing backtick is never read as an opening one.
    for (size_t at = table.find('`'); at != std::string::npos; at = table.find('`', at + 1)) {
        const size_t end = table.find('`', at + 1);
        std::string name = table.substr(at + 1, end - at - 1);
        name = name.substr(0, name.find('='));  // `mongo_connect_type=URI`
        listed.push_back(name);
        at = end;
    }
    // More than 50 names guards against a parse that found almost nothing, which would make the
    // loop below pass trivially.
    EXPECT_GT(listed.size(), 50u);
    // An empty result from FindParamFault means the whole list is accepted. Here each listed name
    // is tried on its own with a dummy value.
    for (const std::string& name : listed) EXPECT_EQ(p.FindParamFault({name + "=x"}), "") << name;
    // Names are matched without regard to letter case, for session, logfile and logon names alike.
    EXPECT_EQ(p.FindParamFault({"SESSION=a.uld", "LogFile=a.log", "Mongo_Server=h"}), "");

    struct TCase {
        std::vector<std::string> Params;
        const char* Words;
    };
    // Each refused list, with the opening words of its message. A misspelt name gets the list of
    // accepted names, starting with session and logfile. A name repeated in another case is
    // reported with its second spelling, "Session". A bare word with no "=" is named as no
    // parameter.
    const TCase refused[] = {
        {{"logfle=run.log"}, "Unknown parameter \"logfle\": the parameters are session, logfile, "},
        {{"postgres_pasword=secret"}, "Unknown parameter \"postgres_pasword\""},
        {{"session=a.uld", "Session=b.uld"}, "The parameter \"Session\" is given twice"},
        {{"a.uld"}, "\"a.uld\" is not a parameter"},
    };
    for (const TCase& c : refused) {
        const std::string fault = p.FindParamFault(c.Params);
        EXPECT_NE(fault.find(c.Words), std::string::npos) << fault;
        // The misspelt password name carries the value "secret". The message may name the
        // parameter but must not repeat its value.
        EXPECT_EQ(fault.find("secret"), std::string::npos) << fault;  // values are never quoted back
    }
}

// ---- batch files ----

TEST(BatchFileTest, ScriptQuotesEveryValueForTheShell) {
    // The expected script changes to the program's own folder, or exits with 1 if it cannot. It
    // then runs the program by a relative name. Each value is single-quoted, so "$(...)" stays
    // literal, and an embedded quote becomes '\'' (close, escaped quote, reopen).
    TBatchOptions o;
    o.SessionFile = "/data/it's here/a b.uld";
    o.LogFile = "/data/$(rm -rf x)/a.log";
    EXPECT_EQ(o.GetBatchText("/opt/quorlix/bin/quorlix"),
              "#!/bin/sh\n"
              "cd '/opt/quorlix/bin/' || exit 1\n"
              "exec './quorlix' session='/data/it'\\''s here/a b.uld' logfile='/data/$(rm -rf x)/a.log'\n");
    EXPECT_EQ(ShellQuote("a'b"), "'a'\\''b'");
}

// Validate must pass before WriteBatchFile. The script must carry the owner's execute bit and
// begin with the shebang line; rfind(…, 0) == 0 is a starts-with test.
TEST(BatchFileTest, ScriptIsWrittenExecutable) {
    TTempDir dir;
    TBatchOptions o;
    o.SessionFile = dir.File("a.uld");
    o.LogFile = dir.File("a.log");
    o.BatchFile = dir.File("a.sh");
    ASSERT_TRUE(o.Validate());
    o.WriteBatchFile();
    struct stat st {};
    ASSERT_EQ(::stat(o.BatchFile.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(ReadWholeFile(o.BatchFile).rfind("#!/bin/sh\n", 0), 0u);
}

// Validate checks the session, log and batch names in that order and reports only the first one
// missing.
TEST(BatchFileTest, MissingNamesAreNamed) {
    TBatchOptions o;
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ErrorMessage, "Please enter session file name.");
    o.SessionFile = "a.uld";
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ErrorMessage, "Please enter log file name.");
    o.LogFile = "a.log";
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ErrorMessage, "Please enter batch file name.");
}

// A logon whose kind and validity the test sets directly. Validate fills ValidateMessage only when
// Valid is false, and it writes no command-line parameters.
class TPlainLogonOption : public TLogonOption {
public:
    std::string Type = "PostgreSQL";
    bool Valid = true;
    std::string GetStoreName() const override { return "Test"; }
    bool Validate() override {
        if (!Valid) ValidateMessage = "Please enter server.";
        return Valid;
    }
    std::string GetDBTypeName() const override { return Type; }
    void LoadFromParams(const TStringList&) override {}
    std::string ToCmdLineParams() const override { return ""; }
};

// Only the source holds a password. So the warning names the source side and its kind MongoDB, and
// it ends with a question.
TEST(BatchFileTest, UnsavedPasswordsAreWarnedAboutAndInvalidLogonsRefused) {
    TPlainLogonOption source, target;
    source.Type = "MongoDB";
    source.Password = "x";
    TLogonBatchOptions o;
    o.SourceLogonOption = &source;
    o.TargetLogonOption = &target;
    EXPECT_EQ(
        o.GetWarningText(),
        "Did not save password (\"Save Password\" in logon dialog) for source MongoDB, maybe cannot connect "
        "to MongoDB via command line.\r\nContinue?");
    source.SavePassword = true;
    EXPECT_EQ(o.GetWarningText(), "");
    // With all three names set, the only fault left is the target's own. Its message is prefixed
    // with "Target logon (" and the logon's kind.
    target.Valid = false;
    o.SessionFile = o.LogFile = o.BatchFile = "x";
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ErrorMessage, "Target logon (PostgreSQL): Please enter server.");
}

// A server kind's logon that used no password; the field named by emptied is left empty.
template <class T>
std::unique_ptr<TLogonOption> ServerLogon(const std::string& emptied = std::string()) {
    // Every logon gets Port "1" and no password. ServerLogon<TPostgresDBLogonOption>("Server")
    // gives user "u", an empty server and database "d".
    auto o = std::make_unique<T>();
    o->Username = emptied == "Username" ? "" : "u";
    o->Server = emptied == "Server" ? "" : "h";
    o->Port = "1";
    o->Database = emptied == "Database" ? "" : "d";
    return o;
}

// A DB2 logon gets only a username and a database, with no server or port, and the cases expect it
// to pass when complete.
std::unique_ptr<TLogonOption> DB2Logon(const std::string& emptied = std::string()) {
    auto o = std::make_unique<TDB2DBLogonOption>();
    o->Username = emptied == "Username" ? "" : "u";
    o->Database = "d";
    return o;
}

// A logon without a password (a server that trusts the user) gets its batch file without being
// asked for one; a logon that lacks anything else is refused with a message naming its side.
TEST(BatchFileTest, LogonsWithoutPasswordPassAndRefusalsNameTheirSide) {
    // The target comes from a factory, so that each case builds a fresh logon of its own kind.
    struct TCase {
        std::function<std::unique_ptr<TLogonOption>()> Target;
        bool SourceServer;                // false: the source logon lacks its server
        const char* Error;                // empty: passes
        const char* SourceUri = nullptr;  // set: the source logon is this connection string
    };
    const TCase cases[] = {
        {[] { return ServerLogon<TPostgresDBLogonOption>(); }, true, ""},
        {[] { return ServerLogon<TMysqlDBLogonOption>(); }, true, ""},
        {[] { return ServerLogon<TInterbaseDBLogonOption>(); }, true, ""},
        {[] { return ServerLogon<TOracleDBLogonOption>(); }, true, ""},
        {[] { return DB2Logon(); }, true, ""},
        {[] { return ServerLogon<TPostgresDBLogonOption>("Server"); }, true,
         "Target logon (PostgreSQL): Please enter Server (hostname or ip)."},
        {[] { return ServerLogon<TMysqlDBLogonOption>("Username"); }, true,
         "Target logon (MySQL): Please enter Username."},
        {[] { return ServerLogon<TOracleDBLogonOption>("Database"); }, true,
         "Target logon (Oracle): Please enter Database."},
        {[] { return DB2Logon("Username"); }, true, "Target logon (DB2): Please enter Username."},
        {[] { return ServerLogon<TPostgresDBLogonOption>(); }, false,
         "Source logon (MongoDB): Please choose Server."},
        // A Firebird logon without a database, and a connection string without one, would not run.
        {[] { return ServerLogon<TInterbaseDBLogonOption>("Database"); }, true,
         "Target logon (InterBase): Please enter Database."},
        {[] { return ServerLogon<TPostgresDBLogonOption>(); }, true,
         "Source logon (MongoDB): The URI names no database: write the database after the server, as in "
         "mongodb://host:port/database.",
         "mongodb://localhost:27017/"},
        {[] { return ServerLogon<TPostgresDBLogonOption>(); }, true, "", "mongodb://localhost:27017/db"},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TLogonOption> target = c.Target();
        TMongoLogonOption source;
        // The source is always a Mongo logon. Clearing its server is the one way the source is
        // made to fail.
        source.Server = c.SourceServer ? "localhost" : "";
        source.Database = "db";
        // The URI case still sets Database "db". The refusal of a URI that ends in "/" shows that
        // the connection string's own database is what counts.
        if (c.SourceUri) {
            source.ConnectType = "URI";
            source.URI = c.SourceUri;
        }
        TLogonBatchOptions o;
        o.SourceLogonOption = &source;
        o.TargetLogonOption = target.get();
        o.SessionFile = o.LogFile = o.BatchFile = "x";
        const bool valid = o.Validate();
        // On success the error string must be empty, so one comparison covers both outcomes.
        EXPECT_EQ(valid ? std::string() : o.ErrorMessage, c.Error) << target->GetDBTypeName();
        // None of these logons holds a password, so none is warned about as unsaved.
        EXPECT_EQ(o.GetWarningText(), "") << target->GetDBTypeName();  // no password used: none to save
    }
}

// The dialog's logic with scripted answers.
class TScriptedBatchDlg : public TBatchFileCreateDlg {
public:
    using TBatchFileCreateDlg::TBatchFileCreateDlg;
    bool Answer = true;
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    bool Closed = false;
    bool Execute() override { return Created; }

protected:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool AskYesNo(const std::string& text, const std::string&) override {
        Questions.push_back(text);
        return Answer;
    }
    void ShowTextFile(const std::string&) override {}
    void CloseDialog() override { Closed = true; }
};

TEST(BatchFileTest, DialogNamesTheFilesAfterTheSession) {
    TScriptedBatchDlg dlg(std::make_unique<TBatchOptions>());
    dlg.SetSessionFile("/s/x.uld.d/a.uld");
    EXPECT_EQ(dlg.LogFileName, "/s/x.uld.d/a.log");
    EXPECT_EQ(dlg.BatchFileName, "/s/x.uld.d/a.sh");
    EXPECT_EQ(dlg.SessionFilter, "Session File (*.uld)|*.uld");
    // The option is kept in lower case, and it turns the session label into "Task File".
    dlg.SetOption("TASK");
    EXPECT_EQ(dlg.SessionFileLabel, "Task File");
    EXPECT_EQ(dlg.Options().Option, "task");
}

// The source's password is set but not saved, so OK raises the warning. Answering No must mark the
// dialog declined and leave no script behind.
TEST(BatchFileTest, DeclinedWarningWritesNothing) {
    TTempDir dir;
    TPlainLogonOption source;
    source.Password = "x";
    auto options = std::make_unique<TLogonBatchOptions>();
    options->SourceLogonOption = &source;
    TScriptedBatchDlg dlg(std::move(options));
    dlg.SetSessionFile(dir.File("a.uld"));
    dlg.Answer = false;
    dlg.OKClick();
    EXPECT_TRUE(dlg.Declined);
    EXPECT_FALSE(dlg.Created);
    EXPECT_FALSE(FileExists(dir.File("a.sh")));
}

// A session whose "TargetDB" was written for another kind than the target logged on: the batch
// file would replace that logon, so the dialog asks first, naming both kinds; No writes nothing.
// A session made for the kind logged on, or with no logon in it yet, is not asked about.
TEST(BatchFileTest, ASessionMadeForAnotherKindIsAskedAboutBeforeItsLogonIsReplaced) {
    TTempConfigHome home;
    TTempDir dir;
    struct TCase {
        // Each case runs with the target logged on as InterBase.
        const char* Made;  // "TargetDB" "DBType" of the file; empty: no section
        bool Answer;
        bool Asked;
        const char* TargetAfter;  // "DBType" in the file afterwards
    };
    // MySQL answered No is asked and left MySQL. MySQL answered Yes is asked and rewritten to
    // InterBase. An InterBase session, or one with no [TargetDB], is not asked and ends up
    // InterBase.
    for (const TCase& c :
         {TCase{"MySQL", false, true, "MySQL"}, TCase{"MySQL", true, true, "InterBase"},
          TCase{"InterBase", true, false, "InterBase"}, TCase{"", true, false, "InterBase"}}) {
        const std::string session = dir.File("a.uld");
        std::string text = "[Convert]\r\nConvertType=MongoCollectionToTable\r\n";
        if (*c.Made) text += std::string("[TargetDB]\r\nDBType=") + c.Made + "\r\nServer=made\r\n";
        // Every case rewrites the same session and removes the previous case's script, so each
        // case starts from its own file only.
        WriteFileBytes(session, text, 0600);
        std::filesystem::remove(dir.File("a.sh"));
        std::unique_ptr<TLogonOption> target = ServerLogon<TInterbaseDBLogonOption>();
        auto options = std::make_unique<TLogonBatchOptions>();
        options->TargetLogonOption = target.get();
        // ProgramFile names a program that exists, so the script's paths can be built.
        options->ProgramFile = "/bin/true";
        TScriptedBatchDlg dlg(std::move(options));
        dlg.SetSessionFile(session);
        dlg.Answer = c.Answer;
        dlg.OKClick();
        const std::string label = std::string(c.Made) + (c.Answer ? " yes" : " no");
        if (c.Asked) {
            ASSERT_EQ(dlg.Questions.size(), 1u) << label;
            EXPECT_EQ(dlg.Questions[0],
                      "The session \"" + session +
                          "\" was made for a target of kind MySQL, but the target logged on "
                          "is InterBase: its batch file would run it on InterBase and the "
                          "session's MySQL logon would be replaced. To keep it, answer No "
                          "and log on to MySQL first.\r\nContinue?");
        } else {
            EXPECT_TRUE(dlg.Questions.empty()) << label << ": " << dlg.Questions.front();
        }
        EXPECT_EQ(dlg.Created, c.Answer) << label;
        EXPECT_EQ(FileExists(dir.File("a.sh")), c.Answer) << label;
        EXPECT_EQ(ReadIniString(session, "TargetDB", "DBType", ""), c.TargetAfter) << label;
        // SessionTargetDBType must agree with the raw INI value. For a file that does not exist it
        // gives an empty string.
        EXPECT_EQ(SessionTargetDBType(session), c.TargetAfter) << label;
    }
    EXPECT_EQ(SessionTargetDBType(dir.File("missing.uld")), "");
}

// The session file that receives a saved password is the owner's before the password is in it,
// also when it was already there, readable by others.
TEST(BatchFileTest, SessionFileIsTheOwnersBeforeItHoldsAPassword) {
    TTempConfigHome home;
    TTempDir dir;
    const std::string session = dir.File("a.uld");
    // The chmod sets 0644 exactly, whatever the process umask did to the created file, so the file
    // starts out readable by others.
    WriteFileBytes(session, "[Convert]\r\n", 0644);
    ::chmod(session.c_str(), 0644);
    // The file's rights at the moment the logon (with its password) is written into it.
    class TWatchedLogonOption : public TPlainLogonOption {
    public:
        // Records the permission bits before calling the base SaveToIni, that is, the mode the
        // file has just before the password goes in.
        unsigned ModeWhenSaved = 0;
        void SaveToIni(const std::string& fileName, const std::string& section) override {
            struct stat st {};
            if (::stat(fileName.c_str(), &st) == 0) ModeWhenSaved = st.st_mode & 0777;
            TPlainLogonOption::SaveToIni(fileName, section);
        }
    } source;
    source.Password = "secret";
    source.SavePassword = true;
    TLogonBatchOptions o;
    o.SourceLogonOption = &source;
    o.SessionFile = session;
    o.LogFile = dir.File("a.log");
    o.BatchFile = dir.File("a.sh");
    o.WriteBatchFile();
    struct stat st {};
    ASSERT_EQ(::stat(session.c_str(), &st), 0);
    // The file must end up 0600 and must already have been 0600 when the logon was saved. The
    // [SourceDB] check shows that the save really happened.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(source.ModeWhenSaved, 0600u);
    EXPECT_NE(ReadFileBytes(session).find("[SourceDB]"), std::string::npos);
}

TEST(BatchFileTest, SchedulerThatIsNotInstalledFailsClearly) {
    TTempDir dir;
    // PATH is set to an empty folder, so the scheduling program cannot be found.
    TScopedEnv path("PATH", dir.Path().string());
    TScriptedBatchDlg dlg(std::make_unique<TBatchOptions>());
    dlg.SetSessionFile(dir.File("a.uld"));
    dlg.ScheduleTaskClick();
    EXPECT_FALSE(dlg.Created);
    ASSERT_EQ(dlg.Messages.size(), 1u);
    EXPECT_NE(dlg.Messages[0].find("Cannot start the scheduling program Tempravo"), std::string::npos);
    // The script is still written before the scheduler fails, yet the dialog does not count as
    // created, and it shows exactly one message.
    EXPECT_TRUE(FileExists(dir.File("a.sh")));
}

// ---- saving ----

TEST(SessionSaveTest, BareNamesGoToTheConfigurationFolder) {
    TTempConfigHome home;
    std::string name = "my orders", message;
    // A bare name has its space turned into an underscore and gets the extension. It is placed in
    // the configuration folder, and the file is created there.
    ASSERT_TRUE(TSessionSaveDlgBase::CompleteSessionFileName(name, "uld", message)) << message;
    EXPECT_EQ(name, home.ConfigPath() + "my_orders.uld");
    EXPECT_TRUE(FileExists(name));
    // A name of blanks counts as no name. A path under /proc cannot be created, and the message
    // quotes that path.
    name = "  ";
    EXPECT_FALSE(TSessionSaveDlgBase::CompleteSessionFileName(name, "uld", message));
    EXPECT_EQ(message, "Please choose/enter Session file.");
    name = "/proc/none/x.uld";
    EXPECT_FALSE(TSessionSaveDlgBase::CompleteSessionFileName(name, "uld", message));
    EXPECT_EQ(message.rfind("Can not create Session file \"/proc/none/x.uld\": ", 0), 0u) << message;
}

// The session pickers start where sessions are saved: the configuration folder, then the folder
// of the last session opened or saved through a dialog while it exists.
TEST(SessionSaveTest, SessionPickersStartInTheFolderOfTheLastSession) {
    TTempConfigHome home;
    TTempDir dir;
    // With no folder remembered, the start folder is the configuration path.
    EXPECT_EQ(GetSessionFolder(), home.ConfigPath());
    ForceDirectories(dir.File("kept"));
    RememberSessionFolder(dir.File("kept/orders.uld"));
    // A remembered folder is given back with a trailing slash. A dialog built afterwards starts
    // its session picker there, while the log picker starts in the documents folder.
    EXPECT_EQ(GetSessionFolder(), dir.File("kept") + "/");
    TScriptedBatchDlg dlg(std::make_unique<TBatchOptions>());
    EXPECT_EQ(dlg.SessionInitialDir, dir.File("kept") + "/");
    EXPECT_EQ(dlg.LogInitialDir, GetDocumentsPath());
    // Once the remembered folder is deleted, the start folder falls back to the configuration
    // path.
    std::filesystem::remove_all(dir.File("kept"));
    EXPECT_EQ(GetSessionFolder(), home.ConfigPath());
}

TEST(SessionSaveTest, ManagerKeepsTheTwoLists) {
    TTempConfigHome home;
    TSessionManager manager;
    ASSERT_NE(manager.TaskMRUList, nullptr);
    ASSERT_NE(manager.SavedTaskStore, nullptr);
    // Both lists exist right after construction. In this test, asking for the batch file dialog
    // throws Exception instead of showing anything.
    EXPECT_THROW(manager.ShowBatchFileDialog(), Exception);
}

}  // namespace
}  // namespace quorlix::test
