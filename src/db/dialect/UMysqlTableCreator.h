/*
 * Table creator whose constructor runs the base Initialize, whose helper is a TMysqlDBHelper, and
 * which lower-cases every name passed through AdjustNameCase.
 */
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
};

}  // namespace quorlix
