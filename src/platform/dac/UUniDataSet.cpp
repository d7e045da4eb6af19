/*
 * Implements the data set over a provider cursor. Rows arrive in blocks through FetchBlock into
 * Rows, of which only the first RowsUsed are live, and Current indexes the current one. A
 * unidirectional set keeps only the latest block, with BlockStart counting the rows before it; a
 * bidirectional one accumulates every block and reads them all at open unless FetchAll is off.
 * Editing works on a copy in Buffer, and Post and Delete hand a TCachedUpdate to Commit. Commit
 * queues it for ApplyUpdates under CachedUpdates, or else applies it at once through ApplyUpdate,
 * which here always raises.
 */
#include "platform/dac/UUniDataSet.h"

#include <algorithm>

#include "platform/dac/UDBError.h"
#include "platform/dac/UServerWait.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix {

namespace {
// One shared null value, returned by reference for reads outside the rows or columns, so callers
// never hold a reference to a temporary.
const TDBValue& NullValue() {
    static const TDBValue v;
    return v;
}
}  // namespace

TUniDataSet::TUniDataSet(TUniConnection* connection) { SetConnection(connection); }

TUniDataSet::~TUniDataSet() {
    // Cursors hold provider state that must go before the provider session does.
    Cursor.reset();
    if (Conn) Conn->UnregisterDataSet(this);
}

void TUniDataSet::SetConnection(TUniConnection* connection) {
    // Setting the same connection does nothing; any change closes the set first, since its cursor
    // belongs to the old session.
    if (connection == Conn) return;
    Close();
    if (Conn) Conn->UnregisterDataSet(this);
    Conn = connection;
    if (Conn) Conn->RegisterDataSet(this);
}

void TUniDataSet::CheckConnected() const {
    if (!Conn) throw EDatabaseError("Connection is not defined");
    if (!Conn->Connected()) throw EDatabaseError("Connection is not connected");
}

bool TUniDataSet::FetchAllOption() const { return ProviderBoolOption(&SpecificOptions, "FetchAll", true); }

void TUniDataSet::Open() {
    if (Active()) return;
    CheckConnected();
    auto cursor = OpenCursor();
    // A statement without a result set yields no cursor, and Open accepts only statements that
    // return rows.
    if (!cursor) throw EDatabaseError("SQL statement doesn't return rows");
    AttachCursor(std::move(cursor));
}

void TUniDataSet::AttachCursor(std::unique_ptr<IProviderCursor> cursor) {
    Cursor = std::move(cursor);
    // Uni is fixed from UniDirectional when the cursor is attached; changing the property later
    // does not affect the open cursor.
    Uni = UniDirectional;
    CursorDone = false;
    RowsUsed = 0;
    Current = 0;
    BlockStart = 0;
    FetchBlock();
    BuildFields();
    AtBof = true;
    // An empty result starts at both BOF and EOF.
    AtEof = RowsUsed == 0;
    // With FetchAll, which defaults to true, a bidirectional set reads every block now, so
    // RecordCount is the full count right after Open.
    if (!Uni && FetchAllOption())
        while (!CursorDone) FetchBlock();
}

void TUniDataSet::BuildFields() {
    FieldList.Clear();
    bool wide = Conn && Conn->UseUnicode();
    const auto& cols = Cursor->Columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        // A DataTypeMap rule for the column's database type overrides the reported field type, and
        // also its size when the rule's FieldLength is 0 or more.
        const TDataTypeRule* rule = Conn ? Conn->DataTypeMap.Find(cols[i].DBType) : nullptr;
        if (!rule) {
            FieldList.Add(std::make_unique<TField>(this, static_cast<int>(i), cols[i],
                                                   ReportedFieldType(cols[i].DataType, wide)));
            continue;
        }
        TColumnDesc desc = cols[i];
        if (rule->FieldLength >= 0) desc.Size = rule->FieldLength;
        FieldList.Add(std::make_unique<TField>(this, static_cast<int>(i), desc, rule->FieldType));
    }
}

