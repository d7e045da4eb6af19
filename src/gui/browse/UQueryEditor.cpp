/*
 * Creates QScintilla editors for query text and turns their highlighting on and off. The lexer is
 * made once, as a child of the editor, and kept in a dynamic property, so SetEditorHighlighting
 * can attach or detach it later. Text enters the editor with LF line ends and goes to files with
 * CRLF.
 */
#include "gui/browse/UQueryEditor.h"

#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QVariant>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
const char* const kLexerProperty = "qxLexer";
}

QsciScintilla* CreateQueryEditor(QWidget* parent, TQueryLanguage language, bool highlight) {
    auto* editor = new QsciScintilla(parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    editor->setFont(font);
    editor->setUtf8(true);
    editor->setMarginWidth(0, 0);
    editor->setMarginWidth(1, 0);
    editor->setWrapMode(QsciScintilla::WrapNone);
    editor->setAutoIndent(true);
    editor->setEolMode(QsciScintilla::EolUnix);
    // The horizontal scroll bar only when a line is wider than the editor.
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    QsciLexer* lexer = nullptr;
    if (language == TQueryLanguage::Sql)
        lexer = new QsciLexerSQL(editor);
    else
        lexer = new QsciLexerJavaScript(editor);
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    editor->setProperty(kLexerProperty, QVariant::fromValue<QObject*>(lexer));
    SetEditorHighlighting(editor, highlight);
    return editor;
}

void SetEditorHighlighting(QsciScintilla* editor, bool on) {
    // The lexer lives as the editor's child, so it can be attached again after being detached.
    auto* lexer = qobject_cast<QsciLexer*>(editor->property(kLexerProperty).value<QObject*>());
    QFont font = editor->font();
    editor->setLexer(on ? lexer : nullptr);
    // The font read before detaching is set again so plain text keeps the fixed font.
    if (!on) editor->setFont(font);
}

std::string EditorText(const QsciScintilla* editor) { return editor->text().toStdString(); }

void SetEditorText(QsciScintilla* editor, const std::string& text) {
    // CRLF becomes LF, so "a\r\nb" becomes "a\nb", matching the editor's Unix line ends.
    editor->setText(QString::fromStdString(ReplaceAll(text, "\r\n", "\n")));
}

std::string EditorFileText(const QsciScintilla* editor) {
    return ReplaceAll(EditorText(editor), "\n", "\r\n");
}

}  // namespace quorlix
