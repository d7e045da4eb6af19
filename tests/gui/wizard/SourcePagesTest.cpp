// The MongoDB source pages against the MongoDB test server: their controls, the ten-row previews
// and their labels, the checks on Next, and InitPage/RestorePage/SavePage round trips through a
// saved session file.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "WizardTestEnv.h"
#include "gui/wizard/UFieldsMapGrid.h"
#include "gui/wizard/UMongoSourcePreview.h"
#include "gui/wizard/UOpenMongoCollectionDlg.h"
#include "gui/wizard/UOpenMongoQueryDlg.h"
#include "gui/wizard/USourceMongoCollectionListDlg.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {
namespace {

using test::TWizardTest;

// Looks up each name anywhere below the page and streams the name into the failure message, so a
// missing control is reported by name rather than only as a null pointer.
void ExpectNames(QWidget* page, std::initializer_list<const char*> names) {
    for (const char* name : names) EXPECT_NE(page->findChild<QObject*>(name), nullptr) << name;
}

// Converts a label's QString to std::string so EXPECT_EQ can compare it with plain string
// literals.
std::string Text(QLabel* l) { return l->text().toStdString(); }

// ---- collection page ----------------------------------------------------------------------------

TEST_F(TWizardTest, CollectionPageControlsAndNextWithoutChoice) {
    // InsertNumbered(c, n) puts n documents into collection c; the later checks show fields i,
    // counting from 0, and name.
    InsertNumbered("orders", 3);
    TConvertWizard& w = NewWizard("MongoCollectionToTable");
    auto& page = PageOf<TOpenMongoCollectionDlg>(0);
    ExpectNames(&page, {"WizardTree", "Splitter1", "pnlRight", "pnlBottom", "pnlWork", "btnBack", "btnNext",
                        "btnCancel", "btnHelp", "cbbSourceCollection", "chkComplex", "chkIncludeMongoID",
                        "lblRows", "grdData"});
    // The combo lists the collections in the database, here only orders, yet starts with no text,
    // as the script below checks.
    auto* combo = Child<TPickComboBox>(&page, "cbbSourceCollection");
    EXPECT_EQ(combo->Items(), (std::vector<std::string>{"orders"}));
    // Defaults on a new page: complex values kept as one JSON text per field, and no _id column.
    EXPECT_TRUE(Child<QCheckBox>(&page, "chkComplex")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&page, "chkIncludeMongoID")->isChecked());

    // The callback runs when this page is shown during RunScript below: with no collection chosen
    // the preview is empty, Next must refuse with a message and leave the page open, and Cancel
    // then closes the wizard.
    OnPage<TOpenMongoCollectionDlg>("empty", [&](TOpenMongoCollectionDlg& p) {
        EXPECT_EQ(combo->Text(), "");
        EXPECT_EQ(Text(Child<QLabel>(&p, "lblRows")), "0 rows");
        EXPECT_FALSE(p.HelpButton()->isHidden());
        Click(&p, "btnNext");
        EXPECT_EQ(LastMessage(), "choice or input collection name");
        EXPECT_TRUE(p.isVisible());
        Click(&p, "btnCancel");
    });
    RunScript([&] { w.Start(); });
    EXPECT_TRUE(Errors.empty());
}

// One preview case: how many documents the collection gets and the row label the page must show
// for them.
struct TPreviewCase {
    int Documents;
    const char* Label;
};
// Lets GoogleTest print a failing case by its label instead of its raw bytes.
void PrintTo(const TPreviewCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Label); }

class CollectionPreview : public TWizardTest, public ::testing::WithParamInterface<TPreviewCase> {};

