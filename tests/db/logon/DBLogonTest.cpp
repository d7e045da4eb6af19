// The object factory and its creators, the destination proxy and its type switch, the logon's form
// on demand, and logons from a session section and from parameters on SQLite files.
#include "QxTestEnv.h"
#include "app/UApp.h"
#include "db/USqlExecutor.h"
#include "db/catalog/UDBDictionary.h"
#include "db/catalog/UMsSqlDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBFacade.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UDBLogonOption.h"
#include "db/logon/USSHServerKeyPrompt.h"
#include "db/logon/USqliteDBLogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/oracle/UOracleProvider.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/session/UConvertDBTypeChangeNotifier.h"

namespace quorlix::test {

namespace {

const char* const kTypes[] = {"Access", "DB2",  "InterBase", "DBF",        "SQL Server", "Azure SQL",
                              "MySQL",  "ODBC", "Oracle",    "PostgreSQL", "SQLite",     "Redshift"};

// A logon form that records what the logon hands it.
struct TRecordingForm : IDBLogonForm {
    std::string DBType;
    TUniConnection* Connection = nullptr;
    TSSHConnection* SSH = nullptr;
    TDBLogonOption* Option = nullptr;
    int ConnectionSets = 0;
    void SetConnection(TUniConnection* c) override {
        Connection = c;
        ++ConnectionSets;
    }
    void SetSSHConnection(TSSHConnection* s) override { SSH = s; }
    void SetDBLogonOption(TDBLogonOption* o) override { Option = o; }
};

// Restores the form creator of the run after a test set its own.
struct TFormCreatorScope {
    ~TFormCreatorScope() { TDBObjectFactory::SetLogonFormCreator(nullptr); }
};

}  // namespace

// For each of the twelve names, every creator must give a result, and the dictionary, executor and
// query it builds must all point back at the connection passed in.
TEST(DBObjectFactoryCreators, EveryTypeNameGetsItsFamily) {
    for (const char* type : kTypes) {
        const std::string t = type;
        auto c = TDBObjectFactory::CreateConnection(t);
        EXPECT_FALSE(c->LoginPrompt) << t;
        // Only "Azure SQL" changes its provider name, to "SQL Server". Every other name is used as
        // the provider name unchanged, and the logon option's DBType follows the same mapping.
        EXPECT_EQ(c->ProviderName, t == "Azure SQL" ? "SQL Server" : t);
        auto option = TDBObjectFactory::CreateDBLogonOption(t);
        ASSERT_TRUE(option) << t;
        EXPECT_EQ(option->GetDBType(), t == "Azure SQL" ? "SQL Server" : t);
        EXPECT_TRUE(TDBObjectFactory::CreateDBHelper(t)) << t;
        EXPECT_TRUE(TDBObjectFactory::CreateTableCreator(t)) << t;
        auto dictionary = TDBObjectFactory::CreateDictionary(c.get());
        ASSERT_TRUE(dictionary) << t;
        EXPECT_EQ(dictionary->Connection, c.get());
        auto executor = TDBObjectFactory::CreateSqlExecutor(c.get());
        EXPECT_EQ(executor->GetConnection(), c.get());
        EXPECT_EQ(TDBObjectFactory::CreateQuery(c.get())->Connection(), c.get());
    }
    // Only Oracle connections carry a data-type rule: its XML documents read as wide strings.
    for (const char* type : kTypes) {
        auto c = TDBObjectFactory::CreateConnection(type);
        if (std::string(type) != "Oracle") {
            EXPECT_EQ(c->DataTypeMap.Count(), 0u) << type;
            continue;
        }
        ASSERT_EQ(c->DataTypeMap.Count(), 1u);
        const TDataTypeRule& rule = c->DataTypeMap[0];
        // The rule's DBType code, field type and length are checked exactly as stored; the numbers
        // are not explained here.
        EXPECT_EQ(rule.DBType, 130);
        EXPECT_EQ(rule.FieldType, ftWideString);
        EXPECT_EQ(rule.FieldLength, 8192);
        // Find by odtXmlType must return the address of the one stored rule, not a copy, so lookup
        // and indexing agree.
        EXPECT_EQ(c->DataTypeMap.Find(odtXmlType), &rule);
    }
    // A logon built by CreateDBLogon gets its Oracle connection by the same route, so it carries
    // the same single rule.
    EXPECT_EQ(TDBObjectFactory::CreateDBLogon("Oracle")->GetConnection()->DataTypeMap.Count(), 1u);

    // Azure SQL is served by the SQL Server family.
    auto azure = TDBObjectFactory::CreateConnection("Azure SQL");
    EXPECT_TRUE(dynamic_cast<TMsSqlDBDictionary*>(TDBObjectFactory::CreateDictionary(azure.get()).get()));

    // Names outside the table (compared exactly) give nothing.
    for (const char* name : {"", "sqlite", "MongoDB", "Postgres"}) {
        EXPECT_FALSE(TDBObjectFactory::CreateDBLogonOption(name)) << name;
        EXPECT_FALSE(TDBObjectFactory::CreateDBHelper(name)) << name;
        EXPECT_FALSE(TDBObjectFactory::CreateTableCreator(name)) << name;
        // CreateConnection still returns a connection for an unknown name; only the dictionary
        // built over it is empty.
        auto c = TDBObjectFactory::CreateConnection(name);
        EXPECT_FALSE(TDBObjectFactory::CreateDictionary(c.get())) << name;
        EXPECT_FALSE(TDBObjectFactory::CreateLogonForm(name)) << name;
    }
    // A factory for an unknown type still builds a connection, with the name as its provider, and
    // a logon. It has no dictionary and no logon option, and a logon from parameters then throws,
    // here with an empty parameter list.
    TDBObjectFactory unknown("Nope");
    EXPECT_EQ(unknown.GetDictionary(), nullptr);
    EXPECT_EQ(unknown.GetDBLogon()->GetLogonOption(), nullptr);
    EXPECT_EQ(unknown.GetConnection()->ProviderName, "Nope");
    EXPECT_THROW(unknown.GetDBLogon()->LogonFromParams(TStringList()), Exception);
}

// All members of one factory must share the single connection it owns, so a logon through
// GetDBLogon is seen by the dictionary, the executor and the query.
TEST(DBObjectFactorySet, OneConnectionSharedBySetMembers) {
    TDBObjectFactory f("PostgreSQL");
    EXPECT_EQ(f.GetDBType(), "PostgreSQL");
    TUniConnection* c = f.GetConnection();
    ASSERT_TRUE(c);
    EXPECT_EQ(f.GetDictionary()->Connection, c);
    EXPECT_EQ(f.GetSqlExecutor()->GetConnection(), c);
    EXPECT_EQ(f.GetQuery()->Connection(), c);
    EXPECT_EQ(f.GetDBLogon()->GetConnection(), c);
    // SetDatabase switches MySQL databases only.
    c->Database = "keep";
    // On PostgreSQL, SetDatabase leaves the connection's Database as it was. The MySQL factory
    // below shows the switch taking effect.
    f.GetDBLogon()->SetDatabase("other");
    EXPECT_EQ(c->Database, "keep");
    TDBObjectFactory my("MySQL");
    my.GetDBLogon()->SetDatabase("other");
    EXPECT_EQ(my.GetConnection()->Database, "other");
}

TEST(MultipleProxyFactory, TwelveSetsAndTheCurrentType) {
    TMultipleProxyDBObjectFactory proxy;
    // This order is not the order of kTypes: ODBC comes fourth and Azure SQL last.
    const std::vector<std::string> expected{"Access",     "DB2",    "InterBase", "ODBC",
                                            "DBF",        "MySQL",  "Oracle",    "PostgreSQL",
                                            "SQL Server", "SQLite", "Redshift",  "Azure SQL"};
    EXPECT_EQ(proxy.GetDBTypes(), expected);
    // Before any SetDBType, the current type is the first in the list, "Access".
    EXPECT_EQ(proxy.GetDBType(), "Access");
    EXPECT_EQ(proxy.GetConnection()->ProviderName, "Access");
    proxy.SetDBType("Azure SQL");
    // The Azure SQL set uses the SQL Server provider, yet its logon keeps "Azure SQL" as its
    // DBType.
    EXPECT_EQ(proxy.GetConnection()->ProviderName, "SQL Server");
    EXPECT_EQ(proxy.GetDBLogon()->DBType, "Azure SQL");
    TDBObjectFactory* azure = proxy.FindFactory("Azure SQL");
    EXPECT_EQ(proxy.GetDictionary(), azure->GetDictionary());
    EXPECT_EQ(proxy.GetSqlExecutor(), azure->GetSqlExecutor());
    EXPECT_EQ(proxy.GetQuery(), azure->GetQuery());
    // Azure SQL and SQL Server are separate sets, each with a connection of its own.
    EXPECT_NE(proxy.FindFactory("SQL Server")->GetConnection(), proxy.GetConnection());

    // An unknown type is stored without a check. Every later lookup then fails on index -1, with
    // the message below.
    proxy.SetDBType("Nope");
    EXPECT_EQ(proxy.GetDBType(), "Nope");  // stored all the same
    try {
        proxy.GetDBLogon();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "List index out of bounds (-1)");
    }
    EXPECT_THROW(proxy.GetConnection(), Exception);
}

