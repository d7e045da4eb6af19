// Not a test: pictures of the wizard's pages and of the Create Table dialog for a developer to look
// at, with the real message boxes and error reports they show (each one pictured and answered as it
// comes up). Built as look_wizard_windows, never run by ctest; run it on a display, not offscreen:
//   source "$(scripts/services/start-all mongo)"
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/gui/wizard/look_wizard_windows
// and open the PNG files it writes (named scene_window; a box's file name and text are printed).
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <cstdlib>

#include "QxKindDatabase.h"
#include "WizardTestEnv.h"
#include "db/catalog/UTableDesign.h"
#include "gui/shell/UExceptionReportDlg.h"
#include "gui/shell/UMainFormActions.h"
#include "gui/table/UCreateTableDlg.h"
#include "gui/table/UTableCreateExecuteForm.h"
#include "gui/table/UTableDialogs.h"
#include "gui/wizard/UDestSetPages.h"
#include "gui/wizard/UOpenMongoCollectionDlg.h"
#include "gui/wizard/UOpenMongoQueryDlg.h"
#include "gui/wizard/UOutputDlg.h"
#include "gui/wizard/USessionDialogs.h"
#include "gui/wizard/USourceMongoCollectionListDlg.h"
#include "gui/wizard/USummaryDlg.h"
#include "gui/wizard/UWizardPageFactory.h"
#include "gui/wizard/UWizardWindows.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {
namespace {

QString LookDir() {
    const char* dir = std::getenv("QX_LOOK_DIR");
    return dir && *dir ? QString(dir) : QString("/tmp/look-wizard");
}

void Save(QWidget* w, const std::string& name) {
    QCoreApplication::processEvents();
    QDir().mkpath(LookDir());
    const QString file = LookDir() + "/" + QString::fromStdString(name) + ".png";
    w->grab().save(file);
    std::printf("picture %s (%dx%d)\n", file.toStdString().c_str(), w->width(), w->height());
    std::fflush(stdout);
}

class Look : public test::TWizardTest {
protected:
    void SetUp() override {
        TWizardTest::SetUp();
        if (IsSkipped()) return;
        RegisterWizardPageWindows();
        RegisterTableDialogs();
        // The boxes and reports as the user sees them.
        SetMessageHook({});
        SetGuardErrorHandler([this](const std::exception& e) {
            Errors.push_back(e.what());
            TExceptionReportDlg::Execute(e.what());
        });
        BoxTaker = std::make_unique<QTimer>();
        BoxTaker->setInterval(20);
        QObject::connect(BoxTaker.get(), &QTimer::timeout, [this] { TakeBox(); });
        BoxTaker->start();
    }
    void TearDown() override {
        BoxTaker.reset();
        TWizardPageFactory::Reset();
        TWizardTest::TearDown();
    }

    // A message box or error report on screen: pictured, its text printed, answered.
    void TakeBox() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        auto* report = qobject_cast<TExceptionReportDlg*>(modal);
        if (!box && !report) return;
        const std::string name = Scene + "_box" + std::to_string(++Boxes);
        Save(modal, name);
        if (box) {
            std::printf("  box text: %s\n", box->text().toStdString().c_str());
            QAbstractButton* answer = nullptr;
            for (QMessageBox::StandardButton b :
                 Yes ? std::vector{QMessageBox::Yes, QMessageBox::Ok}
                     : std::vector{QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
                if (!answer) answer = box->button(b);
            answer->click();
        } else {
            std::printf("  error report\n");
            report->reject();
        }
        std::fflush(stdout);
    }
    void Shot(QWidget* w, const std::string& name) { Save(w, Scene + "_" + name); }

    // Runs step when the active modal window is a T (polled from the event loop).
    template <class T>
    static void WhenDialog(std::function<void(T&)> step) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            QCoreApplication::processEvents();
            step(*dialog);
        });
        timer->start();
    }
    void OnRunEnded(std::string name, std::function<void(TOutputDlg&)> action) {
        Step(
            std::move(name),
            [] {
                TOutputDlg* p = ReadyPage<TOutputDlg>();
                return p && p->RunCount >= 1 && !p->IsRunPending();
            },
            [action] { action(*ReadyPage<TOutputDlg>()); });
    }

    std::string Scene;
    int Boxes = 0;
    bool Yes = true;  // the answer to questions
    std::unique_ptr<QTimer> BoxTaker;
};

