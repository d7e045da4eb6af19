/*
 * Builds the query page: a line-numbered command editor above a lower part with the run button,
 * the two flags, the row label and the preview grid, split vertically. A preview runs on the
 * button or on a flag change, never on typing, and not while RestorePage loads the controls. Bind,
 * RestorePage and SavePage follow the same pattern on the session's MongoDB query source options.
 * TakeControlValues adds the editor's text to the control values the base class collects.
 */
#include "gui/wizard/UOpenMongoQueryDlg.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>

#include <functional>

#include "db/logon/UMongoCommand.h"
#include "gui/wizard/UMongoSourcePreview.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/read/UMongoReader.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {

namespace {

// The action and its shortcut belong to menu, which is destroyed once exec returns, so they exist
// only while the menu is open; step is copied into the connection.
void AddEditAction(QMenu& menu, QsciScintilla* editor, const char* text, const QKeySequence& keys,
                   std::function<void()> step) {
    QAction* a = menu.addAction(text);
    a->setShortcut(keys);
    QObject::connect(a, &QAction::triggered, editor, [step] { step(); });
}

}  // namespace

TOpenMongoQueryDlg::TOpenMongoQueryDlg() : TWizardDlg("OpenMongoQueryDlg") {
    QWidget* work = WorkPanel();
    auto* layout = new QGridLayout(work);
    auto* split = new QSplitter(Qt::Vertical, work);
    split->setObjectName("splQuery");
    split->setChildrenCollapsible(false);

    edtQuery = new QsciScintilla(split);
    edtQuery->setObjectName("edtQuery");
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    edtQuery->setFont(fixed);
    edtQuery->setMarginsFont(fixed);
    edtQuery->setMarginType(0, QsciScintilla::NumberMargin);
    // The margin is sized to the width of "00000", room for five-digit line numbers.
    edtQuery->setMarginWidth(0, "00000");
    edtQuery->setMarginLineNumbers(0, true);
    edtQuery->setUtf8(true);
    edtQuery->setMinimumHeight(110);
    // No highlighting: commands are shown as typed.
    edtQuery->setLexer(nullptr);
    edtQuery->setContextMenuPolicy(Qt::CustomContextMenu);
    // A new menu is built on each request and replaces the editor's own context menu.
    connect(edtQuery, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(edtQuery);
        QsciScintilla* e = edtQuery;
        AddEditAction(menu, e, "Cut", QKeySequence::Cut, [e] { e->cut(); });
        AddEditAction(menu, e, "Copy", QKeySequence::Copy, [e] { e->copy(); });
        AddEditAction(menu, e, "Paste", QKeySequence::Paste, [e] { e->paste(); });
        AddEditAction(menu, e, "Select All", QKeySequence::SelectAll, [e] { e->selectAll(true); });
        menu.exec(edtQuery->mapToGlobal(at));
    });

    auto* lower = new QWidget(split);
    auto* lowerLayout = new QGridLayout(lower);
    lowerLayout->setContentsMargins(0, 4, 0, 0);
    btnShowData = new QPushButton("Run Query", lower);
    btnShowData->setObjectName("btnShowData");
    btnShowData->setAutoDefault(false);
    chkComplex = new QCheckBox("Complex Data As String", lower);
    chkComplex->setObjectName("chkComplex");
    chkComplex->setChecked(true);
    chkIncludeMongoID = new QCheckBox("Include MongoID(_id)", lower);
    chkIncludeMongoID->setObjectName("chkIncludeMongoID");
    lblRows = new QLabel("0 rows", lower);
    lblRows->setObjectName("lblRows");
    grdData = new TStringGrid(lower);
    grdData->setObjectName("grdData");
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lowerLayout->addWidget(btnShowData, 0, 0);
    lowerLayout->addWidget(chkComplex, 0, 1);
    lowerLayout->addWidget(chkIncludeMongoID, 0, 2);
    lowerLayout->addWidget(lblRows, 1, 0, 1, 4);
    lowerLayout->addWidget(grdData, 2, 0, 1, 4);
    lowerLayout->setColumnStretch(3, 1);
    lowerLayout->setRowStretch(2, 1);

    split->addWidget(edtQuery);
    split->addWidget(lower);
    // The lower part with the grid gets twice the extra height the editor gets.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 0, 0);

    auto preview = [this] {
        if (!Restoring) Guarded([this] { Preview(); });
    };
    // The editor's text changes are not connected: typing never runs a command, only the button
    // does.
    connect(btnShowData, &QPushButton::clicked, this, preview);
    connect(chkComplex, &QCheckBox::toggled, this, preview);
    connect(chkIncludeMongoID, &QCheckBox::toggled, this, preview);
}

// toStdString yields UTF-8, matching the editor's UTF-8 mode.
std::string TOpenMongoQueryDlg::QueryText() const { return edtQuery->text().toStdString(); }

void TOpenMongoQueryDlg::SetQueryText(const std::string& text) {
    edtQuery->setText(QString::fromStdString(text));
}

void TOpenMongoQueryDlg::Bind() {
    if (!Session) throw Exception(ClassName() + ": no session");
    SourceOptions = dynamic_cast<TMongoQuerySourceOptions*>(Session->SourceSet().SourceOptions());
    if (!SourceOptions) throw Exception(ClassName() + ": the session's source is no MongoDB query");
    Reader = SourceOptions->MongoReader();
}

void TOpenMongoQueryDlg::InitPage() { Bind(); }

void TOpenMongoQueryDlg::RestorePage() {
    Bind();
    {
        TRestoreOnExit restoring(Restoring, true);
        SetQueryText(SourceOptions->Query);
        chkComplex->setChecked(SourceOptions->UseComplexData);
        chkIncludeMongoID->setChecked(SourceOptions->IncludeMongoID);
    }
    Preview();
}

void TOpenMongoQueryDlg::SavePage() {
    Bind();
    SourceOptions->SetQuery(QueryText());
    SourceOptions->UseComplexData = chkComplex->isChecked();
    SourceOptions->IncludeMongoID = chkIncludeMongoID->isChecked();
    SourceOptions->Refresh();
}

void TOpenMongoQueryDlg::Preview() {
    const std::string command = QueryText();
    // A command made only of blanks previews nothing; NextButtonClicked checks only for empty
    // text.
    if (Trim(command).empty() || !Session) return;
    Bind();
    // A command that is no JSON raises the parser's error; one that does not only read is refused here with a
    // message and never reaches the server.
    (void)ParseMongoOperation(command);
    try {
        TMongoReader::CheckReadOnlyCommand(command);
    } catch (const Exception& e) {
        // The check's message shows as a warning; the grid, label and navigation are left as they
        // were, since PreviewMongoCommand has not run.
        ShowMessageBox({TMsgKind::Warning, "", e.what(), TMsgButtons::Ok}, this);
        return;
    }
    PreviewMongoCommand(*this, *Reader, command, chkComplex->isChecked(), chkIncludeMongoID->isChecked(),
                        *grdData, *lblRows);
}

void TOpenMongoQueryDlg::NextButtonClicked() {
    // Only empty text is refused here; the command is not parsed or checked before going on.
    if (QueryText().empty()) {
        ShowMessage("please input query", this);
        SafeSetFocus(edtQuery);
        return;
    }
    NextClick();
}

void TOpenMongoQueryDlg::TakeControlValues(TStringList& values) {
    TWizardDlg::TakeControlValues(values);
    values.SetValue("edtQuery.Text", QueryText());
}

}  // namespace quorlix
