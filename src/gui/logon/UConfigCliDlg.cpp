/*
 * Edits the folder of the DB2 CLI driver in a modal dialog of fixed size. Execute fills the edit
 * from the stored folder, clears Saved and runs the dialog. OK stores a folder that is not blank,
 * calls AddCLIDriverFolderToPath and sets Saved before accepting; Cancel clears Saved and rejects.
 * The download link is created hidden.
 */
#include "gui/logon/UConfigCliDlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "db/logon/UDB2CliDriver.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

TConfigCliDlg::TConfigCliDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigCliDlg");
    setWindowTitle("Configure DB2 CLI Driver");
    auto* v = new QVBoxLayout(this);
    auto* label = new QLabel("DB2 CLI Driver Folder", this);
    label->setObjectName("lblFolder");
    v->addWidget(label);
    edtFolder = new TDirectoryEdit(this);
    edtFolder->setObjectName("edtFolder");
    edtFolder->setMinimumWidth(420);
    v->addWidget(edtFolder);
    lblDownload = new TLinkLabel("Download DB2 CLI Driver", this);
    lblDownload->setObjectName("lblDownload");
    lblDownload->hide();
    v->addWidget(lblDownload);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = new QPushButton("OK", this);
    btnSave->setObjectName("btnSave");
    btnSave->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    // A fixed border: the dialog keeps the size its contents need.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelClick(); }); });
}

bool TConfigCliDlg::Execute() {
    edtFolder->SetDirectory(GetCLIDriverFolder());
    // Cleared before each run, so a dialog that saved earlier does not report a save again;
    // closing the window from its title bar leaves it false.
    Saved = false;
    // The layout fixes the size, so the size is computed before the dialog is centred on the
    // available area of the primary screen.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
    return Saved;
}

void TConfigCliDlg::btnSaveClick() {
    const std::string folder = Trim(edtFolder->Directory());
    // Only the trimmed text is checked: a folder made only of blanks is refused and the focus goes
    // back to the edit.
    if (folder.empty()) {
        ShowMessage("Please enter DB2 CLI driver folder.", this);
        SafeSetFocus(edtFolder->Edit());
        return;
    }
    SetCLIDriverFolder(edtFolder->Directory());
    // Called after the folder is stored; Saved becomes true only once both steps have returned.
    AddCLIDriverFolderToPath();
    Saved = true;
    accept();
}

void TConfigCliDlg::btnCancelClick() {
    Saved = false;
    reject();
}

}  // namespace quorlix