TEST_P(CollectionPreview, LabelCountsTheRows) {
    InsertNumbered("c", GetParam().Documents);
    NewWizard("MongoCollectionToTable");
    auto& page = PageOf<TOpenMongoCollectionDlg>(0);
    // Setting the combo text alone refreshes the preview: the label and grid are read right after
    // with no other step.
    Child<TPickComboBox>(&page, "cbbSourceCollection")->SetText("c");
    EXPECT_EQ(Text(Child<QLabel>(&page, "lblRows")), GetParam().Label);
    auto* grid = Child<TStringGrid>(&page, "grdData");
    // One header row plus at most ten document rows: 3 documents give 4 rows, 57 give 11.
    EXPECT_EQ(grid->RowCount(), std::min(GetParam().Documents, 10) + 1);
    // Column 0 holds row numbers from 1; without _id the fields start at column 1 with i, then
    // name, and the first row's name is n0.
    EXPECT_EQ(grid->Cells(1, 0), "i");
    EXPECT_EQ(grid->Cells(2, 0), "name");
    EXPECT_EQ(grid->Cells(0, 1), "1");
    EXPECT_EQ(grid->Cells(2, 1), "n0");
    EXPECT_TRUE(Errors.empty());
}

// Ten documents already give the First 10 form, the same as 57, while three give the plain count.
INSTANTIATE_TEST_SUITE_P(Counts, CollectionPreview,
                         ::testing::Values(TPreviewCase{3, "3 rows"},
                                           TPreviewCase{10, "First 10 rows, Total 10 rows"},
                                           TPreviewCase{57, "First 10 rows, Total 57 rows"}));

// From these cases: a first argument of 1 with total 0 gives the plain count, 11 gives the First
// 10 form, a negative total drops the Total part even when the third argument is true, and true
// otherwise adds (estimated).
TEST(PreviewLabel, UnknownAndEstimatedCounts) {
    EXPECT_EQ(PreviewRowsText(1, 0, false), "0 rows");
    EXPECT_EQ(PreviewRowsText(11, -1, true), "First 10 rows");
    EXPECT_EQ(PreviewRowsText(11, 1234, false), "First 10 rows, Total 1234 rows");
    EXPECT_EQ(PreviewRowsText(11, 1234, true), "First 10 rows, Total 1234 (estimated) rows");
    // ShortenCellText keeps up to 60 characters whole; at 61 it keeps the first 60 and appends "
    // ... ".
    EXPECT_EQ(ShortenCellText(std::string(60, 'x')), std::string(60, 'x'));
    EXPECT_EQ(ShortenCellText(std::string(61, 'x')), std::string(60, 'x') + " ... ");
    // Everything past the 60th character goes, the extra bytes at the end included, so the result
    // matches the pure 61-character case.
    EXPECT_EQ(ShortenCellText(std::string(61, 'x') + "\xC3\xA9"), std::string(60, 'x') + " ... ");
}

TEST_F(TWizardTest, CollectionNamesGoIntoTheCommandAsJsonStrings) {
    // A name that would add a member if it were pasted into the command text.
    const std::string name = R"(c", "filter": {"i": 0}, "x": ")";
    // Four documents under the odd name and one under c: a name pasted into the command would read
    // c through its filter and count one row, so 4 rows shows the whole name was sent as one
    // string.
    InsertNumbered(name, 4);
    InsertNumbered("c", 1);
    NewWizard("MongoCollectionToTable");
    auto& page = PageOf<TOpenMongoCollectionDlg>(0);
    Child<TPickComboBox>(&page, "cbbSourceCollection")->SetText(name);
    EXPECT_EQ(Text(Child<QLabel>(&page, "lblRows")), "4 rows");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TWizardTest, CollectionPageShortensLongValuesAndFollowsItsCheckBoxes) {
    // One document: s is 61 characters, one past the cut, and sub is a nested object.
    Insert("long", R"([{"s": ")" + std::string(61, 'a') + R"(", "sub": {"k": 1}}])");
    NewWizard("MongoCollectionToTable");
    auto& page = PageOf<TOpenMongoCollectionDlg>(0);
    Child<TPickComboBox>(&page, "cbbSourceCollection")->SetText("long");
    auto* grid = Child<TStringGrid>(&page, "grdData");
    // Cells column 1 is s here, since _id is off; the 61 a's show as 60 plus " ... ".
    EXPECT_EQ(grid->Cells(1, 1), std::string(60, 'a') + " ... ");
    EXPECT_EQ(grid->ColumnCount(), 2);  // s and sub as one JSON text
    // Ticking the box rebuilds the grid at once with _id as the first field column, pushing s and
    // sub right.
    Child<QCheckBox>(&page, "chkIncludeMongoID")->setChecked(true);
    EXPECT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(grid->Cells(1, 0), "_id");
    // Clearing complex splits sub into its own fields, so k takes column 3 after _id and s.
    Child<QCheckBox>(&page, "chkComplex")->setChecked(false);
    EXPECT_EQ(grid->Cells(3, 0), "k");  // nested fields as their own columns
}

