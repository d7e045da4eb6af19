#pragma once
// A read-only window with a text: a file (whole, or its first lines for a preview) or a value of
// the SQL window (the hexadecimal digits of a binary cell). Caption "Text", 720 x 540, centred on
// the main window; a page "Text" with a memo without word wrap (a page "HTML" is never shown).
#include <QDialog>

#include <string>

class QPlainTextEdit;
class QTabWidget;

namespace quorlix {

class TTextViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TTextViewerForm(QWidget* parent = nullptr);

    // The file in a new viewer, shown modally. maxLines 0: the whole file (in encoding); else the
    // first maxLines lines when it has more, captioned "The first <n> lines of <file>" and ended
    // with "...". A missing file raises the file error and shows nothing.
    static void ShowTextFile(const std::string& fileName, const std::string& encoding, int maxLines,
                             QWidget* parent = nullptr);
    // The text on page "Text", shown modally.
    void ShowText(const std::string& text);
    // The text a file is shown with, and the caption (for ShowTextFile).
    static std::string FileText(const std::string& fileName, const std::string& encoding, int maxLines,
                                std::string& caption);

    std::string FileName;
    QTabWidget* pgcText;
    QWidget* tsText;
    QWidget* tsHtml;
    QPlainTextEdit* memText;
};

}  // namespace quorlix
