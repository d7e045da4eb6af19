/*
 * Table creator for Oracle: its constructor runs Initialize, which loads these type lists and
 * makes a TOracleDBHelper; cleaned names are upper-cased.
 */
#pragma once
#include "db/dialect/UOracleDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TOracleTableCreator : public TTableCreator {
public:
    TOracleTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TOracleDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    std::string AdjustNameCase(const std::string& name) override { return UpperCase(name); }
};

}  // namespace quorlix
