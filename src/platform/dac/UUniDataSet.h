#pragma once
// TUniDataSet: the rows of one result behind TUniQuery and TUniMetaData. It fetches rows from the
// provider's cursor in blocks of FetchRows.
//
// UniDirectional: only the current block is kept (memory stays flat whatever the row count); only
// Next moves. Otherwise every fetched row is kept and First/Prior/Last/RecNo work; with the query
// option "FetchAll" (default "True") all rows are fetched at Open, with "False" as the reader moves
// (or as a grid asks for more: FetchMore, ValueAt).
//
// Editing (bidirectional data sets whose CanModify is true): Edit or Append puts the current row in
// an edit buffer that the fields write to; Post keeps it, Cancel drops it; Delete removes the
// current row. Moving to another row posts a pending edit first. Without CachedUpdates every change
// goes to the database at once (a failure raises and leaves the data set as it was); with
// CachedUpdates changes are logged and ApplyUpdates sends them in order. The statements are the
// subclass's (ApplyUpdate; TUniQuery writes them by key).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/UUniFields.h"
#include "platform/dac/UUniProvider.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TUniConnection;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
// What an update-error handler tells ApplyUpdates to do with a change that failed.
enum TUpdateAction {
    uaFail,   // raise the error; this change and the later ones stay pending
    uaAbort,  // stop quietly; this change and the later ones stay pending
    uaSkip,   // forget this change (the rows keep showing it) and go on with the next
};

// One logged change: the row as it was (modify, delete) and as it is now (modify, insert).
struct TCachedUpdate {
    TUpdateKind Kind = ukModify;
    TRow OldRow;
    TRow NewRow;
    size_t Position = 0;  // of a deleted row: where it was among the rows
};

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
        bool TrimFixedChar = true;  // fixed-length texts read without trailing blanks
        // TUniQuery: count the rows of a select with a count query at Open (ERecordCountError when
        // the count itself fails; the statement has then not run).
        bool QueryRecCount = false;
        bool StrictUpdate = true;  // kept for callers; array execution reports real counts anyway
        bool AutoPrepare = false;  // TUniQuery: keep the statement prepared after its first execution
        // TUniQuery: a statement the server answers with a warning about a value fails, undone
        // (TExecOptions::RefuseValueWarnings); set by the writers, whose rows count as written
        // only when the server stored them as sent.
        bool RefuseValueWarnings = false;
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
    // A unidirectional data set that has not moved past its first block goes back to its first
    // row, as it stood at Open (for a reader that looked at the first rows and now reads them
    // all: none of them may have been taken from, see TakeCurrentText); false, moving nothing,
    // otherwise.
    bool RewindFirstBlock();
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

    // The value of column i of the current row (null when there is none; the edit buffer while
    // editing); used by TField.
    const TDBValue& CurrentValue(int column) const;
    // For a reader that passes each row once: moves the text (or bytes) of column i of the
    // current row into out instead of copying it, and the row reads as null there afterwards.
    // Only on a unidirectional data set in browse state (its rows are never shown again); false,
    // moving nothing, otherwise or when the value is no text.
    bool TakeCurrentText(int column, std::string& out);
    // What of the current row could not be read (the cursor's RowFault: the row's values hold the
    // rest); empty for a row read whole and while editing. Rows are numbered as the cursor handed
    // them out: only providers whose rows cannot be edited report faults.
    std::string_view CurrentRowFault() const;
    // The cursor's UnmappedFields: fields of the rows fetched so far that no column holds.
    TUnmappedFields UnmappedFields() const { return Cursor ? Cursor->UnmappedFields() : TUnmappedFields(); }

    // ---- rows for a grid (bidirectional data sets) ----
    // Rows held so far: fetched, appended and not deleted.
    int64_t FetchedCount() const { return Uni ? 0 : static_cast<int64_t>(RowsUsed); }
    // True when the cursor has delivered its last row (or there is none).
    bool AllFetched() const { return CursorDone || !Cursor; }
    // No row follows the rows fetched so far: the cursor ended or said so (a block shorter than
    // FetchRows does not tell that by itself).
    bool RowsExhausted() const { return AllFetched() || Cursor->Exhausted(); }
    // Fetches the next block of FetchRows rows; returns how many came (0 at the end).
    size_t FetchMore();
    // Makes row recNo (1-based) the current one, fetching blocks as needed (a pending edit is
    // posted first); false when the result has fewer rows.
    bool MoveToRecNo(int64_t recNo);
    // The value of a column of row (0-based) of the rows held, without moving; the edit buffer for
    // the row being edited; null out of range.
    const TDBValue& ValueAt(size_t row, int column) const;

    // ---- editing ----
    TDataSetState State() const;
    bool CachedUpdates = false;
    bool ReadOnly = false;
    // True when the rows can be changed: active, bidirectional, not ReadOnly, and the subclass
    // knows where to write them.
    bool CanModify() const;
    void Edit();
    // A new empty row after the rows held, in insert state.
    void Append();
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();
    // Sets a column of the edit buffer; EDatabaseError when not editing or the column cannot be
    // written. Used by TField.
    void SetFieldValue(int column, const TDBValue& value);
    // False when the column cannot be written (an expression, or a column of another table).
    virtual bool CanModifyField(int column) const { return true; }
    bool Modified() const { return EditModified; }

    bool UpdatesPending() const { return !Pending.empty(); }
    size_t PendingCount() const { return Pending.size(); }
    // Sends the logged changes in order; each applied change leaves the log. A failure goes to
    // OnUpdateError (default uaFail: the error is raised).
    void ApplyUpdates();
    // Drops the logged changes, newest first, and shows the rows as they were before them: a
    // modified row its old values, an inserted row goes, a deleted row is back in its place.
    void CancelUpdates();

    std::function<void(TUniDataSet&)> AfterPost;
    std::function<void(TUniDataSet&)> AfterDelete;
    std::function<void(TUniDataSet&)> AfterCancel;
    std::function<void(TUniDataSet&, const EDatabaseError&, TUpdateKind, TUpdateAction&)> OnUpdateError;

protected:
    // Writes one change to the database. May fill values the database generated into u.NewRow
    // (returns true then, and the row shown is updated). The base cannot write: it raises.
    virtual bool ApplyUpdate(TCachedUpdate& u);
    virtual bool CanWriteRows() const { return false; }
    // Called before the first change of a row (Edit, Append, Delete): a subclass learns here where
    // the rows go and raises when it cannot write them.
    virtual void PrepareEdit() {}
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
    void FetchBlockFromCursor();
    void BuildFields();
    void CheckBrowseMode();
    void CheckCanModify() const;
    // Applies one change now, or logs it; true when it stays (applied or logged).
    void Commit(TCachedUpdate u);
    void ReplaceShownRow(const TRow& before, const TRow& after);

    TUniConnection* Conn = nullptr;
    std::unique_ptr<IProviderCursor> Cursor;
    bool IsOpenWithoutCursor = false;
    bool CursorDone = false;
    TFields FieldList;
    std::vector<TRow> Rows;  // the block (unidirectional) or all rows fetched so far
    size_t RowsUsed = 0;     // rows of Rows that hold data
    size_t Current = 0;      // index into Rows
    int64_t BlockStart = 0;  // row number (0-based) of Rows[0] in unidirectional mode
    bool AtEof = true;
    bool AtBof = true;
    bool Uni = false;  // UniDirectional as it was at Open
    TDataSetState EditState = dsBrowse;
    TRow Buffer;  // the row being edited or inserted
    bool EditModified = false;
    std::vector<TCachedUpdate> Pending;
};

}  // namespace quorlix
