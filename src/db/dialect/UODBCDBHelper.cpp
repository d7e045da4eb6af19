#include "db/dialect/UODBCDBHelper.h"

namespace quorlix {

std::string TODBCDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    if (field.DefaultValue.empty()) return "";
    if (field.DataType == "boolean" || field.DataType == "bit") return dialect::PlainOrQuotedDefault(field.DefaultValue);
    return TDBHelper::GetDefaultClause(field);
}

}  // namespace quorlix
