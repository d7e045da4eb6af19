/*
 * Builds the wizard's Summary page: a read-only description of the session, plus the run settings
 * that go into the session's row-selection and miscellaneous options. TSummaryDlgBase lays out the
 * controls. Its Bind re-reads the current source and destination options, refreshes the
 * description and calls the virtual BuildPreview, which only TPreviewSummaryDlg fills: a grid of
 * the source's sample rows titled with destination field names, with widths grown to fit and
 * capped. InitPage shows the stored settings only on the page's first fill, RestorePage reloads
 * them each time, and SavePage writes the controls back. Next checks the file names for clashes,
 * then asks before moving on.
 */
#include "gui/wizard/USummaryDlg.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include <climits>

#include "app/UAppConfig.h"
#include "app/USystemUtils.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UFileDestOptions.h"
#include "transfer/options/UFileSourceOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The spin edit holds 0 to INT_MAX, the range ShowRunSettings clamps the 64-bit model values into.
TSpinEdit* NewNumberEdit(QWidget* parent, const char* name) {
    auto* e = new TSpinEdit(parent);
    e->setObjectName(name);
    e->setRange(0, INT_MAX);
    e->setMinimumWidth(110);
    return e;
}

// Upper bound in pixels for a preview column, whether the column grew to fit text or was already
// wider.
constexpr int kMaxPreviewColumnWidth = 300;

}  // namespace

// Every run started on the same day gets the same default name.
std::string TSummaryDlgBase::DefaultLogFileName() {
    return GetAppConfigPath("Quorlix") + FormatDateTime("yyyymmdd", Now()) + ".log";
}

