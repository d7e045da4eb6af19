#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/dac/UClientLibrary.h"
#include "platform/dac/UDBError.h"

namespace quorlix {
namespace {

// The C math library stands in for a client library: it is present on every machine.
struct TMathApi {
    double (*cos)(double) = nullptr;
    double (*sqrt)(double) = nullptr;
};
int gResolves = 0;
void ResolveMath(const TClientLibrary& lib, TMathApi& api) {
    ++gResolves;
    lib.Resolve(api.cos, "cos");
    lib.Resolve(api.sqrt, "sqrt");
}
struct TMissingApi {
    void* (*fn)() = nullptr;
};
void ResolveMissing(const TClientLibrary& lib, TMissingApi& api) {
    lib.Resolve(api.fn, "qx_no_such_function");
}

TEST(ClientLibrary, ConfiguredPathComesFirstThenTheDefaults) {
    EXPECT_EQ(TClientLibrary::LoadConfigured("  libm.so.6 ", {"libqx_missing.so.1"}).Path(), "libm.so.6");
    EXPECT_EQ(TClientLibrary::LoadConfigured("", {"libqx_missing.so.1", "libm.so.6"}).Path(), "libm.so.6");
    try {
        TClientLibrary::LoadConfigured("libqx_missing.so.7", {"libqx_missing.so.1"});
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot load client library libqx_missing.so.7"),
                  std::string::npos)
            << e.what();
    }
}

TEST(ClientLibrary, CallsAreResolvedOncePerLibrary) {
    TClientLibrary& lib = TClientLibrary::LoadConfigured("", {"libm.so.6"});
    gResolves = 0;
    const TMathApi& a = lib.Calls(ResolveMath);
    const TMathApi& b = lib.Calls(ResolveMath);
    EXPECT_EQ(&a, &b);
    EXPECT_LE(gResolves, 1);
    EXPECT_DOUBLE_EQ(a.sqrt(16.0), 4.0);
    EXPECT_THROW(lib.Calls(ResolveMissing), EDatabaseError);
    EXPECT_THROW(lib.Calls(ResolveMissing), EDatabaseError);  // a failed resolve is not kept
}

TEST(ClientLibrary, FirstOfCandidatesNamesEveryPlaceItLooked) {
    EXPECT_EQ(
        TClientLibrary::LoadFirstOf("the math library", {"", "/nonexistent/libm.so", "libm.so.6"}).Path(),
        "libm.so.6");
    try {
        TClientLibrary::LoadFirstOf("the test library libqx.so", {"/a/libqx.so", "", "libqx.so"});
        FAIL();
    } catch (const EDatabaseError& e) {
        std::string m = e.what();
        EXPECT_EQ(m.rfind("Cannot load the test library libqx.so; looked for /a/libqx.so, libqx.so (", 0), 0u)
            << m;
        EXPECT_NE(m.find("/a/libqx.so:"), std::string::npos) << m;  // the loader's own reason
    }
}

}  // namespace
}  // namespace quorlix
