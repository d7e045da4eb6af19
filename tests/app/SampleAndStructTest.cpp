/*
 * Tests helpers that judge sample data columns, name and list utilities, and the folder scanner.
 * Sample rows are vectors of cells, built here with a key in column 0 and the value under test in
 * column 1. The scanner is set up through its public fields Folder, Mask and Recursive; Scan then
 * fills Files, FileCount, FirstFile and AllNumeric, and can run again after a field changes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "QxTestEnv.h"
#include "app/UDataStructUtil.h"
#include "app/UFolderScanner.h"
#include "app/USampleValueUtil.h"
#include "app/UStringUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// One-column sample rows.
TSampleRows Column(const std::vector<std::string>& values) {
    TSampleRows rows;
    for (const std::string& v : values) rows.push_back({"key", v});
    return rows;
}

struct TColumnCase {
    std::vector<std::string> Values;
    bool Number, Integer, Int64, Float;
};
void PrintTo(const TColumnCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Values); }

class SampleColumnCases : public ::testing::TestWithParam<TColumnCase> {};

TEST_P(SampleColumnCases, Kinds) {
    const TSampleRows rows = Column(GetParam().Values);
    // Column 1 holds the values, and "." is the decimal point for the two checks that take one.
    EXPECT_EQ(IsNumberColumn(rows, 1, '.'), GetParam().Number);
    EXPECT_EQ(IsIntegerColumn(rows, 1), GetParam().Integer);
    EXPECT_EQ(IsInt64Column(rows, 1), GetParam().Int64);
    EXPECT_EQ(IsFloatColumn(rows, 1, '.'), GetParam().Float);
}

// A number may start with 0 only when 0 is its whole integer part: "0" and "0.5" pass, "007", "05"
// and "01.5" do not. "+5" and "1.0" are numbers but not integers, "9999999999" is too large for
// the integer check yet passes the 64-bit one, and exponents count as float.
INSTANTIATE_TEST_SUITE_P(All, SampleColumnCases,
                         ::testing::Values(TColumnCase{{"0", "5", "10"}, true, true, true, true},
                                           TColumnCase{{"0.5", "12"}, true, false, false, true},
                                           TColumnCase{{"007"}, false, false, false, false},
                                           TColumnCase{{"05"}, false, false, false, false},
                                           TColumnCase{{"+5"}, true, false, false, true},
                                           TColumnCase{{"1.0"}, true, false, false, true},
                                           TColumnCase{{"9999999999"}, true, false, true, true},
                                           TColumnCase{{"01.5"}, false, false, false, false},
                                           TColumnCase{{"1e5", "-2.5E-3"}, true, false, false, true},
                                           TColumnCase{{"", "n/a", "N/A"}, false, false, false, false},
                                           TColumnCase{{"", "7", "N/A", "x"}, false, false, false, false},
                                           TColumnCase{{"12abc"}, false, false, false, false}));

TEST(SampleValues, LocaleSeparatorAndEdges) {
    EXPECT_TRUE(IsFloatColumn(Column({"1,5"}), 1, ','));
    EXPECT_FALSE(IsFloatColumn(Column({"0,5"}), 1, ','));
    EXPECT_FALSE(IsFloatColumn(Column({"0.5"}), 1, ','));  // "." is no decimal point there
    // Numbers always take "." as their point, whatever the locale.
    EXPECT_FALSE(IsNumberColumn(Column({"1,5"}), 1, ','));
    EXPECT_TRUE(IsNumberColumn(Column({"0.5"}), 1, ','));

    // No rows means no number column, and a column index past the row width is not an integer
    // column.
    EXPECT_FALSE(IsNumberColumn({}, 0));
    EXPECT_FALSE(IsIntegerColumn(Column({"1"}), 5));
    TSampleRows ragged = {{"1", "2"}, {"3"}};
    // Rows of different widths raise an Exception.
    EXPECT_THROW(IsIntegerColumn(ragged, 1), Exception);

    // 256 characters make a cell long text, 255 do not.
    EXPECT_TRUE(HasLongTextColumn(Column({"a", std::string(256, 'x')}), 1));
    EXPECT_FALSE(HasLongTextColumn(Column({std::string(255, 'x')}), 1));
    EXPECT_FALSE(HasLongTextColumn({}, 0));

    EXPECT_TRUE(IsNumberText("-1.25e3"));
    EXPECT_FALSE(IsNumberText("1,5"));
    EXPECT_FALSE(IsNumberText(""));
    // Only the spaced form counts.
    EXPECT_TRUE(IsAutoDetect("auto detect"));
    EXPECT_FALSE(IsAutoDetect("AutoDetect"));
}

TEST(DataStruct, IncNameSuffix) {
    // "name" is short enough to keep whole.
    EXPECT_EQ(IncNameSuffix("name", 30, 4), "name_001");
    const std::string head(25, 'h');
    // A 25-byte head plus "_001" makes 29 bytes, within the 30 allowed.
    EXPECT_EQ(IncNameSuffix(head, 30, 4), head + "_001");
    EXPECT_EQ(IncNameSuffix(head + "_001", 30, 4), head + "_002");
    // A numeric suffix grows by one and keeps three digits.
    EXPECT_EQ(IncNameSuffix(head + "_099", 30, 4), head + "_100");
    // Past 999 the suffix gets a fourth digit, which makes 30 bytes.
    EXPECT_EQ(IncNameSuffix(head + "_999", 30, 4), head + "_1000");
    // Text after the head that is no "_" plus digits is dropped before "_001" is added.
    EXPECT_EQ(IncNameSuffix(head + "xyz", 30, 4), head + "_001");
    EXPECT_EQ(IncNameSuffix(head + "_x1", 30, 4), head + "_001");
    // A head that would end inside a two-byte character loses the whole character.
    const std::string utf8 = std::string(24, 'h') + "\xc3\xa4" + "tail";
    EXPECT_EQ(IncNameSuffix(utf8, 30, 4), std::string(24, 'h') + "_001");
}

TEST(DataStruct, ListHelpers) {
    TStringList a, b;
    // Two empty lists contain each other.
    EXPECT_TRUE(ListContainsAll(a, b));
    a.Add("x");
    a.Add("Y");
    b.Add("y");
    EXPECT_FALSE(ListContainsAll(a, b));
    b.Add("X");
    EXPECT_TRUE(ListContainsAll(a, b));  // b's own lookup ignores letter case

    TStringList q;
    q.Add("'a'");
    q.Add("b'");
    q.Add("c");
    // A quote is taken off each end where it stands, so "b'" loses only its last character.
    DequoteItems(q, '\'');
    EXPECT_EQ(q.Lines(), (std::vector<std::string>{"a", "b", "c"}));
    // Each item goes in double quotes, and the items are joined by commas.
    EXPECT_EQ(QuotedCommaList(q), "\"a\",\"b\",\"c\"");
    EXPECT_EQ(QuotedCommaList(TStringList()), "");
    TStringList withQuote;
    withQuote.Add("say \"hi\"");
    // Inner double quotes are left as they are.
    EXPECT_EQ(QuotedCommaList(withQuote), "\"say \"hi\"\"");

    TStringList lower;
    lower.Add("stale");
    // The target list is emptied first, then gets a lowercase copy of each item.
    LowerCaseList(a, lower);
    EXPECT_EQ(lower.Lines(), (std::vector<std::string>{"x", "y"}));

    TStringList set;
    AddIfAbsent("Name", set);
    // The check ignores letter case, and the first spelling stays.
    AddIfAbsent("name", set);
    AddIfAbsent("other", set);
    EXPECT_EQ(set.Lines(), (std::vector<std::string>{"Name", "other"}));
}

TEST(FolderScanner, NumericOrderMasksAndSubFolders) {
    test::TTempDir dir;
    for (const char* name : {"10.txt", "9.txt", "100.txt"}) test::WriteWholeFile(dir.File(name), "x");
    test::WriteWholeFile(dir.File(".DS_Store"), "x");
    test::WriteWholeFile(dir.File("note.TXT"), "x");
    TFolderScanner scanner;
    // The doubled slash at the end of the folder becomes a single one in the found names.
    scanner.Folder = dir.Path().string() + "//";
    scanner.Mask = "*.txt";
    scanner.Scan();
    const std::string base = dir.Path().string() + "/";
    // With every name numeric, the files are sorted by number, not by text.
    EXPECT_EQ(scanner.Files.Lines(),
              (std::vector<std::string>{base + "9.txt", base + "10.txt", base + "100.txt"}));
    // Neither note.TXT nor .DS_Store is counted under "*.txt".
    EXPECT_EQ(scanner.FileCount, 3);
    EXPECT_TRUE(scanner.AllNumeric);
    // -1 means the first file's number is lower.
    EXPECT_EQ(CompareNumericFileNames(scanner.Files, 0, 1), -1);

    test::WriteWholeFile(dir.File("a.txt"), "");
    scanner.Scan();
    // One non-numeric name switches the scan to plain text order.
    EXPECT_EQ(scanner.Files.Lines(),
              (std::vector<std::string>{base + "10.txt", base + "100.txt", base + "9.txt", base + "a.txt"}));
    EXPECT_FALSE(scanner.AllNumeric);
    // FirstFile is the first name in sorted order.
    EXPECT_EQ(scanner.FirstFile, base + "10.txt");

    scanner.Mask = "*.*";
    scanner.Scan();
    EXPECT_EQ(scanner.FileCount, 5);  // note.TXT too, .DS_Store never

    std::filesystem::create_directories(dir.Path() / "sub" / "deeper");
    test::WriteWholeFile(dir.File("sub/deeper/z.txt"), "z");
    scanner.Mask = "*.txt";
    scanner.Scan();
    // Without Recursive the subfolder is not searched.
    EXPECT_EQ(scanner.FileCount, 4);
    scanner.Recursive = true;
    scanner.Scan();
    EXPECT_EQ(scanner.FileCount, 5);
    // Files from subfolders come after the top-level ones.
    EXPECT_EQ(scanner.Files[4], base + "sub/deeper/z.txt");

    std::string text;
    // The listing is not recursive, so the text holds the four top-level .txt names in text order,
    // each ended by CRLF.
    ListFolderFiles(base, "*.txt", text);
    EXPECT_EQ(text.substr(0, base.size() + 8), base + "10.txt\r\n");
    EXPECT_EQ(CountSubText("\r\n", text), 4);
}

}  // namespace
}  // namespace quorlix
