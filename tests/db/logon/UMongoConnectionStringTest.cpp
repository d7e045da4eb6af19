// Connection strings, URI parsing and the SRV look-up of the MongoDB logon, without a server.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "QxTestEnv.h"
#include "db/logon/UDnsSrvResolver.h"
#include "db/logon/UMongoConnectionString.h"
#include "db/logon/UMongoLogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// Answers SRV look-ups from a table; a name not in it fails as a name server would.
class TFakeSrvResolver : public IDnsSrvResolver {
public:
    TFakeSrvResolver() { SetDnsSrvResolver(this); }
    ~TFakeSrvResolver() override { SetDnsSrvResolver(nullptr); }
    std::vector<TSrvRecord> LookupSrv(const std::string& name) override {
        Asked.push_back(name);
        auto f = Answers.find(name);
        if (f == Answers.end())
            throw Exception("Cannot look up the DNS SRV records of \"" + name + "\": Unknown host");
        return f->second;
    }
    std::map<std::string, std::vector<TSrvRecord>> Answers;
    std::vector<std::string> Asked;
};

TEST(MongoUriPassword, GetReplaceMask) {
    const std::string uri = "mongodb://me:pw%40x@h:1/db?authSource=admin";
    EXPECT_EQ(GetUriPassword(uri), "pw%40x");
    EXPECT_EQ(ReplaceUriPassword(uri, "pw%40x"), "mongodb://me:<password>@h:1/db?authSource=admin");
    EXPECT_EQ(MaskUriPassword(uri), "mongodb://me:<password>@h:1/db?authSource=admin");
    EXPECT_EQ(ReplaceUriPassword(uri, "other"), uri);
    EXPECT_EQ(GetUriPassword("mongodb://h:1/db"), "");
    EXPECT_EQ(GetUriPassword("mongodb://me@h:1/db"), "");
    EXPECT_EQ(MaskUriPassword("mongodb://h:1/db"), "mongodb://h:1/db");
}

