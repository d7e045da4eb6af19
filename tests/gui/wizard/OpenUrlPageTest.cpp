// The "Open Url" page and its proxy dialog, offscreen over a session whose source is a JSON file
// fetched by URL (no transfer kind of the product has one, so the test's factory makes it): the
// proposed local name, the input checks, a download from a local HTTP server with its progress, an
// HTTP error that keeps nothing and refuses Next, and the proxy settings saved and read back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

#include "QxHttpTestServer.h"
#include "QxTestEnv.h"
#include "ShellTestEnv.h"
#include "app/UAppConfig.h"
#include "gui/wizard/UOpenUrlDlg.h"
#include "gui/wizard/UUrlOptionsForm.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "gui/wizard/UWizardWindows.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/ui/UFileNameEdit.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UJsonSourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/run/UFileDownloader.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"

namespace quorlix {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;

const std::string kBody = "{\"id\":1}\n{\"id\":2}\n";

// The product's factory with a JSON file source.
class TJsonSourceFactory : public TQuorlixSessionObjectFactory {
public:
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) override {
        if (sourceType == "Json") return NewModel<TJsonSourceOptions>();
        return TQuorlixSessionObjectFactory::NewSourceOptions(sourceType);
    }
};

test::THttpTestResponse Route(const test::THttpTestRequest& request) {
    test::THttpTestResponse r;
    if (request.Path == "/data.json") {
        r.Body = kBody;
    } else {
        r.Status = 404;
        r.Body = "not here";
    }
    return r;
}

class OpenUrlPage : public test::TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        TDownloadCache::Clear();
        gSessionObjectFactory = &Factory;
        Type = TConvertTypeOptions::CreateByName("JsonToTable");
        Type->SourceStoreType = "Url";
        Session = std::make_unique<TConvertSession>(*Type);
        Page = NewPage();
    }
    void TearDown() override {
        Page.reset();
        Session.reset();
        TDownloadCache::Clear();
        TShellTest::TearDown();
    }
    std::unique_ptr<TOpenUrlDlg> NewPage() {
        auto page = std::make_unique<TOpenUrlDlg>();
        page->FileType = "Json";
        page->Session = Session.get();
        page->OnNext = [this](TWizardDlg&) { ++NextCount; };
        page->InitPage();
        return page;
    }
    TJsonSourceOptions& Source() {
        return dynamic_cast<TJsonSourceOptions&>(*Session->SourceSet().SourceOptions());
    }
    template <class T>
    T* Child(const char* name) {
        T* c = Page->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Click(const char* name) { Child<QPushButton>(name)->click(); }
    void SetUrl(const std::string& url) { Child<QLineEdit>("edtUrl")->setText(QString::fromStdString(url)); }
    std::string SaveTo() { return Page->findChild<TFileNameEdit*>("edtSaveToFileName")->FileName(); }
    std::string Label(const char* name) { return Child<QLabel>(name)->text().toStdString(); }
    bool BarFull() {
        auto* bar = Child<QProgressBar>("pgSaveFile");
        return bar->value() == bar->maximum();
    }

    TJsonSourceFactory Factory;
    TRestoreOnExit<TQuorlixSessionObjectFactory*> KeepFactory{gSessionObjectFactory};
    std::unique_ptr<TConvertTypeOptions> Type;
    std::unique_ptr<TConvertSession> Session;
    std::unique_ptr<TOpenUrlDlg> Page;
    test::THttpTestServer Server{&Route};
    int NextCount = 0;
};

