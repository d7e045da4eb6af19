// The spreadsheet writer: sheet names, row limits and continuation sheets with headings, adding to
// an existing workbook and replacing a sheet, number cells, long texts. Files are read back by
// openpyxl and xlrd.
#include <gtest/gtest.h>

#include "QxFileReadBack.h"
#include "QxTestEnv.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/sheet/UWorkbook.h"
#include "transfer/file/UExcelWriter.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix::test {
namespace {

class ExcelWriterTest : public ::testing::Test {
protected:
    // Writes rows to file (sheet "Data", columns n (integer) and t (text) unless told).
    void Run(const std::string& file, const std::vector<std::vector<std::string>>& rows,
             const std::function<void(TExcelWriter&)>& setup = {}) {
        TExcelWriter w;
        TStringList names;
        names.Add("n");
        names.Add("t");
        w.SetFieldNames(names);
        w.SourceFieldNames.Assign(names);
        w.FieldTypes["n"] = ftInteger;
        w.FieldTypes["t"] = ftString;
        w.SetFileName(file);
        w.SetSheetName("Data");
        w.SetDestHeading(true);
        if (setup) setup(w);
        w.BeforeWork();
        if (CommaSeparator) w.DecimalSeparator = ',';
        for (const auto& row : rows) {
            w.NewRecord();
            for (size_t i = 0; i < row.size(); ++i) w.SetValue(static_cast<int>(i), row[i]);
            w.Write();
        }
        w.AfterWork();
    }
    // A workbook of sheets "Data" (rows 0..9 with the numbers 0..9) and "Other".
    void MakeExisting(const std::string& file, TWorkbookFormat format) {
        TWorkbook book;
        TWorksheet* s = book.AddWorksheet("Data");
        for (int r = 0; r < 10; ++r) s->WriteNumber(r, 0, r);
        book.AddWorksheet("Other")->WriteText(0, 0, "kept");
        book.WriteToFile(file, format, true);
    }
    static std::vector<std::vector<std::string>> Numbered(int from, int count) {
        std::vector<std::vector<std::string>> rows;
        for (int i = from; i < from + count; ++i)
            rows.push_back({std::to_string(i), "r" + std::to_string(i)});
        return rows;
    }
    // The ".bak" copy under a name the readers accept.
    std::string Backup(const std::string& file, const std::string& name) {
        const std::string copy = Dir.File("bak_" + name);
        WriteWholeFile(copy, ReadWholeFile(file + ".bak"));
        return copy;
    }
    TTempDir Dir;
    bool CommaSeparator = false;
};

TEST_F(ExcelWriterTest, SheetNameIsCutAndColonsReplaced) {
    TExcelWriter w;
    w.SetSheetName("a:b:c:d:e:f:g:h:i:j:k:l:m:n:o:p:q:r:s:t");
    EXPECT_EQ(w.SheetName, "a-b-c-d-e-f-g-h-i-j-k-l-m-n-");
    EXPECT_EQ(w.BaseSheetName, w.SheetName);
    w.SetSheetName(
        "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
        "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
        "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_EQ(w.SheetName.size(), 56u);  // 28 characters of two bytes, none split
}

// The default limit of ".xls": a sheet holds the heading and 65,535 rows; the rest continues on
// "Data_2", which starts with the heading again.
TEST_F(ExcelWriterTest, XlsSheetContinuesAfter65536Rows) {
    const std::string file = Dir.File("many.xls");
    Run(file, Numbered(1, 70000));
    const auto sheets = SheetsOf(ReadBack("xls", file));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].Name, "Data");
    ASSERT_EQ(sheets[0].Rows.size(), 65536u);
    EXPECT_EQ(sheets[0].Rows[0], (std::vector<TReadCell>{S("n"), S("t")}));
    EXPECT_EQ(sheets[0].Rows[65535], (std::vector<TReadCell>{N(65535), S("r65535")}));
    EXPECT_EQ(sheets[1].Name, "Data_2");
    ASSERT_EQ(sheets[1].Rows.size(), 70000u - 65535u + 1u);
    EXPECT_EQ(sheets[1].Rows[0], (std::vector<TReadCell>{S("n"), S("t")}));
    EXPECT_EQ(sheets[1].Rows[1], (std::vector<TReadCell>{N(65536), S("r65536")}));
    EXPECT_EQ(sheets[1].Rows.back(), (std::vector<TReadCell>{N(70000), S("r70000")}));
}

struct TLimitCase {
    const char* Name;
    int Rows;
    std::vector<size_t> SheetRows;  // rows of each sheet, heading included
};
void PrintTo(const TLimitCase& c, std::ostream* os) { *os << c.Name; }

class ExcelRecordLimit : public ExcelWriterTest, public ::testing::WithParamInterface<TLimitCase> {};

