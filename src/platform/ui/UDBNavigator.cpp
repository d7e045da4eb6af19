/*
 * Builds the navigator toolbar and ties each action to one step of the bound TDataSetModel. An
 * action does nothing while no model is set. Otherwise it runs its step through Guarded and then
 * recomputes every enabled state with UpdateButtons. The model's StateChanged and
 * CurrentRowChanged signals trigger the same recomputation, so the buttons also follow changes
 * made from the grid or from code.
 */
#include "platform/ui/UDBNavigator.h"

#include <QAction>
#include <QStyle>

#include "platform/dac/UUniDataSet.h"
#include "platform/ui/UDataSetModel.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

TDBNavigator::TDBNavigator(QWidget* parent) : QToolBar(parent) {
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle* s = style();
    // The icon comes from the current style; when a text is given the icon is dropped and the
    // action shows that text instead, as Insert shows "+".
    auto make = [&](const char* name, const char* hint, QStyle::StandardPixmap icon, const char* text) {
        QAction* a = addAction(s->standardIcon(icon), hint);
        a->setObjectName(name);
        a->setToolTip(hint);
        if (text) {
            a->setIcon(QIcon());
            a->setText(text);
        }
        return a;
    };
    nbFirst = make("nbFirst", "First record", QStyle::SP_MediaSkipBackward, nullptr);
    nbPrior = make("nbPrior", "Prior record", QStyle::SP_MediaSeekBackward, nullptr);
    nbNext = make("nbNext", "Next record", QStyle::SP_MediaSeekForward, nullptr);
    nbLast = make("nbLast", "Last record", QStyle::SP_MediaSkipForward, nullptr);
    addSeparator();
    nbInsert = make("nbInsert", "Insert record", QStyle::SP_FileIcon, "+");
    nbDelete = make("nbDelete", "Delete record", QStyle::SP_TrashIcon, "\u2212");
    nbEdit = make("nbEdit", "Edit record", QStyle::SP_FileDialogDetailedView, "\u270E");
    nbPost = make("nbPost", "Post edit", QStyle::SP_DialogApplyButton, nullptr);
    nbCancel = make("nbCancel", "Cancel edit", QStyle::SP_DialogCancelButton, nullptr);
    nbRefresh = make("nbRefresh", "Refresh data", QStyle::SP_BrowserReload, nullptr);
    // Hidden until OnRefresh is set; UpdateButtons re-checks that on every call, so setting
    // OnRefresh takes effect at the next update.
    nbRefresh->setVisible(false);

    // Model is checked when the action fires, not when it is connected, so actions wired here work
    // for any model set later.
    auto on = [this](QAction* a, std::function<void()> step) {
        connect(a, &QAction::triggered, this, [this, step] {
            if (!Model) return;
            Guarded(step);
            UpdateButtons();
        });
    };
    on(nbFirst, [this] { Model->First(); });
    on(nbPrior, [this] { Model->Prior(); });
    on(nbNext, [this] { Model->Next(); });
    on(nbLast, [this] { Model->Last(); });
    on(nbInsert, [this] { Model->Append(); });
    on(nbDelete, [this] {
        // The data set is only touched after the user confirms; a refused delete still goes
        // through UpdateButtons, which changes nothing.
        if (ConfirmOkCancel("Delete record?")) Model->Delete();
    });
    on(nbEdit, [this] { Model->Edit(); });
    on(nbPost, [this] { Model->Post(); });
    on(nbCancel, [this] { Model->Cancel(); });
    on(nbRefresh, [this] {
        if (OnRefresh) OnRefresh();
    });
    UpdateButtons();
}

void TDBNavigator::SetModel(TDataSetModel* model) {
    Model = model;
    if (Model) {
        connect(Model, &TDataSetModel::StateChanged, this, [this] { UpdateButtons(); });
        connect(Model, &TDataSetModel::CurrentRowChanged, this, [this] { UpdateButtons(); });
    }
    UpdateButtons();
}

void TDBNavigator::UpdateButtons() {
    nbRefresh->setVisible(static_cast<bool>(OnRefresh));
    // A null model gives a null data set, and every flag below then comes out false.
    TUniDataSet* ds = Model ? Model->DataSet() : nullptr;
    const bool active = ds && ds->Active();
    const bool editing = Model && Model->Editing();
    // CanModify is reached only when active is true, and that needs a model, so Model is never
    // null here.
    const bool canModify = active && Model->CanModify();
    const int row = Model ? Model->CurrentRow() : -1;
    const int rows = Model ? Model->rowCount() : 0;
    // Rows count from 0, so First and Prior are disabled on the first row, e.g. row 0.
    nbFirst->setEnabled(active && !editing && row > 0);
    nbPrior->setEnabled(active && !editing && row > 0);
    // Next and Last stay enabled on the last fetched row while rows remain to fetch: with 50 rows
    // fetched and row 49 current, they are enabled only if AllFetched is false. ds is only
    // dereferenced once active has proved it non-null.
    nbNext->setEnabled(active && !editing && (row + 1 < rows || !ds->AllFetched()));
    nbLast->setEnabled(active && !editing && (row + 1 < rows || !ds->AllFetched()));
    nbInsert->setEnabled(canModify && !editing);
    // Unlike Insert and Edit, Delete stays enabled during an edit.
    nbDelete->setEnabled(canModify && rows > 0);
    nbEdit->setEnabled(canModify && !editing && rows > 0);
    nbPost->setEnabled(editing);
    nbCancel->setEnabled(editing);
    nbRefresh->setEnabled(active && !editing);
}

}  // namespace quorlix
