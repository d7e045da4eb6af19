// The field editors of the SQL window (text and date-time), the text viewer and the font text of
// the "Font" setting. The editors run on an SQLite result and what they save is in the table.
#include <QAction>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "BrowseTestEnv.h"
#include "app/UAppConfig.h"
#include "gui/browse/UFieldEditor.h"
#include "gui/browse/UFontText.h"
#include "gui/browse/UQueryEditor.h"
#include "gui/browse/USqlForm.h"
#include "gui/browse/UTextViewerForm.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UDataSetModel.h"

namespace quorlix {
namespace {

class FieldEditors : public test::TBrowseTest {
protected:
    void SetUp() override {
        test::TBrowseTest::SetUp();
        ConnectTarget({"SQLite", ""});
        Exec("create table notes (id integer primary key, body text, born date)");
        Exec("insert into notes values (1, 'b1', '2001-01-01'), (2, 'b2', '2002-02-02'), (3, 'b3', null)");
    }
    TSqlForm& Open(const std::string& sql = "select * from notes order by id") {
        TSqlForm& f = NewSqlForm();
        SetEditorText(f.edtSql, sql);
        f.actRunSql->trigger();
        EXPECT_TRUE(f.GridShown()) << f.MemoText();
        return f;
    }
    std::string Body(int id) { return Scalar("select body from notes where id = " + IntToStr(id)); }
    static TCommonFieldEditForm* Editor(QWidget* modal) { return qobject_cast<TCommonFieldEditForm*>(modal); }
    static QPlainTextEdit* Memo(QWidget* modal) { return modal->findChild<QPlainTextEdit*>("memData"); }
};

TEST_F(FieldEditors, TheTextEditorShowsTheCellAndSavesAChangeWhenMovingOn) {
    TSqlForm& f = Open();
    f.SqlGrid->setCurrentIndex(f.dsQuery->index(0, 1));
    std::string caption, first, second;
    bool loadEnabled = false;
    WhenModal([&](QWidget* modal) {
        TCommonFieldEditForm* e = Editor(modal);
        ASSERT_NE(e, nullptr);
        caption = e->windowTitle().toStdString();
        loadEnabled = e->acLoad->isEnabled();
        first = Memo(modal)->toPlainText().toStdString();
        EXPECT_FALSE(e->acPrior->isEnabled());
        Memo(modal)->selectAll();
        Memo(modal)->insertPlainText("changed text");  // as typed
        Answer = true;
        e->acNext->trigger();  // asks "Save Changes?" and moves to row 2
        second = Memo(modal)->toPlainText().toStdString();
        EXPECT_TRUE(e->acPrior->isEnabled());
        e->reject();
    });
    f.mniEditCell->trigger();
    EXPECT_EQ(caption, "Column: body");
    EXPECT_TRUE(loadEnabled);
    EXPECT_EQ(first, "b1");
    EXPECT_EQ(second, "b2");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Save Changes?"}));
    EXPECT_EQ(Body(1), "changed text");
    EXPECT_TRUE(f.SqlGrid->isEnabled());
}

TEST_F(FieldEditors, AnsweringNoRestoresTheField) {
    TSqlForm& f = Open();
    f.SqlGrid->setCurrentIndex(f.dsQuery->index(1, 1));
    WhenModal([&](QWidget* modal) {
        Memo(modal)->selectAll();
        Memo(modal)->insertPlainText("not kept");
        Answer = false;
        Editor(modal)->reject();
    });
    f.mniEditCell->trigger();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Save Changes?"}));
    EXPECT_EQ(Body(2), "b2");
    EXPECT_EQ(f.dsQuery->DisplayText(1, 1).toStdString(), "b2");
}

TEST_F(FieldEditors, AReadOnlyResultSaysSoAndOffersNoLoad) {
    TSqlForm& f = Open("select id, body from notes where id > 0 group by id, body");
    f.SqlGrid->setCurrentIndex(f.dsQuery->index(0, 1));
    std::string caption;
    bool loadEnabled = true;
    WhenModal([&](QWidget* modal) {
        caption = Editor(modal)->windowTitle().toStdString();
        loadEnabled = Editor(modal)->acLoad->isEnabled();
        EXPECT_TRUE(Memo(modal)->isReadOnly());
        Editor(modal)->reject();
    });
    f.mniEditCell->trigger();
    EXPECT_EQ(caption, "Column: body  (ReadOnly)");
    EXPECT_FALSE(loadEnabled);
}

TEST_F(FieldEditors, AFileIsLoadedIntoTheFieldAndTheFieldSavedToAFile) {
    TSqlForm& f = Open();
    f.SqlGrid->setCurrentIndex(f.dsQuery->index(2, 1));
    const std::string in = Dir.File("in.txt"), out = Dir.File("out.txt");
    test::WriteWholeFile(in, "line one\nline two\n");
    auto answerFile = [this](const std::string& name) {
        WhenModal([name](QWidget* modal) {
            auto* d = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(d, nullptr);
            d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(name));
            static_cast<QDialog*>(d)->accept();
        });
    };
    WhenModal([&](QWidget* modal) {
        TCommonFieldEditForm* e = Editor(modal);
        answerFile(in);
        e->acLoad->trigger();
        EXPECT_EQ(Memo(modal)->toPlainText().toStdString(), "line one\nline two");
        answerFile(out);
        e->acSave->trigger();
        Answer = true;
        e->reject();
    });
    f.mniEditCell->trigger();
    EXPECT_EQ(Body(3), "line one\r\nline two");
    EXPECT_EQ(test::ReadWholeFile(out), "line one\r\nline two\r\n");
    EXPECT_NE(std::find(Messages().begin(), Messages().end(), "File " + out + " saved."), Messages().end());
}

TEST_F(FieldEditors, TheDateEditorWritesADateAndShowsNullForAnEmptyValue) {
    TSqlForm& f = Open();
    f.SqlGrid->setCurrentIndex(f.dsQuery->index(2, 2));
    std::string shownEmpty;
    WhenModal([&](QWidget* modal) {
        auto* picker = modal->findChild<QDateTimeEdit*>("dtpData");
        ASSERT_NE(picker, nullptr);
        shownEmpty = picker->text().toStdString();
        EXPECT_TRUE(picker->calendarPopup());
        picker->setDateTime(QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6)));
        Answer = true;
        Editor(modal)->reject();
    });
    f.mniEditCell->trigger();
    EXPECT_EQ(shownEmpty, "NULL");
    EXPECT_EQ(Scalar("select born from notes where id = 3").substr(0, 10), "2020-02-03");
}

