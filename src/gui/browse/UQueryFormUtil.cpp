/*
 * Builds the frame both query windows share, plus small helpers around it. MakeQueryFrame creates
 * the outer layout, the Run, Clear and Stop actions and a vertical tool bar with Open, Save,
 * Clear, Run and Stop buttons. The caller then adds its own buttons and puts the bar in Body, and
 * only after that calls AddQueryEditor, which places the editor at the top of a new vertical
 * splitter. MakeFileDialog and RunFileDialog wrap a modal Qt file dialog, and FitGridColumns caps
 * column widths.
 */
#include "gui/browse/UQueryFormUtil.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/UFileNameEdit.h"

namespace quorlix {

QToolButton* AddToolButton(QToolBar* bar, const char* name, const char* hint, QAction* action) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    if (action) b->setDefaultAction(action);
    // Set after setDefaultAction, so the hint replaces the tooltip that the action gives the
    // button.
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->addWidget(b);
    return b;
}

TQueryFrame MakeQueryFrame(QWidget* form, const TQueryFrameNames& names) {
    TQueryFrame f{};
    f.Outer = new QVBoxLayout(form);
    f.Outer->setContentsMargins(0, 0, 0, 0);
    f.Outer->setSpacing(0);
    f.Body = new QHBoxLayout;
    f.Body->setContentsMargins(0, 0, 0, 0);
    f.Body->setSpacing(0);
    // Stretch 1 gives Body all the height that Outer has beyond the widgets added below it, such
    // as a status bar.
    f.Outer->addLayout(f.Body, 1);

    f.Run = new QAction("Run", form);
    f.Run->setObjectName(names.RunAction);
    f.Run->setToolTip("Execute");
    // Either key triggers Run. With this context a key pressed while another open query window has
    // the focus does not reach this window's action.
    f.Run->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    f.Run->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A QAction's shortcuts only work once the action belongs to a widget. Adding it to the form
    // is what makes F8 and F5 live.
    form->addAction(f.Run);
    f.Clear = new QAction("Clear", form);
    f.Clear->setObjectName("actClear");
    f.Clear->setToolTip("Clear Text");
    f.Stop = new QAction("Stop Execute", form);
    f.Stop->setObjectName(names.StopAction);
    f.Stop->setToolTip("Stop Fetch");
    // Stays disabled until the window enables it; the frame never does.
    f.Stop->setEnabled(false);

    f.ToolBar = new QToolBar(form);
    f.ToolBar->setObjectName(names.ToolBar);
    f.ToolBar->setOrientation(Qt::Vertical);
    f.Load = AddToolButton(f.ToolBar, "tbLoad", "Open Sql File");
    f.Load->setText("Open");
    f.Save = AddToolButton(f.ToolBar, "tbSave", "Save Sql");
    f.Save->setText("Save");
    f.ClearButton = AddToolButton(f.ToolBar, "tbClear", "Clear Text", f.Clear);
    f.ToolBar->addSeparator();
    f.RunButton = AddToolButton(f.ToolBar, "tbRun", "Execute", f.Run);
    f.StopButton = AddToolButton(f.ToolBar, "tbBreak", "Stop Fetch", f.Stop);
    f.ToolBar->addSeparator();
    return f;
}

void AddQueryEditor(QWidget* form, const TQueryFrameNames& names, TQueryFrame& frame) {
    frame.Splitter = new QSplitter(Qt::Vertical, form);
    frame.Splitter->setObjectName(names.Splitter);
    // The editor is created as a child of the splitter, so it becomes the splitter's first pane.
    frame.Editor = CreateQueryEditor(frame.Splitter, names.Language, names.Highlight);
    frame.Editor->setObjectName(names.Editor);
    frame.Editor->setMinimumHeight(60);
}

QFileDialog* MakeFileDialog(QWidget* parent, const char* name, bool save, const std::string& filter,
                            const std::string& defaultExt) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(name);
    PrepareFileDialog(*d, filter, defaultExt);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Clearing QDir::CaseSensitive lets a file named "A.SQL" show under the "*.sql" filter.
    d->setFilter(d->filter() & ~QDir::CaseSensitive);
    return d;
}

std::string RunFileDialog(QFileDialog* dialog) {
    // Cancelling the dialog, or accepting it with no file selected, both give an empty string,
    // which callers treat as "do nothing".
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().first().toStdString();
}

void FitGridColumns(QTableView* grid, int maxWidth) {
    grid->resizeColumnsToContents();
    QHeaderView* h = grid->horizontalHeader();
    // With maxWidth 200, a column that fits its contents at 350 is cut to 200, and one at 80 stays
    // at 80.
    for (int c = 0; c < h->count(); ++c)
        if (h->sectionSize(c) > maxWidth) h->resizeSection(c, maxWidth);
}

}  // namespace quorlix
