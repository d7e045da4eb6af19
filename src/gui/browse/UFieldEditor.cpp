/*
 * Edits one field of the current record in a modal window built in code. A TFieldEditor subclass
 * owns the data link and the view selector and creates both through Init. Init ties the selector's
 * pages to the window's page control and hands the link to the window. Each time the window is
 * shown it drops a pending edit, numbers the record, rebinds the current view, sets the title and
 * enables Prior and Next. Moving records or closing the window first applies the view's changes
 * and asks whether to post them, and a page change writes back the previous page's changes before
 * binding the new view.
 */
#include "gui/browse/UFieldEditor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/dac/UUniDataSet.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UDataSetModel.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

// ---- editor window ------------------------------------------------------------------------------

TFieldEditForm::TFieldEditForm(QWidget* parent) : QDialog(parent) {}

TDBViewForm* TFieldEditForm::CurrentView() const {
    return ViewSelector ? ViewSelector->GetViewForm() : nullptr;
}

bool TFieldEditForm::Execute() {
    if (!DataLink || !DataLink->DataSource) return false;
    exec();
    // Applying the view's changes runs before AskToSave because writing to the field puts the data
    // link into editing, and AskToSave only asks while the link is editing.
    Guarded([this] {
        if (ViewSelector) ViewSelector->ApplyPendingChanges();
        AskToSave();
    });
    // The view lets go of the field only after the window has closed and the save question has
    // been answered.
    if (TDBViewForm* view = CurrentView()) view->ReleaseDataLink();
    return true;
}

void TFieldEditForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!DataLink || !DataLink->DataSource) return;
    Guarded([this] {
        // A leftover edit from outside the window is cancelled, so the window opens on the stored
        // value and a later "Save Changes?" covers only edits made here.
        if (DataLink->Editing()) DataLink->DataSource->Cancel();
        ShowFieldState();
        UpdateNavigation();
    });
}

void TFieldEditForm::RebuildView() {
    TDBViewForm* view = CurrentView();
    if (!view) return;
    // Releasing before rebinding makes the view show the field again for the current row, and the
    // search entries are then pointed at this view's actions.
    view->ReleaseDataLink();
    view->SetDataLink(DataLink);
    BindSearchActions();
}

void TFieldEditForm::ShowFieldState() {
    // RecNo counts from 1, so grid row 0 shows as record 1.
    RecNo = DataLink->DataSource->CurrentRow() + 1;
    RebuildView();
    // For example, FieldName "NAME" on a read-only link gives the title "Column: NAME
    // (ReadOnly)".
    setWindowTitle(QString::fromStdString("Column: " + DataLink->FieldName +
                                          (DataLink->ReadOnly ? "  (ReadOnly)" : "")));
}

void TFieldEditForm::UpdateNavigation() {
    TDataSetModel* source = DataLink->DataSource;
    TUniDataSet* ds = source->DataSet();
    const int row = source->CurrentRow();
    // Prior is enabled only when the current row is past the first one; on row 0 it stays
    // disabled.
    if (PriorAction) PriorAction->setEnabled(row > 0 && RecNo > 1);
    if (NextAction)
        NextAction->setEnabled(ds && ds->Active() && (row + 1 < source->rowCount() || !ds->AllFetched()));
}

void TFieldEditForm::BindSearchActions() {
    TDBViewForm* view = CurrentView();
    // The three arrays share the order Find, Find Next, Replace; with no current view every action
    // slot is null.
    QAction* actions[3] = {view ? view->FindAction : nullptr, view ? view->FindNextAction : nullptr,
                           view ? view->ReplaceAction : nullptr};
    const char* captions[3] = {"Find", "Find Next", "Replace"};
    QToolButton* buttons[3] = {tbFind, tbFindNext, tbReplace};
    // The menu is rebuilt on each bind, so it holds the current view's actions or disabled
    // captions in their place.
    if (mnuSearch) mnuSearch->clear();
    for (int i = 0; i < 3; ++i) {
        if (actions[i]) {
            if (mnuSearch) mnuSearch->addAction(actions[i]);
            if (buttons[i]) {
                buttons[i]->setDefaultAction(actions[i]);
                // setDefaultAction copies the action's text onto the button, so the fixed caption
                // is set again after it.
                buttons[i]->setText(captions[i]);
            }
        } else {
            if (mnuSearch) mnuSearch->addAction(captions[i])->setEnabled(false);
            if (buttons[i]) {
                // Dropping the previous default action stops the button from still firing the
                // action of the view that was bound before.
                buttons[i]->removeAction(buttons[i]->defaultAction());
                buttons[i]->setDefaultAction(nullptr);
                buttons[i]->setText(captions[i]);
                buttons[i]->setEnabled(false);
            }
        }
        // The window's shortcuts reach the view's actions wherever the focus is.
        if (actions[i] && !this->actions().contains(actions[i])) addAction(actions[i]);
    }
}

