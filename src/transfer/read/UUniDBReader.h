#pragma once
// The database reader: the rows of a table or of an SQL query of a database connection.
//   TDBReader     what such a source is (kind, statement, table, row count, column names);
//   TUniDBReader  reads through a query of the database-access layer; a text that is no SELECT
//                 runs as a script (a query source runs its own SQL, whatever it is);
//   TDB2Reader    counts rows the DB2 way.
// TDBConvertObjectFactory creates them (RegisterDBReaders hands it their creators) with the rows
// per fetch of gReadBuffer, which TDBReadSettings::Load reads from "config.ini" at start-up.
//
// Values: NULL is "null"; bytes as upper-case hexadecimal; GUIDs without braces; dates as the field's
// text (fixed ISO texts when gUseIsoDateTimeText); large objects in a preview as "[BLOB]" or their
// first 32 characters; at conversion, with LOB options that write each BLOB to a file of its own,
// the name of that file (FilteredValue), else the value itself.
//
// Each open chooses from the statement text: unidirectional unless it declares ("declare "), counted
// by the query unless it groups ("group by", then by "select count(1) from (<sql>) a"). Main thread
// only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataReader.h"

namespace quorlix {

class TDB2RecordCounter;
class TDBHelper;
class TField;
class TLobConvertOptions;
class TUniConnection;
class TUniQuery;
class TUniScript;

class TDBReader : public TDataReader {
public:
    TDBReader();
    ~TDBReader() override;

    // "Table" or "Query".
    std::string SourceType = "Table";
    // Not owned; none by default.
    TLobConvertOptions* LobOptions = nullptr;
    std::string Sql;
    std::string Schema;
    std::string Table;
    int64_t RecordCount = 0;
    TStringList FieldNames;

    int64_t GetRecordCount() override { return RecordCount; }
    int GetFieldCount() override { return static_cast<int>(FieldNames.Count()); }
    // "From Table: " + schema "." table, or "From Query: " + the statement (shortened past 256).
    std::string GetSourceText() override;
    // The configuration folder + the table in lower case + "_bad.csv".
    std::string GetBadFileName() override;
    virtual void SetFetchRows(int n) = 0;
    virtual int GetFetchRows() = 0;
};

class TUniDBReader : public TDBReader {
public:
    TUniDBReader();
    ~TUniDBReader() override;

    bool IsPreview = false;

    void Open() override;
    void Close() override;
    // A table: its first n rows by the dialect's limited statement; a query: the whole query.
    void OpenFirst(int n) override;
    void GotoIndex(int64_t index) override;
    bool HasRow() override;
    void Next() override;
    std::string GetFieldName(int index) override;
    std::string GetValue(int index) override;
    std::string FilteredValue(int index) override;
    void SetFetchRows(int n) override;
    int GetFetchRows() override;

    // The connection is not owned; the dialect follows its provider name.
    virtual void SetConnection(TUniConnection* connection);
    TUniConnection* GetConnection() const { return Connection; }
    TUniQuery& GetQuery() { return *Query; }

protected:
    void LoadFieldNames();
    virtual void CountRecords();
    // The row count of "select count(1) from (<sql>) a"; RecordCount stays as it is on an error.
    void CountBySelect();

    std::unique_ptr<TUniQuery> Query;
    std::unique_ptr<TUniScript> Script;
    std::unique_ptr<TDBHelper> DBHelper;
    TUniConnection* Connection = nullptr;

private:
    void OpenSql();
    void RunSql(const std::string& sql);
    void OpenQuery(const std::string& sql);
    void ResetValues();
    void ReadRowValues();
    std::string FieldText(const TField& field, bool withLobExport);
    std::string ExportLob(const TField& field);

    std::vector<std::string> Values;
    std::vector<std::string> FilteredValues;
};

class TDB2Reader : public TUniDBReader {
public:
    TDB2Reader();
    ~TDB2Reader() override;
    void SetConnection(TUniConnection* connection) override;

protected:
    void CountRecords() override;

private:
    std::unique_ptr<TDB2RecordCounter> RecordCounter;
};

// The rows per fetch of the database reader.
class TDBReadSettings {
public:
    // gReadBuffer := 50, or "ReadBuffer" of section "DBRead" of "config.ini" in the configuration
    // folder, or, when that gives 50, the same key of section "Unload".
    static void Load();
};

// Hands TDBConvertObjectFactory the reader of every kind (TDB2Reader for DB2, TUniDBReader for
// the others and for every other provider name); calling it again changes nothing.
void RegisterDBReaders();

}  // namespace quorlix
