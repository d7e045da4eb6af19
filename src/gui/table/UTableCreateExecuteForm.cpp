/*
 * Shows the create-table dialog's SQL step as a modal dialog with an SQL editor and Execute and
 * Cancel buttons. The caller sets TableCreator and then calls Execute. Execute has the creator
 * build its statements, puts them in the editor and blocks until the window closes. The Execute
 * button runs the editor's current text through the same creator and records the outcome in
 * Status, which the caller reads after Execute returns.
 */
#include "gui/table/UTableCreateExecuteForm.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

TTableCreateExecuteForm::TTableCreateExecuteForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TableCreateExecuteForm");
    setWindowTitle("Execute SQL");
    setMinimumSize(584, 441);
    resize(584, 441);
    auto* outer = new QVBoxLayout(this);
    edtSql = new QsciScintilla(this);
    edtSql->setObjectName("edtSql");
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* lexer = new QsciLexerSQL(edtSql);
    lexer->setDefaultFont(fixed);
    lexer->setFont(fixed);
    edtSql->setLexer(lexer);
    edtSql->setFont(fixed);
    edtSql->setUtf8(true);
    outer->addWidget(edtSql, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton("Execute", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("Cancel", this);
    BitBtn2->setObjectName("BitBtn2");
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    outer->addLayout(buttons);
    // If BitBtn1Click throws, it leaves before Status is set or accept is called, so the window
    // stays open for another try.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn2Click(); }); });
}

void TTableCreateExecuteForm::Execute() {
    // Without a creator there is nothing to build or run.
    if (!TableCreator) throw Exception("TTableCreateExecuteForm: no table creator");
    // BuildSql must come first, since GetSqlText returns what it built.
    TableCreator->BuildSql();
    edtSql->setText(QString::fromStdString(TableCreator->GetSqlText()));
    exec();
}

std::string TTableCreateExecuteForm::SqlText() const { return edtSql->text().toStdString(); }

void TTableCreateExecuteForm::BitBtn1Click() {
    // The statements as the user may have edited them.
    bool created = false;
    {
        // The busy cursor is scoped to the run alone, so it is gone before the window closes.
        TBusyCursor busy;
        // SqlText is used rather than the creator's own text, so any edits made in the window are
        // what runs.
        created = TableCreator->ExecuteSql(SqlText());
    }
    if (created) {
        Status = "created";
        accept();
    } else {
        // The window stays open on failure, so the text can be corrected and run again.
        Status = "failed";
    }
}

void TTableCreateExecuteForm::BitBtn2Click() {
    Status = "canceled";
    reject();
}

}  // namespace quorlix
