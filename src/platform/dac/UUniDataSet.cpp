#include "platform/dac/UUniDataSet.h"

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"

namespace quorlix {

namespace {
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
    if (!cursor) throw EDatabaseError("SQL statement doesn't return rows");
    AttachCursor(std::move(cursor));
}

void TUniDataSet::AttachCursor(std::unique_ptr<IProviderCursor> cursor) {
    Cursor = std::move(cursor);
    Uni = UniDirectional;
    CursorDone = false;
    RowsUsed = 0;
    Current = 0;
    BlockStart = 0;
    FetchBlock();
    BuildFields();
    AtBof = true;
    AtEof = RowsUsed == 0;
    if (!Uni && FetchAllOption())
        while (!CursorDone) FetchBlock();
}

void TUniDataSet::BuildFields() {
    FieldList.Clear();
    bool wide = Conn && Conn->UseUnicode();
    const auto& cols = Cursor->Columns();
    for (size_t i = 0; i < cols.size(); ++i) {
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
    size_t want = FetchRows > 0 ? static_cast<size_t>(FetchRows) : 25;
    if (Uni) {
        BlockStart += static_cast<int64_t>(RowsUsed);
        size_t n = Cursor->Fetch(Rows, want);
        RowsUsed = n;
        Current = 0;
        if (n == 0) CursorDone = true;
    } else {
        std::vector<TRow> block;
        size_t n = Cursor->Fetch(block, want);
        if (n == 0) {
            CursorDone = true;
            return;
        }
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
    Rows.shrink_to_fit();
    RowsUsed = 0;
    Current = 0;
    BlockStart = 0;
    AtEof = AtBof = true;
    CountedRecords = -1;
}

bool TUniDataSet::IsEmpty() const { return RowsUsed == 0 && BlockStart == 0; }

void TUniDataSet::Next() {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    if (AtEof) return;
    AtBof = false;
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
        Current = 0;
    } else {
        if (RowsUsed > before) {
            ++Current;
        } else {
            AtEof = true;
        }
    }
}

void TUniDataSet::First() {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    if (Uni) {
        if (BlockStart == 0 && Current == 0) return;
        throw EDatabaseError("Operation is not allowed on a unidirectional dataset");
    }
    Current = 0;
    AtBof = true;
    AtEof = RowsUsed == 0;
}

void TUniDataSet::Prior() {
    if (!Active()) throw EDatabaseError("Dataset is not active");
    if (Uni) throw EDatabaseError("Operation is not allowed on a unidirectional dataset");
    if (RowsUsed == 0) return;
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
    if (Uni) throw EDatabaseError("Operation is not allowed on a unidirectional dataset");
    while (!CursorDone) FetchBlock();
    if (RowsUsed == 0) return;
    Current = RowsUsed - 1;
    AtEof = false;
    AtBof = false;
}

int64_t TUniDataSet::RecNo() const {
    if (!Active() || RowsUsed == 0) return 0;
    if (Uni) return AtEof ? 0 : BlockStart + static_cast<int64_t>(Current) + 1;
    return AtEof ? 0 : static_cast<int64_t>(Current) + 1;
}

int64_t TUniDataSet::RecordCount() const {
    if (!Active()) return 0;
    if (CountedRecords >= 0) return CountedRecords;
    return BlockStart + static_cast<int64_t>(RowsUsed);
}

const TDBValue& TUniDataSet::CurrentValue(int column) const {
    if (AtEof || Current >= RowsUsed) return NullValue();
    const TRow& r = Rows[Current];
    if (column < 0 || static_cast<size_t>(column) >= r.size()) return NullValue();
    return r[static_cast<size_t>(column)];
}

}  // namespace quorlix
