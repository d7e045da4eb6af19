#pragma once
// TOpenUrlDlg, the "Open Url" page of a file source fetched by URL: takes the URL and the local
// file, fetches the file (progress bar, Stop) through the source's proxy, edited in
// TUrlOptionsForm. It edits the session's file source options, bound again on every fill. Next
// passes only when the local file exists and the last download on the page reached its end.
// GUI thread only: the download runs on it and its progress display pumps the window's messages,
// which is how Stop is pressed during a download.
#include <memory>
#include <string>

#include "gui/wizard/UWizardDlg.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace quorlix {

class TFileDownloader;
class TFileNameEdit;
class TFileSourceOptions;
class TGUIProgressMonitor;
class TLabelProgressDisplay;
class TUrlOptionsForm;

class TOpenUrlDlg : public TWizardDlg {
    Q_OBJECT
public:
    TOpenUrlDlg();
    ~TOpenUrlDlg() override;

    std::string ClassName() const override { return "TOpenUrlDlg"; }
    void InitPage() override;
    void RestorePage() override;
    void SavePage() override;

    TFileSourceOptions* FileSourceOptions = nullptr;  // not owned; the session's
    // The file type of the source ("Json", "Excel"); gives the proposed file's extension.
    std::string FileType;

    TUrlOptionsForm& UrlOptionsForm() const { return *OwnedUrlOptionsForm; }
    TFileDownloader& Downloader() const { return *OwnedDownloader; }
    TGUIProgressMonitor& ProgressMonitor() const { return *OwnedProgressMonitor; }

    // "xls" for "Excel", else FileType in lower case.
    std::string DefaultExt() const;
    // The name proposed for the file of url (without folder and extension): the query of the last
    // path segment, or the segment, with "&" and "=" made "_"; "a" for none.
    static std::string MakeFileNameFromUrl(const std::string& url);

    void UrlChange();
    void SaveFileClick();
    void StopSaveClick();
    void UrlOptionsClick();
    bool CheckInputs();
    bool CheckComplete();
    void DoDownload();

protected:
    void NextButtonClicked() override;
    std::string HelpTopic() const override { return "help/open-url.html"; }

private:
    void Bind();

    std::unique_ptr<TUrlOptionsForm> OwnedUrlOptionsForm;
    std::unique_ptr<TLabelProgressDisplay> Display;
    std::unique_ptr<TGUIProgressMonitor> OwnedProgressMonitor;
    std::unique_ptr<TFileDownloader> OwnedDownloader;

    QLineEdit* edtUrl;
    QPushButton* btnUrlOptions;
    TFileNameEdit* edtSaveToFileName;
    QPushButton* btnSaveFile;
    QPushButton* btnStopSave;
    QProgressBar* pgSaveFile;
    QLabel* lblPercent;
    QLabel* lblMessage;
    QLabel* lblNotify;
    bool Downloading = false;
};

}  // namespace quorlix
