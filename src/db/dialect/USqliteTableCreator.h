/*
 * SQLite table creator: its constructor's Initialize loads the type lists and makes a
 * TSqliteDBHelper; it adds no name-case override of its own.
 */
#pragma once
#include "db/dialect/USqliteDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TSqliteTableCreator : public TTableCreator {
public:
    TSqliteTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TSqliteDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
};

}  // namespace quorlix
