// The workbook layer on real files: new workbooks in both formats, a workbook of another producer
// changed in place, Excel 97-2003 files read back and extended, the formats' limits. Every file is
// read by an independent reader (openpyxl, xlrd) and compared cell by cell.
#include <gmock/gmock.h>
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
    "a \"b\": {x}",
    "<tag a='1'>&amp;</tag>",
    "]]>",
    "ctl\x01\x02\x1f end",
    "tab\there\r\nline",
    "_x0041_ stays",
    "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
    "emoji \xf0\x9f\x98\x80",
    "  both ends  ",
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
                         [](const ::testing::TestParamInfo<TFormatCase>& i) {
                             return std::string(i.param.Name);
                         });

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
    EXPECT_EQ(
        old[0].Rows,
        (TReadRows{{S("id"), S("name")}, {N(1), S("one")}, {N(2), S("two")}, {N(3), S("three & <more>")}}));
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
    EXPECT_EQ(
        sheets[0].Rows,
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
    EXPECT_THROW(TWorkbook().WriteToFile(dir.File("none.xlsx"), TWorkbookFormat::OfficeOpenXml, true),
                 Exception);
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

// ---- damaged files ----

uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return v;
}
void SetLe(std::string& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.at(at + static_cast<size_t>(i)) = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Places in the files our writer makes (one 512-byte sector header, the Workbook stream from
// sector 0 on in one run, then the directory and the allocation table).
size_t XlsFatAt(const std::string& b) { return (Le32(b, 76) + 1) * 512; }
size_t XlsWorkbookEntryAt(const std::string& b) { return (Le32(b, 48) + 1) * 512 + 128; }
// The first BIFF record of that type in the Workbook stream.
size_t XlsRecordAt(const std::string& b, uint16_t type) {
    for (size_t at = 512; at + 4 <= b.size(); at += 4 + (Le32(b, at) >> 16))
        if ((Le32(b, at) & 0xFFFF) == type) return at;
    ADD_FAILURE() << "no record of type " << type;
    return 0;
}
// A zip entry's header (local: "PK\3\4", central: "PK\1\2") of that name.
size_t ZipHeaderAt(const std::string& b, const char* signature, const std::string& name) {
    const size_t nameAt = std::string_view(signature)[3] == '\x04' ? 30 : 46;
    for (size_t at = b.find(signature); at != std::string::npos; at = b.find(signature, at + 1))
        if (b.compare(at + nameAt, name.size(), name) == 0) return at;
    ADD_FAILURE() << "no zip header of " << name;
    return 0;
}

struct TDamageCase {
    const char* Name;
    TWorkbookFormat Format;
    void (*Damage)(std::string& bytes);
};
void PrintTo(const TDamageCase& c, std::ostream* os) { *os << c.Name; }

// Damage that the format shows: each such file must be refused.
const TDamageCase kDamages[] = {
    {"XlsFatSectorBeyondTheEnd", TWorkbookFormat::Excel97,
     [](std::string& b) { SetLe(b, 76, 0x00FFFFF0, 4); }},
    {"XlsDirectoryBeyondTheEnd", TWorkbookFormat::Excel97,
     [](std::string& b) { SetLe(b, 48, 0x00FFFFF0, 4); }},
    {"XlsSectorChainInALoop", TWorkbookFormat::Excel97,
     [](std::string& b) { SetLe(b, XlsFatAt(b) + 4, 0, 4); }},
    {"XlsStreamLongerThanItsSectors", TWorkbookFormat::Excel97,
     [](std::string& b) { SetLe(b, XlsWorkbookEntryAt(b) + 120, static_cast<uint32_t>(b.size()) * 2, 4); }},
    {"XlsRecordPastTheEndOfTheStream", TWorkbookFormat::Excel97,
     [](std::string& b) { SetLe(b, 512 + 2, 0xFFFF, 2); }},
    {"XlsSheetWithoutSubstream", TWorkbookFormat::Excel97,
     [](std::string& b) { SetLe(b, XlsRecordAt(b, 0x0085) + 4, 3, 4); }},
    // The shared string table says it holds one text: the cells naming the others have none.
    {"XlsCellOfAMissingSharedString", TWorkbookFormat::Excel97,
     [](std::string& b) { SetLe(b, XlsRecordAt(b, 0x00FC) + 8, 1, 4); }},
    {"XlsxPartBytesChanged", TWorkbookFormat::OfficeOpenXml,
     [](std::string& b) {
         const size_t at = ZipHeaderAt(b, "PK\x03\x04", "xl/worksheets/sheet1.xml");
         const size_t data = at + 30 + (Le32(b, at + 26) & 0xFFFF) + (Le32(b, at + 26) >> 16);
         b.at(data + Le32(b, at + 18) / 2) ^= 0x5A;
     }},
    {"XlsxWorkbookPartMissing", TWorkbookFormat::OfficeOpenXml,
     [](std::string& b) { b.at(ZipHeaderAt(b, "PK\x01\x02", "xl/workbook.xml") + 46 + 3) = 'X'; }},
};

// A workbook of 200 rows in the format, as bytes.
std::string GoodWorkbook(const TTempDir& dir, TWorkbookFormat format) {
    const std::string file = dir.File(format == TWorkbookFormat::Excel97 ? "good.xls" : "good.xlsx");
    TWorkbook book;
    TWorksheet* s = book.AddWorksheet("S");
    for (int r = 0; r < 200; ++r) s->WriteText(r, 0, "row " + std::to_string(r) + std::string(r % 50, 'x'));
    book.WriteToFile(file, format, false);
    return ReadWholeFile(file);
}

// Reads the file as a user of the layer does: every sheet down to its last row, and every value
// (written as Excel 97-2003). The error when it is refused, "" when it was read.
std::string ReadError(const std::string& file) {
    try {
        TWorkbook read;
        read.ReadFromFile(file);
        for (int i = 0; i < read.WorksheetCount(); ++i) read.Worksheet(i)->LastRowIndex();
        read.WriteToFile(file + ".xls", TWorkbookFormat::Excel97, true);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

class DamagedWorkbook : public ::testing::TestWithParam<TDamageCase> {};

TEST_P(DamagedWorkbook, IsRefusedNamingTheFile) {
    TTempDir dir;
    std::string bytes = GoodWorkbook(dir, GetParam().Format);
    GetParam().Damage(bytes);
    const std::string bad = dir.File("bad");
    WriteWholeFile(bad, bytes);
    EXPECT_THAT(ReadError(bad), ::testing::HasSubstr("\"" + bad + "\""));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedWorkbook, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<TDamageCase>& i) {
                             return std::string(i.param.Name);
                         });

// A file protected by a password (a FILEPASS record among the workbook's globals) is refused as
// that, not as globals that are damaged.
TEST(WorkbookLimits, ProtectedFileIsRefusedAsProtected) {
    TTempDir dir;
    std::string bytes = GoodWorkbook(dir, TWorkbookFormat::Excel97);
    SetLe(bytes, 512 + 4 + (Le32(bytes, 512) >> 16), 0x002F, 2);  // the record after the first BOF
    const std::string file = dir.File("protected.xls");
    WriteWholeFile(file, bytes);
    EXPECT_EQ(ReadError(file), "Cannot read workbook \"" + file + "\": it is protected by a password");
}

// A file cut short is refused wherever the cut falls, down to the last byte of the file. Bytes
// changed at random may be read (a changed character of an Excel 97-2003 text is a text too) or
// refused; either way nothing is read past the end of the file or of a record, which the sanitized
// build (QX_SANITIZE=ON scripts/test) reports.
TEST(WorkbookLimits, DamagedFilesRaiseErrors) {
    TTempDir dir;
    for (const auto& c : kFormats) {
        SCOPED_TRACE(c.Name);
        const std::string bytes = GoodWorkbook(dir, c.Format);
        const std::string bad = dir.File(std::string("bad") + c.Ext);
        std::vector<size_t> cuts = {0, 1, 511, 512, bytes.size() - 512, bytes.size() - 1};
        for (size_t k = 1; k < 40; ++k) cuts.push_back(bytes.size() * k / 40);
        for (const size_t cut : cuts) {
            SCOPED_TRACE("cut to " + std::to_string(cut) + " of " + std::to_string(bytes.size()) + " bytes");
            WriteWholeFile(bad, bytes.substr(0, cut));
            EXPECT_THAT(ReadError(bad), ::testing::HasSubstr("\"" + bad + "\""));
        }
        unsigned seed = 7;
        for (int round = 0; round < 20; ++round) {
            std::string damaged = bytes;
            for (int k = 0; k < 8; ++k) {
                seed = seed * 1103515245u + 12345u;
                damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
            }
            WriteWholeFile(bad, damaged);
            ReadError(bad);
        }
    }
}

// A cell of a package that names a shared string the table does not hold is refused when the
// values are taken (written as Excel 97-2003), not dropped.
TEST(WorkbookPackage, CellOfAMissingSharedStringIsRefused) {
    TTempDir dir;
    const std::string file = dir.File("lost.xlsx");
    ASSERT_TRUE(ReadBack("make_xlsx_lost_string", file).is_object());
    EXPECT_THAT(ReadError(file),
                ::testing::HasSubstr("sheet \"Data\" is damaged (cell B2 names shared string 99"));
    EXPECT_FALSE(FileExists(file + ".xls"));
}

}  // namespace
}  // namespace quorlix::test
