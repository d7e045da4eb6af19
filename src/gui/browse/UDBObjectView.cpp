/*
 * Drives the target database's tree, schema combo and commands against a TDBObjectFactory bound by
 * Refresh. Refresh takes the factory's dictionary, dialect and connection, fills the combo,
 * rebuilds the tree (database root, then "Tables" and "Views" folders, then objects), enables the
 * actions and syncs their state with the selection. Clear unbinds and disables everything again.
 * Each signal handler runs inside Guarded, and the handlers do nothing until Factory is set. The
 * Filling flag keeps the schema combo's own change handler quiet while the code itself fills or
 * clears it.
 */
#include "gui/browse/UDBObjectView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

#include "db/USqlExecutor.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {
// These captions are also the keys that Folder and GetSelectedTableName match on. Changing one
// changes that lookup too.
const char* const kTables = "Tables";
const char* const kViews = "Views";

// Actions start disabled. Refresh enables all of them and Clear disables them again.
std::unique_ptr<QAction> MakeAction(const char* name, const char* caption, const char* hint) {
    auto a = std::make_unique<QAction>(caption);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setEnabled(false);
    return a;
}

const char* const kPleaseSelect = "Please select a table.";
}  // namespace

TDBObjectView::TDBObjectView(const TDBTreeControls& controls)
    : Controls(controls), SqlExecutor(std::make_unique<TUniSqlExecutor>()) {
    actRefresh = MakeAction("actRefreshDBObjects", "Refresh Database Objects", "Refresh Database Objects");
    actCreateTable = MakeAction("actCreateTable", "Create Table", "Create New Table");
    actDropTable = MakeAction("actDropTable", "Drop Table", "Drop Table");
    actViewTableStruct = MakeAction("actViewTableStruct", "View Table Struct", "View Table Struct");
    actEditTableStruct = MakeAction("actEditTableStruct", "Edit Table Struct", "Edit Table Struct");
    actViewTableData = MakeAction("actViewTableDataOfTree", "View Table Data", "View Table Data");
    // Each action runs its member step inside Guarded. Because the connection uses this as its
    // context object, Qt drops it when the view is destroyed.
    auto on = [this](QAction* a, void (TDBObjectView::*step)()) {
        connect(a, &QAction::triggered, this, [this, step] { Guarded([this, step] { (this->*step)(); }); });
    };
    on(actRefresh.get(), &TDBObjectView::ReloadObjects);
    on(actCreateTable.get(), &TDBObjectView::CreateTable);
    on(actDropTable.get(), &TDBObjectView::DropTable);
    on(actViewTableStruct.get(), &TDBObjectView::ViewTableStruct);
    on(actEditTableStruct.get(), &TDBObjectView::EditTableStruct);
    connect(actViewTableData.get(), &QAction::triggered, this, [this] {
        Guarded([this] {
            if (Controls.OnViewData) Controls.OnViewData();
        });
    });
    // Index changes caused by clearing or filling the combo, or arriving before any factory is
    // bound, do not trigger SchemaChanged.
    if (Controls.SchemaCombo)
        connect(Controls.SchemaCombo, &QComboBox::currentIndexChanged, this, [this](int) {
            if (!Filling && Factory) Guarded([this] { SchemaChanged(); });
        });
    if (Controls.Tree) {
        connect(Controls.Tree, &QTreeWidget::currentItemChanged, this,
                [this] { Guarded([this] { TreeChange(); }); });
        connect(Controls.Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
            Guarded([this] {
                if (Factory && Controls.OnViewData) Controls.OnViewData();
            });
        });
    }
}

TDBObjectView::~TDBObjectView() = default;

std::vector<QAction*> TDBObjectView::AllActions() const {
    return {actRefresh.get(),         actCreateTable.get(),     actDropTable.get(),
            actViewTableStruct.get(), actEditTableStruct.get(), actViewTableData.get()};
}

