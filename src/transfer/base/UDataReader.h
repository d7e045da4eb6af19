#pragma once
// TDataReader: the base of every source of a transfer. The convert item and the row loop drive a
// source only through these operations, in this order:
//   Open; HasFieldNames, GetFieldCount, GetFieldName(i), GetRecordCount, RecordCountIsEstimate;
//   GotoIndex(0) when the count is above 0; then per row HasRow, Next, FilteredValue(i) for every
//   column; finally Close (also after a failed Open).
//
// Values are UTF-8 texts; column indexes are 0-based; row counts and numbers are signed 64-bit, a
// count of -1 meaning unknown. RecNo is maintained by the subclass: 0 after Open, +1 per Next.
// A reader is owned by the source options that created it; the convert item only borrows it.
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

namespace quorlix {

class TDataReader {
public:
    TDataReader() = default;
    virtual ~TDataReader();
    TDataReader(const TDataReader&) = delete;
    TDataReader& operator=(const TDataReader&) = delete;

    // The current row number (RecNo).
    virtual int64_t GetRecNo();
    // Position text for error messages: " Row " + RecNo.
    virtual std::string GetPositionText();
    // The source carries real field names (the bad-row file then starts with a header line).
    virtual bool HasFieldNames();
    // "DataReader class " + class name + CR LF + " Desc: " + GetSourceText.
    virtual std::string GetDescription();
    // Opens for a transfer, positioned before the first row; RecNo becomes 0. Raises on failure.
    virtual void Open() = 0;
    // Releases the open source; callable after a failed Open.
    virtual void Close() = 0;
    virtual void OpenDefault();
    // Opens for a preview of the first n rows [Open].
    virtual void OpenFirst(int n);
    virtual void OpenForPreview();
    // The next Next delivers row index (0-based).
    virtual void GotoIndex(int64_t index) = 0;
    // Open for a transfer that starts at row index: a reader that can start there does (RecNo is
    // index, nothing is read for the rows before it); the others open at row 0 [Open].
    virtual void OpenAt(int64_t index) { Open(); }
    // The caller takes no row at or after row endRow (0-based, of the whole source) until Close: a
    // reader may ask its source for no more. Negative: no such end.
    virtual void LimitRows(int64_t endRow) {}
    // A row remains to be taken by Next.
    virtual bool HasRow() = 0;
    // Takes the current row into the value buffer and advances; RecNo + 1.
    virtual void Next() = 0;
    virtual std::string GetFieldName(int index) = 0;
    // Raw text of column index of the row taken by the last Next.
    virtual std::string GetValue(int index) = 0;
    // The value handed to the writer [GetValue].
    virtual std::string FilteredValue(int index);
    // FilteredValue without a copy where the reader can give one: a view of the value that stays
    // valid until the next Next, GotoIndex or Close, or of buffer, which then holds the value (the
    // caller keeps buffer from row to row, so its capacity is reused). The text is always that of
    // FilteredValue. [buffer = FilteredValue(index), a view of buffer]. A reader that overrides
    // FilteredValue overrides this too, or leaves it to the default.
    virtual std::string_view FilteredValueView(int index, std::string& buffer);
    // Column index's value of the row taken by the last Next is a null of the source (a null or a
    // missing field), which FilteredValue gives as the empty text, rather than a value of its own
    // (an empty string, binary data of no bytes). Asked beside FilteredValue, so cheap; the convert
    // item asks it only for a writer that takes such marks (TDataWriter::TakesNullMarks) [false:
    // the source has no such mark].
    virtual bool ValueIsNull(int index) {
        (void)index;
        return false;
    }
    // Rows the reader will deliver; -1 when unknown.
    virtual int64_t GetRecordCount() = 0;
    virtual int GetFieldCount() = 0;
    // GetRecordCount is not exact [false].
    virtual bool RecordCountIsEstimate();
    // One line naming the source ("From Table: ...", "From Mongo Query: ...").
    virtual std::string GetSourceText() = 0;
    // Path of the bad-row file for this source.
    virtual std::string GetBadFileName() = 0;
    // The rows still to come after the row taken last, for the message of a run that ends early;
    // -1 when the source cannot tell [from the exact count and RecNo].
    virtual int64_t CountUnreadRows();
    // The fields of the rows read since Open that no column holds, as one line for the run's
    // output naming them; valid after Close until the next open [empty: the columns hold every
    // field].
    virtual std::string GetUncopiedFieldsText() { return std::string(); }
    // Column index holds binary data of the source, each value written as hexadecimal digits (two
    // per byte), which a binary column of the target takes as the bytes they stand for; valid
    // after Open [false].
    virtual bool IsBinaryColumn(int index) {
        (void)index;
        return false;
    }
    // The source gives a NULL as the text "null" (a database table does), so a writer takes that
    // text for NULL; false where a null reads as an empty text and "null" is a string of the
    // source like any other (MongoDB) [true].
    virtual bool GivesNullAsText() { return true; }
    // ValueIsNull tells the source's nulls from its empty values (MongoDB's null or missing field
    // from an empty string) [false: it tells nothing].
    virtual bool MarksNulls() { return false; }
    // Column index holds dates of the source's own type (written "yyyy-mm-dd hh:nn:ss.zzz" in
    // UTC), not date texts; valid after Open [false].
    virtual bool IsDateColumn(int index) {
        (void)index;
        return false;
    }
    // Column index holds numbers of the source (integers or doubles, their values the texts
    // that read back as them), which a column that takes any value stores as numbers; valid after
    // Open [false].
    virtual bool IsNumberColumn(int index) {
        (void)index;
        return false;
    }

    // The class name as logs show it ("TMongoReader"); taken from the dynamic type.
    virtual std::string ClassName() const;

protected:
    void SetHasFieldNames(bool value) { FieldNamesKnown = value; }
    int64_t RecNo = 0;

private:
    bool FieldNamesKnown = false;
};

// The unqualified name of an object's dynamic class ("TPartRowDataReader"), for descriptions.
std::string TransferClassName(const std::type_info& type);

}  // namespace quorlix
