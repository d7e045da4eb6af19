#pragma once
#include "db/dialect/UODBCDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TODBCTableCreator : public TTableCreator {
public:
    TODBCTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TODBCDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
};

}  // namespace quorlix
