#pragma once
// The catalog of Access.
#include "db/catalog/UDBDictionary.h"

namespace quorlix {

class TAccessDBDictionary : public TUniDBDictionary {
public:
    std::unique_ptr<TStringList> GetSchemas() override { return std::make_unique<TStringList>(); }
    std::string GetCurrentSchema() override { return ""; }
    // The key is guessed: the first column named id or typed counter, else the table's special columns.
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
};

}  // namespace quorlix
