/*
 * Holds the static slots that the window folders fill with creator and runner functions, and the
 * fallbacks the shell uses while a slot is empty. Each Make function calls its registered creator
 * if there is one; otherwise it returns a view that shows nothing or a page manager whose every
 * command reports through NotAvailable, so the main window never holds a null view or manager.
 * Reset empties every slot. TTargetTablesNotice passes a change on to its single listener.
 */
#include "gui/shell/UShellPlugins.h"

#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

TShellPlugins::TLogonDialogCreator TShellPlugins::LogonDialog;
TShellPlugins::TMongoViewCreator TShellPlugins::MongoObjectView;
TShellPlugins::TDBViewCreator TShellPlugins::DBObjectView;
TShellPlugins::TMongoPagesCreator TShellPlugins::MongoPageManager;
TShellPlugins::TDBPagesCreator TShellPlugins::DBPageManager;
TShellPlugins::TWizardRunner TShellPlugins::RunConvertWizard;
TShellPlugins::TSessionWizardRunner TShellPlugins::RunConvertWizardForSession;
TShellPlugins::TDialogRunner TShellPlugins::ShowInfoDialog;
TShellPlugins::TCreateTableRunner TShellPlugins::CreateTable;
TShellPlugins::TTableRunner TShellPlugins::ViewTableStruct;
TShellPlugins::TTableRunner TShellPlugins::EditTableStruct;

// One listener only; assigning it again replaces the one before.
std::function<void()> TTargetTablesNotice::Listener;

void TTargetTablesNotice::Changed() {
    // With no listener set the notice is dropped; the call runs wrapped in Guarded.
    if (Listener) Guarded(Listener);
}

// The text is the given name plus a fixed sentence, e.g. "The SQL query window" becomes "The SQL
// query window is not available in this version of Quorlix yet."
void NotAvailable(const std::string& what) {
    ShowMessage(what + " is not available in this version of Quorlix yet.");
}

namespace {

// Empty names tell callers that nothing is selected.
class TEmptyMongoView : public IMongoObjectView {
public:
    void Refresh(TMongoObjectFactory&) override {}
    void Clear() override {}
    std::string GetSelectedCollectionName() override { return {}; }
};

class TEmptyDBView : public IDBObjectView {
public:
    void Refresh(TDBObjectFactory&) override {}
    void Clear() override {}
    std::string GetSelectedSchema() override { return {}; }
    std::string GetSelectedObjectName() override { return {}; }
    void ReloadObjects() override {}
};

class TUnavailableMongoPages : public TMongoFormManagerBase {
public:
    using TMongoFormManagerBase::TMongoFormManagerBase;
    void OpenQueryForm(const std::string&) override { NotAvailable("The MongoDB query window"); }
    // Collection data is reported under the query window's name as well.
    void OpenCollectionData(const std::string&, const std::string&) override {
        NotAvailable("The MongoDB query window");
    }
};

class TUnavailableDBPages : public TDBFormManagerBase {
public:
    using TDBFormManagerBase::TDBFormManagerBase;
    void OpenSqlForm(const std::string&) override { NotAvailable("The SQL query window"); }
    void OpenSqlFile(const std::string&, const std::string&) override {
        NotAvailable("The SQL query window");
    }
    void OpenTableData(const std::string&, const std::string&) override {
        NotAvailable("The SQL query window");
    }
};

}  // namespace

// Assigning {} empties each std::function, so the Make functions return fallbacks again and every
// other slot tests false until it is registered anew.
void TShellPlugins::Reset() {
    LogonDialog = {};
    MongoObjectView = {};
    DBObjectView = {};
    MongoPageManager = {};
    DBPageManager = {};
    RunConvertWizard = {};
    RunConvertWizardForSession = {};
    ShowInfoDialog = {};
    CreateTable = {};
    ViewTableStruct = {};
    EditTableStruct = {};
}

std::unique_ptr<IMongoObjectView> TShellPlugins::MakeMongoObjectView(const TMongoTreeControls& controls) {
    if (MongoObjectView) return MongoObjectView(controls);
    return std::make_unique<TEmptyMongoView>();
}

std::unique_ptr<IDBObjectView> TShellPlugins::MakeDBObjectView(const TDBTreeControls& controls) {
    if (DBObjectView) return DBObjectView(controls);
    return std::make_unique<TEmptyDBView>();
}

std::unique_ptr<TMongoFormManagerBase> TShellPlugins::MakeMongoPageManager(QObject* owner,
                                                                           QTabWidget* pages) {
    if (MongoPageManager) return MongoPageManager(owner, pages);
    return std::make_unique<TUnavailableMongoPages>(owner, pages);
}

std::unique_ptr<TDBFormManagerBase> TShellPlugins::MakeDBPageManager(QObject* owner, QTabWidget* pages) {
    if (DBPageManager) return DBPageManager(owner, pages);
    return std::make_unique<TUnavailableDBPages>(owner, pages);
}

}  // namespace quorlix