void TFieldEditForm::AskToSave() {
    // Nothing is asked when the link is not editing, so an unchanged record moves without a
    // prompt.
    if (!DataLink || !DataLink->Editing()) return;
    if (AskYesNo("Save Changes?", "Save", this)) {
        // The view's changes are applied once more just before posting, so text typed since the
        // last apply is included.
        if (ViewSelector) ViewSelector->ApplyPendingChanges();
        DataLink->DataSource->Post();
    } else {
        DataLink->DataSource->Cancel();
    }
}

void TFieldEditForm::Prior() {
    AskToSave();
    // The current record's edit is settled and the view released before the data source moves, so
    // the view never holds the old record across the move.
    if (TDBViewForm* view = CurrentView()) view->ReleaseDataLink();
    DataLink->DataSource->Prior();
    RecNo = DataLink->DataSource->CurrentRow() + 1;
    RebuildView();
    UpdateNavigation();
}

void TFieldEditForm::Next() {
    AskToSave();
    if (TDBViewForm* view = CurrentView()) view->ReleaseDataLink();
    DataLink->DataSource->Next();
    RecNo = DataLink->DataSource->CurrentRow() + 1;
    RebuildView();
    UpdateNavigation();
}

// ---- the designed window --------------------------------------------------------------------------

TCommonFieldEditForm::TCommonFieldEditForm(QWidget* parent) : TFieldEditForm(parent) {
    setObjectName("CommonFieldEditForm");
    setWindowTitle("Field Data Editor");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    layout->setMenuBar(MainMenu);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar1");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(ToolBar);

    QStyle* s = style();
    acLoad = new QAction(s->standardIcon(QStyle::SP_DialogOpenButton), "Load", this);
    acLoad->setObjectName("acLoad");
    acLoad->setToolTip("Load form file");
    acSave = new QAction(s->standardIcon(QStyle::SP_DialogSaveButton), "Save", this);
    acSave->setObjectName("acSave");
    acSave->setToolTip("Save to file");
    acPrior = new QAction(s->standardIcon(QStyle::SP_ArrowBack), "Prior", this);
    acPrior->setObjectName("acPrior");
    // Prior and Next start disabled; UpdateNavigation enables them when the window is shown and
    // after each move.
    acPrior->setEnabled(false);
    acNext = new QAction(s->standardIcon(QStyle::SP_ArrowForward), "Next", this);
    acNext->setObjectName("acNext");
    acNext->setEnabled(false);
    mniFont = new QAction("Font", this);
    mniFont->setObjectName("mniFont");
    // The base class's navigation logic only reaches these two actions through the PriorAction and
    // NextAction pointers.
    PriorAction = acPrior;
    NextAction = acNext;

    ToolBar->addAction(acLoad);
    ToolBar->addAction(acSave);
    auto searchButton = [&](const char* name, const char* caption) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(name);
        b->setText(caption);
        // Each search button starts disabled and has no action; BindSearchActions gives it the
        // current view's action when the view has one.
        b->setEnabled(false);
        ToolBar->addWidget(b);
        return b;
    };
    tbFind = searchButton("tbFind", "Find");
    tbFindNext = searchButton("tbFindNext", "Find Next");
    tbReplace = searchButton("tbReplace", "Replace");
    ToolBar->addSeparator();
    ToolBar->addAction(acPrior);
    ToolBar->addAction(acNext);

    QMenu* file = MainMenu->addMenu("File");
    file->addAction(acLoad);
    file->addAction(acSave);
    QMenu* edit = MainMenu->addMenu("Edit");
    // Each edit command acts on whichever QPlainTextEdit has the focus, and does nothing when the
    // focus is on another kind of widget.
    auto editAction = [&](const char* caption, const char* keys, void (QPlainTextEdit::*slot)()) {
        QAction* a = edit->addAction(caption);
        a->setShortcut(QKeySequence(keys));
        connect(a, &QAction::triggered, this, [this, slot] {
            if (auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) (memo->*slot)();
        });
    };
    editAction("Cut", "Ctrl+X", &QPlainTextEdit::cut);
    editAction("Copy", "Ctrl+C", &QPlainTextEdit::copy);
    editAction("Paste", "Ctrl+V", &QPlainTextEdit::paste);
    editAction("Select All", "Ctrl+A", &QPlainTextEdit::selectAll);
    editAction("Undo", "Ctrl+Z", &QPlainTextEdit::undo);
    QMenu* view = MainMenu->addMenu("View");
    view->addAction(mniFont);
    mnuSearch = MainMenu->addMenu("Search");
    mnuSearch->setObjectName("mnuSearch");
    // These disabled entries stand in until a view with search actions is bound.
    for (const char* c : {"Find", "Find Next", "Replace"}) mnuSearch->addAction(c)->setEnabled(false);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl1");
    // With the tab bar hidden, the pages show no tabs of their own.
    PageControl->tabBar()->hide();
    layout->addWidget(PageControl, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar1");
    lblRecNo = new QLabel(StatusBar);
    StatusBar->addWidget(lblRecNo, 1);
    layout->addWidget(StatusBar);

    connect(acLoad, &QAction::triggered, this, [this] { Guarded([this] { acLoadExecute(); }); });
    connect(acSave, &QAction::triggered, this, [this] { Guarded([this] { acSaveExecute(); }); });
    connect(mniFont, &QAction::triggered, this, [this] { Guarded([this] { mniFontClick(); }); });
    connect(acPrior, &QAction::triggered, this, [this] { Guarded([this] { Prior(); }); });
    connect(acNext, &QAction::triggered, this, [this] { Guarded([this] { Next(); }); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        Guarded([&] {
            if (!ViewSelector) return;
            // LastPage starts at -1, so the first page change applies nothing. The range check
            // also skips a page index with no entry in Views.
            if (LastPage >= 0 && static_cast<size_t>(LastPage) < ViewSelector->Views.size()) {
                TDBViewForm* before = ViewSelector->Views[static_cast<size_t>(LastPage)].second;
                if (before && before->IsModified()) before->ApplyChanges();
            }
            LastPage = index;
            if (TDBViewForm* v = CurrentView(); v && DataLink) {
                v->SetDataLink(DataLink);
                BindSearchActions();
            }
        });
    });

    resize(688, 426);
    // The window is centred on the owner's top-level window.
    if (QWidget* main = parent ? parent->window() : nullptr)
        move(main->geometry().center() - rect().center());
}

