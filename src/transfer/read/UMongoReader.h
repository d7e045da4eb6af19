#pragma once
// TMongoReader: the live source of a transfer. It runs one MongoDB command (JSON text) through a
// query on the MongoDB connection and hands the documents out as rows of texts, one column per field
// the MongoDB provider reports (nested documents as dotted fields or as JSON text, see the provider).
//
// Each open sends its command once and reads it as one cursor, in blocks of 50 (the provider's
// getMores bring what the server puts into one reply; blocks of large documents hold fewer than
// 50: the provider bounds them in bytes):
// - a find on a named collection; "skip" and "limit" are moved for GotoIndex, OpenAt and
//   LimitRows. A first block that holds the whole rest of the result gives the count itself;
//   otherwise the count is asked for when the read goes past the first block (the rows of the
//   first block need none), beside the read, on a client of the connection's own settings
//   (TMongoFindCount), and the read goes on without waiting for it: it is unknown (-1) until it
//   has come, and GetRecordCount and RecordCountIsEstimate give it from then on. Of a range (LimitRows) only
//   the range is counted ("skip" and "limit" in the count), and the count is the rows up to the range's end.
//   A count that has not come when the reader closes is given up. An open at a row past the end (a range that
//   skips every row) counts the whole result, once, so that the caller can say how many there are;
// - a command that names no collection (an aggregate, ...), "streamed": sent once and read to its
//   end, its count unknown (-1) unless the first block already held every row.
// The columns are the fields of the first block's documents (the provider's field discovery).
// OpenFirst(n) hands out no more than n rows, with the columns an Open gives, and counts nothing
// (its count is that of the rows this open gives, at most n, or unknown). In the window it asks
// the server for the first kPageSize documents (n when more): a find gets a limit (a smaller one
// of its own stays), an aggregate a $limit stage. In a command-line run it sends the command as
// the Open after it will (the look at the first documents and the read are one cursor): Close
// keeps that query open, on its first block, and the next Open of the same command, flags and
// connection takes it over - the look's documents are its first rows and the cursor goes on with
// getMore. Any other open drops it. When the server no longer has that cursor by the time it is
// read on (it ends cursors left idle), the log says so and the command is sent again from the row
// reached. Only a command that reads is run: find, aggregate, count, distinct and the listing and
// statistics commands, judged on the document the server would receive, with every field and
// every stage of every pipeline in it known to only read (the lists of
// platform/dac/providers/mongodb/UMongoCommandCheck.h); any other (insert, drop, an aggregate with
// $out or $merge at any depth, in any spelling, ...) is refused at open, naming it, and never
// sent, so neither counting nor a preview can run it. The query asks the provider to judge again
// what it sends after the reader's own changes (its "ReadOnly" option).
//
// A find that reads nothing from a collection the database does not have raises at open, naming the
// collection and the database (an existing empty collection reads as 0 rows).
//
// Each question goes to the server once per item: the count of an Open (or OpenAt) serves the
// GotoIndex opens after it (of the same command on the same connection), and one that failed is
// not asked again. In a command-line run, an OpenFirst whose first block held the command's whole
// result keeps those rows, and the next Open of the same command, flags and connection hands them
// out without asking the server again (a window's open always asks: the data may have changed
// since its preview).
// OpenAt(n) opens at row n directly when the columns of an earlier open of the same command and
// flags are known (they stay those); LimitRows(end) puts the end into the command's "limit", so a
// range of rows is asked for as "skip" and "limit" and its cursor ends with the range.
//
// Rows are those of the command's own result (after its own "skip" and "limit"), from row StartIndex
// on; RecNo counts from the start of that result. GotoIndex keeps the columns of the open before it
// (of the same command and flags), whatever fields the documents at the index have: a field of
// those columns that the documents there lack reads empty. Column names are the provider's field names with
// the text before the first "." removed ("address.city" -> "city"); a name already taken by an earlier
// column keeps its full dotted form, so two nested fields never share a column. "_id" columns (also
// as the last part of a nested name) are dropped unless IncludeMongoID.
//
// A field that first appears after the documents the columns are taken from has no column and is
// not copied; the reader counts the documents holding each such field from Open on (also across
// the reopens of GotoIndex) and names them in GetUncopiedFieldsText.
//
// Calling order: SetConnection, set SourceType, SetCommand, IncludeMongoID, UseComplexData; Open (or
// OpenFirst), optionally GotoIndex; HasRow / Next / GetValue; Close. Main thread only.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UFieldTypes.h"
#include "platform/dac/UUniProvider.h"
#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataReader.h"