TEST(MultipleProxyFactory, TypeChangeHandsTheConnectionToTheTransfer) {
    TMultipleProxyDBObjectFactory proxy;
    TDBConvertObjectFactory convert;
    TConvertDBTypeChangeNotifier notifier;
    notifier.ProxyFactory = &proxy;
    notifier.ConvertObjectFactory = &convert;
    // The change is sent through the base-class reference. One call must both switch the proxy's
    // type and hand the new current connection to the transfer factory.
    TDBTypeChangeNotifier& listener = notifier;
    listener.DBTypeChanged("SQLite");
    EXPECT_EQ(proxy.GetDBType(), "SQLite");
    EXPECT_EQ(convert.Connection, proxy.FindFactory("SQLite")->GetConnection());
    listener.DBTypeChanged("Azure SQL");
    EXPECT_EQ(convert.Connection->ProviderName, "SQL Server");
}

// Source and target keep recent-logon lists of their own only while a relational source set
// stands beside the target set.
TEST(DBGlobalStore, SeparateSourceAndDestNameTheRecentLists) {
    TMultipleProxyDBObjectFactory dest;
    TDBObjectFactory source("SQLite");
    // Clears both global pointers when the test ends. Because it is declared after dest and
    // source, it is destroyed before them, so the store never holds pointers to dead objects.
    TScopeExit restore([] {
        TDBGlobalStore::DestDBObjectFactory = nullptr;
        TDBGlobalStore::SourceDBObjectFactory = nullptr;
    });
    TUniConnection* sourceConnection = source.GetConnection();
    TUniConnection* destConnection = dest.GetConnection();

    // With no sets registered, and with only a destination, there is no separate source and the
    // prefix is empty.
    EXPECT_FALSE(HasSeparateSourceAndDest());
    TDBGlobalStore::DestDBObjectFactory = &dest;
    EXPECT_FALSE(HasSeparateSourceAndDest());
    EXPECT_EQ(GetRecentListPrefix(destConnection), "");
    // The same set on both sides is no separate source.
    TDBGlobalStore::SourceDBObjectFactory = &dest;
    EXPECT_FALSE(HasSeparateSourceAndDest());
    EXPECT_EQ(GetRecentListPrefix(destConnection), "");

    // The prefix is chosen by which set owns the connection: the source's connection gets
    // "Source", the destination's "Dest".
    TDBGlobalStore::SourceDBObjectFactory = &source;
    EXPECT_TRUE(HasSeparateSourceAndDest());
    EXPECT_EQ(GetRecentListPrefix(sourceConnection), "Source");
    EXPECT_EQ(GetRecentListPrefix(destConnection), "Dest");
    // Removing the destination ends the separation, so even the source's connection drops back to
    // the empty prefix.
    TDBGlobalStore::DestDBObjectFactory = nullptr;
    EXPECT_FALSE(HasSeparateSourceAndDest());
    EXPECT_EQ(GetRecentListPrefix(sourceConnection), "");
}

