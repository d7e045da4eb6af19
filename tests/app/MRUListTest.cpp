/*
 * Tests two most-recently-used lists. TMRUListFileStore keeps lines newest first in a text file,
 * replaces a line that equals a new one in letter case, trims to a limit that may hold per file
 * extension, and writes the file on each change. TStoreInfoMRUList keeps TStoreInfoDesc entries as
 * "time|file|name" lines in a list file in the configuration folder. It deletes a stored file when
 * its entry leaves the list, yet keeps files outside that folder and files another entry still
 * names. The fixture's TTempConfigHome makes that folder a temporary one.
 */
#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "app/UAppConfig.h"
#include "app/UMRUListFileStore.h"
#include "app/UStoreInfoMRUList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;
using test::TTempConfigHome;
using test::TTempDir;
using test::WriteWholeFile;

// Copies the store's lines into a vector, so a whole list compares in one expression.
std::vector<std::string> Lines(const TMRUListFileStore& store) { return store.Lines().Lines(); }

TEST(MRUListFileStore, LoadsAddsAndSavesNewestFirst) {
    TTempDir dir;
    const std::string file = dir.File("list.txt");
    {
        // Up to 3 lines are kept; a store on a file that does not exist yet starts empty.
        TMRUListFileStore store(file, 3, true);
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_TRUE(ReadWholeFile(file).empty());  // nothing written before the first change
        store.Add("/a/one.sql");
        store.Add("/a/two.sql");
        store.Add("/a/ONE.sql");  // the same line in other case moves up with the new spelling
        EXPECT_EQ(Lines(store), (std::vector<std::string>{"/a/ONE.sql", "/a/two.sql"}));
        EXPECT_TRUE(store.Contains("/A/one.SQL"));
        EXPECT_FALSE(store.Contains("/a/three.sql"));
        store.Add("/a/three.sql");
        store.Add("/a/four.sql");
        // The fourth distinct line pushes out the oldest, "/a/two.sql".
        EXPECT_EQ(Lines(store), (std::vector<std::string>{"/a/four.sql", "/a/three.sql", "/a/ONE.sql"}));
    }
    // The file holds one line per entry, newest first, each ended by CRLF.
    EXPECT_EQ(ReadWholeFile(file), "/a/four.sql\r\n/a/three.sql\r\n/a/ONE.sql\r\n");
    TMRUListFileStore again(file, 3, true);
    EXPECT_EQ(again.Get(1), "/a/three.sql");
    // Delete writes the file at once, without the store leaving its scope.
    again.Delete(0);
    EXPECT_EQ(ReadWholeFile(file), "/a/three.sql\r\n/a/ONE.sql\r\n");
}

TEST(MRUListFileStore, LimitPerExtension) {
    TTempDir dir;
    // Here the limit of 5 holds for each extension apart: t1.uld goes as the sixth .uld line,
    // while both .ulq lines stay.
    TMRUListFileStore store(dir.File("saved_tasks.txt"), 5, false);
    store.Add("/s/q1.ulq");
    store.Add("/s/q2.ulq");
    for (int i = 1; i <= 6; ++i) store.Add("/s/t" + std::to_string(i) + ".uld");
    std::vector<std::string> expected = {"/s/t6.uld", "/s/t5.uld", "/s/t4.uld", "/s/t3.uld",
                                         "/s/t2.uld", "/s/q2.ulq", "/s/q1.ulq"};
    EXPECT_EQ(Lines(store), expected);
    // Lines without extension count together.
    for (int i = 1; i <= 6; ++i) store.Add("noext" + std::to_string(i));
    // Worked number: five .uld, two .ulq and five lines without extension make 12, the sixth of
    // those pushing out "noext1".
    EXPECT_EQ(store.Count(), 12u);
    EXPECT_FALSE(store.Contains("noext1"));
    EXPECT_TRUE(store.Contains("/s/q1.ulq"));
}

TEST(MRUListFileStore, LineExtension) {
    EXPECT_EQ(TMRUListFileStore::LineExtension("/a/b.uld"), ".uld");
    // Only the last path part is looked at, so a dot in a folder name gives no extension; a
    // backslash ends a folder name as well.
    EXPECT_EQ(TMRUListFileStore::LineExtension("/a.d/b"), "");
    EXPECT_EQ(TMRUListFileStore::LineExtension("c:\\x.y\\b"), "");
    // A dot followed by a colon part gives no extension either.
    EXPECT_EQ(TMRUListFileStore::LineExtension("host.name:5432"), "");
    EXPECT_EQ(TMRUListFileStore::LineExtension("name"), "");
    // The extension keeps its letter case.
    EXPECT_EQ(TMRUListFileStore::LineExtension("b.ULD"), ".ULD");
}

