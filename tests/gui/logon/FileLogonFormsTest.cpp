// The logon forms of the file kinds and ODBC offscreen, and the connect flow they share with every
// form: status texts per use mode, recent logons, saved passwords, help, errors.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "LogonTestEnv.h"
#include "app/UAppConfig.h"
#include "app/UProductInfo.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UDBLogonOption.h"
#include "gui/logon/UAccessLogonForm.h"
#include "gui/logon/UDBFLogonForm.h"
#include "gui/logon/ULogonFormParts.h"
#include "gui/logon/ULogonWindows.h"
#include "gui/logon/UODBCLogonForm.h"
#include "gui/logon/USqliteLogonForm.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/ui/UFileNameEdit.h"

namespace quorlix::test {

namespace {

class FileLogonForms : public TLogonTest {};

// The saved-logon files of a store name in the configuration folder.
std::vector<std::string> SavedLogons(const TTempConfigHome& home, const std::string& storeName) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(home.ConfigPath()))
        if (e.path().filename().string().rfind(storeName + "_", 0) == 0) files.push_back(e.path().string());
    return files;
}

std::vector<std::string> ComboItems(QComboBox* c) {
    std::vector<std::string> r;
    for (int i = 0; i < c->count(); ++i) r.push_back(c->itemText(i).toStdString());
    return r;
}

}  // namespace

// ---- the shared connect flow --------------------------------------------------------------------

TEST_F(FileLogonForms, SqliteTargetCreatesItsFileAndKeepsTheLogon) {
    auto& form = TargetFormAs<TSqliteLogonForm>("SQLite");
    EXPECT_EQ(Status(form), "Not Connected.");
    EXPECT_EQ(form.btnConnect->text(), "Connect");
    const std::string file = Dir.File("new target.db");
    Type(form.edtSqliteFile->Edit(), file);
    ClickConnect(form);
    EXPECT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Status(form), "Connected.");
    EXPECT_EQ(form.lblConnect->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    TUniConnection& c = *form.Connection();
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.Database, file);
    // The file was made by the create step only; the connection no longer creates files.
    EXPECT_EQ(c.SpecificOptions.Values("ForceCreateDatabase"), "False");

    // The logon is saved in a file of its own.
    ASSERT_EQ(SavedLogons(Home, "Sqlite").size(), 1u);
    TIniFile saved(SavedLogons(Home, "Sqlite")[0]);
    EXPECT_EQ(saved.ReadString("Sqlite", "Database", ""), file);
    EXPECT_EQ(saved.ReadString("Sqlite", "DBType", ""), "SQLite");
}

TEST_F(FileLogonForms, RecentDatabasesListNewestFirstAndLoadTheChosenOne) {
    const std::string first = Dir.File("first.db"), second = Dir.File("second.db");
    {
        auto& form = TargetFormAs<TSqliteLogonForm>("SQLite");
        Type(form.edtSqliteFile->Edit(), first);
        ClickConnect(form);
        Type(form.edtSqliteFile->Edit(), second);
        form.Credentials.UnicodeBox->setChecked(false);
        ClickConnect(form);
        ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
        EXPECT_EQ(form.Connection()->Database, second);  // the second click logged on anew
    }
    // The next use of the form (its connection set again) shows the list and the newest logon.
    auto& form = TargetFormAs<TSqliteLogonForm>("SQLite");
    auto* recent = Find<QComboBox>(&form, "cbbRecentDatabases");
    ASSERT_EQ(ComboItems(recent), (std::vector<std::string>{second, first}));
    EXPECT_EQ(form.edtSqliteFile->FileName(), second);
    EXPECT_FALSE(form.Credentials.UnicodeBox->isChecked());
    // Choosing an entry loads its logon.
    recent->setCurrentIndex(1);
    emit recent->activated(1);
    Settle();
    EXPECT_EQ(form.edtSqliteFile->FileName(), first);
    EXPECT_TRUE(form.Credentials.UnicodeBox->isChecked());
}

