#pragma once
// TTableCreateExecuteForm: the create-table dialog's SQL step ("Execute SQL"): the statements the
// table creator built, editable, run on Execute. Status tells how the window was left: "created",
// "failed" (the executor reported no success) or "canceled"; a statement's error goes to the
// program's error display and leaves the window open with Status unchanged. GUI thread only.
#include <QDialog>

#include <string>

class QPushButton;
class QsciScintilla;

namespace quorlix {

class TTableCreator;

class TTableCreateExecuteForm : public QDialog {
    Q_OBJECT
public:
    explicit TTableCreateExecuteForm(QWidget* parent = nullptr);

    QsciScintilla* edtSql;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    TTableCreator* TableCreator = nullptr;  // not owned
    std::string Status;

    // Builds the creator's statements, shows them and waits until the window is closed.
    void Execute();
    std::string SqlText() const;

private:
    void BitBtn1Click();
    void BitBtn2Click();
};

}  // namespace quorlix
