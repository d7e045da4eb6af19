#pragma once
// The live preview of the two single-source MongoDB pages: the first ten documents of a command
// as grid rows under their field names, and the row label above them. GUI thread only.
#include <cstdint>
#include <string>

class QLabel;

namespace quorlix {

class TMongoReader;
class TStringGrid;
class TWizardDlg;

inline constexpr int kPreviewRows = 10;

// Gives the reader the command and the two flags, reads at most ten rows into grid and sets the
// label; navigation is disabled meanwhile. A failure (bad command, lost connection) raises the
// reader's exception after navigation is enabled again; the label keeps its text.
void PreviewMongoCommand(TWizardDlg& page, TMongoReader& reader, const std::string& command,
                         bool useComplexData, bool includeMongoID, TStringGrid& grid, QLabel& rowsLabel);

// The label text for a grid of gridRows rows (title row included) and the reader's count.
std::string PreviewRowsText(int gridRows, int64_t recordCount, bool estimate);

}  // namespace quorlix
