// End-to-end: a session opened, changed, saved and reopened the way the program does it, then run
// by a batch script through the shell; logons taken from the command line; files that are no
// session.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "E2EEnv.h"
#include "ProductModelRows.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/read/UMongoConvertObjectFactory.h"
#include "transfer/session/UBatchFileCreator.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"
#include "transfer/write/UUniDBWriters.h"

namespace quorlix::test {
namespace {

// Both collections the tests fill get these two documents, so a run into the table yields the rows
// B-1/4 and B-2/6 that the tests expect.
const std::vector<std::string> kDocs = {
    R"({"code": "B-1", "qty": 4})",
    R"({"code": "B-2", "qty": 6})",
};

// The program's objects of a run in this process, logged on from a session file's sections.
class TProgramObjects {
public:
    // The Mongo factory is logged on from the SourceDB section before its connection is handed to
    // the Mongo convert factory, and the proxy gets its type and TargetDB logon before its
    // connection goes to the DB convert factory. The published members below are built before this
    // body runs, so the globals already point at these objects while it logs on.
    explicit TProgramObjects(const std::string& sessionFile) {
        RegisterDBWriters();
        Mongo.GetMongoLogon().LogonFromIni(sessionFile, "SourceDB");
        MongoConvert.SetConnection(&Mongo.GetConnection());
        Proxy.SetDBType(ReadTargetType(sessionFile));
        Proxy.GetDBLogon()->LogonFromIni(sessionFile, "TargetDB");
        DBConvert.SetConnection(Proxy.GetConnection());
    }
    // Finds the literal "[TargetDB]\r\nDBType=", which is 19 characters (10 + 2 + 7), and returns
    // the text after it up to the next CRLF. The file must use CRLF line ends, with DBType as the
    // first key of that section.
    static std::string ReadTargetType(const std::string& file) {
        const std::string text = ReadWholeFile(file);
        const size_t at = text.find("[TargetDB]\r\nDBType=");
        const size_t start = at + 19;
        return text.substr(start, text.find("\r\n", start) - start);
    }

    // These factories are declared before the published members, so they are built before them and
    // destroyed after them. Each global is therefore restored while the object it points at still
    // exists.
    TMongoObjectFactory Mongo;
    TMultipleProxyDBObjectFactory Proxy;
    TMongoConvertObjectFactory MongoConvert;
    TDBConvertObjectFactory DBConvert;
    TQuorlixSessionObjectFactory Sessions;

private:
    // The program's globals hold them while this lives.
    TRestoreOnExit<TMongoObjectFactory*> MongoPublished{gMongoObjectFactory, &Mongo};
    TRestoreOnExit<TMultipleProxyDBObjectFactory*> ProxyPublished{TDBGlobalStore::DestDBObjectFactory,
                                                                  &Proxy};
    TRestoreOnExit<TMongoConvertObjectFactory*> MongoConvertPublished{gMongoConvertObjectFactory,
                                                                      &MongoConvert};
    TRestoreOnExit<TDBConvertObjectFactory*> DBConvertPublished{gDBConvertObjectFactory, &DBConvert};
    TRestoreOnExit<TQuorlixSessionObjectFactory*> SessionsPublished{gSessionObjectFactory, &Sessions};
};

// Runs once per target kind and is skipped when the services that kind needs are not available.
class Session : public ::testing::TestWithParam<TTargetKind> {
protected:
    // The target table is keyed on code and starts with the row OLD/1. A run that keeps OLD loaded
    // with Append, and one that drops it loaded with Replace. The file stores LoadType "0", which
    // the first test reads back as Append.
    void SetUp() override {
        if (!RequireServices(GetParam())) GTEST_SKIP();
        Home = std::make_unique<TTempConfigHome>();
        Mongo = std::make_unique<TMongoSource>();
        Target = std::make_unique<TTarget>(GetParam());
        Mongo->Insert("items", kDocs);
        Target->Exec("create table " + Target->Qualified("items") +
                     " (code varchar(20) not null primary key, qty integer)");
        Target->Exec("insert into " + Target->Qualified("items") + " values ('OLD', 1)");
        // The .uld name matters: the last test runs the same text under another extension and
        // expects it to be refused.
        File = Target->Dir.File("items.uld");
        WriteWholeFile(
            File, SessionText({{"ConvertType", "MongoCollectionToTable"},
                               {"SourceType", "MongoCollection"},
                               {"DestType", "Table"},
                               {"SourceCollection", "items"},
                               {"DestSchema", Target->Schema},
                               {"DestTable", Target->Name("items")},
                               {"LoadType", "0"},
                               {"DestFields", Target->Name("code") + ";;;|" + Target->Name("qty") + ";;;"}},
                              *Mongo, *Target));
    }
    // Reads both columns as text rows, which SameRows compares against the expected string pairs.
    TTextRows Items() { return Target->Rows("select code, qty from " + Target->Qualified("items")); }

