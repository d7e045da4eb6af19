#include "gui/browse/USqlForm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

#include "app/UDBUtil.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "app/UTextFileUtil.h"
#include "app/UUIAgent.h"
#include "db/UDefinedValuesParser.h"
#include "db/USqlMruList.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDialectTraits.h"
#include "db/factory/UDBObjectFactory.h"
#include "gui/browse/UFieldEditor.h"
#include "gui/browse/UQueryEditor.h"
#include "gui/browse/UQueryFormUtil.h"
#include "gui/browse/UTextViewerForm.h"
#include "gui/shell/UMDIPager.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/UUniScript.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UDBNavigator.h"
#include "platform/ui/UDataSetModel.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UGridFetchFollower.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {
const char* const kSqlFilter = "Sql file (*.sql)|*.sql";
// FillRecentFiles lists up to four times this many entries, 40 in all.
constexpr int kMaxRecentFiles = 10;
}  // namespace

TSqlForm::TSqlForm(QWidget* parent) : QWidget(parent) {
    setObjectName("SqlForm");
    setWindowTitle("Query");
    const TQueryFrameNames names{.RunAction = "actRunSql",
                                 .StopAction = "actPause",
                                 .ToolBar = "ToolBar2",
                                 .Splitter = "Splitter1",
                                 .Editor = "edtSql",
                                 .Language = TQueryLanguage::Sql,
                                 .Highlight = false};
    TQueryFrame frame = MakeQueryFrame(this, names);
    QVBoxLayout* outer = frame.Outer;
    QHBoxLayout* body = frame.Body;
    actRunSql = frame.Run;
    actClear = frame.Clear;
    actPause = frame.Stop;
    ToolBar2 = frame.ToolBar;
    tbLoad = frame.Load;
    mnuRecentFiles = new QMenu(tbLoad);
    mnuRecentFiles->setObjectName("mnuRecentFiles");
    tbLoad->setMenu(mnuRecentFiles);
    // MenuButtonPopup: clicking the button itself opens the file dialog, while its arrow drops
    // down the recent files.
    tbLoad->setPopupMode(QToolButton::MenuButtonPopup);
    tbSave = frame.Save;
    tbClear = frame.ClearButton;
    tbRun = frame.RunButton;
    tbBreak = frame.StopButton;
    // Added after the frame's second separator, as the frame expects, before the bar goes into
    // Body.
    tbShowMemo = AddToolButton(ToolBar2, "tbShowMemo", "Show MEMO");
    tbShowMemo->setText("Show\nMEMO");
    tbShowMemo->setCheckable(true);
    body->addWidget(ToolBar2);

    AddQueryEditor(this, names, frame);
    Splitter1 = frame.Splitter;
    edtSql = frame.Editor;
    auto* results = new QWidget(Splitter1);
    results->setObjectName("pnlResults");
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(0);
    pnlGrid = new QWidget(results);
    pnlGrid->setObjectName("pnlGrid");
    auto* gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    ToolBar1 = new QToolBar(pnlGrid);
    ToolBar1->setObjectName("ToolBar1");
    dbnvgr1 = new TDBNavigator(ToolBar1);
    dbnvgr1->setObjectName("dbnvgr1");
    ToolBar1->addWidget(dbnvgr1);
    gridLayout->addWidget(ToolBar1);
    SqlGrid = new QTableView(pnlGrid);
    SqlGrid->setObjectName("SqlGrid");
    SqlGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    SqlGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SqlGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    SqlGrid->horizontalHeader()->setSectionsMovable(true);
    // One line a row: a value cut at its column's width shows as far as it fits (a wrapped one
    // would stop at its first blank or hyphen).
    SqlGrid->setWordWrap(false);
    // Row height is the font's line height plus 6 pixels, so a 16-pixel font gives 22-pixel rows.
    SqlGrid->verticalHeader()->setDefaultSectionSize(SqlGrid->fontMetrics().height() + 6);
    SqlGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLayout->addWidget(SqlGrid, 1);
    resultsLayout->addWidget(pnlGrid, 1);
    pnlInfo = new QWidget(results);
    pnlInfo->setObjectName("pnlInfo");
    auto* infoLayout = new QVBoxLayout(pnlInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    memInfo = new QPlainTextEdit(pnlInfo);
    memInfo->setObjectName("memInfo");
    memInfo->setReadOnly(true);
    memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    infoLayout->addWidget(memInfo);
    resultsLayout->addWidget(pnlInfo, 1);
    // Adding the panes in this order makes the editor index 0 and the results index 1. The stretch
    // factor and the sizes {150, 400} below rely on that order.
    Splitter1->addWidget(edtSql);
    Splitter1->addWidget(results);
    // Extra height on resize goes to the results, not the editor.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({150, 400});
    body->addWidget(Splitter1, 1);

    SqlStatusBar = new QStatusBar(this);
    SqlStatusBar->setObjectName("SqlStatusBar");
    SqlStatusBar->setSizeGripEnabled(false);
    lblStatus = new QLabel(SqlStatusBar);
    lblStatus->setObjectName("lblStatus");
    SqlStatusBar->addWidget(lblStatus, 1);
    outer->addWidget(SqlStatusBar);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName("pmGrid");
    mniEditCell = pmGrid->addAction("Edit Cell");
    mniEditCell->setObjectName("mniEditCell");
    mniFont = pmGrid->addAction("Font");
    mniFont->setObjectName("Font1");
    mniCopy = pmGrid->addAction("Copy");
    mniCopy->setObjectName("mniCopy");
    mniPaste = pmGrid->addAction("Paste");
    mniPaste->setObjectName("mniPaste");

    SqlOpenDialog = MakeFileDialog(this, "SqlOpenDialog", false, kSqlFilter, ".sql");
    SqlSaveDialog = MakeFileDialog(this, "SqlSaveDialog", true, kSqlFilter, ".sql");

    qrySql = std::make_unique<TUniQuery>();
    qrySql->CachedUpdates = true;
    qrySql->Options.TrimFixedChar = false;
    qrySql->Options.QueryRecCount = true;
    scrSql = std::make_unique<TUniScript>();
    // The script shares qrySql, so AfterExecute can tell from qrySql->Active() whether a statement
    // produced rows.
    scrSql->DataSet = qrySql.get();
    dsQuery = std::make_unique<TDataSetModel>();
    dsQuery->SetDataSet(qrySql.get());
    dsQuery->BindView(SqlGrid);
    ShowCutCellTexts(*SqlGrid);  // a value wider than the column's cap shows whole when hovered
    SqlGridFollower = new TGridFetchFollower(SqlGrid, kGridColumnCap,
                                             [this] { dsQuery->FetchTo(std::numeric_limits<int>::max()); });
    connect(dsQuery.get(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // Each batch of fetched rows can widen columns, up to kGridColumnCap, to fit the
                // new values.
                Guarded([&] { SqlGridFollower->WidenToRows(first, last); });
            });
    dbnvgr1->SetModel(dsQuery.get());
    // The navigator's refresh runs the editor's current text again, not only the last statement.
    dbnvgr1->OnRefresh = [this] { actRunSqlExecute(); };

    // Form creation: parser, recent files, viewer and editors.
    DefinedValuesParser = std::make_unique<TDefinedValuesParser>(&ScriptLines);
    DefinedValuesParser->OnAskValue = [this](const std::string& name, std::string& value) {
        QInputDialog box(this);
        box.setObjectName("SetValueDlg");
        box.setWindowTitle("Set Value");
        box.setLabelText(QString::fromStdString("Enter value for \"" + name + "\""));
        box.setTextValue(QString());
        // Cancel returns false and leaves value untouched; the parser decides what that means.
        if (box.exec() != QDialog::Accepted) return false;
        value = box.textValue().toStdString();
        return true;
    };
    SqlMruList = std::make_unique<TSqlMruList>();
    TextViewer = new TTextViewerForm(this);
    StringEditor = new TStringEditor(this);
    DateEditor = new TDateEditor(this);

    // Events of the query and the script.
    // A change the database refused is dropped: the grid shows what the table holds.
    auto applyOrDrop = [](TUniDataSet& ds) {
        try {
            ds.ApplyUpdates();
        } catch (...) {
            ds.CancelUpdates();
            throw;
        }
        if (ds.UpdatesPending()) ds.CancelUpdates();
    };
    qrySql->AfterPost = applyOrDrop;
    qrySql->AfterDelete = applyOrDrop;
    qrySql->OnUpdateError = [this](TUniDataSet&, const EDatabaseError& e, TUpdateKind,
                                   TUpdateAction& action) {
        AppendMemo(e.what());
        AppendMemo("");
        SetMemoColor(true);
        // The grid stays in front: the status line tells that the change was not written.
        SetStatus(std::string("The change was not written: ") + e.what());
        // uaAbort stops applying, and applyOrDrop then cancels whatever is still pending.
        action = uaAbort;
    };
    scrSql->AfterExecute = [this](TUniScript&, const std::string&, int64_t rows) {
        // Statements that opened the dataset, and those reporting zero or negative rows, are not
        // counted.
        if (qrySql->Active() || rows <= 0) return;
        Affected += rows;
        // Progress shows only when the running total lands exactly on a multiple of 1000. Counts
        // of 600 then 400 show "1000 Affected", but a single 1500 shows nothing. ProcessMessages
        // lets the memo repaint during the script.
        if (Affected % 1000 == 0) {
            memInfo->setPlainText(QString::fromStdString("Executing... " + IntToStr(Affected) + " Affected"));
            ProcessMessages();
        }
    };
    scrSql->OnError = [this](TUniScript&, const EDatabaseError& e, const std::string&, TErrorAction& action) {
        AppendMemo(e.what());
        AppendMemo("");
        SetMemoColor(true);
        // eaAbort ends the script at the first failing statement, after the error has been written
        // in red.
        action = eaAbort;
        if (TUniConnection* c = scrSql->Connection()) ReconnectIfDBF(*c);
    };

    connect(actRunSql, &QAction::triggered, this, [this] { Guarded([this] { actRunSqlExecute(); }); });
    connect(actClear, &QAction::triggered, this, [this] { Guarded([this] { actClearExecute(); }); });
    connect(tbLoad, &QToolButton::clicked, this, [this] { Guarded([this] { tbLoadClick(); }); });
    connect(tbSave, &QToolButton::clicked, this, [this] { Guarded([this] { tbSaveClick(); }); });
    connect(tbShowMemo, &QToolButton::clicked, this, [this] { Guarded([this] { tbShowMemoClick(); }); });
    connect(mnuRecentFiles, &QMenu::aboutToShow, this, [this] { Guarded([this] { FillRecentFiles(); }); });
    connect(SqlGrid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { Guarded([&] { SqlGridCellClick(index); }); });
    connect(SqlGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmGrid->popup(SqlGrid->viewport()->mapToGlobal(pos)); });
    connect(mniEditCell, &QAction::triggered, this, [this] { Guarded([this] { mniEditCellClick(); }); });
    connect(mniFont, &QAction::triggered, this, [this] { Guarded([this] { Font1Click(); }); });
    connect(mniCopy, &QAction::triggered, this, [this] {
        QModelIndex i = SqlGrid->currentIndex();
        // Copies the text as displayed in the grid, not the raw value; without a current cell it
        // does nothing.
        if (i.isValid()) QApplication::clipboard()->setText(dsQuery->DisplayText(i.row(), i.column()));
    });
    connect(mniPaste, &QAction::triggered, this, [this] {
        Guarded([this] {
            QModelIndex i = SqlGrid->currentIndex();
            // Pasting into a read-only cell, or with no current cell, does nothing.
            if (i.isValid() && (dsQuery->flags(i) & Qt::ItemIsEditable))
                dsQuery->SetCellText(i.row(), i.column(), QApplication::clipboard()->text().toStdString());
        });
    });
    // The page opens with the memo in view and the grid hidden.
    ShowGrid(false);
}

