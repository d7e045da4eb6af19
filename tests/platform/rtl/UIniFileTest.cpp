/*
 * Tests for TIniFile, which reads and writes a sectioned key=value text file on each call. Each
 * test builds or writes a file in a fresh temporary folder, drives one TIniFile (or two on the
 * same path) through reads and writes, then checks the returned values and the exact bytes left on
 * disk. Together the tests pin down several rules: writes go straight to the file with CRLF
 * endings, section and key names match regardless of letter case, and hand-written lines survive a
 * rewrite. Bad input or a failed write raises an Exception that names the file.
 */
#include "platform/rtl/UIniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "QxTestEnv.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;
using quorlix::test::ReadWholeFile;
using quorlix::test::TTempDir;
using quorlix::test::WriteWholeFile;

namespace {

// Each test gets its own temporary folder. Dir is declared before File so the folder exists when
// File's path is built from it.
class IniFile : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string File = Dir.File("settings.ini");
};

TEST_F(IniFile, MissingFileReadsAsEmptyAndIsNotCreatedByReads) {
    TIniFile ini(File);
    EXPECT_EQ(ini.ReadString("App", "Key", "def"), "def");
    EXPECT_FALSE(ini.SectionExists("App"));
    EXPECT_FALSE(ini.ValueExists("App", "Key"));
    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(list.Count(), 0u);
    // Deleting from a file that does not exist changes nothing: neither call may create the file,
    // as the next check shows.
    ini.DeleteKey("App", "Key");
    ini.EraseSection("App");
    EXPECT_FALSE(std::filesystem::exists(File));
    EXPECT_EQ(ini.FileName(), File);
}

TEST_F(IniFile, WritesThroughWithCrLfAndUpdatesKeysInPlace) {
    TIniFile ini(File);
    // The write is on disk as soon as the call returns, so the file can be compared at once. Line
    // endings are CRLF.
    ini.WriteString("Convert", "ConvertType", "MongoCollectionToTable");
    EXPECT_EQ(ReadWholeFile(File), "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");
    ini.WriteString("Convert", "SourceType", "MongoCollection");
    ini.WriteString("TargetDB", "DBType", "SQLite");
    ini.WriteString("convert", "CONVERTTYPE", "MongoQueryToTable");  // other letter case: same key
    ini.WriteInteger("Convert", "ErrorsToAllow", 50);
    // A new key is appended at the end of its section, and a new section at the end of the file
    // after a blank line. The rewritten ConvertType keeps its place and the spelling the file
    // already had.
    EXPECT_EQ(
        ReadWholeFile(File),
        "[Convert]\r\nConvertType=MongoQueryToTable\r\nSourceType=MongoCollection\r\nErrorsToAllow=50\r\n"
        "\r\n[TargetDB]\r\nDBType=SQLite\r\n");
    // A second object sees what the first wrote.
    TIniFile other(File);
    EXPECT_EQ(other.ReadString("CONVERT", "converttype", ""), "MongoQueryToTable");
    EXPECT_EQ(other.ReadInteger("Convert", "ErrorsToAllow", 0), 50);
}

TEST_F(IniFile, KeepsCommentsBlankLinesAndUnknownLines) {
    WriteWholeFile(File,
                   "; written by hand\n"
                   "[A]\n"
                   "x = 1\n"
                   "; about y\n"
                   "y=2\n"
                   "junk line\n"
                   "\n"
                   "[B]\n"
                   "z=3\n");
    TIniFile ini(File);
    // Section "a" and key "Y" hit [A] and y=2: the value changes in place and the key keeps its
    // written case.
    ini.WriteString("a", "Y", "20");
    // The new key w lands right after the section's last key line, before the junk line and the
    // blank line that follow it.
    ini.WriteString("A", "w", "new");
    ini.WriteString("B", "z", "30");
    // Every line ending, the hand-written LF included, comes back as CRLF. Comments, the junk line
    // and the spaces in "x = 1" are written back unchanged.
    EXPECT_EQ(ReadWholeFile(File),
              "; written by hand\r\n[A]\r\nx = 1\r\n; about y\r\ny=20\r\nw=new\r\njunk "
              "line\r\n\r\n[B]\r\nz=30\r\n");
}