TEST(DBLogonForm, MadeOnFirstRequestOnly) {
    TFormCreatorScope scope;
    TDBLogon logon("Azure SQL");
    // With no creator set, the first request throws with a message that names the logon's type.
    TDBObjectFactory::SetLogonFormCreator(nullptr);
    try {
        logon.GetLogonForm();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The logon form of Azure SQL is not available: this run has no window.");
    }
    std::vector<std::string> made;
    // Records each type it is asked for. It returns null for "Nope" so the failure path can be
    // checked.
    TDBObjectFactory::SetLogonFormCreator([&](const std::string& type) -> std::unique_ptr<IDBLogonForm> {
        made.push_back(type);
        if (type == "Nope") return nullptr;
        auto form = std::make_unique<TRecordingForm>();
        form->DBType = type;
        return form;
    });
    auto* form = dynamic_cast<TRecordingForm*>(logon.GetLogonForm());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->DBType, "Azure SQL");
    EXPECT_EQ(form->Connection, logon.GetConnection());
    EXPECT_EQ(form->SSH, logon.SSHConnection.get());
    EXPECT_EQ(form->Option, logon.GetLogonOption());
    // A second request returns the same form without calling the creator again. It still calls
    // SetConnection a second time, hence the count of 2.
    EXPECT_EQ(logon.GetLogonForm(), form);
    EXPECT_EQ(form->ConnectionSets, 2);  // every request sets the connection again
    EXPECT_EQ(made.size(), 1u);
    TDBLogon unknown("Nope");
    // A creator that returns null makes GetLogonForm throw rather than return null.
    EXPECT_THROW(unknown.GetLogonForm(), Exception);
}