TSqlForm::~TSqlForm() {
    // The grid's model reads the query, the script runs through it: they go first.
    SqlGrid->setModel(nullptr);
    dsQuery.reset();
    scrSql.reset();
    qrySql.reset();
}

// ---- binding ----------------------------------------------------------------------------------

void TSqlForm::SetDBObjectFactory(TDBObjectFactory& factory) {
    // Kept for later runs and for SetSqlText; the form does not own it.
    Factory = &factory;
    TUniConnection* connection = factory.GetConnection();
    qrySql->SetConnection(connection);
    scrSql->SetConnection(connection);
    // Rows are not all fetched on open; the grid follower fetches more as needed.
    qrySql->SpecificOptions.SetValue("FetchAll", "False");
    const TDialectTraits* kind = DialectTraitsOf(factory.GetDBType());
    // Without known traits for the database kind, cached updates stay on.
    qrySql->CachedUpdates = !kind || kind->SupportsCachedUpdates;
    // For other kinds the button keeps its current state; it is never switched off here.
    if (kind && kind->GridsShowMemoText) {
        tbShowMemo->setChecked(true);
        dsQuery->SetShowMemoText(true);
    }
}

void TSqlForm::SetSqlText(const std::string& text) {
    // The factory's current kind: a proxy factory may have switched since it was bound.
    const std::unique_ptr<TDBHelper> dialect =
        Factory ? TDBObjectFactory::CreateDBHelper(Factory->GetDBType()) : nullptr;
    SetEditorText(edtSql, dialect ? dialect->GetEditorSql(text) : text);
}

