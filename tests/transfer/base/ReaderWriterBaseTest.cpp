/*
 * Tests of the default behaviour of the reader and writer protocols, and of TFilterDataReader,
 * which wraps another reader. A minimal reader and a writer that gives only field names show what
 * the base classes answer on their own. The filter tests drive a TMemoryReader through the filter
 * and use its recorded calls and rows to see which operations reach the inner reader. Nested
 * filters show how the description is built and how the innermost reader is found.
 */
#include <gtest/gtest.h>

#include "MemoryReader.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataWriter.h"
#include "transfer/read/UFilterDataReader.h"

namespace quorlix {
namespace {

using test::TMemoryReader;

// A reader that supplies only the abstract operations and counts its opens.
class TPlainReader : public TDataReader {
public:
    // Counts calls to Open, so a test can see that each open variant goes through it.
    int Opens = 0;
    void Open() override {
        ++Opens;
        // Open resets RecNo and Next adds one to it, so two Next calls give " Row 2".
        RecNo = 0;
    }
    void Close() override {}
    void GotoIndex(int64_t) override {}
    bool HasRow() override { return false; }
    void Next() override { ++RecNo; }
    std::string GetFieldName(int) override { return "a"; }
    std::string GetValue(int index) override { return "v" + std::to_string(index); }
    int64_t GetRecordCount() override { return 0; }
    int GetFieldCount() override { return 1; }
    std::string GetSourceText() override { return "From Plain: x"; }
    std::string GetBadFileName() override { return ""; }
};

TEST(DataReaderBase, EveryOpenVariantUsesThePlainOpen) {
    TPlainReader reader;
    reader.OpenFirst(10);
    reader.OpenForPreview();
    reader.OpenDefault();
    EXPECT_EQ(reader.Opens, 3);
}

TEST(DataReaderBase, DefaultsOfTheProtocol) {
    TPlainReader reader;
    reader.Open();
    EXPECT_EQ(reader.GetPositionText(), " Row 0");
    reader.Next();
    reader.Next();
    EXPECT_EQ(reader.GetRecNo(), 2);
    EXPECT_EQ(reader.GetPositionText(), " Row 2");
    EXPECT_FALSE(reader.HasFieldNames());
    EXPECT_FALSE(reader.RecordCountIsEstimate());
    // With no override, FilteredValue returns GetValue unchanged: index 3 gives "v3".
    EXPECT_EQ(reader.FilteredValue(3), "v3");
    EXPECT_EQ(reader.ClassName(), "TPlainReader");
    // The description is "DataReader class " plus the class name, CRLF, then " Desc: " plus
    // GetSourceText.
    EXPECT_EQ(reader.GetDescription(), "DataReader class TPlainReader\r\n Desc: From Plain: x");
}

class TNamesOnlyWriter : public TDataWriter {
public:
    // The comma text yields three names, and GetFieldCount returns 3 for them.
    TNamesOnlyWriter() { Names.SetCommaText("x,y,z"); }
    TStringList& GetFieldNames() override { return Names; }
    TStringList Names;
};

TEST(DataWriterBase, AWriterWithOnlyFieldNamesHasTheDefaults) {
    TNamesOnlyWriter writer;
    EXPECT_EQ(writer.GetFieldCount(), 3);
    EXPECT_EQ(writer.GetErrorCount(), 0);
    EXPECT_FALSE(writer.IsBatchWrite());
    EXPECT_EQ(writer.GetFailedRowsText(), "");
    EXPECT_EQ(writer.GetErrorsText(), "");
    EXPECT_EQ(writer.GetTargetText(), "");
    EXPECT_TRUE(writer.NeedsSourceTableStruct());
    EXPECT_FALSE(writer.NeedsSourceSample());
    // The row operations do nothing and raise nothing.
    writer.BeforeWork();
    writer.NewRecord();
    writer.SetValue(0, "v");
    writer.Write();
    writer.Flush();
    writer.AfterWork();
    writer.CloseOutput();
    // The target text is empty, so nothing follows " Desc: ".
    EXPECT_EQ(writer.GetDescription(), "DataWriter class TNamesOnlyWriter\r\n Desc: ");
}

TEST(FilterDataReader, ForwardsEveryOperationToTheInnerReader) {
    TMemoryReader inner({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    inner.MarkFieldNames();
    inner.Estimate = true;
    TFilterDataReader filter(&inner);
    filter.OpenFirst(10);  // the base behaviour: this reader's Open, hence the inner one
    EXPECT_EQ(inner.Calls, (std::vector<std::string>{"Open"}));
    EXPECT_TRUE(filter.HasFieldNames());
    EXPECT_EQ(filter.GetFieldCount(), 2);
    EXPECT_EQ(filter.GetFieldName(1), "b");
    EXPECT_EQ(filter.GetRecordCount(), 2);
    // The inner reader sets Estimate, yet the filter still answers false.
    EXPECT_FALSE(filter.RecordCountIsEstimate());  // not forwarded by the plain filter
    // The inner reader moves to row 1 with RecNo 1; Next then takes {"3","4"} and makes RecNo 2,
    // and FilteredValue returns the inner reader's "f:" form.
    filter.GotoIndex(1);
    ASSERT_TRUE(filter.HasRow());
    filter.Next();
    EXPECT_EQ(filter.GetValue(0), "3");
    EXPECT_EQ(filter.FilteredValue(1), "f:4");
    EXPECT_EQ(filter.GetRecNo(), 2);
    EXPECT_EQ(filter.GetPositionText(), " Row 2");
    // Current is now 2, which equals the row count, so there is no row left.
    EXPECT_FALSE(filter.HasRow());
    EXPECT_EQ(filter.GetSourceText(), "From Memory: rows");
    EXPECT_EQ(filter.GetBadFileName(), "/tmp/memory_bad.csv");
    filter.Close();
    EXPECT_EQ(inner.Calls.back(), "Close");
}

TEST(FilterDataReader, DescriptionAndInnermostReaderThroughNestedFilters) {
    TMemoryReader inner({"a"}, {});
    TFilterDataReader first(&inner);
    TFilterDataReader second(&first);
    EXPECT_EQ(second.GetInnermostReader(), &inner);
    EXPECT_EQ(first.GetInnermostReader(), &inner);
    // Each filter level adds its own line ahead of the innermost reader's description.
    EXPECT_EQ(second.GetDescription(),
              "FilterDataReader class TFilterDataReader\r\n FilterDataReader class TFilterDataReader\r\n "
              "DataReader class TMemoryReader\r\n Desc: From Memory: rows");
}

// Constructing the filter with a null inner reader throws an Exception.
TEST(FilterDataReader, RefusesAMissingInnerReader) { EXPECT_THROW(TFilterDataReader(nullptr), Exception); }

}  // namespace
}  // namespace quorlix
