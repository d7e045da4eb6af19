#include "db/dialect/UODBCTableCreator.h"

#include "db/dialect/UCreatorTypeLists.h"
#include "db/dialect/UDataSetFieldTypeMap.h"

namespace quorlix {

namespace {

// The ODBC standard's SQL type codes, as SQLGetTypeInfo reports them.
constexpr int kSqlChar = 1, kSqlVarchar = 12, kSqlLongVarchar = -1, kSqlWVarchar = -9, kSqlWLongVarchar = -10,
              kSqlBit = -7, kSqlSmallint = 5, kSqlInteger = 4, kSqlBigint = -5, kSqlFloat = 6, kSqlDouble = 8,
              kSqlTypeDate = 91, kSqlTypeTime = 92, kSqlTypeTimestamp = 93, kSqlVarbinary = -3,
              kSqlLongVarbinary = -4;

// The ODBC types a field type suits, the best first (key: the field type name in lower case
// without "ft"). Doubles take only the types of double precision (SQL_REAL is single).
std::vector<int> SqlTypesOf(const std::string& key) {
    if (key == "smallint" || key == "word" || key == "integer" || key == "autoinc")
        return {kSqlInteger, kSqlBigint};
    if (key == "largeint") return {kSqlBigint};
    if (key == "float" || key == "currency") return {kSqlDouble, kSqlFloat};
    if (key == "boolean") return {kSqlBit, kSqlSmallint};
    if (key == "memo" || key == "widememo" || key == "fmtmemo") return {kSqlLongVarchar, kSqlWLongVarchar};
    if (key == "datetime" || key == "timestamp") return {kSqlTypeTimestamp};
    if (key == "date") return {kSqlTypeDate};
    if (key == "time") return {kSqlTypeTime};
    if (key == "blob" || key == "bytes" || key == "varbytes" || key == "graphic")
        return {kSqlLongVarbinary, kSqlVarbinary};
    // Texts, and a type of no other line (as the type table's "unknown" line).
    return {kSqlVarchar, kSqlWVarchar, kSqlChar};
}

}  // namespace

void TODBCTableCreator::LoadDataTypes() {
    dialect::FillMysqlDataTypes(DataTypes, false);
    DefaultFieldType = "varchar(255)";
}

void TODBCTableCreator::LoadLobTypes() { dialect::FillMysqlLobTypes(LobTypes); }

void TODBCTableCreator::SetSqlExecutor(TSqlExecutor* executor) {
    TTableCreator::SetSqlExecutor(executor);
    TUniConnection* connection = ExecutorConnection();
    DBHelper->ReadServer(connection);
    // The driver's quote characters are no part of a name either.
    for (char q : {DBHelper->OpenQuote(), DBHelper->CloseQuote()})
        if (QuoteChars.IndexOf(std::string(1, q)) < 0) QuoteChars.Add(std::string(1, q));
    ServerKind = static_cast<const TODBCDBHelper&>(*DBHelper).ServerKind();
    DriverTypes =
        ServerKind ? std::vector<TODBCDBHelper::TDataType>() : TODBCDBHelper::ReadDataTypes(connection);
}

std::string TODBCTableCreator::GetSourceColumnType(const std::string& fieldTypeName) {
    if (ServerKind) {
        TDataSetFieldTypeMap map;
        map.SetDBType(DBKindTypeName(*ServerKind));
        return map.GetColumnType(fieldTypeName);
    }
    return TypeOfDriverTypes(fieldTypeName, DriverTypes);
}

std::string TODBCTableCreator::TypeOfDriverTypes(const std::string& fieldTypeName,
                                                 const std::vector<TODBCDBHelper::TDataType>& types) {
    const std::string key = ReplaceAll(LowerCase(fieldTypeName), "ft", "");
    for (int sqlType : SqlTypesOf(key)) {
        // A type that numbers its rows itself (serial) only where the driver lists no other; some
        // drivers (MariaDB's) mark every type that can number its rows.
        const TODBCDBHelper::TDataType* found = nullptr;
        for (const TODBCDBHelper::TDataType& t : types)
            if (t.SqlType == sqlType && (!found || (found->AutoUnique && !t.AutoUnique))) {
                found = &t;
                if (!t.AutoUnique) break;
            }
        if (found) {
            const TODBCDBHelper::TDataType& t = *found;
            // A type of parameters that give a length ("max length", "length") gets one.
            const std::string params = LowerCase(t.CreateParams);
            if (params.find("length") == std::string::npos) return t.Name;
            const int64_t length = t.ColumnSize > 0 && t.ColumnSize < 255 ? t.ColumnSize : 255;
            return t.Name + "(" + IntToStr(length) + ")";
        }
    }
    return std::string();
}

}  // namespace quorlix
