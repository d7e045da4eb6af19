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

private:
    TDBKind DialectKind;
};

}  // namespace quorlix
