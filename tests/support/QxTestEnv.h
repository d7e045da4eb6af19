#pragma once
// Helpers every test folder shares: temporary folders and the services that scripts/test starts.
//
// A service is described by environment variables QX_TEST_<KIND>_<KEY> (for example
// QX_TEST_PG_HOST, QX_TEST_PG_PORT). A test that needs a service calls QX_REQUIRE_SERVICE (a test of
// a database kind QX_REQUIRE_KIND, QxTestDatabase.h): outside CI a missing service skips the test,
// under CI (CI=true) it fails it, so a broken harness never passes as "skipped".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quorlix::test {

// The value of QX_TEST_<kind>_<key>, empty when unset.
std::string ServiceVar(const std::string& kind, const std::string& key);

// True when QX_TEST_<kind>_HOST (or, for kinds addressed by URI, QX_TEST_<kind>_URI) is set.
bool HasService(const std::string& kind);

// True under CI, where a missing service is a failure.
bool RunningUnderCI();

// HasService(kind), and the rule for a missing service: under CI a fatal failure of the test. For
// code that cannot end the test itself (a helper that answers whether to go on);
// QX_REQUIRE_SERVICE also ends it, skipped outside CI.
bool RequireService(const std::string& kind);

// A fresh folder under the system temp folder, removed with its contents by the destructor.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return Dir; }
    // Path() / name as text.
    std::string File(const std::string& name) const;

private:
    std::filesystem::path Dir;
};

// Sets an environment variable (nullptr: unsets it) for the lifetime of the object and puts the
// old value back, or unsets it again, on every way out: the environment's part of the scoped
// setters (TRestoreOnExit, platform/rtl/UScopeExit.h, for a variable of the program).
class TScopedEnv {
public:
    TScopedEnv(const std::string& name, const char* value);
    TScopedEnv(const std::string& name, const std::string& value) : TScopedEnv(name, value.c_str()) {}
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string Name, Old;
    bool Had = false;
};

// Sets XDG_CONFIG_HOME to a fresh temp folder for the lifetime of the object, so that every file
// the program keeps in its configuration folder lands there; the old value is restored after.
class TTempConfigHome {
public:
    TTempConfigHome();
    // The program's configuration folder inside the temp home ("<tmp>/Quorlix/").
    std::string ConfigPath() const;
    const std::filesystem::path& Home() const { return Dir.Path(); }

private:
    TTempDir Dir;
    TScopedEnv Env;
};

// A name that no other test run uses at the same time ("qx_<prefix>_<pid>_<counter>").
std::string UniqueName(const std::string& prefix);

// Full disks without privileges. LinkToFullDisk makes fileName a link to /dev/full, which takes no
// byte ("No space left on device"). TFileSizeLimit lets this process (and the programs it starts)
// make no file larger than the limit while it lives: a write past it fails as on a disk that fills
// up at that size ("File too large"), the bytes before it land.
void LinkToFullDisk(const std::string& fileName);
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(long long bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    unsigned long long OldSoft = 0;
    void (*OldHandler)(int) = nullptr;
};

// Whole file as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& fileName);
void WriteWholeFile(const std::string& fileName, const std::string& bytes);

}  // namespace quorlix::test

#define QX_REQUIRE_SERVICE(kind)                                    \
    do {                                                            \
        if (!::quorlix::test::RequireService(kind)) {               \
            if (::quorlix::test::RunningUnderCI()) return;          \
            GTEST_SKIP() << "service " << (kind) << " not started"; \
        }                                                           \
    } while (0)