void TUniDataSet::FetchBlock() {
    if (!Cursor || CursorDone) return;
    const TServerWait wait(Conn ? Conn->WaitBreaker() : nullptr);
    try {
        FetchBlockFromCursor();
    } catch (EDatabaseError& e) {
        wait.Rethrow(e);
    }
}

void TUniDataSet::FetchBlockFromCursor() {
    // A FetchRows of 0 or less means blocks of 25 rows.
    size_t want = FetchRows > 0 ? static_cast<size_t>(FetchRows) : 25;
    if (Uni) {
        // The rows of the previous block now lie behind: with blocks of 25, BlockStart goes 0, 25,
        // 50 over the first three fetches, so record numbers stay absolute.
        BlockStart += static_cast<int64_t>(RowsUsed);
        // The new block lands in Rows in place of the old one; RowsUsed says how many of its rows
        // are valid.
        size_t n = Cursor->Fetch(Rows, want);
        RowsUsed = n;
        Current = 0;
        // An empty fetch ends the cursor and leaves RowsUsed at 0, which Next reads as EOF.
        if (n == 0) CursorDone = true;
    } else {
        std::vector<TRow> block;
        size_t n = Cursor->Fetch(block, want);
        if (n == 0) {
            CursorDone = true;
            return;
        }
        // Rows grows only when the new rows do not fit past RowsUsed.
        if (Rows.size() < RowsUsed + n) Rows.resize(RowsUsed + n);
        for (size_t i = 0; i < n; ++i) Rows[RowsUsed + i] = std::move(block[i]);
        RowsUsed += n;
    }
}

void TUniDataSet::Close() {
    Cursor.reset();
    IsOpenWithoutCursor = false;
    FieldList.Clear();
    Rows.clear();
    // shrink_to_fit gives back the memory of a large result instead of keeping its capacity.
    Rows.shrink_to_fit();
    RowsUsed = 0;
    Current = 0;
    BlockStart = 0;
    AtEof = AtBof = true;
    // -1 means no counted total, so RecordCount falls back to the rows seen.
    CountedRecords = -1;
    EditState = dsBrowse;
    Buffer.clear();
    EditModified = false;
    Pending.clear();
}

// BlockStart counts too: a unidirectional set past its last block has RowsUsed 0 but is not empty.
bool TUniDataSet::IsEmpty() const { return RowsUsed == 0 && BlockStart == 0; }

void TUniDataSet::Next() {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    CheckBrowseMode();
    if (AtEof) return;
    AtBof = false;
    // Within the loaded rows Next only moves Current; at the end of them it fetches.
    if (Current + 1 < RowsUsed) {
        ++Current;
        return;
    }
    size_t before = RowsUsed;
    FetchBlock();
    if (Uni) {
        if (RowsUsed == 0) {
            AtEof = true;  // past the last row; RecordCount() is now the total
            return;
        }
        // The unidirectional fetch replaced the rows, so the position restarts at the new block's
        // first row.
        Current = 0;
    } else {
        // The new rows were appended after the old ones, so the next row sits at Current + 1.
        if (RowsUsed > before) {
            ++Current;
        } else {
            AtEof = true;
        }
    }
}

void TUniDataSet::First() {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    CheckBrowseMode();
    if (Uni) {
        // A unidirectional set allows First only while it is still on its very first row.
        if (BlockStart == 0 && Current == 0) return;
        throw EDatabaseError("Operation is not allowed on a unidirectional dataset");
    }
    Current = 0;
    AtBof = true;
    AtEof = RowsUsed == 0;
}

bool TUniDataSet::RewindFirstBlock() {
    // Rewinds only within the first block of a unidirectional set, the one block whose rows are
    // all still held.
    if (!Active() || !Uni || EditState != dsBrowse || BlockStart != 0 || RowsUsed == 0 || AtEof) return false;
    Current = 0;
    AtBof = true;
    return true;
}

void TUniDataSet::Prior() {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    CheckBrowseMode();
    if (Uni) throw EDatabaseError("Operation is not allowed on a unidirectional dataset");
    if (RowsUsed == 0) return;
    // From EOF, Prior lands on the last loaded row.
    if (AtEof) {
        AtEof = false;
        Current = RowsUsed - 1;
        return;
    }
    if (Current == 0) {
        AtBof = true;
        return;
    }
    --Current;
}

