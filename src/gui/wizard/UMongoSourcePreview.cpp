/*
 * Runs a MongoDB command through a reader into a preview grid and sets the label for the rows
 * shown. PreviewMongoCommand keeps wizard navigation disabled while the reader is opened, read and
 * counted. The closer's destructor closes the reader when the try block ends, normally or by
 * exception, before navigation is enabled again.
 */
#include "gui/wizard/UMongoSourcePreview.h"

#include <QLabel>

#include "gui/wizard/UFieldsMapGrid.h"
#include "gui/wizard/UWizardDlg.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/read/UMongoReader.h"

namespace quorlix {

std::string PreviewRowsText(int gridRows, int64_t recordCount, bool estimate) {
    // gridRows counts the title row, so 4 grid rows give "3 rows"; a full preview of 11 gives e.g.
    // "First 10 rows, Total 5000 (estimated) rows", and a count of -1 drops the total.
    if (gridRows < kPreviewRows + 1) return Format("%d rows", gridRows - 1);
    std::string text = Format("First %d rows", kPreviewRows);
    if (recordCount != -1) {
        text += ", Total " + IntToStr(recordCount);
        if (estimate) text += " (estimated)";
        text += " rows";
    }
    return text;
}

void PreviewMongoCommand(TWizardDlg& page, TMongoReader& reader, const std::string& command,
                         bool useComplexData, bool includeMongoID, TStringGrid& grid, QLabel& rowsLabel) {
    page.DisableNavigation();
    try {
        reader.SetCommand(command);
        reader.UseComplexData = useComplexData;
        reader.IncludeMongoID = includeMongoID;
        // The closer is built before Open, so a failing Open or read still closes the reader.
        struct TCloser {
            TMongoReader& Reader;
            ~TCloser() { Reader.Close(); }
        } closer{reader};
        reader.Open();
        FillGridFromReader(grid, reader, kPreviewRows);
        // The count is taken after the rows are read, while the reader is still open.
        const int64_t total = reader.CountForPreview();
        rowsLabel.setText(
            QString::fromStdString(PreviewRowsText(grid.RowCount(), total, reader.RecordCountIsEstimate())));
    } catch (...) {
        page.EnableNavigation();
        throw;
    }
    page.EnableNavigation();
}

}  // namespace quorlix
