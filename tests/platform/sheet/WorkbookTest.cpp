// The workbook layer on real files: new workbooks in both formats, a workbook of another producer
// changed in place, Excel 97-2003 files read back and extended, the formats' limits. Every file is
// read by an independent reader (openpyxl, xlrd) and compared cell by cell.
#include <gtest/gtest.h>

#include "QxFileReadBack.h"
#include "QxTestEnv.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/sheet/UWorkbook.h"

namespace quorlix::test {
namespace {

struct TFormatCase {
    const char* Name;
    TWorkbookFormat Format;
    const char* Ext;
    const char* Reader;
};
void PrintTo(const TFormatCase& c, std::ostream* os) { *os << c.Name; }

const TFormatCase kFormats[] = {
    {"Xlsx", TWorkbookFormat::OfficeOpenXml, ".xlsx", "xlsx"},
    {"Xls", TWorkbookFormat::Excel97, ".xls", "xls"},
};

// Texts that a careless writer breaks: markup, escapes of the format itself, control characters,
// characters beyond one byte and beyond the basic plane, blanks at the ends.
const char* const kHostile[] = {
    "a \"b\": {x}", "<tag a='1'>&amp;</tag>", "]]>", "ctl\x01\x02\x1f end", "tab\there\r\nline",
    "_x0041_ stays", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "emoji \xf0\x9f\x98\x80", "  both ends  ",
};

class WorkbookFormats : public ::testing::TestWithParam<TFormatCase> {
protected:
    TTempDir Dir;
};

TEST_P(WorkbookFormats, NewWorkbookReadsBackCellForCell) {
    const auto& c = GetParam();
    const std::string file = Dir.File(std::string("new") + c.Ext);
    TWorkbook book;
    TWorksheet* a = book.AddWorksheet("First");
    TReadRows expected;
    a->WriteText(0, 0, "text");
    a->WriteText(0, 1, "number");
    expected.push_back({S("text"), S("number")});
    int64_t row = 1;
    const double numbers[] = {0, -1.5, 12, 1e300, 123456789.125};
    for (size_t i = 0; i < std::size(kHostile); ++i, ++row) {
        a->WriteText(row, 0, kHostile[i]);
        a->WriteNumber(row, 1, numbers[i % std::size(numbers)]);
        expected.push_back({S(kHostile[i]), N(numbers[i % std::size(numbers)])});
    }
    // Cells may skip columns and rows.
    a->WriteNumber(row + 1, 2, 7);
    expected.push_back({});
    expected.push_back({{}, {}, N(7)});
    TWorksheet* b = book.AddWorksheet("Second \xc3\xa9");
    b->WriteText(0, 0, std::string(40000, 'x'));
    book.WriteToFile(file, c.Format, false);

    const auto sheets = SheetsOf(ReadBack(c.Reader, file));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].Name, "First");
    EXPECT_EQ(sheets[0].Rows, expected);
    EXPECT_EQ(sheets[1].Name, "Second \xc3\xa9");
    ASSERT_EQ(sheets[1].Rows.size(), 1u);
    EXPECT_EQ(sheets[1].Rows[0][0].Text, std::string(TWorkbook::kMaxTextLength, 'x'));
}

TEST_P(WorkbookFormats, ReadAppendAndReplaceOurOwnFile) {
    const auto& c = GetParam();
    const std::string file = Dir.File(std::string("book") + c.Ext);
    {
        TWorkbook book;
        TWorksheet* s = book.AddWorksheet("Data");
        for (int r = 0; r < 10; ++r) s->WriteNumber(r, 0, r);
        book.AddWorksheet("Other")->WriteText(0, 0, "other");
        book.WriteToFile(file, c.Format, false);
    }
    TWorkbook book;
    book.ReadFromFile(file);
    ASSERT_EQ(book.WorksheetCount(), 2);
    TWorksheet* data = book.FindWorksheet("DATA");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->LastRowIndex(), 9);
    data->WriteText(10, 0, "after");
    EXPECT_THROW(data->WriteText(3, 0, "inside"), Exception);
    book.RemoveWorksheet(book.FindWorksheet("other"));
    book.AddWorksheet("Other")->WriteText(0, 0, "new");
    EXPECT_THROW(book.WriteToFile(file, c.Format, false), EInOutError);
    book.WriteToFile(file, c.Format, true);

    const auto sheets = SheetsOf(ReadBack(c.Reader, file));
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_EQ(sheets[0].Rows.size(), 11u);
    EXPECT_EQ(sheets[0].Rows[9], std::vector<TReadCell>{N(9)});
    EXPECT_EQ(sheets[0].Rows[10], std::vector<TReadCell>{S("after")});
    EXPECT_EQ(sheets[1].Name, "Other");
    EXPECT_EQ(sheets[1].Rows, (TReadRows{{S("new")}}));
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookFormats, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<TFormatCase>& i) { return std::string(i.param.Name); });