void TUniDataSet::Last() {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    CheckBrowseMode();
    if (Uni) throw EDatabaseError("Operation is not allowed on a unidirectional dataset");
    while (!CursorDone) FetchBlock();
    if (RowsUsed == 0) return;
    Current = RowsUsed - 1;
    AtEof = false;
    AtBof = false;
}

int64_t TUniDataSet::RecNo() const {
    if (!Active() || RowsUsed == 0) return 0;
    // A unidirectional record number adds the rows of earlier blocks: Current 3 in a block
    // starting at 50 is record 54.
    if (Uni) return AtEof ? 0 : BlockStart + static_cast<int64_t>(Current) + 1;
    return AtEof ? 0 : static_cast<int64_t>(Current) + 1;
}

int64_t TUniDataSet::RecordCount() const {
    if (!Active()) return 0;
    if (CountedRecords >= 0) return CountedRecords;
    return BlockStart + static_cast<int64_t>(RowsUsed);
}

const TDBValue& TUniDataSet::CurrentValue(int column) const {
    // While editing, reads come from the edit buffer, so they show unposted changes.
    if (EditState != dsBrowse) {
        if (column < 0 || static_cast<size_t>(column) >= Buffer.size()) return NullValue();
        return Buffer[static_cast<size_t>(column)];
    }
    if (AtEof || Current >= RowsUsed) return NullValue();
    const TRow& r = Rows[Current];
    if (column < 0 || static_cast<size_t>(column) >= r.size()) return NullValue();
    return r[static_cast<size_t>(column)];
}

bool TUniDataSet::TakeCurrentText(int column, std::string& out) {
    // Returns false, taking nothing, unless the set is unidirectional, in browse mode and on a
    // loaded row; the value is moved out of the held row through TakeText.
    if (!Uni || EditState != dsBrowse || AtEof || Current >= RowsUsed) return false;
    TRow& r = Rows[Current];
    if (column < 0 || static_cast<size_t>(column) >= r.size()) return false;
    return r[static_cast<size_t>(column)].TakeText(out);
}

std::string_view TUniDataSet::CurrentRowFault() const {
    if (!Cursor || EditState != dsBrowse || AtEof || Current >= RowsUsed) return {};
    // The cursor numbers rows from the start of the result, so a unidirectional set adds
    // BlockStart.
    return Cursor->RowFault((Uni ? BlockStart : 0) + static_cast<int64_t>(Current));
}

// ---- rows for a grid ------------------------------------------------------------------------

size_t TUniDataSet::FetchMore() {
    if (!Active() || Uni || AllFetched()) return 0;
    size_t before = RowsUsed;
    FetchBlock();
    // If the set was empty and at EOF, rows arriving now clear EOF so that the first row becomes
    // current.
    if (RowsUsed > before && AtEof && EditState == dsBrowse && before == 0) AtEof = false;
    return RowsUsed - before;
}

bool TUniDataSet::MoveToRecNo(int64_t recNo) {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    if (Uni) throw EDatabaseError("Operation is not allowed on a unidirectional dataset");
    if (recNo < 1) return false;
    // Asking for the row being edited leaves the edit open; any other row posts it first through
    // CheckBrowseMode.
    if (EditState != dsBrowse && static_cast<size_t>(recNo - 1) == Current) return true;
    CheckBrowseMode();
    while (static_cast<size_t>(recNo) > RowsUsed && !CursorDone) FetchBlock();
    if (static_cast<size_t>(recNo) > RowsUsed) return false;
    Current = static_cast<size_t>(recNo - 1);
    AtEof = false;
    AtBof = Current == 0;
    return true;
}

const TDBValue& TUniDataSet::ValueAt(size_t row, int column) const {
    // The row being edited shows its buffer, as CurrentValue does.
    if (EditState != dsBrowse && row == Current) return CurrentValue(column);
    // A unidirectional set holds only its current block, so a row index cannot address it, and the
    // value reads as null.
    if (Uni || row >= RowsUsed) return NullValue();
    const TRow& r = Rows[row];
    if (column < 0 || static_cast<size_t>(column) >= r.size()) return NullValue();
    return r[static_cast<size_t>(column)];
}