const std::string kLongName =
    "warehouse_customer_orders_of_the_northern_region_archive_2019_to_2024_with_returns_and_credits";

// Collections To Tables: the list with a long name, the target set page, the mapping, the summary,
// the output page and its Save Session dialogs; then the session reopened with one collection
// renamed, and with two gone.
TEST_F(Look, CollectionsToTables) {
    Insert("orders", R"([{"name": "a", "qty": 1}, {"name": "b", "qty": 2}])");
    Insert("people", R"([{"login": "u1"}])");
    Insert(kLongName, R"([{"x": 1}])");
    Insert("scratch", R"([{"x": 1}])");
    Sql("create table orders (name text, qty integer)");
    Sql("create table people (login text)");
    TMainForm& form = LoggedOnForm();
    const std::string session = File("all.ula");
    Scene = "set";
    OnPage<TSourceMongoCollectionListDlg>("list", [&](TSourceMongoCollectionListDlg& p) {
        Shot(&p, "list");
        // Not every collection: the session names those it takes.
        p.findChild<TStringGrid*>("grdCollectionList")->SetCells(1, 3, "0");
        Click(&p, "btnNext");
    });
    OnPage<TSelectDestDBSchemaDlg>("target set", [&](TSelectDestDBSchemaDlg& p) {
        Shot(&p, "target_set");
        Click(&p, "btnNext");  // Replace: the question
    });
    OnPage<TItemMapDlg>("map", [&](TItemMapDlg& p) {
        Shot(&p, "item_map");
        Click(&p, "btnNext");
    });
    OnPage<TSimpleSummaryDlg>("summary", [&](TSimpleSummaryDlg& p) {
        Shot(&p, "summary");
        Click(&p, "btnNext");
    });
    OnRunEnded("output", [&](TOutputDlg& p) {
        Shot(&p, "output");
        WhenDialog<TSessionSaveDlg>([&](TSessionSaveDlg& d) {
            Shot(&d, "save_session");
            d.findChild<TFileNameEdit*>("edtSessionFile")->SetFileName(session);
            WhenDialog<TSimpleBatchFileCreateDlg>([&](TSimpleBatchFileCreateDlg& b) {
                Shot(&b, "batch_file");
                b.Options().ProgramFile = QX_QUORLIX_EXE;
                WhenDialog<QDialog>([&](QDialog& v) {
                    Shot(&v, "batch_text");
                    v.accept();
                });
                b.findChild<QPushButton*>("BtnOK")->click();
            });
            d.findChild<QPushButton*>("BtnBatch")->click();
        });
        Click(&p, "btnSaveConfig");
        QCoreApplication::processEvents();
        std::printf(
            "after the save the active window is %s\n",
            QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
        Shot(&p, "output_after_save");
        Yes = false;
        Click(&p, "btnClose");
        Yes = true;
    });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });

    // people renamed to persons: one gone.
    test::RunMongo(*Db->Conn, R"({"drop": "people"})");
    Insert("persons", R"([{"login": "u1"}])");
    Scene = "one_gone";
    OnPage<TSourceMongoCollectionListDlg>("restored", [&](TSourceMongoCollectionListDlg& p) {
        Shot(&p, "list");
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.OpenSessionFile(session); });

    // And the long one dropped: two gone.
    test::RunMongo(*Db->Conn, R"({"drop": ")" + kLongName + R"("})");
    Scene = "two_gone";
    OnPage<TSourceMongoCollectionListDlg>("restored", [&](TSourceMongoCollectionListDlg& p) {
        Shot(&p, "list");
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.OpenSessionFile(session); });

    // And the first chosen collection dropped too: the session does not open.
    test::RunMongo(*Db->Conn, R"({"drop": "orders"})");
    Scene = "first_gone";
    Guarded([&] { form.OpenSessionFile(session); });
}