// Returns an empty icon when there is no image list or the index is out of range; for example,
// index 4 with three icons gives an empty icon.
QIcon TDBObjectView::Image(int index) const {
    if (!Controls.Images || index < 0 || static_cast<size_t>(index) >= Controls.Images->size()) return {};
    return (*Controls.Images)[static_cast<size_t>(index)];
}

// The order matters. LoadSchemas sets the combo text that ReloadObjects reads as the schema.
// InitTree creates the folders that FillFolder looks up. TreeChange runs after every action is
// enabled, so it can disable the ones that do not fit the current selection. A factory without a
// catalog throws after Factory is set but before the tree changes.
void TDBObjectView::Refresh(TDBObjectFactory& factory) {
    Factory = &factory;
    Dictionary = factory.GetDictionary();
    if (!Dictionary) throw Exception("The database type \"" + factory.GetDBType() + "\" has no catalog.");
    // Dialect may be null; the code that uses it checks for that.
    Dialect = TDBObjectFactory::CreateDBHelper(factory.GetDBType());
    // Names as the server behind the connection quotes them (an ODBC data source).
    if (Dialect) Dialect->ReadServer(factory.GetConnection());
    SqlExecutor->SetConnection(factory.GetConnection());
    LoadSchemas();
    InitTree();
    ReloadObjects();
    for (QAction* a : AllActions()) a->setEnabled(true);
    TreeChange();
}

void TDBObjectView::Clear() {
    // Factory is still set at this point, so only Filling keeps the combo's clear from calling
    // SchemaChanged.
    Filling = true;
    if (Controls.SchemaCombo) Controls.SchemaCombo->clear();
    Filling = false;
    if (Controls.Tree) Controls.Tree->clear();
    for (QAction* a : AllActions()) a->setEnabled(false);
    Factory = nullptr;
    Dictionary = nullptr;
}

// Expects Controls.SchemaCombo to be set. TDone resets Filling on every exit, including the early
// return and any exception from the catalog.
void TDBObjectView::LoadSchemas() {
    QComboBox* combo = Controls.SchemaCombo;
    Filling = true;
    struct TDone {
        bool& F;
        ~TDone() { F = false; }
    } done{Filling};
    combo->clear();
    const bool visible = Dictionary->HasSchema();
    combo->setVisible(visible);
    if (Controls.SchemaLabel) Controls.SchemaLabel->setVisible(visible);
    if (!visible) return;
    std::unique_ptr<TStringList> schemas = Dictionary->GetSchemas();
    for (size_t i = 0; i < schemas->Count(); ++i) combo->addItem(QString::fromStdString((*schemas)[i]));
    // If the current schema is not in the list, findText gives -1. The combo then has no
    // selection, and SelectedSchema becomes empty.
    combo->setCurrentIndex(
        combo->findText(QString::fromStdString(Dictionary->GetCurrentSchema()), Qt::MatchExactly));
    combo->setEnabled(true);
    Dictionary->SelectedSchema = combo->currentText().toStdString();
}

// The root is renamed and the logon switched to the new schema before the reload. SelectedSchema
// is recorded only after the reload, so a failing reload leaves the old value in place.
void TDBObjectView::SchemaChanged() {
    const std::string schema = Controls.SchemaCombo->currentText().toStdString();
    if (QTreeWidgetItem* root = Controls.Tree->topLevelItemCount() ? Controls.Tree->topLevelItem(0) : nullptr)
        root->setText(0, QString::fromStdString(schema));
    if (TDBLogon* logon = Factory->GetDBLogon()) logon->SetDatabase(schema);
    ReloadObjects();
    Dictionary->SelectedSchema = schema;
}

