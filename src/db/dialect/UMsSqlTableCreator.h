#pragma once
#include "db/dialect/UMsSqlDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TMsSqlTableCreator : public TTableCreator {
public:
    // kind: SQL Server or Azure SQL, whose dialect it makes.
    explicit TMsSqlTableCreator(TDBKind kind = TDBKind::dkSQLServer) : DialectKind(kind) { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TMsSqlDBHelper>(DialectKind); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    int GetMaxFieldNameLength() override { return 128; }
    bool SupportsAutoIncrement() override { return true; }

private:
    TDBKind DialectKind;
};

}  // namespace quorlix
