// The export option models: the factory, the session keys with their older names and defaults,
// compare and copy, the writer each makes, the SQL load types, the XML default names, the columns of
// several-to-one exports; and the file destination options.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include "QxTestEnv.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/file/UExcelWriter.h"
#include "transfer/file/UHtmlWriter.h"
#include "transfer/file/UJsonWriter.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/file/UTxtWriter.h"
#include "transfer/file/UXmlWriter.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UFileDestOptions.h"
#include "transfer/options/UFileExportOptions.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/table/UTableStruct.h"

namespace quorlix::test {
namespace {

// Checks the export option models made by TFileExportOptionsFactory and the file destination
// options, each test in its own temporary folder. A model is used in a fixed order: set its
// fields, CreateWriter, then ConfigWriter, which copies the settings into Writer and DestStruct,
// and finally FreeWriter. Persistence goes through SaveToFile and LoadFromFile on an INI section
// named "Convert", with SameAs as the equality check. Parameter tables drive the factory per
// format, the older text option keys, the XML default names and the SQL modes. The last tests
// cover TFileDestOptions through a subclass whose item setup does nothing.
struct TFormatCase {
    const char* Format;
    const char* ClassName;
    const char* WriterClass;
    const char* AdjustType;
    const char* DefaultExt;
};
void PrintTo(const TFormatCase& c, std::ostream* os) { *os << c.Format; }

// Csv and Tsv build the same class as Txt. Json and Xml reset columns per source item while the
// rest map them. Excel alone has no default extension.
const TFormatCase kFormats[] = {
    {"Excel", "TExcelExportOptions", "TExcelWriter", "NTO1_ADJUST_TYPE_MAP", ""},
    {"Txt", "TTxtExportOptions", "TTxtWriter", "NTO1_ADJUST_TYPE_MAP", "txt"},
    {"Csv", "TTxtExportOptions", "TTxtWriter", "NTO1_ADJUST_TYPE_MAP", "txt"},
    {"Tsv", "TTxtExportOptions", "TTxtWriter", "NTO1_ADJUST_TYPE_MAP", "txt"},
    {"Json", "TJsonExportOptions", "TJsonWriter", "NTO1_ADJUST_TYPE_RESET", "json"},
    {"Xml", "TXmlExportOptions", "TXmlWriter", "NTO1_ADJUST_TYPE_RESET", "xml"},
    {"Html", "THtmlExportOptions", "THtmlWriter", "NTO1_ADJUST_TYPE_MAP", "html"},
    {"Sql", "TSqlExportOptions", "TSqlWriter", "NTO1_ADJUST_TYPE_MAP", "sql"},
};

class ExportOptionsByFormat : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(ExportOptionsByFormat, FactoryMakesTheModelAndItsWriter) {
    const auto& c = GetParam();
    TTempDir dir;
    auto o = TFileExportOptionsFactory::NewFileExportOptions(c.Format);
    EXPECT_EQ(o->ClassName(), c.ClassName);
    EXPECT_EQ(o->GetNTo1AdjustType(), c.AdjustType);
    EXPECT_EQ(o->GetDefaultFileExt(), c.DefaultExt);
    // "#yyyy#" is passed on unchanged as the writer's FileNamePattern, so it is not expanded when
    // the writer is configured.
    o->FileName = dir.File("out_#yyyy#.x");
    o->EncodingName = "UTF-8";
    TStringList names, empty;
    names.Add("a");
    // One field name and three empty lists, so the writer's field names come from the first list
    // alone.
    o->SetFieldLists(names, empty, empty, empty);
    // CreateWriter must come before ConfigWriter, which fills in the writer it made.
    o->CreateWriter();
    o->ConfigWriter();
    ASSERT_NE(o->Writer, nullptr);
    EXPECT_EQ(o->Writer->ClassName(), c.WriterClass);
    EXPECT_EQ(o->Writer->FileNamePattern, dir.File("out_#yyyy#.x"));
    EXPECT_EQ(o->Writer->EncodingName, "UTF-8");
    EXPECT_EQ(o->Writer->GetFieldNames().Text(), names.Text());
    // Pointer equality: the writer refers to the very structure the model holds.
    EXPECT_EQ(o->Writer->DestStruct, o->DestStruct.get());
    // A saved model loads into an equal one.
    const std::string session = dir.File("s.ini");
    o->SaveToFile(session, "Convert");
    auto again = TFileExportOptionsFactory::NewFileExportOptions(c.Format);
    again->LoadFromFile(session, "Convert");
    // A model saved and then loaded into a new one must compare equal with SameAs.
    EXPECT_TRUE(again->SameAs(*o));
    o->FreeWriter();
    EXPECT_EQ(o->Writer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportOptionsByFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<TFormatCase>& i) {
                             return std::string(i.param.Format);
                         });

TEST(ExportOptionsFactory, UnknownNamesRaise) {
    // Format names are matched exactly: "csv" and "EXCEL" fail like "" and "Pdf", each with the
    // name appended to the message.
    for (const char* name : {"csv", "EXCEL", "", "Pdf"}) {
        try {
            TFileExportOptionsFactory::NewFileExportOptions(name);
            FAIL() << name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      std::string("TFileExportOptionsFactory.NewFileExportOptions Error: ") + name);
        }
    }
}

// Section holds raw INI lines joined by CRLF, and the other fields are what the loaded model must
// hold.
struct TTxtKeysCase {
    const char* Name;
    const char* Section;  // lines of the session's section
    const char* Delimiter;
    const char* QuotedBy;
    bool QuotedNumber, Header, Trailing, ReplaceCRLF;
    const char* FileType;
};
void PrintTo(const TTxtKeysCase& c, std::ostream* os) { *os << c.Name; }

// Defaults shows the values when no key is present. The older names without "Dest" are read,
// including "1", "0" and "True" as booleans. An empty current key falls back to the older one, and
// a set current key beats it. DestType=CsvSet gives "csv", and a FileType key overrides that in
// lower case.
const TTxtKeysCase kTxtKeys[] = {
    {"Defaults", "", "", "", true, false, false, true, "txt"},
    {"OlderKeys",
     "Delimiter=;\r\nQuotedBy='\r\nHeader=1\r\nQuotedNumber=0\r\nTrailing=True\r\nReplaceCRLF=0\r\n", ";",
     "'", false, true, true, false, "txt"},
    {"EmptyCurrentKeyFallsBack", "DestDelimiter=\r\nDelimiter=TAB\r\n", "TAB", "", true, false, false, true,
     "txt"},
    {"CurrentKeysWin", "DestDelimiter=,\r\nDelimiter=;\r\nDestHeader=1\r\nHeader=0\r\n", ",", "", true, true,
     false, true, "txt"},
    {"TypeFromDestType", "DestType=CsvSet\r\n", "", "", true, false, false, true, "csv"},
    {"FileTypeInLowerCase", "FileType=TSV\r\nDestType=CsvSet\r\n", "", "", true, false, false, true, "tsv"},
};

class TxtOptionKeys : public ::testing::TestWithParam<TTxtKeysCase> {};

TEST_P(TxtOptionKeys, LoadWithOlderNames) {
    const auto& c = GetParam();
    TTempDir dir;
    // The section header is added here, so an empty Section gives an empty section.
    WriteWholeFile(dir.File("s.ini"), std::string("[Convert]\r\n") + c.Section);
    TTxtExportOptions o;
    o.LoadFromFile(dir.File("s.ini"), "Convert");
    EXPECT_EQ(o.DestDelimiter, c.Delimiter);
    EXPECT_EQ(o.DestQuotedBy, c.QuotedBy);
    EXPECT_EQ(o.DestQuotedNumber, c.QuotedNumber);
    EXPECT_EQ(o.DestHeader, c.Header);
    EXPECT_EQ(o.DestTrailing, c.Trailing);
    EXPECT_EQ(o.DestReplaceCRLF, c.ReplaceCRLF);
    EXPECT_EQ(o.GetDefaultFileExt(), c.FileType);
}

INSTANTIATE_TEST_SUITE_P(Cases, TxtOptionKeys, ::testing::ValuesIn(kTxtKeys),
                         [](const ::testing::TestParamInfo<TTxtKeysCase>& i) {
                             return std::string(i.param.Name);
                         });

// Saving, the writer's settings, copying and comparing of the text options.
TEST(TxtOptions, WritesOnlyCurrentKeysAndConfiguresTheWriter) {
    TTempDir dir;
    TTxtExportOptions o;
    o.FileType = "csv";
    o.DestDelimiter = "TAB";
    o.DestQuotedBy = "None";
    o.DestHeader = true;
    o.SaveToFile(dir.File("s.ini"), "Convert");
    const std::string text = ReadWholeFile(dir.File("s.ini"));
    // FileType is set on the model but must not be written to the session.
    EXPECT_EQ(text.find("FileType"), std::string::npos);
    EXPECT_NE(text.find("DestDelimiter=TAB"), std::string::npos);
    o.CreateWriter();
    o.ConfigWriter();
    const auto& w = static_cast<TTxtWriter&>(*o.Writer);
    // ConfigWriter maps "TAB" to a tab character and "None" to an empty quote.
    EXPECT_EQ(w.Delimiter, "\t");
    EXPECT_EQ(w.QuotedBy, "");
    EXPECT_TRUE(w.Header);
    TTxtExportOptions copy;
    copy.AssignFrom(o);
    EXPECT_TRUE(copy.SameAs(o));
    // SameAs tells "none" from "None", so the comparison is case-sensitive.
    copy.DestQuotedBy = "none";
    EXPECT_FALSE(copy.SameAs(o));
    TJsonExportOptions other;
    // Copying from a model of another class raises EProgrammingError rather than copying part of
    // it.
    EXPECT_THROW(copy.AssignFrom(other), EProgrammingError);
}

TEST(ExcelOptions, KeysAndWriterSettings) {
    TTempDir dir;
    WriteWholeFile(dir.File("s.ini"), "[Convert]\r\nSheetName=S\r\n");
    TExcelExportOptions o;
    o.LoadFromFile(dir.File("s.ini"), "Convert");
    // With only SheetName in the section, the other settings keep their defaults: a limit of 65536
    // records, a heading row and no replacing of the file.
    EXPECT_EQ(o.RecordLimit, 65536);
    EXPECT_TRUE(o.DestHeading);
    EXPECT_FALSE(o.ReplaceExistFile);
    EXPECT_EQ(o.GetDescriptionSuffix(), "Sheet: S");
    o.ReplaceExistFile = true;
    o.SaveType = "replace";
    o.SaveToFile(dir.File("s.ini"), "Convert");
    // A true boolean is saved as -1.
    EXPECT_NE(ReadWholeFile(dir.File("s.ini")).find("ReplaceExistFile=-1"), std::string::npos);
    TExcelExportOptions again;
    again.LoadFromFile(dir.File("s.ini"), "Convert");
    EXPECT_TRUE(again.ReplaceExistFile);
    EXPECT_TRUE(again.SameAs(o));
    WriteWholeFile(dir.File("bad.ini"), "[Convert]\r\nReplaceExistFile=maybe\r\n");
    // A boolean key with text that is not a boolean raises EConvertError instead of falling back
    // to a default.
    EXPECT_THROW(again.LoadFromFile(dir.File("bad.ini"), "Convert"), EConvertError);

    // The existing file is handed to the writer's existing-file step: replaced, it becomes the copy.
    const std::string book = dir.File("b.xlsx");
    WriteWholeFile(book, "old");
    o.FileName = book;
    o.SheetName = "S:1";
    o.CreateWriter();
    o.ConfigWriter();
    const auto& w = static_cast<TExcelWriter&>(*o.Writer);
    // ":" in the sheet name is turned into "-" for the writer.
    EXPECT_EQ(w.SheetName, "S-1");
    EXPECT_EQ(w.SaveType, "replace");
    // After ConfigWriter the book has been renamed with a ".bak" suffix, keeping its old bytes,
    // and the original path no longer exists.
    EXPECT_FALSE(FileExists(book));
    EXPECT_EQ(ReadWholeFile(book + ".bak"), "old");
}

TEST(JsonOptions, LayoutChoosesTheWriter) {
    TJsonExportOptions o;
    // The default date format writes a literal T and Z around the time, down to milliseconds.
    EXPECT_EQ(o.ExportDateFormat, "yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"");
    o.CreateWriter();
    o.JsonFormat = "Value As File";
    o.ConfigWriter();
    // The layout is applied at ConfigWriter, which swaps in TOneValueAsWholeFileWriter for "Value
    // As File".
    EXPECT_EQ(o.Writer->ClassName(), "TOneValueAsWholeFileWriter");
    o.JsonFormat = "JSON Lines";
    // The second referable item, the source name, becomes ArrayName, as checked below.
    o.ApplyReferableItems({"dest", "src", ""});
    o.ConfigWriter();
    // Setting a layout back and configuring again restores a TJsonWriter, so ConfigWriter can
    // replace the writer in either direction.
    ASSERT_EQ(o.Writer->ClassName(), "TJsonWriter");
    const auto& w = static_cast<TJsonWriter&>(*o.Writer);
    EXPECT_EQ(w.JsonFormat, "JSON Lines");
    EXPECT_EQ(w.ArrayName, "src");
    EXPECT_EQ(w.ExportDateFormat, o.ExportDateFormat);
}

struct TNameCase {
    const char* Source;
    const char* Extra;
    const char* Root;
    const char* Record;
};
void PrintTo(const TNameCase& c, std::ostream* os) { *os << c.Source; }

class XmlDefaultNames : public ::testing::TestWithParam<TNameCase> {};

// The second referable item is the source name and the third an extra name. When given, the extra
// name becomes the root name, as in the last row.
TEST_P(XmlDefaultNames, RootAndRecordFromTheSourceName) {
    const auto& c = GetParam();
    TXmlExportOptions o;
    o.ApplyReferableItems({"dest", c.Source, c.Extra});
    EXPECT_EQ(o.RootName, c.Root);
    EXPECT_EQ(o.RecordName, c.Record);
}

// Traced cases: "Categories" gives "category", in lower case. "Person" gives "Persons" and
// "Company" gives "Companies". "STATUS" keeps its root and loses its final S for the record.
const TNameCase kNames[] = {
    {"Categories", "", "Categories", "category"},
    {"Orders", "", "Orders", "Order"},
    {"Person", "", "Persons", "Person"},
    {"Company", "", "Companies", "Company"},
    // The last "Y" of an all-upper-case name is found too.
    {"COMPANY", "", "COMPANIES", "COMPANY"},
    {"ITEM", "", "ITEMS", "ITEM"},
    {"STATUS", "", "STATUS", "STATU"},
    {"x", "rows", "rows", "x"},
};

// No name generator, so the cases are numbered; PrintTo shows the Source on failure.
INSTANTIATE_TEST_SUITE_P(Cases, XmlDefaultNames, ::testing::ValuesIn(kNames));

struct TModeCase {
    const char* Mode;
    const char* LoadType;
};
void PrintTo(const TModeCase& c, std::ostream* os) { *os << c.Mode; }

class SqlModes : public ::testing::TestWithParam<TModeCase> {};

// Runs once per kModes row, which gives each DestMode text the load type it must produce.
TEST_P(SqlModes, ModeGivesTheLoadType) {
    const auto& c = GetParam();
    TTempDir dir;
    TSqlExportOptions o;
    o.SetDestDBType("PostgreSQL");
    o.DestSchema = "s";
    o.DestTable = "t";
    o.DestUpdateKey = "id";
    o.DestMode = c.Mode;
    o.FileName = dir.File("t.sql");
    o.CreateWriter();
    o.ConfigWriter();
    // ConfigWriter fills the structure's field properties from the SQL settings. An empty, unknown
    // or differently cased mode still maps to one of the listed load types, "Replace" by default.
    const TFieldProperties& p = o.DestStruct->FieldProperties();
    EXPECT_EQ(p.LoadType, c.LoadType);
    EXPECT_EQ(p.DBType, "PostgreSQL");
    EXPECT_EQ(p.Schema, "s");
    EXPECT_EQ(p.TableName, "t");
    EXPECT_EQ(p.PrimaryKey, "id");
    EXPECT_EQ(static_cast<TSqlWriter&>(*o.Writer).DestTableStruct, o.DestStruct.get());
}

// clang-format off
const TModeCase kModes[] = {
    {"", "Replace"},         {"Replace", "Replace"}, {"Append", "Append"}, {"APPEND", "Append"},
    {"Insert", "Insert"},    {"update", "Update"},   {"Upsert", "Upsert"}, {"Delete", "Delete"},
    {"anything", "Replace"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SqlModes, ::testing::ValuesIn(kModes));

// The source name, the second referable item, becomes the destination table.
TEST(SqlOptions, SourceNameIsTheTable) {
    TSqlExportOptions o;
    o.ApplyReferableItems({"dest", "people", ""});
    EXPECT_EQ(o.DestTable, "people");
}

// Several sources into one file: a map type keeps the first item's columns and maps later items
// onto them; a reset type starts each item's own columns.
TEST(ExportOptionsNTo1, MapKeepsTheFirstItemsColumns) {
    auto o = TFileExportOptionsFactory::NewFileExportOptions("Csv");
    o->CreateWriter();
    TStringList first, later;
    for (const char* n : {"a", "b", "c"}) first.Add(n);
    for (const char* n : {"c", "x", "a"}) later.Add(n);
    // The second argument marks the first source item.
    o->SetNTo1FieldNames(first, true);
    EXPECT_EQ(o->Writer->GetFieldNames().Text(), first.Text());
    o->SetNTo1FieldNames(later, false);
    // A later item under a map type leaves the writer's names as the first item's.
    EXPECT_EQ(o->Writer->GetFieldNames().Text(), first.Text());
    // Each later name gives its index in the first list: c is at 2, x is absent so -1, a is at 0.
    EXPECT_EQ(o->Writer->ColumnIndexMap.CommaText(), "2,-1,0");

    auto json = TFileExportOptionsFactory::NewFileExportOptions("Json");
    json->CreateWriter();
    json->SetNTo1FieldNames(first, true);
    json->SetNTo1FieldNames(later, false);
    // Under a reset type the later item's names replace the first's in the writer and in the
    // structure, and no index map is kept.
    EXPECT_EQ(json->Writer->GetFieldNames().Text(), later.Text());
    EXPECT_EQ(json->DestStruct->FieldProperties().SelectedFieldNames.Text(), later.Text());
    EXPECT_TRUE(json->Writer->ColumnIndexMap.Empty());
}

// ---- file destination options ----

class TDest : public TFileDestOptions {
public:
    using TFileDestOptions::TFileDestOptions;
    // Overridden to do nothing, so the tests add the items themselves.
    void InitDestItemInfos() override {}
};

TEST(FileDestOptions, FieldsKeyRoundTrips) {
    TTempDir dir;
    auto d = NewModel<TDest>("Csv");
    d->DestFileOptions->DestFile = dir.File("sub/out.csv");
    d->DestFileOptions->Encoding = "UTF-8";
    // Each item takes a field name, a date format and a null-if text in that order, plus a flag.
    d->AppendDestItemInfo({"A", "F", "", false});
    d->AppendDestItemInfo({"B", "", "", false});
    d->AppendDestItemInfo({"C", "", "N/A", false});
    // Items are joined by "|", each as four ";"-separated slots. The date format F lands in the
    // third slot and N/A in the fourth.
    EXPECT_EQ(d->FieldsText(), "A;;F;|B;;;|C;;;N/A");
    d->SaveToFile(dir.File("s.ini"), "Convert");
    auto again = NewModel<TDest>("Csv");
    again->LoadFromFile(dir.File("s.ini"), "Convert");
    EXPECT_EQ(again->FieldNames.Text(), d->FieldNames.Text());
    EXPECT_EQ(again->DateFormats.Text(), d->DateFormats.Text());
    EXPECT_EQ(again->NullIfs.Text(), d->NullIfs.Text());
    EXPECT_TRUE(again->SameAs(*d));
    // The short name is the file's base name, and the long name ends in a space after the path.
    EXPECT_EQ(again->GetItemShortName(), "out.csv");
    EXPECT_EQ(again->GetItemName(), "File: " + dir.File("sub/out.csv") + " ");
    // Loading passes the destination file to the export model's FileName.
    EXPECT_EQ(again->ExportOptions->FileName, dir.File("sub/out.csv"));
    again->DestFileOptions->Encoding = "ANSI";
    EXPECT_FALSE(again->SameAs(*d));
}

TEST(FileDestOptions, OlderKeysOtherSeparatorAndParseError) {
    TTempDir dir;
    // Older keys: DataFile for the path, UseUnicode for the encoding and commas in Fields.
    WriteWholeFile(dir.File("s.ini"),
                   "[Convert]\r\nDataFile=/x/old.csv\r\nUseUnicode=1\r\nFields=A,,F,|B,,,\r\n");
    auto d = NewModel<TDest>("Txt");
    d->LoadFromFile(dir.File("s.ini"), "Convert");
    EXPECT_EQ(d->GetDestFileName(), "/x/old.csv");
    // UseUnicode=1 maps to the UCS-2LE encoding name.
    EXPECT_EQ(d->DestFileOptions->Encoding, "UCS-2LE (Unicode Little Endian)");
    EXPECT_EQ(d->FieldNames.CommaText(), "A,B");
    EXPECT_EQ(d->DateFormats.Values("A"), "F");
    // The second item has too few slots, so parsing Fields fails.
    WriteWholeFile(dir.File("bad.ini"), "[Convert]\r\nFields=A;;F;|B;;\r\n");
    try {
        d->LoadFromFile(dir.File("bad.ini"), "Convert");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TFileDestOptions.LoadFromFile, Parse Fields Error.");
    }
    // The names parsed before the bad item stay loaded after the error.
    EXPECT_EQ(d->FieldNames.CommaText(), "A");
    // An unknown format raises when the model is made.
    EXPECT_THROW(NewModel<TDest>("Pdf"), Exception);
}

TEST(FileDestOptions, CheckWritableOnLinux) {
    TTempDir dir;
    auto d = NewModel<TDest>("Html");
    // A missing file in a folder that can be written, also below folders still to be made.
    d->DestFileOptions->DestFile = dir.File("a/b/new.html");
    // Folders still to be made count as writable when a folder above them can be written.
    EXPECT_NO_THROW(d->CheckWritable());
    const std::string file = dir.File("held.html");
    WriteWholeFile(file, "x");
    d->DestFileOptions->DestFile = file;
    EXPECT_NO_THROW(d->CheckWritable());
    // Another program writing the file holds a write lock on it.
    const int fd = ::open(file.c_str(), O_RDWR);
    // An open-file-description lock conflicts even with locks tried by this same process. A
    // classic POSIX record lock taken by this process would not block its own check.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    try {
        d->CheckWritable();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot write \"" + file + "\" now, it maybe opened in other programs.");
    }
    ::close(fd);
    // A folder given as the destination file raises.
    d->DestFileOptions->DestFile = dir.Path().string();
    EXPECT_THROW(d->CheckWritable(), Exception);
    if (::geteuid() != 0) {
        // A folder that may not be written (root may write every folder).
        ::chmod(dir.Path().c_str(), 0500);
        // The folder is made read-only for its owner, so creating a file in it must fail.
        d->DestFileOptions->DestFile = dir.File("no.html");
        EXPECT_THROW(d->CheckWritable(), Exception);
        ::chmod(dir.Path().c_str(), 0700);
    }
}

}  // namespace
}  // namespace quorlix::test
