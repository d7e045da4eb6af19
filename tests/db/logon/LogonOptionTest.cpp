// The behaviour every logon option shares: password keys, Unicode/SSH/SSL keys, log line and the
// saved logons with their recent list.
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "QxTestEnv.h"
#include "app/UPasswordCrypt.h"
#include "db/logon/UMysqlDBLogonOption.h"
#include "db/logon/UPostgresDBLogonOption.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {

namespace {

unsigned FileMode(const std::string& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mode & 0777;
}

std::set<std::string> IniFilesIn(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".ini") out.insert(e.path().filename().string());
    return out;
}

}  // namespace

TEST(LogonOptionPassword, SavedOnlyWhenAskedAndEnciphered) {
    TTempDir dir;
    const std::string file = dir.File("s.ini");
    TMysqlDBLogonOption o;
    o.Password = "  secret with blanks ";
    o.SavePassword = false;
    o.SaveToIni(file, "TargetDB");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("TargetDB", "SavePassword", "?"), "0");
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", "?"), "0");
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", "?"), "");
    EXPECT_EQ(FileMode(file), 0600u);

    // A file without SavePassword loads no password even when it holds one.
    ini.WriteString("TargetDB", "Password", "stale");
    TMysqlDBLogonOption loaded;
    loaded.Password = "before";
    loaded.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(loaded.Password, "");
    EXPECT_FALSE(loaded.SavePassword);

    o.SavePassword = true;
    o.SaveToIni(file, "TargetDB");
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", "?"), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", "?"), EncryptPassword("  secret with blanks "));
    loaded.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(loaded.Password, "  secret with blanks ");  // kept exactly as typed
    EXPECT_TRUE(loaded.PasswordEncrypted);

    // Hand-written: a plain password with the flag 0; then an enciphered flag on a text that is no
    // cipher text.
    ini.WriteString("TargetDB", "PasswordEncrypted", "0");
    ini.WriteString("TargetDB", "Password", "plain");
    loaded.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(loaded.Password, "plain");
    // The message names the key, its flag, the section and the file, and never the text, which
    // may be the password itself.
    auto loadError = [&] {
        try {
            loaded.LoadFromIni(file, "TargetDB");
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    ini.WriteString("TargetDB", "PasswordEncrypted", "1");
    ini.WriteString("TargetDB", "Password", "not-hex");
    EXPECT_EQ(loadError(), "The password (key \"Password\" of section \"TargetDB\" in the file " + file +
                               ") is not the program's enciphered form, hexadecimal text, though "
                               "PasswordEncrypted=1 says it is: write the enciphered password, or the plain "
                               "password with PasswordEncrypted=0.");
    // The same for the SSH tunnel's password.
    ini.WriteString("TargetDB", "PasswordEncrypted", "0");
    ini.WriteString("TargetDB", "UseSSH", "1");
    ini.WriteString("TargetDB", "SSHSavePassword", "1");
    ini.WriteString("TargetDB", "SSHPasswordEncrypted", "1");
    ini.WriteString("TargetDB", "SSHPassword", "ssh-not-hex");
    const std::string message = loadError();
    EXPECT_NE(message.find("key \"SSHPassword\" of section \"TargetDB\" in the file " + file),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("SSHPasswordEncrypted=0"), std::string::npos) << message;
    EXPECT_EQ(message.find("ssh-not-hex"), std::string::npos) << message;
    // A password the file says is not saved is not used, in either form.
    ini.WriteString("TargetDB", "SSHSavePassword", "0");
    for (const char* encrypted : {"0", "1"}) {
        ini.WriteString("TargetDB", "SSHPasswordEncrypted", encrypted);
        ini.WriteString("TargetDB", "SSHPassword", *encrypted == '1' ? EncryptPassword("ssh-pw") : "ssh-pw");
        EXPECT_EQ(loadError(), "no error");
        EXPECT_EQ(loaded.SSHOption->Password, "") << encrypted;
        EXPECT_FALSE(loaded.SSHOption->SavePassword);
    }
    ini.WriteString("TargetDB", "UseSSH", "0");
    // An empty saved password stays empty.
    o.Password.clear();
    o.SaveToIni(file, "TargetDB");
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", "?"), "");
}

TEST(LogonOptionKeys, UnicodeSshSslAndTheirDefaults) {
    TTempDir dir;
    const std::string file = dir.File("s.ini");
    TMysqlDBLogonOption o;
    o.UseUnicode = "true";  // the command line's lower-case word still saves as a boolean
    o.UseSSH = true;
    o.UseSSL = true;
    o.SSHOption->Host = "jump.example";
    o.SSHOption->Port = 2222;
    o.SSHOption->UserName = "tunnel";
    o.SSHOption->Password = " ssh pw ";
    o.SSHOption->SavePassword = true;
    o.SSLOption->CACert = "/ca.pem";
    o.SSLOption->Cert = "/c.pem";
    o.SSLOption->Key = "/k.pem";
    o.SSLOption->CipherList = "HIGH";
    o.SSLOption->ServerCertDN = "CN=db";
    o.SaveToIni(file, "TargetDB");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("TargetDB", "UseUnicode", ""), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "MySQL");
    EXPECT_EQ(ini.ReadString("TargetDB", "SSHPasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "SSHPassword", ""), EncryptPassword(" ssh pw "));

    TMysqlDBLogonOption l;
    l.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(l.UseUnicode, "True");
    EXPECT_TRUE(l.UseSSH);
    EXPECT_TRUE(l.UseSSL);
    EXPECT_EQ(l.SSHOption->Host, "jump.example");
    EXPECT_EQ(l.SSHOption->Port, 2222);
    EXPECT_EQ(l.SSHOption->UserName, "tunnel");
    EXPECT_EQ(l.SSHOption->Password, " ssh pw ");
    EXPECT_EQ(l.SSLOption->CACert, "/ca.pem");
    EXPECT_EQ(l.SSLOption->Cert, "/c.pem");
    EXPECT_EQ(l.SSLOption->Key, "/k.pem");
    EXPECT_EQ(l.SSLOption->CipherList, "HIGH");
    EXPECT_EQ(l.SSLOption->ServerCertDN, "CN=db");

    // SSH password not saved: flag 0 and an empty text.
    o.SSHOption->SavePassword = false;
    o.SaveToIni(file, "TargetDB");
    EXPECT_EQ(ini.ReadString("TargetDB", "SSHPasswordEncrypted", ""), "0");
    EXPECT_EQ(ini.ReadString("TargetDB", "SSHPassword", "?"), "");

    // "SSHPort" missing gives 22; "UseSSH" missing gives false and the SSH keys are not read.
    ini.DeleteKey("TargetDB", "SSHPort");
    TMysqlDBLogonOption p;
    p.LoadFromIni(file, "TargetDB");
    EXPECT_EQ(p.SSHOption->Port, 22);
    ini.DeleteKey("TargetDB", "UseSSH");
    TMysqlDBLogonOption q;
    q.LoadFromIni(file, "TargetDB");
    EXPECT_FALSE(q.UseSSH);
    EXPECT_EQ(q.SSHOption->Host, "");
    EXPECT_EQ(q.SSHOption->Port, 0);

    // A section that is not there, and no file at all, read as the defaults.
    TMysqlDBLogonOption d;
    d.LoadFromIni(file, "Nothing");
    EXPECT_EQ(d.UseUnicode, "False");
    EXPECT_EQ(d.Port, "3306");
    d.LoadFromIni("", "TargetDB");
    EXPECT_EQ(d.Server, "");
}

TEST(LogonOptionLog, NamesTypeSshAndUnicodeButNoPassword) {
    TMysqlDBLogonOption o;
    o.UseSSH = true;
    o.UseUnicode = "False";
    o.Password = "pw";
    EXPECT_EQ(o.ToLogString(), "DBType: MySQL, UseSSH: -1, UseUnicode: False");
    o.UseSSH = false;
    EXPECT_EQ(o.ToLogString(), "DBType: MySQL, UseSSH: 0, UseUnicode: False");
}

class SavedLogons : public ::testing::Test {
protected:
    TTempConfigHome Home;
};

TEST_F(SavedLogons, SaveListLoadAndReplaceByDescription) {
    TPostgresDBLogonOption o;
    o.InitRecentLogons("");
    o.Server = "db1";
    o.Username = "u1";
    o.SavePassword = true;
    o.Password = "p1";
    o.SaveLogon("u1@db1");
    const std::set<std::string> first = IniFilesIn(Home.ConfigPath());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.begin()->rfind("Postgres_", 0), 0u) << *first.begin();
    EXPECT_EQ(FileMode(Home.ConfigPath() + *first.begin()), 0600u);
    EXPECT_TRUE(FileExists(Home.ConfigPath() + "recent_postgres_list.txt"));

    o.Server = "db2";
    o.Username = "u2";
    o.Password = "p2";
    o.SaveLogon("u2@db2");
    // The same description again, within the same second: still one entry and one file for it,
    // and the file just written survives.
    o.Server = "db1";
    o.Username = "u1";
    o.Password = "p1-new";
    o.SaveLogon("u1@db1");
    o.SaveLogon("u1@db1");
    EXPECT_EQ(IniFilesIn(Home.ConfigPath()).size(), 2u);

    TStringList names;
    TPostgresDBLogonOption r;
    r.InitRecentLogons("");
    r.FillRecentLogons(names);
    ASSERT_EQ(names.Count(), 2u);
    EXPECT_EQ(names[0], "u1@db1");
    EXPECT_EQ(names[1], "u2@db2");
    r.LoadLogon("u2@db2");
    EXPECT_EQ(r.Server, "db2");
    EXPECT_EQ(r.Username, "u2");
    EXPECT_EQ(r.Password, "p2");
    r.LoadLogon("u1@db1");
    EXPECT_EQ(r.Server, "db1");
    EXPECT_EQ(r.Password, "p1-new");
    // An unknown description loads the defaults.
    r.LoadLogon("nobody@nowhere");
    EXPECT_EQ(r.Server, "");
    EXPECT_EQ(r.Port, "5432");
    EXPECT_EQ(r.Password, "");
}

TEST_F(SavedLogons, TwentyFirstDropsTheOldestFileAndPrefixesNameTheList) {
    TMysqlDBLogonOption o;
    o.InitRecentLogons("Dest");
    for (int i = 1; i <= 21; ++i) {
        o.Server = "host" + IntToStr(i);
        o.SaveLogon("u@host" + IntToStr(i));
    }
    EXPECT_TRUE(FileExists(Home.ConfigPath() + "recent_dest_mysql_list.txt"));
    EXPECT_EQ(IniFilesIn(Home.ConfigPath()).size(), 20u);
    TStringList names;
    o.FillRecentLogons(names);
    ASSERT_EQ(names.Count(), 20u);
    EXPECT_EQ(names[0], "u@host21");
    EXPECT_EQ(names[19], "u@host2");
    // Every remaining entry still loads its own settings: no two logons share a file.
    for (int i = 2; i <= 21; ++i) {
        TMysqlDBLogonOption r;
        r.InitRecentLogons("Dest");
        r.LoadLogon("u@host" + IntToStr(i));
        EXPECT_EQ(r.Server, "host" + IntToStr(i));
    }
}

}  // namespace quorlix::test
