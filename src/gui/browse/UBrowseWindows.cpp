/*
 * Fills the four plugin slots of TShellPlugins that the main window calls to build the MongoDB and
 * target object trees and their page managers. Each slot is a capture-free lambda that builds the
 * concrete class from the controls, owner and tab widget it is given and returns it as the
 * interface or base type, with ownership passing to the caller.
 */
#include "gui/browse/UBrowseWindows.h"

#include "gui/browse/UDBConvertFormManager.h"
#include "gui/browse/UDBObjectView.h"
#include "gui/browse/UMongoConvertFormManager.h"
#include "gui/browse/UMongoObjectView.h"
#include "gui/shell/UShellPlugins.h"

namespace quorlix {

// Assigning the slots replaces anything they held before. Nothing is built here; objects are made
// only when the main window invokes a slot.
void RegisterBrowseWindows() {
    TShellPlugins::MongoObjectView =
        [](const TMongoTreeControls& controls) -> std::unique_ptr<IMongoObjectView> {
        return std::make_unique<TMongoObjectView>(controls);
    };
    TShellPlugins::DBObjectView = [](const TDBTreeControls& controls) -> std::unique_ptr<IDBObjectView> {
        return std::make_unique<TDBObjectView>(controls);
    };
    TShellPlugins::MongoPageManager = [](QObject* owner,
                                         QTabWidget* pages) -> std::unique_ptr<TMongoFormManagerBase> {
        return std::make_unique<TMongoConvertFormManager>(owner, pages);
    };
    TShellPlugins::DBPageManager = [](QObject* owner,
                                      QTabWidget* pages) -> std::unique_ptr<TDBFormManagerBase> {
        return std::make_unique<TDBConvertFormManager>(owner, pages);
    };
}

}  // namespace quorlix