// A workbook another program wrote keeps what the layer does not touch: styles, formulas, shared
// strings, untouched sheets; rows go after its last used row.
TEST(WorkbookPackage, ChangesAWorkbookOfAnotherProducerInPlace) {
    TTempDir dir;
    const std::string file = dir.File("theirs.xlsx");
    ASSERT_TRUE(ReadBack("make_xlsx", file).is_object());
    TWorkbook book;
    book.ReadFromFile(file);
    ASSERT_EQ(book.WorksheetCount(), 3);
    TWorksheet* data = book.FindWorksheet("Data");
    ASSERT_EQ(data->LastRowIndex(), 2);
    data->WriteNumber(3, 0, 3);
    data->WriteText(3, 1, "three & <more>");
    book.RemoveWorksheet(book.FindWorksheet("Old"));
    book.AddWorksheet("Fresh")->WriteText(0, 0, "fresh");
    book.WriteToFile(file, TWorkbookFormat::OfficeOpenXml, true);

    const TJson read = ReadBack("xlsx", file);
    const auto sheets = SheetsOf(read);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].Name, "Data");
    EXPECT_EQ(sheets[0].Rows, (TReadRows{{S("id"), S("name"), S("=SUM(A2:A3)")},
                                         {N(1), S("one")},
                                         {N(2), S("two")},
                                         {N(3), S("three & <more>")}}));
    EXPECT_EQ(read["sheets"][0]["bold"], TJson::array({"A1"}));
    EXPECT_EQ(sheets[1].Name, "Keep");
    EXPECT_EQ(sheets[1].Rows, (TReadRows{{S("keep"), N(7)}}));
    EXPECT_EQ(sheets[2].Name, "Fresh");
    EXPECT_EQ(sheets[2].Rows, (TReadRows{{S("fresh")}}));

    // The same workbook written as Excel 97-2003 keeps the values (the formula was never calculated,
    // so it has none).
    TWorkbook again;
    again.ReadFromFile(file);
    const std::string xls = dir.File("theirs.xls");
    again.WriteToFile(xls, TWorkbookFormat::Excel97, false);
    const auto old = SheetsOf(ReadBack("xls", xls));
    ASSERT_EQ(old.size(), 3u);
    EXPECT_EQ(old[0].Rows, (TReadRows{{S("id"), S("name")}, {N(1), S("one")}, {N(2), S("two")}, {N(3), S("three & <more>")}}));
    EXPECT_EQ(old[2].Rows, sheets[2].Rows);
}

// An Excel 97-2003 file of another producer: RK numbers, a formula's result, a text over several
// continued string records, a Boolean; rows go after its last used row.
TEST(WorkbookBiff, ExtendsAnExcelFileOfAnotherProducer) {
    TTempDir dir;
    const std::string file = dir.File("theirs.xls");
    ASSERT_TRUE(ReadBack("make_xls", file).is_object());
    TWorkbook book;
    book.ReadFromFile(file);
    ASSERT_EQ(book.WorksheetCount(), 2);
    TWorksheet* data = book.FindWorksheet("data");
    EXPECT_EQ(data->LastRowIndex(), 3);
    data->WriteNumber(4, 0, 4);
    data->WriteText(4, 1, "four");
    book.WriteToFile(file, TWorkbookFormat::Excel97, true);

    std::string longText = "caf\xc3\xa9 ";
    for (int i = 0; i < 9000; ++i) longText += "\xe6\x97\xa5";
    auto sheets = SheetsOf(ReadBack("xls", file));
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_EQ(sheets[0].Rows.size(), 5u);
    // Compared apart, so that a difference does not print 27,000 bytes.
    EXPECT_TRUE(sheets[0].Rows[1].at(1).Text == longText) << sheets[0].Rows[1].at(1).Text.size();
    sheets[0].Rows[1].at(1) = S("long");
    // The formula of the other producer has no calculated result, so nothing to keep.
    EXPECT_EQ(sheets[0].Rows,
              (TReadRows{{S("id"), S("name")}, {N(1), S("long")}, {N(2.5), S("TRUE")}, {}, {N(4), S("four")}}));
    EXPECT_EQ(sheets[1].Rows, (TReadRows{{S("keep")}}));
}

