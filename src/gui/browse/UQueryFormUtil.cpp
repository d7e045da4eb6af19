#include "gui/browse/UQueryFormUtil.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/UFileNameEdit.h"

namespace quorlix {

QToolButton* AddToolButton(QToolBar* bar, const char* name, const char* hint, QAction* action) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    if (action) b->setDefaultAction(action);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->addWidget(b);
    return b;
}

QFileDialog* MakeFileDialog(QWidget* parent, const char* name, bool save, const std::string& filter,
                            const std::string& defaultExt) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(name);
    PrepareFileDialog(*d, filter, defaultExt);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setFilter(d->filter() & ~QDir::CaseSensitive);
    return d;
}

std::string RunFileDialog(QFileDialog* dialog) {
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().first().toStdString();
}

void FitGridColumns(QTableView* grid, int maxWidth) {
    grid->resizeColumnsToContents();
    QHeaderView* h = grid->horizontalHeader();
    for (int c = 0; c < h->count(); ++c)
        if (h->sectionSize(c) > maxWidth) h->resizeSection(c, maxWidth);
}

}  // namespace quorlix