TEST_P(ExcelRecordLimit, SheetsHoldTheLimitWithTheirHeading) {
    const auto& c = GetParam();
    const std::string file = Dir.File("limit.xlsx");
    Run(file, Numbered(1, c.Rows), [](TExcelWriter& w) { w.SetRecordLimit(4); });
    const auto sheets = SheetsOf(ReadBack("xlsx", file));
    ASSERT_EQ(sheets.size(), c.SheetRows.size());
    int next = 1;
    for (size_t s = 0; s < sheets.size(); ++s) {
        EXPECT_EQ(sheets[s].Name, s == 0 ? std::string("Data") : "Data_" + std::to_string(s + 1));
        ASSERT_EQ(sheets[s].Rows.size(), c.SheetRows[s]);
        EXPECT_EQ(sheets[s].Rows[0], (std::vector<TReadCell>{S("n"), S("t")}));
        for (size_t r = 1; r < sheets[s].Rows.size(); ++r, ++next) EXPECT_EQ(sheets[s].Rows[r][0], N(next));
    }
    EXPECT_EQ(next, c.Rows + 1);
}

const TLimitCase kLimitCases[] = {
    // Exactly a full sheet: no empty sheet after it.
    {"ExactlyFull", 3, {4}},
    {"OneMore", 4, {4, 2}},
    {"ThreeSheets", 7, {4, 4, 2}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExcelRecordLimit, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<TLimitCase>& i) {
                             return std::string(i.param.Name);
                         });

struct TExistingCase {
    const char* Name;
    TWorkbookFormat Format;
    const char* File;
    const char* Reader;
};
void PrintTo(const TExistingCase& c, std::ostream* os) { *os << c.Name; }

const TExistingCase kExisting[] = {
    {"Xlsx", TWorkbookFormat::OfficeOpenXml, "book.xlsx", "xlsx"},
    {"Xls", TWorkbookFormat::Excel97, "book.xls", "xls"},
};

class ExcelExisting : public ExcelWriterTest, public ::testing::WithParamInterface<TExistingCase> {};

// "Append": the new rows start at row 10, after the sheet's 10 used rows, without a heading; the
// file's former content is kept in a copy.
TEST_P(ExcelExisting, AppendContinuesTheSheet) {
    const auto& c = GetParam();
    const std::string file = Dir.File(c.File);
    MakeExisting(file, c.Format);
    Run(file, Numbered(100, 2), [](TExcelWriter& w) {
        w.SetSaveType("Append");
        w.HandleExistingFile(false);
    });
    EXPECT_TRUE(FileExists(file + ".bak"));
    const auto sheets = SheetsOf(ReadBack(c.Reader, file));
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_EQ(sheets[0].Rows.size(), 12u);
    EXPECT_EQ(sheets[0].Rows[9], std::vector<TReadCell>{N(9)});
    EXPECT_EQ(sheets[0].Rows[10], (std::vector<TReadCell>{N(100), S("r100")}));
    EXPECT_EQ(sheets[1].Rows, (TReadRows{{S("kept")}}));
    EXPECT_EQ(SheetsOf(ReadBack(c.Reader, Backup(file, c.File)))[0].Rows.size(), 10u);
}

// "REPLACE" in any letter case: the old sheet goes, the new one starts with the heading; the other
// sheets stay.
TEST_P(ExcelExisting, ReplaceStartsTheSheetAnew) {
    const auto& c = GetParam();
    const std::string file = Dir.File(c.File);
    MakeExisting(file, c.Format);
    Run(file, Numbered(1, 1), [](TExcelWriter& w) { w.SetSaveType("REPLACE"); });
    const auto sheets = SheetsOf(ReadBack(c.Reader, file));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].Name, "Other");
    EXPECT_EQ(sheets[1].Name, "Data");
    EXPECT_EQ(sheets[1].Rows, (TReadRows{{S("n"), S("t")}, {N(1), S("r1")}}));
}

// Replacing the file: it becomes the ".bak" and a new workbook holds only the export.
TEST_P(ExcelExisting, ReplaceExistingFileStartsANewWorkbook) {
    const auto& c = GetParam();
    const std::string file = Dir.File(c.File);
    MakeExisting(file, c.Format);
    Run(file, Numbered(1, 1), [](TExcelWriter& w) { w.HandleExistingFile(true); });
    const auto sheets = SheetsOf(ReadBack(c.Reader, file));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Rows.size(), 2u);
    EXPECT_EQ(SheetsOf(ReadBack(c.Reader, Backup(file, c.File))).size(), 2u);
}