TEST_F(IniFile, ReadsLfCrLfAndByteOrderMarkAlike) {
    // CR alone ends a line as well (as old Mac editors save), also mixed with the others.
    const char* files[] = {"[S]\nk=v\nn=1", "[S]\r\nk=v\r\nn=1\r\n", "[S]\rk=v\rn=1\r", "[S]\rk=v\r\nn=1\n",
                           "\xEF\xBB\xBF[S]\r\nk=v\r\nn=1\r\n"};
    // Each variant is read by a new object, so nothing from the previous content is carried over.
    for (const char* content : files) {
        WriteWholeFile(File, content);
        TIniFile ini(File);
        EXPECT_EQ(ini.ReadString("S", "k", ""), "v") << content;
        EXPECT_EQ(ini.ReadInteger("S", "n", 0), 1) << content;
    }
    // A mark the file had (the last one written) is kept.
    TIniFile ini(File);
    ini.WriteString("S", "k", "w");
    EXPECT_EQ(ReadWholeFile(File), "\xEF\xBB\xBF[S]\r\nk=w\r\nn=1\r\n");
}

// What each line is to the reads, for the checks of hand-written files: the numbers an editor
// shows (also after a UTF-16 file is decoded), the section every line stands in, the key it sets;
// a "key" before the first section and comments set none.
TEST_F(IniFile, ReadLinesTellWhatEachLineIs) {
    const std::string text = "top=1\r\n[ First ]\r\n; k=comment\r\n Key = a \r\nno equals\r\n[Second]\rk=b";
    struct TExpected {
        int Number;
        const char* Section;
        bool IsSection;
        const char* Key;
    };
    const TExpected expected[] = {{1, "", false, ""},       {2, "First", true, ""},
                                  {3, "First", false, ""},  {4, "First", false, "Key"},
                                  {5, "First", false, ""},  {6, "Second", true, ""},
                                  {7, "Second", false, "k"}};
    const std::string utf16 = "\xFF\xFE" + Utf8ToUtf16LE(text);
    for (const std::string& content : {text, utf16}) {
        WriteWholeFile(File, content);
        // The UTF-16 copy must give the same seven lines, numbers, sections and keys as the UTF-8
        // text.
        const std::vector<TIniLine> lines = TIniFile(File).ReadLines();
        ASSERT_EQ(lines.size(), std::size(expected));
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].Text);
            EXPECT_EQ(lines[i].Number, expected[i].Number);
            EXPECT_EQ(lines[i].Section, expected[i].Section);
            EXPECT_EQ(lines[i].IsSection, expected[i].IsSection);
            EXPECT_EQ(lines[i].Key, expected[i].Key);
        }
        // Section and key names come trimmed, but Text keeps the line as written, outer blanks
        // included.
        EXPECT_EQ(lines[3].Text, " Key = a ");
    }
}

TEST_F(IniFile, ValuesAreRawButTrimmed) {
    WriteWholeFile(File,
                   "[S]\r\nquoted=\"a b\"\r\nsingle='x'\r\nblanks=  inner  text \t\r\neq=a=b\r\nempty=\r\n");
    TIniFile ini(File);
    // Only the blanks and tabs around a value are removed. Quotes of either kind stay, and only
    // the first '=' splits the line, so eq reads a=b.
    EXPECT_EQ(ini.ReadString("S", "quoted", ""), "\"a b\"");
    EXPECT_EQ(ini.ReadString("S", "single", ""), "'x'");
    EXPECT_EQ(ini.ReadString("S", "blanks", ""), "inner  text");
    EXPECT_EQ(ini.ReadString("S", "eq", ""), "a=b");
    // An empty value is still a value: the default is not used and the key exists.
    EXPECT_EQ(ini.ReadString("S", "empty", "def"), "");
    EXPECT_TRUE(ini.ValueExists("S", "empty"));
    // Backslashes are stored and read back literally, checked through a fresh object that reads
    // the file.
    ini.WriteString("S", "path", "C:\\data\\x.txt");
    EXPECT_EQ(TIniFile(File).ReadString("S", "path", ""), "C:\\data\\x.txt");
}