void TDBObjectView::InitTree() {
    QTreeWidget* tree = Controls.Tree;
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setHeaderHidden(true);
    // BuildMenus runs before the tree is rebuilt. Icons 0 to 2 mark the root and the folders;
    // FillFolder uses 3 for tables and 4 for views. ShowIndicator shows an expand mark even on an
    // empty folder.
    BuildMenus();
    tree->clear();
    auto* root =
        new QTreeWidgetItem(tree, QStringList(QString::fromStdString(Dictionary->GetDatabaseName())));
    root->setIcon(0, Image(0));
    auto* tables = new QTreeWidgetItem(root, QStringList(kTables));
    tables->setIcon(0, Image(1));
    tables->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    auto* views = new QTreeWidgetItem(root, QStringList(kViews));
    views->setIcon(0, Image(2));
    views->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void TDBObjectView::BuildMenus() {
    QMenu* popup = Controls.PopupMenu;
    if (!popup) return;
    const QList<QAction*> existing = popup->actions();
    // The actions are inserted at the top of the pop-up only when its first entry is not already
    // Refresh, so repeated Refresh calls do not add duplicates. The main menu receives them once,
    // guarded by MainMenuBuilt.
    if (existing.isEmpty() || existing.first()->text() != actRefresh->text()) {
        QAction* before = existing.isEmpty() ? nullptr : existing.first();
        for (QAction* a : AllActions()) popup->insertAction(before, a);
        if (Controls.MenuItem && !MainMenuBuilt) {
            for (QAction* a : AllActions()) Controls.MenuItem->addAction(a);
            MainMenuBuilt = true;
        }
    }
    UpdateMenuVisibility();
}

void TDBObjectView::UpdateMenuVisibility() {
    // The actions stand in both menus, so their visibility is the entries'.
    actEditTableStruct->setVisible(Dialect && Dialect->SupportsAlterTable());
    // Without a dictionary or dialect, the design commands stay visible. With a dialect, they
    // follow SupportsTableDesign.
    const bool design = !Dictionary || !Dialect || Dialect->SupportsTableDesign();
    actCreateTable->setVisible(design);
    actDropTable->setVisible(design);
    actViewTableStruct->setVisible(design);
}

// Finds a folder by its caption under the first top-level item. Returns null when the tree is
// empty or no folder matches.
QTreeWidgetItem* TDBObjectView::Folder(const char* caption) const {
    QTreeWidgetItem* root = Controls.Tree->topLevelItemCount() ? Controls.Tree->topLevelItem(0) : nullptr;
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == caption) return root->child(i);
    return nullptr;
}

void TDBObjectView::FillFolder(const char* caption, const TStringList& names, int image) {
    QTreeWidgetItem* folder = Folder(caption);
    if (!folder) return;
    // The old items are detached and deleted before the new names are added.
    qDeleteAll(folder->takeChildren());
    for (size_t i = 0; i < names.Count(); ++i) {
        auto* item = new QTreeWidgetItem(folder, QStringList(QString::fromStdString(names[i])));
        item->setIcon(0, Image(image));
    }
}

void TDBObjectView::ReloadObjects() {
    if (!Dictionary) return;
    TBusyCursor busy;
    // With no combo, the catalog is asked for an empty schema.
    const std::string schema = Controls.SchemaCombo ? Controls.SchemaCombo->currentText().toStdString() : "";
    // Both lists are read before the tree changes, so a failing catalog leaves it as it was.
    std::unique_ptr<TStringList> tables = Dictionary->GetTables(schema);
    std::unique_ptr<TStringList> views = Dictionary->GetViews(schema);
    // The selected table or view stays selected while it is still listed.
    QTreeWidgetItem* current = Controls.Tree->currentItem();
    // Only a third-level item counts as a selected object. For example, "Tables"/"orders" is
    // selected again after the refill if orders is still listed; otherwise nothing is reselected.
    const bool objectSelected = current && current->parent() && current->parent()->parent();
    const QString selectedFolder = objectSelected ? current->parent()->text(0) : QString();
    const QString selectedName = objectSelected ? current->text(0) : QString();
    FillFolder(kTables, *tables, 3);
    FillFolder(kViews, *views, 4);
    if (objectSelected)
        if (QTreeWidgetItem* folder = Folder(selectedFolder.toStdString().c_str()))
            for (int i = 0; i < folder->childCount(); ++i)
                if (folder->child(i)->text(0) == selectedName) {
                    Controls.Tree->setCurrentItem(folder->child(i));
                    break;
                }
    Controls.Tree->expandAll();
    Controls.Tree->viewport()->update();
    // Brings the action states in line with whatever selection the refill left.
    TreeChange();
}

