/*
 * Builds the Qt windows of two session dialogs whose decisions are made in their base classes: the
 * session save dialog and the simple batch file dialog. Before showing, each dialog copies the
 * base's string fields into its edits. Before a button's base handler runs, the edits are copied
 * back, so the handler works on what the user sees. CloseDialog ends the modal loop, Accepted when
 * Saved or Created is set and Rejected otherwise. Messages, questions and text views asked for by
 * the base open over the dialog itself.
 */
#include "gui/wizard/USessionDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/browse/UTextViewerForm.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumWidth(90);
    b->setAutoDefault(false);
    return b;
}

TFileNameEdit* NewFileEdit(QWidget* parent, const char* name) {
    auto* e = new TFileNameEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(420);
    return e;
}

// Centres on the frame of the active window, not on the screen. With no active window the widget
// is only sized to its hint and keeps its position.
void CentreOnScreen(QWidget& w) {
    w.adjustSize();
    if (QWidget* active = QApplication::activeWindow()) {
        QRect frame = w.frameGeometry();
        frame.moveCenter(active->frameGeometry().center());
        w.move(frame.topLeft());
    }
}

}  // namespace

// ---- TSessionSaveDlg ----------------------------------------------------------------------------

TSessionSaveDlg::TSessionSaveDlg() {
    setObjectName("SessionSaveDlg");
    setWindowTitle("Save Session");
    setModal(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 251, 240));  // cream
    setPalette(p);
    auto* layout = new QGridLayout(this);
    LblSessionDesc = NewLabel(this, "LblSessionDesc", "");
    LblSessionDesc->setWordWrap(true);
    LblSessionDesc->setMinimumHeight(48);
    LblSessionDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSessionFile = NewLabel(this, "lblSessionFile", "Session File");
    edtSessionFile = NewFileEdit(this, "edtSessionFile");
    edtSessionFile->DialogKind = TFileNameEdit::TDialogKind::Save;
    // The form's stored caption ("Save && Make Shell File") gives way to this one.
    BtnSave = NewButton(this, "BtnSave", "OK");
    BtnSave->setDefault(true);
    BtnBatch = NewButton(this, "BtnBatch", "Save && Make Batch File");
    BtnBatch->setText("Save && Make Batch File");
    BtnCancel = NewButton(this, "BtnCancel", "Cancel");
    layout->addWidget(LblSessionDesc, 0, 0, 1, 2);
    layout->addWidget(lblSessionFile, 1, 0);
    layout->addWidget(edtSessionFile, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnBatch);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    connect(BtnSave, &QPushButton::clicked, this,
            [this] { Guarded([this] { Click(&TSessionSaveDlgBase::SaveClick); }); });
    connect(BtnBatch, &QPushButton::clicked, this,
            [this] { Guarded([this] { Click(&TSessionSaveDlgBase::BatchClick); }); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { Guarded([this] { Click(&TSessionSaveDlgBase::CancelClick); }); });
}

// The edit's name goes into FileName before the handler runs. Whatever the handler leaves in
// FileName is written back, so the edit shows it if the dialog stays open.
void TSessionSaveDlg::Click(void (TSessionSaveDlgBase::*handler)()) {
    FileName = edtSessionFile->FileName();
    (this->*handler)();
    edtSessionFile->SetFileName(FileName);
}

// The result is not returned: callers read Saved, which CloseDialog turns into the exec result.
void TSessionSaveDlg::ShowModal() {
    LblSessionDesc->setText(QString::fromStdString(Description));
    edtSessionFile->SetFileName(FileName);
    edtSessionFile->Filter = Filter;
    edtSessionFile->DefaultExt = DefaultExt;
    edtSessionFile->InitialDir = InitialDir;
    // The size is fixed at the size hint, grown to at least 560 by 150. A hint of 480 by 130 gives
    // 560 by 150.
    setFixedSize(sizeHint().expandedTo(QSize(560, 150)));
    CentreOnScreen(*this);
    exec();
}

void TSessionSaveDlg::ShowMessage(const std::string& text) { quorlix::ShowMessage(text, this); }
void TSessionSaveDlg::FocusFileEdit() { SafeSetFocus(edtSessionFile->Edit()); }
// Ends the modal loop opened by exec in ShowModal.
void TSessionSaveDlg::CloseDialog() { done(Saved ? QDialog::Accepted : QDialog::Rejected); }

// ---- TSimpleBatchFileCreateDlg ------------------------------------------------------------------

