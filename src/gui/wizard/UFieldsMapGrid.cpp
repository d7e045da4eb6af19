/*
 * Shared helpers for the grids of the mapping pages: they fill a column-map grid from source and
 * destination options, preview a data reader's rows, tick or untick a whole column, and check a
 * grid before the page moves on. Column arguments count from 0 after the grid's row-number column,
 * so each cell write adds 1, and a negative column means the grid has no such column, so its
 * writes are skipped. The checks stop at the first bad row, tell the user, focus the grid on that
 * row and return false.
 */
#include "gui/wizard/UFieldsMapGrid.h"

#include <vector>

#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/base/UDataReader.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/UFieldsMapper.h"
#include "transfer/options/UFileSourceOptions.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix {

namespace {

constexpr size_t kMaxCellChars = 60;
constexpr int kMaxValueWidth = 500;

void SetCell(TStringGrid& grid, int col, int row, const std::string& text) {
    if (col >= 0) grid.SetCells(col + 1, row, text);
}

// Tells the user, then points at the row.
bool Refuse(TStringGrid& grid, const std::string& message, int row) {
    ShowMessage(message, grid.window());
    SafeSetFocus(&grid);
    if (row > 0) grid.SetRow(row);
    return false;
}

}  // namespace

std::string ShortenCellText(const std::string& value) {
    size_t chars = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so the cut falls
        // before a lead byte and never splits a character: 70 ASCII characters keep the first 60
        // plus " ... ", while exactly 60 come back unchanged.
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
        if (chars == kMaxCellChars) return value.substr(0, i) + " ... ";
        ++chars;
    }
    return value;
}

void SetDateFormatPickList(TStringGrid& grid, TDestOptions& destOptions, int col) {
    if (col < 0) return;
    TStringList formats;
    // Without a date-format matcher the list stays empty and the column is hidden.
    if (destOptions.DateFormatMatcher) formats = destOptions.DateFormatMatcher->GetDateFormats();
    grid.SetPickList(col + 1, formats.Lines());
    grid.SetColumnVisible(col + 1, !formats.Empty());
}

