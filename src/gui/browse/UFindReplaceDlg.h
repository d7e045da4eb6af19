#pragma once
// Find and replace in a text view: the search runs down from the cursor; Replace changes the found
// text and finds the next; Replace All changes every occurrence without asking.
#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorlix {

class TFindReplaceDlg : public QDialog {
    Q_OBJECT
public:
    TFindReplaceDlg(QPlainTextEdit* editor, QWidget* parent = nullptr);

    void ShowFind();
    void ShowReplace();
    // Selects the next occurrence below the cursor; false (and a message) when there is none.
    bool FindNext();
    void Replace();
    // The number of occurrences replaced.
    int ReplaceAll();
    bool HasSearchText() const;

    QLineEdit* edtFind;
    QLabel* lblReplace;
    QLineEdit* edtReplace;
    QCheckBox* chkMatchCase;
    QPushButton* btnFindNext;
    QPushButton* btnReplace;
    QPushButton* btnReplaceAll;

private:
    void SetReplaceMode(bool replace);
    QPlainTextEdit* Editor;  // not owned
};

}  // namespace quorlix
