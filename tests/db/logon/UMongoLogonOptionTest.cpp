// What the MongoDB logon option shares with every logon option: the keys of a session section or
// saved-logon file, the log line, parameters, and the saved logons with their recent list.
#include <gtest/gtest.h>

#include <filesystem>

#include "QxTestEnv.h"
#include "app/UPasswordCrypt.h"
#include "db/logon/UMongoLogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {
namespace {

namespace fs = std::filesystem;

// Saved logons hold enciphered passwords: readable and writable by the user only.
bool OwnerOnly(const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::all) ==
           (fs::perms::owner_read | fs::perms::owner_write);
}

// Saving through a TDBLogonOption reference shows that the base's SaveToIni and LoadFromIni reach
// the MongoDB keys; the section must round-trip without either password appearing in the file.
TEST(MongoLogonOptionKeys, SessionSectionRoundTripThroughTheBase) {
    test::TTempDir dir;
    const std::string file = dir.File("s.uld");
    TIniFile ini(file);
    // Written first so the test can show that saving "SourceDB" leaves the file's other sections
    // as they were (checked by the last assertion before the reload).
    ini.WriteString("TargetDB", "DBType", "MySQL");  // the other logon of the session file

    TMongoLogonOption o;
    TDBLogonOption& base = o;  // the session code sees only the base
    EXPECT_EQ(base.GetStoreName(), "MongoDB");
    EXPECT_EQ(base.GetDBTypeName(), "MongoDB");
    o.ConnectType = "URI";
    o.URI = "mongodb://me:s3cret@h1:1,h2:2/sales?replicaSet=rs";
    o.SavePassword = true;
    // UseUnicode is a string: it is stored as "1" but read back as "True".
    o.UseUnicode = "True";
    o.UseSSH = true;
    o.SSHOption->Host = "jump";
    o.SSHOption->Port = 2222;
    o.SSHOption->UserName = "tunnel";
    o.SSHOption->SavePassword = true;
    o.SSHOption->Password = "sshpw";
    o.UseSSL = true;
    o.SSLOption->CACert = "/ca.pem";
    base.SaveToIni(file, "SourceDB");

    const std::string text = test::ReadWholeFile(file);
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(text.find("sshpw"), std::string::npos) << text;
    EXPECT_EQ(ini.ReadString("SourceDB", "DBType", ""), "MongoDB");
    EXPECT_EQ(ini.ReadString("SourceDB", "UseUnicode", ""), "1");
    EXPECT_EQ(ini.ReadString("SourceDB", "UseSSH", ""), "1");
    EXPECT_EQ(ini.ReadString("SourceDB", "UseSSL", ""), "1");
    EXPECT_EQ(ini.ReadString("SourceDB", "PasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("SourceDB", "Password", ""), EncryptPassword("s3cret"));
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHHost", ""), "jump");
    EXPECT_EQ(ini.ReadString("SourceDB", "SSHPassword", ""), EncryptPassword("sshpw"));
    EXPECT_EQ(ini.ReadString("SourceDB", "SSLCACert", ""), "/ca.pem");
    EXPECT_EQ(ini.ReadString("SourceDB", "ConnectType", ""), "URI");
    // The URI keeps its user and hosts but its password becomes the "<password>" placeholder; the
    // real password goes to the enciphered Password key, and loading puts it back into the URI.
    EXPECT_EQ(ini.ReadString("SourceDB", "URI", ""), "mongodb://me:<password>@h1:1,h2:2/sales?replicaSet=rs");
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "MySQL");

    TMongoLogonOption back;
    static_cast<TDBLogonOption&>(back).LoadFromIni(file, "SourceDB");
    EXPECT_EQ(back.ConnectType, "URI");
    EXPECT_EQ(back.URI, o.URI);
    EXPECT_EQ(back.Password, "s3cret");
    EXPECT_TRUE(back.SavePassword);
    EXPECT_EQ(back.UseUnicode, "True");
    EXPECT_TRUE(back.UseSSH);
    EXPECT_EQ(back.SSHOption->Host, "jump");
    EXPECT_EQ(back.SSHOption->Port, 2222);
    EXPECT_EQ(back.SSHOption->UserName, "tunnel");
    EXPECT_EQ(back.SSHOption->Password, "sshpw");
    EXPECT_TRUE(back.UseSSL);
    EXPECT_EQ(back.SSLOption->CACert, "/ca.pem");
    // The log line carries only DBType, UseSSH (true shows as -1) and UseUnicode, so neither the
    // URI nor a password reaches it.
    EXPECT_EQ(back.ToLogString(), "DBType: MongoDB, UseSSH: -1, UseUnicode: True");
}

// Parameters named with the mongo_ prefix override the option: the server is trimmed, but the
// password is taken verbatim with its blanks. SavePassword and PasswordEncrypted keep the values
// set before the load.
TEST(MongoLogonOptionKeys, ParametersTakeThePasswordAsGivenAndLeaveItsFlags) {
    TMongoLogonOption o;
    o.SavePassword = true;
    o.PasswordEncrypted = true;
    TStringList p;
    p.SetValue("mongo_server", " h ");
    p.SetValue("mongo_password", " p w ");
    p.SetValue("Password", "fallback");
    static_cast<TDBLogonOption&>(o).LoadFromParams(p);
    EXPECT_EQ(o.Server, "h");
    EXPECT_EQ(o.Password, " p w ");
    EXPECT_TRUE(o.SavePassword);
    EXPECT_TRUE(o.PasswordEncrypted);
    // An empty mongo_password falls back to the plain "Password" parameter. The command line
    // rebuilt from the option must not carry that password.
    p.SetValue("mongo_password", "");
    o.LoadFromParams(p);
    EXPECT_EQ(o.Password, "fallback");
    EXPECT_EQ(o.ToCmdLineParams().find("fallback"), std::string::npos);
}

// TTempConfigHome gives each test its own configuration directory, so the saved logons and the
// recent list start empty.
class MongoSavedLogons : public ::testing::Test {
protected:
    test::TTempConfigHome Home;
};

TEST_F(MongoSavedLogons, SavedListedAndLoadedByDescription) {
    TMongoLogonOption o;
    o.InitRecentLogons("");
    TUniConnection c;
    o.ConnectType = "URI";
    o.URI = "mongodb://me:s3cret@h:1/db";
    o.SavePassword = true;
    o.ApplyToConnection(c);
    const std::string uriDescription = o.GetConnectionDescription(c);
    EXPECT_EQ(uriDescription, "mongodb://me@h:1/db");
    o.SaveLogon(uriDescription);

    o.ConnectType = "Options";
    o.Server = "db1";
    o.Port = 27018;
    o.Database = "sales";
    o.Username = "u";
    o.Password = "pw";
    o.SavePassword = false;
    o.ApplyToConnection(c);
    const std::string optionsDescription = o.GetConnectionDescription(c);
    // The Options form is described as user@server:port:database.
    EXPECT_EQ(optionsDescription, "u@db1:27018:sales");
    o.SaveLogon(optionsDescription);

    int iniFiles = 0;
    for (const auto& e : fs::directory_iterator(Home.ConfigPath())) {
        if (e.path().extension() != ".ini") continue;
        ++iniFiles;
        // rfind with position 0 acts as a starts-with test on the file name.
        EXPECT_EQ(e.path().filename().string().rfind("MongoDB_", 0), 0u) << e.path();
        EXPECT_TRUE(OwnerOnly(e.path())) << e.path();
        const std::string text = test::ReadWholeFile(e.path().string());
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        EXPECT_NE(text.find("[MongoDB]"), std::string::npos) << text;
    }
    // Two distinct descriptions give two saved files.
    EXPECT_EQ(iniFiles, 2);
    EXPECT_TRUE(FileExists(Home.ConfigPath() + "recent_mongodb_list.txt"));

    TMongoLogonOption r;
    r.InitRecentLogons("");
    TStringList names;
    r.FillRecentLogons(names);
    ASSERT_EQ(names.Count(), 2u);
    // The most recent logon comes first, so the Options logon saved second is listed before the
    // URI one.
    EXPECT_EQ(names[0], optionsDescription);
    EXPECT_EQ(names[1], uriDescription);
    r.LoadLogon(uriDescription);
    EXPECT_EQ(r.ConnectType, "URI");
    EXPECT_EQ(r.URI, "mongodb://me:s3cret@h:1/db");
    EXPECT_EQ(r.Password, "s3cret");
    r.LoadLogon(optionsDescription);
    EXPECT_EQ(r.ConnectType, "Options");
    EXPECT_EQ(r.Server, "db1");
    EXPECT_EQ(r.Port, 27018);
    EXPECT_EQ(r.Database, "sales");
    EXPECT_EQ(r.Username, "u");
    // SavePassword was false when this logon was saved, so no password was stored for it.
    EXPECT_EQ(r.Password, "");  // not saved
    // An unknown description loads the defaults.
    r.LoadLogon("nobody");
    // The defaults are server localhost on port 27017 with an empty user, so nothing is carried
    // over from the previous load.
    EXPECT_EQ(r.Server, "localhost");
    EXPECT_EQ(r.Port, 27017);
    EXPECT_EQ(r.Username, "");
}

}  // namespace
}  // namespace quorlix
