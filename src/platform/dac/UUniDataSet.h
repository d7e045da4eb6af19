#pragma once
// TUniDataSet: the rows of one result behind TUniQuery and TUniMetaData. It fetches rows from the
// provider's cursor in blocks of FetchRows.
//
// UniDirectional: only the current block is kept (memory stays flat whatever the row count); only
// Next moves. Otherwise every fetched row is kept and First/Prior/Last/RecNo work; with the query
// option "FetchAll" (default "True") all rows are fetched at Open, with "False" as the reader moves.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/UUniFields.h"
#include "platform/dac/UUniProvider.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TUniConnection;

class TUniDataSet {
public:
    explicit TUniDataSet(TUniConnection* connection = nullptr);
    virtual ~TUniDataSet();
    TUniDataSet(const TUniDataSet&) = delete;
    TUniDataSet& operator=(const TUniDataSet&) = delete;

    // The connection (not owned). Setting another one closes the data set.
    TUniConnection* Connection() const { return Conn; }
    virtual void SetConnection(TUniConnection* connection);

    int FetchRows = 25;
    bool UniDirectional = false;
    struct TOptions {
        bool TrimFixedChar = true;   // fixed-length texts read without trailing blanks
        bool QueryRecCount = false;  // TUniQuery: count the rows of a select with a count query at Open
        bool StrictUpdate = true;    // kept for callers; array execution reports real counts anyway
        bool AutoPrepare = false;    // TUniQuery: keep the statement prepared after its first execution
    } Options;
    // Query-level provider options ("FetchAll", "ComplexAsString", ...), kept until set again.
    TStringList SpecificOptions;

    void Open();
    virtual void Close();
    bool Active() const { return Cursor != nullptr || IsOpenWithoutCursor; }
    void SetActive(bool active) { active ? Open() : Close(); }

    bool Eof() const { return AtEof; }
    bool Bof() const { return AtBof; }
    bool IsEmpty() const;
    void Next();
    // The following raise EDatabaseError on a unidirectional data set (except First before Next).
    void First();
    void Prior();
    void Last();
    // 1-based number of the current row; 0 when there is none.
    int64_t RecNo() const;
    // Rows of the result: the count query's answer when the query counted (QueryRecCount); else
    // the rows fetched so far (all of them after FetchAll or Last).
    virtual int64_t RecordCount() const;

    TFields& Fields() { return FieldList; }
    size_t FieldCount() const { return FieldList.Count(); }
    TField& FieldByName(std::string_view name) const { return FieldList.FieldByName(name); }
    TField* FindField(std::string_view name) const { return FieldList.FindField(name); }
    void GetFieldNames(TStringList& names) const { FieldList.GetFieldNames(names); }

    // The value of column i of the current row (null when there is none); used by TField.
    const TDBValue& CurrentValue(int column) const;

protected:
    // Opens the provider cursor for Open (null: the statement returned no rows; Open then raises).
    virtual std::unique_ptr<IProviderCursor> OpenCursor() = 0;
    // Takes an already open cursor (from an execution) as the data set's rows.
    void AttachCursor(std::unique_ptr<IProviderCursor> cursor);
    void CheckConnected() const;
    bool FetchAllOption() const;
    int64_t CountedRecords = -1;  // set by subclasses that counted the result beforehand

private:
    friend class TUniConnection;
    void FetchBlock();
    void MoveTo(size_t index);
    void BuildFields();

    TUniConnection* Conn = nullptr;
    std::unique_ptr<IProviderCursor> Cursor;
    bool IsOpenWithoutCursor = false;
    bool CursorDone = false;
    TFields FieldList;
    std::vector<TRow> Rows;     // the block (unidirectional) or all rows fetched so far
    size_t RowsUsed = 0;        // rows of Rows that hold data
    size_t Current = 0;         // index into Rows
    int64_t BlockStart = 0;     // row number (0-based) of Rows[0] in unidirectional mode
    bool AtEof = true;
    bool AtBof = true;
    bool Uni = false;           // UniDirectional as it was at Open
};

}  // namespace quorlix
