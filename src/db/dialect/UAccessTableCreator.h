#pragma once
#include "db/dialect/UAccessDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TAccessTableCreator : public TTableCreator {
public:
    TAccessTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TAccessDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    // "Date/Time", "AutoNumber", "Yes/No" and "OLE Object" in the DDL's own words.
    std::string MapFieldType(const std::string& type) override;
    // The quoted name and AUTOINCREMENT alone (the counter type carries its own type).
    std::string AddAutoIncrement(const std::string& columnText) override;
};

}  // namespace quorlix
