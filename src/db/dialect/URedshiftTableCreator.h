#pragma once
#include "db/dialect/URedshiftDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TRedshiftTableCreator : public TTableCreator {
public:
    TRedshiftTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TRedshiftDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    int GetMaxFieldNameLength() override { return 63; }
    std::string AdjustNameCase(const std::string& name) override { return LowerCase(name); }
    bool IndexNamesPerTable() override { return false; }
};

}  // namespace quorlix
