// The Map Fields dialog over in-memory item options: the grid it shows for a fields map, its
// checks on OK, Select All / None, and the map it hands back.
#include <gtest/gtest.h>

#include <QPushButton>

#include "OptionsTestDoubles.h"
#include "ShellTestEnv.h"
#include "db/dialect/UDateFormatParser.h"
#include "gui/wizard/UFieldsMapGrid.h"
#include "gui/wizard/UMapFieldsDlg.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UJsonSourceOptions.h"

namespace quorlix {
namespace {

// Gives each test a dialog over three source columns and four destination names, two of which
// differ only in letter case, with OK and Cancel pressed from inside the modal run.
class MapFieldsDlg : public test::TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        Source = NewModel<test::TTestSourceOptions>();
        for (const char* n : {"id", "name", "created"}) Source->MetaColumnNames.Add(n);
        for (const char* n : {"ID", "NAME", "CREATED", "id"}) Dest.SourceFieldNames.Add(n);
        Dest.Matcher().Allowed = {"CREATED"};
        Dlg = std::make_unique<TMapFieldsDlg>();
        Dlg->SourceOptions = Source.get();
        Dlg->DestOptions = &Dest;
    }
    void TearDown() override {
        Dlg.reset();
        TShellTest::TearDown();
    }
    TStringGrid& Grid() { return *Dlg->Grid(); }
    // Runs the dialog; step runs on it while it is shown.
    bool Run(const std::function<void(TMapFieldsDlg&)>& step) {
        // step is captured by reference, which holds because Execute below does not return until
        // the dialog closes.
        WhenModal([&](QWidget* w) {
            auto* d = dynamic_cast<TMapFieldsDlg*>(w);
            ASSERT_NE(d, nullptr);
            step(*d);
            // A step that leaves the dialog open is cancelled here, so Execute can return.
            if (d->isVisible()) d->findChild<QPushButton*>("CancelBtn")->click();
        });
        return Dlg->Execute();
    }
    static void Click(TMapFieldsDlg& d, const char* name) { d.findChild<QPushButton*>(name)->click(); }

    std::unique_ptr<test::TTestSourceOptions> Source;
    test::TTestDestOptions Dest;
    std::unique_ptr<TMapFieldsDlg> Dlg;
};

TEST_F(MapFieldsDlg, ShowsTheMapOfTheItem) {
    TDateFormatParser parser;
    Dest.Matcher().DateFormatParser = &parser;
    // Rows are split by | and fields by ;. The first row, -1;id;ID;;-1, shows as 1;id;ID;;1 in
    // columns 1, 2, 3, 4 and 6: -1 is shown as 1, 0 as 0, and the map's last field lands in Is
    // Numeric.
    Dlg->LoadFieldsMap("-1;id;ID;;-1|0;name;;;0|-1;created;CREATED;yyyy-mm-dd;0");
    EXPECT_EQ(Dlg->windowTitle().toStdString(), "Map Fields");
    for (const char* name : {"grdFieldMap", "OKBtn", "CancelBtn", "btnSelectAll", "btnSelectNone", "Bevel1"})
        EXPECT_NE(Dlg->findChild<QObject*>(name), nullptr) << name;
    // One header row plus the three rows of the map.
    ASSERT_EQ(Grid().RowCount(), 4);
    const std::vector<std::string> titles{"Include",     "Source Field", "Destination Field",
                                          "Date Format", "NULLIF",       "Is Numeric"};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Grid().Cells(c + 1, 0), titles[static_cast<size_t>(c)]);
    auto row = [&](int r) {
        std::string s;
        for (int c : {1, 2, 3, 4, 6}) s += Grid().Cells(c, r) + ";";
        return s;
    };
    EXPECT_EQ(row(1), "1;id;ID;;1;");
    EXPECT_EQ(row(2), "0;name;;;0;");
    EXPECT_EQ(row(3), "1;created;CREATED;yyyy-mm-dd;0;");
    EXPECT_FALSE(Grid().isColumnHidden(3));
    EXPECT_TRUE(Grid().isColumnHidden(4));  // NULLIF
    // The destination pick list is Dest.SourceFieldNames as set, with the case-only duplicate
    // kept.
    EXPECT_EQ(Grid().Column(2).PickList, (std::vector<std::string>{"ID", "NAME", "CREATED", "id"}));
    EXPECT_EQ(Grid().Column(3).PickList.front(), "Auto Detect");
}

TEST_F(MapFieldsDlg, WithoutDateFormatsTheColumnIsHidden) {
    Dlg->LoadFieldsMap("-1;id;ID;;0");
    EXPECT_TRUE(Grid().isColumnHidden(3));
}

TEST_F(MapFieldsDlg, OkHandsBackTheEditedMap) {
    Dlg->LoadFieldsMap("-1;id;ID;;0|0;name;;;0|0;created;;;0");
    EXPECT_TRUE(Run([&](TMapFieldsDlg& d) {
        d.Grid()->SetCells(1, 2, "1");
        d.Grid()->SetCells(3, 2, "NAME");
        Click(d, "OKBtn");
    }));
    // Row 2, once ticked, comes back as -1 with destination NAME; the untouched rows come back as
    // loaded.
    EXPECT_EQ(Dlg->FieldsMap, "-1;id;ID;;0|-1;name;NAME;;0|0;created;;;0");
    EXPECT_TRUE(Dlg->Accepted);
    // Cancel makes Execute return false and clears the Accepted flag set by the earlier OK.
    EXPECT_FALSE(Run([&](TMapFieldsDlg& d) { Click(d, "CancelBtn"); }));
    EXPECT_FALSE(Dlg->Accepted);
}