// One boolean spelling, the default passed to ReadBool, and the result expected.
struct TBoolCase {
    const char* Text;
    bool Default;
    bool Expected;
};
// Makes each case show up in test output as its text.
void PrintTo(const TBoolCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class IniBool : public ::testing::TestWithParam<TBoolCase> {};

TEST_P(IniBool, ReadsTheUsualSpellings) {
    TTempDir dir;
    std::string file = dir.File("b.ini");
    WriteWholeFile(file, std::string("[S]\r\nv=") + GetParam().Text + "\r\n");
    EXPECT_EQ(TIniFile(file).ReadBool("S", "v", GetParam().Default), GetParam().Expected) << GetParam().Text;
}

// Spellings match without regard to case and after trimming (" on "), and -1 counts as true. An
// empty value gives the default back, checked with both defaults.
INSTANTIATE_TEST_SUITE_P(Texts, IniBool,
                         ::testing::Values(TBoolCase{"1", false, true}, TBoolCase{"-1", false, true},
                                           TBoolCase{"0", true, false}, TBoolCase{"True", false, true},
                                           TBoolCase{"false", true, false}, TBoolCase{"TRUE", false, true},
                                           TBoolCase{"yes", false, true}, TBoolCase{"No", true, false},
                                           TBoolCase{" on ", false, true}, TBoolCase{"OFF", true, false},
                                           TBoolCase{"", true, true}, TBoolCase{"", false, false}));

// Any other text is refused, naming it, the key, the section and the file: 2 or yes2 read as a
// default (or as true) would turn a setting on or off that the file did not.
TEST_F(IniFile, BooleanOfAnotherSpellingIsRefusedByName) {
    // Near misses of accepted spellings: a number other than 1, 0 or -1, a bare letter, a suffix,
    // a hex number and an explicit plus sign.
    for (const char* text : {"2", "y", "yes2", "0x1", "enabled", "+1"}) {
        WriteWholeFile(File, std::string("[TargetDB]\r\nUseSSL=") + text + "\r\n");
        try {
            TIniFile(File).ReadBool("TargetDB", "UseSSL", false);
            // Reached only if ReadBool returned instead of throwing.
            ADD_FAILURE() << text << " was read";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + std::string(text) +
                                                 "\" is not a Boolean value (key \"UseSSL\" of section "
                                                 "\"TargetDB\" in the file " +
                                                 File +
                                                 "): write 1 or 0 (true or false, yes or no, on or off).");
        }
    }
}

// A file saved with the values it was loaded with keeps its bytes: a key whose spelling already
// says the value is not rewritten; a changed value is written in the program's own form.
TEST_F(IniFile, BooleanSavedUnchangedKeepsItsSpelling) {
    const std::string text = "[S]\r\na=yes\r\nb=Off\r\nc=-1\r\nd=true\r\n";
    WriteWholeFile(File, text);
    TIniFile ini(File);
    // None of these four calls changes a byte, since each line's text already reads as the value
    // written.
    ini.WriteBool("S", "a", true);
    ini.WriteBool("S", "b", false);
    // The fourth argument is the text written for true. c already reads true, so it stays -1.
    ini.WriteBool("S", "c", true, "-1");
    ini.WriteBool("S", "d", true);
    EXPECT_EQ(ReadWholeFile(File), text);
    // Changed values are written as 0 for false and as the given text, here -1, for true. d is not
    // written again and keeps "true".
    ini.WriteBool("S", "a", false);
    ini.WriteBool("S", "c", false, "-1");
    ini.WriteBool("S", "b", true, "-1");
    EXPECT_EQ(ReadWholeFile(File), "[S]\r\na=0\r\nb=-1\r\nc=0\r\nd=true\r\n");
}

TEST_F(IniFile, TypedValues) {
    TIniFile ini(File);
    ini.WriteBool("S", "on", true);
    ini.WriteBool("S", "off", false);
    // 9007199254740993 cannot be held exactly in a double, so it reads back intact only if the
    // 64-bit path never passes through floating point.
    ini.WriteInt64("S", "big", 9007199254740993LL);
    ini.WriteFloat("S", "f", 0.1);
    ini.WriteString("S", "bad", "12x");
    EXPECT_EQ(ReadWholeFile(File), "[S]\r\non=1\r\noff=0\r\nbig=9007199254740993\r\nf=0.1\r\nbad=12x\r\n");
    EXPECT_TRUE(ini.ReadBool("S", "on", false));
    EXPECT_FALSE(ini.ReadBool("S", "off", true));
    // A missing key gives the default.
    EXPECT_FALSE(ini.ReadBool("S", "missing", false));
    EXPECT_EQ(ini.ReadInt64("S", "big", 0), 9007199254740993LL);
    EXPECT_EQ(ini.ReadInteger("S", "big", 7), 7);  // out of range for int
    // Text that is not wholly a number falls back to the default, for integers and floats alike.
    EXPECT_EQ(ini.ReadInteger("S", "bad", 7), 7);
    EXPECT_EQ(ini.ReadFloat("S", "f", 0), 0.1);
    EXPECT_EQ(ini.ReadFloat("S", "bad", 2.5), 2.5);
}

