// The per-database logon options: INI round trips and defaults, command-line parameters and text,
// validation messages, and what they apply to / read from a connection.
#include <algorithm>
#include <functional>
#include <map>

#include "QxTestEnv.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/logon/UAccessDBLogonOption.h"
#include "db/logon/UDB2DBLogonOption.h"
#include "db/logon/UDBFDBLogonOption.h"
#include "db/logon/UInterbaseDBLogonOption.h"
#include "db/logon/UMongoLogonOption.h"
#include "db/logon/UMsSqlDBLogonOption.h"
#include "db/logon/UMysqlDBLogonOption.h"
#include "db/logon/UODBCDBLogonOption.h"
#include "db/logon/UOracleDBLogonOption.h"
#include "db/logon/UPostgresDBLogonOption.h"
#include "db/logon/URedshiftDBLogonOption.h"
#include "db/logon/USqliteDBLogonOption.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/sqlserver/UMsSqlProvider.h"
#include "platform/net/USSHConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {

namespace {

TStringList Params(std::initializer_list<const char*> pairs) {
    TStringList list;
    for (const char* p : pairs) list.Add(p);
    return list;
}

template <class T>
std::unique_ptr<T> Make(const std::string& dbType) {
    std::unique_ptr<TDBLogonOption> o = TDBObjectFactory::CreateDBLogonOption(dbType);
    T* typed = dynamic_cast<T*>(o.get());
    if (!typed) return nullptr;
    o.release();
    return std::unique_ptr<T>(typed);
}

// The parameters that stand for an option: its command-line text, and its password under every
// password name of names (a name the kind reads, ReadParamNames).
TStringList TextParams(const TDBLogonOption& option, const std::vector<std::string>& names) {
    TStringList params;
    const std::string text = option.ToCmdLineParams();
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(" ", at + 1)) {
        const size_t eq = text.find("=\"", at), close = text.find('"', eq + 2);
        params.Add(text.substr(at + 1, eq - at - 1) + "=" + text.substr(eq + 2, close - eq - 2));
        at = close;
    }
    for (const std::string& name : names)
        if (EndsStr("_password", name)) params.Add(name + "=" + option.Password);
    return params;
}

// One row of a kind's key table as the checks see it: what it has, how to make its member hold
// another value, and the member as text.
struct TRowProbe {
    std::string Name;
    bool InSection = false;
    bool InCmdLine = false;
    bool ReadsBack = false;
    bool Applied = false;  // a connection-only row, applied and never read back
    bool Cleared = false;
    bool IsPort = false;
    bool HasMember = false;
    bool IsFlag = false;       // the text is written "True" / "False"
    bool LowersParam = false;  // the parameter's value is read lower-cased
    bool OwnCmdLine = false;   // the command-line text carries a value of its own making
    bool Alone = false;        // its change switches a mode: made on its own, not with the others
    bool Unchanged = false;    // what the kind saves and applies does not follow the member
    std::string Param, Fallback;
    std::string SectionDefault;  // what a section without the key gives
    std::function<void(TDBLogonOption&)> Change;
    std::function<std::string(const TDBLogonOption&)> Text;
};

// A change of one row a form cannot make by itself (a value the connection reads back as it is
// written, a text of a form of its own), and what a kind needs set before any change counts.
template <class O>
struct TRowChanges {
    std::map<std::string, std::function<void(O&)>> Changes;
    std::function<void(O&)> Both;
    std::vector<std::string> Alone;      // rows whose change switches a mode
    std::vector<std::string> Unchanged;  // rows whose change cannot show
    // Parameters the command-line text does not carry but a change needs (the MongoDB way).
    std::function<void(const O&, TStringList&)> ExtraParams;
};

