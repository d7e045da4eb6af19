#include "db/dialect/UODBCDBHelper.h"

#include <algorithm>

#include "app/ULog.h"
#include "db/dialect/UODBCTableCreator.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool TODBCDBHelper::DoTextsHoldNul(TUniConnection* connection) const {
    // The server's product name comes first in the data source's version text.
    if (!connection || !connection->Connected()) return true;
    return !StartsText("PostgreSQL", connection->ServerVersion());
}

void TODBCDBHelper::ReadServer(TUniConnection* connection) {
    ServerReadsBackslashes =
        TODBCTableCreator::KindOfDbmsName(ReadServerInfo(connection).DbmsName) == "MySQL";
}

TDBHelper::TNameLimit TODBCDBHelper::DoGetNameLimit(TUniConnection* connection) const {
    const TServerInfo info = ReadServerInfo(connection);
    // The server's kind, where the DBMS name names one, has its own limits, which a driver may
    // report larger (MariaDB's gives 255 for the server's 64).
    int kindTable = 0, kindColumn = 0;
    const std::string kind = TODBCTableCreator::KindOfDbmsName(info.DbmsName);
    if (std::unique_ptr<TTableCreator> creator = kind.empty() ? nullptr : CreateTableCreator(kind)) {
        kindTable = creator->GetMaxTableNameLength();
        kindColumn = creator->GetMaxFieldNameLength();
    }
    int limit = 0;
    for (int n : {info.MaxTableName, info.MaxColumnName, kindTable, kindColumn})
        if (n > 0) limit = limit > 0 ? std::min(limit, n) : n;
    return {limit, false};
}

TODBCDBHelper::TServerInfo TODBCDBHelper::ReadServerInfo(TUniConnection* connection) {
    TServerInfo info;
    if (!connection || !connection->Connected()) return info;
    try {
        TUniMetaData meta(connection);
        meta.MetaDataKind = "ServerInfo";
        meta.Open();
        if (!meta.Eof()) {
            info.DbmsName = meta.FieldByName("DBMS_NAME").AsString();
            info.MaxTableName = static_cast<int>(meta.FieldByName("MAX_TABLE_NAME_LENGTH").AsInteger());
            info.MaxColumnName = static_cast<int>(meta.FieldByName("MAX_COLUMN_NAME_LENGTH").AsInteger());
        }
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("TODBCDBHelper: the driver reports no server information: ") +
                             e.what());
    }
    return info;
}

std::vector<TODBCDBHelper::TDataType> TODBCDBHelper::ReadDataTypes(TUniConnection* connection) {
    std::vector<TDataType> types;
    if (!connection || !connection->Connected()) return types;
    try {
        TUniMetaData meta(connection);
        meta.MetaDataKind = "DataTypes";
        meta.Open();
        for (; !meta.Eof(); meta.Next()) {
            TDataType t;
            t.Name = Trim(meta.FieldByName("TYPE_NAME").AsString());
            t.SqlType = static_cast<int>(meta.FieldByName("DATA_TYPE").AsInteger());
            t.ColumnSize = meta.FieldByName("COLUMN_SIZE").AsLargeInt();
            t.CreateParams = Trim(meta.FieldByName("CREATE_PARAMS").AsString());
            t.AutoUnique = meta.FieldByName("AUTO_UNIQUE_VALUE").AsInteger() == 1;
            if (!t.Name.empty()) types.push_back(std::move(t));
        }
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("TODBCDBHelper: the driver reports no data types: ") + e.what());
    }
    return types;
}

std::string TODBCDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    if (field.DefaultValue.empty()) return "";
    if (field.DataType == "boolean" || field.DataType == "bit")
        return dialect::PlainOrQuotedDefault(field.DefaultValue);
    return TDBHelper::GetDefaultClause(field);
}

}  // namespace quorlix