std::string TDBObjectView::GetSelectedSchema() {
    QComboBox* combo = Controls.SchemaCombo;
    // LoadSchemas hides the combo for databases without schemas, so those give an empty schema
    // here.
    return combo && !combo->isHidden() ? combo->currentText().toStdString() : std::string();
}

std::string TDBObjectView::GetSelectedObjectName() {
    QTreeWidgetItem* item = Controls.Tree ? Controls.Tree->currentItem() : nullptr;
    if (!item || !item->parent() || !item->parent()->parent()) return {};
    return item->text(0).toStdString();
}

std::string TDBObjectView::GetSelectedTableName() {
    QTreeWidgetItem* item = Controls.Tree ? Controls.Tree->currentItem() : nullptr;
    // A third-level item under "Views" gives empty here, but it still counts for
    // GetSelectedObjectName.
    if (!item || !item->parent() || !item->parent()->parent() || item->parent()->text(0) != kTables)
        return {};
    return item->text(0).toStdString();
}

// Does nothing before Refresh. Otherwise it writes the selected table, or an empty string for a
// view, folder or root, into the dictionary.
void TDBObjectView::TreeChange() {
    if (!Factory) return;
    actViewTableData->setEnabled(!GetSelectedObjectName().empty());
    const bool table = !GetSelectedTableName().empty();
    actDropTable->setEnabled(table);
    actViewTableStruct->setEnabled(table);
    actEditTableStruct->setEnabled(table);
    if (Dictionary) Dictionary->SelectedTable = GetSelectedTableName();
}

// An unregistered dialog slot shows a notice instead of opening. After the dialog, the tree is
// reloaded whatever the dialog's outcome.
void TDBObjectView::CreateTable() {
    if (!TShellPlugins::CreateTable) {
        NotAvailable("The create-table dialog");
        return;
    }
    TShellPlugins::CreateTable(*Factory, Controls.Tree ? Controls.Tree->window() : nullptr);
    ReloadObjects();
}

void TDBObjectView::DropTable() {
    const std::string name = GetSelectedTableName();
    if (name.empty()) {
        ShowMessage(kPleaseSelect);
        return;
    }
    // The schema is read before the confirmation. If the statement throws, the exception leaves
    // before the reload, and the tree stays as it was.
    const std::string schema = GetSelectedSchema();
    if (!ConfirmOkCancel("Drop table " + name + "?")) return;
    // The statement names the table the catalog listed (and the user confirmed), quoted by the dialect.
    SqlExecutor->Execute(Dictionary->GetDropTableSql(schema, name));
    ReloadObjects();
}

void TDBObjectView::ViewTableStruct() {
    const std::string name = GetSelectedTableName();
    if (name.empty()) {
        ShowMessage(kPleaseSelect);
        return;
    }
    if (!TShellPlugins::ViewTableStruct) {
        NotAvailable("The table-structure dialog");
        return;
    }
    // Viewing changes nothing, so unlike the create and edit commands this does not reload the
    // tree.
    TShellPlugins::ViewTableStruct(*Factory, GetSelectedSchema(), name, Controls.Tree->window());
}

void TDBObjectView::EditTableStruct() {
    const std::string name = GetSelectedTableName();
    if (name.empty()) {
        ShowMessage(kPleaseSelect);
        return;
    }
    if (!TShellPlugins::EditTableStruct) {
        NotAvailable("The edit-table dialog");
        return;
    }
    TShellPlugins::EditTableStruct(*Factory, GetSelectedSchema(), name, Controls.Tree->window());
    ReloadObjects();
}

}  // namespace quorlix