template <class O>
std::vector<TRowProbe> RowsOf(const TRowChanges<O>& given) {
    const TLogonKeys<O>& keys = O::LogonKeys();
    std::vector<TRowProbe> rows;
    for (const TLogonKey<O>& key : keys.Rows) {
        TRowProbe row;
        row.Name = key.Name;
        row.InSection = key.InSection();
        row.InCmdLine = key.InCmdLine();
        row.ReadsBack = key.ReadsBack();
        row.Applied = key.HasConnection() && !key.ReadsBack();
        row.Cleared = key.Cleared;
        row.IsPort = key.IsPort;
        row.HasMember = key.Form != TLogonKeyForm::None;
        row.LowersParam =
            key.ParamForm == TLogonParamForm::Lower || key.ParamForm == TLogonParamForm::LowerPrefixed;
        row.OwnCmdLine = key.HasCmdLine;
        row.IsFlag = key.Form == TLogonKeyForm::Flag;
        row.Alone = std::count(given.Alone.begin(), given.Alone.end(), row.Name) > 0;
        row.Unchanged = std::count(given.Unchanged.begin(), given.Unchanged.end(), row.Name) > 0;
        if (key.ParamWord) row.Param = std::string(keys.ParamPrefix) + "_" + key.ParamWord;
        if (key.Fallback) row.Fallback = key.Fallback;
        row.SectionDefault = key.IsPort && !*key.Default ? IntToStr(key.NumberDefault) : key.Default;
        if (key.Form == TLogonKeyForm::Flag) row.SectionDefault = "0";
        if (key.Form == TLogonKeyForm::Number) row.SectionDefault = IntToStr(key.NumberDefault);
        if (key.Older && row.SectionDefault.empty()) row.SectionDefault = key.OlderDefault;
        row.Text = [key](const TDBLogonOption& o) -> std::string {
            const O& t = dynamic_cast<const O&>(o);
            switch (key.Form) {
                case TLogonKeyForm::Text: return t.*key.Text;
                case TLogonKeyForm::Flag: return t.*key.Flag ? "1" : "0";
                case TLogonKeyForm::Number: return IntToStr(t.*key.Number);
                case TLogonKeyForm::None: break;
            }
            return std::string();
        };
        if (const auto at = given.Changes.find(row.Name); at != given.Changes.end()) {
            row.Change = [change = at->second](TDBLogonOption& o) { change(dynamic_cast<O&>(o)); };
        } else {
            row.Change = [key](TDBLogonOption& o) {
                O& t = dynamic_cast<O&>(o);
                switch (key.Form) {
                    case TLogonKeyForm::Text:
                        t.*key.Text =
                            key.IsPort ? (t.*key.Text == "4321" ? "4322" : "4321") : t.*key.Text + "~1";
                        break;
                    case TLogonKeyForm::Flag: t.*key.Flag = !(t.*key.Flag); break;
                    case TLogonKeyForm::Number: t.*key.Number = t.*key.Number == 4321 ? 4322 : 4321; break;
                    case TLogonKeyForm::None: break;
                }
            };
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// One kind: its option, the rows of its table, and the defaults a section without the kind's keys
// gives (as the kind's documents name them).
struct TKindCase {
    const char* DBType;
    const char* StoreName;
    const char* ParamNames;  // ReadParamNames, in its order
    std::vector<std::pair<std::string, std::string>> Defaults;
    std::function<std::unique_ptr<TDBLogonOption>()> New;
    std::function<std::vector<TRowProbe>()> Rows;
    std::function<void(TDBLogonOption&)> Both;
    std::function<void(const TDBLogonOption&, TStringList&)> ExtraParams;
};

void PrintTo(const TKindCase& c, std::ostream* os) { *os << c.DBType; }

template <class O>
TKindCase Kind(const char* dbType, const char* storeName, const char* paramNames,
               std::vector<std::pair<std::string, std::string>> defaults, TRowChanges<O> changes = {}) {
    TKindCase c{dbType, storeName, paramNames, std::move(defaults), nullptr, nullptr, nullptr, nullptr};
    const std::string type = dbType;
    c.New = [type]() -> std::unique_ptr<TDBLogonOption> {
        if (type == "MongoDB") return std::make_unique<TMongoLogonOption>();
        return TDBObjectFactory::CreateDBLogonOption(type);
    };
    c.Rows = [changes] { return RowsOf<O>(changes); };
    if (changes.Both) c.Both = [both = changes.Both](TDBLogonOption& o) { both(dynamic_cast<O&>(o)); };
    if (changes.ExtraParams)
        c.ExtraParams = [extra = changes.ExtraParams](const TDBLogonOption& o, TStringList& p) {
            extra(dynamic_cast<const O&>(o), p);
        };
    return c;
}

TRowChanges<TMsSqlDBLogonOption> MsSqlChanges(bool azure) {
    TRowChanges<TMsSqlDBLogonOption> c;
    // The user and password reach the connection under SQL Server authentication only.
    c.Both = [](auto& o) { o.Authentication = "SQL Server Authentication"; };
    c.Changes["Authentication"] = [](auto& o) { o.Authentication = "Windows Authentication"; };
    if (azure) c.Unchanged = {"SSLEncrypt"};  // Azure SQL always encrypts
    return c;
}

const std::vector<TKindCase>& KindCases() {
    using Pw = std::vector<std::pair<std::string, std::string>>;
    TRowChanges<TOracleDBLogonOption> oracle;
    // Over TCP/IP the server text holds the server, port and database; the mode reads back lower-case.
    oracle.Both = [](auto& o) { o.Protocol = "TCP/IP Connect"; };
    oracle.Changes["Mode"] = [](auto& o) { o.Mode = "sysdba"; };
    TRowChanges<TRedshiftDBLogonOption> redshift;
    // The endpoint's port is applied strictly.
    redshift.Both = [](auto& o) { o.Endpoint = "h:5439/dev"; };
    redshift.Changes["Endpoint"] = [](auto& o) { o.Endpoint = "h2:5440/dev2"; };
    TRowChanges<TMongoLogonOption> mongo;
    mongo.Changes["URI"] = [](auto& o) {
        o.ConnectType = "URI";
        o.URI = "mongodb://h1:27018/db1";
    };
    mongo.Alone = {"ConnectType", "URI"};
    mongo.ExtraParams = [](const auto& o, TStringList& p) { p.Add("mongo_connect_type=" + o.ConnectType); };
    static const std::vector<TKindCase> cases = {
        Kind<TAccessDBLogonOption>(
            "Access", "Access",
            "access_username,username,access_password,password,access_database,database,access_unicode", {}),
        Kind<TDB2DBLogonOption>(
            "DB2", "DB2",
            "db2_username,username,db2_password,password,db2_server,server,db2_protocol,protocol,"
            "db2_hostname,hostname,db2_port,port,db2_unicode",
            Pw{{"Port", "50000"}}),
        Kind<TInterbaseDBLogonOption>(
            "InterBase", "InterBase",
            "interbase_username,interbase_password,interbase_server,interbase_database,"
            "interbase_port,interbase_client_library,interbase_unicode",
            Pw{{"Port", "3050"}}),
        Kind<TDBFDBLogonOption>("DBF", "DBF",
                                "dbf_username,dbf_password,dbf_database,dbf_format,dbf_codepage,dbf_unicode",
                                Pw{{"DBFFormat", "dfdBaseVII"}, {"CodePage", "dpDefault"}}),
        Kind<TMsSqlDBLogonOption>(
            "SQL Server", "MsSql",
            "mssql_username,username,mssql_password,password,mssql_server,server,mssql_database,"
            "database,mssql_port,port,mssql_auth,auth,mssql_ssl_encrypt",
            Pw{{"Port", "1433"}}, MsSqlChanges(false)),
        Kind<TMsSqlDBLogonOption>(
            "Azure SQL", "MsSql",
            "mssql_username,username,mssql_password,password,mssql_server,server,mssql_database,"
            "database,mssql_port,port,mssql_auth,auth,mssql_ssl_encrypt",
            Pw{{"Port", "1433"}}, MsSqlChanges(true)),
        Kind<TMysqlDBLogonOption>(
            "MySQL", "Mysql",
            "mysql_username,username,mysql_password,password,mysql_server,server,mysql_database,"
            "database,mysql_port,port,mysql_unicode,unicode",
            Pw{{"Port", "3306"}}),
        Kind<TODBCDBLogonOption>(
            "ODBC", "ODBC",
            "ODBC_username,username,ODBC_password,password,ODBC_server,server,ODBC_unicode,unicode", {}),
        Kind<TOracleDBLogonOption>(
            "Oracle", "Oracle",
            "oracle_username,username,oracle_password,password,oracle_database,database,"
            "oracle_mode,mode,oracle_unicode,unicode",
            Pw{{"Port", "1521"}}, oracle),
        Kind<TPostgresDBLogonOption>(
            "PostgreSQL", "Postgres",
            "postgres_username,username,postgres_password,password,postgres_server,server,"
            "postgres_database,database,postgres_port,port,postgres_unicode,unicode",
            Pw{{"Port", "5432"}}),
        Kind<TSqliteDBLogonOption>("SQLite", "Sqlite",
                                   "sqlite_database,database,sqlite_password,password,sqlite_unicode", {}),
        Kind<TRedshiftDBLogonOption>("Redshift", "Redshift",
                                     "redshift_endpoint,redshift_username,redshift_password,redshift_unicode",
                                     {}, redshift),
        Kind<TMongoLogonOption>(
            "MongoDB", "MongoDB",
            "mongo_connect_type,mongo_uri,mongo_username,Username,mongo_password,Password,"
            "mongo_server,mongo_host,mongo_port,Port,mongo_database,Database,mongo_auth_database",
            Pw{{"Server", "localhost"}, {"Port", "27017"}, {"ConnectType", "Options"}}, mongo),
    };
    return cases;
}

class EveryKind : public ::testing::TestWithParam<TKindCase> {
protected:
    // A new option of the kind, with what its changes need set first.
    std::unique_ptr<TDBLogonOption> Fresh() const {
        auto o = GetParam().New();
        if (GetParam().Both) GetParam().Both(*o);
        return o;
    }
    // Every row's change that is made with the others.
    std::unique_ptr<TDBLogonOption> Filled() const {
        auto o = Fresh();
        for (const TRowProbe& row : Rows)
            if (!row.Alone) row.Change(*o);
        return o;
    }
    std::string Fields(const TDBLogonOption& o) const {
        std::string text;
        for (const TRowProbe& row : Rows) text += row.Name + "=" + row.Text(o) + "|";
        return text;
    }
    std::string ConnectionText(const TUniConnection& c) const {
        return c.Server + "|" + IntToStr(c.Port) + "|" + c.Database + "|" + c.Username + "|" + c.Password +
               "|" + c.SpecificOptions.Text();
    }

    const std::vector<TRowProbe> Rows = GetParam().Rows();
    TTempDir Dir;
};

std::string CaseName(const ::testing::TestParamInfo<TKindCase>& info) {
    std::string n = info.param.DBType;
    std::erase(n, ' ');
    return n;
}

}  // namespace

TEST_P(EveryKind, SectionRoundTripAndDefaults) {
    const TKindCase& c = GetParam();
    const std::string file = Dir.File("session.uld");
    auto o = Filled();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetStoreName(), c.StoreName);
    EXPECT_EQ(o->GetDBTypeName(), std::string(c.DBType) == "Azure SQL" ? "SQL Server" : c.DBType);
    o->SavePassword = true;
    o->Password = " pw ";
    o->UseUnicode = "True";
    o->SaveToIni(file, "TargetDB");
    EXPECT_EQ(TIniFile(file).ReadString("TargetDB", "DBType", ""), o->GetDBType());

    auto l = c.New();
    l->LoadFromIni(file, "TargetDB");
    EXPECT_EQ(Fields(*l), Fields(*o));
    EXPECT_EQ(l->Password, " pw ");
    EXPECT_EQ(l->UseUnicode, "True");

    // A section holding only the base keys gives the kind's defaults: each row's, and those the
    // kind's documents name.
    TIniFile(file).WriteString("Bare", "SavePassword", "0");
    auto d = c.New();
    d->LoadFromIni(file, "Bare");
    for (const TRowProbe& row : Rows)
        if (row.InSection) {
            EXPECT_EQ(row.Text(*d), row.SectionDefault) << row.Name;
        }
    for (const auto& [key, value] : c.Defaults) {
        const auto row =
            std::find_if(Rows.begin(), Rows.end(), [&](const TRowProbe& r) { return r.Name == key; });
        ASSERT_NE(row, Rows.end()) << key;
        EXPECT_EQ(row->Text(*d), value) << key;
    }
}

// Every row counts: the member changed alone comes back from a section, from the parameters that
// stand for the option and from the connection it is applied to, and differs there from the
// option unchanged.
TEST_P(EveryKind, EachRowIsSavedLoadedAppliedAndReadBack) {
    const TKindCase& c = GetParam();
    auto names = c.New()->ReadParamNames();
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    EXPECT_EQ(joined, c.ParamNames);
    auto unchanged = Fresh();
    unchanged->SavePassword = true;
    TUniConnection plain;
    auto forPlain = Fresh();
    forPlain->ApplyToConnection(plain);
    int n = 0;
    for (const TRowProbe& row : Rows) {
        const std::string what = row.Name;
        if (!row.Param.empty()) {
            EXPECT_NE(std::find(names.begin(), names.end(), row.Param), names.end()) << what;
            if (!row.Fallback.empty()) {
                EXPECT_NE(std::find(names.begin(), names.end(), row.Fallback), names.end()) << what;
            }
        }
        auto changed = Fresh();
        changed->SavePassword = true;
        row.Change(*changed);
        if (row.HasMember && !row.Unchanged) {
            EXPECT_NE(row.Text(*changed), row.Text(*unchanged)) << what;
        }
        if (row.InSection) {
            const std::string file = Dir.File("row" + IntToStr(n++) + ".uld");
            changed->SaveToIni(file, "TargetDB");
            auto loaded = c.New();
            loaded->LoadFromIni(file, "TargetDB");
            EXPECT_EQ(row.Text(*loaded), row.Text(*changed)) << what << ", from a section";
        }
        if (row.InCmdLine) {
            // The text carries the member (a text of the row's own making as it is), and the
            // parameters give back what the text says.
            TStringList params = TextParams(*changed, names);
            std::string given = params.Values(row.Param);
            if (row.IsFlag) given = StrToBool(given) ? "1" : "0";
            if (!row.OwnCmdLine) {
                EXPECT_EQ(given, row.Text(*changed)) << what << ", in the command-line text";
            } else {
                EXPECT_NE(given, "") << what << ", in the command-line text";
            }
            if (c.ExtraParams) c.ExtraParams(*changed, params);
            auto loaded = Fresh();
            loaded->LoadFromParams(params);
            EXPECT_EQ(row.Text(*loaded), row.LowersParam ? LowerCase(Trim(given)) : Trim(given))
                << what << ", from parameters";
        }
        if (row.Cleared) {
            auto loaded = Filled();
            loaded->LoadFromParams(TStringList());
            EXPECT_EQ(row.Text(*loaded), "") << what << ", emptied by parameters";
        }
        TUniConnection conn;
        changed->ApplyToConnection(conn);
        if (row.ReadsBack) {
            auto back = Fresh();
            back->LoadFromConnection(conn);
            EXPECT_EQ(row.Text(*back), row.Text(*changed)) << what << ", read back from the connection";
            if (!row.Unchanged) {
                EXPECT_NE(ConnectionText(conn), ConnectionText(plain)) << what << ", applied";
            }
        } else if (row.Applied && row.HasMember) {
            EXPECT_NE(ConnectionText(conn), ConnectionText(plain)) << what << ", applied";
        } else if (row.Applied) {
            // A provider option the kind always sets (from what the other rows hold).
            TUniConnection filled;
            Filled()->ApplyToConnection(filled);
            EXPECT_NE(filled.SpecificOptions.Values(row.Name), "") << what << ", applied";
        }
    }
}

TEST_P(EveryKind, CommandLineTextNeverHoldsThePassword) {
    auto o = Filled();
    o->Password = "TopSecret";
    const std::string text = o->ToCmdLineParams();
    EXPECT_EQ(text.find("TopSecret"), std::string::npos) << text;
    EXPECT_EQ(text.find("password"), std::string::npos) << text;
    EXPECT_EQ(text.rfind(" ", 0), 0u) << text;
    EXPECT_EQ(o->ToLogString().find("TopSecret"), std::string::npos);
}

// A port that is no port would connect to the kind's default port (or another one): a section's
// "Port" and "SSHPort" and a port parameter are refused, naming where they were read.
TEST_P(EveryKind, PortsThatAreNoPortsAreRefusedByName) {
    const TKindCase& c = GetParam();
    const std::string file = Dir.File("session.uld");
    auto refused = [&](const std::function<void()>& load, const std::string& words) {
        try {
            load();
            ADD_FAILURE() << "loaded: " << words;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(words), std::string::npos) << e.Message();
        }
    };
    auto o = c.New();
    TIniFile(file).WriteString("TargetDB", "UseSSH", "1");
    TIniFile(file).WriteString("TargetDB", "SSHPort", "22x");
    refused([&] { o->LoadFromIni(file, "TargetDB"); },
            "\"22x\" is not a port (key \"SSHPort\" of section \"TargetDB\" in the file " + file + ")");
    TIniFile(file).WriteString("TargetDB", "SSHPort", "22");
    for (const TRowProbe& row : Rows) {
        if (!row.IsPort) continue;
        // A port is its decimal digits: the platform's conversion alone would take a hexadecimal
        // form and a sign.
        for (const char* port : {"abc", "0", "65536", "0x1538", "+5432"}) {
            TIniFile(file).WriteString("TargetDB", row.Name, port);
            refused([&] { o->LoadFromIni(file, "TargetDB"); },
                    "\"" + std::string(port) + "\" is not a port (key \"" + row.Name +
                        "\" of section \"TargetDB\" in the file " + file + ")");
        }
        TIniFile(file).WriteString("TargetDB", row.Name, "");
        if (row.Param.empty()) continue;
        TStringList params;
        params.SetValue(row.Param, "-1");
        refused([&] { o->LoadFromParams(params); }, "\"-1\" is not a port (parameter \"" + row.Param + "\")");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(KindCases()), CaseName);

// --- command-line parameters ------------------------------------------------------------------

TEST(LogonParams, PrefixedKeysWithPlainFallbacks) {
    const TStringList plain = Params({"username=bob", "server=srv", "password= pass word ", "database=db"});
    auto ms = Make<TMsSqlDBLogonOption>("SQL Server");
    ms->LoadFromParams(plain);
    EXPECT_EQ(ms->Username, "bob");
    EXPECT_EQ(ms->Server, "srv");
    EXPECT_EQ(ms->Password, " pass word ");  // never trimmed
    auto my = Make<TMysqlDBLogonOption>("MySQL");
    my->LoadFromParams(plain);
    EXPECT_EQ(my->Username, "bob");
    EXPECT_EQ(my->Server, "srv");
    EXPECT_EQ(my->Database, "db");
    auto pg = Make<TPostgresDBLogonOption>("PostgreSQL");
    pg->LoadFromParams(plain);
    EXPECT_EQ(pg->Username, "bob");
    EXPECT_EQ(pg->Server, "srv");
    // No fallbacks for InterBase, Redshift and DBF.
    auto ib = Make<TInterbaseDBLogonOption>("InterBase");
    ib->Username = "old";
    ib->LoadFromParams(plain);
    EXPECT_EQ(ib->Username, "");
    EXPECT_EQ(ib->Server, "");
    auto rs = Make<TRedshiftDBLogonOption>("Redshift");
    rs->LoadFromParams(plain);
    EXPECT_EQ(rs->Username, "");
    EXPECT_EQ(rs->UseUnicode, "False");
    auto dbf = Make<TDBFDBLogonOption>("DBF");
    dbf->LoadFromParams(Params({"database=/tmp"}));
    EXPECT_EQ(dbf->Database, "");
    EXPECT_FALSE(dbf->Validate());
    EXPECT_EQ(dbf->ValidateMessage, "Please choose DBF path.");

    // Prefixed keys win and are trimmed; the prefixed password is taken as given.
    my->LoadFromParams(Params({"mysql_username= al ", "username=bob", "mysql_password=p ",
                               "mysql_unicode=TRUE", "mysql_port=3307"}));
    EXPECT_EQ(my->Username, "al");
    EXPECT_EQ(my->Password, "p ");
    EXPECT_EQ(my->UseUnicode, "true");
    EXPECT_EQ(my->Port, "3307");
    EXPECT_EQ(my->Server, "");  // every field is overwritten
    my->LoadFromParams(Params({"unicode=YES"}));
    EXPECT_EQ(my->UseUnicode, "yes");  // the MySQL fallback is lower-cased too
    EXPECT_FALSE(my->UseSSH);          // parameters never switch the tunnel on
}

TEST(LogonParams, UnicodeDefaultsAndKindSpecificKeys) {
    auto sq = Make<TSqliteDBLogonOption>("SQLite");
    sq->LoadFromParams(Params({"database=/x.db"}));
    EXPECT_EQ(sq->Database, "/x.db");
    EXPECT_EQ(sq->UseUnicode, "False");
    auto odbc = Make<TODBCDBLogonOption>("ODBC");
    odbc->LoadFromParams(Params({"server=MyDsn", "unicode=True"}));
    EXPECT_EQ(odbc->Server, "MyDsn");
    EXPECT_EQ(odbc->UseUnicode, "true");
    auto db2 = Make<TDB2DBLogonOption>("DB2");
    db2->LoadFromParams(Params({"db2_server=SAMPLE", "username=u"}));
    EXPECT_EQ(db2->Database, "SAMPLE");
    EXPECT_EQ(db2->Username, "u");
    EXPECT_EQ(db2->Protocol, "Standard");
    EXPECT_EQ(db2->UseUnicode, "False");
    EXPECT_EQ(db2->Port, "50000");  // no port given: the default one
    auto ora = Make<TOracleDBLogonOption>("Oracle");
    ora->LoadFromParams(Params({"oracle_mode=SYSDBA", "unicode=True", "oracle_database=h:1521:XE"}));
    EXPECT_EQ(ora->Mode, "sysdba");
    EXPECT_EQ(ora->UseUnicode, "True");  // the Oracle fallback keeps its letter case
    EXPECT_EQ(ora->Database, "h:1521:XE");
    auto acc = Make<TAccessDBLogonOption>("Access");
    acc->LoadFromParams(Params({"access_database=/a.accdb", "access_unicode=TRUE"}));
    EXPECT_EQ(acc->Database, "/a.accdb");
    EXPECT_EQ(acc->UseUnicode, "true");
}

struct TAuthCase {
    const char* Param;
    const char* Authentication;  // the provider option applied
};
void PrintTo(const TAuthCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Param); }

