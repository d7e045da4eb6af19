#pragma once
// The controller of the "Source MongoDB" tab: the database combo box and the tree whose root is the
// current database with one child "Collections" listing its collections, and the three commands
// "Refresh MongoDB Objects", "Drop Collection" (confirmed) and "View Collection". The main window
// hands over its controls (not owned); the view owns only its actions.
#include <QObject>

#include <memory>
#include <string>

#include "gui/shell/UShellPlugins.h"

class QAction;
class QTreeWidgetItem;

namespace quorlix {

class TMongoDictionary;
class TMongoObjectFactory;

class TMongoObjectView : public QObject, public IMongoObjectView {
    Q_OBJECT
public:
    explicit TMongoObjectView(const TMongoTreeControls& controls);
    ~TMongoObjectView() override;

    void Refresh(TMongoObjectFactory& factory) override;
    void Clear() override;
    // The selected node's text when it is a collection (third level), else empty.
    std::string GetSelectedCollectionName() override;

    void RefreshCollections();
    void DatabaseChanged();
    void UpdateActions();
    void DropCollection();

    QComboBox* DatabaseCombo;
    QTreeWidget* Tree;
    const TImageList* Images;
    QMenu* PopupMenu;
    QMenu* MenuItem;
    std::function<void()> OnViewCollection;
    std::function<void()> OnDatabaseChanged;
    TMongoObjectFactory* MongoObjectFactory = nullptr;  // not owned
    TMongoDictionary* Dictionary = nullptr;             // not owned
    std::unique_ptr<QAction> RefreshAction;
    std::unique_ptr<QAction> DropAction;
    std::unique_ptr<QAction> ViewAction;

private:
    void AddActionItems();
    QTreeWidgetItem* CollectionsNode() const;
    QIcon Image(int index) const;
    bool Filling = false;
    bool MenusAdded = false;
};

}  // namespace quorlix
