// The command-line branch of the real program: no display, a run log, a failing exit status.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "QxTestEnv.h"
#include "app/USystemUtils.h"

extern char** environ;

namespace {
// Runs the program without DISPLAY or a Qt platform, so any attempt to open a window would fail.
int RunQuorlix(const std::vector<std::string>& args, const std::string& configHome) {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + configHome, "HOME=" + configHome,
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = QX_QUORLIX_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(CommandLine, MissingSessionFailsWithReasonInRunLog) {
    quorlix::test::TTempDir dir;
    std::string log = dir.File("x.log");
    int status = RunQuorlix({"logfile=" + log, "session=/nonexistent.uld"}, dir.Path().string());
    EXPECT_NE(status, 0);
    std::string text = quorlix::test::ReadWholeFile(log);
    EXPECT_NE(text.find("[info]"), std::string::npos) << text;
    EXPECT_NE(text.find("[error]\tsession file: /nonexistent.uld not exists."), std::string::npos) << text;
    // A command-line run keeps no exception log.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Quorlix" / "exception.log"));
}

TEST(CommandLine, AnyParameterTakesTheCommandLineBranch) {
    quorlix::test::TTempDir dir;
    // Unknown parameter, no log file: still no window (it would fail without a display), non-zero.
    EXPECT_NE(RunQuorlix({"whatever=1"}, dir.Path().string()), 0);
    EXPECT_NE(RunQuorlix({"SESSION=/nonexistent.uld", "LOGFILE=" + dir.File("y.log")}, dir.Path().string()),
              0);
    EXPECT_NE(quorlix::test::ReadWholeFile(dir.File("y.log")).find("not exists."), std::string::npos);
}

// Passwords among the parameters are overwritten where ps reads them, once the program has them;
// the names and every other parameter stay as given.
TEST(CommandLine, PasswordParametersAreOverwrittenInPlace) {
    struct TCase {
        const char* Given;
        const char* Shown;  // nullptr: unchanged
    };
    const TCase cases[] = {
        {"postgres_password=secret", "postgres_password=xxxxxx"},
        {"PASSWORD=pw", "PASSWORD=xx"},
        {"mongo_Password=a=b", "mongo_Password=xxx"},
        {"mysql_password=", nullptr},
        {"mongo_uri=mongodb://ann:s3cret@db1:27017/shop", "mongo_uri=mongodb://ann:xxxxxx@db1:27017/shop"},
        {"mongo_uri=mongodb://ann@db1/shop", nullptr},
        {"mongo_uri=mongodb://db1/shop?appName=a:b@c", nullptr},
        // Passwords not percent-encoded: all that could be part of them.
        {"mongo_uri=mongodb://u:p@ss:w/rd%@db1/shop", "mongo_uri=mongodb://u:xxxxxxxxxx@db1/shop"},
        {"mongo_uri=mongodb://u:p/w@db1/shop?appName=a@b", "mongo_uri=mongodb://u:xxx@db1/shop?appName=a@b"},
        {"mongo_uri=mongodb://u:s?cr@t@db1/shop", "mongo_uri=mongodb://u:xxxxxx@db1/shop"},
        {"postgres_username=password", nullptr},
        {"password", nullptr},
        {"session=/srv/password.uld", nullptr},
    };
    std::vector<std::string> texts = {"quorlix"};
    for (const TCase& c : cases) texts.push_back(c.Given);
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    quorlix::HideParamPasswords(static_cast<int>(argv.size() - 1), argv.data());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Given);
        EXPECT_STREQ(argv[i + 1], cases[i].Shown ? cases[i].Shown : cases[i].Given);
    }
}
