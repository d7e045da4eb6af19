#pragma once
#include "db/dialect/UMysqlDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TMysqlTableCreator : public TTableCreator {
public:
    TMysqlTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TMysqlDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    std::string AdjustNameCase(const std::string& name) override { return LowerCase(name); }
    bool SupportsAutoIncrement() override { return true; }
    // utf8mb4, so that any Unicode text fits.
    std::string GetTableOptions() override { return " default charset utf8mb4 COLLATE utf8mb4_general_ci"; }
};

}  // namespace quorlix
