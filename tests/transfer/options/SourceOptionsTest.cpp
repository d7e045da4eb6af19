/*
 * Tests the single-source option model through TTestSourceOptions over an in-memory reader. It
 * covers sample rows on refresh, column selections stored as one-based indexes with names, the
 * filtering reader used unless every column is selected in order, and how a selection is fitted to
 * the items of a set. The fixture's Give fills every cell with "row.column" (row 0, column 2 reads
 * "0.2"), so a filtered read shows which source column it came from.
 */
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/USourceOptions.h"

#include <gtest/gtest.h>

#include "OptionsTestDoubles.h"
#include "QxTestEnv.h"
#include "transfer/table/UTableStruct.h"

using namespace quorlix;
using namespace quorlix::test;

namespace {

class SourceOptions : public ::testing::Test {
protected:
    void SetUp() override { Source = NewModel<TTestSourceOptions>(); }
    void Give(std::vector<std::string> names, size_t rows) {
        Source->Reader()->Names = std::move(names);
        Source->Reader()->Rows.clear();
        for (size_t r = 0; r < rows; ++r) {
            std::vector<std::string> row;
            for (size_t c = 0; c < Source->Reader()->Names.size(); ++c)
                row.push_back(IntToStr(r) + "." + IntToStr(c));
            Source->Reader()->Rows.push_back(row);
        }
    }
    static std::vector<std::string> V(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }
    std::unique_ptr<TTestSourceOptions> Source;
    TTempDir Dir;
    std::string File = Dir.File("s.uld");
};

// Refresh opens the reader asking for 10 rows and keeps at most 10 samples (25 gives 10, 3 gives
// 3, 0 gives 0). Every open is matched by a close.
TEST_F(SourceOptions, RefreshKeepsAtMostTenSampleRows) {
    for (auto [rows, kept] : {std::pair<size_t, size_t>{25, 10}, {3, 3}, {0, 0}}) {
        Give(V({"a", "b"}), rows);
        Source->Refresh();
        EXPECT_EQ(Source->SampleRows.size(), kept);
        EXPECT_EQ(Source->MetaColumnNames.Lines(), V({"a", "b"}));
        EXPECT_EQ(Source->Reader()->LastOpenFirst, 10);
        EXPECT_EQ(Source->Reader()->OpenCount, Source->Reader()->CloseCount);
    }
    EXPECT_EQ(Source->SampleRows.empty(), true);
    Give(V({"a"}), 5);
    // The column names are still read when the row count is unknown; only the samples are left
    // out.
    Source->Reader()->UnknownCount = true;  // a count the reader cannot tell yields no samples
    Source->Refresh();
    EXPECT_TRUE(Source->SampleRows.empty());
    EXPECT_EQ(Source->MetaColumnNames.Count(), 1u);
}

// With nothing selected, preparing selects every column: the default names are Column_1 to
// Column_3 and the indexes 0 to 2. The structure gets the field names and the table name, and the
// reader comes back unwrapped.
TEST_F(SourceOptions, PrepareConvertSelectsAllAndFillsTheStructure) {
    Give(V({"x", "y", "z"}), 2);
    Source->SetItemName("orders");
    Source->PrepareConvert();
    EXPECT_EQ(Source->DefaultColumnNames.Lines(), V({"Column_1", "Column_2", "Column_3"}));
    EXPECT_EQ(Source->Columns.Lines(), V({"0", "1", "2"}));
    EXPECT_EQ(Source->TableStruct()->FieldProperties().SelectedFieldNames.Lines(), V({"x", "y", "z"}));
    EXPECT_EQ(Source->TableStruct()->FieldProperties().TableName, "orders");
    EXPECT_EQ(Source->GetFieldTypeNames()->Count(), 3u);
    EXPECT_GE(Source->ConfigCount, 2);  // once for the preview, once for the run
    EXPECT_EQ(Source->DataReader(), Source->Reader());
}

// The file holds one-based indexes, so "1|3" loads as 0 and 2, and a save writes the same text
// back. An empty Columns key keeps the earlier selection while MapColumns still loads. A
// non-numeric index throws ESessionSettingError and leaves the selection unchanged.
TEST_F(SourceOptions, ColumnsAreStoredOneBasedAndAnEmptyKeyKeepsTheSelection) {
    WriteWholeFile(File, "[Convert]\r\nColumns=1|3\r\nSelectedColumnNames=a|c\r\nMapColumns=1\r\n");
    Source->LoadFromFile(File, "Convert");
    EXPECT_EQ(Source->Columns.Lines(), V({"0", "2"}));
    EXPECT_EQ(Source->SelectedColumnNames.Lines(), V({"a", "c"}));
    EXPECT_TRUE(Source->MapColumns);
    WriteWholeFile(File, "");
    Source->SaveToFile(File, "Convert");
    EXPECT_EQ(ReadWholeFile(File), "[Convert]\r\nColumns=1|3\r\nSelectedColumnNames=a|c\r\nMapColumns=1\r\n");

    WriteWholeFile(File, "[Convert]\r\nColumns=\r\nMapColumns=0\r\n");
    Source->LoadFromFile(File, "Convert");
    EXPECT_EQ(Source->Columns.Lines(), V({"0", "2"}));
    EXPECT_EQ(Source->SelectedColumnNames.Lines(), V({"a", "c"}));
    EXPECT_FALSE(Source->MapColumns);

    WriteWholeFile(File, "[Convert]\r\nColumns=1|x\r\n");
    EXPECT_THROW(Source->LoadFromFile(File, "Convert"), ESessionSettingError);
    EXPECT_EQ(Source->Columns.Lines(), V({"0", "2"}));  // a bad key changes nothing
}

// A name containing the '|' separator survives the save, so names are not written as plain
// '|'-joined text.
TEST_F(SourceOptions, SelectedNamesWithTheSeparatorSurviveASave) {
    Source->AddColumn(0, "a|b");
    Source->AddColumn(1, "plain");
    Source->SaveToFile(File, "Convert");
    auto back = NewModel<TTestSourceOptions>();
    back->LoadFromFile(File, "Convert");
    EXPECT_EQ(back->SelectedColumnNames.Lines(), V({"a|b", "plain"}));
    EXPECT_TRUE(Source->SameAs(*back));
}

// Selecting all columns in order returns the reader itself. The order c, a, b needs a wrapper
// whose column 0 reads source column 2 ("0.2" in row 0) and whose field 1 is named "a".
TEST_F(SourceOptions, DataReaderFiltersUnlessAllColumnsAreSelectedInOrder) {
    Give(V({"a", "b", "c"}), 1);
    Source->Refresh();
    Source->SelectAllColumns();
    EXPECT_EQ(Source->DataReader(), Source->Reader());

    Source->ClearColumns();
    for (const char* n : {"c", "a", "b"}) Source->AddColumn(0, n);
    TDataReader* r = Source->DataReader();
    ASSERT_NE(r, Source->Reader());
    EXPECT_EQ(Source->Columns.Lines(), V({"2", "0", "1"}));
    r->Open();
    r->Next();
    EXPECT_EQ(r->GetValue(0), "0.2");
    EXPECT_EQ(r->GetFieldName(1), "a");
}

// A name the reader lacks maps to index -1 and reads as an empty string. Asking for the selected
// names then throws a message naming both the column and the item.
TEST_F(SourceOptions, MissingSelectedNameIsAnEmptyColumnAndAClearError) {
    Give(V({"a", "b"}), 1);
    Source->SetItemName("people");
    Source->Refresh();
    Source->AddColumn(0, "a");
    Source->AddColumn(1, "gone");
    TDataReader* r = Source->DataReader();
    EXPECT_EQ(Source->Columns.Lines(), V({"0", "-1"}));
    r->Open();
    r->Next();
    EXPECT_EQ(r->GetValue(1), "");
    try {
        Source->GetSelectedColumnNames();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("gone"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("people"), std::string::npos) << e.what();
    }

    // Stored and loaded again, the next one-to-one run keeps the selection as it is ...
    Source->SaveToFile(File, "Convert");
    auto again = NewModel<TTestSourceOptions>();
    again->Reader()->Names = V({"a", "b"});
    again->LoadFromFile(File, "Convert");
    again->PrepareConvert();
    // The one-to-one run keeps the missing column as -1, as the comment above says.
    EXPECT_EQ(again->Columns.Lines(), V({"0", "-1"}));
    // ... while a several-to-one item drops it and converts every column.
    again->SetType = "SetTypeNTo1";
    again->PrepareConvert();
    EXPECT_EQ(again->Columns.Lines(), V({"0", "1"}));
    EXPECT_EQ(again->GetSelectedColumnNames().Lines(), V({"a", "b"}));
}

// An item of a set drops a selection beyond its reader's columns (its set's first item made it);
// a single item refuses it by name, where dropping it would copy every column in its place.
TEST_F(SourceOptions, IndexesBeyondTheReaderDropTheSelectionOfASetAndRefuseASingleItem) {
    Give(V({"a", "b"}), 1);
    Source->SetType = "SetTypeNTo1";
    Source->AddColumn(5, "f");
    Source->PrepareConvert();
    EXPECT_EQ(Source->Columns.Lines(), V({"0", "1"}));

    Source->SetType = "SetType1To1";
    Source->ClearColumns();
    Source->AddColumn(5, "f");
    try {
        Source->PrepareConvert();
        ADD_FAILURE() << "a column beyond the reader was taken";
    } catch (const ESessionSettingError& e) {
        EXPECT_EQ(e.Key, "Columns");
        EXPECT_NE(std::string(e.what()).find("The source column 6 is named, but the source"),
                  std::string::npos)
            << e.what();
    }
}

// Run 0 leaves the later item's selection at "1". In run 1 the later item, whose columns are b, c,
// a, is mapped by name: index 2 is "a" and index 0 is "b", matching the names a, b.
TEST_F(SourceOptions, NToOneItemsAreFittedToTheFirstItemsColumns) {
    const std::vector<std::string> first = V({"a", "b"}), later = V({"b", "c", "a"});
    Source->AddColumn(1, "b");
    for (int run = 0; run < 2; ++run) {
        Give(first, 1);
        Source->SelectNTo1Item(0);  // the first item fixes the run's columns
        EXPECT_EQ(Source->Columns.Lines(), V({"1"}));
        Give(later, 1);
        Source->SelectNTo1Item(1);
        EXPECT_EQ(Source->MetaColumnNames.Lines(), later);
        if (run == 0) {
            // The first item seen for the first time leaves later items' selection alone.
            EXPECT_EQ(Source->Columns.Lines(), V({"1"}));
        } else {
            // Seen again with only some columns selected: a later item is mapped by name.
            EXPECT_EQ(Source->Columns.Lines(), V({"2", "0"}));
            EXPECT_EQ(Source->SelectedColumnNames.Lines(), V({"a", "b"}));
        }
    }
}

// With MapColumns true an N-to-N item keeps its one selected column while reading both names; with
// MapColumns false the selection is cleared.
TEST_F(SourceOptions, NToNItemsKeepTheSelectionOnlyWhenAsked) {
    Give(V({"a", "b"}), 1);
    Source->AddColumn(1, "b");
    Source->MapColumns = true;
    Source->SelectNToNItem();
    EXPECT_EQ(Source->Columns.Count(), 1u);
    EXPECT_EQ(Source->MetaColumnNames.Count(), 2u);
    Source->MapColumns = false;
    Source->SelectNToNItem();
    EXPECT_TRUE(Source->Columns.Empty());
}

// SameAs compares selected names with their letter case and also compares MapColumns. The
// description joins the class name and the item name with "\r\n".
TEST_F(SourceOptions, SameAsAndDescription) {
    auto other = NewModel<TTestSourceOptions>();
    Source->AddColumn(0, "a");
    other->AddColumn(0, "A");
    EXPECT_FALSE(Source->SameAs(*other));  // names compare with their letter case
    other->ClearColumns();
    other->AddColumn(0, "a");
    EXPECT_TRUE(Source->SameAs(*other));
    other->MapColumns = true;
    EXPECT_FALSE(Source->SameAs(*other));
    Source->SetItemName("c1");
    EXPECT_EQ(Source->GetDescription(), "DataConvertModel class TTestSourceOptions\r\nSource:Collection: c1");
}

}  // namespace
