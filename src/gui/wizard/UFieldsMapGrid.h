#pragma once
// The grid routines of the column-map and sample grids of the wizard pages and the Map Fields
// dialog. Column arguments count from 0 for the first column after the row-number column (column c
// is grid column c + 1); -1 means the grid has no such column. Check-box cells hold "1" and "0".
// The checks show their message in a message box, give the grid the focus and move its current
// row to the row named; they never raise. GUI thread only.
#include <string>

namespace quorlix {

class TDataReader;
class TDestOptions;
class TSourceOptions;
class TStringGrid;
class TStringList;

// The date formats of the destination's matcher become the pick list of column col; without
// any the column is hidden.
void SetDateFormatPickList(TStringGrid& grid, TDestOptions& destOptions, int col);
// One row per source meta column: ticked when selected, with the destination field and date
// format at the column's position in the selection.
void FillColumnsMapGrid(TStringGrid& grid, TSourceOptions& sourceOptions, TDestOptions& destOptions,
                        int includeCol, int sourceCol, int destCol, int dateFormatCol, int isNumericCol);
// The reader's field names as titles and at most maxRows rows, numbered from 1; a value longer
// than 60 characters shows its first 60 and " ... ". The reader must be open.
void FillGridFromReader(TStringGrid& grid, TDataReader& reader, int maxRows);
void CheckAllRows(TStringGrid& grid, int col);
void UncheckAllRows(TStringGrid& grid, int col);
// Every row whose include cell is not "0" has a destination, at least one such row, no destination
// twice among them (compared with letter case).
bool CheckColumnsMapGrid(TStringGrid& grid, int includeCol, int destCol);
// Every ticked row's value is in list ("Row %d, %s cannot set to "%s"." otherwise).
bool CheckGridValuesInList(TStringGrid& grid, int includeCol, int valueCol, const TStringList& list,
                           const std::string& what);

// A value of a sample grid: at most 60 characters (UTF-8), else its first 60 and " ... ".
std::string ShortenCellText(const std::string& value);

}  // namespace quorlix
