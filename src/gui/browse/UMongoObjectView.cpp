/*
 * Drives the MongoDB object browser. Refresh binds a factory, fills the database combo, builds a
 * tree with the database as root and a "Collections" child, then lists the collections; Clear
 * unbinds the factory and disables the actions. The constructor makes the three actions disabled
 * and Refresh enables them. After that, UpdateActions keeps Drop and View on only while a
 * third-level node is selected. Every handler runs through Guarded, and the Filling flag mutes the
 * combo handler while code refills the combo, so only a user's choice switches databases.
 */
#include "gui/browse/UMongoObjectView.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTreeWidget>

#include "db/catalog/UMongoDictionary.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/logon/UMongoCommand.h"
#include "platform/rtl/UStringList.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {
const char* const kCollections = "Collections";

// Each action starts disabled and repeats its caption as tool tip and status tip.
std::unique_ptr<QAction> MakeAction(const char* name, const char* caption) {
    auto a = std::make_unique<QAction>(caption);
    a->setObjectName(name);
    a->setToolTip(caption);
    a->setStatusTip(caption);
    a->setEnabled(false);
    return a;
}
}  // namespace

TMongoObjectView::TMongoObjectView(const TMongoTreeControls& c)
    : DatabaseCombo(c.DatabaseCombo),
      Tree(c.Tree),
      Images(c.Images),
      PopupMenu(c.PopupMenu),
      MenuItem(c.MenuItem),
      OnViewCollection(c.OnViewCollection),
      OnDatabaseChanged(c.OnDatabaseChanged) {
    RefreshAction = MakeAction("actRefreshMongoObjects", "Refresh MongoDB Objects");
    DropAction = MakeAction("actDropCollection", "Drop Collection");
    ViewAction = MakeAction("actViewCollection", "View Collection");
    connect(RefreshAction.get(), &QAction::triggered, this,
            [this] { Guarded([this] { RefreshCollections(); }); });
    connect(DropAction.get(), &QAction::triggered, this, [this] { Guarded([this] { DropCollection(); }); });
    connect(ViewAction.get(), &QAction::triggered, this, [this] {
        Guarded([this] {
            if (OnViewCollection) OnViewCollection();
        });
    });
    // Refresh and Clear set Filling while they change the combo, so only a user's pick reaches
    // DatabaseChanged; without a bound factory the change is ignored.
    if (DatabaseCombo)
        connect(DatabaseCombo, &QComboBox::currentIndexChanged, this, [this](int) {
            if (!Filling && MongoObjectFactory) Guarded([this] { DatabaseChanged(); });
        });
    if (Tree) {
        connect(Tree, &QTreeWidget::currentItemChanged, this,
                [this] { Guarded([this] { UpdateActions(); }); });
        // A double click opens a collection only while a factory is bound.
        connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
            Guarded([this] {
                if (MongoObjectFactory && OnViewCollection) OnViewCollection();
            });
        });
    }
}

TMongoObjectView::~TMongoObjectView() = default;

// A missing image list or an index out of range gives an empty icon; for example, index 3 needs at
// least four images.
QIcon TMongoObjectView::Image(int index) const {
    if (!Images || index < 0 || static_cast<size_t>(index) >= Images->size()) return {};
    return (*Images)[static_cast<size_t>(index)];
}

void TMongoObjectView::Refresh(TMongoObjectFactory& factory) {
    MongoObjectFactory = &factory;
    Dictionary = &factory.GetDictionary();
    TUniConnection& connection = factory.GetConnection();

    {
        Filling = true;
        // TDone resets Filling when the block ends, also when reading the names throws, so the
        // combo handler is not left muted.
        struct TDone {
            bool& F;
            ~TDone() { F = false; }
        } done{Filling};
        DatabaseCombo->clear();
        std::unique_ptr<TStringList> names = Dictionary->GetDatabaseNames();
        for (size_t i = 0; i < names->Count(); ++i)
            DatabaseCombo->addItem(QString::fromStdString((*names)[i]));
        std::string db = Dictionary->GetCurrentDatabase();
        if (!db.empty()) {
            // A database without collections is not listed by the server; it is still the one in use.
            int at = DatabaseCombo->findText(QString::fromStdString(db), Qt::MatchExactly);
            if (at < 0) {
                DatabaseCombo->addItem(QString::fromStdString(db));
                at = DatabaseCombo->count() - 1;
            }
            DatabaseCombo->setCurrentIndex(at);
        } else if (DatabaseCombo->count() > 0) {
            DatabaseCombo->setCurrentIndex(0);
            connection.Database = DatabaseCombo->currentText().toStdString();
            connection.Disconnect();
            connection.Connect();
        }
    }

    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setHeaderHidden(true);
    // This is called on every Refresh; AddActionItems keeps the menus from getting the actions
    // twice.
    AddActionItems();
    // The tree is rebuilt from nothing. The root is the current database and its one child is
    // "Collections", which RefreshCollections fills.
    Tree->clear();
    auto* root =
        new QTreeWidgetItem(Tree, QStringList(QString::fromStdString(Dictionary->GetCurrentDatabase())));
    root->setIcon(0, Image(0));
    auto* collections = new QTreeWidgetItem(root, QStringList(kCollections));
    collections->setIcon(0, Image(1));
    // The expand mark shows even before the node has children.
    collections->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    RefreshCollections();
    RefreshAction->setEnabled(true);
    DropAction->setEnabled(true);
    ViewAction->setEnabled(true);
    UpdateActions();
}

