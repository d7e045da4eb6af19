#pragma once
// Pieces the two query windows share: the vertical tool bar's buttons, the file dialogs of their
// command files, and the width rule of their grids.
#include <string>

class QAbstractButton;
class QAction;
class QFileDialog;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;

namespace quorlix {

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