// A sheet that is full already is continued on the next sheet, and that one where it stands.
TEST_P(ExcelExisting, AppendToAFullSheetGoesOnToTheNext) {
    const auto& c = GetParam();
    const std::string file = Dir.File(c.File);
    MakeExisting(file, c.Format);
    const auto limitTen = [](TExcelWriter& w) {
        w.SetSaveType("append");
        w.SetRecordLimit(10);
    };
    Run(file, Numbered(1, 2), limitTen);
    Run(file, Numbered(3, 1), limitTen);
    const auto sheets = SheetsOf(ReadBack(c.Reader, file));
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].Rows.size(), 10u);
    EXPECT_EQ(sheets[2].Name, "Data_2");
    EXPECT_EQ(sheets[2].Rows,
              (TReadRows{{S("n"), S("t")}, {N(1), S("r1")}, {N(2), S("r2")}, {N(3), S("r3")}}));
}

INSTANTIATE_TEST_SUITE_P(Formats, ExcelExisting, ::testing::ValuesIn(kExisting),
                         [](const ::testing::TestParamInfo<TExistingCase>& i) {
                             return std::string(i.param.Name);
                         });

TEST_F(ExcelWriterTest, CellKindsAndTexts) {
    const std::string file = Dir.File("kinds.xlsx");
    CommaSeparator = true;
    Run(file,
        {{"1.5", "x"},
         {"2,25", "y"},
         {"n/a", "z"},
         {"9007199254740993", "big"},
         {"", std::string(40000, 'w')},
         {"null", "null"}},
        [](TExcelWriter& w) { w.SetDestHeading(false); });
    const auto sheets = SheetsOf(ReadBack("xlsx", file));
    ASSERT_EQ(sheets.size(), 1u);
    // The last row holds only empty values, so it holds no cell.
    ASSERT_EQ(sheets[0].Rows.size(), 5u);
    // With "," as the system's separator, 1.5 of a numeric column is still the number 1,5.
    EXPECT_EQ(sheets[0].Rows[0], (std::vector<TReadCell>{N(1.5), S("x")}));
    EXPECT_EQ(sheets[0].Rows[1], (std::vector<TReadCell>{N(2.25), S("y")}));
    EXPECT_EQ(sheets[0].Rows[2], (std::vector<TReadCell>{S("n/a"), S("z")}));
    // A whole number beyond 2^53 keeps its digits as text.
    EXPECT_EQ(sheets[0].Rows[3], (std::vector<TReadCell>{S("9007199254740993"), S("big")}));
    ASSERT_EQ(sheets[0].Rows[4].size(), 2u);
    EXPECT_EQ(sheets[0].Rows[4][1].Text, std::string(32767, 'w'));
}

TEST_F(ExcelWriterTest, SourceNamesShorterThanTheColumnsAreNotReadPast) {
    const std::string file = Dir.File("short.xlsx");
    TExcelWriter w;
    TStringList names;
    for (const char* n : {"n", "extra"}) names.Add(n);
    w.SetFieldNames(names);
    w.SourceFieldNames.Add("n");
    w.FieldTypes["n"] = ftInteger;
    w.FieldTypes["extra"] = ftInteger;
    w.SetFileName(file);
    w.SetSheetName("S");
    w.BeforeWork();
    w.NewRecord();
    w.SetValue(0, "1");
    w.SetValue(1, "2");
    w.Write();
    w.AfterWork();
    EXPECT_EQ(SheetsOf(ReadBack("xlsx", file))[0].Rows, (TReadRows{{N(1), N(2)}}));
}

TEST_F(ExcelWriterTest, XlsRefusesMoreThan255Columns) {
    TExcelWriter w;
    TStringList names;
    for (int i = 0; i < 256; ++i) names.Add("c" + std::to_string(i));
    w.SetFieldNames(names);
    w.SetFileName(Dir.File("wide.XLS"));
    w.SetSheetName("S");
    try {
        w.BeforeWork();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(
            e.Message(),
            "Field count is more then XLS file max column count 255, please try Xlsx (Excel 2007) format.");
    }
    EXPECT_FALSE(FileExists(Dir.File("wide.XLS")));
}

// A run that fails leaves an existing workbook as it was.
TEST_F(ExcelWriterTest, FailedRunLeavesTheWorkbook) {
    const std::string file = Dir.File("keep.xlsx");
    MakeExisting(file, TWorkbookFormat::OfficeOpenXml);
    const std::string before = ReadWholeFile(file);
    TExcelWriter w;
    TStringList names;
    names.Add("n");
    w.SetFieldNames(names);
    w.SetFileName(file);
    w.SetSheetName("Data");
    w.SetSaveType("Replace");
    w.BeforeWork();
    w.NewRecord();
    w.SetValue(0, "1");
    w.Write();
    w.CloseOutput();
    EXPECT_EQ(ReadWholeFile(file), before);
}

}  // namespace
}  // namespace quorlix::test
