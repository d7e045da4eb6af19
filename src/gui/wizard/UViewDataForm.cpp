/*
 * Shows query results and database information in dialogs. TViewDataForm runs a statement through
 * a TUniQuery bound to a database object factory and copies rows into a read-only table in chunks:
 * kFetchRows on opening, more as the user scrolls to the end or moves past the last fetched row,
 * and all of them for Last. SetObjectFactory must come before OpenQuery, which throws without a
 * query. TTableDestDataViewer opens the form on a table destination's target table, or shows the
 * SQL file when the destination writes one. TQuorlixInfoDlg shows the application's version
 * information and copies it to the clipboard.
 */
#include "gui/wizard/UViewDataForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UApp.h"
#include "app/UDBUtil.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDialectTraits.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/browse/UTextViewerForm.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UDataSetModel.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UGridFetchFollower.h"
#include "transfer/options/UTableDestOptions.h"

namespace quorlix {

namespace {

QToolButton* NavButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(QApplication::style()->standardIcon(icon));
    return b;
}

// Centres w on the frame of over, or on the primary screen's free area when over is null. With
// neither area available, w stays where it is.
void CentreOn(QWidget& w, QWidget* over) {
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty()) return;
    QRect frame = w.frameGeometry();
    frame.moveCenter(area.center());
    w.move(frame.topLeft());
}

}  // namespace

// ---- TViewDataForm ------------------------------------------------------------------------------

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewDataForm");
    setWindowTitle("View Data");
    resize(625, 447);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    dbnvgr1 = new QWidget(this);
    dbnvgr1->setObjectName("dbnvgr1");
    auto* nav = new QHBoxLayout(dbnvgr1);
    nav->setContentsMargins(0, 0, 0, 0);
    btnFirst = NavButton(dbnvgr1, "btnFirst", "First record", QStyle::SP_MediaSkipBackward);
    btnPrior = NavButton(dbnvgr1, "btnPrior", "Prior record", QStyle::SP_MediaSeekBackward);
    btnNext = NavButton(dbnvgr1, "btnNext", "Next record", QStyle::SP_MediaSeekForward);
    btnLast = NavButton(dbnvgr1, "btnLast", "Last record", QStyle::SP_MediaSkipForward);
    for (QToolButton* b : {btnFirst, btnPrior, btnNext, btnLast}) nav->addWidget(b);
    chkShowMemo = new QCheckBox("Show MEMO", this);
    chkShowMemo->setObjectName("chkShowMemo");
    txtCount = new QLabel(this);
    txtCount->setObjectName("txtCount");
    top->addWidget(dbnvgr1);
    top->addSpacing(12);
    top->addWidget(chkShowMemo);
    top->addSpacing(12);
    top->addWidget(txtCount);
    top->addStretch(1);
    layout->addLayout(top);
    grdData = new QTableWidget(this);
    grdData->setObjectName("grdData");
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setWordWrap(false);  // a value cut at its column's width shows as far as it fits
    ShowCutCellTexts(*grdData);   // a memo narrowed to the column's width shows whole when hovered
    // The follower gets FetchRest as its callback and sizes columns up to kMaxColumnWidth as
    // FetchMore hands it new rows.
    GridFollower = new TGridFetchFollower(grdData, kMaxColumnWidth, [this] { FetchRest(); });
    layout->addWidget(grdData, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(chkShowMemo, &QCheckBox::toggled, this, [this] { Guarded([this] { ShowMemoChanged(); }); });
    // Moving past the fetched rows first fetches the missing ones, and the row is clamped when the
    // data ends sooner. Example: with 100 rows shown, moveTo(100) fetches one more; at the end of
    // data it selects row 99. An empty grid selects nothing.
    auto moveTo = [this](int row) {
        if (row >= grdData->rowCount()) FetchMore(row - grdData->rowCount() + 1);
        row = std::min(row, grdData->rowCount() - 1);
        if (row >= 0) grdData->selectRow(row);
    };
    connect(btnFirst, &QToolButton::clicked, this, [moveTo] { moveTo(0); });
    // With no current row, currentRow() is -1, so Prior goes to row 0.
    connect(btnPrior, &QToolButton::clicked, this,
            [this, moveTo] { moveTo(std::max(0, grdData->currentRow() - 1)); });
    connect(btnNext, &QToolButton::clicked, this,
            [this, moveTo] { Guarded([&] { moveTo(grdData->currentRow() + 1); }); });
    // Last fetches every remaining row before selecting the final one.
    connect(btnLast, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            GridFollower->FetchRest();
            if (grdData->rowCount() > 0) grdData->selectRow(grdData->rowCount() - 1);
        });
    });
    // The next rows come when the user scrolls to the end of those fetched.
    connect(grdData->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A value at the scroll bar's maximum means the last fetched row is in view. Another
        // kFetchRows are appended, which raises the maximum again.
        if (value >= grdData->verticalScrollBar()->maximum()) Guarded([this] { FetchMore(kFetchRows); });
    });
}

