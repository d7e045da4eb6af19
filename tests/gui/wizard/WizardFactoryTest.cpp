// The wizards of the four kinds: their pages and step titles, the page creators and their errors,
// the stand-in pages of the steps built later, and the destination type a loaded file keeps.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "WizardTestEnv.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "gui/wizard/UWizardTree.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/run/UFileDownloader.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {
namespace {

using test::TWizardTest;

// One wizard kind: its convert type, the step titles shown in the tree, and the class name
// expected for each page in order.
struct TKindCase {
    const char* ConvertType;
    std::vector<std::string> Titles;
    std::vector<std::string> Pages;
};
// Names a failing case by its convert type in GoogleTest output.
void PrintTo(const TKindCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.ConvertType); }

class WizardKinds : public TWizardTest, public ::testing::WithParamInterface<TKindCase> {};

// Every page must list all step titles, select its own index in the tree, take its own step title,
// share the wizard's session and be application modal.
TEST_P(WizardKinds, PagesAndStepTitles) {
    const TKindCase& c = GetParam();
    TConvertWizard& w = NewWizard(c.ConvertType);
    EXPECT_EQ(w.StepTitles, c.Titles);
    ASSERT_EQ(w.Pages.size(), c.Pages.size());
    for (size_t i = 0; i < w.Pages.size(); ++i) {
        TWizardDlg& page = *w.Pages[i];
        EXPECT_EQ(page.ClassName(), c.Pages[i]) << i;
        EXPECT_EQ(page.WizardTree->Items(), c.Titles);
        EXPECT_EQ(page.WizardTree->ItemIndex(), static_cast<int>(i));
        EXPECT_EQ(page.windowTitle().toStdString(), c.Titles[i]);
        EXPECT_EQ(page.Session, w.Session.get());
        EXPECT_EQ(page.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(page.BackButton()->text().toStdString(), "Back") << i;
        EXPECT_EQ(page.NextButton()->text().toStdString(), "Next") << i;
    }
    // The first page of every kind has no Back.
    EXPECT_TRUE(w.Pages[0]->BackButton()->isHidden());
    // Page 1 follows another page, so its Back shows.
    EXPECT_FALSE(w.Pages[1]->BackButton()->isHidden());
    // While a wizard lives the global points at the test's Options; destroying the wizard clears
    // it to null.
    EXPECT_EQ(gCurrentConvertTypeOptions, Options.get());
    Wizard.reset();
    EXPECT_EQ(gCurrentConvertTypeOptions, nullptr);
}

// The last argument makes each test's name end with its convert type.
INSTANTIATE_TEST_SUITE_P(
    All, WizardKinds,
    ::testing::Values(
        TKindCase{"MongoCollectionToTable",
                  {"Open Source", "Set Target", "Summary", "Convert Data"},
                  {"TOpenMongoCollectionDlg", "TSetTableDlg", "TUnavailablePage", "TUnavailablePage"}},
        TKindCase{"MongoQueryToTable",
                  {"Open Source", "Set Target", "Summary", "Convert Data"},
                  {"TOpenMongoQueryDlg", "TSetTableDlg", "TUnavailablePage", "TUnavailablePage"}},
        TKindCase{"MongoCollectionSetToTable",
                  {"Open Source Set", "Set Target", "Summary", "Convert Data"},
                  {"TSourceMongoCollectionListDlg", "TSetTableDlg", "TUnavailablePage", "TUnavailablePage"}},
        TKindCase{"MongoCollectionSetToTableSet",
                  {"Open Source Set", "Set Target Set", "Map Items", "Summary", "Convert Data"},
                  {"TSourceMongoCollectionListDlg", "TUnavailablePage", "TUnavailablePage",
                   "TUnavailablePage", "TUnavailablePage"}}),
    [](const auto& info) { return std::string(info.param.ConvertType); });

// Runs the step and returns the message of any std::exception it throws, or an empty string when
// nothing is thrown, so the expected text can be compared directly.
std::string CreatorError(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(TWizardTest, CreatorsNameTheValueTheyDoNotKnow) {
    // JsonToFileSet has no page for the open-source, source-set or set-target steps, so each
    // creator throws naming its own function and the type text.
    auto json = TConvertTypeOptions::CreateByName("JsonToFileSet");
    EXPECT_EQ(CreatorError([&] { TWizardPageFactory::NewOpenSourceDlg(*json); }),
              "TQuorlixSessionObjectFactory.NewOpenSourceDlg Error: " + json->GetTypeText());
    EXPECT_EQ(CreatorError([&] { TWizardPageFactory::NewSourceSetDlg(*json); }),
              "TQuorlixSessionObjectFactory.NewSourceSetDlg Error: " + json->GetTypeText());
    EXPECT_EQ(CreatorError([&] { TWizardPageFactory::NewSetTargetDlg(*json); }),
              "TQuorlixSessionObjectFactory.NewSetTargetDlg Error: " + json->GetTypeText());
    auto table = TConvertTypeOptions::CreateByName("MongoCollectionToTable");
    // The dest-set creator refuses a single-table kind such as MongoCollectionToTable.
    EXPECT_EQ(CreatorError([&] { TWizardPageFactory::NewDestSetDlg(*table); }),
              "TQuorlixSessionObjectFactory.NewDestSetDlg Error: " + table->GetTypeText());
    // The data viewer creator is keyed by destination type: FileSet is refused, TableSet gets a
    // viewer.
    EXPECT_EQ(CreatorError([&] { TWizardPageFactory::NewDestDataViewer("FileSet"); }),
              "TQuorlixSessionObjectFactory.NewDestDataViewerError DestType: FileSet");
    EXPECT_NE(TWizardPageFactory::NewDestDataViewer("TableSet"), nullptr);
}

// Registers two creators that record each call, then asks the factory for pages of two kinds.
TEST_F(TWizardTest, LaterPagesComeFromTheirRegisteredCreators) {
    std::vector<std::string> made;
    TWizardPageFactory::Creators.PreviewSummaryDlg = [&] {
        made.push_back("preview summary");
        return std::make_unique<TUnavailablePage>("A registered page");
    };
    TWizardPageFactory::Creators.OutputAllDlg = [&] {
        made.push_back("output all");
        return std::make_unique<TUnavailablePage>("Another registered page");
    };
    auto set = TConvertTypeOptions::CreateByName("MongoCollectionSetToTable");
    auto page = TWizardPageFactory::NewSummaryDlg(*set);
    auto out = TWizardPageFactory::NewOutputDlg(*set);
    auto tables = TConvertTypeOptions::CreateByName("MongoCollectionSetToTableSet");
    // For the set-to-table-set kind no registered creator is called, as made shows, and the page
    // carries the not-available text.
    auto simple = TWizardPageFactory::NewSummaryDlg(*tables);
    // Reset runs before the checks so the creators, which capture the local made, do not outlive
    // this test.
    TWizardPageFactory::Reset();
    EXPECT_EQ(made, (std::vector<std::string>{"preview summary", "output all"}));
    EXPECT_EQ(Child<QLabel>(simple.get(), "lblNotAvailable")->text().toStdString(),
              "The summary page is not available in this version of Quorlix yet.");
}

// A file naming the destination type Other is loaded into a table wizard.
TEST_F(TWizardTest, LoadedFileKeepsTheWizardsDestinationType) {
    InsertNumbered("orders", 2);
    const std::string file = File("other.uld");
    {
        TIniFile ini(file);
        ini.WriteString("Convert", "ConvertType", "MongoCollectionToTable");
        ini.WriteString("Convert", "SourceType", "MongoCollection");
        ini.WriteString("Convert", "DestType", "Other");
        ini.WriteString("Convert", "SourceCollection", "orders");
    }
    TConvertWizard& w = NewWizard("MongoCollectionToTable");
    std::string destType;
    // Records the destination type as soon as the first page shows, then closes it to end the
    // wizard.
    OnPage<TWizardDlg>("first page", [&](TWizardDlg& page) {
        destType = w.Session->ConvertTypeOptions().DestType;
        page.close();
    });
    RunScript([&] { w.LoadSession(file); });
    // The loaded file did not replace the wizard's own destination type Table, and Loaded is set.
    EXPECT_EQ(destType, "Table");
    EXPECT_TRUE(w.Loaded);
}

TEST_F(TWizardTest, UnreadableSessionShowsNoPage) {
    TConvertWizard& w = NewWizard("MongoQueryToTable");
    const std::string file = File("bad.ulq");
    // The query value is not JSON, so loading must fail.
    test::WriteWholeFile(file, "[Convert]\r\nQuery={not json\r\n");
    // Files fetched for an earlier set-up are fetched again: the cache is forgotten first.
    const std::string fetched = File("fetched.json");
    test::WriteWholeFile(fetched, "[]");
    // Enters a cached download so the test can see whether LoadSession clears the cache.
    TDownloadCache::Add("http://127.0.0.1:9/a.json", fetched);
    // LoadSession throws, shows no page, and has already forgotten the cached file.
    EXPECT_THROW(w.LoadSession(file), Exception);
    EXPECT_TRUE(VisiblePages().empty());
    EXPECT_FALSE(TDownloadCache::Has("http://127.0.0.1:9/a.json", fetched));
}

}  // namespace
}  // namespace quorlix