namespace quorlix {

class TField;
class TMongoFindCount;
class TMongoOperation;
class TUniConnection;
class TUniQuery;

class TMongoReader : public TDataReader {
public:
    // Documents per fetch block of the provider; the columns come from the first block.
    static constexpr int kPageSize = 50;

    TMongoReader();
    ~TMongoReader() override;

    // "MongoCollection" or "MongoQuery"; only chooses the text of GetSourceText.
    std::string SourceType;
    // Keep columns named "_id".
    bool IncludeMongoID = false;
    // Nested documents and arrays as one JSON text field (the provider's "ComplexAsString").
    bool UseComplexData = false;
    // Fields that other sources of a set give (provider field names, with their types in
    // SetFieldTypes): each becomes a column after the fields the documents give, unless one of
    // those has the same field; its values here are empty. Set before Open.
    TStringList SetFields;
    std::vector<TFieldType> SetFieldTypes;

    // The connection is not owned; the query's "FetchAll" option becomes "False".
    void SetConnection(TUniConnection* connection);
    TUniConnection* GetConnection() const { return Connection; }
    void SetCommand(const std::string& text) { Command = text; }
    const std::string& GetCommand() const { return Command; }
    // The command of the latest open; nullptr before the first.
    const TMongoOperation* GetOperation() const { return Operation.get(); }
    // The provider's field names of the kept columns, parallel to the column names.
    const TStringList& GetSourceFieldNames() const { return SourceFieldNames; }
    // The column names of the latest open (kept after Close).
    const THashedStringList& GetColumnNames() const { return ColumnNames; }
    // The number of columns of the latest open that come from its own documents (the first ones;
    // the rest are of SetFields).
    size_t OwnColumnCount() const { return OwnColumns; }
    // True while a command that is no find is read as one stream.
    bool IsStreamed() const { return Streamed; }

    void Open() override;
    void Close() override;
    void OpenFirst(int n) override;
    void GotoIndex(int64_t index) override;
    void OpenAt(int64_t index) override;
    void LimitRows(int64_t endRow) override { RowEnd = endRow; }
    bool HasRow() override;
    void Next() override;
    std::string GetFieldName(int index) override;
    // The provider's field types of the columns of the latest open, parallel to the names.
    const std::vector<TFieldType>& GetColumnTypes() const { return ColumnTypes; }
    // The columns of BSON binary fields (their values are the bytes as hexadecimal digits).
    bool IsBinaryColumn(int index) override;
    // A null or missing field reads as an empty text; the string "null" is that string.
    bool GivesNullAsText() override { return false; }
    // ValueIsNull tells a null or missing field from an empty string.
    bool MarksNulls() override { return true; }
    // A field whose values in the documents the columns come from are all dates.
    bool IsDateColumn(int index) override;
    // The columns of fields whose values in those documents are all integers or all doubles
    // (int, long, double; integers with doubles).
    bool IsNumberColumn(int index) override;
    // The row's value; of a row that could not be read whole, what could (see FilteredValue).
    std::string GetValue(int index) override;
    // GetValue, but a row that could not be read whole (a document with corrupt BSON) raises an
    // Exception naming the field, whichever column is asked for: it must fail, not be stored short.
    std::string FilteredValue(int index) override;
    // FilteredValue as a view of the row's value (valid until the next Next), no copy.
    std::string_view FilteredValueView(int index, std::string& buffer) override;
    // The row's field is a BSON null or undefined, or the document lacks it (also a column of
    // SetFields that this source does not give); binary data of no bytes and an empty string are
    // values.
    bool ValueIsNull(int index) override;
    // The count, once known (for a find: once the count beside the read has come); -1 before.
    // After a read that failed, a count under way is waited for as by CountUnreadRows.
    int64_t GetRecordCount() override;
    // The count shown with a look at the first rows of an Open (the wizard's preview): that of a
    // find without a filter is asked for now and waited for, as any other answer of the server
    // (no window events meanwhile; a stop signal gives it up: -1) - the server counts a whole
    // collection from what it keeps about it. A filtered find's count would cost the server a pass
    // of its documents: it stays unknown unless the first block held the whole result.
    int64_t CountForPreview();
    int GetFieldCount() override { return static_cast<int>(ColumnNames.Count()); }
    bool RecordCountIsEstimate() override { return GetRecordCount() == -1; }
    // "From Mongo Query: " + command, or for a collection "Form Mongo Collection: " + its name.
    std::string GetSourceText() override;
    // The configuration folder (created when missing) + the cleaned collection name + "_bad.csv".
    std::string GetBadFileName() override;
    // The rows after the current one, by the count. A count beside the read that has not come
    // yet is waited for (asked for first when it is still due; a run's window kept responsive
    // meanwhile), unless a stop signal came: then none is asked for, one under way is given up,
    // and the number is unknown (-1).
    int64_t CountUnreadRows() override;
    // "Fields not copied (...): note in 12 documents, ...", or empty when every field had a column.
    std::string GetUncopiedFieldsText() override;