// --- logons on SQLite files ---------------------------------------------------------------------

class SqliteLogon : public ::testing::Test {
protected:
    // Builds a real SQLite file holding one empty table t and then disconnects, so each logon
    // under test opens it afresh.
    void SetUp() override {
        Db = Dir.File("target.db");
        TUniConnection c;
        c.ProviderName = "SQLite";
        c.Database = Db;
        c.SpecificOptions.SetValue("ForceCreateDatabase", "True");
        c.Connect();
        c.ExecSQL("create table t (a integer)");
        c.Disconnect();
        Session = Dir.File("s.uld");
    }
    // Writes the "TargetDB" section into the session file as a SQLite logon option would, with
    // UseUnicode set to "True".
    void WriteSection(const std::string& database) {
        TSqliteDBLogonOption o;
        o.Database = database;
        o.UseUnicode = "True";
        o.SaveToIni(Session, "TargetDB");
    }
    TTempDir Dir;
    // Gives the test its own config folder, which later tests reach through ConfigPath.
    TTempConfigHome Home;
    std::string Db;
    std::string Session;
};

TEST_F(SqliteLogon, FromSessionSectionAndParameters) {
    WriteSection(Db);
    TDBObjectFactory f("SQLite");
    TDBLogon& logon = *f.GetDBLogon();
    EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
    EXPECT_TRUE(logon.IsConnected());
    EXPECT_EQ(logon.GetConnection()->SpecificOptions.Values("UseUnicode"), "True");
    EXPECT_EQ(logon.GetConnection()->SpecificOptions.Values("Direct"), "True");  // from InitConnection
    // For SQLite, the connection description is just the database file path.
    EXPECT_EQ(logon.GetConnectionDescription(), Db);
    TUniQuery q(logon.GetConnection());
    q.SetSQL("select count(*) from t");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 0);
    q.Close();

    // The facade sees the state of the factory's existing connection. Logging off through it
    // disconnects the same connection the logon opened.
    TDBFacade facade;
    facade.SetDBObjectFactory(&f);
    EXPECT_TRUE(facade.IsConnected());
    EXPECT_EQ(facade.GetDescription(), f.GetDictionary()->GetConnectionDescription());
    EXPECT_TRUE(facade.Logoff());
    EXPECT_FALSE(facade.IsConnected());

    TStringList params;
    params.Add("sqlite_database=" + Db);
    EXPECT_TRUE(logon.LogonFromParams(params));
    // A logon from parameters does not keep UseUnicode from the earlier ini logon: with no such
    // parameter, it falls back to "False".
    EXPECT_EQ(logon.GetConnection()->SpecificOptions.Values("UseUnicode"), "False");
    // A second logon from another section replaces the first connection.
    const std::string other = Dir.File("other.db");
    // The empty file only has to exist. A missing file is refused before connecting, as the next
    // test shows.
    WriteWholeFile(other, "");
    WriteSection(other);
    EXPECT_TRUE(logon.LogonFromIni(Session, "TargetDB"));
    EXPECT_EQ(logon.GetConnection()->Database, other);
    logon.Logoff();
}

