/*
 * Keeps the SQL window's recent-file list in a file store created once in the configuration
 * folder.
 */
#include "db/USqlMruList.h"

#include "app/UAppConfig.h"

namespace quorlix {

TSqlMruList::TSqlMruList()
    : StoreValue(std::make_unique<TMRUListFileStore>(GetAppConfigPath("Quorlix") + "sql_file_list.txt", 10,
                                                     false)) {}

void TSqlMruList::Add(const std::string& fileName) {
    ForceAppConfigPath();
    StoreValue->Add(fileName);
}

}  // namespace quorlix