// One refusal on OK: the edit made to the grid, the message expected, and the grid row expected to
// be selected afterwards, where 0 skips that check.
struct TCheckCase {
    const char* Name;
    std::function<void(TStringGrid&)> Edit;
    const char* Message;
    int Row;
};
// Names each instance after its case in gtest output.
void PrintTo(const TCheckCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MapFieldsChecks : public MapFieldsDlg, public ::testing::WithParamInterface<TCheckCase> {};

TEST_P(MapFieldsChecks, RefusesTheMapAndStaysOpen) {
    Dlg->LoadFieldsMap("-1;id;ID;;0|-1;name;NAME;;0|-1;created;CREATED;;0");
    bool stayed = false;
    int row = 0;
    // Run returns false because the refused OK leaves the dialog to be closed by Run's cancel.
    EXPECT_FALSE(Run([&](TMapFieldsDlg& d) {
        GetParam().Edit(*d.Grid());
        Click(d, "OKBtn");
        // Read while the dialog is still shown; after the step, Run cancels it.
        stayed = d.isVisible();
        row = d.Grid()->Row();
    }));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(LastMessage(), GetParam().Message);
    if (GetParam().Row) {
        EXPECT_EQ(row, GetParam().Row);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MapFieldsChecks,
    ::testing::Values(
        TCheckCase{"NoDestination", [](TStringGrid& g) { g.SetCells(3, 2, ""); },
                   "please config Destination field #2", 2},
        TCheckCase{"SelectNone",
                   [](TStringGrid& g) {
                       // Row 0 is the header, so only the data rows are unticked.
                       for (int r = 1; r < g.RowCount(); ++r) g.SetCells(1, r, "0");
                   },
                   "please select fields.", 0},
        TCheckCase{"SameDestination", [](TStringGrid& g) { g.SetCells(3, 3, "ID"); },
                   "Destination field #3 should not same as Destination field #1 please change it.", 3},
        // Names that differ only in letter case are one column on many targets.
        TCheckCase{"SameDestinationInOtherCase", [](TStringGrid& g) { g.SetCells(3, 3, "id"); },
                   "Destination field #3 should not same as Destination field #1 please change it.", 3}),
    [](const auto& info) { return std::string(info.param.Name); });

// Select None then OK is refused. The next Run reopens the same dialog, in which Select All ticks
// the third row, whose destination was loaded empty.
TEST_F(MapFieldsDlg, SelectNoneThenOkAsksForFields) {
    Dlg->LoadFieldsMap("-1;id;ID;;0|-1;name;NAME;;0|0;created;;;0");
    EXPECT_FALSE(Run([&](TMapFieldsDlg& d) {
        Click(d, "btnSelectNone");
        Click(d, "OKBtn");
    }));
    EXPECT_EQ(LastMessage(), "please select fields.");
    // Select All ticks every row; an empty destination is then reported.
    EXPECT_FALSE(Run([&](TMapFieldsDlg& d) {
        Click(d, "btnSelectAll");
        EXPECT_EQ(d.Grid()->Cells(1, 3), "1");
        Click(d, "OKBtn");
    }));
    EXPECT_EQ(LastMessage(), "please config Destination field #3");
}

// A file source's own FileName column is ticked and mapped by its position although the saved
// selection does not hold it; other sources leave such a column out.
TEST_F(MapFieldsDlg, ColumnsMapGridTicksTheFileNameColumnOfFileSources) {
    // FILE is the third destination item, the one a file source's FileName column maps to by
    // position.
    test::TTestDestOptions dest;
    for (const char* n : {"ID", "NAME", "FILE"}) {
        TDestItemInfo info;
        info.Name = n;
        dest.AppendDestItemInfo(info);
    }
    auto rowsOf = [&](TSourceOptions& source) {
        for (const char* n : {"id", "name", "FileName"}) source.MetaColumnNames.Add(n);
        // Only id and name are in the saved selection; FileName is a meta column only.
        source.AddColumn(0, "id");
        source.AddColumn(1, "name");
        TStringGrid grid;
        grid.SetColumns({TGridColumn("Include", TGridColumnKind::CheckBox, false, true, 60),
                         TGridColumn("Source", TGridColumnKind::Text, true, true, 60),
                         TGridColumn("Dest", TGridColumnKind::Text, false, true, 60)});
        // Fills one row per meta column of source; the rows are read back below from cells 1 to 3.
        FillColumnsMapGrid(grid, source, dest, 0, 1, 2, -1, -1);
        std::vector<std::string> rows;
        for (int r = 1; r < grid.RowCount(); ++r)
            rows.push_back(grid.Cells(1, r) + " " + grid.Cells(2, r) + ">" + grid.Cells(3, r));
        return rows;
    };
    auto json = NewModel<TJsonSourceOptions>();
    json->AddFileNameColumn = true;
    // With AddFileNameColumn set, the third row is ticked and takes the third destination, FILE.
    EXPECT_EQ(rowsOf(*json), (std::vector<std::string>{"1 id>id", "1 name>name", "1 FileName>FILE"}));
    auto other = NewModel<test::TTestSourceOptions>();
    // A source of another kind leaves FileName unticked and without a destination.
    EXPECT_EQ(rowsOf(*other), (std::vector<std::string>{"1 id>id", "1 name>name", "0 FileName>"}));
}

}  // namespace
}  // namespace quorlix