TEST_F(SqliteLogon, FailuresCarryTheirTexts) {
    const std::string missing = Dir.File("missing.db");
    WriteSection(missing);
    TDBLogon logon("SQLite");
    // The connect error is appended to the end of each logon message.
    const std::string connectError = "SQLite database file \"" + missing + "\" does not exist";
    try {
        logon.LogonFromIni(Session, "TargetDB");
        FAIL();
    } catch (const Exception& e) {
        // The ini message includes "(Empty Password)" and has two spaces after "database"; the
        // whole text is compared exactly.
        EXPECT_EQ(std::string(e.what()),
                  "Can not via ini login SQLite database  " + missing + " (Empty Password). " + connectError);
    }
    TStringList params;
    // The plain key "database=" is also taken as the SQLite file, since the message names the
    // missing path.
    params.Add("database=" + missing);
    try {
        logon.LogonFromParams(params);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Can not via cmd login SQLite database  " + missing + ". " + connectError);
    }
    // A failed logon leaves the connection closed.
    EXPECT_FALSE(logon.IsConnected());

    // A section asking for a tunnel that cannot be opened: the SSH text, and no connect attempt.
    TIniFile ini(Session);
    // Port 1 on the local host is used so the tunnel cannot open. The message is checked with
    // rfind(..., 0) == 0, a starts-with test, and here it says "login database" without the type
    // name.
    ini.WriteString("TargetDB", "UseSSH", "1");
    ini.WriteString("TargetDB", "SSHHost", "127.0.0.1");
    ini.WriteString("TargetDB", "SSHPort", "1");
    try {
        logon.LogonFromIni(Session, "TargetDB");
        FAIL();
    } catch (const Exception& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("Can not via ini login database " + missing +
                              ". At SSH connect: Can not connect to SSH server 127.0.0.1:1",
                          0),
                  0u)
            << m;
    }
}

// A DB2 logon from the command line without a port goes to the default port: the connect itself
// is what fails here (no DB2 client), never the reading of an empty port.
TEST(DB2Logon, CommandLineWithoutPortUsesTheDefaultPort) {
    // No port is given. The check is that the message starts with the cmd logon text and mentions
    // no integer parsing.
    TTempConfigHome home;
    TDBLogon logon("DB2");
    TStringList params;
    for (const char* p : {"db2_server=SAMPLE", "db2_protocol=TCPIP", "db2_hostname=127.0.0.1",
                          "db2_username=u", "db2_password=p"})
        params.Add(p);
    std::string message;
    try {
        logon.LogonFromParams(params);
    } catch (const Exception& e) {
        message = e.what();
    }
    EXPECT_EQ(message.rfind("Can not via cmd login DB2 database 127.0.0.1 SAMPLE. ", 0), 0u) << message;
    EXPECT_EQ(message.find("integer"), std::string::npos) << message;
    // The missing port is filled with 50000 before the connect attempt fails.
    EXPECT_EQ(logon.GetConnection()->Port, 50000);
    EXPECT_FALSE(logon.IsConnected());
}

TEST(SSHServerKeyPrompt, AsksInTheWindowAndRefusesWithoutIt) {
    TSSHServerKeyInfo key;
    key.Name = "[db.example]:2222";
    key.KeyType = "ssh-ed25519";
    key.Fingerprint = "SHA256:abc";
    key.Bits = 256;
    // The question uses \r\n line breaks and gives the fingerprint and key length, but not the
    // host name or key type.
    EXPECT_EQ(
        ServerKeyQuestion(key),
        "The authenticity of server can not be verified.\r\nFingerprint for the key received from server: "
        "SHA256:abc.\r\nKey length: 256 bits.\r\nAre you sure you want to continue connecting?");
    // Without a window the unknown key is refused by throwing. The message names the host and
    // fingerprint and tells the user how to accept the key.
    ASSERT_FALSE(gGUIMode);
    try {
        ConfirmUnknownServerKey(key);
        FAIL();
    } catch (const Exception& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("[db.example]:2222"), std::string::npos) << m;
        EXPECT_NE(m.find("SHA256:abc"), std::string::npos) << m;
        EXPECT_NE(m.find("log on through this SSH server once in the program's window"), std::string::npos)
            << m;
    }
    TTempConfigHome home;
    TSSHConnection ssh;
    // PrepareSSHConnection places the known-hosts file in the config folder and installs a handler
    // for unknown server keys.
    PrepareSSHConnection(ssh);
    EXPECT_EQ(ssh.KnownHostsFile(), home.ConfigPath() + "ssh_known_hosts");
    EXPECT_TRUE(static_cast<bool>(ssh.OnUnknownServerKey));
}

}  // namespace quorlix::test