class MsSqlAuth : public ::testing::TestWithParam<TAuthCase> {};

TEST_P(MsSqlAuth, SelectsTheAuthentication) {
    auto o = Make<TMsSqlDBLogonOption>("SQL Server");
    o->LoadFromParams(Params(
        {GetParam().Param, "mssql_username=sa", "mssql_password=pw", "mssql_server=s", "mssql_database=d"}));
    TUniConnection c;
    o->ApplyToConnection(c);
    EXPECT_EQ(c.SpecificOptions.Values("Authentication"), GetParam().Authentication);
    const bool server = std::string(GetParam().Authentication) == "auServer";
    EXPECT_EQ(c.Username, server ? "sa" : "");
    EXPECT_EQ(c.Password, server ? "pw" : "");
}

INSTANTIATE_TEST_SUITE_P(Words, MsSqlAuth,
                         ::testing::Values(TAuthCase{"mssql_auth=Server", "auServer"},
                                           TAuthCase{"mssql_auth=SERVER", "auServer"},
                                           TAuthCase{"mssql_auth=SQL Server Authentication", "auServer"},
                                           TAuthCase{"auth=SQL Server Authentication", "auServer"},
                                           TAuthCase{"auth=server", "auServer"},
                                           TAuthCase{"mssql_auth=Windows Authentication", "auWindows"},
                                           TAuthCase{"mssql_auth=", "auWindows"}));

