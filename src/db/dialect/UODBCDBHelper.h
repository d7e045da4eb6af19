#pragma once
// ODBC data sources: no upsert statement (an upsert is an UPDATE by the key and, when that changed
// no row, an INSERT). The name limits and the column types of tables made here come from what the
// driver reports (ReadServerInfo, ReadDataTypes).
//
// What a statement of the data source's server must say as that server reads it is learnt from the
// connection given to ReadServer, which whoever writes statements or catalog texts for the
// connection calls first: at once where it is connected, else when it is first needed with the
// connection connected (a catalog made before the logon), and again once the connection is
// connected to another data source. Where the driver's DBMS name is one of our kinds
// (KindOfDbmsName), names are quoted as that kind's own dialect quotes them (the ODBC provider pins
// the server's session settings, so MariaDB's ANSI_QUOTES of a data source does not hold), with
// that dialect's literals: backslash escapes, doubles and their negative zero, NaN and the
// infinities, binary data, a carriage return as its server's client keeps it in a script, and the
// settings its connections pin (the SQL script's first lines, without a character set: the driver
// sets the session's); and that kind's value rules: what a column of a declared type holds
// (GetColumnCapacity, so money's cents and a negative scale bind here as they do natively), date
// texts its server would read by rules of its own, date and time columns that take no time of day
// or no date, number texts it reads inexactly. Before ReadServer, and for a server of no kind of
// ours: names quoted as the driver reports (SQL_IDENTIFIER_QUOTE_CHAR; double quotes when it
// reports none), the standard's literals, no non-finite numbers, the common value rules.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TODBCDBHelper : public TDBHelper {
public:
    TODBCDBHelper() : TDBHelper(TDBKind::dkODBC) {}
    ~TODBCDBHelper() override;

    void ReadServer(TUniConnection* connection) override;
    std::string GetDefaultClause(const TFieldInfo& field) const override;
    std::string GetFloatLiteral(const std::string& numberText) const override;
    std::string GetBinaryLiteral(std::string_view hex) const override;
    TColumnCapacity GetColumnCapacity(std::string_view declaredType, TFieldType type) const override;

    // What the driver of a connected data source reports of its server (SQLGetInfo).
    struct TServerInfo {
        std::string DbmsName;  // "PostgreSQL", "MariaDB", "SQLite", ...
        int MaxTableName = 0;  // 0: no limit or none known
        int MaxColumnName = 0;
        std::string QuoteChar;  // SQL_IDENTIFIER_QUOTE_CHAR; empty where the driver gives none
    };
    // Empty and 0 without a connection or where the driver does not answer.
    static TServerInfo ReadServerInfo(TUniConnection* connection);
    // Our kind of a DBMS name a driver reports; nothing for another server.
    static std::optional<TDBKind> KindOfDbmsName(const std::string& dbmsName);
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

    // The kind of the server behind the connection of ReadServer; nothing before it, without a
    // connected connection or for a server of no kind of ours.
    std::optional<TDBKind> ServerKind() const;

private:
    // False for a data source of a PostgreSQL server (whose texts hold none); true for the others
    // and without a connection.
    bool DoTextsHoldNul(TUniConnection* connection) const override;
    // The server kind's own answers (see the header), known after ReadServer.
    bool DoBackslashEscapes() const override;
    char DoOpenQuote() const override;
    char DoCloseQuote() const override;
    std::string DoGetNonFiniteLiteral(const std::string& word) const override;
    std::vector<std::string> DoGetScriptSessionSql(const std::string& encodingCode) const override;
    const TDialectTraits& DoServerRules() const override;
    // The shortest of the longest table and column names the driver reports and, where its DBMS
    // name names one of our kinds, that kind's limits (a driver may report more than its server
    // takes); counted in bytes (a server that counts characters takes at least as many). Without
    // a connection, or where nothing gives one, the row's.
    TNameLimit DoGetNameLimit(TUniConnection* connection) const override;

    // Learns from Source what the answers above depend on, where it is connected to a data source
    // not learnt from yet.
    void Learn() const;

    TUniConnection* Source = nullptr;  // of ReadServer (not owned)
    // The data source learnt from (provider and server), compared on every call.
    mutable bool Learnt = false;
    mutable std::string LearntProvider, LearntServer;
    mutable std::optional<TDBKind> Server;
    mutable std::unique_ptr<TDBHelper> ServerDialect;  // the dialect of Server's kind
    mutable char Quote = 0;                            // the driver's quote character; 0: none learnt
};

}  // namespace quorlix
