/*
 * Builds the MongoDB command page. The shared query frame gives the toolbar, editor and splitter;
 * this code adds the Object As Columns toggle, a Grid tab (a navigator and a read-only table over
 * a TDataSetModel), a Result tab, a status label and .mq file dialogs. SetObjectFactory binds the
 * owned TUniQuery to the factory's connection and turns fetch-all off. A run parses the command
 * and executes it through the query, then hides the last field, which holds whole documents. Grid,
 * Result text and status are then filled according to the operation.
 */
#include "gui/browse/UMongoQueryForm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ULog.h"
#include "app/UTextFileUtil.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/logon/UMongoCommand.h"
#include "gui/browse/UQueryEditor.h"
#include "gui/browse/UQueryFormUtil.h"
#include "gui/shell/UMDIPager.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UDBNavigator.h"
#include "platform/ui/UDataSetModel.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {
const char* const kFilter = "Mongo Query File (*.mq)|*.mq";
// The hidden last field that holds each whole document (for the "Result" page).
const char* const kDocumentField = "qx_document";
// For a find, the Result page shows at most this many documents, with a header line when more
// records exist.
constexpr int kPreviewRows = 20;
}  // namespace

TMongoQueryForm::TMongoQueryForm(QWidget* parent) : QWidget(parent) {
    setObjectName("MongoQueryForm");
    setWindowTitle("Query");
    const TQueryFrameNames names{.RunAction = "actRunQuery",
                                 .StopAction = "actBreak",
                                 .ToolBar = "ToolBar1",
                                 .Splitter = "Splitter1",
                                 .Editor = "edtQuery",
                                 .Language = TQueryLanguage::JavaScript,
                                 .Highlight = true};
    TQueryFrame frame = MakeQueryFrame(this, names);
    QVBoxLayout* outer = frame.Outer;
    QHBoxLayout* body = frame.Body;
    actClear = frame.Clear;
    actRunQuery = frame.Run;
    actBreak = frame.Stop;
    ToolBar = frame.ToolBar;
    tbLoad = frame.Load;
    tbSave = frame.Save;
    tbClear = frame.ClearButton;
    tbRun = frame.RunButton;
    tbBreak = frame.StopButton;
    // The toggle is read at each run: when checked, ComplexAsString is "False" and embedded
    // documents get their own columns.
    tbObjectAsColumns = AddToolButton(ToolBar, "tbObjectAsColumns", "Object As Columns");
    tbObjectAsColumns->setText("Object As\nColumns");
    tbObjectAsColumns->setCheckable(true);
    body->addWidget(ToolBar);

    AddQueryEditor(this, names, frame);
    Splitter = frame.Splitter;
    edtQuery = frame.Editor;
    pgcResult = new QTabWidget(Splitter);
    pgcResult->setObjectName("pgcResult");
    tsGrid = new QWidget(pgcResult);
    tsGrid->setObjectName("tsGrid");
    auto* gridLayout = new QVBoxLayout(tsGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    Navigator = new TDBNavigator(tsGrid);
    Navigator->setObjectName("dbnvgr1");
    gridLayout->addWidget(Navigator);
    grdData = new QTableView(tsGrid);
    grdData->setObjectName("grdData");
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is the font height plus 6 pixels.
    grdData->verticalHeader()->setDefaultSectionSize(grdData->fontMetrics().height() + 6);
    gridLayout->addWidget(grdData, 1);
    pgcResult->addTab(tsGrid, "Grid");
    tsJson = new QWidget(pgcResult);
    tsJson->setObjectName("tsJson");
    auto* jsonLayout = new QVBoxLayout(tsJson);
    jsonLayout->setContentsMargins(0, 0, 0, 0);
    memJson = new QPlainTextEdit(tsJson);
    memJson->setObjectName("memJson");
    memJson->setReadOnly(true);
    memJson->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The word-wrap mode only matters after an error switches line wrapping to WidgetWidth.
    memJson->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // when an error wraps
    memJson->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    jsonLayout->addWidget(memJson);
    pgcResult->addTab(tsJson, "Result");
    Splitter->addWidget(edtQuery);
    Splitter->addWidget(pgcResult);
    // The result pane takes any extra height; it starts at 150 for the editor and 400 for the
    // results.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({150, 400});
    body->addWidget(Splitter, 1);

    QueryStatusBar = new QStatusBar(this);
    QueryStatusBar->setObjectName("QueryStatusBar");
    QueryStatusBar->setSizeGripEnabled(false);
    lblStatus = new QLabel(QueryStatusBar);
    lblStatus->setObjectName("lblStatus");
    QueryStatusBar->addWidget(lblStatus, 1);
    outer->addWidget(QueryStatusBar);

    QueryOpenDialog = MakeFileDialog(this, "QueryOpenDialog", false, kFilter, ".mq");
    QuerySaveDialog = MakeFileDialog(this, "QuerySaveDialog", true, kFilter, ".mq");

    MongoQuery = std::make_unique<TUniQuery>();
    // Together with FetchAll "False" from SetObjectFactory, rows are read 50 at a time as the grid
    // asks for them.
    MongoQuery->FetchRows = 50;
    Model = std::make_unique<TDataSetModel>();
    Model->ShowMemoText = true;
    Model->ReadOnly = true;
    // The model reads the query directly, so the query must outlive the model, which is why the
    // destructor releases the model first.
    Model->SetDataSet(MongoQuery.get());
    Model->BindView(grdData);
    Navigator->SetModel(Model.get());

    connect(actClear, &QAction::triggered, this, [this] { Guarded([this] { actClearExecute(); }); });
    connect(actRunQuery, &QAction::triggered, this, [this] { Guarded([this] { actRunQueryExecute(); }); });
    connect(tbLoad, &QToolButton::clicked, this, [this] { Guarded([this] { tbLoadClick(); }); });
    connect(tbSave, &QToolButton::clicked, this, [this] { Guarded([this] { tbSaveClick(); }); });
}

TMongoQueryForm::~TMongoQueryForm() {
    // The model reads the query: it goes first.
    grdData->setModel(nullptr);
    Model.reset();
    MongoQuery.reset();
}

void TMongoQueryForm::SetObjectFactory(TMongoObjectFactory& factory) {
    MongoObjectFactory = &factory;
    MongoQuery->SetConnection(&factory.GetConnection());
    MongoQuery->SpecificOptions.SetValue("FetchAll", "False");
}

void TMongoQueryForm::SetCommandText(const std::string& text) { SetEditorText(edtQuery, text); }

std::string TMongoQueryForm::CommandText() const { return EditorText(edtQuery); }

std::string TMongoQueryForm::StatusText() const { return lblStatus->text().toStdString(); }

void TMongoQueryForm::SetStatus(const std::string& text) { lblStatus->setText(QString::fromStdString(text)); }

void TMongoQueryForm::actClearExecute() { edtQuery->clear(); }

void TMongoQueryForm::actRunQueryExecute() {
    // The page stays while its command runs: closing it waits for the end.
    TPageBusy busy(this);
    RunQuery();
}

void TMongoQueryForm::RunQuery() {
    // Elapsed is reset here and stays 0 when the run fails.
    Elapsed = 0;
    QElapsedTimer clock;
    clock.start();
    memJson->clear();
    // This restores NoWrap after an earlier error turned wrapping on.
    memJson->setLineWrapMode(QPlainTextEdit::NoWrap);  // documents keep their lines
    SetStatus("");
    const std::string text = CommandText();
    TLog::Global().Debug(text);
    TBusyCursor cursor;
    try {
        // Parsing comes first: a command that does not parse throws before Close, so the grid
        // keeps the previous result and the error appears on Result.
        std::unique_ptr<TMongoOperation> op = ParseMongoOperation(text);
        MongoQuery->Close();
        // The model is told after Close, so it drops its rows before the query changes, and told
        // again after Execute.
        Model->DataSetChanged();
        MongoQuery->SetSQL(text);
        MongoQuery->SpecificOptions.SetValue("ComplexAsString",
                                             tbObjectAsColumns->isChecked() ? "False" : "True");
        MongoQuery->SpecificOptions.SetValue("DocumentField", kDocumentField);
        MongoQuery->Execute();
        Model->DataSetChanged();
        // Nanoseconds over 1e6 give milliseconds and the status divides by 1000 for seconds; for
        // example, 1,234,567,890 ns gives 1234.57 ms and "1.235 second(s)".
        Elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // The document field is the last one: with 5 fields, column 4 is hidden. With an inactive
        // query the value is -1, nothing is hidden and columns hidden earlier are shown again.
        const int docColumn = MongoQuery->Active() ? static_cast<int>(MongoQuery->FieldCount()) - 1 : -1;
        for (int c = 0; c < Model->columnCount(); ++c) grdData->setColumnHidden(c, c == docColumn);
        if (op->Operation == "find") {
            // At most 20 rows are fetched before their values are read; with 50 records the text
            // is "First 20 lines:" followed by 20 documents.
            Model->FetchTo(kPreviewRows);
            QStringList preview;
            if (MongoQuery->RecordCount() > kPreviewRows)
                preview << QString::fromStdString(Format("First %d lines:", kPreviewRows));
            const int64_t rows = std::min<int64_t>(kPreviewRows, MongoQuery->FetchedCount());
            // The docColumn >= 0 test gives no lines when the query is not active.
            for (int64_t r = 0; r < rows && docColumn >= 0; ++r)
                preview << QString::fromStdString(
                    MongoQuery->ValueAt(static_cast<size_t>(r), docColumn).AsString());
            memJson->setPlainText(preview.join("\n"));
            pgcResult->setCurrentWidget(tsGrid);
            // Titles keep the text after the first dot, so "address.city" shows as "city" and
            // "a.b.c" as "b.c"; only the columns before the document column are renamed.
            for (int c = 0; c < docColumn; ++c) {
                std::string title = MongoQuery->Fields()[static_cast<size_t>(c)].FieldName();
                size_t dot = title.find('.');
                if (dot != std::string::npos) Model->SetColumnTitle(c, title.substr(dot + 1));
            }
            FitGridColumns(grdData, 200);
            // A separate count runs only for a find without a filter. Otherwise total is -1 and
            // the status says "first N", where N is the number of records read so far. The count
            // uses the query's connection, or the factory's when the query has none.
            const int64_t total =
                op->Filter.empty()
                    ? GetMongoFindCount(MongoQuery->Connection() ? *MongoQuery->Connection()
                                                                 : MongoObjectFactory->GetConnection(),
                                        text)
                    : -1;
            if (total == -1)
                SetStatus(Format("first %d record(s) in %.3f second(s)",
                                 static_cast<int>(MongoQuery->RecordCount()), Elapsed / 1000));
            else
                SetStatus(Format("%d record(s) in %.3f second(s)", static_cast<int>(total), Elapsed / 1000));
        } else if (op->Operation == "count") {
            pgcResult->setCurrentWidget(tsJson);
            // The count is sent again as a command and its reply shown as text. Elapsed was taken
            // before this, so the time covers only Execute.
            memJson->setPlainText(QString::fromStdString(RunMongoCommand(*MongoQuery->Connection(), text)));
            SetStatus(Format("Executed, %.3f second(s)", Elapsed / 1000));
        } else {
            // The page that holds the result comes forward: the grid when the command gave
            // documents (an aggregate's rows, a write's reply), else the empty "Result".
            const bool documents = MongoQuery->Active() && docColumn > 0;
            pgcResult->setCurrentWidget(documents ? tsGrid : tsJson);
            if (documents) FitGridColumns(grdData, 200);
            SetStatus(Format("Executed, %.3f second(s)", Elapsed / 1000));
        }
    } catch (const std::exception& e) {
        // A message is read whole, without scrolling sideways.
        memJson->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memJson->setPlainText(QString::fromStdString(std::string("Error: ") + e.what()));
        pgcResult->setCurrentWidget(tsJson);
        // The grid is refreshed to match whatever state the failed run left the query in.
        Model->DataSetChanged();
    }
}

void TMongoQueryForm::tbLoadClick() {
    std::string file = RunFileDialog(QueryOpenDialog);
    // An empty name means the dialog was cancelled.
    if (file.empty()) return;
    SetCommandText(LoadFileAsUtf8(file, ""));
}

void TMongoQueryForm::tbSaveClick() {
    // An empty editor saves nothing and opens no dialog.
    if (CommandText().empty()) return;
    std::string file = RunFileDialog(QuerySaveDialog);
    if (file.empty()) return;
    // The file gets CRLF line ends from EditorFileText.
    WriteTextToFile(EditorFileText(edtQuery), file);
    ShowMessage("Mongo Query File \"" + file + "\" Saved");
}

void TMongoQueryForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus moves to the editor only on the first show; later shows keep whatever focus the user
    // left.
    if (!Shown) {
        Shown = true;
        SafeSetFocus(edtQuery);
    }
}

}  // namespace quorlix