TEST(LogonParams, MsSqlEncryptAndCommandLineText) {
    auto o = Make<TMsSqlDBLogonOption>("SQL Server");
    for (const auto& [text, expected] : std::vector<std::pair<const char*, bool>>{
             {"", false}, {"TRUE", true}, {"false", false}, {"1", true}, {"0", false}}) {
        o->LoadFromParams(Params({(std::string("mssql_ssl_encrypt=") + text).c_str()}));
        EXPECT_EQ(o->SSLEncrypt, expected) << text;
    }
    EXPECT_THROW(o->LoadFromParams(Params({"mssql_ssl_encrypt=maybe"})), EConvertError);
    o->LoadFromParams(Params({"mssql_username=sa", "mssql_password=x", "mssql_server=s", "mssql_port=1433",
                              "mssql_database=d", "mssql_auth=server", "mssql_ssl_encrypt=true"}));
    EXPECT_EQ(o->ToCmdLineParams(),
              " mssql_username=\"sa\" mssql_server=\"s\" mssql_port=\"1433\" mssql_database=\"d\" "
              "mssql_auth=\"server\""
              " mssql_ssl_encrypt=\"True\"");
    auto ora = Make<TOracleDBLogonOption>("Oracle");
    ora->Username = "scott";
    ora->Protocol = "TCP/IP Connect";
    ora->Server = "h";
    ora->Port = "1521";
    ora->Database = "XE";
    EXPECT_EQ(
        ora->ToCmdLineParams(),
        " oracle_username=\"scott\" oracle_database=\"h:1521:XE\" oracle_mode=\"\" oracle_unicode=\"\"");
}

// --- validation -------------------------------------------------------------------------------

// What a check says: the key of the setting at fault and the message; no key, no fault.
struct TFaultCase {
    const char* Key;
    std::string Message;
};

// One more field of a logon filled (Fill), and what the checks say before it: Validate (the
// message; a logon for a later run asks the same but the password), and the loosest check, which
// asks for no password and for nothing a client has defaults for or a logon window makes.
struct TValidateStep {
    std::function<void(TDBLogonOption&)> Fill;  // null: the logon is complete
    std::string Whole;
    TFaultCase Loose;
    bool ByParameters = true;  // false: parameters cannot leave this field out
};

struct TValidateKind {
    const char* Label;
    const char* DBType;
    std::function<void(TDBLogonOption&)> Start;  // what the logon has before the first step
    std::vector<TValidateStep> Steps;
    bool ByParameters = true;  // the kind's parameters carry the fields the steps fill
};

template <class T>
std::function<void(TDBLogonOption&)> Set(std::string T::*field, std::string value) {
    return [field, value](TDBLogonOption& o) { dynamic_cast<T&>(o).*field = value; };
}

void ExpectValidate(TDBLogonOption& option, const std::string& message, const std::string& label) {
    EXPECT_EQ(option.Validate(), message.empty()) << label;
    EXPECT_EQ(option.ValidateMessage, message) << label;
}

// The parameters that stand for the option: its command-line text and its password.
TStringList ParamsOf(TDBLogonOption& option, const std::string& dbType) {
    return TextParams(option, TDBObjectFactory::CreateDBLogonOption(dbType)->ReadParamNames());
}

