#pragma once
// The controller of the "Target DB" tab: a schema picker (shown only where the database has
// schemas) and a tree of the database with its "Tables" and "Views", and the six commands
// "Refresh Database Objects", "Create Table", "Drop Table" (confirmed), "View Table Struct",
// "Edit Table Struct" and "View Table Data", in the tree's pop-up menu and the main window's
// "Target Database" menu. The main window hands over its controls (not owned); the view owns its
// actions, its dialect and the executor that runs drops. The table dialogs are the ones the table
// folder registers (TShellPlugins).
#include <QObject>

#include <memory>
#include <string>

#include "gui/shell/UShellPlugins.h"

class QAction;
class QTreeWidgetItem;

namespace quorlix {

class TDBDictionary;
class TStringList;
class TDBHelper;
class TDBObjectFactory;
class TUniSqlExecutor;

class TDBObjectView : public QObject, public IDBObjectView {
    Q_OBJECT
public:
    explicit TDBObjectView(const TDBTreeControls& controls);
    ~TDBObjectView() override;

    void Refresh(TDBObjectFactory& factory) override;
    void Clear() override;
    // The schema combo's text when it is shown, else empty.
    std::string GetSelectedSchema() override;
    // The selected table's or view's name (third level), else empty.
    std::string GetSelectedObjectName() override;
    // As GetSelectedObjectName, for a table only.
    std::string GetSelectedTableName();

    void LoadSchemas();
    void SchemaChanged();
    void InitTree();
    void ReloadObjects() override;
    void TreeChange();
    void CreateTable();
    void DropTable();
    void ViewTableStruct();
    void EditTableStruct();

    TDBTreeControls Controls;
    TDBObjectFactory* Factory = nullptr;  // not owned
    TDBDictionary* Dictionary = nullptr;  // not owned
    std::unique_ptr<TDBHelper> Dialect;
    std::unique_ptr<TUniSqlExecutor> SqlExecutor;
    std::unique_ptr<QAction> actRefresh;
    std::unique_ptr<QAction> actCreateTable;
    std::unique_ptr<QAction> actDropTable;
    std::unique_ptr<QAction> actViewTableStruct;
    std::unique_ptr<QAction> actEditTableStruct;
    std::unique_ptr<QAction> actViewTableData;

private:
    void BuildMenus();
    void UpdateMenuVisibility();
    QTreeWidgetItem* Folder(const char* caption) const;
    void FillFolder(const char* caption, const TStringList& names, int image);
    QIcon Image(int index) const;
    std::vector<QAction*> AllActions() const;
    bool Filling = false;
    bool MainMenuBuilt = false;
};

}  // namespace quorlix