TViewDataForm::~TViewDataForm() {
    try {
        if (qrySql) qrySql->Close();
    } catch (...) {
        // Closing a query of a lost connection must not stop the form from going.
    }
}

// Each call replaces the query with a new one on the factory's connection, or on no connection for
// a null factory. Parameter checking is off, and rows are taken kFetchRows at a time instead of
// all at once.
void TViewDataForm::SetObjectFactory(TDBObjectFactory* factory) {
    ObjectFactory = factory;
    qrySql = std::make_unique<TUniQuery>(factory ? factory->GetConnection() : nullptr);
    qrySql->ParamCheck = false;
    qrySql->FetchRows = kFetchRows;
    qrySql->SpecificOptions.SetValue("FetchAll", "False");
    const TDialectTraits* kind = factory ? DialectTraitsOf(factory->GetDBType()) : nullptr;
    // Ticking here fires ShowMemoChanged, which does nothing until a statement has been opened.
    if (kind && kind->GridsShowMemoText) chkShowMemo->setChecked(true);
}

std::string TViewDataForm::CountText() const { return txtCount->text().toStdString(); }

void TViewDataForm::ShowCount(const std::string& sql) {
    txtCount->clear();
    if (!qrySql->Options.QueryRecCount) return;
    try {
        txtCount->setText(QString::fromStdString(IntToStr(qrySql->RecordCount()) + " Records"));
    } catch (const std::exception&) {
        // A statement the server cannot count: no count shown, and no more asking.
        qrySql->Options.QueryRecCount = false;
        txtCount->clear();
    }
}

// Each open starts from a cleared grid: headers come from the field names, the first kFetchRows
// rows are fetched, then the columns are fitted. Sql is kept so ShowMemoChanged can run the same
// statement again.
void TViewDataForm::OpenQuery(const std::string& sql) {
    if (!qrySql) throw Exception("TViewDataForm: no database object factory");
    TBusyCursor busy;
    qrySql->Close();
    Sql = sql;
    qrySql->SetSQL(sql);
    TDBDictionary* dictionary = ObjectFactory ? ObjectFactory->GetDictionary() : nullptr;
    // Without a dictionary, no record count is asked for.
    qrySql->Options.QueryRecCount = dictionary ? dictionary->CanCountRecords(sql) : false;
    qrySql->Open();
    ShowCount(sql);
    SetNumericDisplayFormats(*qrySql);
    grdData->clear();
    grdData->setRowCount(0);
    const size_t count = qrySql->FieldCount();
    grdData->setColumnCount(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i)
        grdData->setHorizontalHeaderItem(
            static_cast<int>(i),
            new QTableWidgetItem(QString::fromStdString(qrySql->Fields()[i].FieldName())));
    FetchMore(kFetchRows);
    GridFollower->FitColumns();
}

void TViewDataForm::FetchRest() {
    // Fetches in chunks of 1000 until FetchMore reports the end of data.
    while (FetchMore(1000)) {}
}

// Appends up to count rows from the query's cursor and returns whether rows remain. Example: count
// 50 with 30 rows left adds 30 and returns false. An inactive query adds nothing and returns
// false.
bool TViewDataForm::FetchMore(int count) {
    if (!qrySql || !qrySql->Active()) return false;
    // "Show MEMO" writes the texts of memo columns into the cells; binary values show as every
    // grid of the program shows them ("(BLOB)"), never as their raw bytes.
    const bool showMemo = chkShowMemo->isChecked();
    const int before = grdData->rowCount();
    for (int n = 0; n < count && !qrySql->Eof(); ++n) {
        const int row = grdData->rowCount();
        grdData->insertRow(row);
        for (size_t i = 0; i < qrySql->FieldCount(); ++i) {
            const TField& f = qrySql->Fields()[i];
            QString text;
            try {
                text = TDataSetModel::ValueText(f, f.Value(), showMemo, qrySql->Options.TrimFixedChar);
            } catch (const std::exception&) {
                // A value that cannot be read shows nothing.
            }
            grdData->setItem(row, static_cast<int>(i), new QTableWidgetItem(text));
        }
        qrySql->Next();
    }
    // Only the rows just added are measured for column widths.
    if (grdData->rowCount() > before) GridFollower->WidenToRows(before, grdData->rowCount() - 1);
    return !qrySql->Eof();
}