void FillColumnsMapGrid(TStringGrid& grid, TSourceOptions& sourceOptions, TDestOptions& destOptions,
                        int includeCol, int sourceCol, int destCol, int dateFormatCol, int isNumericCol) {
    if (destCol >= 0) SetDateFormatPickList(grid, destOptions, dateFormatCol);
    const TStringList& meta = sourceOptions.MetaColumnNames;
    grid.SetRowCount(static_cast<int>(meta.Count()) + 1);
    const int destCount = destOptions.GetFieldCount();
    const TStringList offered = destOptions.GetSourceFieldNames();
    auto* file = dynamic_cast<TFileSourceOptions*>(&sourceOptions);
    auto destAt = [&](int k) {
        return k >= 0 && k < destCount ? destOptions.GetFieldName(k) : std::string();
    };
    for (size_t i = 0; i < meta.Count(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const std::string& name = meta[i];
        SetCell(grid, sourceCol, row, name);
        std::string include = "0", dest, dateFormat, numeric = "0";
        if (sourceOptions.IsColumnSelected(static_cast<int>(i))) {
            include = "1";
            // k, from IndexOfColumn, is the destination field position used for the name, date
            // format and numeric flag.
            const int k = sourceOptions.IndexOfColumn(static_cast<int>(i));
            if (k < destCount) {
                // Equal counts pair columns by position; otherwise the source name is kept as the
                // destination only when the destination offers no names or offers that one, and a
                // k at or past the field count leaves the row ticked with no destination.
                if (destCount == sourceOptions.SelectedColumnCount())
                    dest = destOptions.GetFieldName(k);
                else if (offered.Empty() || offered.IndexOf(name) >= 0)
                    dest = name;
                dateFormat = destOptions.GetDateFormat(k);
                numeric = destOptions.IsNumericField(k) ? "1" : "0";
            }
        } else if (file && file->AddFileNameColumn && name == "FileName") {
            // The file's own column always goes along.
            include = "1";
            // Looked up at its position among the meta columns, while a custom column uses its
            // position among the selected names; destAt gives an empty name for any position out
            // of range, including -1 from IndexOf.
            dest = destAt(static_cast<int>(i));
        } else if (file && file->IsCustomColumn(name)) {
            include = "1";
            dest = destAt(sourceOptions.SelectedColumnNames.IndexOf(name));
        }
        SetCell(grid, includeCol, row, include);
        SetCell(grid, destCol, row, dest);
        SetCell(grid, dateFormatCol, row, dateFormat);
        SetCell(grid, isNumericCol, row, numeric);
    }
}

void FillGridFromReader(TStringGrid& grid, TDataReader& reader, int maxRows) {
    (void)reader.GetRecordCount();  // asked first, as every reader expects
    const int fields = reader.GetFieldCount();
    const bool named = reader.HasFieldNames();
    std::vector<TGridColumn> columns;
    for (int i = 0; i < fields; ++i)
        columns.emplace_back(named ? reader.GetFieldName(i) : std::string(), TGridColumnKind::Text, true);
    // Only the header row stays before the columns are replaced, so no row of an earlier preview
    // remains.
    grid.SetRowCount(1);
    grid.SetColumns(columns);
    // At most maxRows rows, fewer if the reader runs out; Next comes before each row's values are
    // read.
    for (int row = 1; row <= maxRows && reader.HasRow(); ++row) {
        reader.Next();
        grid.SetRowCount(row + 1);
        grid.SetCells(0, row, IntToStr(row));
        for (int i = 0; i < fields; ++i) grid.SetCells(i + 1, row, ShortenCellText(reader.GetValue(i)));
    }
    // Each column as wide as its title and its texts with the cells' margins, up to a limit; a text
    // cut by the limit shows whole as the cell's tooltip.
    for (int i = 0; i < fields; ++i)
        grid.setColumnWidth(i, std::min(grid.NaturalColumnWidth(i + 1), kMaxValueWidth));
}

void CheckAllRows(TStringGrid& grid, int col) {
    for (int row = 1; row < grid.RowCount(); ++row) grid.SetCells(col + 1, row, "1");
}

void UncheckAllRows(TStringGrid& grid, int col) {
    for (int row = 1; row < grid.RowCount(); ++row) grid.SetCells(col + 1, row, "0");
}

bool CheckColumnsMapGrid(TStringGrid& grid, int includeCol, int destCol) {
    std::vector<TColumnMapRow> rows;
    for (int row = 1; row < grid.RowCount(); ++row)
        rows.push_back({grid.Cells(includeCol + 1, row) != "0", grid.Cells(destCol + 1, row)});
    const TColumnMapCheck check = CheckColumnsMap(rows, false);
    switch (check.Fault) {
        case TColumnMapFault::None: return true;
        case TColumnMapFault::MissingDest:
            return Refuse(grid, "please config column #" + IntToStr(check.Row), check.Row);
        case TColumnMapFault::NoneIncluded: return Refuse(grid, "please select columns.", 0);
        case TColumnMapFault::Duplicate:
            return Refuse(grid,
                          "column #" + IntToStr(check.Row) + " should not same as column #" +
                              IntToStr(check.EarlierRow) + " please change it.",
                          check.Row);
    }
    // Reached only by a fault value the switch does not name.
    return true;
}

bool CheckGridValuesInList(TStringGrid& grid, int includeCol, int valueCol, const TStringList& list,
                           const std::string& what) {
    for (int row = 1; row < grid.RowCount(); ++row) {
        // Unticked rows are skipped; a ticked row's value, even an empty one, must be found in the
        // list.
        if (grid.Cells(includeCol + 1, row) == "0") continue;
        const std::string value = grid.Cells(valueCol + 1, row);
        if (list.IndexOf(value) < 0)
            return Refuse(grid, Format("Row %d, %s cannot set to \"%s\".", row, what, value), row);
    }
    return true;
}

}  // namespace quorlix
