/*
 * Implements the shared test helpers: looking up a service through QX_TEST_<kind>_<key> variables,
 * scoped temp folders and environment variables, and limits that make writes fail. RequireService
 * combines HasService with RunningUnderCI. TTempConfigHome pairs a TTempDir with a TScopedEnv that
 * points XDG_CONFIG_HOME at that folder. Each counter is a process-wide atomic, and the name it
 * feeds also carries the pid, so names differ both within one process and between processes
 * running at once.
 */
#include "QxTestEnv.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quorlix::test {

std::string ServiceVar(const std::string& kind, const std::string& key) {
    // For kind "PG" and key "HOST" this reads QX_TEST_PG_HOST; an unset variable and one set to an
    // empty value both give "".
    const char* v = std::getenv(("QX_TEST_" + kind + "_" + key).c_str());
    return v ? std::string(v) : std::string();
}

bool HasService(const std::string& kind) {
    return !ServiceVar(kind, "HOST").empty() || !ServiceVar(kind, "URI").empty();
}

bool RunningUnderCI() {
    const char* v = std::getenv("CI");
    // Only the exact texts "true" and "1" count, so "TRUE" or "yes" do not.
    return v && (std::string(v) == "true" || std::string(v) == "1");
}

bool RequireService(const std::string& kind) {
    if (HasService(kind)) return true;
    // A fatal failure, so that nothing runs on the missing service's parts (a skip after a
    // non-fatal failure does not count as skipped).
    if (RunningUnderCI())
        [&] {
            FAIL() << "service " << kind << " is not running (QX_TEST_" << kind << "_* unset) under CI";
        }();
    return false;
}

TTempDir::TTempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::ostringstream name;
    // Gives, for example, qxtest_1234_0_<hex>: the pid separates processes, the counter separates
    // folders of one process, and the random part makes a clash with a folder left by an earlier
    // process with the same pid unlikely.
    name << "qxtest_" << ::getpid() << "_" << counter++ << "_" << std::hex << rd();
    Dir = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(Dir);
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // stays behind.
    std::filesystem::remove_all(Dir, ec);
}

std::string TTempDir::File(const std::string& name) const { return (Dir / name).string(); }

TScopedEnv::TScopedEnv(const std::string& name, const char* value) : Name(name) {
    // Had tells a variable that was unset apart from one set to an empty value, so the destructor
    // restores exactly the state it found.
    if (const char* old = std::getenv(name.c_str())) {
        Old = old;
        Had = true;
    }
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
}

TScopedEnv::~TScopedEnv() {
    if (Had)
        ::setenv(Name.c_str(), Old.c_str(), 1);
    else
        ::unsetenv(Name.c_str());
}

// Members are initialised in declaration order, and Dir is declared before Env, so Dir.Path()
// already names the created folder here.
TTempConfigHome::TTempConfigHome() : Env("XDG_CONFIG_HOME", Dir.Path().string()) {}

std::string TTempConfigHome::ConfigPath() const { return (Dir.Path() / "Quorlix").string() + "/"; }

std::string UniqueName(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    std::ostringstream s;
    s << "qx_" << prefix << "_" << ::getpid() << "_" << counter++;
    return s.str();
}

std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream s;
    // A file that could not be opened yields no characters, so the result is empty.
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& fileName, const std::string& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void LinkToFullDisk(const std::string& fileName) {
    std::error_code ec;
    // create_symlink fails when the name already exists, so any old file is removed first; the
    // error_code keeps a missing file from throwing.
    std::filesystem::remove(fileName, ec);
    std::filesystem::create_symlink("/dev/full", fileName);
}

TFileSizeLimit::TFileSizeLimit(long long bytes) {
    // Past the limit the system also sends SIGXFSZ, which would end the process; ignored, the
    // write fails with EFBIG instead (programs started meanwhile inherit both).
    OldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed; the hard limit is left as it was.
    OldSoft = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot set the file size limit");
}

TFileSizeLimit::~TFileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The current hard limit is read again so that restoring the soft limit leaves the hard one as
    // it is now.
    limit.rlim_cur = static_cast<rlim_t>(OldSoft);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, OldHandler);
}

}  // namespace quorlix::test
