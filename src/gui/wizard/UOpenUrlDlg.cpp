/*
 * Fetches a file by URL into a local file, as one page of the wizard. The constructor chains a
 * label progress display, a GUI progress monitor and a downloader, so the download's progress
 * reaches the page's bar and labels. The URL options form edits the session's proxy settings
 * through a pointer that Bind sets. Typing a URL proposes a local name, Save File checks the
 * inputs and downloads, and Next passes only when the file exists and the bar stands at its
 * maximum. The options must be bound before they are read or written; the click handlers bind them
 * themselves when no page fill has.
 */
#include "gui/wizard/UOpenUrlDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "app/UTextFileUtil.h"
#include "app/UUpdateChecker.h"
#include "gui/wizard/UOutputDlg.h"
#include "gui/wizard/UUrlOptionsForm.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "transfer/options/UFileSourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/run/UFileDownloader.h"
#include "transfer/run/UProgressMonitor.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {

TOpenUrlDlg::TOpenUrlDlg() : TWizardDlg("OpenUrlDlg") {
    QWidget* work = WorkPanel();
    auto* layout = new QGridLayout(work);

    auto* lblUrl = new QLabel("Url:", work);
    lblUrl->setObjectName("lblUrl");
    edtUrl = new QLineEdit(work);
    edtUrl->setObjectName("edtUrl");
    lblUrl->setBuddy(edtUrl);
    btnUrlOptions = new QPushButton("Url Options", work);
    btnUrlOptions->setObjectName("btnUrlOptions");
    btnUrlOptions->setAutoDefault(false);

    auto* lblSaveTo = new QLabel("Save To: ", work);
    lblSaveTo->setObjectName("lblSaveTo");
    edtSaveToFileName = new TFileNameEdit(work);
    edtSaveToFileName->setObjectName("edtSaveToFileName");
    edtSaveToFileName->Edit()->setObjectName("edtSaveToFileNameText");
    edtSaveToFileName->DialogKind = TFileNameEdit::TDialogKind::Save;
    edtSaveToFileName->DialogTitle = "Save To";
    lblSaveTo->setBuddy(edtSaveToFileName->Edit());
    btnSaveFile = new QPushButton("Save File", work);
    btnSaveFile->setObjectName("btnSaveFile");
    btnSaveFile->setAutoDefault(false);
    btnStopSave = new QPushButton("Stop", work);
    btnStopSave->setObjectName("btnStopSave");
    btnStopSave->setToolTip("Stop Save");
    btnStopSave->setAutoDefault(false);
    btnStopSave->setEnabled(false);

    pgSaveFile = new QProgressBar(work);
    pgSaveFile->setObjectName("pgSaveFile");
    pgSaveFile->setTextVisible(false);
    lblPercent = new QLabel(work);
    lblPercent->setObjectName("lblPercent");
    lblMessage = new QLabel(work);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setWordWrap(true);
    lblNotify = new QLabel(work);
    lblNotify->setObjectName("lblNotify");
    lblNotify->setWordWrap(true);

    layout->addWidget(lblUrl, 0, 0);
    layout->addWidget(edtUrl, 0, 1);
    layout->addWidget(btnUrlOptions, 0, 2);
    layout->addWidget(lblSaveTo, 1, 0);
    layout->addWidget(edtSaveToFileName, 1, 1);
    layout->addWidget(btnSaveFile, 1, 2);
    layout->addWidget(btnStopSave, 2, 2);
    layout->addWidget(pgSaveFile, 3, 0, 1, 2);
    layout->addWidget(lblPercent, 3, 2);
    layout->addWidget(lblMessage, 4, 0, 1, 3);
    layout->addWidget(lblNotify, 5, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(6, 1);

    // Members are destroyed in reverse of their declaration: downloader, then monitor, then
    // display. Each object handed a raw pointer here therefore goes before the object it points
    // at.
    Display = std::make_unique<TLabelProgressDisplay>(pgSaveFile, lblMessage, lblNotify, lblPercent);
    OwnedProgressMonitor = std::make_unique<TGUIProgressMonitor>();
    OwnedProgressMonitor->SetControls(Display.get());
    // The monitor reports in percent, and DoDownload sets position 100 for a finished download.
    OwnedProgressMonitor->UnitWord = "%";
    OwnedDownloader = std::make_unique<TFileDownloader>();
    OwnedDownloader->SetProgressMonitor(OwnedProgressMonitor.get());
    OwnedUrlOptionsForm = std::make_unique<TUrlOptionsForm>(this);

    // Fires on every keystroke and on RestorePage's setText. Each time it replaces the save name
    // with a freshly proposed one.
    connect(edtUrl, &QLineEdit::textChanged, this, [this] { Guarded([this] { UrlChange(); }); });
    connect(btnUrlOptions, &QPushButton::clicked, this, [this] { Guarded([this] { UrlOptionsClick(); }); });
    connect(btnSaveFile, &QPushButton::clicked, this, [this] { Guarded([this] { SaveFileClick(); }); });
    connect(btnStopSave, &QPushButton::clicked, this, [this] { StopSaveClick(); });
}

TOpenUrlDlg::~TOpenUrlDlg() {
    // The dialog is a child of the page; free it before the page's children go.
    OwnedUrlOptionsForm.reset();
}

// Reads the session's source options again on each call. It throws when there is no session or the
// source is no file source. The options form then edits that source's proxy settings in place.
void TOpenUrlDlg::Bind() {
    if (!Session) throw Exception(ClassName() + ": no session");
    FileSourceOptions = dynamic_cast<TFileSourceOptions*>(Session->SourceSet().SourceOptions());
    if (!FileSourceOptions) throw Exception(ClassName() + ": the session's source is no file source");
    OwnedUrlOptionsForm->ProxySettings = &FileSourceOptions->ProxySettings;
}

void TOpenUrlDlg::InitPage() { Bind(); }

void TOpenUrlDlg::RestorePage() {
    Bind();
    edtUrl->setText(QString::fromStdString(FileSourceOptions->SourceUrl));
    // The setText above has already run UrlChange and proposed a name. The stored file name
    // replaces that proposal, but only when a URL was stored.
    if (!FileSourceOptions->SourceUrl.empty())
        edtSaveToFileName->SetFileName(FileSourceOptions->GetSourceFile());
}

void TOpenUrlDlg::SavePage() {
    Bind();
    FileSourceOptions->SourceUrl = edtUrl->text().toStdString();
    FileSourceOptions->SetSourceFileName(edtSaveToFileName->FileName());
}

std::string TOpenUrlDlg::DefaultExt() const { return FileType == "Excel" ? "xls" : LowerCase(FileType); }

// Example: a last segment "get.php?id=5&f=csv" keeps "id=5&f=csv" after the first '?', and the
// replacements turn it into "id_5_f_csv". A segment with no '?' is kept whole.
std::string TOpenUrlDlg::MakeFileNameFromUrl(const std::string& url) {
    std::string name = ExtractUrlFileName(url);
    const size_t q = name.find('?');
    if (q != std::string::npos) name = name.substr(q + 1);
    std::replace(name.begin(), name.end(), '&', '_');
    std::replace(name.begin(), name.end(), '=', '_');
    // A segment ending in '?' leaves nothing after the cut, so "a" stands in as the name.
    if (name.empty()) name = "a";
    return ExtractFileNameNoExt(name);
}

// The proposed path is the config folder returned for "Quorlix", then the name, a dot and
// DefaultExt. For FileType "Excel" it ends in ".xls".
void TOpenUrlDlg::UrlChange() {
    edtSaveToFileName->SetFileName(GetAppConfigPath("Quorlix") +
                                   MakeFileNameFromUrl(edtUrl->text().toStdString()) + "." + DefaultExt());
}

void TOpenUrlDlg::SaveFileClick() {
    if (CheckInputs()) DoDownload();
}

// Runs while Download is still on the stack, because the progress display processes window events.
// The stopped download ends in the catch of DoDownload, leaving the bar short of its end.
void TOpenUrlDlg::StopSaveClick() { OwnedDownloader->Stop(); }

void TOpenUrlDlg::UrlOptionsClick() {
    // ShowOptions edits the proxy settings through the pointer Bind sets, so Bind must come first
    // when no page fill has run.
    if (!FileSourceOptions) Bind();
    OwnedUrlOptionsForm->ShowOptions();
}

// Checks only that the fields are not blank after trimming. The URL is checked first, and the
// empty field gets the focus.
bool TOpenUrlDlg::CheckInputs() {
    if (Trim(edtUrl->text().toStdString()).empty()) {
        ShowMessage("Please enter URL.", this);
        SafeSetFocus(edtUrl);
        return false;
    }
    if (Trim(edtSaveToFileName->FileName()).empty()) {
        ShowMessage("Please enter \"Save To\" filename.", this);
        SafeSetFocus(edtSaveToFileName->Edit());
        return false;
    }
    return true;
}

void TOpenUrlDlg::DoDownload() {
    // Events processed during a download could start another one. The flag turns that second call
    // away.
    if (Downloading) return;
    if (!FileSourceOptions) Bind();
    Downloading = true;
    btnSaveFile->setEnabled(false);
    btnStopSave->setEnabled(true);
    DisableNavigation();
    // Buttons, navigation and the flag come back on every way out: success, the caught failure, or
    // an exception that passes through.
    TScopeExit restore([this] {
        btnSaveFile->setEnabled(true);
        btnStopSave->setEnabled(false);
        EnableNavigation();
        Downloading = false;
    });
    // Set again for each download, because a later Bind may have pointed the page at another
    // source's settings.
    OwnedDownloader->ProxySettings = &FileSourceOptions->ProxySettings;
    try {
        OwnedDownloader->Download(edtUrl->text().toStdString(), edtSaveToFileName->FileName());
    } catch (const std::exception& e) {
        // The monitor shows why ("Http Code: 404.", "Download Stopped."); the bar stays below its
        // end, so Next refuses the file.
        TLog::Global().Info(ClassName() + " download failed: " + e.what());
        return;
    }
    // A file this run already fetched is not fetched again: it is complete all the same.
    if (pgSaveFile->value() < pgSaveFile->maximum()) {
        OwnedProgressMonitor->ShowPosition(100);
        OwnedProgressMonitor->SetMessage("Download Complete.");
    }
}

// The order of checks is inputs, then file existence, then the bar. A file left from earlier still
// fails until a download on this page has filled the bar.
bool TOpenUrlDlg::CheckComplete() {
    if (!CheckInputs()) return false;
    const std::string name = edtSaveToFileName->FileName();
    if (!FileExists(name)) {
        ShowMessage("File " + name + " not exists.", this);
        SafeSetFocus(edtSaveToFileName->Edit());
        return false;
    }
    if (pgSaveFile->value() < pgSaveFile->maximum()) {
        ShowMessage("Download not complete, please try again.", this);
        SafeSetFocus(edtSaveToFileName->Edit());
        return false;
    }
    return true;
}

// Next goes through CheckComplete, so an unfinished or failed download keeps the wizard on this
// page.
void TOpenUrlDlg::NextButtonClicked() {
    if (CheckComplete()) NextClick();
}

}  // namespace quorlix
