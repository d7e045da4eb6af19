/*
 * Provides the Find and Replace dialog for one plain-text editor, which it does not own, and
 * builds the dialog's grid of fields and buttons in code. ShowFind and ShowReplace switch the same
 * controls between the two modes and show the dialog without blocking. The button handlers run
 * through Guarded and search with the "Match case" setting.
 */
#include "gui/browse/UFindReplaceDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

TFindReplaceDlg::TFindReplaceDlg(QPlainTextEdit* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setObjectName("FindReplaceDlg");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Find what:", this), 0, 0);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName("edtFind");
    edtFind->setMinimumWidth(240);
    grid->addWidget(edtFind, 0, 1);
    lblReplace = new QLabel("Replace with:", this);
    grid->addWidget(lblReplace, 1, 0);
    edtReplace = new QLineEdit(this);
    edtReplace->setObjectName("edtReplace");
    grid->addWidget(edtReplace, 1, 1);
    chkMatchCase = new QCheckBox("Match case", this);
    chkMatchCase->setObjectName("chkMatchCase");
    grid->addWidget(chkMatchCase, 2, 1);
    btnFindNext = new QPushButton("Find Next", this);
    btnFindNext->setObjectName("btnFindNext");
    // As the default button, Find Next runs when Enter is pressed in the dialog.
    btnFindNext->setDefault(true);
    btnReplace = new QPushButton("Replace", this);
    btnReplace->setObjectName("btnReplace");
    btnReplaceAll = new QPushButton("Replace All", this);
    btnReplaceAll->setObjectName("btnReplaceAll");
    auto* close = new QPushButton("Cancel", this);
    close->setObjectName("btnCancel");
    grid->addWidget(btnFindNext, 0, 2);
    grid->addWidget(btnReplace, 1, 2);
    grid->addWidget(btnReplaceAll, 2, 2);
    grid->addWidget(close, 3, 2);
    connect(btnFindNext, &QPushButton::clicked, this, [this] { Guarded([this] { FindNext(); }); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { Guarded([this] { Replace(); }); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { Guarded([this] { ReplaceAll(); }); });
    // Cancel only hides the dialog, so the search and replace texts are kept for the next time it
    // is shown.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    SetReplaceMode(false);
}

void TFindReplaceDlg::SetReplaceMode(bool replace) {
    setWindowTitle(replace ? "Replace" : "Find");
    lblReplace->setVisible(replace);
    edtReplace->setVisible(replace);
    btnReplace->setVisible(replace);
    btnReplaceAll->setVisible(replace);
}

void TFindReplaceDlg::ShowFind() {
    SetReplaceMode(false);
    show();
    // raise brings the dialog to the front when it is already open behind other windows.
    raise();
    edtFind->setFocus();
}

void TFindReplaceDlg::ShowReplace() {
    SetReplaceMode(true);
    show();
    raise();
    edtFind->setFocus();
}

bool TFindReplaceDlg::HasSearchText() const { return !edtFind->text().isEmpty(); }

bool TFindReplaceDlg::FindNext() {
    const QString what = edtFind->text();
    if (what.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (chkMatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    // QPlainTextEdit::find searches forward from the cursor and selects the match; it does not
    // wrap around to the start.
    if (Editor->find(what, flags)) return true;
    ShowMessage("Search string '" + what.toStdString() + "' not found");
    return false;
}

void TFindReplaceDlg::Replace() {
    QTextCursor c = Editor->textCursor();
    const Qt::CaseSensitivity cs = chkMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Only a selection that equals the search text, under the chosen case rule, is replaced, so
    // the first Replace just finds. For example, a selection "abc" matches a search for "ABC" when
    // Match case is off.
    if (c.hasSelection() && c.selectedText().compare(edtFind->text(), cs) == 0)
        c.insertText(edtReplace->text());
    FindNext();
}

int TFindReplaceDlg::ReplaceAll() {
    const QString what = edtFind->text();
    if (what.isEmpty() || Editor->isReadOnly()) return 0;
    QTextDocument::FindFlags flags;
    if (chkMatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    int n = 0;
    QTextCursor c(Editor->document());
    // A single edit block lets one undo revert every replacement.
    c.beginEditBlock();
    // The search starts at the top whatever the cursor position. Each later search starts after
    // the inserted text, so a replacement that contains the search text is not matched again:
    // replacing "a" with "aa" in "aa" gives "aaaa" and n = 2.
    QTextCursor found = Editor->document()->find(what, 0, flags);
    while (!found.isNull()) {
        found.insertText(edtReplace->text());
        ++n;
        found = Editor->document()->find(what, found, flags);
    }
    c.endEditBlock();
    return n;
}

}  // namespace quorlix
