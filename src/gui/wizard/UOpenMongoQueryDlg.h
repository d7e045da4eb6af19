#pragma once
// TOpenMongoQueryDlg, the "Open Source" page of "Query To Table": takes a MongoDB command text and
// previews the first ten documents of its result ("Run Query"). It edits the session's MongoDB
// query source options. A command that does not only read is never sent: the preview refuses
// it with a message.
#include <string>

#include "gui/wizard/UWizardDlg.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QsciScintilla;

namespace quorlix {

class TMongoQuerySourceOptions;
class TMongoReader;
class TStringGrid;

class TOpenMongoQueryDlg : public TWizardDlg {
    Q_OBJECT
public:
    TOpenMongoQueryDlg();

    std::string ClassName() const override { return "TOpenMongoQueryDlg"; }
    // Binds the options; the editor keeps its text.
    void InitPage() override;
    void RestorePage() override;
    // A text that is no JSON command raises the parser's error and keeps the page.
    void SavePage() override;

    TMongoQuerySourceOptions* SourceOptions = nullptr;  // not owned
    TMongoReader* Reader = nullptr;                     // not owned

    std::string QueryText() const;
    void SetQueryText(const std::string& text);
    void Preview();

protected:
    void NextButtonClicked() override;
    std::string HelpTopic() const override { return "help/open-mongo-query.html"; }
    // The editor's text is part of the snapshot.
    void TakeControlValues(TStringList& values) override;

private:
    void Bind();

    QsciScintilla* edtQuery;
    QPushButton* btnShowData;
    QCheckBox* chkComplex;
    QCheckBox* chkIncludeMongoID;
    QLabel* lblRows;
    TStringGrid* grdData;
    bool Restoring = false;
};

}  // namespace quorlix