void TCommonFieldEditForm::SetDataLink(TFieldDataLink* link) {
    TFieldEditForm::SetDataLink(link);
    // Load is disabled when there is no link or the link is read-only.
    acLoad->setEnabled(link && !link->ReadOnly);
}

void TCommonFieldEditForm::acLoadExecute() {
    if (TDBViewForm* v = CurrentView()) v->LoadFromFile();
}

void TCommonFieldEditForm::acSaveExecute() {
    if (TDBViewForm* v = CurrentView()) v->SaveToFile();
}

void TCommonFieldEditForm::mniFontClick() {
    if (TDBViewForm* v = CurrentView()) v->ChangeFont();
}

// ---- editors ----------------------------------------------------------------------------------

TFieldEditor::TFieldEditor(QWidget* owner)
    : QObject(owner), DataLink(std::make_unique<TFieldDataLink>()), Owner(owner) {}

// The window is a child of the owner and goes with it.
TFieldEditor::~TFieldEditor() { disconnect(SourceGone); }

void TFieldEditor::Init() {
    // The order matters: the selector needs the link and the page control as its Container before
    // CreateViewForms fills the pages. Init runs from the subclass constructors so that the
    // virtual Create calls reach the subclass.
    ViewSelector = CreateViewSelector();
    ViewSelector->DataLink = DataLink.get();
    EditForm = CreateEditForm(Owner);
    EditForm->SetDataLink(DataLink.get());
    EditForm->ViewSelector = ViewSelector.get();
    ViewSelector->Container = EditForm->PageControl;
    ViewSelector->CreateViewForms();
}

void TFieldEditor::SetDataSource(TDataSetModel* source) {
    // The connection to the previous source is dropped first, so that source's destruction cannot
    // clear a newer source.
    disconnect(SourceGone);
    DataLink->DataSource = source;
    if (source)
        SourceGone = connect(source, &QObject::destroyed, this, [this] { DataLink->DataSource = nullptr; });
    if (EditForm) EditForm->SetDataLink(DataLink.get());
}

bool TFieldEditor::Execute() {
    EditForm->SetDataLink(DataLink.get());
    return EditForm->Execute();
}

TStringEditor::TStringEditor(QWidget* owner) : TFieldEditor(owner) { Init(); }

TFieldEditForm* TStringEditor::CreateEditForm(QWidget* owner) { return new TCommonFieldEditForm(owner); }

std::unique_ptr<TDBViewFormSelector> TStringEditor::CreateViewSelector() {
    return std::make_unique<TStringDBViewFormSelector>();
}

TDateEditor::TDateEditor(QWidget* owner) : TFieldEditor(owner) { Init(); }

TFieldEditForm* TDateEditor::CreateEditForm(QWidget* owner) { return new TCommonFieldEditForm(owner); }

std::unique_ptr<TDBViewFormSelector> TDateEditor::CreateViewSelector() {
    return std::make_unique<TDateDBViewFormSelector>();
}

}  // namespace quorlix
