#pragma once
// Redshift: PostgreSQL's creator with Redshift's dialect and without the JSON column types.
#include "db/dialect/UPostgresTableCreator.h"
#include "db/dialect/URedshiftDBHelper.h"

namespace quorlix {

class TRedshiftTableCreator : public TPostgresTableCreator {
public:
    TRedshiftTableCreator() : TPostgresTableCreator(TDerivedKind{}) { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TRedshiftDBHelper>(); }
    void LoadDataTypes() override;
};

}  // namespace quorlix