    std::unique_ptr<TTempConfigHome> Home;
    std::unique_ptr<TMongoSource> Mongo;
    std::unique_ptr<TTarget> Target;
    std::string File;
};

TEST_P(Session, SavedReopenedAndRunByTheBatchScript) {
    const std::string saved = Target->Dir.File("replace items.uld");
    {
        // The block ends before the script runs, so these objects and the globals they set are
        // gone when the program runs as its own process.
        TProgramObjects program(File);
        std::unique_ptr<TTaskSession> opened = program.Sessions.OpenSession(File);
        // A reference dynamic_cast throws if the opened session is not a convert session, which
        // fails the test.
        auto& session = dynamic_cast<TConvertSession&>(*opened);
        EXPECT_FALSE(session.IsChanged());
        auto& dest = dynamic_cast<TTableDestOptions&>(*session.DestSet().DestOptions());
        EXPECT_EQ(dest.GetLoadType(), "Append");
        // Changing an option marks the session changed, and saving clears the mark again.
        dest.SetLoadType("Replace");
        EXPECT_TRUE(session.IsChanged());
        session.SaveToFile(saved);
        EXPECT_FALSE(session.IsChanged());

        std::unique_ptr<TTaskSession> reopened = program.Sessions.OpenSession(saved);
        // The saved file opened again must equal the session in memory and must hold the changed
        // load type.
        EXPECT_TRUE(reopened->SameAs(session));
        EXPECT_EQ(dynamic_cast<TTableDestOptions&>(
                      *dynamic_cast<TConvertSession&>(*reopened).DestSet().DestOptions())
                      .GetLoadType(),
                  "Replace");

        // The batch file takes the current logons into the session file, then the script.
        TLogonBatchOptions batch;
        // The logon options are read from the objects that logged on from the session file, so the
        // script uses those same logons.
        batch.SourceLogonOption = &program.Mongo.GetMongoLogon().GetLogonOption();
        batch.TargetLogonOption = program.Proxy.GetDBLogon()->GetLogonOption();
        batch.SessionFile = saved;
        batch.LogFile = Target->Dir.File("replace items.log");
        batch.BatchFile = Target->Dir.File("replace items.sh");
        batch.ProgramFile = QuorlixExe();
        // ASSERT leaves the test here, so no script is written or run when the options are not
        // valid.
        ASSERT_TRUE(batch.Validate()) << batch.ErrorMessage;
        batch.WriteBatchFile();
    }
    std::string output;
    // The exit status and the log together show whether the saved session ran.
    const int status = RunProcess("/bin/sh", {Target->Dir.File("replace items.sh")}, output);
    const std::string log = ReadWholeFile(Target->Dir.File("replace items.log"));
    EXPECT_EQ(status, 0) << log << output;
    // OLD is gone because the saved session loads with Replace.
    EXPECT_TRUE(SameRows(Items(), {{"B-1", "4"}, {"B-2", "6"}})) << log;
}

TEST_P(Session, LogonsFromTheCommandLine) {
    // Without "SourceDB" the source comes from the parameters; the target type still from the file.
    const std::string text = ReadWholeFile(File);
    // The SourceDB section is removed from the file but kept in source. This relies on SourceDB
    // coming before TargetDB in the text.
    const size_t from = text.find("[SourceDB]"), to = text.find("[TargetDB]");
    const std::string source = text.substr(from, to - from);
    WriteWholeFile(File, text.substr(0, from) + text.substr(to));
    auto value = [&](const std::string& key) {
        // Skips the CR, the LF, the key and the '='. For "Port", "\r\nPort=" is 7 characters,
        // which is 4 + 3.
        const size_t at = source.find("\r\n" + key + "=") + key.size() + 3;
        return source.substr(at, source.find("\r\n", at) - at);
    };
    std::vector<std::string> params = {"mongo_server=" + value("Server"), "mongo_port=" + value("Port"),
                                       "mongo_database=" + value("Database")};
    // Credentials are passed only when the section has a Username key; otherwise only server, port
    // and database go on the command line.
    if (source.find("Username=") != std::string::npos) {
        params.push_back("mongo_username=" + value("Username"));
        params.push_back("mongo_password=" + value("Password"));
        params.push_back("mongo_auth_database=" + value("AuthDatabase"));
    }
    const std::string t = Target->Section();
    auto tvalue = [&](const std::string& key) {
        const size_t at = t.find("\r\n" + key + "=") + key.size() + 3;
        return t.substr(at, t.find("\r\n", at) - at);
    };
    // Parameter prefixes are interbase and postgres for those two kinds and the lowercased kind
    // for the others, such as sqlite.
    const std::string kind = Target->Kind == "InterBase"    ? "interbase"
                             : Target->Kind == "PostgreSQL" ? "postgres"
                                                            : LowerCase(Target->Kind);
    params.push_back(kind + "_database=" + tvalue("Database"));
    // SQLite gets only its database parameter; the other kinds also need server, port and
    // credentials.
    if (Target->Kind != "SQLite") {
        params.push_back(kind + "_server=" + tvalue("Server"));
        params.push_back(kind + "_port=" + tvalue("Port"));
        params.push_back(kind + "_username=" + tvalue("Username"));
        params.push_back(kind + "_password=" + tvalue("Password"));
    }
    const TRunResult r = RunQuorlix(File, Target->Dir.File("params.log"), params);
    EXPECT_EQ(r.Status, 0) << r.Log;
    // The file's LoadType 0 (Append) still holds, so OLD remains next to the two loaded rows.
    EXPECT_TRUE(SameRows(Items(), {{"OLD", "1"}, {"B-1", "4"}, {"B-2", "6"}})) << r.Log;
    // Parameters may hold passwords: the run log never shows them.
    if (!Target->Conn->Password.empty()) {
        EXPECT_EQ(r.Log.find(Target->Conn->Password), std::string::npos);
    }
}

// A session made in code chooses no load type: it holds Replace, which its save writes as it stands,
// and its run empties the table first, as the run of the window (which saves a copy of the
// session first) always did.
TEST_P(Session, MadeInCodeReplacesTheRowsAndItsSaveChangesNothing) {
    const std::string saved = Target->Dir.File("made in code.uld");
    // The copy supplies the logon sections; saving the session adds the keys of the session
    // itself.
    WriteWholeFile(saved, ReadWholeFile(File));  // the logons; the session writes its own keys
    {
        TProgramObjects program(File);
        // The same session is built twice, so the saved one can be compared with a fresh one that
        // was never saved.
        const auto made = [&] {
            std::unique_ptr<TConvertSession> s = program.Sessions.NewConvertSession(
                *TConvertTypeOptions::CreateByName("MongoCollectionToTable"));
            dynamic_cast<TMongoCollectionSourceOptions&>(*s->CurrentSourceOptions())
                .SetSourceCollection("items");
            auto& dest = dynamic_cast<TTableDestOptions&>(*s->CurrentDestOptions());
            dest.SetSchema(Target->Schema);
            dest.SetTable(Target->Name("items"));
            dest.SetDestFieldsText(Target->Name("code") + ";;;|" + Target->Name("qty") + ";;;");
            return s;
        };
        const std::unique_ptr<TConvertSession> session = made();
        EXPECT_EQ(dynamic_cast<TTableDestOptions&>(*session->CurrentDestOptions()).GetLoadType(), "Replace");
        session->SaveToFile(saved);
        EXPECT_TRUE(session->SameAs(*made())) << "the save changed the session";
        // Replace is stored as "1" under the Convert section.
        EXPECT_EQ(TIniFile(saved).ReadString("Convert", "LoadType", ""), "1");
    }
    const TRunResult r = RunQuorlix(saved, Target->Dir.File("made in code.log"));
    EXPECT_EQ(r.Status, 0) << r.Log;
    // Replace removed the OLD row before loading.
    EXPECT_TRUE(SameRows(Items(), {{"B-1", "4"}, {"B-2", "6"}})) << r.Log;
}

TEST_P(Session, AFileOfAnotherKindIsNotRun) {
    const std::string text = Target->Dir.File("items.txt");
    WriteWholeFile(text, ReadWholeFile(File));
    // The text is the same session under a .txt name. The run must fail, name the file in its log
    // and leave the table as SetUp left it.
    const TRunResult r = RunQuorlix(text, Target->Dir.File("txt.log"));
    EXPECT_NE(r.Status, 0);
    EXPECT_NE(r.Log.find("invalid session file: " + text), std::string::npos) << r.Log;
    EXPECT_TRUE(SameRows(Items(), {{"OLD", "1"}}));
}

// One instance per target kind, named by KindName.
INSTANTIATE_TEST_SUITE_P(Kinds, Session, ::testing::ValuesIn(kTargetKinds), KindName);

// ---- every row of the models of each kind of session ----

const TTargetKind& SqliteKind() {
    // A linear search of kTargetKinds. It throws when no SQLite kind is listed, which fails every
    // test of the suite.
    for (const TTargetKind& kind : kTargetKinds)
        if (std::string(kind.DBType) == "SQLite") return kind;
    throw Exception("no SQLite target kind");
}

// The models of a session of each kind as the program makes them, logged on to the MongoDB test
// server and an SQLite target (a target's rows are no matter here): each row of their tables is
// compared and comes back from the session's save and its opening, or says why not
// (ModelRowsCheck.h). The type options are checked on their own: a change there is another kind
// of session.
class SessionRows : public ::testing::TestWithParam<const char*> {
protected:
    // Only the SQLite services are required. The orders collection exists so that changed rows
    // have a second real collection to point at.
    void SetUp() override {
        if (!RequireServices(SqliteKind())) GTEST_SKIP();
        Home = std::make_unique<TTempConfigHome>();
        Mongo = std::make_unique<TMongoSource>();
        Target = std::make_unique<TTarget>(SqliteKind());
        Mongo->Insert("items", kDocs);
        Mongo->Insert("orders", kDocs);
        Target->Exec("create table " + Target->Qualified("items") + " (code varchar(20), qty integer)");
        Logons = Target->Dir.File("logons.uld");
        // The empty key map gives a file that holds only the logon sections.
        WriteWholeFile(Logons, SessionText({}, *Mongo, *Target));
    }