TEST_F(TWizardTest, CollectionPreviewShowsShortValuesWholeAndKeepsTheTooltipOfACutOne) {
    const std::string wide(60, 'W');
    Insert("sizes", R"([{"a": 70.57, "b": "x", "w": ")" + wide + R"("}])");
    NewWizard("MongoCollectionToTable");
    auto& page = PageOf<TOpenMongoCollectionDlg>(0);
    Child<TPickComboBox>(&page, "cbbSourceCollection")->SetText("sizes");
    auto* grid = Child<TStringGrid>(&page, "grdData");
    // Cells columns count from 1 while columnWidth counts Qt columns from 0, so Cells column 1 is
    // columnWidth(0); the streamed widths help when a short value was cut.
    ASSERT_EQ(grid->Cells(1, 0), "a");
    EXPECT_EQ(grid->Cells(1, 1), "70.57");
    // A value that fits its column gets no tooltip; 70.57 also shows as typed.
    EXPECT_EQ(grid->CellToolTip(1, 1), "") << "cut to " << grid->columnWidth(0) << " pixels";
    EXPECT_EQ(grid->CellToolTip(2, 1), "") << "cut to " << grid->columnWidth(1) << " pixels";
    // A value wider than the widest column is cut there and shows whole as its tooltip.
    ASSERT_GT(grid->NaturalColumnWidth(3), 500);
    // Sixty characters pass ShortenCellText whole, so only the pixel width cuts w: its column, Qt
    // index 2, is held at 500 though the text needs more.
    EXPECT_EQ(grid->columnWidth(2), 500);
    EXPECT_EQ(grid->CellToolTip(3, 1), wide);
    EXPECT_TRUE(Errors.empty());
}

// Saves the collection page into a session file and restores it in a freshly built wizard.
TEST_F(TWizardTest, CollectionPageRoundTripThroughASessionFile) {
    InsertNumbered("orders", 3);
    InsertNumbered("items", 12);
    NewWizard("MongoCollectionToTable");
    {
        // Scoped so this reference to the first wizard's page is not used once NewWizard builds
        // the second.
        auto& page = PageOf<TOpenMongoCollectionDlg>(0);
        // InitPage comes before the controls are set, as in the wizard, and SavePage then copies
        // them into SourceOptions.
        page.InitPage();
        Child<TPickComboBox>(&page, "cbbSourceCollection")->SetText("items");
        Child<QCheckBox>(&page, "chkComplex")->setChecked(false);
        Child<QCheckBox>(&page, "chkIncludeMongoID")->setChecked(true);
        page.SavePage();
        EXPECT_EQ(page.SourceOptions->SourceCollection, "items");
        // With _id on and complex off the field list is _id, i, name; SampleRows keeps the ten
        // previewed documents of the twelve.
        EXPECT_EQ(page.SourceOptions->MetaColumnNames.CommaText(), "_id,i,name");
        EXPECT_EQ(page.SourceOptions->SampleRows.size(), 10u);
    }
    const std::string file = File("s.uld");
    Wizard->Session->SaveToFile(file);

    NewWizard("MongoCollectionToTable");
    Wizard->Session->LoadFromFile(file);
    auto& page = PageOf<TOpenMongoCollectionDlg>(0);
    // RestorePage fills the controls from the loaded session and reruns the preview: twelve
    // documents give First 10, Total 12, with _id leading.
    page.RestorePage();
    EXPECT_EQ(Child<TPickComboBox>(&page, "cbbSourceCollection")->Text(), "items");
    EXPECT_FALSE(Child<QCheckBox>(&page, "chkComplex")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&page, "chkIncludeMongoID")->isChecked());
    EXPECT_EQ(Text(Child<QLabel>(&page, "lblRows")), "First 10 rows, Total 12 rows");
    EXPECT_EQ(Child<TStringGrid>(&page, "grdData")->Cells(1, 0), "_id");
    EXPECT_TRUE(Errors.empty());
}

