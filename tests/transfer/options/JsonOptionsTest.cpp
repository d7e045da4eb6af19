// The JSON source options and the file source options under them: session keys, the data item and
// the table name, the column selection with custom columns, the proxy settings and the hook of the
// URL download with its target rule.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "JsonTestSupport.h"
#include "QxTestEnv.h"
#include "app/UApp.h"
#include "app/UPasswordCrypt.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/file/UCustomColumn.h"
#include "transfer/file/UFileReader.h"
#include "transfer/file/UHttpProxySettings.h"
#include "transfer/file/UJsonReader.h"
#include "transfer/options/UJsonSourceOptions.h"
#include "transfer/read/UPartColumnDataReader.h"

namespace quorlix {
namespace {

using test::ReadAll;

// Each test gets its own temporary configuration home and directory. Session writes a session file
// whose only section is [Convert], matching the section every LoadFromFile call here passes.
class JsonSource : public ::testing::Test {
protected:
    // The download hook is a static setting of TFileSourceOptions. Clearing it after each test
    // keeps a lambda that captured one test's locals, such as its calls vector, from being run by
    // a later test.
    void TearDown() override { TFileSourceOptions::SetDownloadFunction(nullptr); }
    // The key lines must carry their own "\r\n" endings, since they are appended to the header as
    // given.
    std::string Session(const std::string& keys) {
        const std::string file = Dir.File("s.uld");
        test::WriteWholeFile(file, "[Convert]\r\n" + keys);
        return file;
    }
    test::TTempConfigHome Home;
    test::TTempDir Dir;
};

// Only SourceFile is given, so every other value is a load default. With no data item named, the
// table name is the file's stem "orders", not the singular form DataItemToTableName would give for
// a data item "orders".
TEST_F(JsonSource, DefaultsWithoutKeys) {
    const std::string data = Dir.File("orders.json");
    test::WriteWholeFile(data, "{\"id\":1}\n{\"id\":2}\n");
    auto options = NewModel<TJsonSourceOptions>();
    options->LoadFromFile(Session("SourceFile=" + data + "\r\n"), "Convert");
    EXPECT_EQ(options->SourceEncoding, "UTF-8");
    EXPECT_EQ(options->Sublevel, 1);
    EXPECT_EQ(options->ArrayDataMode, "Use First Item");
    EXPECT_EQ(options->ArrayObjectValueMode, "[ARRAY]/{OBJECT}");
    EXPECT_EQ(options->ArrayReadCount, 1000);
    EXPECT_EQ(options->TableName, "orders");
    // A new object that was never loaded reads files with the same defaults.
    auto fresh = NewModel<TJsonSourceOptions>();
    EXPECT_EQ(fresh->Sublevel, 1);
    EXPECT_EQ(fresh->ArrayReadCount, 1000);
}

// DataFile is read into the source file, but a save writes only SourceFile. The "none" default
// below tells a missing DataFile key apart from an empty one.
TEST_F(JsonSource, KeysRoundTripAndDataFileIsReadOnly) {
    const std::string data = Dir.File("legacy.json");
    test::WriteWholeFile(data, "[{\"id\":1}]");
    auto options = NewModel<TJsonSourceOptions>();
    const std::string file =
        Session("DataFile=" + data +
                "\r\nCustomColumns=A;x/k;1;x/v|B;y/k;2;y/v\r\nSourceEncodingName=UTF-8\r\n"
                "DataItem=Categories\r\nSublevel=2\r\nRecordOn=items\r\nArrayReadCount=7\r\n"
                "HttpProxyPassword=plain\r\n");
    options->LoadFromFile(file, "Convert");
    EXPECT_EQ(options->GetSourceFile(), data);
    ASSERT_EQ(options->CustomColumns.size(), 2u);
    EXPECT_EQ(options->CustomColumns[1]->Name, "B");
    // The table name follows the data item "Categories", giving "category", rather than the file
    // stem "legacy".
    EXPECT_EQ(options->TableName, "category");
    // Without HttpProxyPasswordEncrypted in the file, the password key is taken as plain text.
    EXPECT_EQ(options->ProxySettings.HttpProxyPassword, "plain");
    options->ProxySettings.HttpProxyPassword = "s3cret";
    const std::string saved = Dir.File("saved.uld");
    options->SaveToFile(saved, "Convert");
    TIniFile ini(saved);
    EXPECT_EQ(ini.ReadString("Convert", "SourceFile", ""), data);
    EXPECT_EQ(ini.ReadString("Convert", "DataFile", "none"), "none");
    EXPECT_EQ(ini.ReadString("Convert", "CustomColumns", ""), "A;x/k;1;x/v|B;y/k;2;y/v");
    EXPECT_EQ(ini.ReadString("Convert", "Sublevel", ""), "2");
    EXPECT_TRUE(ini.ReadBool("Convert", "HttpProxyPasswordEncrypted", false));
    // The saved form decrypts to the changed "s3cret", not the loaded "plain", so the save writes
    // the current value.
    EXPECT_EQ(DecryptPassword(ini.ReadString("Convert", "HttpProxyPassword", "")), "s3cret");
    auto again = NewModel<TJsonSourceOptions>();
    again->LoadFromFile(saved, "Convert");
    // The reloaded copy matches in every compared value; changing ArrayReadCount alone from 7 to 8
    // must make SameAs fail.
    EXPECT_TRUE(again->SameAs(*options));
    again->ArrayReadCount = 8;
    EXPECT_FALSE(again->SameAs(*options));
}

// A proxy settings file holding a password is written with no group or other permission bits, and
// it loads back equal.
TEST_F(JsonSource, ProxyPasswordFileIsPrivate) {
    THttpProxySettings proxy;
    proxy.UseHttpProxy = true;
    proxy.HttpProxyPassword = "pw";
    const std::string file = Dir.File("proxy.ini");
    proxy.SaveToFile(file, "S");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Masking with 077 keeps only the group and other bits: a file of mode 0600 gives 0, one of
    // 0644 gives 044.
    EXPECT_EQ(st.st_mode & 077, 0u);
    THttpProxySettings back;
    back.LoadFromFile(file, "S");
    EXPECT_TRUE(back.Equals(proxy));
}

// A data item and the table name expected from it.
struct TTableNameCase {
    const char* Item;
    const char* Table;
};
// Failure messages name a case by its data item alone.
void PrintTo(const TTableNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Item); }

class JsonTableName : public ::testing::TestWithParam<TTableNameCase> {};

TEST_P(JsonTableName, FromTheDataItem) {
    EXPECT_EQ(TJsonSourceOptions::DataItemToTableName(GetParam().Item), GetParam().Table);
}

// The cases pin the derivation. A trailing "s" is dropped even in "status", giving "statu". "ies"
// becomes "y", as in "Categories" to "category". A path item keeps only its last "|" part without
// the "^" suffixes, so "{}|data|Items^2^0" gives "Item". "data" has no "s" and stays as it is.
INSTANTIATE_TEST_SUITE_P(Cases, JsonTableName,
                         ::testing::Values(TTableNameCase{"orders", "order"},
                                           TTableNameCase{"Categories", "category"},
                                           TTableNameCase{"{}|data|Items^2^0", "Item"},
                                           TTableNameCase{"status", "statu"},
                                           TTableNameCase{"data", "data"}));

// With a single source, an unknown data item falls back to the first one, "[]", and the table name
// falls back to the file stem. Under SetTypeNToN each item's data item is required, so Open throws
// instead.
TEST_F(JsonSource, InvalidDataItemFallsBackToTheFirst) {
    const std::string data = Dir.File("fall.json");
    test::WriteWholeFile(data, "{\"id\":1}\n{\"id\":2}\n");
    auto options = NewModel<TJsonSourceOptions>();
    options->LoadFromFile(Session("SourceFile=" + data + "\r\nDataItem=nosuch\r\n"), "Convert");
    options->PrepareConvert();
    EXPECT_EQ(options->JsonReader()->DataItem, "[]");
    EXPECT_EQ(options->TableName, "fall");
    EXPECT_EQ(ReadAll(*options->DataReader()).RowText(), "1\n2");
    // Several items: each names its own data item, which must exist.
    options->SetType = "SetTypeNToN";
    options->DataItem = "nosuch";
    // ConfigDataReader is called so the new SetType and DataItem reach the reader before Open.
    options->ConfigDataReader();
    EXPECT_THROW(options->DataReader()->Open(), Exception);
}

// A selected name that is neither a column nor a custom column is dropped; a custom column keeps
// its place.
TEST_F(JsonSource, SelectionWithCustomColumns) {
    const std::string data = Dir.File("sel.json");
    test::WriteWholeFile(data,
                         "{\"id\":1,\"name\":\"a\",\"attrs\":[{\"k\":\"c\",\"v\":\"red\"}]}\n"
                         "{\"id\":2,\"name\":\"b\",\"attrs\":[{\"k\":\"c\",\"v\":\"blue\"}]}\n");
    auto options = NewModel<TJsonSourceOptions>();
    options->LoadFromFile(
        Session("SourceFile=" + data + "\r\nSublevel=2\r\nCustomColumns=Color;attrs/k;c;attrs/v\r\n"),
        "Convert");
    options->PrepareConvert();
    // Sublevel=2 flattens the attrs objects into "attrs/k" and "attrs/v". The custom column Color
    // comes last, at index 4. It takes attrs/v from the item whose attrs/k is "c", so it reads
    // "red", then "blue".
    EXPECT_EQ(options->MetaColumnNames.CommaText(), "id,name,attrs/k,attrs/v,Color");
    options->ClearColumns();
    // AddColumn pairs an index into MetaColumnNames with a name. Index -1 "gone" matches nothing
    // and is dropped. Columns keep the order they were added in, giving "4,0" and rows "red|1".
    options->AddColumn(4, "Color");
    options->AddColumn(-1, "gone");
    options->AddColumn(0, "id");
    TDataReader* reader = options->DataReader();
    EXPECT_EQ(options->Columns.CommaText(), "4,0");
    EXPECT_EQ(ReadAll(*reader).RowText(), "red|1\nblue|2");
}

// The whole file text becomes one column. The file name column adds the stem "whole", since
// FileNameColumnWithoutExt drops ".json".
TEST_F(JsonSource, WholeContentAsOneColumn) {
    const std::string data = Dir.File("whole.json");
    test::WriteWholeFile(data, "{\"a\":1}");
    auto options = NewModel<TJsonSourceOptions>();
    options->LoadFromFile(Session("SourceFile=" + data + "\r\nWholeContentAsOneColumn=1\r\n"), "Convert");
    options->AddFileNameColumn = true;
    options->FileNameColumnWithoutExt = true;
    options->PrepareConvert();
    EXPECT_EQ(ReadAll(*options->DataReader()).RowText(), "{\"a\":1}|whole");
}

// Property keys match without regard to case ("URL", "url", "Url"). "DataFile" gives the source
// file name, and an unknown key gives "". The short name is the file part of the path, while the
// item name is the URL once one is set.
TEST_F(JsonSource, ItemProperties) {
    auto options = NewModel<TJsonSourceOptions>();
    options->SetItemProperty("URL", "http://h/x.json");
    EXPECT_EQ(options->GetItemProperty("url"), "http://h/x.json");
    EXPECT_EQ(options->GetItemProperty("Url"), "http://h/x.json");
    options->SetSourceFileName("/d/x.json");
    EXPECT_EQ(options->GetItemProperty("DataFile"), "/d/x.json");
    EXPECT_EQ(options->GetItemProperty("other"), "");
    EXPECT_EQ(options->GetItemShortName(), "x.json");
    EXPECT_EQ(options->GetItemName(), "http://h/x.json");
}

// The download is a hook: the file source hands it URL, file and proxy, and refuses targets that
// are neither in the configuration folder nor files of its kind.
TEST_F(JsonSource, DownloadThroughTheHookAndOnlyToSafeTargets) {
    // Each hook call is recorded as "url -> file", plus " via host" when the proxy is on. The hook
    // writes two JSON lines into the target so the later read has rows.
    std::vector<std::string> calls;
    TFileSourceOptions::SetDownloadFunction(
        [&](const std::string& url, const std::string& file, const THttpProxySettings& proxy) {
            calls.push_back(url + " -> " + file + (proxy.UseHttpProxy ? " via " + proxy.HttpProxyHost : ""));
            test::WriteWholeFile(file, "{\"id\":1}\n{\"id\":2}\n");
        });
    // gGUIMode is false for the rest of this test and gets its old value back when the scope ends.
    TRestoreOnExit guiMode(gGUIMode, false);
    const std::string target = Dir.File("fetched.json");
    auto options = NewModel<TJsonSourceOptions>();
    options->LoadFromFile(Session("SourceFile=" + target +
                                  "\r\nSourceUrl=http://h/a.json\r\nUseHttpProxy=1\r\n"
                                  "HttpProxyHost=127.0.0.1\r\n"),
                          "Convert");
    // The download runs inside LoadFromFile: the hook has already been called once before
    // PrepareConvert.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "http://h/a.json -> " + target + " via 127.0.0.1");
    options->PrepareConvert();
    EXPECT_EQ(ReadAll(*options->DataReader()).Rows.size(), 2u);

    // Into the configuration folder any name is fine; elsewhere only a ".json" file.
    std::filesystem::create_directories(Home.ConfigPath());
    auto inConfig = NewModel<TJsonSourceOptions>();
    inConfig->LoadFromFile(
        Session("SourceFile=" + Home.ConfigPath() + "data.bin\r\nSourceUrl=http://h/b\r\n"), "Convert");
    // "data.bin" is accepted even though it is not a ".json" file, because its target lies in the
    // configuration folder, so the hook runs a second time.
    EXPECT_EQ(calls.size(), 2u);
    const std::string victim = Dir.File("victim.txt");
    test::WriteWholeFile(victim, "keep");
    auto unsafe = NewModel<TJsonSourceOptions>();
    // "victim.txt" is outside the configuration folder and is not a ".json" file. The load throws
    // before the hook runs, so the call count stays 2 and the file still holds "keep".
    try {
        unsafe->LoadFromFile(Session("SourceFile=" + victim + "\r\nSourceUrl=http://h/c\r\n"), "Convert");
        FAIL() << "downloaded over " << victim;
    } catch (const Exception& e) {
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Download exception: ", 0), 0u);
    }
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(test::ReadWholeFile(victim), "keep");
}

// With no hook set, which TearDown guarantees, a load with SourceUrl throws. A hook's own
// exception comes back with "Download exception: " prefixed to its message.
TEST_F(JsonSource, FailedOrMissingDownloadStopsTheLoad) {
    TRestoreOnExit guiMode(gGUIMode, false);
    const std::string target = Dir.File("f.json");
    auto options = NewModel<TJsonSourceOptions>();
    EXPECT_THROW(options->LoadFromFile(Session("SourceFile=" + target + "\r\nSourceUrl=http://h/a.json\r\n"),
                                       "Convert"),
                 Exception);
    TFileSourceOptions::SetDownloadFunction(
        [](const std::string&, const std::string&, const THttpProxySettings&) {
            throw Exception("Http Code: 404.");
        });
    try {
        options->LoadFromFile(Session("SourceFile=" + target + "\r\nSourceUrl=http://h/a.json\r\n"),
                              "Convert");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Download exception: Http Code: 404.");
    }
}

TEST(CustomColumn, TextFormsAndLookUps) {
    TCustomColumnList list;
    CustomColumnsFromString("  A;p/k;v;p/x|B;q/k;w;q/y;extra ", list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(CustomColumnsToString(list), "A;p/k;v;p/x|B;q/k;w;q/y");
    EXPECT_TRUE(CustomColumnsContain("B", list));
    EXPECT_FALSE(CustomColumnsContain("b", list));
    EXPECT_EQ(FindCustomColumn("q/k", "w", list), list[1].get());
    EXPECT_EQ(FindCustomColumn("q/k", "W", list), nullptr);
    TCustomColumnList other;
    CustomColumnsFromString("A;p/k;v;p/x|B;q/k;w;q/y", other);
    EXPECT_TRUE(SameCustomColumns(list, other));
    EXPECT_THROW(CustomColumnsFromString("A;only;three", list), Exception);
}

}  // namespace
}  // namespace quorlix
