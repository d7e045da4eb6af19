/*
 * Checks TBlobUnloadOptions. A load resets keys missing from the file to defaults. GetLobFileName
 * puts row n in folder n / FolderFileCount under FolderRoot. EnsureLobFolder creates that folder,
 * and Assign and SameAs include the flags of the base TLobConvertOptions.
 */
#include "transfer/base/ULobConvertOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "QxTestEnv.h"
#include "platform/rtl/UProgrammingError.h"

using namespace quorlix;
using quorlix::test::TTempDir;
using quorlix::test::WriteWholeFile;

namespace {

TEST(BlobUnloadOptions, MissingKeysLoadTheDefaults) {
    TTempDir dir;
    std::string file = dir.File("s.ini");
    WriteWholeFile(file, "[Convert]\r\nOther=1\r\n");
    TBlobUnloadOptions o;
    o.FolderFileCount = 7;
    o.ToSeparateFile = true;
    o.LoadFromFile(file, "Convert");
    EXPECT_EQ(o.FolderFileCount, 1000);
    EXPECT_FALSE(o.ToSeparateFile);
    EXPECT_FALSE(o.ExportBlob);
}

// The folder is row / FolderFileCount and the file is the row, both zero-padded to eight digits:
// 1234 / 1000 = 1 gives 00000001/00001234.
TEST(BlobUnloadOptions, RowsAreGroupedIntoSubFolders) {
    TBlobUnloadOptions o;
    o.FolderRoot = "/data/lobs";
    EXPECT_EQ(o.GetLobFileName(0), "/data/lobs/00000000/00000000");
    EXPECT_EQ(o.GetLobFileName(999), "/data/lobs/00000000/00000999");
    EXPECT_EQ(o.GetLobFileName(1000), "/data/lobs/00000001/00001000");
    EXPECT_EQ(o.GetLobFileName(1234), "/data/lobs/00000001/00001234");
    o.FolderFileCount = 0;  // never set so by the program; counts as one row per folder
    EXPECT_EQ(o.GetLobFileName(3), "/data/lobs/00000003/00000003");
}

// Row 25 with ten rows a folder falls in group 25 / 10 = 2. A root whose parent is missing is not
// created.
TEST(BlobUnloadOptions, EnsureLobFolderCreatesRootAndGroup) {
    TTempDir dir;
    TBlobUnloadOptions o;
    o.FolderRoot = dir.File("lobs");
    o.FolderFileCount = 10;
    o.EnsureLobFolder(25);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("lobs/00000002")));
    o.EnsureLobFolder(25);  // existing folders are fine
    o.FolderRoot = dir.File("no/such/parent");
    EXPECT_NO_THROW(o.EnsureLobFolder(1));  // not reported here; writing into it fails later
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
}

// Assign accepts only another TBlobUnloadOptions; a plain TLobConvertOptions throws
// EProgrammingError.
TEST(BlobUnloadOptions, SameAsAndAssignCoverInheritedFlags) {
    TBlobUnloadOptions a, b;
    a.FolderRoot = "/x";
    a.ExportClob = true;
    b.Assign(a);
    EXPECT_TRUE(a.SameAs(b));
    EXPECT_TRUE(b.ExportClob);
    b.ExportClob = false;
    EXPECT_FALSE(a.SameAs(b));
    TLobConvertOptions plain;
    EXPECT_THROW(b.Assign(plain), EProgrammingError);
}

}  // namespace