void TViewDataForm::ShowMemoChanged() {
    // Cell texts are built at fetch time, so a changed memo setting needs the statement run again.
    // Before any statement there is nothing to redo.
    if (Sql.empty()) return;
    OpenQuery(Sql);
}

void TViewDataForm::OpenAndShow(const std::string& sql) {
    OpenQuery(sql);
    CentreOn(*this, parentWidget() ? parentWidget()->window() : nullptr);
    exec();
    // The query is closed as soon as the modal run ends.
    qrySql->Close();
}

// ---- TTableDestDataViewer -----------------------------------------------------------------------

void TTableDestDataViewer::View(TDestOptions& destOptions) {
    auto* dest = dynamic_cast<TTableDestOptions*>(&destOptions);
    if (!dest) throw Exception("TTableDestDataViewer: the destination is no table");
    // A destination that saves SQL to a file has no table to query, so the file is shown in the
    // text viewer instead.
    if (dest->IsSaveToSqlFile()) {
        TTextViewerForm::ShowTextFile(dest->GetSaveToSqlFile(), dest->GetSqlToSqlEncoding(), kSqlFileLines,
                                      QApplication::activeWindow());
        return;
    }
    // Without the target's factory or its catalog there is nothing to query.
    TDBObjectFactory* factory = TDBGlobalStore::DestDBObjectFactory;
    if (!factory || !factory->GetDictionary()) throw Exception("TTableDestDataViewer: no target catalog");
    // The names come from the session: the catalog quotes them for the target's kind.
    const std::string sql = factory->GetDictionary()->GetSelectAllSql(dest->GetSchema(), dest->GetTable());
    TViewDataForm form(QApplication::activeWindow());
    form.setWindowFlag(Qt::Dialog);
    form.setWindowTitle(QString::fromStdString("Table " + dest->GetTable()));
    form.SetObjectFactory(factory);
    form.OpenAndShow(sql);
}

// ---- TQuorlixInfoDlg ----------------------------------------------------------------------------

TQuorlixInfoDlg::TQuorlixInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("QuorlixInfoDlg");
    setWindowTitle("Database Information");
    resize(658, 348);
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    pages->setObjectName("pgcInfo");
    auto* page = new QWidget(pages);
    page->setObjectName("tsInfo");
    auto* pageLayout = new QVBoxLayout(page);
    memInfo = new TMemo(page);
    memInfo->setObjectName("memInfo");
    memInfo->SetReadOnly(true);
    memInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memHide = new TMemo(page);
    memHide->setObjectName("memHide");
    memHide->setVisible(false);
    pageLayout->addWidget(memInfo);
    pages->addTab(page, " Info");
    layout->addWidget(pages, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    btnCopy = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton), "Copy", this);
    btnCopy->setObjectName("btnCopy");
    btnCopy->setToolTip("Copy the information to the clipboard");
    btnClose =
        new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton), "Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setToolTip("Close");
    bar->addWidget(btnClose);
    bar->addWidget(btnCopy);
    layout->addLayout(bar);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCopy, &QPushButton::clicked, this, [this] { Guarded([this] { CopyClick(); }); });
}

// Refills on every show, so the information is current each time the dialog opens. \r\n line ends
// become \n for the memo, and the dialog is centred on the primary screen.
void TQuorlixInfoDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    memInfo->clear();
    std::string text;
    Guarded([&] {
        if (gApp) gApp->GetVersionInfo(text);
    });
    memInfo->SetText(ReplaceAll(text, "\r\n", "\n"));
    CentreOn(*this, nullptr);
}

void TQuorlixInfoDlg::CopyClick() {
    // The copy goes through the hidden memo, so the selection in the visible memo is left as it
    // is.
    memHide->clear();
    memHide->SetText(memInfo->Text());
    memHide->selectAll();
    memHide->copy();
    // The hidden memo's copy needs a focusable window; the clipboard gets the same text either way.
    QGuiApplication::clipboard()->setText(QString::fromStdString(memHide->Text()));
}

}  // namespace quorlix