struct TNameCase {
    const char* Url;
    const char* Name;
};
void PrintTo(const TNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

const TNameCase kNameCases[] = {
    {"http://example.invalid/files/report.json", "report"},
    {"http://example.invalid/export?id=5&fmt=json", "id_5_fmt_json"},
    {"http://example.invalid/files/", "a"},
    {"http://example.invalid/a.b.csv", "a.b"},
};

class OpenUrlNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(OpenUrlNames, ProposedNameOfTheUrl) {
    EXPECT_EQ(TOpenUrlDlg::MakeFileNameFromUrl(GetParam().Url), GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(Urls, OpenUrlNames, ::testing::ValuesIn(kNameCases));

// The wizard's URL step makes this page, its file type from the source type.
TEST_F(OpenUrlPage, IsTheWizardsUrlPage) {
    RegisterWizardPageWindows();
    std::unique_ptr<TWizardDlg> page = TWizardPageFactory::NewOpenUrlDlg("Json");
    TWizardPageFactory::Reset();
    auto* url = dynamic_cast<TOpenUrlDlg*>(page.get());
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->FileType, "Json");
    EXPECT_EQ(url->objectName().toStdString(), "OpenUrlDlg");
}

// A typed URL proposes a file in the configuration folder with the file type's extension.
TEST_F(OpenUrlPage, UrlProposesAFileInTheConfigurationFolder) {
    SetUrl("http://example.invalid/files/report.json");
    EXPECT_EQ(SaveTo(), GetAppConfigPath("Quorlix") + "report.json");
    Page->FileType = "Excel";
    EXPECT_EQ(Page->DefaultExt(), "xls");
    Page->FileType = "";
    EXPECT_EQ(Page->DefaultExt(), "");
}

TEST_F(OpenUrlPage, MissingInputsAreAskedForAndNothingIsFetched) {
    Click("btnSaveFile");
    EXPECT_EQ(LastMessage(), "Please enter URL.");
    SetUrl(Server.Url("/data.json"));
    Page->findChild<TFileNameEdit*>("edtSaveToFileName")->SetFileName("  ");
    Click("btnSaveFile");
    EXPECT_EQ(LastMessage(), "Please enter \"Save To\" filename.");
    Click("btnNext");
    EXPECT_EQ(LastMessage(), "Please enter \"Save To\" filename.");
    EXPECT_EQ(Server.RequestCount(), 0u);
    EXPECT_EQ(NextCount, 0);
}

// A download fills the local file and the bar; Next writes the URL and the file into the source.
// The same URL into the same file is not fetched again in this run, and still counts as complete.
TEST_F(OpenUrlPage, DownloadFillsTheSourceFile) {
    const std::string url = Server.Url("/data.json");
    SetUrl(url);
    const std::string file = SaveTo();
    EXPECT_EQ(file, GetAppConfigPath("Quorlix") + "data.json");
    Click("btnSaveFile");
    EXPECT_EQ(ReadWholeFile(file), kBody);
    EXPECT_TRUE(BarFull());
    EXPECT_EQ(Label("lblMessage"), "Download Complete.");
    EXPECT_NE(Label("lblPercent").find("100"), std::string::npos) << Label("lblPercent");
    EXPECT_TRUE(Child<QPushButton>("btnSaveFile")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("btnStopSave")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("btnNext")->isEnabled());
    EXPECT_EQ(Page->Downloader().ProxySettings, &Source().ProxySettings);

    Click("btnNext");
    EXPECT_EQ(NextCount, 1);
    EXPECT_TRUE(Messages().empty()) << LastMessage();
    EXPECT_EQ(Source().SourceUrl, url);
    EXPECT_EQ(Source().GetSourceFile(), file);

    // A new page over the same session shows what it holds, and the cached file passes.
    Page = NewPage();
    Page->RestorePage();
    EXPECT_EQ(Child<QLineEdit>("edtUrl")->text().toStdString(), url);
    EXPECT_EQ(SaveTo(), file);
    Click("btnSaveFile");
    EXPECT_EQ(Server.RequestCount(), 1u);
    Click("btnNext");
    EXPECT_EQ(NextCount, 2);
}

// An HTTP error shows its status, keeps nothing (an older copy stays as it was) and Next refuses.
TEST_F(OpenUrlPage, HttpErrorKeepsNothingAndNextRefuses) {
    SetUrl(Server.Url("/missing.json"));
    const std::string file = SaveTo();
    Click("btnSaveFile");
    EXPECT_EQ(Label("lblMessage"), "Http Code: 404.");
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(FileExists(file + ".part"));
    EXPECT_TRUE(Child<QPushButton>("btnSaveFile")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("btnNext")->isEnabled());
    Click("btnNext");
    EXPECT_EQ(LastMessage(), "File " + file + " not exists.");

    WriteWholeFile(file, "old");
    Click("btnSaveFile");
    EXPECT_EQ(ReadWholeFile(file), "old");
    EXPECT_FALSE(BarFull());
    Click("btnNext");
    EXPECT_EQ(LastMessage(), "Download not complete, please try again.");
    EXPECT_EQ(NextCount, 0);
    EXPECT_TRUE(Source().SourceUrl.empty());
}

// The proxy dialog edits the source's settings; they are saved with the password enciphered and
// read back; unchecking the proxy keeps what was stored; Cancel changes nothing.
TEST_F(OpenUrlPage, ProxyDialogSavesAndReloadsTheSettings) {
    WhenModal([](QWidget* dialog) {
        auto* use = dialog->findChild<QCheckBox*>("chkUseProxy");
        auto* host = dialog->findChild<QLineEdit*>("edtProxyHost");
        ASSERT_TRUE(use && host);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Url Options");
        EXPECT_FALSE(host->isEnabled());
        use->setChecked(true);
        EXPECT_TRUE(host->isEnabled());
        host->setText("proxy.example.invalid");
        dialog->findChild<QLineEdit*>("edtProxyPort")->setText("3128");
        dialog->findChild<QLineEdit*>("edtProxyUser")->setText("me");
        auto* pass = dialog->findChild<QLineEdit*>("edtProxyPass");
        EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
        pass->setText("s3cret-pass");
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    Click("btnUrlOptions");
    const THttpProxySettings& proxy = Source().ProxySettings;
    EXPECT_TRUE(proxy.UseHttpProxy);
    EXPECT_EQ(proxy.HttpProxyHost, "proxy.example.invalid");
    EXPECT_EQ(proxy.HttpProxyPort, "3128");
    EXPECT_EQ(proxy.HttpProxyUsername, "me");
    EXPECT_EQ(proxy.HttpProxyPassword, "s3cret-pass");

    const std::string file = Dir.File("session.ini");
    proxy.SaveToFile(file, "Convert");
    EXPECT_EQ(ReadWholeFile(file).find("s3cret-pass"), std::string::npos);
    EXPECT_TRUE(TIniFile(file).ReadBool("Convert", "HttpProxyPasswordEncrypted", false));
    THttpProxySettings loaded;
    loaded.LoadFromFile(file, "Convert");
    EXPECT_TRUE(loaded.Equals(proxy));

    // Shown again: the stored values; Cancel keeps them.
    WhenModal([](QWidget* dialog) {
        EXPECT_TRUE(dialog->findChild<QCheckBox*>("chkUseProxy")->isChecked());
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edtProxyPass")->text().toStdString(), "s3cret-pass");
        dialog->findChild<QLineEdit*>("edtProxyHost")->setText("other");
        dialog->findChild<QPushButton*>("CancelButton")->click();
    });
    Click("btnUrlOptions");
    EXPECT_EQ(proxy.HttpProxyHost, "proxy.example.invalid");

    // Unchecked: the proxy is off, the rest stays stored.
    WhenModal([](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("chkUseProxy")->setChecked(false);
        EXPECT_FALSE(dialog->findChild<QLineEdit*>("edtProxyHost")->isEnabled());
        dialog->findChild<QLineEdit*>("edtProxyHost")->setText("other");
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    Click("btnUrlOptions");
    EXPECT_FALSE(proxy.UseHttpProxy);
    EXPECT_EQ(proxy.HttpProxyHost, "proxy.example.invalid");
    EXPECT_EQ(proxy.HttpProxyPassword, "s3cret-pass");
}

}  // namespace
}  // namespace quorlix
