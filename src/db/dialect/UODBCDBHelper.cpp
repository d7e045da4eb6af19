#include "db/dialect/UODBCDBHelper.h"

#include <algorithm>

#include "app/ULog.h"
#include "db/dialect/UDialectKindTable.h"
#include "db/dialect/UTableCreator.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TODBCDBHelper::~TODBCDBHelper() = default;

bool TODBCDBHelper::DoTextsHoldNul(TUniConnection* connection) const {
    // The server's product name comes first in the data source's version text.
    if (!connection || !connection->Connected()) return true;
    return !StartsText("PostgreSQL", connection->ServerVersion());
}

void TODBCDBHelper::ReadServer(TUniConnection* connection) {
    Source = connection;
    Learnt = false;
    Learn();
}

void TODBCDBHelper::Learn() const {
    if (!Source || !Source->Connected()) return;
    // Once per data source the connection is connected to.
    if (Learnt && Source->ProviderName == LearntProvider && Source->Server == LearntServer) return;
    Learnt = true;
    LearntProvider = Source->ProviderName;
    LearntServer = Source->Server;
    const TServerInfo info = ReadServerInfo(Source);
    Server = KindOfDbmsName(info.DbmsName);
    ServerDialect = Server ? CreateDBHelper(DBKindTypeName(*Server)) : nullptr;
    // What the server's own dialect reads of it (the version that sets a MariaDB TIMESTAMP's range).
    if (ServerDialect) ServerDialect->ReadServer(Source);
    // One character that quotes a name on both sides; a blank says the driver quotes none.
    Quote = info.QuoteChar.size() == 1 && info.QuoteChar[0] != ' ' ? info.QuoteChar[0] : 0;
}

std::optional<TDBKind> TODBCDBHelper::ServerKind() const {
    Learn();
    return Server;
}

bool TODBCDBHelper::DoBackslashEscapes() const {
    Learn();
    return ServerDialect && ServerDialect->BackslashEscapes();
}

char TODBCDBHelper::DoOpenQuote() const {
    Learn();
    // A server the program knows quotes as its own dialect does: the provider pins that server's
    // session settings (MariaDB's without ANSI_QUOTES, whatever the data source set when the driver
    // learnt its quote character). Any other server quotes as its driver says.
    if (ServerDialect) return ServerDialect->OpenQuote();
    return Quote ? Quote : Traits().OpenQuote;
}

char TODBCDBHelper::DoCloseQuote() const {
    Learn();
    // As DoOpenQuote.
    if (ServerDialect) return ServerDialect->CloseQuote();
    return Quote ? Quote : Traits().CloseQuote;
}

std::string TODBCDBHelper::DoGetNonFiniteLiteral(const std::string& word) const {
    Learn();
    // The standard has no literal for them.
    return ServerDialect ? ServerDialect->GetNonFiniteLiteral(word) : std::string();
}

std::vector<std::string> TODBCDBHelper::DoGetScriptSessionSql(const std::string& /*encodingCode*/) const {
    Learn();
    // The settings the server's own connections pin; no character set: a script for a data
    // source is run through its driver, which sets the session's (MariaDB's refuses SET NAMES). A
    // server the program does not know has no settings it pins.
    return ServerDialect ? ServerDialect->GetPinnedSessionSql() : std::vector<std::string>();
}

std::string TODBCDBHelper::GetFloatLiteral(const std::string& numberText) const {
    Learn();
    return ServerDialect ? ServerDialect->GetFloatLiteral(numberText)
                         : TDBHelper::GetFloatLiteral(numberText);
}

std::string TODBCDBHelper::GetBinaryLiteral(std::string_view hex) const {
    Learn();
    return ServerDialect ? ServerDialect->GetBinaryLiteral(hex) : TDBHelper::GetBinaryLiteral(hex);
}

TColumnCapacity TODBCDBHelper::GetColumnCapacity(std::string_view declaredType, TFieldType type) const {
    Learn();
    return ServerDialect ? ServerDialect->GetColumnCapacity(declaredType, type)
                         : TDBHelper::GetColumnCapacity(declaredType, type);
}

const TDialectTraits& TODBCDBHelper::DoServerRules() const {
    Learn();
    return ServerDialect ? DialectKindRow(*Server).Traits : Traits();
}

std::optional<TDBKind> TODBCDBHelper::KindOfDbmsName(const std::string& dbmsName) {
    return DBKindOfDbmsName(dbmsName);
}

TDBHelper::TNameLimit TODBCDBHelper::DoGetNameLimit(TUniConnection* connection) const {
    const TServerInfo info = ReadServerInfo(connection);
    // The server's kind, where the DBMS name names one, has its own limits, which a driver may
    // report larger (MariaDB's gives 255 for the server's 64).
    int kindTable = 0, kindColumn = 0;
    const std::optional<TDBKind> kind = KindOfDbmsName(info.DbmsName);
    if (std::unique_ptr<TTableCreator> creator = kind ? CreateTableCreator(DBKindTypeName(*kind)) : nullptr) {
        kindTable = creator->GetMaxTableNameLength();
        kindColumn = creator->GetMaxFieldNameLength();
    }
    int limit = 0;
    for (int n : {info.MaxTableName, info.MaxColumnName, kindTable, kindColumn})
        if (n > 0) limit = limit > 0 ? std::min(limit, n) : n;
    if (limit == 0) return Traits().NameLimit;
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
            if (const TField* quote = meta.FindField("IDENTIFIER_QUOTE_CHAR"))
                info.QuoteChar = quote->AsString();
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
