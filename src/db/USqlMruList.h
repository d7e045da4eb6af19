#pragma once
// The SQL window's recently used SQL files: "sql_file_list.txt" in the configuration folder, newest
// first, at most 10 per file extension.
#include <memory>
#include <string>

#include "app/UMRUListFileStore.h"

namespace quorlix {

class TSqlMruList {
public:
    TSqlMruList();
    // Puts the file at the top (an equal entry removed first) and saves the list.
    void Add(const std::string& fileName);
    TMRUListFileStore& Store() { return *StoreValue; }

private:
    std::unique_ptr<TMRUListFileStore> StoreValue;
};

}  // namespace quorlix
