/*
 * Checks the file helpers: cutting path texts, matching file masks, reading and writing whole
 * files with given permissions, telling what kind of thing a name stands for, and creating,
 * renaming, deleting and listing files. Each test that touches the disk works inside a TTempDir.
 * Failures show in two ways: reading throws EInOutError naming the file and the system's reason,
 * while FileSize, FileAge, FileExists and DeleteFile report them through their result.
 */
#include "platform/rtl/UFileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "QxTestEnv.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;
using quorlix::test::TTempDir;

namespace {

struct TPathCase {
    const char* Name;
    const char* Path;
    const char* Dir;
    const char* File;
    const char* Ext;
    const char* Changed;  // ChangeFileExt(Name, ".ini")
};
void PrintTo(const TPathCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class PathText : public ::testing::TestWithParam<TPathCase> {};

// ExtractFilePath keeps the last delimiter and ExtractFileDir drops it, except at the root, where
// / stays; the extension starts at the last dot of the file name only, so a dot in a folder name,
// as in /a.d/b, gives none and ChangeFileExt simply appends.
TEST_P(PathText, CutsAtTheLastDelimiter) {
    const auto& c = GetParam();
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path);
    EXPECT_EQ(ExtractFileDir(c.Name), c.Dir);
    EXPECT_EQ(ExtractFileName(c.Name), c.File);
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext);
    EXPECT_EQ(ChangeFileExt(c.Name, ".ini"), c.Changed);
}

INSTANTIATE_TEST_SUITE_P(Names, PathText,
                         ::testing::Values(TPathCase{"/a/b.txt", "/a/", "/a", "b.txt", ".txt", "/a/b.ini"},
                                           TPathCase{"/a/b.tar.gz", "/a/", "/a", "b.tar.gz", ".gz",
                                                     "/a/b.tar.ini"},
                                           TPathCase{"/a.d/b", "/a.d/", "/a.d", "b", "", "/a.d/b.ini"},
                                           TPathCase{"b.txt", "", "", "b.txt", ".txt", "b.ini"},
                                           TPathCase{"/b.txt", "/", "/", "b.txt", ".txt", "/b.ini"},
                                           TPathCase{"/a/", "/a/", "/a", "", "", "/a/.ini"},
                                           TPathCase{"", "", "", "", "", ".ini"}));

TEST(PathText, Delimiters) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
    // All trailing delimiters are removed, but the root is kept as /.
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    // ExpandFileName resolves . and .., keeps a trailing delimiter and stops at the root, so /..
    // gives /.
    EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
    EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
    EXPECT_EQ(ExpandFileName("/.."), "/");
    // A relative name is expanded against the current folder, so its folder is the expanded form
    // of .
    EXPECT_EQ(ExtractFileDir(ExpandFileName("x.uld")), ExcludeTrailingPathDelimiter(ExpandFileName(".")));
    EXPECT_EQ(GetTempDir().back(), '/');
}