// Each field a kind asks for is named by the first check that misses it, with the one message its
// logon window shows; the same logon read back from a session section, or given as parameters,
// gets the same message.
TEST(LogonValidate, FirstMissingFieldIsNamedWithOneMessageWhereverTheLogonComesFrom) {
    TTempDir dir;
    const std::string file = dir.File("a.accdb");
    WriteWholeFile(file, "x");
    const std::string missing = dir.File("gone.db");
    const std::string session = dir.File("s.uld");
    auto pw = [](TDBLogonOption& o) { o.Password = "p"; };
    using DB2 = TDB2DBLogonOption;
    using IB = TInterbaseDBLogonOption;
    using PG = TPostgresDBLogonOption;
    using MS = TMsSqlDBLogonOption;
    using ORA = TOracleDBLogonOption;
    using RS = TRedshiftDBLogonOption;
    auto sshHost = [](TDBLogonOption& o) { o.SSHOption->Host = "gate"; };
    auto sshUser = [](TDBLogonOption& o) { o.SSHOption->UserName = "me"; };
    auto sshPassword = [](TDBLogonOption& o) { o.SSHOption->Password = "pw"; };
    const TFaultCase none{nullptr, ""};
    const TFaultCase sshHostFault{"SSHHost", "Please input SSH Host Address."};
    const TFaultCase pgServerFault{"Server", "Please enter Server (hostname or ip)."};
    const TFaultCase ibDatabase{"Database", "Please enter Database."};
    const std::string library = "/opt/fb/fbclient.so";
    const std::vector<TValidateKind> kinds = {
        {"DB2 over TCP/IP",
         "DB2",
         Set(&DB2::Protocol, "TCPIP"),
         {{Set(&DB2::Hostname, "h"), "Please input Hostname.", {"Hostname", "Please input Hostname."}},
          // Parameters without a port give the default one.
          {Set(&DB2::Port, "1"), "Please input Port.", {"Port", "Please input Port."}, false},
          {Set(&DB2::Database, "d"), "Please enter Database.", {"Database", "Please enter Database."}},
          {Set(&DB2::Username, "u"), "Please enter Username.", {"Username", "Please enter Username."}},
          {pw, "Please enter Password.", none},
          {nullptr, "", none}}},
        // Without a database the client would open a local file named after the server; a client
        // library is one of the kind's.
        {"InterBase",
         "InterBase",
         Set(&IB::ClientLibrary, library),
         {{Set(&IB::Username, "u"), "Please enter Username.", ibDatabase},
          {pw, "Please enter Password.", ibDatabase},
          {Set(&IB::Server, "s"), "Please enter Server (hostname or ip).", ibDatabase},
          {Set(&IB::Port, "1"), "Please enter Port.", ibDatabase},
          {Set(&IB::Database, "d"), ibDatabase.Message, ibDatabase},
          {Set(&IB::ClientLibrary, "libfbclient.so.2"),
           TInterbaseDBLogonOption::ClientLibraryFault(library),
           {"ClientLibrary", TInterbaseDBLogonOption::ClientLibraryFault(library)}},
          {nullptr, "", none}}},
        {"PostgreSQL through SSH",
         "PostgreSQL",
         [](TDBLogonOption& o) {
             o.UseSSH = true;
             o.SSHOption->Port = 22;
             o.SSHOption->SavePassword = true;
         },
         // The window leaves the user and password to the client's defaults, not the server: without
         // one libpq would take its default Unix socket.
         {{Set(&PG::Username, "u"), "Please enter Username.", pgServerFault},
          {pw, "Please enter Password.", pgServerFault},
          {Set(&PG::Server, "s"), "Please enter Server (hostname or ip).", pgServerFault},
          {Set(&PG::Port, "1"), "Please enter Port.", sshHostFault},
          {sshHost, sshHostFault.Message, sshHostFault},
          {sshUser, "Please input SSH Username.", {"SSHUserName", "Please input SSH Username."}},
          {sshPassword, "Please input SSH Password.", {"SSHPassword", "Please input SSH Password."}},
          {nullptr, "", none}},
         false},  // no parameter switches SSH on
        // The database may be left to the login's default in the window, not for a later run.
        {"SQL Server",
         "SQL Server",
         nullptr,
         {{Set(&MS::Server, "s"), "Please input Server.", {"Server", "Please input Server."}},
          {Set(&MS::Database, "d"),
           "Please choose Database.",
           {"Authentication", "Please choose Authentication."}},
          {Set(&MS::Authentication, "x"),
           "Please choose Authentication.",
           {"Authentication", "Please choose Authentication."}},
          {nullptr, "", none}}},
        // From the command line: no protocol, the database is the alias or the server text.
        {"Oracle without a protocol",
         "Oracle",
         nullptr,
         {{Set(&ORA::Username, "u"),
           "Please enter Oracle Username",
           {"Username", "Please enter Oracle Username"}},
          {pw, "Please enter Oracle Password", {"Database", "Please enter Database."}},
          {Set(&ORA::Database, "d"), "Please enter Database.", {"Database", "Please enter Database."}},
          {nullptr, "", none}}},
        {"Oracle over TCP/IP",
         "Oracle",
         Set(&ORA::Protocol, "TCP/IP Connect"),
         {{Set(&ORA::Username, "app[u]"),
           "Please enter Oracle Username",
           {"Username", "Please enter Oracle Username"}},
          {pw, "Please enter Oracle Password", {"Server", "Please enter Oracle Server IP"}},
          {Set(&ORA::Server, "h"),
           "Please enter Oracle Server IP",
           {"Server", "Please enter Oracle Server IP"}},
          {Set(&ORA::Port, "1521"), "Please enter Oracle Port", {"Port", "Please enter Oracle Port"}},
          {Set(&ORA::Database, "SID"),
           "Please enter Oracle Database",
           {"Database", "Please enter Oracle Database"}},
          {Set(&ORA::Username, "u"),
           "Only \"OCI Connect\" suport Proxy User",
           {"Username", "Only \"OCI Connect\" suport Proxy User"}},
          {nullptr, "", none}},
         false},  // parameters carry the server text, not its parts
        // The option's own check asks for no password; the window does (its check asks for one).
        {"Redshift",
         "Redshift",
         nullptr,
         {{Set(&RS::Endpoint, "e"), "Please input End Point.", {"Endpoint", "Please input End Point."}},
          {Set(&RS::Username, "u"), "Please input Username.", {"Username", "Please input Username."}},
          {nullptr, "", none}}},
        // A logon window makes a missing file.
        {"Access",
         "Access",
         nullptr,
         {{Set(&TAccessDBLogonOption::Database, missing),
           "Please input Access file name.",
           {"Database", "Please input Access file name."}},
          {Set(&TAccessDBLogonOption::Database, file), "File " + missing + " not exists.", none},
          {nullptr, "", none}}},
        {"SQLite",
         "SQLite",
         nullptr,
         {{Set(&TSqliteDBLogonOption::Database, missing),
           "Please input Sqlite file name.",
           {"Database", "Please input Sqlite file name."}},
          {Set(&TSqliteDBLogonOption::Database, file), "File " + missing + " not exists.", none},
          {nullptr, "", none}}},
        {"DBF",
         "DBF",
         nullptr,
         {{Set(&TDBFDBLogonOption::Database, missing),
           "Please choose DBF path.",
           {"Database", "Please choose DBF path."}},
          {Set(&TDBFDBLogonOption::Database, dir.Path().string()),
           "Path " + missing + " not exists.",
           {"Database", "Path " + missing + " not exists."}},
          {nullptr, "", none}}},
        {"ODBC",
         "ODBC",
         nullptr,
         {{Set(&TODBCDBLogonOption::Server, "dsn"), "Please choice DSN.", {"Server", "Please choice DSN."}},
          {nullptr, "", none}}},
    };
    TLogonCheck loose;
    loose.Password = false;
    loose.Complete = false;
    loose.Place = FieldPlace;
    for (const TValidateKind& kind : kinds) {
        auto o = TDBObjectFactory::CreateDBLogonOption(kind.DBType);
        o->SavePassword = true;
        if (kind.Start) kind.Start(*o);
        for (size_t i = 0; i < kind.Steps.size(); ++i) {
            const TValidateStep& step = kind.Steps[i];
            const std::string label =
                std::string(kind.Label) + " before step " + IntToStr(static_cast<int>(i));
            ExpectValidate(*o, step.Whole, label);
            const TLogonFault fault = o->FindFault(loose);
            EXPECT_EQ(fault.Message, step.Loose.Message) << label << ", loose";
            if (fault) {
                EXPECT_EQ(fault.Key, step.Loose.Key) << label << ", loose";
            }
            auto fromSection = TDBObjectFactory::CreateDBLogonOption(kind.DBType);
            o->SaveToIni(session, "TargetDB");
            fromSection->LoadFromIni(session, "TargetDB");
            ExpectValidate(*fromSection, step.Whole, label + ", from a session section");
            if (kind.ByParameters && step.ByParameters) {
                auto fromParams = TDBObjectFactory::CreateDBLogonOption(kind.DBType);
                fromParams->LoadFromParams(ParamsOf(*o, kind.DBType));
                ExpectValidate(*fromParams, step.Whole, label + ", from parameters");
            }
            if (step.Fill) step.Fill(*o);
        }
    }
}

// A logon written for a later run may lack the password (a server that trusts the user); every
// other field is asked for as by Validate.
TEST(LogonValidate, ALogonForALaterRunNeedsNoPassword) {
    for (const char* type : {"DB2", "InterBase", "MySQL", "PostgreSQL", "Oracle", "Redshift"}) {
        auto o = TDBObjectFactory::CreateDBLogonOption(type);
        EXPECT_FALSE(o->ValidateWithoutPassword()) << type;
        EXPECT_EQ(o->ValidateMessage.find("Password"), std::string::npos)
            << type << ": " << o->ValidateMessage;
    }
}

// --- connections ------------------------------------------------------------------------------