TSummaryDlgBase::TSummaryDlgBase(const std::string& objectName, bool preview)
    : TWizardDlg(objectName), Preview(preview) {
    QWidget* work = WorkPanel();
    auto* layout = new QGridLayout(work);
    lbl1 = NewLabel(work, "lbl1", "Summary");
    memSummary = new TMemo(work);
    memSummary->setObjectName("memSummary");
    memSummary->SetReadOnly(true);
    // With a preview, the summary memo is kept between 60 and 80 pixels so the preview grid gets
    // the stretch. Without one, it starts at 200.
    memSummary->setMinimumHeight(preview ? 60 : 200);
    if (preview) memSummary->setMaximumHeight(80);
    lbl2 = NewLabel(work, "lbl2", "Convert Rows");
    cbbConvertRows = new TPickComboBox(work);
    cbbConvertRows->setObjectName("cbbConvertRows");
    cbbConvertRows->SetItems({"All", "Part"});
    cbbConvertRows->SetText("All");
    edtConvertRows = NewNumberEdit(work, "edtConvertRows");
    lblSkipRows = NewLabel(work, "lblSkipRows", "Skip Rows");
    edtSkipRows = NewNumberEdit(work, "edtSkipRows");
    lblErrorsToAllow = NewLabel(work, "lblErrorsToAllow", "Errors to allow");
    edtErrorsToAllow = NewNumberEdit(work, "edtErrorsToAllow");
    Label1 = NewLabel(work, "Label1", "Log File");
    edtLogFile = new TFileNameEdit(work);
    edtLogFile->setObjectName("edtLogFile");
    edtLogFile->DialogKind = TFileNameEdit::TDialogKind::Save;
    edtLogFile->Filter = "Log files (*.log)|*.log|All Files (*.*)|*.*";
    edtLogFile->DefaultExt = "log";
    edtLogFile->InitialDir = GetDocumentsPath();
    edtLogFile->SetFileName(DefaultLogFileName());

    // Rows are counted as they are used because the preview adds its two rows only when present;
    // the run settings lie below it either way.
    int row = 0;
    layout->addWidget(lbl1, row++, 0, 1, 4);
    layout->addWidget(memSummary, row++, 0, 1, 4);
    if (preview) {
        lblPreview = NewLabel(work, "lblPreview", "Preview");
        grdPreview = new TStringGrid(work);
        grdPreview->setObjectName("grdPreview");
        grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(lblPreview, row++, 0, 1, 4);
        layout->addWidget(grdPreview, row, 0, 1, 4);
        layout->setRowStretch(row++, 1);
    }
    layout->addWidget(lbl2, row, 0);
    auto* rowsBox = new QHBoxLayout;
    rowsBox->addWidget(cbbConvertRows);
    rowsBox->addWidget(edtConvertRows);
    rowsBox->addStretch(1);
    layout->addLayout(rowsBox, row++, 1, 1, 3);
    layout->addWidget(lblSkipRows, row, 0);
    layout->addWidget(edtSkipRows, row, 1);
    layout->addWidget(lblErrorsToAllow, row, 2);
    layout->addWidget(edtErrorsToAllow, row++, 3);
    layout->addWidget(Label1, row, 0);
    layout->addWidget(edtLogFile, row++, 1, 1, 3);
    // Without a preview, the empty row under the log file takes the spare height and keeps the
    // controls at the top.
    if (!preview) layout->setRowStretch(row, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    // The box starts at All, so the count edit starts hidden; the connection below keeps it in
    // step afterwards.
    UpdateRowsVisibility();

    connect(cbbConvertRows, &QComboBox::currentTextChanged, this, [this] { UpdateRowsVisibility(); });
}

// Only Part needs a count; All saves 0 whatever the edit holds.
void TSummaryDlgBase::UpdateRowsVisibility() { edtConvertRows->setVisible(cbbConvertRows->Text() == "Part"); }

// Re-reads the pointers on each call because the current source and destination can change between
// pages. The description and the preview are rebuilt each time.
void TSummaryDlgBase::Bind() {
    if (!Session) throw Exception(ClassName() + ": no session");
    SourceOptions = Session->CurrentSourceOptions();
    DestOptions = Session->CurrentDestOptions();
    RowsSelectOptions = &Session->RowsSelectOptions();
    MiscOptions = &Session->MiscOptions();
    memSummary->SetText(Session->GetDescription());
    BuildPreview();
}

void TSummaryDlgBase::InitPage() {
    Bind();
    // The run settings do not follow the pages before: once shown, the controls keep what the
    // user typed when a change further up fills the page again.
    if (!IsFilled()) ShowRunSettings(false);
}

void TSummaryDlgBase::RestorePage() {
    Bind();
    // The preview page keeps the box's current text when the stored type is empty, while the
    // simple page copies even an empty type into it.
    ShowRunSettings(!Preview);
}

void TSummaryDlgBase::ShowRunSettings(bool emptyRowsTypeToo) {
    const std::string type = RowsSelectOptions->LoadRowsType;
    if (emptyRowsTypeToo || !type.empty()) cbbConvertRows->SetText(type);
    UpdateRowsVisibility();
    // The models hold 64-bit counts but the spin edits take int, so a stored 5000000000 shows, and
    // saves back, as 2147483647.
    edtConvertRows->SetValue(static_cast<int>(std::min<int64_t>(RowsSelectOptions->LoadRows, INT_MAX)));
    edtSkipRows->SetValue(static_cast<int>(std::min<int64_t>(RowsSelectOptions->SkipRows, INT_MAX)));
    edtErrorsToAllow->SetValue(static_cast<int>(std::min<int64_t>(MiscOptions->ErrorsToAllow, INT_MAX)));
    if (!MiscOptions->LogFile.empty()) edtLogFile->SetFileName(MiscOptions->LogFile);
}

void TSummaryDlgBase::SavePage() {
    Bind();
    RowsSelectOptions->LoadRowsType = cbbConvertRows->Text();
    // All stores 0 rows; Part stores the edit's value, which may itself be 0.
    RowsSelectOptions->LoadRows = cbbConvertRows->Text() == "All" ? 0 : edtConvertRows->Value();
    RowsSelectOptions->SkipRows = edtSkipRows->Value();
    MiscOptions->ErrorsToAllow = edtErrorsToAllow->Value();
    MiscOptions->LogFile = edtLogFile->FileName();
}

// A source name is taken only from file sources and a target name only from file destinations, so
// other kinds never clash. Names are compared as exact strings. The first two clashes move focus
// to the log file edit; the third leaves focus where it is.
bool TSummaryDlgBase::CheckFileNames() {
    const std::string logFile = edtLogFile->FileName();
    std::string sourceFile, destFile;
    if (dynamic_cast<TFileSourceOptions*>(SourceOptions)) sourceFile = SourceOptions->GetItemName();
    if (auto* fileDest = dynamic_cast<TFileDestOptions*>(DestOptions)) destFile = fileDest->GetDestFileName();
    if (!sourceFile.empty() && sourceFile == logFile) {
        ShowMessage("Log file and source data file cannot be the same.", this);
        SafeSetFocus(edtLogFile->Edit());
        return false;
    }
    if (!destFile.empty() && destFile == logFile) {
        ShowMessage("Log file and target data file cannot be the same.", this);
        SafeSetFocus(edtLogFile->Edit());
        return false;
    }
    if (!sourceFile.empty() && sourceFile == destFile) {
        ShowMessage("Target data file and source data file cannot be the same.", this);
        return false;
    }
    return true;
}

void TSummaryDlgBase::NextButtonClicked() {
    if (!CheckFileNames()) return;
    // The question comes only after the names pass, so a clash never offers to start.
    if (!ConfirmOkCancel("Start Converting?", "", this)) return;
    NextClick();
}

// ---- TPreviewSummaryDlg -------------------------------------------------------------------------

TPreviewSummaryDlg::TPreviewSummaryDlg() : TSummaryDlgBase("PreviewSummaryDlg", true) {}

// column counts grid columns past the row-number column, hence view = column - 1, and column 0 is
// ignored. Widths only grow, to the text plus the width of "ok" as padding, up to 300. A column of
// 64 with text 120 wide and padding 14 becomes 134; a column already wider than 300 is cut back to
// 300.
void TPreviewSummaryDlg::WidenColumn(int column, const std::string& text) {
    const int view = column - 1;
    if (view < 0) return;
    const int current = grdPreview->columnWidth(view);
    if (current > kMaxPreviewColumnWidth) {
        grdPreview->setColumnWidth(view, kMaxPreviewColumnWidth);
        return;
    }
    const QFontMetrics metrics(grdPreview->font());
    const int wanted =
        metrics.horizontalAdvance(QString::fromStdString(text)) + metrics.horizontalAdvance("ok");
    if (wanted > current) grdPreview->setColumnWidth(view, std::min(wanted, kMaxPreviewColumnWidth));
}

// One text column per origin column of the source, each reset to 64 pixels. One row per sample
// row, plus the title row.
void TPreviewSummaryDlg::BuildPreview() {
    if (!SourceOptions) return;
    TSourceOptions& source = *SourceOptions;
    const int metaCount = source.OriginColumnCount();
    const TSampleRows& samples = source.SampleRows;
    std::vector<TGridColumn> columns;
    for (int i = 0; i < metaCount; ++i) columns.emplace_back("", TGridColumnKind::Text, true, true, 64);
    grdPreview->SetColumns(columns);
    grdPreview->SetRowCount(static_cast<int>(samples.size()) + 1);
    for (int i = 1; i <= metaCount; ++i) grdPreview->setColumnWidth(i - 1, 64);

    // Titles: the destination field at the position of each selected source column.
    const int destCount = DestOptions ? DestOptions->GetFieldCount() : 0;
    const int selectedCount = source.SelectedColumnCount();
    for (int i = 0; i < metaCount; ++i) {
        const int position = source.IndexOfColumn(i);
        const bool selected = position >= 0;
        std::string title;
        if (selected && position < destCount) title = DestOptions->GetFieldName(position);
        // Titles are written only when the destination has as many fields as the source has
        // columns, or when it has some fields and some columns are selected. Example: 5 columns, 3
        // fields, and columns 0, 2 and 4 selected at positions 0, 1 and 2: those three get the
        // field names and columns 1 and 3 are hidden. With equal counts every column stays
        // visible, and unselected ones get an empty title.
        if (destCount == metaCount || (destCount > 0 && selectedCount > 0)) {
            grdPreview->SetCells(i + 1, 0, title);
            if (!title.empty()) WidenColumn(i + 1, title);
            if (destCount != metaCount && !selected) grdPreview->SetColumnVisible(i + 1, false);
        }
    }
    // With no source columns, the label stays as it is and no rows are filled.
    if (metaCount == 0) return;
    // The count appears in the label only from 10 sample rows up, e.g. Preview first 25 records.
    lblPreview->setText(
        samples.size() < 10
            ? QString("Preview")
            : QString::fromStdString(Format("Preview first %d records", static_cast<int>(samples.size()))));
    for (size_t r = 0; r < samples.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        // Column 0 numbers the rows from 1.
        grdPreview->SetCells(0, row, IntToStr(row));
        for (int j = 0; j < metaCount; ++j) {
            // Unselected columns keep empty cells. A sample row shorter than the column count
            // gives empty text for the rest.
            if (!source.IsColumnSelected(j)) continue;
            const std::string value =
                static_cast<size_t>(j) < samples[r].size() ? samples[r][static_cast<size_t>(j)] : "";
            grdPreview->SetCells(j + 1, row, value);
            WidenColumn(j + 1, value);
        }
    }
}

// ---- TSimpleSummaryDlg --------------------------------------------------------------------------

TSimpleSummaryDlg::TSimpleSummaryDlg() : TSummaryDlgBase("SimpleSummaryDlg", false) {}

}  // namespace quorlix
