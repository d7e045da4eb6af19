/*
 * Declares the DB2 table creator, which runs Initialize on construction, uses the DB2 helper and
 * upper-cases any name it is asked to adjust.
 */
#pragma once
#include "db/dialect/UDB2DBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TDB2TableCreator : public TTableCreator {
public:
    TDB2TableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TDB2DBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    std::string AdjustNameCase(const std::string& name) override { return UpperCase(name); }
};

}  // namespace quorlix
