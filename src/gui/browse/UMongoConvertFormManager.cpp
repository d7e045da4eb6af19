/*
 * Makes MongoDB query pages through the pager and binds each to the shared object factory
 * gMongoObjectFactory. The page is then either shown empty or shown with a command that is filled
 * in and run at once.
 */
#include "gui/browse/UMongoConvertFormManager.h"

#include "db/factory/UMongoObjectFactory.h"
#include "gui/browse/UMongoQueryForm.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TMongoQueryForm* TMongoConvertFormManager::NewForm(const std::string& caption) {
    // This check comes before the page is made, so without a factory no unbound page is added and
    // LastForm keeps its earlier value.
    if (!gMongoObjectFactory) throw Exception("The MongoDB objects are not made yet.");
    LastForm = Pager->AddForm<TMongoQueryForm>(caption);
    if (LastForm) LastForm->SetObjectFactory(*gMongoObjectFactory);
    return LastForm;
}

void TMongoConvertFormManager::OpenQueryForm(const std::string& caption) {
    if (TMongoQueryForm* form = NewForm(caption + " Query")) form->show();
}

void TMongoConvertFormManager::OpenCollectionData(const std::string& command, const std::string& caption) {
    TMongoQueryForm* form = NewForm(caption + " " + command);
    if (!form) return;
    form->show();
    // The command is set before the run because actRunQueryExecute reads the editor text.
    form->SetCommandText(command);
    form->actRunQueryExecute();
}

}  // namespace quorlix