TEST(WorkbookLimits, SheetNamesAndCellPositions) {
    TWorkbook book;
    for (const char* bad : {"", "a:b", "a/b", "[x]", "q?", "'quoted'", "0123456789012345678901234567890x"})
        EXPECT_THROW(book.AddWorksheet(bad), Exception) << bad;
    book.AddWorksheet("Sheet");
    EXPECT_THROW(book.AddWorksheet("SHEET"), Exception);
    TWorksheet* s = book.FindWorksheet("sheet");
    s->WriteText(0, 1, "b");
    EXPECT_THROW(s->WriteText(0, 0, "a"), Exception);
    EXPECT_THROW(s->WriteText(TWorkbook::kXlsxMaxRows, 0, "a"), Exception);
    EXPECT_THROW(s->WriteText(1, TWorkbook::kXlsxMaxColumns, "a"), Exception);
    EXPECT_EQ(s->LastRowIndex(), 0);
    EXPECT_EQ(book.AddWorksheet("Empty")->LastRowIndex(), -1);
    TTempDir dir;
    EXPECT_THROW(TWorkbook().WriteToFile(dir.File("none.xlsx"), TWorkbookFormat::OfficeOpenXml, true), Exception);
    EXPECT_THROW(TWorkbook().ReadFromFile(dir.File("missing.xlsx")), EInOutError);
    WriteWholeFile(dir.File("text.xlsx"), "id,name\r\n");
    EXPECT_THROW(TWorkbook().ReadFromFile(dir.File("text.xlsx")), Exception);
}

TEST(WorkbookLimits, ExcelSheetHoldsAtMost65536Rows) {
    TTempDir dir;
    const std::string file = dir.File("rows.xls");
    TWorkbook book;
    TWorksheet* s = book.AddWorksheet("Rows");
    for (int64_t r = 0; r < TWorkbook::kXlsMaxRows; ++r) s->WriteNumber(r, 0, static_cast<double>(r));
    // (The spreadsheet writer's tests read such a sheet back.)
    book.WriteToFile(file, TWorkbookFormat::Excel97, false);
    EXPECT_TRUE(FileExists(file));

    s->WriteNumber(TWorkbook::kXlsMaxRows, 0, 1);
    EXPECT_THROW(book.WriteToFile(dir.File("more.xls"), TWorkbookFormat::Excel97, false), Exception);
    EXPECT_FALSE(FileExists(dir.File("more.xls")));
    book.AddWorksheet("Wide")->WriteNumber(0, TWorkbook::kXlsMaxColumns, 1);
    EXPECT_THROW(book.WriteToFile(dir.File("wide.xls"), TWorkbookFormat::Excel97, false), Exception);
}

// A stream beyond 7 MiB needs more than the header's 109 allocation sectors, and long texts of
// characters beyond one byte fill many continued string records.
TEST(WorkbookLimits, LargeExcelFileWithLongWideTexts) {
    TTempDir dir;
    const std::string file = dir.File("large.xls");
    TWorkbook book;
    TWorksheet* s = book.AddWorksheet("Texts");
    std::string wide;
    while (wide.size() < 3 * 32767) wide += "\xc3\xa9\xe6\x97\xa5";
    for (int r = 0; r < 150; ++r) s->WriteText(r, 0, std::to_string(r) + wide);
    book.WriteToFile(file, TWorkbookFormat::Excel97, false);
    EXPECT_GT(FileSize(file), 8 * 1024 * 1024);
    const auto sheets = SheetsOf(ReadBack("xls", file));
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].Rows.size(), 150u);
    const std::string& last = sheets[0].Rows[149][0].Text;
    EXPECT_EQ(last.substr(0, 5), "149\xc3\xa9");

    TWorkbook again;
    again.ReadFromFile(file);
    EXPECT_EQ(again.FindWorksheet("Texts")->LastRowIndex(), 149);
}

// Damaged files are refused with an error, never read past their end.
TEST(WorkbookLimits, DamagedFilesRaiseErrors) {
    TTempDir dir;
    for (const auto& c : kFormats) {
        const std::string good = dir.File(std::string("good") + c.Ext);
        TWorkbook book;
        TWorksheet* s = book.AddWorksheet("S");
        for (int r = 0; r < 200; ++r) s->WriteText(r, 0, "row " + std::to_string(r) + std::string(r % 50, 'x'));
        book.WriteToFile(good, c.Format, false);
        const std::string bytes = ReadWholeFile(good);
        const std::string bad = dir.File(std::string("bad") + c.Ext);
        unsigned seed = 7;
        for (int round = 0; round < 40; ++round) {
            std::string damaged = bytes;
            if (round % 2 == 0) {
                damaged.resize(bytes.size() * static_cast<size_t>(round + 1) / 41);
            } else {
                for (int k = 0; k < 8; ++k) {
                    seed = seed * 1103515245u + 12345u;
                    damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
                }
            }
            WriteWholeFile(bad, damaged);
            try {
                TWorkbook read;
                read.ReadFromFile(bad);
                for (int i = 0; i < read.WorksheetCount(); ++i) read.Worksheet(i)->LastRowIndex();
            } catch (const Exception&) {
                // refused: fine
            }
        }
    }
}

}  // namespace
}  // namespace quorlix::test