// ---- editing --------------------------------------------------------------------------------

TDataSetState TUniDataSet::State() const { return Active() ? EditState : dsInactive; }

bool TUniDataSet::CanModify() const { return Active() && Cursor && !Uni && !ReadOnly && CanWriteRows(); }

void TUniDataSet::CheckCanModify() const {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    if (!CanModify()) throw EDatabaseError("Cannot modify a read-only dataset");
}

void TUniDataSet::CheckBrowseMode() {
    if (EditState != dsBrowse) Post();
}

void TUniDataSet::Edit() {
    // Edit while already editing or inserting does nothing.
    if (EditState != dsBrowse) return;
    CheckCanModify();
    PrepareEdit();
    // With no current row, Edit turns into Append.
    if (RowsUsed == 0 || AtEof || Current >= RowsUsed) {
        Append();
        return;
    }
    Buffer = Rows[Current];
    EditState = dsEdit;
    EditModified = false;
}

void TUniDataSet::Append() {
    CheckBrowseMode();
    CheckCanModify();
    PrepareEdit();
    Buffer.assign(FieldList.Count(), TDBValue());
    TRow placeholder(FieldList.Count());
    // An empty placeholder row is inserted at RowsUsed, so the new row is counted and positioned
    // while Buffer holds its values; Cancel removes it and Post fills it.
    Rows.insert(Rows.begin() + static_cast<std::ptrdiff_t>(RowsUsed), std::move(placeholder));
    ++RowsUsed;
    Current = RowsUsed - 1;
    AtEof = false;
    AtBof = false;
    EditState = dsInsert;
    EditModified = false;
}

void TUniDataSet::SetFieldValue(int column, const TDBValue& value) {
    if (EditState == dsBrowse) throw EDatabaseError("Dataset not in edit or insert mode");
    if (column < 0 || static_cast<size_t>(column) >= Buffer.size())
        throw EDatabaseError("Field index out of range");
    if (!CanModifyField(column))
        throw EDatabaseError("Field '" + FieldList[static_cast<size_t>(column)].FieldName() +
                             "' cannot be modified");
    // Setting an equal value does not mark the edit modified.
    if (Buffer[static_cast<size_t>(column)] == value) return;
    Buffer[static_cast<size_t>(column)] = value;
    EditModified = true;
}

void TUniDataSet::Cancel() {
    if (EditState == dsInsert) {
        Rows.erase(Rows.begin() + static_cast<std::ptrdiff_t>(Current));
        --RowsUsed;
        // Example: cancelling an insert at Current 5 leaves RowsUsed 5, so Current moves back to
        // 4, the new last row.
        if (Current >= RowsUsed) Current = RowsUsed ? RowsUsed - 1 : 0;
        AtEof = RowsUsed == 0;
    }
    bool was = EditState != dsBrowse;
    EditState = dsBrowse;
    Buffer.clear();
    EditModified = false;
    // AfterCancel fires only when an edit or insert was actually cancelled.
    if (was && AfterCancel) AfterCancel(*this);
}

void TUniDataSet::Commit(TCachedUpdate u) {
    if (CachedUpdates) {
        // Cached updates are only queued; the change stays in Rows, and ApplyUpdates sends it
        // later.
        Pending.push_back(std::move(u));
        return;
    }
    // ApplyUpdate can rewrite u.NewRow; when it returns true the buffer takes the rewritten row,
    // which Post then stores in Rows.
    if (ApplyUpdate(u) && u.Kind != ukDelete) Buffer = u.NewRow;
}

void TUniDataSet::Post() {
    if (EditState == dsBrowse) return;
    if (EditState == dsEdit) {
        // An edit whose buffer ends up equal to the row sends nothing, even if fields were set and
        // then set back.
        if (EditModified && !(Buffer == Rows[Current])) {
            TCachedUpdate u;
            u.Kind = ukModify;
            u.OldRow = Rows[Current];
            u.NewRow = Buffer;
            Commit(std::move(u));  // a failure raises and the edit stays open
            Rows[Current] = Buffer;
        }
    } else {
        TCachedUpdate u;
        u.Kind = ukInsert;
        u.NewRow = Buffer;
        // An insert always commits, even when no field was set.
        Commit(std::move(u));
        Rows[Current] = Buffer;
    }
    EditState = dsBrowse;
    Buffer.clear();
    EditModified = false;
    if (AfterPost) AfterPost(*this);
}

