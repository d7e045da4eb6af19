#pragma once
// The table creator of ODBC data sources. Its column types come from the driver of the executor's
// connection (SetSqlExecutor): where the DBMS name the driver reports is one of our kinds, the
// types that kind's tables get (TDataSetFieldTypeMap); for any other server, the types the driver
// lists (SQLGetTypeInfo) for the ODBC type of each field type. The name limits are the driver's
// (TODBCDBHelper::GetNameLimit), its names are quoted as the driver quotes them
// (TODBCDBHelper::ReadServer). Without a connection, every column is DefaultFieldType.
#include <optional>
#include <string>
#include <vector>

#include "db/dialect/UODBCDBHelper.h"
#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TODBCTableCreator : public TTableCreator {
public:
    TODBCTableCreator() { Initialize(); }
    void CreateDBHelper() override { DBHelper = std::make_unique<TODBCDBHelper>(); }
    void LoadDataTypes() override;
    void LoadLobTypes() override;
    // Also reads the DBMS name and the data types of the connection's driver.
    void SetSqlExecutor(TSqlExecutor* executor) override;
    std::string GetSourceColumnType(const std::string& fieldTypeName) override;

    // The column type of a field type name among a driver's types: the first type of the ODBC
    // type that suits it (a sized text type with a length of 255, or less where the type holds
    // less); empty when the driver lists none.
    static std::string TypeOfDriverTypes(const std::string& fieldTypeName,
                                         const std::vector<TODBCDBHelper::TDataType>& types);

    // What SetSqlExecutor read (no kind for a server that is none of ours).
    std::optional<TDBKind> ServerKind;
    std::vector<TODBCDBHelper::TDataType> DriverTypes;
};

}  // namespace quorlix
