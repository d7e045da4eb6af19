/*
 * Table creator whose constructor runs the base Initialize, whose helper is a TInterbaseDBHelper,
 * and which upper-cases every name passed through AdjustNameCase.
 */
#pragma once
#include "db/dialect/UInterbaseDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TInterbaseTableCreator : public TTableCreator {
public:
    TInterbaseTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TInterbaseDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    std::string AdjustNameCase(const std::string& name) override { return UpperCase(name); }
};

}  // namespace quorlix