    // Raises when the command is no JSON object or is not one that only reads (see above); a command
    // run for any other purpose than reading documents must pass this first.
    static void CheckReadOnlyCommand(const std::string& command);

    // The columns of provider fields: for each field kept, its index in fieldNames and its column
    // name (see above: the text after the first "." unless an earlier column has it, "_id" columns
    // dropped unless includeMongoID).
    struct TColumnOfField {
        size_t Field;
        std::string Column;
    };
    static std::vector<TColumnOfField> ColumnsOfFields(const std::vector<std::string>& fieldNames,
                                                       bool includeMongoID);

    // A collection name made safe as a file name: no folder separators, control characters or
    // characters other systems refuse, no leading dot, at most 200 bytes; "data" when nothing is left.
    static std::string CleanFileNamePart(const std::string& name);

private:
    // Opens Command at StartIndex. Open and OpenFirst count the fields without a column afresh,
    // GotoIndex adds them to those of the open before. keepColumns: the columns of the open before
    // stay, bound to the fields of this one.
    void OpenCommand(bool keepColumns = false);
    // The command and flags the columns are discovered for.
    std::string ColumnsKey() const;
    void ReadCommandLimits();
    // The count of what this open reads beside the read (see above): one taken, or under way,
    // since the latest Open or OpenAt serves; otherwise ask: it is started (else it stays due).
    void StartCount(bool ask);
    // The count beside the read into RecordCount once it has come (wait: waiting for it); false
    // while it has not.
    bool TakeCount(bool wait);
    // Waits for the count beside the read, asking for it when it is due, unless a stop signal
    // came (see CountUnreadRows); keepWindow: a window's events are handled meanwhile.
    void AwaitCount(bool keepWindow);
    // The rows this open asks for from StartIndex on, by the command's limit and LimitRows; -1:
    // no end.
    int64_t RowsLeft() const;
    // After Close of a look at the first rows: the query stays open for the Open that sends the
    // same (see above). True when it was kept.
    bool ParkLook();
    // The connection the commands go to, as a key of what was asked on it.
    std::string ConnectionKey() const;
    // Opens from the whole result an OpenFirst kept, when it is of this command, flags and
    // connection; false (the kept result dropped) otherwise.
    bool OpenKeptResult();
    // After an OpenFirst whose first block held the whole result: its rows into Kept, served from
    // there.
    void KeepWholeResult();
    void CheckCollectionExists();
    // The query text for the current position; false when nothing is left to read.
    bool PrepareCommand(std::string& text) const;
    // The look's query may stay open for the read after it.
    bool LookIsKept() const;
    bool RewriteCommand(int64_t skip, int64_t limit, bool setLimit, std::string& text) const;
    void OpenQuery(const std::string& text);
    // A failure to move past the first block of a look taken over: the server lost the cursor
    // (it ends cursors left idle); the command is sent again from the row reached. False for any
    // other failure.
    bool ResendAfterLostCursor(const std::exception& e);
    void ClearColumns();
    void LoadFieldNames();
    void BindFields();
    void ResetValues();
    // The current row's values into Values; take: large texts are moved out of the query's row
    // (passed once) instead of copied.
    void ReadRowValues(bool take);
    // Moves the query past the row Next handed out, when that is pending.
    void MovePast();
    void CheckRowFault() const;
    // The query's fields without a column go into Uncopied before the query closes.
    void KeepUncopiedFields();
    // Finds UnboundFields after BindFields kept the columns of an earlier open.
    void FindUnboundFields();

