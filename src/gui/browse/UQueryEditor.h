#pragma once
// The command editors of the query windows: QScintilla in the system's fixed-pitch font, with the
// pop-up menu of cut, copy, paste, undo and select all, and a lexer for the language (SQL or
// JavaScript for MongoDB commands).
#include <string>

class QsciLexer;
class QsciScintilla;
class QWidget;

namespace quorlix {

enum class TQueryLanguage { Sql, JavaScript };

// The editor; its lexer is owned by the editor. highlight: whether the lexer colours the text
// (the SQL window keeps its lexer switched off until asked).
QsciScintilla* CreateQueryEditor(QWidget* parent, TQueryLanguage language, bool highlight);
// Switches the editor's highlighting on or off (its lexer stays attached to it).
void SetEditorHighlighting(QsciScintilla* editor, bool on);

std::string EditorText(const QsciScintilla* editor);
void SetEditorText(QsciScintilla* editor, const std::string& text);
// The editor's text as the lines of a file: CR LF after each line but the last.
std::string EditorFileText(const QsciScintilla* editor);

}  // namespace quorlix