TEST_F(FileLogonForms, UseModesSetButtonsAndStatusTexts) {
    auto& form = TargetFormAs<TSqliteLogonForm>("SQLite");
    form.SetFormUseMode(TFormUseMode::fumConfig);
    EXPECT_EQ(form.btnConnect->text(), "Test Connection");
    EXPECT_EQ(Status(form), "");
    Type(form.edtSqliteFile->Edit(), Dir.File("config.db"));
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Successful!");

    form.SetFormUseMode(TFormUseMode::fumSwitchLogon);
    EXPECT_FALSE(form.btnConnect->isVisible());
    EXPECT_FALSE(form.btnHelp->isVisible());
    EXPECT_FALSE(form.lblConnect->isVisible());
    EXPECT_EQ(form.btnConnect->text(), "Connect");

    // A form of its own closes once connected.
    form.SetFormUseMode(TFormUseMode::fumSingleLogon);
    EXPECT_EQ(form.windowTitle().toStdString(), "Logon - Quorlix");
    EXPECT_TRUE(form.btnConnect->isVisible());
    form.setParent(nullptr);
    form.show();
    ClickConnect(form);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FileLogonForms, AFormWithoutTheCommonControlsCannotBeUsed) {
    struct TBare : TDBLogonForm {
        void InitControls() override {}
        bool Validate() override { return true; }
        TKeyControls KeyControls() const override { return {}; }
        void LoadFromOption(TDBLogonOption&) override {}
        void SaveToOption(TDBLogonOption&) override {}
    } bare;
    bare.setObjectName("BareForm");
    try {
        bare.SetFormUseMode(TFormUseMode::fumMultiLogon);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Can not find 'lblConnect' in 'BareForm'");
    }
}

TEST_F(FileLogonForms, FailedConnectShowsCannotConnectAndHandsOnTheMessageWithTheHint) {
    // Not the destination: a missing file is not created, and the connect fails.
    TDBGlobalStore::DestDBObjectFactory->SetDBType("Access");
    auto* proxy = TDBGlobalStore::DestDBObjectFactory;
    auto* logon = proxy->FindFactory("SQLite")->GetDBLogon();
    auto* form = dynamic_cast<TSqliteLogonForm*>(logon->GetLogonForm());
    ASSERT_NE(form, nullptr);
    form->OnConnectError = [this](const std::string& t) { ConnectErrors.push_back(t); };
    form->show();
    const std::string file = Dir.File("missing.db");
    Type(form->edtSqliteFile->Edit(), file);
    ClickConnect(*form);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Status(*form), "Cannot Connect.");
    EXPECT_EQ(form->lblConnect->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_NE(ConnectErrors[0].find("does not exist"), std::string::npos) << ConnectErrors[0];
    EXPECT_NE(ConnectErrors[0].find("  Sqlite file: " + file), std::string::npos) << ConnectErrors[0];
    EXPECT_TRUE(SavedLogons(Home, "Sqlite").empty());  // a failed logon is not kept

    // Without a handler of its own the form raises the text (to the program's error report).
    form->OnConnectError = nullptr;
    ClickConnect(*form);
    ASSERT_EQ(ReportedErrors.size(), 1u);
    EXPECT_NE(ReportedErrors[0].find("does not exist"), std::string::npos);
}

TEST_F(FileLogonForms, FailedCreateShowsCannotConnectAndReachesTheErrorReport) {
    auto& form = TargetFormAs<TSqliteLogonForm>("SQLite");
    Type(form.edtSqliteFile->Edit(), Dir.File("no such folder/x.db"));
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    EXPECT_TRUE(ConnectErrors.empty());  // not a connect error: the program's error report has it
    ASSERT_EQ(ReportedErrors.size(), 1u);
    EXPECT_FALSE(form.Connection()->Connected());
}

TEST_F(FileLogonForms, SqlitePasswordIsTriedWithEveryCipherAndKeptAsTyped) {
    auto& form = TargetFormAs<TSqliteLogonForm>("SQLite");
    const std::string file = Dir.File("plain.db");
    WriteWholeFile(file, "");
    Type(form.edtSqliteFile->Edit(), file);
    Type(form.Credentials.PasswordEdit, " secret ");
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_NE(ConnectErrors[0].find("\r\nMaybe you used a wrong password.\r\n"), std::string::npos);
    TUniConnection& c = *form.Connection();
    EXPECT_EQ(c.Password, " secret ");  // blanks are part of a key
    EXPECT_EQ(c.SpecificOptions.Values("EncryptionKey"), " secret ");
    EXPECT_EQ(c.SpecificOptions.Values("EncryptionAlgorithm"), "leRC4");  // the last of the seven
}

// A key typed for a new file is refused (this SQLite has no encryption); the refusal is that
// connect's: with the key cleared the next connect makes the file.
TEST_F(FileLogonForms, SqliteKeyRefusedForANewFileHoldsForThatConnectOnly) {
    auto& form = TargetFormAs<TSqliteLogonForm>("SQLite");
    const std::string file = Dir.File("keyed.db");
    Type(form.edtSqliteFile->Edit(), file);
    Type(form.Credentials.PasswordEdit, "k");
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Cannot Connect.");
    ASSERT_EQ(ReportedErrors.size() + ConnectErrors.size(), 1u);
    const std::string refusal = ReportedErrors.empty() ? ConnectErrors[0] : ReportedErrors[0];
    EXPECT_NE(refusal.find("encrypted databases are not supported"), std::string::npos) << refusal;
    EXPECT_FALSE(std::filesystem::exists(file));

    Type(form.Credentials.PasswordEdit, "");
    ClickConnect(form);
    EXPECT_EQ(Status(form), "Connected.");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReportedErrors.size() + ConnectErrors.size(), 1u);
    EXPECT_EQ(form.Connection()->SpecificOptions.Values("EncryptionKey"), "");
}

