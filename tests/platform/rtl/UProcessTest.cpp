/*
 * Tests for running external programs. RunProcess waits for the program, returns its exit code,
 * and gives back its standard output as one string or as a list of lines. StartDetached starts a
 * program without waiting. The checks call printf, sh, head, cat and true, so these must be on the
 * path.
 */
#include "platform/rtl/UProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "QxTestEnv.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;

namespace {

TEST(Process, CapturesStandardOutputAndExitCode) {
    std::string out;
    // printf turns the escapes into real line endings, and the string form keeps them byte for
    // byte.
    EXPECT_EQ(RunProcess("printf", {"a\\nb\\r\\nc"}, out), 0);
    EXPECT_EQ(out, "a\nb\r\nc");
    TStringList lines;
    EXPECT_EQ(RunProcess("printf", {"a\\nb\\r\\nc\\n"}, lines), 0);
    // The list form splits on LF and CRLF alike, and a final newline adds no empty line.
    EXPECT_EQ(lines.CommaText(), "a,b,c");
    EXPECT_EQ(RunProcess("sh", {"-c", "echo partial; exit 3"}, out), 3);
    EXPECT_EQ(out, "partial\n");
    // A program ended by a signal reports 128 plus the signal number, 15 for SIGTERM.
    EXPECT_EQ(RunProcess("sh", {"-c", "kill -TERM $$"}, out), 128 + 15);
}

TEST(Process, ArgumentsReachTheProgramUninterpreted) {
    std::string out;
    // Shell syntax, blanks, an empty argument and quotes reach printf exactly as given, so no
    // shell interprets them on the way.
    EXPECT_EQ(RunProcess("printf", {"%s|", "$HOME; ls", "a b", "", "'q'"}, out), 0);
    EXPECT_EQ(out, "$HOME; ls|a b||'q'|");
}

TEST(Process, LargeOutputAndClosedInput) {
    std::string out;
    EXPECT_EQ(RunProcess("head", {"-c", "3000000", "/dev/zero"}, out), 0);
    EXPECT_EQ(out.size(), 3000000u);
    EXPECT_EQ(RunProcess("cat", {}, out), 0);  // standard input is /dev/null: ends at once
    EXPECT_EQ(out, "");
}

TEST(Process, ProgramThatCannotStartRaises) {
    std::string out;
    try {
        RunProcess("qx-no-such-program", {"x"}, out);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot start program \"qx-no-such-program\": No such file or directory");
    }
    quorlix::test::TTempDir dir;
    std::string notExecutable = dir.File("script");
    WriteFileBytes(notExecutable, "#!/bin/sh\n", 0644);
    // Mode 0644 has no execute bit, so starting the file fails.
    EXPECT_THROW(RunProcess(notExecutable, {}, out), Exception);
    EXPECT_THROW(RunProcess("", {}, out), Exception);
    EXPECT_THROW(StartDetached("qx-no-such-program", {}), Exception);
}

TEST(Process, StartDetachedReturnsAtOnce) {
    quorlix::test::TTempDir dir;
    std::string marker = dir.File("marker");
    // The extra "sh" becomes $0 of the script, so marker is $1.
    StartDetached("sh", {"-c", "echo done > \"$1\"", "sh", marker});
    // Wait for the child's effect (not a timing check: the bound only stops a hung run).
    for (int i = 0; i < 200 && quorlix::test::ReadWholeFile(marker) != "done\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(quorlix::test::ReadWholeFile(marker), "done\n");
    StartDetached("true", {});  // reaps the first one
}

}  // namespace