struct TMaskCase {
    const char* Name;
    const char* Mask;
    bool Match;
};
void PrintTo(const TMaskCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class FileMask : public ::testing::TestWithParam<TMaskCase> {};

// Matching is case-sensitive; * matches any run of characters including none, ? exactly one, and
// *.* also matches a name without a dot.
TEST_P(FileMask, Matches) {
    EXPECT_EQ(MatchesMask(GetParam().Name, GetParam().Mask), GetParam().Match)
        << GetParam().Name << " ~ " << GetParam().Mask;
}

// abcab against *ab shows that * can take a run which itself holds the text after it, here abc; in
// a*b the name's * is matched by the mask's * like any other character.
INSTANTIATE_TEST_SUITE_P(
    Masks, FileMask,
    ::testing::Values(TMaskCase{"a.txt", "*.txt", true}, TMaskCase{"a.txt.bak", "*.txt", false},
                      TMaskCase{"a.TXT", "*.txt", false}, TMaskCase{".txt", "*.txt", true},
                      TMaskCase{"noext", "*.*", true}, TMaskCase{"a.b", "*", true},
                      TMaskCase{"ab1.json", "ab?.json", true}, TMaskCase{"ab12.json", "ab?.json", false},
                      TMaskCase{"aXbXc", "a*b*c", true}, TMaskCase{"abcab", "*ab", true},
                      TMaskCase{"", "*", true}, TMaskCase{"", "?", false}, TMaskCase{"a*b", "a*b", true}));

TEST(Files, ReadWriteAppendAndModes) {
    TTempDir dir;
    std::string f = dir.File("data.bin");
    // The bytes hold a zero byte and CR LF, so files must be read and written as raw bytes,
    // without text translation and without stopping at zero.
    std::string bytes("a\0b\r\n", 5);
    WriteFileBytes(f, bytes);
    EXPECT_EQ(ReadFileBytes(f), bytes);
    AppendFileBytes(f, "xyz");
    EXPECT_EQ(ReadFileBytes(f), bytes + "xyz");
    // Writing replaces the whole content, so an empty write leaves an empty file that still
    // exists.
    WriteFileBytes(f, "");
    EXPECT_EQ(ReadFileBytes(f), "");
    EXPECT_EQ(FileSize(f), 0);
    EXPECT_TRUE(FileExists(f));
    EXPECT_FALSE(DirectoryExists(f));

    std::string secret = dir.File("secret.ini");
    // The mode is given when the file is created; only the permission bits are compared, masking
    // off the file type.
    WriteFileBytes(secret, "Password=...", 0600);
    struct stat st {};
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // AppendFileBytes creates a missing file and gives it the mode passed.
    AppendFileBytes(dir.File("log.txt"), "line\r\n", 0600);
    ASSERT_EQ(stat(dir.File("log.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Files, ErrorsNameTheFileAndTheReason) {
    TTempDir dir;
    std::string missing = dir.File("missing.txt");
    try {
        ReadFileBytes(missing);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        // The reason is the system's text for the failed open.
        EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\": No such file or directory");
    }
    EXPECT_THROW(WriteFileBytes(dir.File("no/such/x"), "x"), EInOutError);
    // A folder cannot be read as a file.
    EXPECT_THROW(ReadFileBytes(dir.Path().string()), EInOutError);  // a folder
    // FileSize reports -1 for a missing file, which sets it apart from 0 for an empty one.
    EXPECT_EQ(FileSize(missing), -1);
    TDateTime t;
    EXPECT_FALSE(FileAge(missing, t));
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(DeleteFile(missing));
}

// What a name stands for, links followed, and without waiting: stat of a FIFO returns at once
// where opening it would wait for a writer.
TEST(Files, KindOfWhatANameStandsFor) {
    TTempDir dir;
    const std::string file = dir.File("f.txt"), fifo = dir.File("p"), link = dir.File("zero");
    WriteFileBytes(file, "x");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link to /dev/zero is followed, so it counts as a character device rather than as a link.
    std::filesystem::create_symlink("/dev/zero", link);
    struct TCase {
        std::string Name;
        TFileKind Kind;
        const char* Text;
    };
    const TCase cases[] = {
        {file, TFileKind::fkRegular, "a regular file"},
        {dir.Path().string(), TFileKind::fkFolder, "a folder"},
        {fifo, TFileKind::fkFifo, "a FIFO (named pipe)"},
        {link, TFileKind::fkCharDevice, "a character device"},
        {dir.File("missing"), TFileKind::fkMissing, "missing"},
        {file + "/below", TFileKind::fkMissing, "missing"},  // a file where a folder should be
        {"", TFileKind::fkMissing, "missing"},
    };
    // A file used as a folder, a missing name and the empty name all count as missing rather than
    // raising errors.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(GetFileKind(c.Name), c.Kind);
        EXPECT_STREQ(FileKindText(GetFileKind(c.Name)), c.Text);
    }
}

TEST(Files, FoldersRenameDeleteAndAge) {
    TTempDir dir;
    std::string deep = dir.File("a/b/c");
    // ForceDirectories creates every missing level; the mode is checked only on the deepest.
    EXPECT_TRUE(ForceDirectories(deep, 0700));
    EXPECT_TRUE(DirectoryExists(deep));
    // A folder that already exists counts as success, even with a trailing delimiter.
    EXPECT_TRUE(ForceDirectories(deep + "/"));  // exists already
    struct stat st {};
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string f = deep + "/x.txt";
    WriteFileBytes(f, "1");
    EXPECT_FALSE(ForceDirectories(f + "/sub"));  // a file is in the way
    TDateTime age;
    ASSERT_TRUE(FileAge(f, age));
    // FileAge gives a TDateTime in days, so the gap times 86400 is in seconds, allowed up to two
    // minutes.
    EXPECT_LT(std::fabs(age - Now()) * 86400, 120.0);
    std::string g = deep + "/y.txt";
    EXPECT_TRUE(RenameFile(f, g));
    EXPECT_FALSE(FileExists(f));
    EXPECT_TRUE(FileExists(g));
    EXPECT_TRUE(DeleteFile(g));
    EXPECT_FALSE(FileExists(g));
}

TEST(Files, FindFilesByMask) {
    TTempDir dir;
    std::string root = dir.Path().string() + "/";
    ForceDirectories(root + "sub/deeper");
    for (const char* name : {"b.txt", "a.txt", "c.json", "sub/d.txt", "sub/deeper/e.txt", "sub/f.csv"})
        WriteFileBytes(root + name, "x");
    ForceDirectories(root + "folder.txt");  // a folder never counts as a file
    // FindFiles lists only the folder given unless its third argument is true, and it returns full
    // names sorted, a.txt before b.txt although b.txt was written first.
    EXPECT_EQ(FindFiles(root, "*.txt"), (std::vector<std::string>{root + "a.txt", root + "b.txt"}));
    // A folder given without a trailing delimiter yields the same full names.
    EXPECT_EQ(FindFiles(dir.Path().string(), "*.txt", true),
              (std::vector<std::string>{root + "a.txt", root + "b.txt", root + "sub/d.txt",
                                        root + "sub/deeper/e.txt"}));
    // The three are a.txt, b.txt and c.json; the folders sub and folder.txt are not counted.
    EXPECT_EQ(FindFiles(root, "*.*").size(), 3u);
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(FindFiles(root + "nothing", "*").empty());
}

}  // namespace