TEST(MRUListFileStore, UnwritableFileRaises) {
    TTempDir dir;
    TMRUListFileStore store(dir.File("no/such/folder/list.txt"), 3, true);
    // The missing folder only shows at the first write, which raises EInOutError.
    EXPECT_THROW(store.Add("x"), EInOutError);
}

TEST(StoreInfoDesc, TextForm) {
    TStoreInfoDesc d{"2024-03-01 14:05:09", "/c/MySQL_1.ini", "root@host"};
    // Fields are joined by "|" in the order time, file name, name.
    EXPECT_EQ(d.ToText(), "2024-03-01 14:05:09|/c/MySQL_1.ini|root@host");
    TStoreInfoDesc r;
    // Spaces around the text are cut, and fields past the third are dropped.
    r.FromText("  t|f|a|b  ");
    EXPECT_EQ(r.Time, "t");
    EXPECT_EQ(r.FileName, "f");
    EXPECT_EQ(r.Name, "a");  // cut at the "|"
    // Missing fields become empty.
    r.FromText("only");
    EXPECT_EQ(r.Time, "only");
    EXPECT_EQ(r.FileName, "");
    EXPECT_EQ(r.Name, "");
    r.FromText("");
    EXPECT_EQ(r.Time, "");
}

class StoreInfoMRUListTest : public ::testing::Test {
protected:
    // A file in the configuration folder, written now.
    std::string StoredFile(const std::string& name) {
        // ForceAppConfigPath gives the configuration folder under the temporary home; the file
        // gets one byte, so Exists can tell it from a deleted one.
        const std::string file = ForceAppConfigPath() + name;
        WriteWholeFile(file, "x");
        return file;
    }
    static bool Exists(const std::string& file) { return !ReadWholeFile(file).empty(); }
    static TStoreInfoDesc Desc(const std::string& file, const std::string& name) {
        return TStoreInfoDesc{"2024-03-01 14:05:09", file, name};
    }
    // Constructed before each test body, so every list in the test reads and writes the temporary
    // configuration folder.
    TTempConfigHome Home;
};

TEST_F(StoreInfoMRUListTest, KeepsNewestFirstAndDeletesFilesThatLeave) {
    std::vector<std::string> files;
    {
        // A list of kind "task" with room for 5 entries.
        TStoreInfoMRUList list("task", 5);
        for (int i = 0; i < 6; ++i) {
            files.push_back(StoredFile("t" + std::to_string(i) + ".uld"));
            list.Add(Desc(files.back(), "task " + std::to_string(i)));
        }
        EXPECT_EQ(list.Count(), 5u);
        // Adding the sixth entry pushes out the first and deletes the file it named.
        EXPECT_FALSE(Exists(files[0]));  // pushed out with its entry
        for (int i = 1; i < 6; ++i) EXPECT_TRUE(Exists(files[i])) << i;
        TStoreInfoDesc d;
        list.GetItem(0, d);
        EXPECT_EQ(d.Name, "task 5");
        // Names are found regardless of letter case; a name that has left the list gives an empty
        // file name.
        EXPECT_EQ(list.FindFileName("TASK 3"), files[3]);
        EXPECT_EQ(list.FindFileName("task 0"), "");
    }
    // The file of the list and a fresh list read from it.
    const std::string listFile = Home.ConfigPath() + "recent_task_list.txt";
    // The first 21 characters are the 19-character time, the bar and the start of the absolute
    // file name.
    EXPECT_EQ(ReadWholeFile(listFile).substr(0, 21), "2024-03-01 14:05:09|/");
    TStoreInfoMRUList reread("task", 5);
    EXPECT_EQ(reread.Count(), 5u);
    EXPECT_EQ(reread.FindFileName("task 1"), files[1]);
}

TEST_F(StoreInfoMRUListTest, SameNameReplacesEntryAndDeletesOldFile) {
    TStoreInfoMRUList list("mysql", 20);
    const std::string oldFile = StoredFile("MySQL_1.ini");
    const std::string newFile = StoredFile("MySQL_2.ini");
    list.Add(Desc(oldFile, "root@db"));
    // A new entry with a name already listed replaces that entry and deletes the file the old one
    // named.
    list.Add(Desc(newFile, "root@db"));
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_FALSE(Exists(oldFile));
    EXPECT_TRUE(Exists(newFile));
    EXPECT_EQ(list.FindFileName("root@db"), newFile);

    // Re-adding the entry with the file it already names keeps the file.
    list.Add(Desc(newFile, "root@db"));
    EXPECT_TRUE(Exists(newFile));

    // Remove compares names exactly, so the upper-case form removes nothing.
    list.Remove("ROOT@db");  // exact names only
    EXPECT_EQ(list.Count(), 1u);
    list.Remove("root@db");
    EXPECT_EQ(list.Count(), 0u);
    // Removing the last entry that names a file deletes that file.
    EXPECT_FALSE(Exists(newFile));
    EXPECT_EQ(list.FindFileName("root@db"), "");  // the index forgets the removed entry
}

