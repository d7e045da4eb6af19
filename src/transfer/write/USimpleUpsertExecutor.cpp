#include "transfer/write/USimpleUpsertExecutor.h"

#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TSimpleUpsertExecutor::Prepare() {
    SqlCreator->Prepare();
    UpdateTemplate = SqlCreator->GetUpdateSql();
    InsertTemplate = SqlCreator->GetInsertSql();
    CurrentUpdate = UpdateTemplate;
    CurrentInsert = InsertTemplate;
    // Every marker of a column: the UPDATE of a key written alone names the key twice.
    UpdateSql.Parse(*SqlCreator, UpdateTemplate, true);
    InsertSql.Parse(*SqlCreator, InsertTemplate, true);
    Query->ParamCheck = false;
}

void TSimpleUpsertExecutor::SetValue(int index, const std::string& value) {
    const bool marked = IsMarkedNull(static_cast<size_t>(index));
    CurrentUpdate = SqlCreator->SubstituteValue(CurrentUpdate, index, value, false, marked);
    CurrentInsert = SqlCreator->SubstituteValue(CurrentInsert, index, value, false, marked);
}

void TSimpleUpsertExecutor::WriteRow(int64_t rowNo) {
    RowNo = rowNo;
    // Both statements of the row are built from the templates afresh, so a failed row leaves
    // nothing behind for the next one.
    CurrentUpdate.clear();
    CurrentInsert.clear();
    // A null key would match no row, and the row would be added again at every run.
    SqlCreator->Fitter().CheckKeyValues(*Values, Nulls);
    UpdateSql.Fill(*SqlCreator, *Values, CurrentUpdate, Nulls);
    InsertSql.Fill(*SqlCreator, *Values, CurrentInsert, Nulls);
    try {
        Query->SetSQL(CurrentUpdate);
        Query->Execute();
        if (Query->RowsAffected() == 0) {
            Query->SetSQL(CurrentInsert);
            Query->Execute();
        }
    } catch (const Exception& e) {
        throw Exception(Query->SQL() + "\r\n" + e.Message());
    }
}

}  // namespace quorlix