TEST(LogonConnection, FileKindsApplyAndReadBack) {
    TUniConnection c;
    auto acc = Make<TAccessDBLogonOption>("Access");
    for (const auto& [path, version] : std::vector<std::pair<const char*, const char*>>{
             {"/x/A.ACCDB", "dvAccdb"}, {"/x/a.mdb", "dvAuto"}, {"/x/noext", "dvAuto"}}) {
        acc->Database = path;
        acc->ApplyToConnection(c);
        EXPECT_EQ(c.SpecificOptions.Values("DriverVersion"), version) << path;
    }
    acc->Username = "admin";
    acc->Password = "pw";
    acc->UseUnicode = "True";
    acc->ApplyToConnection(c);
    TAccessDBLogonOption accBack;
    accBack.LoadFromConnection(c);
    EXPECT_EQ(accBack.Database, "/x/noext");
    EXPECT_EQ(accBack.Username, "admin");
    EXPECT_EQ(accBack.Password, "pw");
    EXPECT_EQ(accBack.UseUnicode, "True");

    TUniConnection d;
    auto dbf = Make<TDBFDBLogonOption>("DBF");
    dbf->Database = "/dbf";
    dbf->DBFFormat = "dfdBaseIII";
    dbf->CodePage = "dpDefault";
    dbf->UseUnicode = "False";
    dbf->ApplyToConnection(d);
    for (const char* flag :
         {"IgnoreDataErrors", "IgnoreMetadataErrors", "IgnoreBrokenTables", "AllFieldsAsNullable", "Direct"})
        EXPECT_EQ(d.SpecificOptions.Values(flag), "True") << flag;
    TDBFDBLogonOption dbfBack;
    dbfBack.LoadFromConnection(d);
    EXPECT_EQ(dbfBack.DBFFormat, "dfdBaseIII");
    EXPECT_EQ(dbfBack.Database, "/dbf");
    EXPECT_EQ(dbf->ToLogString(),
              "DBType: DBF, UseSSH: 0, UseUnicode: False, DBFFormat: dfdBaseIII, CodePage: dpDefault");

    TUniConnection s;
    auto sq = Make<TSqliteDBLogonOption>("SQLite");
    sq->InitConnection(s);
    EXPECT_EQ(s.SpecificOptions.Values("Direct"), "True");
    EXPECT_EQ(s.SpecificOptions.Values("NativeDate"), "False");
    EXPECT_EQ(s.SpecificOptions.Values("LockingMode"), "lmNormal");

    TUniConnection o;
    auto odbc = Make<TODBCDBLogonOption>("ODBC");
    odbc->Server = "Dsn1";
    odbc->Username = "u";
    odbc->ApplyToConnection(o);
    EXPECT_EQ(o.Server, "Dsn1");
    TODBCDBLogonOption odbcBack;
    odbcBack.LoadFromConnection(o);
    EXPECT_EQ(odbcBack.Server, "Dsn1");
}

TEST(LogonConnection, ServerKindsPortsAndSsl) {
    TUniConnection c;
    auto ib = Make<TInterbaseDBLogonOption>("InterBase");
    ib->Port = "x";
    ib->ApplyToConnection(c);
    EXPECT_EQ(c.Port, 3050);
    auto my = Make<TMysqlDBLogonOption>("MySQL");
    my->Port = "";
    my->ApplyToConnection(c);
    EXPECT_EQ(c.Port, 3306);
    EXPECT_EQ(c.SpecificOptions.Values("Protocol"), "mpDefault");
    my->UseSSL = true;
    my->SSLOption->CACert = "/ca";
    my->SSLOption->Cert = "/cert";
    my->SSLOption->Key = "/key";
    my->Port = "3310";
    my->ApplyToConnection(c);
    EXPECT_EQ(c.SpecificOptions.Values("Protocol"), "mpSSL");
    EXPECT_EQ(c.SpecificOptions.Values("SSLKey"), "/key");
    TMysqlDBLogonOption myBack;
    myBack.LoadFromConnection(c);
    EXPECT_TRUE(myBack.UseSSL);
    EXPECT_EQ(myBack.SSLOption->CACert, "/ca");
    EXPECT_EQ(myBack.Port, "3310");

    TUniConnection p;
    auto pg = Make<TPostgresDBLogonOption>("PostgreSQL");
    pg->Port = "no";
    pg->ApplyToConnection(p);
    EXPECT_EQ(p.Port, 5432);
    EXPECT_EQ(p.SpecificOptions.Values("SSLMode"), "smAllow");
    TPostgresDBLogonOption pgBack;
    pgBack.SSLOption->Cert = "stale";
    pgBack.LoadFromConnection(p);
    EXPECT_FALSE(pgBack.UseSSL);
    EXPECT_EQ(pgBack.SSLOption->Cert, "");
    pg->UseSSL = true;
    pg->SSLOption->Cert = "/c";
    pg->ApplyToConnection(p);
    EXPECT_EQ(p.SpecificOptions.Values("SSLMode"), "smVerifyFull");
    pgBack.LoadFromConnection(p);
    EXPECT_TRUE(pgBack.UseSSL);
    EXPECT_EQ(pgBack.SSLOption->Cert, "/c");

    TUniConnection m;
    auto ms = Make<TMsSqlDBLogonOption>("SQL Server");
    ms->Port = "";
    ms->SSLEncrypt = true;
    ms->Authentication = "SQL Server Authentication";
    ms->ApplyToConnection(m);
    EXPECT_EQ(m.Port, 1433);
    EXPECT_EQ(m.SpecificOptions.Values("Provider"), "prDirect");
    EXPECT_EQ(m.SpecificOptions.Values("Encrypt"), "True");
    EXPECT_EQ(m.SpecificOptions.Values("UseUnicode"), "");
    m.Port = 0;
    TMsSqlDBLogonOption msBack;
    msBack.LoadFromConnection(m);
    EXPECT_EQ(msBack.Port, "1433");
    EXPECT_TRUE(msBack.SSLEncrypt);
    EXPECT_EQ(msBack.Authentication, "SQL Server Authentication");
    m.SpecificOptions.SetValue("Authentication", "auWindows");
    msBack.LoadFromConnection(m);
    EXPECT_EQ(msBack.Authentication, "Windows Authentication");

    // Redshift: host ":" port "/" database; the port is converted strictly.
    TUniConnection r;
    auto rs = Make<TRedshiftDBLogonOption>("Redshift");
    rs->Endpoint = "cluster.example:5439/dev";
    rs->ApplyToConnection(r);
    EXPECT_EQ(r.Server, "cluster.example");
    EXPECT_EQ(r.Port, 5439);
    EXPECT_EQ(r.Database, "dev");
    TRedshiftDBLogonOption rsBack;
    rsBack.LoadFromConnection(r);
    EXPECT_EQ(rsBack.Endpoint, "cluster.example:5439/dev");
    rs->Endpoint = "cluster.example/dev";
    EXPECT_THROW(rs->ApplyToConnection(r), EConvertError);
}

// PostgreSQL SSL: the certificate and the host name are verified, with a CA file or without one
// (the system's trust store); through a tunnel the connection reaches its local end, and the name
// verified stays the server's (SSLHostName).
struct TPgSslCase {
    bool UseSSL;
    const char* CACert;
    bool UseSSH;
    const char* Mode;
    const char* HostName;
};

TEST(LogonConnection, PostgresSslVerifiesTheServersNameWithOrWithoutACaFileAndTunnel) {
    for (const TPgSslCase& c :
         {TPgSslCase{false, "/ca.crt", false, "smAllow", ""},
          TPgSslCase{false, "/ca.crt", true, "smAllow", ""}, TPgSslCase{true, "", false, "smVerifyFull", ""},
          TPgSslCase{true, " ", true, "smVerifyFull", "db.example"},
          TPgSslCase{true, "/ca.crt", false, "smVerifyFull", ""},
          TPgSslCase{true, "/ca.crt", true, "smVerifyFull", "db.example"}}) {
        const std::string what = std::string(c.CACert) + (c.UseSSL ? " ssl" : "") + (c.UseSSH ? " ssh" : "");
        auto pg = Make<TPostgresDBLogonOption>("PostgreSQL");
        pg->Username = "u";
        pg->Server = "db.example";
        pg->Port = "5432";
        pg->Database = "d";
        pg->UseSSL = c.UseSSL;
        pg->UseSSH = c.UseSSH;
        pg->SSLOption->CACert = c.CACert;
        TUniConnection conn;
        pg->ApplyToConnection(conn);
        EXPECT_EQ(conn.SpecificOptions.Values("SSLMode"), c.Mode) << what;
        EXPECT_EQ(conn.SpecificOptions.Values("SSLHostName"), c.HostName) << what;
        TPostgresDBLogonOption back;
        back.LoadFromConnection(conn);
        EXPECT_EQ(back.UseSSL, c.UseSSL) << what;
        EXPECT_EQ(back.SSLOption->CACert, c.UseSSL ? c.CACert : "") << what;
        EXPECT_EQ(pg->GetConnectionDescription(conn), "u@db.example:5432:d") << what;
    }
}

// Azure SQL logons connect through the "SQL Server" provider, so their option must ask for the
// encryption: no server runs here, so the check stops at the driver's connection string.
struct TAzureCase {
    const char* Name;
    const char* LogonType;   // the logon that connects
    const char* WrittenBy;   // the kind whose option wrote the section ("" = by hand)
    const char* SSLEncrypt;  // the section's key when written by hand; or a parameter value
    bool FromParams;
    const char* Encryption;  // what the connection string asks for
};

void PrintTo(const TAzureCase& c, std::ostream* os) { *os << c.Name; }