    TUniConnection* Connection = nullptr;  // not owned
    std::unique_ptr<TUniQuery> Query;
    std::string Command;
    std::unique_ptr<TMongoOperation> Operation;
    int64_t RecordCount = 0;
    int64_t CommandLimit = 0;
    int64_t CommandSkip = 0;
    int64_t RowInPage = 0;  // rows moved past in the current open
    int FirstRows = 0;
    int64_t StartIndex = 0;
    bool Streamed = false;
    bool AtEnd = false;   // nothing (more) to send: the command's limit is used up
    int64_t RowEnd = -1;  // LimitRows: no row from this one on is asked for; -1 none
    // The count taken for a question on this connection (CountedFor: the count command and the
    // connection; empty: none), of the rows from CountedBase on; -1: it failed.
    std::string CountedFor;
    int64_t KnownCount = -1;
    int64_t CountedBase = 0;
    // The count under way beside the read, of the question CountBesideFor, from CountBesideBase on.
    std::unique_ptr<TMongoFindCount> CountBeside;
    std::string CountBesideFor;
    int64_t CountBesideBase = 0;
    // This open's count is still to be asked for: when the read goes past the first block's
    // FirstBlockRows rows, or when it is waited for.
    bool CountDue = false;
    int64_t FirstBlockRows = 0;
    // The look's query kept open by Close (ParkedFor: ColumnsKey, ConnectionKey and the text sent).
    bool Parked = false;
    std::string ParkedFor;
    // A read of this open failed (the failure was raised by Next).
    bool ReadFailed = false;
    // The open took a look's query over: the server's cursor may have been idle since the look,
    // until the rows pass its first block (AdoptedRows).
    bool Adopted = false;
    int64_t AdoptedRows = 0;
    // The rows of a whole result (see the header comment).
    struct TWholeResult {
        std::string Key;  // ColumnsKey and ConnectionKey
        std::vector<std::vector<std::string>> Rows;
        std::vector<std::vector<char>> Nulls;  // each row's ValueNulls
        std::vector<std::string> Faults;       // each row's RowFault
        TUnmappedFields Unmapped;
    };
    std::shared_ptr<const TWholeResult> Kept;     // for the next Open
    std::shared_ptr<const TWholeResult> Serving;  // the rows this open hands out, or none
    size_t ServingAt = 0;
    // A failure to move past the row Next handed out: raised by the following Next, so that the
    // row already read is converted and the failure stands for the rows that could not be read.
    std::exception_ptr MoveFailure;
    // The query stays on the row Next handed out until the reader is asked for more (HasRow or
    // the next Next): the next block of documents is not mapped while that row is written.
    bool MovePending = false;
    TStringList SourceFieldNames;
    THashedStringList ColumnNames;
    std::vector<TFieldType> ColumnTypes;  // parallel to ColumnNames
    std::vector<bool> ColumnBinary;       // parallel to ColumnNames
    std::vector<bool> ColumnDate;         // parallel to ColumnNames: all values dates
    std::vector<bool> ColumnNumber;       // parallel to ColumnNames
    size_t OwnColumns = 0;
    std::string ColumnsOf;  // ColumnsKey of the open the columns come from
    std::vector<std::string> Values;
    std::vector<char> ValueNulls;  // parallel to Values: the value is a null of the source
    std::string RowFault;  // what of the row in Values could not be read, empty when it was read whole
    std::vector<TField*> PageFields;  // the current page's field of each column, or nullptr (not owned)
    // After a GotoIndex that kept the columns: the fields of this open that have no column (not
    // owned); the documents holding one go into Uncopied as they are read.
    std::vector<TField*> UnboundFields;
    TUnmappedFields Uncopied;  // of the queries closed since Open or OpenFirst
};

}  // namespace quorlix