TEST_F(IniFile, SectionListsDeleteAndErase) {
    // The file holds a key before any section, a comment, a key repeated in another case, a line
    // without '=', an empty section and a second section named a in another case.
    WriteWholeFile(File, "top=ignored\n[A]\nk1=a\n;c=comment\nk2= b \nK1=dup\nnokey\n[B]\n[a]\nk3=c\n");
    TIniFile ini(File);
    TStringList list;
    ini.ReadSections(list);
    // Each section is listed once, in file order, under its first spelling. top is a key, not a
    // section.
    EXPECT_EQ(list.CommaText(), "A,B");
    ini.ReadSection("a", list);
    // Only the first [A] is read here: k3 of the later [a] and the repeated K1 are not listed.
    EXPECT_EQ(list.CommaText(), "k1,k2");
    ini.ReadSectionValues("A", list);
    // Values come trimmed (k2 gives b), and again only the first k1 appears.
    EXPECT_EQ(list.Text(), "k1=a\r\nk2=b\r\n");
    EXPECT_EQ(ini.ReadString("A", "k1", ""), "a");  // the first of two wins
    EXPECT_TRUE(ini.SectionExists("b"));            // a section without keys exists
    EXPECT_FALSE(ini.SectionExists("top"));

    ini.DeleteKey("A", "k1");  // every line of the key goes
    EXPECT_FALSE(ini.ValueExists("A", "K1"));
    // The comment and the line without '=' inside [A] are kept.
    EXPECT_EQ(ReadWholeFile(File),
              "top=ignored\r\n[A]\r\n;c=comment\r\nk2= b \r\nnokey\r\n[B]\r\n[a]\r\nk3=c\r\n");
    ini.EraseSection("A");  // both sections named a/A go
    // Both sections go, with every line under them (comment and nokey included) up to the next
    // section or the end of the file.
    EXPECT_EQ(ReadWholeFile(File), "top=ignored\r\n[B]\r\n");
    // Reading a missing section empties the list rather than leaving the earlier keys in it.
    ini.ReadSection("Missing", list);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(IniFile, SeesChangesMadeByOthers) {
    // Two objects on one path: each read or write must reflect the file as it is on disk at that
    // moment, not as the object last saw it.
    TIniFile a(File), b(File);
    a.WriteString("S", "k", "1");
    EXPECT_EQ(b.ReadString("S", "k", ""), "1");
    // Same size, written within the same clock tick: still noticed.
    WriteWholeFile(File, "[S]\r\nk=2\r\n");
    EXPECT_EQ(b.ReadString("S", "k", ""), "2");
    b.WriteString("S", "other", "x");
    EXPECT_EQ(a.ReadString("S", "other", ""), "x");
    a.WriteString("S", "k", "3");  // a does not overwrite b's key with stale content
    EXPECT_EQ(ReadWholeFile(File), "[S]\r\nk=3\r\nother=x\r\n");
    // Once the file is gone, reads give defaults instead of the content last seen.
    std::filesystem::remove(File);
    EXPECT_EQ(a.ReadString("S", "k", "gone"), "gone");
}

TEST_F(IniFile, FailuresNameTheFile) {
    // The parent folders do not exist, so the file reads as missing but cannot be created.
    std::string impossible = Dir.File("no/such/folder/x.ini");
    TIniFile ini(impossible);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    try {
        ini.WriteString("S", "k", "v");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        // The message quotes the path and carries the system's text for the failure.
        EXPECT_NE(e.Message().find("\"" + impossible + "\""), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("No such file or directory"), std::string::npos) << e.Message();
    }
    // A folder in place of the file cannot be read; the error is raised, not hidden as "empty".
    std::filesystem::create_directory(Dir.File("folder.ini"));
    EXPECT_THROW(TIniFile(Dir.File("folder.ini")).ReadString("S", "k", ""), EInOutError);
}

TEST_F(IniFile, RefusesTextsThatWouldBreakTheFile) {
    TIniFile ini(File);
    ini.WriteString("S", "k", "v");
    const std::string before = ReadWholeFile(File);
    struct {
        const char* Section;
        const char* Key;
        const char* Value;
    } bad[] = {{"S", "k", "a\r\nInjected=1"},
               {"S", "k", "a\nb"},
               {"S\n[X]", "k", "v"},
               {"S", "a\nb", "v"},
               {"S", "a=b", "v"},
               {"S", "", "v"},
               {"S", "  ", "v"},
               {"S", ";k", "v"}};
    for (const auto& c : bad) {
        EXPECT_THROW(ini.WriteString(c.Section, c.Key, c.Value), Exception) << c.Key << " " << c.Value;
    }
    EXPECT_EQ(ReadWholeFile(File), before);
}

TEST_F(IniFile, CreateModeAppliesToNewFilesOnly) {
    // The mode given to the constructor is applied when a write creates the file.
    TIniFile secret(File, 0600);
    secret.WriteString("Logon", "Password", "0A1B");
    struct stat st {};
    ASSERT_EQ(stat(File.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A mode changed from outside is kept when the existing file is rewritten.
    chmod(File.c_str(), 0640);
    secret.WriteString("Logon", "User", "u");
    ASSERT_EQ(stat(File.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