class AzureEncryption : public ::testing::TestWithParam<TAzureCase> {};

TEST_P(AzureEncryption, ReachesTheConnectionString) {
    const TAzureCase& c = GetParam();
    TTempDir dir;
    const std::string session = dir.File("session.uld");
    if (*c.WrittenBy) {
        auto writer = Make<TMsSqlDBLogonOption>(c.WrittenBy);
        writer->Server = "x.database.windows.net";
        writer->Database = "sales";
        writer->Authentication = "SQL Server Authentication";
        writer->SSLEncrypt = false;
        writer->SaveToIni(session, "TargetDB");
    } else {
        TIniFile ini(session);
        ini.WriteString("TargetDB", "Server", "x.database.windows.net");
        ini.WriteString("TargetDB", "Database", "sales");
        ini.WriteString("TargetDB", "Authentication", "SQL Server Authentication");
        ini.WriteString("TargetDB", "SSLEncrypt", c.SSLEncrypt);
    }
    TDBLogon logon(c.LogonType);
    TDBLogonOption& option = *logon.GetLogonOption();
    if (c.FromParams) {
        option.LoadFromParams(
            Params({"mssql_server=x.database.windows.net", "mssql_database=sales", "mssql_auth=server",
                    (std::string("mssql_ssl_encrypt=") + c.SSLEncrypt).c_str()}));
    } else {
        option.LoadFromIni(session, "TargetDB");
    }
    TUniConnection& conn = *logon.GetConnection();
    option.ApplyToConnectionWithSSH(conn, *logon.SSHConnection);
    EXPECT_EQ(conn.ProviderName, "SQL Server");
    TConnectParams p;
    p.ProviderName = conn.ProviderName;
    p.Server = conn.Server;
    p.Port = conn.Port;
    p.Database = conn.Database;
    p.Username = conn.Username;
    p.Password = conn.Password;
    p.Options = &conn.SpecificOptions;
    const std::string text = MsSqlConnectionString(p, "FreeTDS");
    EXPECT_NE(text.find(std::string(";Encryption=") + c.Encryption + ";"), std::string::npos) << text;
    // What the logon saves (its recent list, a session) keeps the encryption for a re-run.
    option.SaveToIni(dir.File("again.uld"), "TargetDB");
    EXPECT_EQ(TIniFile(dir.File("again.uld")).ReadString("TargetDB", "SSLEncrypt", ""),
              std::string(c.Encryption) == "require" ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(
    Logons, AzureEncryption,
    ::testing::Values(
        TAzureCase{"AzureFromItsOwnSection", "Azure SQL", "Azure SQL", "", false, "require"},
        TAzureCase{"AzureFromAnOlderSectionWithoutEncryption", "Azure SQL", "", "0", false, "require"},
        TAzureCase{"AzureFromParameters", "Azure SQL", "", "false", true, "require"},
        // A session written by an Azure logon is run again as "SQL Server".
        TAzureCase{"AzureSessionRunAsSqlServer", "SQL Server", "Azure SQL", "", false, "require"},
        TAzureCase{"SqlServerWithoutEncryption", "SQL Server", "SQL Server", "", false, "request"},
        TAzureCase{"SqlServerEncrypted", "SQL Server", "", "1", false, "require"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LogonConnection, DB2ServerFormsAndStrictPort) {
    TUniConnection c;
    auto db2 = Make<TDB2DBLogonOption>("DB2");
    db2->Hostname = "dbhost";
    db2->Port = "50001";
    db2->Database = "SAMPLE";
    db2->Username = "u";
    db2->Protocol = "TCPIP";
    db2->ApplyToConnection(c);
    EXPECT_EQ(c.Server, "dbhost");
    EXPECT_EQ(c.Port, 50001);
    EXPECT_EQ(db2->GetConnectionDescription(c), "u@dbhost:50001:SAMPLE");
    db2->Protocol = "Standard";
    EXPECT_EQ(db2->GetConnectionDescription(c), "u@SAMPLE");
    db2->Port = "5x";
    EXPECT_THROW(db2->ApplyToConnection(c), EConvertError);
    db2->Port = " ";
    db2->ApplyToConnection(c);
    EXPECT_EQ(c.Port, 50000);
    db2->Port = "50001";
    db2->ApplyToConnection(c);

    TDB2DBLogonOption back;
    back.LoadFromConnection(c);  // the bare host name ApplyToConnection leaves
    EXPECT_EQ(back.Hostname, "dbhost");
    EXPECT_EQ(back.Port, "50001");
    EXPECT_EQ(back.Database, "SAMPLE");
    EXPECT_EQ(back.Protocol, "TCPIP");
    c.Server = "Database=TEST;Protocol=TCPIP;Hostname=h2;Port=50002";
    back.LoadFromConnection(c);
    EXPECT_EQ(back.Database, "TEST");
    EXPECT_EQ(back.Hostname, "h2");
    EXPECT_EQ(back.Port, "50002");
    c.Server = "Database=ALIAS";
    back.LoadFromConnection(c);
    EXPECT_EQ(back.Protocol, "");
    EXPECT_EQ(back.Port, "");
}

TEST(LogonConnection, OracleServerTexts) {
    TUniConnection c;
    auto o = Make<TOracleDBLogonOption>("Oracle");
    o->Protocol = "OCI Connect";
    o->Database = "SALES";
    o->ApplyToConnection(c);
    EXPECT_EQ(c.Server, "SALES");
    EXPECT_EQ(c.SpecificOptions.IndexOfName("Direct"), -1);
    EXPECT_EQ(c.SpecificOptions.Values("ConnectMode"), "cmNormal");
    EXPECT_EQ(c.SpecificOptions.Values("CharLength"), "0");

    o->Protocol = "TCP/IP Connect";
    o->Server = "h";
    o->Port = "1521";
    o->Database = "XE";
    o->Mode = "SYSDBA";
    o->UseUnicode = "TRUE";
    o->ApplyToConnection(c);
    EXPECT_EQ(c.Server, "h:1521:XE");
    EXPECT_EQ(c.SpecificOptions.Values("Direct"), "True");
    EXPECT_EQ(c.SpecificOptions.Values("ConnectMode"), "cmSYSDBA");
    EXPECT_EQ(c.SpecificOptions.Values("CharLength"), "1");

    // A database that is itself host:port:sid is the server text.
    TUniConnection d;
    o->Protocol = "OCI Connect";
    o->Database = "other:1522:ORCL";
    o->ApplyToConnection(d);
    EXPECT_EQ(d.Server, "other:1522:ORCL");
    EXPECT_EQ(d.SpecificOptions.Values("Direct"), "True");

    // From the command line (no protocol): an alias stays an alias.
    TUniConnection e;
    auto cmd = Make<TOracleDBLogonOption>("Oracle");
    cmd->LoadFromParams(Params({"oracle_database=SALES"}));
    cmd->ApplyToConnection(e);
    EXPECT_EQ(e.Server, "SALES");

    struct TParse {
        const char* Server;
        const char* Protocol;
        const char* Host;
        const char* Port;
        const char* Database;
    };
    for (const TParse& p : {TParse{"ALIAS", "OCI Connect", "", "", "ALIAS"},
                            TParse{"h:1600", "TCP/IP Connect", "h", "1600", "ORCL"},
                            TParse{"h:1521:XE", "TCP/IP Connect", "h", "1521", "XE"}}) {
        TUniConnection f;
        f.Server = p.Server;
        f.SpecificOptions.SetValue("ConnectMode", "cmSYSOPER");
        TOracleDBLogonOption back;
        back.LoadFromConnection(f);
        EXPECT_EQ(back.Protocol, p.Protocol) << p.Server;
        EXPECT_EQ(back.Server, p.Host) << p.Server;
        EXPECT_EQ(back.Port, p.Port) << p.Server;
        EXPECT_EQ(back.Database, p.Database) << p.Server;
        EXPECT_EQ(back.Mode, "sysoper");
    }
}

TEST(LogonConnection, OracleRetryOnlyForUnknownSid) {
    auto o = Make<TOracleDBLogonOption>("Oracle");
    EXPECT_TRUE(o->CanRetryConnect());
    o->Server = "127.0.0.1";
    o->Port = "1";
    o->Database = "XE";
    TUniConnection c;
    c.ProviderName = "Oracle";
    // Told by the error's code as the Oracle provider sets it (no Oracle server here): another code,
    // or a text that only names 12505, is raised again without a further attempt.
    for (const EDatabaseError& other : {EDatabaseError("ORA-12154: could not resolve", "", 12154),
                                        EDatabaseError("ORA-12154: could not resolve (not 12505)")}) {
        try {
            o->RetryConnect(c, other);
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), other.what());
        }
        EXPECT_EQ(c.Server, "");
    }
    // 12505: the service-name attempt, then the SID attempt (both fail here: no listener).
    EXPECT_THROW(o->RetryConnect(
                     c, EDatabaseError("ORA-12505: TNS:listener does not currently know of SID", "", 12505)),
                 EDatabaseError);
    EXPECT_EQ(c.Server, "127.0.0.1:1:sid=XE");
}

// --- stored bytes -----------------------------------------------------------------------------

// What the server kinds write is read by earlier and later versions of the program: the section's
// keys in their order, the command-line names and what reaches the connection stay fixed.
struct TGoldenCase {
    const char* DBType;
    std::function<void(TDBLogonOption&)> Fill;
    const char* Section;  // the whole file after SaveToIni of the filled option
    const char* Params;   // "|"-separated name=value pairs, prefixed and plain names mixed
    const char* CmdLine;  // ToCmdLineParams after LoadFromParams(Params)
    const char* Applied;  // Server|Port|Database|Username|Password of the connection after that
};

void PrintTo(const TGoldenCase& c, std::ostream* os) { *os << c.DBType; }

template <class T>
std::function<void(TDBLogonOption&)> FillServer(std::function<void(T&)> extra = nullptr) {
    return [extra](TDBLogonOption& o) {
        T& t = dynamic_cast<T&>(o);
        t.Username = "user1";
        t.Server = "host1";
        t.Port = "4321";
        t.Database = "db1";
        if (extra) extra(t);
    };
}

class ServerKindBytes : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(ServerKindBytes, SectionCommandLineAndConnectionStayAsWritten) {
    const TGoldenCase& c = GetParam();
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    auto o = TDBObjectFactory::CreateDBLogonOption(c.DBType);
    ASSERT_TRUE(o);
    c.Fill(*o);
    o->UseUnicode = "True";
    o->SaveToIni(file, "TargetDB");
    EXPECT_EQ(ReadWholeFile(file), c.Section);

    // Read back and written again to a new file: the same bytes.
    auto back = TDBObjectFactory::CreateDBLogonOption(c.DBType);
    back->LoadFromIni(file, "TargetDB");
    back->SaveToIni(dir.File("again.uld"), "TargetDB");
    EXPECT_EQ(ReadWholeFile(dir.File("again.uld")), c.Section);

    TStringList params;
    for (const std::string& pair : SplitString(c.Params, "|")) params.Add(pair);
    auto p = TDBObjectFactory::CreateDBLogonOption(c.DBType);
    p->LoadFromParams(params);
    EXPECT_EQ(p->ToCmdLineParams(), c.CmdLine);
    TUniConnection conn;
    p->ApplyToConnection(conn);
    EXPECT_EQ(conn.Server + "|" + IntToStr(conn.Port) + "|" + conn.Database + "|" + conn.Username + "|" +
                  conn.Password,
              c.Applied);
}

const TGoldenCase kGoldenCases[] = {
    {"MySQL", FillServer<TMysqlDBLogonOption>(),
     "[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=0\r\nPassword=\r\n"
     "UseUnicode=1\r\nUseSSH=0\r\nUseSSL=0\r\nDBType=MySQL\r\nServer=host1\r\n"
     "Port=4321\r\nUsername=user1\r\nDatabase=db1\r\n",
     "mysql_username=pu|server=ps|database=pd|mysql_port=3310|password=pw|mysql_unicode=TRUE",
     " mysql_username=\"pu\" mysql_server=\"ps\" mysql_database=\"pd\" mysql_port=\"3310\" "
     "mysql_unicode=\"true\"",
     "ps|3310|pd|pu|pw"},
    {"PostgreSQL", FillServer<TPostgresDBLogonOption>(),
     "[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=0\r\nPassword=\r\n"
     "UseUnicode=1\r\nUseSSH=0\r\nUseSSL=0\r\nDBType=PostgreSQL\r\nServer=host1\r\n"
     "Port=4321\r\nUsername=user1\r\nDatabase=db1\r\n",
     "postgres_username=pu|server=ps|postgres_database=pd|port=5440|postgres_password=pw|unicode=True",
     " postgres_username=\"pu\" postgres_server=\"ps\" postgres_database=\"pd\" postgres_port=\"5440\" "
     "postgres_unicode=\"true\"",
     "ps|5440|pd|pu|pw"},
    {"InterBase",
     FillServer<TInterbaseDBLogonOption>([](TInterbaseDBLogonOption& o) { o.ClientLibrary = "/lib/fb.so"; }),
     "[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=0\r\nPassword=\r\n"
     "UseUnicode=1\r\nUseSSH=0\r\nUseSSL=0\r\nDBType=InterBase\r\nServer=host1\r\n"
     "Port=4321\r\nUsername=user1\r\nDatabase=db1\r\nClientLibrary=/lib/fb.so\r\n",
     "interbase_username=pu|interbase_server=ps|database=pd|interbase_port=3051|interbase_password=pw|"
     "interbase_client_library=/fb.so|interbase_unicode=FALSE",
     " interbase_username=\"pu\" interbase_server=\"ps\" interbase_database=\"\" interbase_port=\"3051\" "
     "interbase_client_library=\"/fb.so\" interbase_unicode=\"false\"",
     "ps|3051||pu|pw"},
    {"SQL Server", FillServer<TMsSqlDBLogonOption>([](TMsSqlDBLogonOption& o) {
         o.Authentication = "SQL Server Authentication";
         o.SSLEncrypt = true;
     }),
     "[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=0\r\nPassword=\r\n"
     "UseUnicode=1\r\nUseSSH=0\r\nUseSSL=0\r\nDBType=SQL Server\r\nServer=host1\r\n"
     "Port=4321\r\nAuthentication=SQL Server Authentication\r\nUsername=user1\r\n"
     "Database=db1\r\nSSLEncrypt=1\r\n",
     "mssql_username=pu|server=ps|mssql_database=pd|port=1434|mssql_password=pw|mssql_auth=server",
     " mssql_username=\"pu\" mssql_server=\"ps\" mssql_port=\"1434\" mssql_database=\"pd\" "
     "mssql_auth=\"server\" mssql_ssl_encrypt=\"False\"",
     "ps|1434|pd|pu|pw"},
    // Azure SQL always encrypts, and says so where it is stored: a session re-run logs on as
    // "SQL Server".
    {"Azure SQL", FillServer<TMsSqlDBLogonOption>(),
     "[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=0\r\nPassword=\r\n"
     "UseUnicode=1\r\nUseSSH=0\r\nUseSSL=0\r\nDBType=SQL Server\r\nServer=host1\r\n"
     "Port=4321\r\nAuthentication=\r\nUsername=user1\r\nDatabase=db1\r\n"
     "SSLEncrypt=1\r\n",
     "username=pu|mssql_server=ps|database=pd|mssql_port=1435|password=pw|auth=SQL Server Authentication",
     " mssql_username=\"pu\" mssql_server=\"ps\" mssql_port=\"1435\" mssql_database=\"pd\" mssql_auth=\"SQL "
     "Server Authentication\" mssql_ssl_encrypt=\"True\"",
     "ps|1435|pd|pu|pw"},
    {"Oracle", FillServer<TOracleDBLogonOption>([](TOracleDBLogonOption& o) {
         o.Protocol = "TCP/IP Connect";
         o.Mode = "SYSDBA";
     }),
     "[TargetDB]\r\nSavePassword=0\r\nPasswordEncrypted=0\r\nPassword=\r\n"
     "UseUnicode=1\r\nUseSSH=0\r\nUseSSL=0\r\nDBType=Oracle\r\nUsername=user1\r\n"
     "Protocol=TCP/IP Connect\r\nServer=host1\r\nPort=4321\r\nDatabase=db1\r\n"
     "Mode=SYSDBA\r\n",
     "oracle_username=pu|database=h:1522:XE|password=pw|oracle_mode=Normal",
     " oracle_username=\"pu\" oracle_database=\"h:1522:XE\" oracle_mode=\"normal\" oracle_unicode=\"False\"",
     "h:1522:XE|0||pu|pw"},
};

INSTANTIATE_TEST_SUITE_P(ServerKinds, ServerKindBytes, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<TGoldenCase>& info) {
                             std::string n = info.param.DBType;
                             std::erase(n, ' ');
                             return n;
                         });

}  // namespace quorlix::test