// ---- query page ---------------------------------------------------------------------------------

TEST_F(TWizardTest, QueryPageChecksAndPreviews) {
    // Sixty documents, i from 0 to 59, so each filter below has a known match count.
    InsertNumbered("q", 60);
    TConvertWizard& w = NewWizard("MongoQueryToTable");
    auto& page = PageOf<TOpenMongoQueryDlg>(0);
    ExpectNames(&page, {"edtQuery", "btnShowData", "chkComplex", "chkIncludeMongoID", "lblRows", "grdData",
                        "btnNext", "btnBack", "btnCancel", "btnHelp"});
    // Counts the calls of OnNext, replaced here so a Next that gets through the checks can be told
    // apart from one that is refused.
    int nexts = 0;
    OnPage<TOpenMongoQueryDlg>("checks", [&](TOpenMongoQueryDlg& p) {
        p.OnNext = [&](TWizardDlg&) { ++nexts; };
        // An empty editor is refused with a message before anything else.
        Click(&p, "btnNext");
        EXPECT_EQ(LastMessage(), "please input query");
        // Blanks preview nothing but pass the check (only an empty text is refused).
        p.SetQueryText("   ");
        Click(&p, "btnShowData");
        EXPECT_EQ(Text(Child<QLabel>(&p, "lblRows")), "0 rows");
        // Blanks pass the check, so no message is added; the save that follows fails, which is the
        // one error counted at the end.
        const size_t before = Messages().size();
        Click(&p, "btnNext");
        EXPECT_EQ(Messages().size(), before);
        // A filter whose rows do not fit in the first page leaves the count unknown.
        p.SetQueryText("{\"find\": \"q\", \"filter\": {\"i\": {\"$gte\": 5}}}");
        // i at least 5 matches 55 documents; the first grid row is i = 5 and the label gives no
        // total.
        Click(&p, "btnShowData");
        EXPECT_EQ(Text(Child<QLabel>(&p, "lblRows")), "First 10 rows");
        EXPECT_EQ(Child<TStringGrid>(&p, "grdData")->Cells(1, 1), "5");
        p.SetQueryText("{\"find\": \"q\", \"filter\": {\"i\": {\"$gte\": 30}}}");
        // i at least 30 matches 30 documents, more than ten, and here the label does carry the
        // total.
        Click(&p, "btnShowData");
        EXPECT_EQ(Text(Child<QLabel>(&p, "lblRows")), "First 10 rows, Total 30 rows");
        p.SetQueryText("{\"find\": \"q\", \"filter\": {\"i\": {\"$gte\": 57}}}");
        Click(&p, "btnShowData");
        // i at least 57 matches only 57, 58 and 59, fewer than ten, so the plain count is shown.
        EXPECT_EQ(Text(Child<QLabel>(&p, "lblRows")), "3 rows");
        Click(&p, "btnCancel");
    });
    RunScript([&] { w.Start(); });
    // "   " is no command: saving it failed and kept the page.
    EXPECT_EQ(nexts, 0);
    EXPECT_EQ(Errors.size(), 1u);
}

// A query text that is not complete JSON cannot be saved on Next.
TEST_F(TWizardTest, QueryPageThatCannotSaveStaysWithNavigationOn) {
    TConvertWizard& w = NewWizard("MongoQueryToTable");
    OnPage<TOpenMongoQueryDlg>("bad text", [&](TOpenMongoQueryDlg& p) {
        p.SetQueryText("{\"find\": ");
        Click(&p, "btnNext");
        // The failed save is recorded as one error and the page is left usable: still shown, Next
        // still enabled, and the busy cursor back at depth 0.
        EXPECT_EQ(Errors.size(), 1u);
        EXPECT_TRUE(p.isVisible());
        EXPECT_TRUE(p.NextButton()->isEnabled());
        EXPECT_EQ(BusyCursorDepth(), 0);
        // Closing the page ends the wizard so RunScript can return.
        p.close();
    });
    RunScript([&] { w.Start(); });
}