void TSqlForm::LoadSqlFile(const std::string& fileName) {
    SetEditorText(edtSql, LoadFileAsUtf8(fileName, ""));
}

std::string TSqlForm::SqlText() const {
    // The editor's selection flag can outlive the selection (typing over a selection leaves it
    // set until the editor repaints): only a selection that holds text runs on its own.
    const QString selected = edtSql->selectedText();
    if (!selected.isEmpty()) return selected.toStdString();
    return EditorText(edtSql);
}

std::string TSqlForm::StatusText() const { return lblStatus->text().toStdString(); }
std::string TSqlForm::MemoText() const { return memInfo->toPlainText().toStdString(); }
bool TSqlForm::GridShown() const { return !pnlGrid->isHidden(); }

void TSqlForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus goes to the editor on the first show only, so switching back to the page keeps the
    // focus where the user left it.
    if (!Shown) {
        Shown = true;
        SafeSetFocus(edtSql);
    }
}

// ---- running ------------------------------------------------------------------------------------

void TSqlForm::ShowGrid(bool grid) {
    // Exactly one of the grid and the memo is visible at a time.
    pnlGrid->setVisible(grid);
    pnlInfo->setVisible(!grid);
}

void TSqlForm::SetMemoColor(bool red) {
    QPalette p = memInfo->palette();
    p.setColor(QPalette::Text, red ? Qt::red : Qt::black);
    memInfo->setPalette(p);
}

