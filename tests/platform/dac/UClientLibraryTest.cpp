/*
 * Tests how TClientLibrary loads a client library and resolves its functions, using the C math
 * library. LoadConfigured trims the configured path and tries it first; when that path is empty it
 * tries the defaults in order. The file name must match one of the kind's client names before
 * anything is loaded. Calls resolves a table of function pointers once per library and hands back
 * the same table later, but it keeps nothing when a resolve fails. LoadFirstOf reports every place
 * it looked, together with the loader's reasons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UDBError.h"

namespace quorlix {
namespace {

// The C math library stands in for a client library: it is present on every machine.
struct TMathApi {
    // Filled by Resolve from the loaded library's symbol of the same name.
    double (*cos)(double) = nullptr;
    double (*sqrt)(double) = nullptr;
};
// Counts the runs of ResolveMath, so the test can tell whether Calls reused its table or resolved
// again.
int gResolves = 0;
void ResolveMath(const TClientLibrary& lib, TMathApi& api) {
    ++gResolves;
    lib.Resolve(api.cos, "cos");
    lib.Resolve(api.sqrt, "sqrt");
}
// Names a symbol that no library exports, so Resolve fails and Calls throws.
struct TMissingApi {
    void* (*fn)() = nullptr;
};
void ResolveMissing(const TClientLibrary& lib, TMissingApi& api) {
    lib.Resolve(api.fn, "qx_no_such_function");
}

TEST(ClientLibrary, ConfiguredPathComesFirstThenTheDefaults) {
    // The blanks around the configured path are trimmed, "libm.so.6" passes the name check against
    // "libm.so", and the defaults are never reached.
    EXPECT_EQ(TClientLibrary::LoadConfigured("  libm.so.6 ", {"libm.so"}, {"libqx_missing.so.1"}).Path(),
              "libm.so.6");
    // An empty configured path falls through to the defaults: the missing first default is skipped
    // and "libm.so.6" is loaded.
    EXPECT_EQ(TClientLibrary::LoadConfigured("", {"libm.so"}, {"libqx_missing.so.1", "libm.so.6"}).Path(),
              "libm.so.6");
    try {
        // The configured name passes the name check but cannot be loaded, so the error names it;
        // the default is not tried in its place.
        TClientLibrary::LoadConfigured("libqx_missing.so.7", {"libqx_missing.so"}, {"libqx_missing.so.1"});
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot load client library libqx_missing.so.7"),
                  std::string::npos)
            << e.what();
    }
}

// A configured library runs its code once loaded: one whose file name is not the kind's client
// is refused by name, and the defaults are not tried in its place.
TEST(ClientLibrary, ConfiguredLibraryOfAnotherNameIsRefusedByName) {
    // Only the last path part counts, and it must be a client name, alone or followed by a dot and
    // more text: "libfbclient.so." and "/tmp/libfbclient.so/evil.so" both fail.
    const struct {
        const char* Path;
        bool Taken;
    } cases[] = {
        {"libfbclient.so", true},
        {"libfbclient.so.2", true},
        {"/opt/firebird/lib/libfbclient.so.3.0.11", true},
        {"/usr/lib/libgds.so.0", true},
        {"libfbclient.so.", false},
        {"/tmp/libfbclient.so2", false},
        {"/tmp/fbclient.so", false},
        {"/tmp/libfbclient.so/evil.so", false},
        {"/tmp/evil.so", false},
        {"/tmp/libgds.sox", false},
    };
    const std::vector<std::string> names{"libfbclient.so", "libgds.so"};
    for (const auto& c : cases) {
        EXPECT_EQ(TClientLibrary::IsLibraryFileName(c.Path, names), c.Taken) << c.Path;
        // LibraryNameFault gives an empty text exactly when IsLibraryFileName accepts the path.
        EXPECT_EQ(TClientLibrary::LibraryNameFault(c.Path, names).empty(), c.Taken) << c.Path;
    }
    // The optional third argument says where the path came from and appears in parentheses after
    // it; each name is listed with a trailing "*".
    EXPECT_EQ(TClientLibrary::LibraryNameFault("/tmp/evil.so", names, "key \"ClientLibrary\""),
              "The client library \"/tmp/evil.so\" (key \"ClientLibrary\") is not loaded: its file name is "
              "none of the client libraries libfbclient.so*, libgds.so*.");
    try {
        // The path is trimmed before the check, and the default "libm.so.6" is not loaded in place
        // of the refused name.
        TClientLibrary::LoadConfigured(" libm.so.6", {"libfbclient.so"}, {"libm.so.6"});
        FAIL() << "a library of another name was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The client library \"libm.so.6\" is not loaded: its file name is none of the client "
                  "libraries libfbclient.so*.");
    }
}

TEST(ClientLibrary, CallsAreResolvedOncePerLibrary) {
    TClientLibrary& lib = TClientLibrary::LoadConfigured("", {"libm.so"}, {"libm.so.6"});
    // Reset after loading; at most one resolve is expected, and none if an earlier call on this
    // library had already cached the table.
    gResolves = 0;
    const TMathApi& a = lib.Calls(ResolveMath);
    const TMathApi& b = lib.Calls(ResolveMath);
    // The same address shows that the table is stored with the library and returned again, not
    // rebuilt.
    EXPECT_EQ(&a, &b);
    EXPECT_LE(gResolves, 1);
    EXPECT_DOUBLE_EQ(a.sqrt(16.0), 4.0);
    EXPECT_THROW(lib.Calls(ResolveMissing), EDatabaseError);
    // Because the failure is not kept, the second call resolves again and throws again.
    EXPECT_THROW(lib.Calls(ResolveMissing), EDatabaseError);  // a failed resolve is not kept
}

TEST(ClientLibrary, FirstOfCandidatesNamesEveryPlaceItLooked) {
    // The empty candidate is skipped, the missing path fails, and the first candidate that loads
    // wins.
    EXPECT_EQ(
        TClientLibrary::LoadFirstOf("the math library", {"", "/nonexistent/libm.so", "libm.so.6"}).Path(),
        "libm.so.6");
    try {
        TClientLibrary::LoadFirstOf("the test library libqx.so", {"/a/libqx.so", "", "libqx.so"});
        FAIL();
    } catch (const EDatabaseError& e) {
        std::string m = e.what();
        // rfind at position 0 checks for a prefix: only the non-empty candidates are listed, in
        // order, and then a parenthesized part follows.
        EXPECT_EQ(m.rfind("Cannot load the test library libqx.so; looked for /a/libqx.so, libqx.so (", 0), 0u)
            << m;
        EXPECT_NE(m.find("/a/libqx.so:"), std::string::npos) << m;  // the loader's own reason
    }
}

}  // namespace
}  // namespace quorlix
