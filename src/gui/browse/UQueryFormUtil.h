#pragma once
// Pieces the two query windows share: their frame (tool bar, command editor and the splitter below
// it), the vertical tool bar's buttons, the file dialogs of their command files, and the width rule
// of their grids.
#include <string>

#include "gui/browse/UQueryEditor.h"

class QAbstractButton;
class QAction;
class QFileDialog;
class QHBoxLayout;
class QSplitter;
class QVBoxLayout;
class QsciScintilla;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;

namespace quorlix {

// The object names of a query window's frame: each window keeps the names its tests and saved
// layouts know.
struct TQueryFrameNames {
    const char* RunAction;
    const char* StopAction;
    const char* ToolBar;
    const char* Splitter;
    const char* Editor;
    TQueryLanguage Language;
    bool Highlight;
};

// What MakeQueryFrame makes: Outer holds Body; the window adds its own buttons after the vertical
// tool bar's second separator and the bar to Body, then calls AddQueryEditor (so that the tab
// order follows the window from left to right) and puts its result pages below Editor.
struct TQueryFrame {
    QVBoxLayout* Outer;
    QHBoxLayout* Body;
    QAction* Run;  // F8 and F5 while the focus is in the window
    QAction* Clear;
    QAction* Stop;  // disabled until a command runs
    QToolBar* ToolBar;
    QToolButton* Load;
    QToolButton* Save;
    QToolButton* ClearButton;
    QToolButton* RunButton;
    QToolButton* StopButton;
    QSplitter* Splitter = nullptr;
    QsciScintilla* Editor = nullptr;
};
TQueryFrame MakeQueryFrame(QWidget* form, const TQueryFrameNames& names);
// The vertical splitter with the command editor at its top, into frame.Splitter and frame.Editor.
void AddQueryEditor(QWidget* form, const TQueryFrameNames& names, TQueryFrame& frame);

// A tool button named name with a hint (and its action when given).
QToolButton* AddToolButton(QToolBar* bar, const char* name, const char* hint, QAction* action = nullptr);
// A file dialog of the window, Qt's own, for one kind of file ("sql", "mq"); the extension is
// matched without regard to letter case.
QFileDialog* MakeFileDialog(QWidget* parent, const char* name, bool save, const std::string& filter,
                            const std::string& defaultExt);
// The chosen file, empty when the dialog was cancelled.
std::string RunFileDialog(QFileDialog* dialog);
// Columns sized to their contents, every one wider than maxWidth cut to maxWidth (others unchanged).
void FitGridColumns(QTableView* grid, int maxWidth);

}  // namespace quorlix