TEST_F(FileLogonForms, ValidationNamesWhatIsMissing) {
    auto& sqlite = TargetFormAs<TSqliteLogonForm>("SQLite");
    ClickConnect(sqlite);
    auto& dbf = TargetFormAs<TDBFLogonForm>("DBF");
    ClickConnect(dbf);
    Type(dbf.edtDbfPath->Edit(), Dir.File("nowhere"));
    ClickConnect(dbf);
    auto& access = TargetFormAs<TAccessLogonForm>("Access");
    Type(access.edtAccessFile->Edit(), "");
    ClickConnect(access);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Please input Sqlite file name.", "Please choose DBF path.",
                                        "Path " + Dir.File("nowhere") + " not exists.",
                                        "Please input Access file name."}));
    EXPECT_TRUE(ConnectErrors.empty());
}

TEST_F(FileLogonForms, HelpOpensTheKindsLogonPage) {
    TFakeProgram opener(Dir, "xdg-open");
    auto& form = TargetFormAs<TDBFLogonForm>("DBF");
    QTest::mouseClick(form.btnHelp, Qt::LeftButton);
    EXPECT_EQ(opener.Arguments(), "ran:" + GetWebSiteUrl() + "/database/dbf_logon.html");
    EXPECT_EQ(TargetForm("SQL Server").HelpUrl(), GetWebSiteUrl() + "/database/mssql_logon.html");
    EXPECT_EQ(TargetForm("InterBase").HelpUrl(), GetWebSiteUrl() + "/database/interbase_logon.html");
}

// ---- DBF ----------------------------------------------------------------------------------------

TEST_F(FileLogonForms, DbfFormOpensAFolderWithItsFormatAndCodePage) {
    auto& form = TargetFormAs<TDBFLogonForm>("DBF");
    const std::string folder = Dir.File("dbf");
    std::filesystem::create_directories(folder);
    WriteWholeFile(folder + "/readme.txt", "not a table");
    form.cbbDBFFormat->SetText("FoxPro2");
    Type(form.edtDbfPath->Edit(), folder);
    EXPECT_EQ(form.cbbDBFFormat->Text(), "FoxPro2");  // a folder with files keeps the format
    form.cbbCodePage->SetText("GreekDOS");
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    TUniConnection& c = *form.Connection();
    EXPECT_EQ(c.Database, folder);
    EXPECT_EQ(c.SpecificOptions.Values("DBFFormat"), "dfFoxPro2");
    EXPECT_EQ(c.SpecificOptions.Values("CodePage"), "dpGreekDOS");
    // The connection works: a table made there is a DBF file in the folder.
    TUniQuery q(&c);
    q.SetSQL("CREATE TABLE people (name VARCHAR(20))");
    q.ExecSQL();
    EXPECT_TRUE(std::filesystem::exists(folder + "/people.dbf") ||
                std::filesystem::exists(folder + "/PEOPLE.DBF"));

    // An empty folder gets new tables: dBaseVII.
    const std::string empty = Dir.File("empty");
    std::filesystem::create_directories(empty);
    Type(form.edtDbfPath->Edit(), empty);
    EXPECT_EQ(form.cbbDBFFormat->Text(), "dBaseVII");
}

// ---- ODBC ---------------------------------------------------------------------------------------

namespace {
// The driver manager keeps the folder of its system files once it has read it, so the whole test
// program shares one: an odbcinst.ini with the SQLite driver and a system odbc.ini with one data
// source. Each test names its own user file (ODBCINI).
const TTempDir& OdbcSystemFiles() {
    static TTempDir dir;
    static bool written = [] {
        std::string driver;
        for (const char* d :
             {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"})
            if (std::filesystem::exists(std::string(d) + "libsqlite3odbc.so"))
                driver = std::string(d) + "libsqlite3odbc.so";
        WriteWholeFile(dir.File("odbcinst.ini"), "[QxSQLite3]\nDriver=" + driver + "\n");
        WriteWholeFile(dir.File("odbc.ini"),
                       "[qx_form_sqlite]\nDriver=QxSQLite3\nDatabase=" + dir.File("odbc.db") + "\n");
        ::setenv("ODBCSYSINI", dir.Path().c_str(), 1);
        return true;
    }();
    (void)written;
    return dir;
}
}  // namespace

TEST_F(FileLogonForms, OdbcFormListsTheDataSourcesAndConnectsToOne) {
    OdbcSystemFiles();
    TScopedEnv user("ODBCINI", Dir.File("odbc.ini"));
    WriteWholeFile(Dir.File("odbc.ini"),
                   "[qx_form_sqlite]\nDriver=QxSQLite3\nDatabase=" + Dir.File("user.db") + "\n");
    // A name defined for the system and for the user is listed twice, the system's first.
    auto& form = TargetFormAs<TODBCLogonForm>("ODBC");
    EXPECT_EQ(ComboItems(form.cbbDSN), (std::vector<std::string>{"qx_form_sqlite", "qx_form_sqlite"}));
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Please choice DSN.");
    form.cbbDSN->setCurrentIndex(0);
    ClickConnect(form);
    ASSERT_TRUE(ConnectErrors.empty()) << ConnectErrors.front();
    EXPECT_EQ(Status(form), "Connected.");
    EXPECT_EQ(form.Connection()->Server, "qx_form_sqlite");
    TUniQuery q(form.Connection());
    q.SetSQL("select 40 + 2");
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), "42");
}

