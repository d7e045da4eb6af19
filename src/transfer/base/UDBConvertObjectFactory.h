#pragma once
// TDBConvertObjectFactory: makes the transfer's database reader and writer on the connection it
// holds, choosing them by the connection's provider name, and the date-format parser of a
// database type. The destination instance is gDBConvertObjectFactory; it always holds the connection
// of the target type chosen at logon (TConvertDBTypeChangeNotifier hands it over).
//
// Names are compared exactly (case-sensitive), as the kinds of UDBKind.h; the parser comes from the
// dialect layer's kind table. The writer follows the provider name and the parser the type name,
// so an "Azure SQL" target is written by the SQL Server writer but has its dates handled by the
// base parser.
//
// The reader and writer classes live in their own units, whose kind tables hand a creator per kind
// (and one for every other provider name) to RegisterReader/RegisterWriter at start-up
// (RegisterDBReaders, RegisterDBWriters); asking for a reader or writer that has no creator raises
// an Exception naming the factory method and the provider.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dac/UDBKind.h"

namespace quorlix {

class TDataReader;
class TDataWriter;
class TDateFormatParser;
class TUniConnection;

// A new reader of one class on connection (its SetConnection done). fetchRows is the rows per
// fetch to set, 0 to keep the class's own setting.
using TDBReaderCreator =
    std::function<std::unique_ptr<TDataReader>(TUniConnection* connection, int fetchRows)>;
// A new writer of one class on connection (its SetConnection done).
using TDBWriterCreator = std::function<std::unique_ptr<TDataWriter>(TUniConnection* connection)>;

class TDBConvertObjectFactory {
public:
    TDBConvertObjectFactory() = default;
    virtual ~TDBConvertObjectFactory() = default;
    TDBConvertObjectFactory(const TDBConvertObjectFactory&) = delete;
    TDBConvertObjectFactory& operator=(const TDBConvertObjectFactory&) = delete;

    // The target database's connection (not owned).
    TUniConnection* Connection = nullptr;
    void SetConnection(TUniConnection* connection) { Connection = connection; }

    // A new reader for the connection, from the creator of its provider name's kind (TDB2Reader
    // for "DB2", TUniDBReader for the others). The caller owns it.
    std::unique_ptr<TDataReader> NewReader();
    // NewReader with the rows per fetch of gReadBuffer (50 when outside 1..65535).
    std::unique_ptr<TDataReader> CreateReader();
    // A new writer for the connection, from the creator of its provider name's kind (TUniDBWriter
    // for an empty or unknown name). The caller owns it.
    std::unique_ptr<TDataWriter> CreateWriter();

    // A new date-format parser of a database type: the per-kind parser of "Access", "DB2", "DBF",
    // "MySQL", "Oracle", "PostgreSQL", "SQL Server", "SQLite", "Redshift", "InterBase", the base
    // parser for any other name ("Azure SQL", "ODBC", empty). The caller owns it.
    static std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& typeName);

    // The creator of the readers or writers of a kind, for the connections that carry the kind's
    // type name as their provider name; kind nullopt: of every other provider name, the empty one
    // included. A later registration replaces an earlier one, nullptr takes it off. Registered at
    // start-up, before the first transfer.
    static void RegisterReader(std::optional<TDBKind> kind, TDBReaderCreator creator);
    static void RegisterWriter(std::optional<TDBKind> kind, TDBWriterCreator creator);

    // 50 unless value lies in 1..65535.
    static int ValidFetchRows(int value);

private:
    std::unique_ptr<TDataReader> MakeReader(const char* method, int fetchRows);
    // The connection's provider name; raises when the factory has no connection.
    std::string ProviderName(const char* method) const;
};

// Rows per fetch of the database reader, loaded from "config.ini" by the reader settings at start-up.
extern int gReadBuffer;

// Set at start-up by the application object, which owns it.
extern TDBConvertObjectFactory* gDBConvertObjectFactory;
// The convert factory of a relational source database; read by the table source options, never
// created in this program (it stays null).
extern TDBConvertObjectFactory* gSourceDBConvertObjectFactory;

}  // namespace quorlix
