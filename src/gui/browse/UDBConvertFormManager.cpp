/*
 * Opens SQL pages through the inherited Pager. Each page is bound to the target factory held in
 * TDBGlobalStore, and its caption is the prefix plus a space and the query, file name or SQL. All
 * three openers go through NewForm and stop quietly when no page was created.
 */
#include "gui/browse/UDBConvertFormManager.h"

#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/browse/USqlForm.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Throws when the target factory has not been published yet. LastForm keeps the latest result from
// AddForm, even when that result is null.
TSqlForm* TDBConvertFormManager::NewForm(const std::string& caption) {
    if (!TDBGlobalStore::DestDBObjectFactory)
        throw Exception("The target database objects are not made yet.");
    LastForm = Pager->AddForm<TSqlForm>(caption);
    if (LastForm) LastForm->SetDBObjectFactory(*TDBGlobalStore::DestDBObjectFactory);
    return LastForm;
}

void TDBConvertFormManager::OpenSqlForm(const std::string& prefix) {
    if (TSqlForm* form = NewForm(prefix + " Query")) form->show();
}

void TDBConvertFormManager::OpenSqlFile(const std::string& fileName, const std::string& prefix) {
    // Only the file's name part goes into the caption; for example, prefix "Target X:" and
    // "/tmp/a.sql" give "Target X: a.sql".
    TSqlForm* form = NewForm(prefix + " " + ExtractFileName(fileName));
    if (!form) return;
    form->LoadSqlFile(fileName);
    form->show();
}

void TDBConvertFormManager::OpenTableData(const std::string& sql, const std::string& prefix) {
    TSqlForm* form = NewForm(prefix + " " + sql);
    if (!form) return;
    // The page is shown before its text is set and run, so the result appears in a visible page.
    form->show();
    form->SetSqlText(sql);
    form->actRunSqlExecute();
}

}  // namespace quorlix