void TUniDataSet::Delete() {
    if (EditState == dsInsert) {
        Cancel();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    PrepareEdit();
    if (RowsUsed == 0 || AtEof || Current >= RowsUsed)
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    TCachedUpdate u;
    u.Kind = ukDelete;
    u.OldRow = Rows[Current];
    u.Position = Current;
    // The update is committed before the row leaves Rows, so a failed delete raises with the row
    // still in place.
    Commit(std::move(u));
    Rows.erase(Rows.begin() + static_cast<std::ptrdiff_t>(Current));
    --RowsUsed;
    // Current stays on the row that moved up into the deleted row's place, or on the new last row
    // when the deleted one was last.
    if (Current >= RowsUsed) {
        if (RowsUsed == 0) {
            Current = 0;
            AtEof = true;
        } else {
            Current = RowsUsed - 1;
        }
    }
    if (AfterDelete) AfterDelete(*this);
}

void TUniDataSet::ReplaceShownRow(const TRow& before, const TRow& after) {
    // Rows are matched by value, searching from the end; only the last equal row changes.
    for (size_t i = RowsUsed; i-- > 0;) {
        if (Rows[i] == before) {
            Rows[i] = after;
            return;
        }
    }
}

void TUniDataSet::ApplyUpdates() {
    if (!Active()) return;
    CheckBrowseMode();
    while (!Pending.empty()) {
        TCachedUpdate& u = Pending.front();
        // A copy of the row as shown: ApplyUpdate may rewrite u.NewRow, and the shown row must
        // still be found by its old values.
        TRow shown = u.NewRow;
        try {
            if (ApplyUpdate(u) && u.Kind != ukDelete) ReplaceShownRow(shown, u.NewRow);
        } catch (const EDatabaseError& e) {
            // Without a handler the error raises and the update stays queued; uaAbort stops
            // quietly with it still queued; any other action drops the update and goes on.
            TUpdateAction action = uaFail;
            if (OnUpdateError) OnUpdateError(*this, e, u.Kind, action);
            if (action == uaAbort) return;
            if (action == uaFail) throw;
        }
        Pending.erase(Pending.begin());
    }
}

void TUniDataSet::CancelUpdates() {
    if (!Active()) {
        Pending.clear();
        return;
    }
    CheckBrowseMode();
    while (!Pending.empty()) {
        // Updates are undone newest first, so each one finds the rows as it left them.
        TCachedUpdate& u = Pending.back();
        if (u.Kind == ukModify) {
            ReplaceShownRow(u.NewRow, u.OldRow);
        } else if (u.Kind == ukInsert) {
            for (size_t i = RowsUsed; i-- > 0;) {
                if (!(Rows[i] == u.NewRow)) continue;
                Rows.erase(Rows.begin() + static_cast<std::ptrdiff_t>(i));
                --RowsUsed;
                // Keeps Current on the same row when an earlier row is removed, and within range
                // when the removed row was at or near the end.
                if (Current > i || Current >= RowsUsed) Current = Current > 0 ? Current - 1 : 0;
                AtEof = RowsUsed == 0;
                break;
            }
        } else {
            // The row goes back where it was deleted, clamped to the end when fewer rows remain:
            // Position 7 with 5 rows left reinserts at index 5.
            const size_t at = std::min(u.Position, RowsUsed);
            Rows.insert(Rows.begin() + static_cast<std::ptrdiff_t>(at), u.OldRow);
            ++RowsUsed;
            Current = at;
            AtEof = false;
        }
        Pending.pop_back();
    }
}

// Always raises, so a non-cached Post that reaches this ApplyUpdate fails and leaves the edit
// open.
bool TUniDataSet::ApplyUpdate(TCachedUpdate&) { throw EDatabaseError("Cannot modify a read-only dataset"); }

}  // namespace quorlix
