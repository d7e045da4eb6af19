#pragma once
// A file-name edit and a folder edit: a line edit with a browse button that opens Qt's own
// (non-native) file dialog, so a typed name without extension gets the default extension. The
// edit's tooltip is its whole text, for paths longer than the edit.
//
// Filters are written as the forms give them, "Text file (*.txt)|*.txt|All files|*.*" (pairs of a
// description and ";"-separated patterns); ConvertFileFilter turns them into Qt's form.
#include <QWidget>

#include <functional>
#include <string>

class QFileDialog;
class QLineEdit;
class QToolButton;

namespace quorlix {

// "A|*.a|B|*.b;*.c" -> "A (*.a);;B (*.b *.c)"; a description that already ends in a bracketed
// pattern list has it replaced by the pair's patterns. A text without "|" is taken as Qt's form.
std::string ConvertFileFilter(const std::string& filter);
// Sets a file dialog up for one use: Qt's own dialog, the converted filter, the default suffix
// (without its dot) that a name typed without extension receives.
void PrepareFileDialog(QFileDialog& dialog, const std::string& filter, const std::string& defaultExt);

class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    enum class TDialogKind { Open, Save };
    explicit TFileNameEdit(QWidget* parent = nullptr);

    std::string FileName() const;
    void SetFileName(const std::string& fileName);
    QLineEdit* Edit() const { return LineEdit; }
    QToolButton* Button() const { return BrowseButton; }

    std::string Filter;
    std::string DefaultExt;
    std::string InitialDir;
    std::string DialogTitle;
    TDialogKind DialogKind = TDialogKind::Open;
    // A save dialog asks before an existing file is chosen (off where choosing one only opens it).
    bool ConfirmOverwrite = true;
    // After every change of the name, typed or browsed.
    std::function<void()> OnChange;

    // Opens the dialog; true when the user chose a file (then FileName holds it).
    bool Browse();
    // A name chosen through the dialog only: the edit takes no typed input and looks read-only
    // (the window's colour behind the text); the browse button stays.
    void SetReadOnly(bool readOnly);

private:
    QLineEdit* LineEdit;
    QToolButton* BrowseButton;
};

class TDirectoryEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDirectoryEdit(QWidget* parent = nullptr);

    std::string Directory() const;
    void SetDirectory(const std::string& directory);
    QLineEdit* Edit() const { return LineEdit; }
    QToolButton* Button() const { return BrowseButton; }

    std::string DialogTitle;
    std::function<void()> OnChange;
    bool Browse();

private:
    QLineEdit* LineEdit;
    QToolButton* BrowseButton;
};

}  // namespace quorlix