void TMongoObjectView::AddActionItems() {
    if (!PopupMenu) return;
    const QList<QAction*> existing = PopupMenu->actions();
    // If the popup already starts with the Refresh action's text, an earlier call has inserted the
    // actions. MenusAdded does the same for the main menu.
    if (!existing.isEmpty() && existing.first()->text() == RefreshAction->text()) return;
    // The actions go in front of the popup's first action, so they lead it in the order Refresh,
    // Drop, View.
    QAction* before = existing.isEmpty() ? nullptr : existing.first();
    for (QAction* a : {RefreshAction.get(), DropAction.get(), ViewAction.get()})
        PopupMenu->insertAction(before, a);
    if (MenuItem && !MenusAdded)
        for (QAction* a : {RefreshAction.get(), DropAction.get(), ViewAction.get()}) MenuItem->addAction(a);
    MenusAdded = true;
}

void TMongoObjectView::Clear() {
    Tree->clear();
    // Filling is set around clear() so emptying the combo does not call DatabaseChanged.
    Filling = true;
    DatabaseCombo->clear();
    Filling = false;
    RefreshAction->setEnabled(false);
    DropAction->setEnabled(false);
    ViewAction->setEnabled(false);
    // Once these are null, UpdateActions returns early and the combo handler ignores changes until
    // the next Refresh.
    MongoObjectFactory = nullptr;
    Dictionary = nullptr;
}

QTreeWidgetItem* TMongoObjectView::CollectionsNode() const {
    // The only top-level item is the database root; "Collections" is found by its text, so the
    // result is nullptr before Refresh.
    QTreeWidgetItem* root = Tree->topLevelItemCount() ? Tree->topLevelItem(0) : nullptr;
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == kCollections) return root->child(i);
    return nullptr;
}

void TMongoObjectView::RefreshCollections() {
    if (!Dictionary) return;
    TBusyCursor busy;
    QTreeWidgetItem* node = CollectionsNode();
    // A missing node means Refresh has not built the tree, so there is nothing to fill.
    if (!node) return;
    // Read before the old nodes go, so a failing server leaves the tree as it was.
    std::unique_ptr<TStringList> names = Dictionary->GetCollectionNames();
    // The selected collection stays selected (and its commands usable) while it is still there.
    const QString selected = QString::fromStdString(GetSelectedCollectionName());
    QTreeWidgetItem* again = nullptr;
    // takeChildren detaches the old nodes and qDeleteAll frees them; this drops the current item,
    // which is restored through again.
    qDeleteAll(node->takeChildren());
    for (size_t i = 0; i < names->Count(); ++i) {
        auto* item = new QTreeWidgetItem(node, QStringList(QString::fromStdString((*names)[i])));
        item->setIcon(0, Image(3));
        // The first node with the old name is selected again; for example, if "orders" was
        // selected and is still listed, it stays selected.
        if (!again && !selected.isEmpty() && item->text(0) == selected) again = item;
    }
    Tree->expandAll();
    if (again) Tree->setCurrentItem(again);
    UpdateActions();
}

void TMongoObjectView::DatabaseChanged() {
    const std::string name = DatabaseCombo->currentText().toStdString();
    // The logon switches before anything else, so OnDatabaseChanged and the relisting both see the
    // new database.
    MongoObjectFactory->GetMongoLogon().SwitchDatabase(name);
    if (QTreeWidgetItem* root = Tree->topLevelItemCount() ? Tree->topLevelItem(0) : nullptr)
        root->setText(0, QString::fromStdString(name));
    if (OnDatabaseChanged) OnDatabaseChanged();
    RefreshCollections();
}

std::string TMongoObjectView::GetSelectedCollectionName() {
    QTreeWidgetItem* item = Tree ? Tree->currentItem() : nullptr;
    // Depth decides: the database is level 0, "Collections" level 1 and a collection level 2;
    // selecting "Collections" gives an empty name.
    if (!item || !item->parent() || !item->parent()->parent()) return {};
    return item->text(0).toStdString();
}

void TMongoObjectView::UpdateActions() {
    // With no factory bound, the actions stay as Clear left them.
    if (!MongoObjectFactory) return;
    const bool selected = !GetSelectedCollectionName().empty();
    DropAction->setEnabled(selected);
    ViewAction->setEnabled(selected);
}

void TMongoObjectView::DropCollection() {
    const std::string name = GetSelectedCollectionName();
    if (name.empty()) {
        ShowMessage("Please select a collection.");
        return;
    }
    if (!ConfirmOkCancel("Drop collection " + name + "?")) return;
    // The name as a JSON string: a quote or backslash in it stays part of the name.
    TUniQuery& query = MongoObjectFactory->GetQuery();
    query.Close();
    query.SetSQL("{\"drop\":" + MongoJsonString(name) + "}");
    query.Execute();
    query.Close();
    // Relisting removes the dropped name, so nothing stays selected and UpdateActions disables
    // Drop and View.
    RefreshCollections();
}

}  // namespace quorlix
