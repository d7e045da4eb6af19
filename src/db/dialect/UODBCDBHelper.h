#pragma once
// ODBC data sources: SQL-standard double-quoted names, no upsert statement (an upsert is an UPDATE
// by the key and, when that changed no row, an INSERT). The name limits and the column types of
// tables made here come from what the driver reports (ReadServerInfo, ReadDataTypes).
#include <string>
#include <vector>

#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TODBCDBHelper : public TDBHelper {
public:
    TODBCDBHelper() : TDBHelper(TDBKind::dkODBC) {}

    void ReadServer(TUniConnection* connection) override;
    std::string GetDefaultClause(const TFieldInfo& field) const override;

    // What the driver of a connected data source reports of its server (SQLGetInfo).
    struct TServerInfo {
        std::string DbmsName;  // "PostgreSQL", "MariaDB", "SQLite", ...
        int MaxTableName = 0;  // 0: no limit or none known
        int MaxColumnName = 0;
    };
    // Empty and 0 without a connection or where the driver does not answer.
    static TServerInfo ReadServerInfo(TUniConnection* connection);
    // One column type of the driver (a row of SQLGetTypeInfo).
    struct TDataType {
        std::string Name;
        int SqlType = 0;  // the ODBC SQL type code
        int64_t ColumnSize = 0;
        std::string CreateParams;  // empty for a type without parameters
        bool AutoUnique = false;   // numbers its rows itself (serial, identity)
    };
    // In the driver's order; empty without a connection or where the driver does not answer.
    static std::vector<TDataType> ReadDataTypes(TUniConnection* connection);

private:
    // False for a data source of a PostgreSQL server (whose texts hold none); true for the others
    // and without a connection.
    bool DoTextsHoldNul(TUniConnection* connection) const override;
    // A data source of a MySQL or MariaDB server reads backslash escapes in its literals, as that
    // server does by default: backslashes are doubled for it, so that a value can never end its
    // own literal. Known after ReadServer; false before.
    bool DoBackslashEscapes() const override { return ServerReadsBackslashes; }
    // The shortest of the longest table and column names the driver reports and, where its DBMS
    // name names one of our kinds, that kind's limits (a driver may report more than its server
    // takes); counted in bytes (a server that counts characters takes at least as many). Without
    // a connection, or where nothing gives one, the table creator's own limits.
    TNameLimit DoGetNameLimit(TUniConnection* connection) const override;

    bool ServerReadsBackslashes = false;
};

}  // namespace quorlix
