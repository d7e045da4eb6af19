#pragma once
// TSimpleUpsertExecutor: each row is an UPDATE by key with literal values and, when that changes no
// row, an INSERT; for targets whose upsert is done without a dialect upsert statement. A failure
// of either statement fails the row with the statement and the database's message. No transaction
// is started here.
#include <string>

#include "transfer/write/UDBWriteExecutor.h"
#include "transfer/write/USqlCreator.h"

namespace quorlix {

class TSimpleUpsertExecutor : public TDBWriteExecutor {
public:
    std::string UpdateTemplate;
    std::string InsertTemplate;
    std::string CurrentUpdate;
    std::string CurrentInsert;

    void SetValue(int index, const std::string& value) override;
    void Prepare() override;
    void Close() override {}
    void WriteRow(int64_t rowNo) override;

private:
    TSqlTemplate UpdateSql, InsertSql;
};

}  // namespace quorlix
