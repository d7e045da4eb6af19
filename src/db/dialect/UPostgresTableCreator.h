#pragma once
#include "db/dialect/UPostgresDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TPostgresTableCreator : public TTableCreator {
public:
    TPostgresTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TPostgresDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    std::string AdjustNameCase(const std::string& name) override { return LowerCase(name); }

protected:
    // For a kind derived from this one, whose own constructor calls Initialize (with its overrides).
    struct TDerivedKind {};
    explicit TPostgresTableCreator(TDerivedKind) {}
};

}  // namespace quorlix
