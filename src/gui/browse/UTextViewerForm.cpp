/*
 * Shows a text read-only in a modal dialog. The constructor builds a tab widget with a "Text"
 * page, which holds a fixed-font memo without wrapping, and a hidden "HTML" page. ShowText fills
 * the memo, brings the "Text" page to front and runs the dialog. The static ShowTextFile gets the
 * text and caption from FileText, which chooses between the whole file and its first lines, then
 * opens a new viewer titled with that caption.
 */
#include "gui/browse/UTextViewerForm.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/UTextFileUtil.h"
#include "app/UTxtFileLineCounter.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TTextViewerForm::TTextViewerForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TextViewerForm");
    setWindowTitle("Text");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pgcText = new QTabWidget(this);
    pgcText->setObjectName("pgcText");
    tsText = new QWidget(pgcText);
    tsText->setObjectName("tsText");
    auto* textLayout = new QVBoxLayout(tsText);
    textLayout->setContentsMargins(0, 0, 0, 0);
    memText = new QPlainTextEdit(tsText);
    memText->setObjectName("memText");
    memText->setReadOnly(true);
    memText->setLineWrapMode(QPlainTextEdit::NoWrap);
    memText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    textLayout->addWidget(memText);
    pgcText->addTab(tsText, "Text");
    tsHtml = new QWidget(pgcText);
    tsHtml->setObjectName("tsHtml");
    pgcText->addTab(tsHtml, "HTML");
    // Index 1 is the "HTML" page added just above; it stays hidden, so "Text" is the only page
    // that can be chosen.
    pgcText->setTabVisible(1, false);
    layout->addWidget(pgcText);
    resize(720, 540);
    // The dialog is centred on the parent's top-level window; without a parent the position is
    // left to the window system.
    if (QWidget* main = parent ? parent->window() : nullptr)
        move(main->geometry().center() - rect().center());
}

void TTextViewerForm::ShowText(const std::string& text) {
    // Line ends become "\n" first, which also turns the "\r\n" separators that FileText adds into
    // plain breaks.
    memText->setPlainText(QString::fromStdString(ReplaceAll(text, "\r\n", "\n")));
    pgcText->setCurrentWidget(tsText);
    exec();
}

std::string TTextViewerForm::FileText(const std::string& fileName, const std::string& encoding, int maxLines,
                                      std::string& caption) {
    const int64_t count = CountFileLines(fileName).LineCount;
    caption = fileName;
    // Example: maxLines 100 and a 250-line "a.txt" give the caption "The first 100 lines of a.txt"
    // and those lines followed by a line with "...". A file of exactly 100 lines is shown whole,
    // as is any file when maxLines is 0 or less.
    if (maxLines > 0 && count > maxLines) {
        caption = "The first " + IntToStr(maxLines) + " lines of " + fileName;
        return ReadFirstLines(fileName, encoding, maxLines) + "\r\n\r\n...\r\n";
    }
    return LoadFileAsUtf8(fileName, encoding);
}

void TTextViewerForm::ShowTextFile(const std::string& fileName, const std::string& encoding, int maxLines,
                                   QWidget* parent) {
    std::string caption;
    std::string text = FileText(fileName, encoding, maxLines, caption);
    TTextViewerForm viewer(parent);
    viewer.FileName = fileName;
    viewer.setWindowTitle(QString::fromStdString(caption));
    viewer.ShowText(text);
}

}  // namespace quorlix