TEST_F(FileLogonForms, OdbcConfigurationOpensTheUsersFileAndTheListFollows) {
    OdbcSystemFiles();
    const std::string userFile = Dir.File("user_odbc.ini");
    TScopedEnv user("ODBCINI", userFile);
    auto& form = TargetFormAs<TODBCLogonForm>("ODBC");
    EXPECT_EQ(ComboItems(form.cbbDSN), (std::vector<std::string>{"qx_form_sqlite"}));
    {
        // No graphical administrator on this PATH: the user's file is opened by the desktop.
        TFakeProgram opener(Dir, "xdg-open");
        QTest::mouseClick(form.btnConfigODBC, Qt::LeftButton);
        EXPECT_EQ(opener.Arguments(), "ran:" + userFile);
    }
    EXPECT_TRUE(std::filesystem::exists(userFile));  // there to be edited
    EXPECT_TRUE(form.DSNListStale);
    WriteWholeFile(userFile,
                   ReadWholeFile(userFile) + "\n[qx_added]\nDriver=QxSQLite3\nDatabase=/tmp/x.db\n");
    form.cbbDSN->showPopup();
    form.cbbDSN->hidePopup();
    EXPECT_EQ(ComboItems(form.cbbDSN), (std::vector<std::string>{"qx_form_sqlite", "qx_added"}));
    EXPECT_FALSE(form.DSNListStale);
}

// ---- Access -------------------------------------------------------------------------------------

TEST_F(FileLogonForms, AccessPathWithABlankEndsNotConnectedAndKeepsTheFirstError) {
    auto& form = TargetFormAs<TAccessLogonForm>("Access");
    const std::string file = Dir.File("my data.mdb");
    WriteWholeFile(file, "this is no Access file");
    Type(form.edtAccessFile->Edit(), file);
    ClickConnect(form);
    EXPECT_EQ(LastMessage(), "Cannot open Access file when file path contains white space.");
    EXPECT_EQ(Status(form), "Not Connected.");
    ASSERT_EQ(ConnectErrors.size(), 1u);
    EXPECT_EQ(
        ConnectErrors[0].find("  Please close Access file \"" + file + "\" if it opened in other program."),
        ConnectErrors[0].size() -
            (std::string("  Please close Access file \"") + file + "\" if it opened in other program.")
                .size());
    EXPECT_GT(ConnectErrors[0].size(), 60u) << "the first attempt's error comes first";
    EXPECT_EQ(form.Connection()->SpecificOptions.Values("Direct"), "False");
}

TEST_F(FileLogonForms, AccessCreateInAMissingFolderFailsBeforeAnyConnect) {
    auto& form = TargetFormAs<TAccessLogonForm>("Access");
    const std::string folder = Dir.File("missing");
    Type(form.edtAccessFile->Edit(), folder + "/new.accdb");
    ClickConnect(form);
    ASSERT_EQ(ReportedErrors.size(), 1u);
    EXPECT_EQ(ReportedErrors[0], "Directory \"" + folder + "\" not exists.");
    EXPECT_EQ(Status(form), "Cannot Connect.");

    // In a folder that exists the provider is asked to make the file in the format of its name.
    Type(form.edtAccessFile->Edit(), Dir.File("new.accdb"));
    ClickConnect(form);
    ASSERT_EQ(ReportedErrors.size(), 2u);
    EXPECT_EQ(ReportedErrors[1].rfind("Create Access file \"" + Dir.File("new.accdb") + "\" failed: \"", 0),
              0u)
        << ReportedErrors[1];
    EXPECT_EQ(form.Connection()->SpecificOptions.Values("DriverVersion"), "dvAccdb");
    EXPECT_EQ(Status(form), "Cannot Connect.");
    EXPECT_TRUE(ConnectErrors.empty());
}

}  // namespace quorlix::test