// Upsert on a target of DBF files is refused on Next.
TEST_F(Look, UpsertOnDbf) {
    LogonDbf(File("dbf"));
    Insert("orders", R"([{"name": "a", "qty": 1}])");
    TMainForm& form = LoggedOnForm();
    Scene = "dbf";
    OnPage<TSourceMongoCollectionListDlg>("list",
                                          [&](TSourceMongoCollectionListDlg& p) { Click(&p, "btnNext"); });
    OnPage<TSelectDestDBSchemaDlg>("upsert", [&](TSelectDestDBSchemaDlg& p) {
        p.findChild<TRadioGroup*>("rgConvertType")->SetItemIndex(2);
        Shot(&p, "target_set_upsert");
        Click(&p, "btnNext");
        Shot(&p, "target_set_after_refusal");
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.Actions->actCollectionsToTables->trigger(); });
}

// The collection page's preview rows label, a wide value, and the query page with a bad command.
TEST_F(Look, SourcePreviews) {
    InsertNumbered("items", 57);
    Insert("wide", R"([{"a": 70.57, "w": ")" + std::string(80, 'W') + R"("}])");
    TMainForm& form = LoggedOnForm();
    Scene = "collection";
    OnPage<TOpenMongoCollectionDlg>("items", [&](TOpenMongoCollectionDlg& p) {
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("items");
        Shot(&p, "items");
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("wide");
        Shot(&p, "wide");
        p.findChild<TPickComboBox*>("cbbSourceCollection")->SetText("nosuch");
        Shot(&p, "nosuch");
        Click(&p, "btnNext");
        Shot(&p, "nosuch_next");
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.Actions->actCollectionToTable->trigger(); });
    Scene = "query";
    OnPage<TOpenMongoQueryDlg>("query", [&](TOpenMongoQueryDlg& p) {
        p.SetQueryText(R"({"find": "items", "filter": {"i": {"$gte": 30}}})");
        Click(&p, "btnShowData");
        Shot(&p, "rows");
        p.SetQueryText("{\n  \"find\": \"items\",\n  \"filter\": {\"i\": {\"$gte\": 30}\n}");
        Click(&p, "btnShowData");
        Shot(&p, "bad_command");
        Click(&p, "btnNext");
        Click(&p, "btnCancel");
    });
    RunScript([&] { form.Actions->actQueryToTable->trigger(); });
}

// The Create Table dialog on an SQLite file: an empty name, a bad name, no field, the SQL window,
// and statements edited to make another table.
TEST_F(Look, CreateTable) {
    test::TKindDatabase db(test::TKind{"SQLite", ""});
    Scene = "create";
    WhenDialog<TCreateTableDlg>([&](TCreateTableDlg& d) {
        Shot(&d, "empty");
        Click(&d, "OKBtn");
        d.edtTableName->setText("bad name;");
        Click(&d, "OKBtn");
        Click(&d, "btnInsertColumn");
        d.grdColumns->SetCells(gcFieldName, 1, "id");
        d.grdColumns->SetCells(gcDataType, 1, "INTEGER");
        Click(&d, "btnInsertColumn");
        d.grdColumns->SetCells(gcFieldName, 2, "a_rather_long_field_name_wider_than_its_column");
        d.grdColumns->SetCells(gcDataType, 2, "VARCHAR(40)");
        Shot(&d, "filled");
        Click(&d, "OKBtn");
        d.edtTableName->setText("orders");
        WhenDialog<TTableCreateExecuteForm>([&](TTableCreateExecuteForm& exec) {
            Shot(&exec, "sql");
            auto* sql = exec.findChild<QsciScintilla*>("edtSql");
            const std::string text = sql->text().toStdString();
            sql->setText("create tablx oops;");
            Click(&exec, "BitBtn1");
            Shot(&exec, "sql_after_error");
            sql->setText(QString::fromStdString(ReplaceAll(text, "orders", "other_orders")));
            Shot(&exec, "sql_edited");
            Click(&exec, "BitBtn1");
        });
        Click(&d, "OKBtn");
    });
    TShellPlugins::CreateTable(*db.Factory, nullptr);
}

}  // namespace
}  // namespace quorlix