void TSqlForm::AppendMemo(const std::string& text) { memInfo->appendPlainText(QString::fromStdString(text)); }

void TSqlForm::SetStatus(const std::string& text) { lblStatus->setText(QString::fromStdString(text)); }

void TSqlForm::ProcessMessages() {
    // When a UI agent is installed it pumps the events, otherwise Qt's event loop does.
    if (gUIAgent)
        gUIAgent->ProcessMessages();
    else
        QCoreApplication::processEvents();
}

void TSqlForm::actClearExecute() { edtSql->clear(); }

void TSqlForm::actRunSqlExecute() {
    // This runs before anything is cleared, so an unbound page keeps its memo and status.
    if (!Factory) throw Exception("The SQL window is not bound to a database.");
    // Held for the whole run, including prompts and fetching, so the page stays busy until the
    // method returns.
    TPageBusy busy(this);
    Elapsed = 0;
    Affected = 0;
    QElapsedTimer clock;
    clock.start();
    SetStatus("");
    memInfo->setPlainText("Executing...");
    SetMemoColor(false);
    // Parameter answers live for one run only: the next Run asks again.
    AskedValues.Clear();
    const std::string sql = SqlText();
    if (Trim(sql).empty()) {
        // Nothing reaches the server, and no count of affected rows pretends that something ran.
        qrySql->Close();
        dsQuery->DataSetChanged();
        ShowGrid(false);
        memInfo->setPlainText(kNothingToRunText);
        return;
    }
    TDBDictionary* dictionary = Factory->GetDictionary();
    // Counting is decided per run and per text. Without a dictionary no count query is made.
    qrySql->Options.QueryRecCount = dictionary && dictionary->CanCountRecords(sql);
    ExecuteSql(sql);
    // The "Executing..." line (or the progress that replaced it) goes.
    QTextCursor c(memInfo->document());
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    if (qrySql->Active()) {
        ShowGrid(true);
        SetNumericDisplayFormats(*qrySql);
        dsQuery->DataSetChanged();
        SqlGridFollower->FitColumns();
        // clock.elapsed() is in milliseconds: 1234 gives "1.234 second(s)", and with a count the
        // status reads "12 record(s), 1.234 second(s)".
        Elapsed = static_cast<double>(clock.elapsed());
        std::string status;
        if (qrySql->Options.QueryRecCount)
            status = Format("%d record(s), ", static_cast<int>(qrySql->RecordCount()));
        SetStatus(status + Format("%.3f second(s)", Elapsed / 1000));
    } else {
        // The model is told even when no rows came, so the grid drops what the previous run
        // showed.
        dsQuery->DataSetChanged();
        Elapsed = static_cast<double>(clock.elapsed());
        ShowGrid(false);
        AppendMemo(IntToStr(Affected) + " Affected");
        AppendMemo(FloatToStr(Elapsed / 1000) + " seconds. ");
    }
}

