#include <gtest/gtest.h>
#include <sys/stat.h>

#include "QxTestEnv.h"
#include "app/UAppConfig.h"
#include "app/USystemUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;

TEST(AppConfig, FolderFollowsXdgConfigHome) {
    test::TTempConfigHome home;
    EXPECT_EQ(GetAppConfigPath("Quorlix"), home.ConfigPath());
    EXPECT_EQ(GetAppConfigFileName(), home.ConfigPath() + "conf.ini");
}

TEST(AppConfig, DefaultsToDotConfigWithoutXdg) {
    test::TTempConfigHome home;  // restores the variables afterwards
    test::TScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    test::TScopedEnv user("HOME", "/home/some_user");
    EXPECT_EQ(GetAppConfigPath("Quorlix"), "/home/some_user/.config/Quorlix/");
}

TEST(AppConfig, ReadWriteSectionApp) {
    test::TTempConfigHome home;
    EXPECT_EQ(ReadAppConfig("DestLastDBType"), "");  // no folder, no file
    WriteAppConfig("DestLastDBType", "PostgreSQL");
    WriteAppConfig("CLIDriverFolder", "/opt/db2/lib");
    WriteAppConfig("DestLastDBType", "SQLite");
    EXPECT_EQ(ReadAppConfig("destlastdbtype"), "SQLite");
    EXPECT_EQ(ReadIniString(GetAppConfigFileName(), "APP", "CLIDriverFolder", "x"), "/opt/db2/lib");
    EXPECT_EQ(ReadIniString(GetAppConfigFileName(), "App", "Missing", "def"), "def");
    struct stat st {};
    ASSERT_EQ(::stat(home.ConfigPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // other users cannot read the folder of saved logons
}

TEST(AppConfig, ReadIniBool) {
    test::TTempDir dir;
    std::string file = dir.File("b.ini");
    test::WriteWholeFile(file,
                         "[S]\r\none=1\r\nminus=-1\r\ntrue=True\r\nzero=0\r\nfalse=false\r\n"
                         "junk=abc\r\nten=10\r\n");
    TIniFile ini(file);
    struct TCase {
        const char* Key;
        bool Default;
        bool Expected;
    } cases[] = {{"one", false, true},     {"minus", false, true}, {"true", false, true},
                 {"zero", true, false},    {"false", true, false}, {"junk", true, true},
                 {"junk", false, false},   {"ten", false, true},   {"missing", true, true},
                 {"missing", false, false}};
    for (const auto& c : cases) EXPECT_EQ(ReadIniBool(ini, "S", c.Key, c.Default), c.Expected) << c.Key;
}

TEST(SystemUtils, UILanguageFromParameters) {
    EXPECT_EQ(GetUILanguage({"-l", "de", "--lang", "fr"}), "fr");
    EXPECT_EQ(GetUILanguage({"--LANG", "it", "x"}), "it");
    test::TScopedEnv lang("LANG", "pt_BR.UTF-8");
    EXPECT_EQ(GetUILanguage({"a", "-l"}), "pt_BR.UTF-8");  // a trailing -l has no value
}

TEST(SystemUtils, PrependToEnvVar) {
    const std::string name = "QX_TEST_PREPEND";
    test::TScopedEnv unset(name, nullptr);
    PrependToEnvVar(name, "/a");
    EXPECT_EQ(GetEnvVar(name), "/a");
    PrependToEnvVar(name, "/b");
    EXPECT_EQ(GetEnvVar(name), "/b:/a");
    PrependToEnvVar(name, "/b");  // already there
    PrependToEnvVar(name, "b:");  // a substring of the value counts as present
    EXPECT_EQ(GetEnvVar(name), "/b:/a");
}

TEST(SystemUtils, RunShellCommandCapturesOutputWithoutShell) {
    TStringList out;
    RunShellCommand("printf", {"%s\\n", "one", "$HOME;two"}, out);
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_EQ(out[0], "one");
    EXPECT_EQ(out[1], "$HOME;two");  // no shell expanded anything
    EXPECT_THROW(RunShellCommand("/nonexistent/program", {}, out), Exception);
}

TEST(SystemUtils, ProgramAndSystemTexts) {
    EXPECT_EQ(GetAppPath().back(), '/');
    EXPECT_NE(GetAppExeName().find("qx_app_tests"), std::string::npos);
    EXPECT_FALSE(GetOSVersionText().empty());
    EXPECT_GT(GetAvailablePhysicalMemory(), 0u);
    EXPECT_EQ(GetDocumentsPath().back(), '/');
}