// Writes by hand a session whose query is a delete command, then restores the query page from it.
TEST_F(TWizardTest, RestoredQueryThatWritesIsRefusedAndNeverSent) {
    InsertNumbered("w", 3);
    const std::string file = File("w.ulq");
    {
        TIniFile ini(file);
        ini.WriteString("Convert", "ConvertType", "MongoQueryToTable");
        ini.WriteString("Convert", "Query", R"({"delete": "w", "deletes": [{"q": {}, "limit": 0}]})");
    }
    NewWizard("MongoQueryToTable");
    try {
        // LoadFromFile may throw on this command; the test goes on either way to check the page
        // itself.
        Wizard->Session->LoadFromFile(file);
    } catch (const std::exception&) {
        // the source's own refresh refuses the command as well
    }
    auto& page = PageOf<TOpenMongoQueryDlg>(0);
    // RestorePage refuses the command with a message naming it, keeps the text in the editor, and
    // records no error.
    page.RestorePage();
    EXPECT_NE(LastMessage().find("The MongoDB command \"delete\" is not one that only reads"),
              std::string::npos)
        << LastMessage();
    EXPECT_EQ(page.QueryText(), R"({"delete": "w", "deletes": [{"q": {}, "limit": 0}]})");
    // Still three documents after the restore and again after Show Data, so the command was never
    // run.
    EXPECT_EQ(Count("w"), 3);
    EXPECT_TRUE(Errors.empty());
    Click(&page, "btnShowData");
    EXPECT_EQ(Count("w"), 3);
}

TEST_F(TWizardTest, QueryPageRoundTripKeepsLinesAndFlags) {
    InsertNumbered("q", 4);
    NewWizard("MongoQueryToTable");
    // The CR LF inside the text must come back byte for byte through the file.
    const std::string query = "{\"find\": \"q\",\r\n \"filter\": {}}";
    {
        auto& page = PageOf<TOpenMongoQueryDlg>(0);
        page.InitPage();
        page.SetQueryText(query);
        Child<QCheckBox>(&page, "chkIncludeMongoID")->setChecked(true);
        page.SavePage();
        // SavePage takes the item name from the find member of the command.
        EXPECT_EQ(page.SourceOptions->ItemName, "q");
    }
    const std::string file = File("q.ulq");
    Wizard->Session->SaveToFile(file);
    NewWizard("MongoQueryToTable");
    Wizard->Session->LoadFromFile(file);
    auto& page = PageOf<TOpenMongoQueryDlg>(0);
    page.RestorePage();
    EXPECT_EQ(page.QueryText(), query);
    EXPECT_TRUE(Child<QCheckBox>(&page, "chkIncludeMongoID")->isChecked());
    // Complex was never changed, so it comes back checked; the preview is rerun on restore and
    // counts the four documents.
    EXPECT_TRUE(Child<QCheckBox>(&page, "chkComplex")->isChecked());
    EXPECT_EQ(Text(Child<QLabel>(&page, "lblRows")), "4 rows");
}

// ---- collection set page ------------------------------------------------------------------------

TEST_F(TWizardTest, CollectionListSavesTheTicksAndWhetherAllAreTaken) {
    for (const char* c : {"e", "a", "d", "b", "c"}) InsertNumbered(c, 1);
    NewWizard("MongoCollectionSetToTable");
    auto& page = PageOf<TSourceMongoCollectionListDlg>(0);
    ExpectNames(&page,
                {"grdCollectionList", "btnSelectAll", "btnSelectNone", "chkComplex", "chkIncludeMongoID"});
    // The list is the first step of this kind, so Back is hidden.
    EXPECT_TRUE(page.BackButton()->isHidden());
    auto* grid = Child<TStringGrid>(&page, "grdCollectionList");
    // Header plus five collections sorted by name; column 1 is the tick, column 2 the name, and
    // all start ticked.
    ASSERT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Cells(2, 1), "a");
    EXPECT_EQ(grid->Cells(1, 5), "1");
    page.InitPage();
    // Saving with every row ticked sets IncludeAllSourceCollections.
    page.SavePage();
    EXPECT_TRUE(page.ChoiceOptions->IncludeAllSourceCollections);
    // Unticks row 2, b, so the saved list is the four others and the flag goes false.
    grid->SetCells(1, 2, "0");
    Child<QCheckBox>(&page, "chkIncludeMongoID")->setChecked(true);
    page.SavePage();
    EXPECT_FALSE(page.ChoiceOptions->IncludeAllSourceCollections);
    EXPECT_EQ(page.ChoiceOptions->GetItems().CommaText(), "a,c,d,e");
    // SourceCollection is the first ticked collection, and its field list, with _id now on, is
    // _id, i, name.
    EXPECT_EQ(page.SourceOptions->SourceCollection, "a");
    EXPECT_TRUE(page.SourceOptions->IncludeMongoID);
    EXPECT_EQ(page.SourceOptions->MetaColumnNames.CommaText(), "_id,i,name");

    int nexts = 0;
    page.OnNext = [&](TWizardDlg&) { ++nexts; };
    // With nothing ticked Next refuses with a message; after Select All it goes through once and
    // the flag is set again.
    Click(&page, "btnSelectNone");
    Click(&page, "btnNext");
    EXPECT_EQ(LastMessage(), "please select collections");
    Click(&page, "btnSelectAll");
    Click(&page, "btnNext");
    EXPECT_EQ(nexts, 1);
    EXPECT_TRUE(page.ChoiceOptions->IncludeAllSourceCollections);
}

