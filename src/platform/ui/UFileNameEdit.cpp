/*
 * Turns the forms' "|"-separated file filters into Qt's ";;" form and builds two browse widgets on
 * it: a file-name edit and a folder edit, each a stretching line edit beside a "..." tool button.
 * Both copy their text into the tooltip and report every text change through OnChange, and a click
 * on the button runs Browse; both callbacks run under Guarded. Browse opens Qt's non-native dialog
 * at the current text and writes the first chosen path back through the setter only when the
 * dialog is accepted, which fires OnChange once more.
 */
#include "platform/ui/UFileNameEdit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

// Pieces are read in pairs, a description and then its patterns, and an odd last piece gets "*".
// Example: "Text (*.txt)|*.txt;*.log|All" gives "Text (*.txt *.log);;All (*)". The old bracket is
// dropped and ";" becomes a space.
std::string ConvertFileFilter(const std::string& filter) {
    if (filter.find('|') == std::string::npos) return filter;
    std::vector<std::string> pieces = SplitString(filter, "|");
    std::string result;
    for (size_t i = 0; i < pieces.size(); i += 2) {
        std::string name = Trim(pieces[i]);
        std::string patterns =
            i + 1 < pieces.size() ? Trim(ReplaceAll(pieces[i + 1], ";", " ")) : std::string("*");
        // A pair whose two parts are both blank, as from "||", adds nothing, so no empty ";;"
        // entry appears.
        if (name.empty() && patterns.empty()) continue;
        // Qt reads the patterns from the description's last bracket.
        if (!name.empty() && name.back() == ')') {
            size_t open = name.rfind('(');
            if (open != std::string::npos) name = TrimRight(name.substr(0, open));
        }
        if (!result.empty()) result += ";;";
        // Without a description the patterns name themselves, e.g. "|*.a" gives "*.a (*.a)".
        result += (name.empty() ? patterns : name) + " (" + patterns + ")";
    }
    return result;
}

void PrepareFileDialog(QFileDialog& dialog, const std::string& filter, const std::string& defaultExt) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter(QString::fromStdString(ConvertFileFilter(filter)));
    std::string ext = defaultExt;
    // Qt adds its own dot before the default suffix, so ".txt" and "txt" both become "txt".
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    dialog.setDefaultSuffix(QString::fromStdString(ext));
}

namespace {
QToolButton* MakeBrowseButton(QWidget* owner, QHBoxLayout* layout) {
    auto* b = new QToolButton(owner);
    b->setText("...");
    b->setToolTip("Browse");
    layout->addWidget(b);
    return b;
}
}  // namespace

TFileNameEdit::TFileNameEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    LineEdit = new QLineEdit(this);
    layout->addWidget(LineEdit, 1);
    BrowseButton = MakeBrowseButton(this, layout);
    setFocusProxy(LineEdit);
    // textChanged fires for setText as well as for typing, so SetFileName and a successful Browse
    // also reach OnChange.
    connect(LineEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        LineEdit->setToolTip(text);  // a path longer than the edit shows in full
        if (OnChange) Guarded(OnChange);
    });
    connect(BrowseButton, &QToolButton::clicked, this, [this] { Guarded([this] { Browse(); }); });
}

std::string TFileNameEdit::FileName() const { return LineEdit->text().toStdString(); }

void TFileNameEdit::SetFileName(const std::string& fileName) {
    LineEdit->setText(QString::fromStdString(fileName));
}

void TFileNameEdit::SetReadOnly(bool readOnly) {
    LineEdit->setReadOnly(readOnly);
    QPalette p = LineEdit->palette();
    // A read-only edit takes the parent's Window colour as its background; switching back restores
    // the parent's Base colour.
    p.setColor(QPalette::Base, palette().color(readOnly ? QPalette::Window : QPalette::Base));
    LineEdit->setPalette(p);
}

bool TFileNameEdit::Browse() {
    QFileDialog dialog(this, QString::fromStdString(DialogTitle));
    dialog.setObjectName("FileDialog");
    PrepareFileDialog(dialog, Filter, DefaultExt);
    const bool save = DialogKind == TDialogKind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // This only matters in save mode, where ConfirmOverwrite false lets an existing file be chosen
    // without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !ConfirmOverwrite);
    std::string current = FileName();
    // The folder of the current name wins; InitialDir is used only while the edit is empty, and an
    // empty folder leaves the dialog's default.
    std::string dir = !current.empty() ? ExtractFileDir(current) : InitialDir;
    if (!dir.empty()) dialog.setDirectory(QString::fromStdString(dir));
    if (!current.empty()) dialog.selectFile(QString::fromStdString(ExtractFileName(current)));
    // Cancel, or acceptance with nothing selected, leaves the text unchanged and returns false.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    SetFileName(dialog.selectedFiles().first().toStdString());
    return true;
}

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    LineEdit = new QLineEdit(this);
    layout->addWidget(LineEdit, 1);
    BrowseButton = MakeBrowseButton(this, layout);
    setFocusProxy(LineEdit);
    connect(LineEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        LineEdit->setToolTip(text);  // a path longer than the edit shows in full
        if (OnChange) Guarded(OnChange);
    });
    connect(BrowseButton, &QToolButton::clicked, this, [this] { Guarded([this] { Browse(); }); });
}

std::string TDirectoryEdit::Directory() const { return LineEdit->text().toStdString(); }

void TDirectoryEdit::SetDirectory(const std::string& directory) {
    LineEdit->setText(QString::fromStdString(directory));
}

bool TDirectoryEdit::Browse() {
    QFileDialog dialog(this, QString::fromStdString(DialogTitle));
    dialog.setObjectName("FileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The folder dialog has no InitialDir; it starts at the current text only when that is
    // non-empty.
    if (!Directory().empty()) dialog.setDirectory(QString::fromStdString(Directory()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    SetDirectory(dialog.selectedFiles().first().toStdString());
    return true;
}

}  // namespace quorlix
