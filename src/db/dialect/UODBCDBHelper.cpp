#include "db/dialect/UODBCDBHelper.h"

#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool TODBCDBHelper::TextsHoldNul(TUniConnection* connection) const {
    // The server's product name comes first in the data source's version text.
    if (!connection || !connection->Connected()) return true;
    return !StartsText("PostgreSQL", connection->ServerVersion());
}

std::string TODBCDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    if (field.DefaultValue.empty()) return "";
    if (field.DataType == "boolean" || field.DataType == "bit")
        return dialect::PlainOrQuotedDefault(field.DefaultValue);
    return TDBHelper::GetDefaultClause(field);
}

}  // namespace quorlix