std::string TSqlForm::AskParam(const std::string& name) {
    // A run asks each value once, also when it runs the statement again.
    int at = AskedValues.IndexOfName(name);
    if (at >= 0) return AskedValues.ValueFromIndex(static_cast<size_t>(at));
    std::string value = DefinedValuesParser->AskValue(name);
    AskedValues.Add(name + "=" + value);
    return value;
}

void TSqlForm::ExecuteSql(const std::string& sqlText) {
    // The old result is closed and the model told before the text changes, so the grid never reads
    // a dataset that is being rebuilt.
    qrySql->Close();
    dsQuery->DataSetChanged();
    scrSql->SetSQL(sqlText);
    TBusyCursor cursor;
    SetMemoColor(false);
    ShowGrid(false);

    // DEFINE lines give values to the "&&" references; the lines themselves do not run.
    ScriptLines.SetText(sqlText);
    DefinedValuesParser->ParseDefines();
    DefinedValuesParser->ApplyDefines();
    std::string script;
    for (size_t i = 0; i < ScriptLines.Count(); ++i) {
        if (i) script += "\n";
        script += ScriptLines[i];
    }
    scrSql->SetSQL(script);
    // Told apart on the text that runs, after the substitution.
    const std::string s = LowerCase(Trim(script));
    TLog::Global().Debug(s);

    if (StartsStr("select", s) || StartsStr("pragma", s)) {
        qrySql->ParamCheck = true;
        qrySql->SetSQL(script);
        if (StartsStr("pragma", s) || s.find(" pivot") != std::string::npos ||
            s.find(" unpivot") != std::string::npos)
            qrySql->Options.QueryRecCount = false;
        for (size_t i = 0; i < qrySql->Params().Count(); ++i) {
            TParam& p = qrySql->Params()[i];
            // Every parameter of the statement is filled before Open, each through AskParam.
            p.SetAsString(AskParam(p.Name));
        }
        try {
            qrySql->Open();
        } catch (const ERecordCountError&) {
            // The server refused the count query itself (a derived table it cannot count), and
            // the statement has not run: the rows are shown without their count.
            qrySql->Options.QueryRecCount = false;
            // Starts over from the original text with counting off. Parameters already answered
            // come from AskedValues, so they are not asked again.
            ExecuteSql(sqlText);
        } catch (const std::exception& e) {
            if (Trim(e.what()) == "Invalid expression") {
                // Only a message that is exactly "Invalid expression" after trimming opens the
                // query once more. A second failure then goes to the caller.
                qrySql->Open();
            } else {
                // The statement's own failure, also when the count ran it: shown once, not run again.
                AppendMemo(e.what());
                SetMemoColor(true);
                ShowGrid(false);
            }
        }
    } else {
        scrSql->Execute();
    }
}

// ---- grid ---------------------------------------------------------------------------------------

void TSqlForm::OpenEditor(TFieldEditor& editor, int column, bool commitAfter) {
    // The page is busy and the grid disabled while the modal editor is open. The scope guard below
    // re-enables the grid and unbinds the editor even when Execute throws.
    TPageBusy busy(this);
    editor.SetFieldName(qrySql->Fields()[static_cast<size_t>(column)].FieldName());
    editor.SetDataSource(dsQuery.get());
    editor.SetReadOnly(!qrySql->CanModify());
    SqlGrid->setEnabled(false);
    TScopeExit restore([this, &editor] {
        SqlGrid->setEnabled(true);
        editor.SetDataSource(nullptr);
        editor.SetFieldName("");
    });
    editor.Execute();
    // Only editors opened with commitAfter write their change at once. Others leave it to the
    // query's AfterPost.
    if (commitAfter && qrySql->Active() && qrySql->UpdatesPending()) qrySql->ApplyUpdates();
}

