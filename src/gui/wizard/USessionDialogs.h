#pragma once
// The session dialogs: "Save Session" (TSessionSaveDlg), "Create Batch File"
// (TSimpleBatchFileCreateDlg) and the text viewer that shows a written script or SQL file
// (the browse windows' TTextViewerForm). Their logic lives below the windows (USessionManager.h,
// UBatchFileCreator.h); these forms hold the controls and hand the edits' values over. GUI thread only.
#include <QDialog>

#include <memory>
#include <string>

#include "transfer/session/UBatchFileCreator.h"
#include "transfer/session/USessionManager.h"

class QLabel;
class QPushButton;

namespace quorlix {

class TFileNameEdit;

class TSessionSaveDlg : public QDialog, public TSessionSaveDlgBase {
    Q_OBJECT
public:
    TSessionSaveDlg();

protected:
    void ShowModal() override;
    void ShowMessage(const std::string& text) override;
    void FocusFileEdit() override;
    void CloseDialog() override;

private:
    // The edit's name into FileName, then the click; the completed name back into the edit.
    void Click(void (TSessionSaveDlgBase::*handler)());

    QLabel* LblSessionDesc;
    QLabel* lblSessionFile;
    TFileNameEdit* edtSessionFile;
    QPushButton* BtnSave;
    QPushButton* BtnBatch;
    QPushButton* BtnCancel;
};

class TSimpleBatchFileCreateDlg : public QDialog, public TBatchFileCreateDlg {
    Q_OBJECT
public:
    explicit TSimpleBatchFileCreateDlg(std::unique_ptr<TBatchOptions> options);

    void InitDialogs() override;
    bool Execute() override;

protected:
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void ShowTextFile(const std::string& fileName) override;
    void CloseDialog() override;

private:
    void ToEdits();
    void FromEdits();

    QLabel* lblSessionFile;
    TFileNameEdit* edtSessionFile;
    QLabel* lblLogFile;
    TFileNameEdit* edtLogFile;
    QLabel* LblBatchFile;
    TFileNameEdit* edtBatchFile;
    QPushButton* BtnOK;
    QPushButton* BtnScheduleTask;
    QPushButton* BtnCancel;
};

}  // namespace quorlix
