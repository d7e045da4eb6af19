#pragma once
// The pieces of the main window that other window folders provide: the logon dialog, the two
// object trees, the two page managers of the child-page area, the transfer wizards and the
// database-information dialog. Each folder registers its creator once, at start-up
// (RegisterWindows, gui/UWindowRegistry.cpp); the main window makes or calls them through
// TShellPlugins and never names their classes. Until a piece is registered, the main window's
// command for it says that the piece is not available yet (NotAvailable).
#include <functional>
#include <memory>
#include <string>

#include "gui/shell/UMDIPager.h"
#include "platform/ui/UControls.h"

class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace quorlix {

class TConvertTypeOptions;
class TDBObjectFactory;
class TMongoObjectFactory;

// The logon dialog of the main window: true when both sides are connected afterwards.
class ILogonDialog {
public:
    virtual ~ILogonDialog() = default;
    virtual bool Execute() = 0;
    // The dialog on the target page with the kind and the logon a session file's section (its
    // "TargetDB") names filled in. True when both sides are connected afterwards; otherwise the
    // target kind that was current before is current again.
    virtual bool ExecuteForTarget(const std::string& fileName, const std::string& section) {
        (void)fileName;
        (void)section;
        return Execute();
    }
};

// The controls of the "Source MongoDB" tab that the MongoDB tree's controller drives (not owned).
struct TMongoTreeControls {
    QComboBox* DatabaseCombo = nullptr;
    QTreeWidget* Tree = nullptr;
    const TImageList* Images = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* MenuItem = nullptr;  // the "Source MongoDB" submenu of the "Database" menu
    std::function<void()> OnViewCollection;
    // After the connection moved to the database chosen in the combo box.
    std::function<void()> OnDatabaseChanged;
};

class IMongoObjectView {
public:
    virtual ~IMongoObjectView() = default;
    virtual void Refresh(TMongoObjectFactory& factory) = 0;
    virtual void Clear() = 0;
    virtual std::string GetSelectedCollectionName() = 0;
};

// The controls of the "Target DB" tab that the database tree's controller drives (not owned).
struct TDBTreeControls {
    QTreeWidget* Tree = nullptr;
    QLabel* SchemaLabel = nullptr;
    QComboBox* SchemaCombo = nullptr;
    const TImageList* Images = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* MenuItem = nullptr;  // the "Target Database" submenu of the "Database" menu
    std::function<void()> OnViewData;
};

class IDBObjectView {
public:
    virtual ~IDBObjectView() = default;
    virtual void Refresh(TDBObjectFactory& factory) = 0;
    virtual void Clear() = 0;
    virtual std::string GetSelectedSchema() = 0;
    virtual std::string GetSelectedObjectName() = 0;
    // Reads the shown schema's tables and views again (after the program itself created some).
    virtual void ReloadObjects() = 0;
};

// The MongoDB query pages of the child-page area.
class TMongoFormManagerBase : public TConvertFormManager {
public:
    using TConvertFormManager::TConvertFormManager;
    // A new query page captioned caption + " Query".
    virtual void OpenQueryForm(const std::string& caption) = 0;
    // A new page that runs command at once, captioned caption + " " + command.
    virtual void OpenCollectionData(const std::string& command, const std::string& caption) = 0;
};

// The SQL pages of the child-page area; prefix is "Target " + the provider name + ":".
class TDBFormManagerBase : public TConvertFormManager {
public:
    using TConvertFormManager::TConvertFormManager;
    virtual void OpenSqlForm(const std::string& prefix) = 0;
    virtual void OpenSqlFile(const std::string& fileName, const std::string& prefix) = 0;
    virtual void OpenTableData(const std::string& sql, const std::string& prefix) = 0;
};

struct TShellPlugins {
    using TLogonDialogCreator = std::function<std::unique_ptr<ILogonDialog>(QWidget* owner)>;
    using TMongoViewCreator = std::function<std::unique_ptr<IMongoObjectView>(const TMongoTreeControls&)>;
    using TDBViewCreator = std::function<std::unique_ptr<IDBObjectView>(const TDBTreeControls&)>;
    using TMongoPagesCreator =
        std::function<std::unique_ptr<TMongoFormManagerBase>(QObject* owner, QTabWidget* pages)>;
    using TDBPagesCreator =
        std::function<std::unique_ptr<TDBFormManagerBase>(QObject* owner, QTabWidget* pages)>;
    using TWizardRunner = std::function<void(TConvertTypeOptions& options, QWidget* owner)>;
    using TSessionWizardRunner =
        std::function<void(const std::string& fileName, TConvertTypeOptions& options, QWidget* owner)>;
    using TDialogRunner = std::function<void(QWidget* owner)>;
    // The table dialogs the database tree opens on the tree's object set: "Create Table" (true when
    // a table was created), "View Table Struct" and "Edit Table Struct" (true when a change was
    // applied) on an existing table. They raise the dialogs' errors to the caller's slot.
    using TCreateTableRunner = std::function<bool(TDBObjectFactory& factory, QWidget* owner)>;
    using TTableRunner = std::function<bool(TDBObjectFactory& factory, const std::string& schema,
                                            const std::string& table, QWidget* owner)>;

    static TLogonDialogCreator LogonDialog;
    static TMongoViewCreator MongoObjectView;
    static TDBViewCreator DBObjectView;
    static TMongoPagesCreator MongoPageManager;
    static TDBPagesCreator DBPageManager;
    static TWizardRunner RunConvertWizard;
    static TSessionWizardRunner RunConvertWizardForSession;
    static TDialogRunner ShowInfoDialog;
    static TCreateTableRunner CreateTable;
    static TTableRunner ViewTableStruct;
    static TTableRunner EditTableStruct;

    // Forgets every registration (tests).
    static void Reset();

    // The objects the main window uses in place of a piece that is not registered: views that
    // hold nothing and page managers whose pages say they are not available.
    static std::unique_ptr<IMongoObjectView> MakeMongoObjectView(const TMongoTreeControls& controls);
    static std::unique_ptr<IDBObjectView> MakeDBObjectView(const TDBTreeControls& controls);
    static std::unique_ptr<TMongoFormManagerBase> MakeMongoPageManager(QObject* owner, QTabWidget* pages);
    static std::unique_ptr<TDBFormManagerBase> MakeDBPageManager(QObject* owner, QTabWidget* pages);
};

// Tables of the target made by a window other than the database tree while that window is open
// (the create-table dialog of a wizard's page, a wizard's run): the main window listens for its
// lifetime and shows them in the tree at once. Changed never raises; without a listener it does
// nothing.
struct TTargetTablesNotice {
    static std::function<void()> Listener;
    static void Changed();
};

// "<what> is not available in this version of Quorlix yet." in a message box.
void NotAvailable(const std::string& what);

}  // namespace quorlix