TEST(MongoUriDatabase, ReplacesThePathAndKeepsTheRest) {
    const struct {
        const char* Uri;
        const char* Database;
        const char* Expected;
    } cases[] = {
        {"mongodb://h:1/db?authSource=admin", "other", "mongodb://h:1/other?authSource=admin"},
        {"mongodb://me:pw@h:1/db", "other", "mongodb://me:pw@h:1/other"},
        {"mongodb://h:1/", "other", "mongodb://h:1/other"},
        {"mongodb://h:1", "other", "mongodb://h:1/other"},
        {"mongodb://h:1?ssl=true", "other", "mongodb://h:1/other?ssl=true"},
        {"mongodb://a:1,b:2/db?replicaSet=r", "other", "mongodb://a:1,b:2/other?replicaSet=r"},
        {"mongodb+srv://cluster.example.net/db", "other", "mongodb+srv://cluster.example.net/other"},
        {"mongodb://h:1/db", "", "mongodb://h:1/db"},
        {"not a uri", "other", "not a uri"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceUriDatabase(c.Uri, c.Database), c.Expected) << c.Uri;
}

TEST(MongoUriDatabase, DescriptionNamesTheDatabaseInUse) {
    for (const bool uriMode : {true, false}) {
        TMongoLogonOption option;
        option.ConnectType = uriMode ? "URI" : "Options";
        option.URI = "mongodb://me:pw@h:1/shop?authSource=admin";
        option.Server = "h";
        option.Port = 1;
        option.Database = "shop";
        TUniConnection c;
        option.ApplyToConnection(c);
        const std::string before = option.GetConnectionDescription(c);
        EXPECT_NE(before.find("shop"), std::string::npos) << before;
        c.Database = "other";  // chosen after the logon
        const std::string after = option.GetConnectionDescription(c);
        EXPECT_EQ(after, uriMode ? "mongodb://me@h:1/other?authSource=admin" : "h:1:other");
    }
}

// The text is the password itself: every "%" of it is a character, so "ab%41c" stays "ab%41c" on
// the server instead of becoming "abAc".
TEST(MongoUriPassword, PercentEncodeAndDecodeUriPart) {
    const struct {
        const char* Text;
        const char* Encoded;
    } cases[] = {
        {"a b@c", "a%20b%40c"},
        {"50%25", "50%2525"},
        {"ab%41c", "ab%2541c"},
        {"100%", "100%25"},
        {"", ""},
        {"j:k\\l@x/y", "j%3Ak%5Cl%40x%2Fy"},
        {"?#&=+;", "%3F%23&%3D+%3B"},
        {"\xC3\xA9", "%C3%A9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncodeUriPart(c.Text), c.Encoded) << c.Text;
        EXPECT_EQ(PercentDecodeUriPart(c.Encoded), c.Text) << c.Encoded;
    }
    // A "%" that starts no escape is kept as it is written.
    EXPECT_EQ(PercentDecodeUriPart("50%"), "50%");
    EXPECT_EQ(PercentDecodeUriPart("a%4"), "a%4");
    EXPECT_EQ(PercentDecodeUriPart("%zz%41"), "%zzA");
}

// A password put into a URI for its "<password>", or given beside the options, reaches the
// connection as it is (the connection string encodes it), and the URI still names the server and
// database it named; nothing shown or saved holds it.
TEST(MongoUriPassword, ReservedCharactersReachTheConnectionAsTheyAre) {
    test::TTempConfigHome home;
    test::TTempDir dir;
    const char* const passwords[] = {"p@ss", "j:k\\l@127.0.0.2:1/other", "ab%41c", "a b?#&=/", "x%"};
    for (const char* password : passwords) {
        SCOPED_TRACE(password);
        const std::string file = dir.File("s.uld");
        TIniFile ini(file);
        ini.WriteString("SourceDB", "ConnectType", "URI");
        ini.WriteString("SourceDB", "URI", "mongodb://me:<password>@h:1/db?authSource=admin");
        ini.WriteString("SourceDB", "SavePassword", "1");
        ini.WriteString("SourceDB", "PasswordEncrypted", "0");
        ini.WriteString("SourceDB", "Password", password);
        TMongoLogonOption o;
        o.LoadFromIni(file, "SourceDB");
        TUniConnection c;
        o.ApplyToConnection(c);
        EXPECT_EQ(c.Server, "h");
        EXPECT_EQ(c.Port, 1);
        EXPECT_EQ(c.Database, "db");
        EXPECT_EQ(c.Username, "me");
        EXPECT_EQ(c.Password, password);
        EXPECT_EQ(BuildMongoConnectionString(c),
                  "mongodb://me:" + PercentEncodeUriPart(password) + "@h:1/?authSource=admin");
        EXPECT_EQ(o.GetConnectionDescription(c), "mongodb://me@h:1/db?authSource=admin");

        // Saved again (a batch file's session): the password itself, enciphered; the URI comes back.
        const std::string saved = dir.File("saved.uld");
        o.SaveToIni(saved, "SourceDB");
        EXPECT_EQ(TIniFile(saved).ReadString("SourceDB", "URI", ""),
                  "mongodb://me:<password>@h:1/db?authSource=admin");
        TMongoLogonOption back;
        back.LoadFromIni(saved, "SourceDB");
        EXPECT_EQ(back.Password, password);
        EXPECT_EQ(back.URI, o.URI);

        // The options form: the password as typed.
        TMongoLogonOption options;
        options.Server = "h";
        options.Username = "u@x";
        options.Password = password;
        options.Database = "db";
        options.ApplyToConnection(c);
        EXPECT_EQ(c.Password, password);
        EXPECT_EQ(BuildMongoConnectionString(c),
                  "mongodb://u%40x:" + PercentEncodeUriPart(password) + "@h:27017/?authSource=db");
    }
}

TEST(MongoConnectionString, BuiltFromConnection) {
    TUniConnection c;
    EXPECT_EQ(BuildMongoConnectionString(c), "mongodb://localhost:27017/");
    c.Server = "db1";
    c.Port = 27018;
    c.Username = "u:1";
    c.Password = "p@ss";
    c.SpecificOptions.SetValue("MongoDB.ConnectionOptions", "authSource=admin");
    EXPECT_EQ(BuildMongoConnectionString(c), "mongodb://u%3A1:p%40ss@db1:27018/?authSource=admin");
    // A host list keeps its own ports; the separate port is not appended after the last host.
    c.Server = "h1:1,h2:2";
    c.Username.clear();
    c.SpecificOptions.SetValue("AdditionalServers", "h3:3");
    EXPECT_EQ(BuildMongoConnectionString(c), "mongodb://h1:1,h2:2,h3:3/?authSource=admin");
}

struct TParseCase {
    const char* Name;
    const char* Uri;
    const char* Server;
    int Port;
    const char* Database;
    const char* User;
    const char* Password;
    const char* Options;
};
void PrintTo(const TParseCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoParseUri : public ::testing::TestWithParam<TParseCase> {};

TEST_P(MongoParseUri, FillsTheSettings) {
    TFakeSrvResolver dns;
    dns.Answers["_mongodb._tcp.cluster0.example.net"] = {{"a.example.net", 27017, 0, 0},
                                                         {"b.example.net", 27018, 0, 0}};
    const TParseCase& c = GetParam();
    TMongoLogonOption o;
    o.ConnectType = "URI";
    o.URI = c.Uri;
    o.ParseUri();
    EXPECT_EQ(o.Server, c.Server);
    EXPECT_EQ(o.Port, c.Port);
    EXPECT_EQ(o.Database, c.Database);
    EXPECT_EQ(o.Username, c.User);
    EXPECT_EQ(o.Password, c.Password);
    EXPECT_EQ(o.ConnectionOptions, c.Options);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MongoParseUri,
    ::testing::Values(
        // User and password are decoded: the connection holds them as they are.
        TParseCase{"EncodedAtInPassword", "mongodb://user:p%40ss@host:27018/sales?authSource=admin", "host",
                   27018, "sales", "user", "p@ss", "authSource=admin"},
        TParseCase{"EncodedUserAndPercent", "mongodb://us%3Aer:ab%2541c@host/sales?authSource=admin", "host",
                   27017, "sales", "us:er", "ab%41c", "authSource=admin"},
        TParseCase{"SeveralHosts", "mongodb://h1:1,h2:2/db?replicaSet=rs", "h1:1,h2:2", 27017, "db", "", "",
                   "replicaSet=rs"},
        TParseCase{"NoPort", "mongodb://host/db", "host", 27017, "db", "", "", ""},
        TParseCase{"UserWithoutColon", "mongodb://user@host:1/", "host", 1, "", "", "", ""},
        TParseCase{"CredentialsDatabaseNoAuthSource", "mongodb://u:p@host/sales", "host", 27017, "sales", "u",
                   "p", "authSource=sales"},
        TParseCase{"SrvNoQuery", "mongodb+srv://u:p@cluster0.example.net/db",
                   "a.example.net:27017,b.example.net:27018", 27017, "db", "u", "p",
                   "ssl=true&authSource=db"},
        TParseCase{"SrvPlain", "mongodb+srv://cluster0.example.net/",
                   "a.example.net:27017,b.example.net:27018", 27017, "", "", "", "ssl=true"},
        TParseCase{"SrvWithOptions", "mongodb+srv://cluster0.example.net/?retryWrites=true",
                   "a.example.net:27017,b.example.net:27018", 27017, "", "", "", "retryWrites=true&ssl=true"},
        // TLS is the default of a seed list only: a choice the URI makes itself stands.
        TParseCase{"SrvTlsOff", "mongodb+srv://cluster0.example.net/?tls=false&w=1",
                   "a.example.net:27017,b.example.net:27018", 27017, "", "", "", "tls=false&w=1"},
        TParseCase{"SrvSslOffAnyCase", "mongodb+srv://cluster0.example.net/?w=1&SSL=False",
                   "a.example.net:27017,b.example.net:27018", 27017, "", "", "", "w=1&SSL=False"},
        TParseCase{"SrvTlsOnUpperCase", "mongodb+srv://cluster0.example.net/?TLS=true",
                   "a.example.net:27017,b.example.net:27018", 27017, "", "", "", "TLS=true"},
        TParseCase{"SrvOptionNamedLikeTls", "mongodb+srv://cluster0.example.net/?tlsCAFile=ca.pem",
                   "a.example.net:27017,b.example.net:27018", 27017, "", "", "",
                   "tlsCAFile=ca.pem&ssl=true"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A URI that names no MongoDB server, or a port that is no port, is refused when it is applied (the
// window's connect too): it would connect to localhost:27017 or another port. The message shows
// the URI without its password.
TEST(MongoParseUri, RefusesAUriThatNamesNoServer) {
    const struct {
        const char* Uri;
        const char* Said;
    } cases[] = {
        {"http://host/db", "is not a MongoDB connection string"},
        {"mongodb://", "names no server"},
        {"mongodb://u:secret@/db", "names no server"},
        {"mongodb://:27018/db", "names no server"},
        {"mongodb://h1:1,,h2/db", "has an empty entry in its server list"},
        {"mongodb://u:secret@host:x/db", "\"x\" is not a port"},
        {"mongodb://h1:1,h2:0/db", "\"0\" is not a port"},
        // An "@" of the password not encoded: the server would be the password's end.
        {"mongodb://u:sec@secret@host:1/db",
         "The URI \"mongodb://<user>:<password>@host:1/db\" holds a user name or password that is not "
         "percent-encoded"},
        {"mongodb://u@x:secret@h1:1,h2:2/db?w=1",
         "The URI \"mongodb://<user>:<password>@h1:1,h2:2/db?w=1\" holds a user name"},
        // "@", "/", ":" together: the password would move the host and the database.
        {"mongodb://u:p@ss:w/rd%secret@host:1/db", "The URI \"mongodb://<user>:<password>@host:1/db\" holds"},
        {"mongodb://u:secret/x@host:1/db", "The URI \"mongodb://<user>:<password>@host:1/db\" holds"},
        {"mongodb://u:x/secret@host:1/db?w=1", "The URI \"mongodb://<user>:<password>@host:1/db?w=1\" holds"},
        {"mongodb://u:secret?x@host:1/db", "not percent-encoded"},
        {"mongodb://u:x/y?secret@host:1/db", "not percent-encoded"},
        {"mongodb://u:a:secret@host:1/db", "not percent-encoded"},
        {"mongodb://u:secret%zz@host:1/db", "not percent-encoded"},
        {"mongodb://u:secret#1@host:1/db", "not percent-encoded"},
    };
    for (const auto& c : cases) {
        TMongoLogonOption o;
        o.ConnectType = "URI";
        o.URI = c.Uri;
        TUniConnection connection;
        try {
            o.ApplyToConnection(connection);
            ADD_FAILURE() << c.Uri << " gave the server " << o.Server;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(c.Said), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message().find("secret"), std::string::npos) << e.Message();
        }
    }
}

TEST(MongoSrv, FailedOrForeignAnswersAreErrors) {
    TFakeSrvResolver dns;
    dns.Answers["_mongodb._tcp.evil.example.org"] = {{"ok.example.org", 1, 0, 0}, {"attacker.test", 2, 0, 0}};
    auto message = [](const std::string& host) {
        try {
            ResolveMongoSrvHosts(host);
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message("missing.example.org").find("_mongodb._tcp.missing.example.org"), std::string::npos);
    EXPECT_NE(message("evil.example.org").find("attacker.test"), std::string::npos);
    EXPECT_NE(message("bad host;rm.example.org").find("not a valid DNS name"), std::string::npos);
    EXPECT_NE(message("example.org").find("three"), std::string::npos);
    // Invalid names are never looked up.
    EXPECT_EQ(dns.Asked, (std::vector<std::string>{"_mongodb._tcp.missing.example.org",
                                                   "_mongodb._tcp.evil.example.org"}));

    TMongoLogonOption o;
    o.ConnectType = "URI";
    o.URI = "mongodb+srv://missing.example.org/";
    TUniConnection c;
    EXPECT_THROW(o.ApplyToConnection(c), Exception);
}

// Which URIs hold a user part that is not percent-encoded, and what a message shows of them: no
// part of the password, and of a good URI everything but the password.
TEST(MongoUriPassword, UnencodedUserPartsAreFoundAndHiddenWhole) {
    const struct {
        const char* Uri;
        bool Unencoded;
        const char* Masked;
    } cases[] = {
        {"mongodb://u:p%40x%2F@h:1/db", false, "mongodb://u:<password>@h:1/db"},
        // Without a user part an "@" of an option's value may be a password's ("h/db?appName=a:b" then
        // the user and password): written as it stands it is refused, as "%40" it is the value's.
        {"mongodb://h/db?appName=a:b@c", true, "mongodb://<user>:<password>@c"},
        {"mongodb://h/db?appName=a:b%40c", false, "mongodb://h/db?appName=a:b%40c"},
        {"mongodb://qxu:5/db?appName=x@127.0.0.1:27017/db", true,
         "mongodb://<user>:<password>@127.0.0.1:27017/db"},
        {"mongodb://u:12?x=3@host/db", true, "mongodb://<user>:<password>@host/db"},
        {"mongodb://u:pw@h/db?appName=a@b", false, "mongodb://u:<password>@h/db?appName=a@b"},
        {"mongodb://[::1]:27017/db", false, "mongodb://[::1]:27017/db"},
        {"mongodb+srv://u:pw@c.example.com/db", false, "mongodb+srv://u:<password>@c.example.com/db"},
        {"mongodb://u:<password>@h/db", false, "mongodb://u:<password>@h/db"},
        {"mongodb://u:p@ss:w/rd%@h:1/db", true, "mongodb://<user>:<password>@h:1/db"},
        {"mongodb://u:p/w@h/db?appName=a@b", true, "mongodb://<user>:<password>@b"},
        {"mongodb://u:s?cr@t@h/db", true, "mongodb://<user>:<password>@h/db"},
        {"mongodb://u:a:b@h/db", true, "mongodb://<user>:<password>@h/db"},
        {"mongodb://u:50%@h/db", true, "mongodb://<user>:<password>@h/db"},
        // The password "p@ss/w:rd?#%41 x": the client would look up "ss", read the database "w:rd" and
        // warn of the option "#%41 x@127.0.0.1:1/db?authsource".
        {"mongodb://user:p@ss/w:rd?#%41 x@127.0.0.1:1/db?authSource=admin", true,
         "mongodb://<user>:<password>@127.0.0.1:1/db?authSource=admin"},
        {"mongodb://u:pw@h/db?#x@y=1", true, "mongodb://<user>:<password>@y=1"},
        {"mongodb://u:pw@h/db?a b=c@d", true, "mongodb://<user>:<password>@d"},
        // "p/w?tlsInsecure=s3cr" and "p?a=b": a password cut at its "/" or "?" leaves no port.
        {"mongodb://u:p/w?tlsInsecure=s3cr@h/db", true, "mongodb://<user>:<password>@h/db"},
        {"mongodb://u:p?a=b@h/db", true, "mongodb://<user>:<password>@h/db"},
        {"mongodb://h:27017,[::1]:1/db?appName=a@b", true, "mongodb://<user>:<password>@b"},
        {"mongodb://h/my@db", true, "mongodb://<user>:<password>@db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Uri);
        EXPECT_EQ(UriHoldsUnencodedUserPart(c.Uri), c.Unencoded);
        EXPECT_EQ(MaskUriPassword(c.Uri), c.Masked);
    }
}

TEST(MongoLogonOption, ApplyToConnection) {
    TMongoLogonOption o;
    o.Server = "db1";
    o.Port = 27019;
    o.Database = "sales";
    o.Username = "u";
    o.Password = "p";
    o.URI = "mongodb://ignored:1/x?a=b";
    TUniConnection c;
    o.ApplyToConnection(c);
    EXPECT_EQ(c.Server, "db1");
    EXPECT_EQ(c.Port, 27019);
    EXPECT_EQ(c.Database, "sales");
    EXPECT_EQ(c.Username, "u");
    EXPECT_EQ(c.Password, "p");
    // The user is authenticated against the database the logon names, or the one AuthDatabase
    // gives, never "admin" unasked; without a user there is nothing to authenticate.
    EXPECT_EQ(c.SpecificOptions.Values("MongoDB.ConnectionOptions"), "authSource=sales");
    o.AuthDatabase = "admin";
    o.ApplyToConnection(c);
    EXPECT_EQ(c.SpecificOptions.Values("MongoDB.ConnectionOptions"), "authSource=admin");
    o.AuthDatabase.clear();
    o.Username.clear();
    o.ApplyToConnection(c);
    EXPECT_EQ(c.SpecificOptions.Values("MongoDB.ConnectionOptions"), "");
    o.Username = "u";
    o.ApplyToConnection(c);
    EXPECT_TRUE(EndsStr("libbson-1.0.so.0", c.SpecificOptions.Values("MongoDB.BSONLibrary")));
    EXPECT_TRUE(EndsStr("libmongoc-1.0.so.0", c.SpecificOptions.Values("MongoDB.ClientLibrary")));
    EXPECT_EQ(o.GetConnectionDescription(c), "u@db1:27019:sales");

    o.ConnectType = "URI";
    o.URI = "mongodb://u:secret@h1:1,h2:2/db?replicaSet=rs";
    o.ApplyToConnection(c);
    EXPECT_EQ(c.Server, "h1:1,h2:2");
    EXPECT_EQ(c.Password, "secret");
    EXPECT_EQ(c.SpecificOptions.Values("MongoDB.ConnectionOptions"), "replicaSet=rs&authSource=db");
    EXPECT_EQ(o.GetConnectionDescription(c), "mongodb://u@h1:1,h2:2/db?replicaSet=rs");
}

// After the logon switches to another database (the main window's list), its user is still
// authenticated against the database it was: the one before, unless AuthDatabase or authSource
// named one.
TEST(MongoLogonOption, AUserStaysAuthenticatedWhereItWasAfterADatabaseSwitch) {
    TMongoLogonOption o;
    o.Server = "h";
    o.Database = "shop";
    o.Username = "u";
    o.FollowDatabase("other");
    EXPECT_EQ(o.AuthDatabase, "shop");
    TUniConnection c;
    o.ApplyToConnection(c);
    EXPECT_EQ(c.Database, "other");
    EXPECT_EQ(c.SpecificOptions.Values("MongoDB.ConnectionOptions"), "authSource=shop");
    o.Username.clear();
    o.AuthDatabase.clear();
    o.FollowDatabase("third");
    EXPECT_EQ(o.AuthDatabase, "");

    const struct {
        const char* Uri;
        const char* After;
    } uris[] = {
        {"mongodb://u:p@h/shop", "mongodb://u:p@h/other?authSource=shop"},
        {"mongodb://u:p@h/shop?w=1", "mongodb://u:p@h/other?w=1&authSource=shop"},
        {"mongodb://u:p@h/shop?authSource=admin", "mongodb://u:p@h/other?authSource=admin"},
        {"mongodb://h/shop", "mongodb://h/other"},
    };
    for (const auto& u : uris) {
        TMongoLogonOption uo;
        uo.ConnectType = "URI";
        uo.URI = u.Uri;
        uo.FollowDatabase("other");
        EXPECT_EQ(uo.URI, u.After) << u.Uri;
    }
}

TEST(MongoLogonOption, Validate) {
    TMongoLogonOption o;
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ValidateMessage, "Please choose Server.");
    o.Server = "h";
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ValidateMessage, "Please choose Database.");
    o.Database = "d";
    EXPECT_TRUE(o.Validate());
    o.ConnectType = "URI";
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ValidateMessage, "Please input URL.");  // the logon window's words
    o.URI = "postgres://h/db";
    EXPECT_FALSE(o.Validate());
    EXPECT_EQ(o.ValidateMessage, "Please check your URL.");
    // A URI without a database would open whichever the server lists first (a batch file made from
    // such a logon would not run).
    for (const char* uri : {"mongodb://h:1/", "mongodb://h:1", "mongodb://u:p@h/?authSource=admin",
                            "mongodb+srv://cluster0.example.net/"}) {
        o.URI = uri;
        EXPECT_FALSE(o.Validate()) << uri;
        EXPECT_EQ(o.ValidateMessage,
                  "The URI names no database: write the database after the server, as in "
                  "mongodb://host:port/database.")
            << uri;
    }
    o.URI = "mongodb://h:1/db";
    EXPECT_TRUE(o.Validate());
}

// UseSSL asks for an encrypted connection: the options get TLS and the SSL keys' CA file and
// client certificate, in both modes; what a connection string says itself stands, and one that
// switches TLS off is refused.
TEST(MongoLogonOption, UseSslMakesTheConnectionUseTls) {
    const struct {
        const char* Name;
        const char* ConnectType;
        const char* Uri;
        bool UseSSL;
        const char* Options;  // nullptr: ApplyToConnection raises
    } cases[] = {
        {"OptionsWithoutSsl", "Options", "", false, ""},
        {"OptionsWithSsl", "Options", "", true,
         "tls=true&tlsCAFile=%2Fcerts%2Fmy%20ca.pem&tlsCertificateKeyFile=%2Fcerts%2Fclient.pem"},
        {"UriWithoutTls", "URI", "mongodb://h/db", true,
         "tls=true&tlsCAFile=%2Fcerts%2Fmy%20ca.pem&tlsCertificateKeyFile=%2Fcerts%2Fclient.pem"},
        {"UriOwnTlsChoices", "URI", "mongodb://h/db?ssl=true&tlsCAFile=/own.pem", true,
         "ssl=true&tlsCAFile=/own.pem&tlsCertificateKeyFile=%2Fcerts%2Fclient.pem"},
        {"UriWithoutSslKeys", "URI", "mongodb://h/db?tls=true", false, "tls=true"},
        {"UriSwitchesTlsOff", "URI", "mongodb://h/db?tls=false", true, nullptr},
        {"UriSwitchesSslOff", "URI", "mongodb://h/db?SSL=0", true, nullptr},
        {"UriSwitchesTheOtherSpellingOff", "URI", "mongodb://h/db?tls=true&ssl=false", true, nullptr},
        // Options that weaken the check of the server, in the spellings the client takes.
        {"UriInsecure", "URI", "mongodb://h/db?tls=true&tlsInsecure=true", true, nullptr},
        {"UriOldSpellingInUpperCase", "URI", "mongodb://h/db?SSLALLOWINVALIDHOSTNAMES=t", true, nullptr},
        {"UriValueEncoded", "URI", "mongodb://h/db?tlsAllowInvalidCertificates=%74rue", true, nullptr},
        {"UriNameEncoded", "URI", "mongodb://h/db?tls%49nsecure=true", true, nullptr},
        {"UriEmptyValue", "URI", "mongodb://h/db?tlsDisableOCSPEndpointCheck=", true, nullptr},
        {"UriWeakeningSaidFalse", "URI", "mongodb://h/db?tlsInsecure=FALSE", true,
         "tlsInsecure=FALSE&tls=true&tlsCAFile=%2Fcerts%2Fmy%20ca.pem&tlsCertificateKeyFile=%2Fcerts%"
         "2Fclient.pem"},
        // Without UseSSL the connection string decides.
        {"UriInsecureWithoutSsl", "URI", "mongodb://h/db?tls=true&tlsInsecure=true", false,
         "tls=true&tlsInsecure=true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMongoLogonOption o;
        o.ConnectType = c.ConnectType;
        o.URI = c.Uri;
        o.Server = "h";
        o.Database = "db";
        o.UseSSL = c.UseSSL;
        o.SSLOption->CACert = "/certs/my ca.pem";
        o.SSLOption->Cert = "/certs/client.pem";
        TUniConnection conn;
        if (!c.Options) {
            try {
                o.ApplyToConnection(conn);
                ADD_FAILURE() << "applied: " << o.ConnectionOptions;
            } catch (const Exception& e) {
                EXPECT_NE(e.Message().find("UseSSL asks for an encrypted connection"), std::string::npos)
                    << e.Message();
            }
            continue;
        }
        o.ApplyToConnection(conn);
        EXPECT_EQ(conn.SpecificOptions.Values("MongoDB.ConnectionOptions"), c.Options);
    }
}

// What a run refuses before it connects, naming the key: a tunnel the MongoDB logon cannot make,
// and SSL keys its client cannot apply.
TEST(MongoLogonOption, RunRefusesSettingsItCannotHonour) {
    const struct {
        const char* Name;
        std::function<void(TMongoLogonOption&)> Set;
        const char* Said;  // nullptr: accepted
    } cases[] = {
        {"Plain", [](TMongoLogonOption&) {}, nullptr},
        {"UseSsh", [](TMongoLogonOption& o) { o.UseSSH = true; },
         "UseSSH=1 asks for an SSH tunnel to the MongoDB server (<UseSSH>), but the MongoDB logon has no SSH "
         "tunnel"},
        {"SslWithItsFiles",
         [](TMongoLogonOption& o) {
             o.UseSSL = true;
             o.SSLOption->CACert = "/ca.pem";
             o.SSLOption->Cert = o.SSLOption->Key = "/client.pem";
         },
         nullptr},
        {"SslKeyApart",
         [](TMongoLogonOption& o) {
             o.UseSSL = true;
             o.SSLOption->Cert = "/client.crt";
             o.SSLOption->Key = "/client.key";
         },
         "from one PEM file, the file of SSLCert (<SSLKey>)"},
        {"SslCiphers",
         [](TMongoLogonOption& o) {
             o.UseSSL = true;
             o.SSLOption->CipherList = "HIGH";
         },
         "cannot choose the TLS ciphers (<SSLCipherList>)"},
        {"SslServerDN",
         [](TMongoLogonOption& o) {
             o.UseSSL = true;
             o.SSLOption->ServerCertDN = "CN=db";
         },
         "cannot check the subject of the server's certificate (<SSLServerCertDN>)"},
        // Keys of a connection that is not encrypted are not read.
        {"SslKeysWithoutSsl", [](TMongoLogonOption& o) { o.SSLOption->CipherList = "HIGH"; }, nullptr},
        {"SslUriWeakensTheCheck",
         [](TMongoLogonOption& o) {
             o.UseSSL = true;
             o.ConnectType = "URI";
             o.URI = "mongodb://h/db?tls=true&tlsDisableCertificateRevocationCheck=true";
         },
         "the connection string says \"tlsDisableCertificateRevocationCheck=true\" (<URI>), which turns off "
         "the check whether the server's certificate was revoked"},
        {"SslUriSwitchesTlsOff",
         [](TMongoLogonOption& o) {
             o.UseSSL = true;
             o.ConnectType = "URI";
             o.URI = "mongodb://h/db?ssl=false";
         },
         "the connection string says \"ssl=false\" (<URI>): the connection is not made in the clear"},
        // A URI whose password is written as it stands is refused first, showing none of it.
        {"SslUriWithARawPassword",
         [](TMongoLogonOption& o) {
             o.UseSSL = true;
             o.ConnectType = "URI";
             o.URI = "mongodb://u:p/w?tlsInsecure=s3cr@h/db";
         },
         "holds a user name or password that is not percent-encoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMongoLogonOption o;
        o.Server = "h";
        o.Database = "db";
        c.Set(o);
        const auto place = [](const std::string& key) { return "<" + key + ">"; };
        if (!c.Said) {
            EXPECT_NO_THROW(o.CheckRunSettings(place));
            continue;
        }
        try {
            o.CheckRunSettings(place);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(c.Said), std::string::npos) << e.Message();
        }
    }
}

TEST(MongoLogonOption, UriPasswordIsStoredOnlyWhenSaved) {
    test::TTempConfigHome home;
    test::TTempDir dir;
    const std::string file = dir.File("MongoDB_1.ini");
    TMongoLogonOption o;
    o.ConnectType = "URI";
    o.URI = "mongodb://me:s3cret@h:1/db";
    o.SaveToIni(file, "MongoDB");
    std::string text = test::ReadWholeFile(file);
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("MongoDB", "URI", ""), "mongodb://me:<password>@h:1/db");
    EXPECT_EQ(ini.ReadString("MongoDB", "Password", "x"), "");
    EXPECT_EQ(ini.ReadString("MongoDB", "SavePassword", ""), "0");
    EXPECT_EQ(ini.ReadString("MongoDB", "DBType", ""), "MongoDB");
    TMongoLogonOption back;
    back.LoadFromIni(file, "MongoDB");
    EXPECT_EQ(back.ConnectType, "URI");
    EXPECT_EQ(back.URI, "mongodb://me:<password>@h:1/db");

    o.SavePassword = true;
    o.SaveToIni(file, "MongoDB");
    text = test::ReadWholeFile(file);
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(ini.ReadString("MongoDB", "PasswordEncrypted", ""), "1");
    EXPECT_FALSE(ini.ReadString("MongoDB", "Password", "").empty());
    back.LoadFromIni(file, "MongoDB");
    EXPECT_EQ(back.URI, "mongodb://me:s3cret@h:1/db");
    EXPECT_EQ(back.Password, "s3cret");
}

TEST(MongoLogonOption, OptionsModeRoundTripAndHostFallback) {
    test::TTempConfigHome home;
    test::TTempDir dir;
    const std::string file = dir.File("s.uld");
    TMongoLogonOption o;
    o.Server = "db1";
    o.Port = 27020;
    o.Username = "u";
    o.Database = "sales";
    o.Password = "pw";
    o.SaveToIni(file, "SourceDB");
    TMongoLogonOption back;
    back.LoadFromIni(file, "SourceDB");
    EXPECT_EQ(back.ConnectType, "Options");
    EXPECT_EQ(back.Server, "db1");
    EXPECT_EQ(back.Port, 27020);
    EXPECT_EQ(back.Username, "u");
    EXPECT_EQ(back.Database, "sales");
    EXPECT_EQ(back.Password, "");  // not saved
    EXPECT_EQ(back.UseUnicode, "False");

    test::WriteWholeFile(file, "[S]\r\nHost=oldhost\r\nSavePassword=1\r\nPassword=plain\r\n");
    back.LoadFromIni(file, "S");
    EXPECT_EQ(back.Server, "oldhost");
    EXPECT_EQ(back.Port, 27017);
    EXPECT_EQ(back.Password, "plain");  // no PasswordEncrypted flag: a plain password
}

TEST(MongoLogonOption, ParamsAndCommandLine) {
    TStringList p;
    p.SetValue("mongo_host", "hostonly");
    p.SetValue("Username", "plainuser");
    p.SetValue("Database", " db ");
    TMongoLogonOption o;
    o.LoadFromParams(p);
    EXPECT_EQ(o.ConnectType, "Options");
    EXPECT_EQ(o.Server, "hostonly");
    EXPECT_EQ(o.Username, "plainuser");
    EXPECT_EQ(o.Port, 27017);
    EXPECT_EQ(o.Database, "db");
    p.SetValue("mongo_server", "srv");
    o.LoadFromParams(p);
    EXPECT_EQ(o.Server, "srv");
    EXPECT_EQ(
        o.ToCmdLineParams(),
        " mongo_username=\"plainuser\" mongo_server=\"srv\" mongo_port=\"27017\" mongo_database=\"db\"");
    p.SetValue("mongo_auth_database", " users ");
    o.LoadFromParams(p);
    EXPECT_EQ(o.AuthDatabase, "users");
    EXPECT_TRUE(EndsStr(" mongo_auth_database=\"users\"", o.ToCmdLineParams())) << o.ToCmdLineParams();
    p.SetValue("mongo_auth_database", "");
    // A connection string given in Options mode would be left out: refused, naming it.
    p.SetValue("mongo_uri", "mongodb://elsewhere/db");
    try {
        o.LoadFromParams(p);
        ADD_FAILURE() << "mongo_uri taken silently";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("The parameter \"mongo_uri\" is given, but the logon connects by Options"),
                  std::string::npos)
            << e.Message();
    }
    p.SetValue("mongo_uri", "");
    // A port that is no port would connect to the default one: refused, naming the parameter.
    p.SetValue("Port", "x");
    try {
        o.LoadFromParams(p);
        ADD_FAILURE() << "port " << o.Port;
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("\"x\" is not a port (parameter \"Port\")"), std::string::npos)
            << e.Message();
    }

    TStringList u;
    u.SetValue("mongo_connect_type", "URI");
    u.SetValue("mongo_uri", "mongodb://a:b@h/d");
    u.SetValue("mongo_server", "not-read");
    TMongoLogonOption ou;
    ou.LoadFromParams(u);
    EXPECT_EQ(ou.URI, "mongodb://a:b@h/d");
    EXPECT_EQ(ou.Server, "");
    EXPECT_EQ(ou.ToCmdLineParams(), " mongo_uri=\"mongodb://a:<password>@h/d\"");
    EXPECT_EQ(ou.ToLogString(), "DBType: MongoDB, UseSSH: 0, UseUnicode: ");
}

}  // namespace
}  // namespace quorlix