void TSqlForm::SqlGridCellClick(const QModelIndex& index) {
    // Clicks outside the data, on a closed query, or on a column past the field count do nothing.
    if (!index.isValid() || !qrySql->Active() || static_cast<size_t>(index.column()) >= qrySql->FieldCount())
        return;
    const TField& f = qrySql->Fields()[static_cast<size_t>(index.column())];
    // Memo cells open the text editor, binary cells the read-only hexadecimal viewer. Clicks on
    // any other type do nothing.
    if (IsMemoFieldType(f.DataType())) {
        dsQuery->MoveTo(index.row());
        OpenEditor(*StringEditor, index.column(), false);
    } else if (IsBinaryFieldType(f.DataType())) {
        dsQuery->MoveTo(index.row());
        TPageBusy busy(this);
        TextViewer->setWindowTitle(QString::fromStdString(f.FieldName()));
        TextViewer->ShowText(
            TextToHex(qrySql->ValueAt(static_cast<size_t>(index.row()), index.column()).AsBytes()));
    }
}

void TSqlForm::mniEditCellClick() {
    QModelIndex index = SqlGrid->currentIndex();
    if (!index.isValid() || !qrySql->Active() || static_cast<size_t>(index.column()) >= qrySql->FieldCount())
        return;
    const TFieldType t = qrySql->Fields()[static_cast<size_t>(index.column())].DataType();
    dsQuery->MoveTo(index.row());
    // Numbers, strings and memos use the text editor without commit, dates and times the date
    // editor with commit. Other types open nothing.
    if (IsNumericFieldType(t) || IsStringFieldType(t) || IsMemoFieldType(t))
        OpenEditor(*StringEditor, index.column(), false);
    else if (IsDateTimeFieldType(t))
        OpenEditor(*DateEditor, index.column(), true);
}

void TSqlForm::Font1Click() {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, SqlGrid->font(), this, "Font");
    // The grid keeps its font when the dialog is cancelled.
    if (ok) SqlGrid->setFont(font);
}

void TSqlForm::tbShowMemoClick() {
    dsQuery->SetShowMemoText(tbShowMemo->isChecked());
    // Runs again so the grid shows the new setting. A blank text is not run, so the memo is not
    // replaced by kNothingToRunText.
    if (!Trim(SqlText()).empty()) actRunSqlExecute();
}

// ---- files --------------------------------------------------------------------------------------

void TSqlForm::FillRecentFiles() {
    // The menu is rebuilt each time it opens, so it follows the list as it stands. Each action
    // captures its own file name by value.
    mnuRecentFiles->clear();
    TMRUListFileStore& store = SqlMruList->Store();
    for (size_t i = 0; i < store.Count() && static_cast<int>(i) < kMaxRecentFiles * 4; ++i) {
        const std::string file = store.Get(i);
        QAction* a = mnuRecentFiles->addAction(QString::fromStdString(file));
        connect(a, &QAction::triggered, this, [this, file] {
            Guarded([&] {
                LoadSqlFile(file);
                SqlMruList->Add(file);
            });
        });
    }
    // An empty list shows one disabled entry instead of an empty menu.
    if (store.Count() == 0) mnuRecentFiles->addAction("(no recent files)")->setEnabled(false);
}

void TSqlForm::tbLoadClick() {
    std::string file = RunFileDialog(SqlOpenDialog);
    if (file.empty()) return;
    LoadSqlFile(file);
    // Loading a file also moves it into the recent list.
    SqlMruList->Add(file);
}

void TSqlForm::tbSaveClick() {
    // An empty editor opens no dialog and saves nothing.
    if (EditorText(edtSql).empty()) return;
    std::string file = RunFileDialog(SqlSaveDialog);
    if (file.empty()) return;
    // Written with CR LF line ends, as EditorFileText gives them, then remembered and confirmed.
    WriteTextToFile(EditorFileText(edtSql), file);
    SqlMruList->Add(file);
    ShowMessage("Sql File \"" + file + "\" Saved");
}

}  // namespace quorlix