TEST_F(StoreInfoMRUListTest, NamesWithSeparators) {
    TStoreInfoMRUList list("x", 5);
    const std::string f1 = StoredFile("a.ini");
    // A "=" in a name survives saving and reading back.
    list.Add(Desc(f1, "k=v"));
    EXPECT_EQ(list.FindFileName("k=v"), f1);
    TStoreInfoMRUList reread("x", 5);
    EXPECT_EQ(reread.FindFileName("k=v"), f1);
    const std::string f2 = StoredFile("b.ini");
    reread.Add(Desc(f2, "left|right"));
    TStoreInfoDesc d;
    reread.GetItem(0, d);
    // A "|" in a name is read as a field bar, so only the part before it stays.
    EXPECT_EQ(d.Name, "left");
}

TEST_F(StoreInfoMRUListTest, NeverDeletesFilesOutsideTheConfigFolder) {
    TTempDir outside;
    const std::string foreign = outside.File("important.txt");
    WriteWholeFile(foreign, "keep me");
    // Room for 1 entry, so each Add below pushes out the one before it.
    TStoreInfoMRUList list("guard", 1);
    list.Add(Desc(foreign, "a"));
    list.Add(Desc(StoredFile("b.ini"), "b"));  // pushes "a" out
    // The path climbs out of the configuration folder, so its file stays when "d" pushes the entry
    // out.
    list.Add(Desc(StoredFile("../escape.ini"), "c"));
    list.Add(Desc(StoredFile("d.ini"), "d"));
    list.Remove("d");
    EXPECT_EQ(ReadWholeFile(foreign), "keep me");
    EXPECT_TRUE(Exists(Home.ConfigPath() + "../escape.ini"));
    // Files inside the folder go, whether pushed out ("b" by "c") or removed ("d").
    EXPECT_FALSE(Exists(Home.ConfigPath() + "b.ini"));
    EXPECT_FALSE(Exists(Home.ConfigPath() + "d.ini"));

    // A relative name and a file name that is a hand-edited list line are not deleted either.
    const std::string listFile = Home.ConfigPath() + "recent_guard_list.txt";
    // Two hand-written lines: one names the outside file by its full path, the other by a relative
    // name.
    WriteWholeFile(listFile, "t|" + foreign + "|x\r\nt|important.txt|y\r\n");
    TStoreInfoMRUList edited("guard", 5);
    edited.Remove("x");
    edited.Remove("y");
    EXPECT_EQ(ReadWholeFile(foreign), "keep me");
}

TEST_F(StoreInfoMRUListTest, NeverDeletesAFileAnEntryStillNames) {
    TStoreInfoMRUList list("shared", 2);
    const std::string shared = StoredFile("shared.ini");
    list.Add(Desc(shared, "one"));
    list.Add(Desc(shared, "two"));
    list.Remove("one");
    EXPECT_TRUE(Exists(shared));  // "two" still names it
    const std::string other = StoredFile("other.ini");
    // Now the list is full, with "three" first and "two" second.
    list.Add(Desc(other, "three"));
    // A full list where the new line equals a listed one in other case pushes nothing out.
    TStoreInfoDesc d;
    list.GetItem(1, d);
    EXPECT_EQ(d.Name, "two");
    // "TWO" equals "two" in letter case, so that entry is replaced and none is pushed out, which
    // keeps other.ini.
    list.Add(Desc(shared, "TWO"));
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_TRUE(Exists(shared));
    EXPECT_TRUE(Exists(other));
}

TEST_F(StoreInfoMRUListTest, FileAlreadyGoneIsIgnored) {
    TStoreInfoMRUList list("gone", 5);
    const std::string file = StoredFile("gone.ini");
    list.Add(Desc(file, "g"));
    // The file is deleted behind the list's back.
    std::remove(file.c_str());
    // Removing an entry whose file is already gone raises nothing and still removes the entry.
    EXPECT_NO_THROW(list.Remove("g"));
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace quorlix