    // A new session of kind, with its one source named (a session that names none does not open).
    static std::shared_ptr<TConvertSession> NewSession(TProgramObjects& program, const std::string& kind) {
        // Only the two single-source kinds get a source named here; the set kinds are left as
        // NewConvertSession makes them.
        std::shared_ptr<TConvertSession> s =
            program.Sessions.NewConvertSession(*TConvertTypeOptions::CreateByName(kind));
        if (kind == "MongoCollectionToTable")
            dynamic_cast<TMongoCollectionSourceOptions&>(*s->CurrentSourceOptions())
                .SetSourceCollection("items");
        if (kind == "MongoQueryToTable")
            dynamic_cast<TMongoQuerySourceOptions&>(*s->CurrentSourceOptions())
                .SetQuery(R"({"find": "items"})");
        return s;
    }

    // The model at index of a new session of kind; reloaded: that session saved and opened again.
    test::TRowsSubject SessionModel(TProgramObjects& program, const std::string& kind, size_t index) {
        // The map is shared by both lambdas and links each model handed out to the session that
        // owns it, so Reload can save the right session. It holds weak pointers so that it keeps
        // no session alive.
        auto sessions =
            std::make_shared<std::map<const TDataConvertModel*, std::weak_ptr<TConvertSession>>>();
        test::TRowsSubject subject;
        // The lambdas capture program by reference, so it must outlive every use of the subject.
        subject.Make = [&program, kind, index, sessions]() -> std::shared_ptr<TDataConvertModel> {
            const std::shared_ptr<TConvertSession> s = NewSession(program, kind);
            TDataConvertModel* model = s->Models().at(index).get();
            (*sessions)[model] = s;
            // The aliasing constructor gives a pointer to the model that shares ownership of its
            // session, so the model stays alive as long as the pointer does.
            return {s, model};
        };
        subject.Reload = [&program, index, sessions](
                             TDataConvertModel& changed,
                             const std::string& file) -> std::shared_ptr<TDataConvertModel> {
            // lock returns null once the session is gone, and at throws for a model that Make did
            // not hand out.
            const std::shared_ptr<TConvertSession> s = sessions->at(&changed).lock();
            const std::string named = file + "." + s->DefaultExt;
            // Any earlier file under that name is deleted first, so the file that is opened holds
            // only what this save wrote.
            std::filesystem::remove(named);
            s->SaveToFile(named);
            std::shared_ptr<TTaskSession> opened = program.Sessions.OpenSession(named);
            // The model at the same index of the reopened session stands for the changed one, and
            // the session it comes from keeps it alive.
            return {opened, dynamic_cast<TConvertSession&>(*opened).Models().at(index).get()};
        };
        subject.Name = kind + " model " + std::to_string(index);
        return subject;
    }

