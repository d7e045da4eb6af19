/*
 * Checks the environment helpers: reading and setting variables, and finding the home,
 * configuration and documents folders from HOME, the XDG variables and the user-dirs.dirs file.
 * Each test changes variables only through a TEnvGuard, which restores them when the test ends.
 * Every folder returned ends in a slash.
 */
#include "platform/rtl/UEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QxTestEnv.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;
using quorlix::test::TTempDir;

namespace {

// Sets variables for one test and puts the old values back, the last one set first.
class TEnvGuard {
public:
    void Set(const std::string& name, const char* value) {
        Saved.push_back(std::make_unique<quorlix::test::TScopedEnv>(name, value));
    }
    // The newest guard is undone first, so when a name is set more than once, as XDG_CONFIG_HOME
    // is below, the value from before the test is put back last; a plain vector destructor does
    // not promise that order.
    ~TEnvGuard() {
        while (!Saved.empty()) Saved.pop_back();
    }

private:
    std::vector<std::unique_ptr<quorlix::test::TScopedEnv>> Saved;
};

TEST(Environment, GetAndSet) {
    TEnvGuard env;
    // A null value unsets the variable, and an unset variable reads as the empty string.
    env.Set("QX_TEST_ENV_VAR", nullptr);
    EXPECT_EQ(GetEnvVar("QX_TEST_ENV_VAR"), "");
    SetEnvVar("QX_TEST_ENV_VAR", "a b=c");
    EXPECT_EQ(GetEnvVar("QX_TEST_ENV_VAR"), "a b=c");
    // An empty name, or one containing =, is refused.
    EXPECT_THROW(SetEnvVar("", "x"), Exception);
    EXPECT_THROW(SetEnvVar("A=B", "x"), Exception);
}

TEST(Environment, HomeAndConfigFolders) {
    TEnvGuard env;
    env.Set("HOME", "/home/someone");
    env.Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(GetHomeDir(), "/home/someone/");
    EXPECT_EQ(GetXdgConfigDir(), "/home/someone/.config/");
    // A relative XDG_CONFIG_HOME is ignored, and the default below home is used.
    env.Set("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(GetXdgConfigDir(), "/home/someone/.config/");
    env.Set("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(GetXdgConfigDir(), "/cfg/");
}

struct TDocsCase {
    const char* UserDirs;  // nullptr: no file
    const char* EnvValue;  // XDG_DOCUMENTS_DIR, nullptr: unset
    const char* Expected;  // "~" stands for the home folder
};
void PrintTo(const TDocsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.UserDirs); }

class DocumentsFolder : public ::testing::TestWithParam<TDocsCase> {};

TEST_P(DocumentsFolder, FollowsUserDirs) {
    TTempDir home;
    const std::string h = home.Path().string() + "/";
    TEnvGuard env;
    env.Set("HOME", home.Path().c_str());
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DOCUMENTS_DIR", GetParam().EnvValue);
    if (GetParam().UserDirs) {
        ForceDirectories(h + ".config");
        WriteFileBytes(h + ".config/user-dirs.dirs", GetParam().UserDirs);
    }
    EXPECT_EQ(GetDocumentsDir(), ReplaceAll(GetParam().Expected, "~", h));
}

// $HOME in the file becomes the home folder, comment lines are skipped, CRLF endings are accepted
// and backslash-escaped quotes are unescaped; when the file has no documents entry the variable is
// used, and a relative variable falls back to home.
INSTANTIATE_TEST_SUITE_P(
    Files, DocumentsFolder,
    ::testing::Values(
        TDocsCase{nullptr, nullptr, "~"},
        TDocsCase{"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
                  nullptr, "~Dokumente/"},
        TDocsCase{"XDG_DOCUMENTS_DIR=\"/data/docs\"\r\n", nullptr, "/data/docs/"},
        TDocsCase{"XDG_DOCUMENTS_DIR=\"$HOME\"\n", nullptr, "~"},
        TDocsCase{"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", nullptr, "~My \"Docs\"/"},
        TDocsCase{"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/env/docs", "/env/docs/"},
        TDocsCase{nullptr, "relative", "~"}));

TEST(Environment, ProgramFile) {
    std::string exe = GetProgramFile();
    EXPECT_TRUE(FileExists(exe)) << exe;
    // The name is that of this test program's executable.
    EXPECT_EQ(ExtractFileName(exe), "qx_platform_rtl_tests");
    EXPECT_EQ(GetProgramDir(), ExtractFilePath(exe));
    EXPECT_EQ(GetProgramDir().back(), '/');
}

}  // namespace