TSimpleBatchFileCreateDlg::TSimpleBatchFileCreateDlg(std::unique_ptr<TBatchOptions> options)
    : TBatchFileCreateDlg(std::move(options)) {
    setObjectName("SimpleBatchFileCreateDlg");
    setWindowTitle("Create Batch File");
    setModal(true);
    auto* layout = new QGridLayout(this);
    lblSessionFile = NewLabel(this, "lblSessionFile", "Session File");
    edtSessionFile = NewFileEdit(this, "edtSessionFile");
    // The session is one saved before: picked in an open dialog, which asks nothing about replacing.
    edtSessionFile->DialogKind = TFileNameEdit::TDialogKind::Open;
    lblLogFile = NewLabel(this, "lblLogFile", "Log File");
    edtLogFile = NewFileEdit(this, "edtLogFile");
    edtLogFile->DialogKind = TFileNameEdit::TDialogKind::Save;
    edtLogFile->Filter = "Log Files (*.log)|*.log";
    edtLogFile->DefaultExt = "log";
    LblBatchFile = NewLabel(this, "LblBatchFile", "Batch File");
    edtBatchFile = NewFileEdit(this, "edtBatchFile");
    edtBatchFile->DialogKind = TFileNameEdit::TDialogKind::Save;
    edtBatchFile->DefaultExt = "sh";
    // The names are chosen through the file dialogs or filled in by the dialog, never typed.
    for (TFileNameEdit* e : {edtSessionFile, edtLogFile, edtBatchFile}) e->SetReadOnly(true);
    BtnOK = NewButton(this, "BtnOK", "OK");
    BtnOK->setDefault(true);
    BtnScheduleTask = NewButton(this, "BtnScheduleTask", "Create && Schedule Task");
    BtnScheduleTask->setVisible(true);
    BtnCancel = NewButton(this, "BtnCancel", "Cancel");
    layout->addWidget(lblSessionFile, 0, 0);
    layout->addWidget(edtSessionFile, 0, 1);
    layout->addWidget(lblLogFile, 1, 0);
    layout->addWidget(edtLogFile, 1, 1);
    layout->addWidget(LblBatchFile, 2, 0);
    layout->addWidget(edtBatchFile, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnScheduleTask);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    // A session file chosen in its dialog fills in the other two names.
    edtSessionFile->OnChange = [this] {
        const std::string chosen = edtSessionFile->FileName();
        // A name equal to the one last stored changes nothing, so picking the same session again
        // keeps the log and batch names as they are.
        if (chosen == SessionFileName) return;
        RememberSessionFolder(chosen);
        // The edits are read back before SetSessionFile, so it starts from the log and batch names
        // as shown. ToEdits then displays the names it filled in.
        FromEdits();
        SetSessionFile(chosen);
        ToEdits();
    };
    // FromEdits runs first, so OKClick and ScheduleTaskClick see the names currently in the edits
    // rather than those from the last ToEdits.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            FromEdits();
            OKClick();
        });
    });
    connect(BtnScheduleTask, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            FromEdits();
            ScheduleTaskClick();
        });
    });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { CancelClick(); }); });
    // Runs after the edits exist, because the override below writes the base's fields into them.
    InitDialogs();
}

void TSimpleBatchFileCreateDlg::ToEdits() {
    lblSessionFile->setText(QString::fromStdString(SessionFileLabel));
    edtSessionFile->SetFileName(SessionFileName);
    edtLogFile->SetFileName(LogFileName);
    edtBatchFile->SetFileName(BatchFileName);
    edtSessionFile->Filter = SessionFilter;
    edtBatchFile->Filter = BatchFilter;
    edtSessionFile->InitialDir = SessionInitialDir;
    edtLogFile->InitialDir = LogInitialDir;
    edtBatchFile->InitialDir = BatchInitialDir;
}

void TSimpleBatchFileCreateDlg::FromEdits() {
    SessionFileName = edtSessionFile->FileName();
    LogFileName = edtLogFile->FileName();
    BatchFileName = edtBatchFile->FileName();
}

void TSimpleBatchFileCreateDlg::InitDialogs() {
    // The base fills the fields first. ToEdits has to follow, or the edits would show names from
    // before.
    TBatchFileCreateDlg::InitDialogs();
    ToEdits();
}

// Fields set after construction reach the edits here. The result is Created rather than the exec
// code.
bool TSimpleBatchFileCreateDlg::Execute() {
    ToEdits();
    setFixedSize(sizeHint().expandedTo(QSize(600, 160)));
    CentreOnScreen(*this);
    exec();
    return Created;
}

void TSimpleBatchFileCreateDlg::ShowMessage(const std::string& text) { quorlix::ShowMessage(text, this); }

bool TSimpleBatchFileCreateDlg::AskYesNo(const std::string& text, const std::string& caption) {
    return quorlix::AskYesNo(text, caption, this);
}

void TSimpleBatchFileCreateDlg::ShowTextFile(const std::string& fileName) {
    TTextViewerForm::ShowTextFile(fileName, "", 0, this);
}

// Ends the modal loop opened in Execute.
void TSimpleBatchFileCreateDlg::CloseDialog() { done(Created ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace quorlix
