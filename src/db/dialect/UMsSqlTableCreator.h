#pragma once
#include "db/dialect/UMsSqlDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TMsSqlTableCreator : public TTableCreator {
public:
    TMsSqlTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TMsSqlDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    int GetMaxFieldNameLength() override { return 128; }
    bool SupportsAutoIncrement() override { return true; }
};

}  // namespace quorlix