TEST_F(FieldEditors, AnEditorWithoutADataSourceShowsNothing) {
    QWidget owner;
    TStringEditor editor(&owner);
    EXPECT_FALSE(editor.Execute());  // returns at once: no modal window came
    EXPECT_FALSE(editor.EditForm->isVisible());
}

TEST_F(FieldEditors, AMemoCellOpensTheTextEditorOnAClick) {
    TSqlForm& f = Open();
    std::string shown;
    WhenModal([&](QWidget* modal) {
        shown = Memo(modal)->toPlainText().toStdString();
        Editor(modal)->reject();
    });
    f.SqlGridCellClick(f.dsQuery->index(1, 1));
    EXPECT_EQ(shown, "b2");
}

// ---- font text ----------------------------------------------------------------------------------

TEST(FontText, BoldItalicTahomaIsStoredAndReadBack) {
    TFontSpec spec;
    spec.Font = QFont("Tahoma", 10);
    spec.Font.setBold(true);
    spec.Font.setItalic(true);
    EXPECT_EQ(FontToText(spec, true), "1, \"Tahoma\", 10, [Bold|Italic], [clWindowText]");
    TFontSpec back;
    TextToFont("1, \"Tahoma\", 10, [Bold|Italic], [clWindowText]", back, true);
    EXPECT_EQ(back.Font.family(), "Tahoma");
    EXPECT_EQ(back.Font.pointSize(), 10);
    EXPECT_TRUE(back.Font.bold());
    EXPECT_TRUE(back.Font.italic());
    EXPECT_FALSE(back.Font.underline());
    EXPECT_FALSE(back.Color.isValid());
}

TEST(FontText, StylesAndColoursAsText) {
    TFontSpec plain;
    plain.Font = QFont("Courier", 9);
    EXPECT_EQ(FontToText(plain, false), "1, \"Courier\", 9, []");
    plain.Color = QColor(0x12, 0x34, 0x56);
    EXPECT_EQ(FontToText(plain, true), "1, \"Courier\", 9, [], [$00563412]");
    plain.Color = QColor(Qt::red);
    EXPECT_EQ(FontToText(plain, true), "1, \"Courier\", 9, [], [clRed]");
    TFontSpec back;
    TextToFont("1, \"Courier\", 9, [Underline|Strikeout], [$00563412]", back, true);
    EXPECT_TRUE(back.Font.underline() && back.Font.strikeOut());
    EXPECT_EQ(back.Color, QColor(0x12, 0x34, 0x56));
    // A text that cannot be read keeps what was read until then.
    TFontSpec partial;
    partial.Font = QFont("Default", 8);
    TextToFont("1, \"Arial\", big", partial, true);
    EXPECT_EQ(partial.Font.family(), "Arial");
    EXPECT_EQ(partial.Font.pointSize(), 8);
}

// ---- text viewer --------------------------------------------------------------------------------

class TextViewer : public test::TBrowseTest {};

TEST_F(TextViewer, ALongFileShowsItsFirstLinesAndAShortOneWhole) {
    std::string longText, shortText;
    for (int i = 1; i <= 1500; ++i) longText += "line " + IntToStr(i) + "\n";
    for (int i = 1; i <= 10; ++i) shortText += "short " + IntToStr(i) + "\n";
    const std::string longFile = Dir.File("long.txt"), shortFile = Dir.File("short.txt");
    test::WriteWholeFile(longFile, longText);
    test::WriteWholeFile(shortFile, shortText);
    std::string caption, text;
    auto grab = [&] {
        WhenModal([&](QWidget* modal) {
            auto* v = qobject_cast<TTextViewerForm*>(modal);
            ASSERT_NE(v, nullptr);
            caption = v->windowTitle().toStdString();
            text = v->memText->toPlainText().toStdString();
            EXPECT_TRUE(v->memText->isReadOnly());
            EXPECT_FALSE(v->pgcText->isTabVisible(1));
            v->reject();
        });
    };
    grab();
    TTextViewerForm::ShowTextFile(longFile, "", 1000);
    EXPECT_EQ(caption, "The first 1000 lines of " + longFile);
    EXPECT_EQ(text.rfind("line 1\n", 0), 0u);
    EXPECT_NE(text.find("line 1000\n"), std::string::npos);
    EXPECT_EQ(text.find("line 1001"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "...\n");
    grab();
    TTextViewerForm::ShowTextFile(shortFile, "", 1000);
    EXPECT_EQ(caption, shortFile);
    EXPECT_EQ(text, shortText);
    EXPECT_THROW(TTextViewerForm::ShowTextFile(Dir.File("missing.txt"), "", 1000), EInOutError);
}

}  // namespace
}  // namespace quorlix