// GoneCollectionsText trims the database name, gives nothing for an empty list, and switches to
// plural wording with a comma-separated list for two or more names.
TEST(GoneCollections, TheMessageNamesOneOrSeveral) {
    struct TCase {
        std::vector<std::string> Gone;
        std::string Text;
    };
    const TCase cases[] = {
        {{}, ""},
        {{"people"},
         "The collection \"people\" chosen in the session does not exist in the MongoDB database \"db\" "
         "(renamed or dropped since): it is left out. Tick the collections to copy under the names they have "
         "now."},
        {{"people", "Orders"},
         "The collections \"people\", \"Orders\" chosen in the session do not exist in the MongoDB database "
         "\"db\" (renamed or dropped since): they are left out. Tick the collections to copy under the names "
         "they have now."},
    };
    for (const TCase& c : cases) EXPECT_EQ(GoneCollectionsText(c.Gone, " db "), c.Text);
}

// The session names c, gone and A against a database holding a, b and c.
TEST_F(TWizardTest, CollectionListRestoredDropsCollectionsThatAreGone) {
    for (const char* c : {"a", "b", "c"}) InsertNumbered(c, 1);
    const std::string file = File("set.uls");
    {
        TIniFile ini(file);
        ini.WriteString("Convert", "ConvertType", "MongoCollectionSetToTable");
        ini.WriteString("Convert", "SelectedItems", "c,gone,A");
        ini.WriteString("Convert", "IncludeMongoID", "1");
        ini.WriteString("Convert", "UseComplexData", "0");
    }
    NewWizard("MongoCollectionSetToTable");
    Wizard->Session->LoadFromFile(file);
    auto& page = PageOf<TSourceMongoCollectionListDlg>(0);
    page.RestorePage();
    auto* grid = Child<TStringGrid>(&page, "grdCollectionList");
    // Header plus the three existing collections; gone adds no row.
    ASSERT_EQ(grid->RowCount(), 4);
    // Ticks read 1, 0, 1 for a, b, c: A in the file ticks a, so names match without regard to
    // case.
    EXPECT_EQ(grid->Cells(1, 1) + grid->Cells(1, 2) + grid->Cells(1, 3), "101");
    // Only gone is reported, under the real database name.
    EXPECT_EQ(LastMessage(),
              "The collection \"gone\" chosen in the session does not exist in the MongoDB database \"" +
                  Db->Name +
                  "\" (renamed or dropped since): it is left out. Tick the collections to copy "
                  "under the names they have now.");
    EXPECT_TRUE(Child<QCheckBox>(&page, "chkIncludeMongoID")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&page, "chkComplex")->isChecked());
    // Saving keeps just the ticked existing names, and with b unticked the all-collections flag is
    // false.
    page.SavePage();
    EXPECT_EQ(page.ChoiceOptions->GetItems().CommaText(), "a,c");
    EXPECT_FALSE(page.ChoiceOptions->IncludeAllSourceCollections);
}

}  // namespace
}  // namespace quorlix