    std::unique_ptr<TTempConfigHome> Home;
    std::unique_ptr<TMongoSource> Mongo;
    std::unique_ptr<TTarget> Target;
    std::string Logons;
};

TEST_P(SessionRows, EachRowOfEachModelIsComparedAndComesBackOrSaysWhyNot) {
    TProgramObjects program(Logons);
    // Each Change gives one row a value different from a new session's own, pointing at orders or
    // at the target table, so that a changed row shows up in the comparison.
    test::TModelRows rows = test::ProductModelRows();
    rows.Change<TMongoCollectionSourceOptions>("SourceCollection",
                                               [](auto& o) { o.SetSourceCollection("orders"); });
    rows.Change<TMongoQuerySourceOptions>("Query", [](auto& o) { o.SetQuery(R"({"find": "orders"})"); });
    // A session that takes every collection loads the collections of the database.
    rows.Change<TMongoCollectionsChoiceOptions>("IncludeAllSourceCollections", [](auto& o) {
        o.IncludeAllSourceCollections = true;
        TStringList all;
        all.AddStrings(std::vector<std::string>{"items", "orders"});
        o.Collections().SetItems(all);
    });
    rows.Change<TDestTableOptions>("DestTable", [this](auto& o) { o.DestTable = Target->Name("items"); });
    rows.Change<TNToNItemMapOptions>("Entries", [](auto& o) {
        auto item = std::make_unique<TItemMapItem>();
        item->SourceItemName = item->DestItemName = "orders";
        o.Items.push_back(std::move(item));
    });
    rows.Change<TMongoCollectionItemMapSourceColumnOptions>("Collections", [](auto& o) {
        TStringList names;
        names.Add("orders");
        o.SetSourceItems(names);
    });
    rows.Change<TTableItemMapDestColumnOptions>("FieldsMaps",
                                                [](auto& o) { o.SetFieldsMap("orders", "-1;code;code;;0"); });
    // The probe session is used only to count the models and to find the type options.
    const std::shared_ptr<TConvertSession> probe = NewSession(program, GetParam());
    for (size_t i = 0; i < probe->Models().size(); ++i) {
        // The type options are skipped here; the comment above the suite gives the reason.
        if (dynamic_cast<TConvertTypeOptions*>(probe->Models()[i].get())) continue;
        CheckModelRows(rows, SessionModel(program, GetParam(), i), Target->Dir.File("rows"));
    }
}

// One instance per session kind, named by the kind itself.
INSTANTIATE_TEST_SUITE_P(Kinds, SessionRows,
                         ::testing::Values("MongoCollectionToTable", "MongoQueryToTable",
                                           "MongoCollectionSetToTable", "MongoCollectionSetToTableSet"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quorlix::test
