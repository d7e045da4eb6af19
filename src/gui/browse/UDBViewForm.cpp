/*
 * Provides editors for one field of a data set, reached through TFieldDataLink, plus selectors
 * that host those editors as tab pages. The memo form shows and edits text, keeping edits in the
 * widget until ApplyChanges writes them. The date form writes each picker change to the field at
 * once and treats the picker's minimum as NULL. Both forms set Showing while they fill their own
 * widget, so the change handlers ignore that fill. Both also call DataLink->Edit, which throws for
 * a read-only link, before changing the field. Save and load go through file dialogs made by
 * PrepareDialogs.
 */
#include "gui/browse/UDBViewForm.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/UAppConfig.h"
#include "app/UTextFileUtil.h"
#include "gui/browse/UFindReplaceDlg.h"
#include "gui/browse/UFontText.h"
#include "gui/browse/UQueryFormUtil.h"
#include "platform/dac/UUniDataSet.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UDataSetModel.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

// ---- data link ------------------------------------------------------------------------------

TUniDataSet* TFieldDataLink::DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

// Null when there is no source or data set, when the data set is inactive, or when the name is not
// found. The text and setter methods rely on this check.
TField* TFieldDataLink::Field() const {
    TUniDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

// A NULL or missing field reads as empty text.
std::string TFieldDataLink::Text() const {
    TField* f = Field();
    return f && !f->IsNull() ? f->AsString() : std::string();
}

bool TFieldDataLink::Editing() const { return DataSource && DataSource->Editing(); }

// Throws for a read-only link before touching the source. It calls DataSource->Edit only when the
// source is not already editing.
void TFieldDataLink::Edit() {
    if (!DataSource) return;
    if (ReadOnly) throw Exception("The field " + FieldName + " is read-only.");
    if (!Editing()) DataSource->Edit();
}

void TFieldDataLink::SetText(const std::string& text) {
    TField* f = Field();
    if (!f) return;
    // Writes to the source's current row, at the column given by the field's index.
    DataSource->SetCellText(DataSource->CurrentRow(), f->Index(), text);
}

void TFieldDataLink::SetValue(const TDBValue& value) {
    TField* f = Field();
    if (!f) return;
    DataSource->SetCellValue(DataSource->CurrentRow(), f->Index(), value);
}

// ---- date-time conversion -------------------------------------------------------------------

QDateTime ToQDateTime(double value) {
    // Converts through date and time parts, down to milliseconds, in both directions.
    TDateParts p = DecodeDateTime(value);
    return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second, p.MilliSecond));
}

double FromQDateTime(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// ---- view forms -----------------------------------------------------------------------------

TDBViewForm::TDBViewForm(QWidget* parent) : QWidget(parent) {
    OpenDialog = nullptr;
    SaveDialog = nullptr;
}

// Until this runs, both Choose methods return an empty string and the save and load commands stop.
void TDBViewForm::PrepareDialogs() {
    OpenDialog = MakeFileDialog(this, "OpenDialog", false, GetFileFilter(), "");
    SaveDialog = MakeFileDialog(this, "SaveDialog", true, GetFileFilter(), "");
}

std::string TDBViewForm::ChooseSaveFile() { return SaveDialog ? RunFileDialog(SaveDialog) : std::string(); }
std::string TDBViewForm::ChooseOpenFile() { return OpenDialog ? RunFileDialog(OpenDialog) : std::string(); }

void TDBViewForm::SaveToFile() {
    if (!DataLink || !DataLink->Field()) return;
    std::string file = ChooseSaveFile();
    if (file.empty()) return;
    // The base form saves and loads the field's raw bytes; the memo and date forms replace this
    // with line-based text.
    WriteFileBytes(file, DataLink->Field()->AsBytes());
    ShowMessage("File " + file + " saved.");
}

void TDBViewForm::LoadFromFile() {
    if (!DataLink || !DataLink->Field()) return;
    std::string file = ChooseOpenFile();
    if (file.empty()) return;
    // Edit throws for a read-only link, so the field is left unchanged.
    DataLink->Edit();
    DataLink->SetValue(TDBValue::Bytes(ReadFileBytes(file)));
}

namespace {

// The field's text as lines, each ending in CR LF.
std::string FieldFileText(const std::string& text) {
    TStringList lines;
    lines.SetText(text);
    return lines.Text();
}

// The file's lines joined by CR LF.
std::string FileFieldText(const std::string& fileName) {
    // Lines are joined with no break after the last one; for example, a file with lines "a" and
    // "b" gives "a\r\nb".
    TStringList lines;
    lines.SetText(LoadFileAsUtf8(fileName, ""));
    std::string s;
    for (size_t i = 0; i < lines.Count(); ++i) {
        if (i) s += "\r\n";
        s += lines[i];
    }
    return s;
}

}  // namespace

TMemoDBViewForm::TMemoDBViewForm(QWidget* parent) : TDBViewForm(parent) {
    setObjectName("MemoDBViewForm");
    setWindowTitle("Text");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    memData = new QPlainTextEdit(this);
    memData->setObjectName("memData");
    memData->setLineWrapMode(QPlainTextEdit::NoWrap);
    memData->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memData->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(memData);
    // The find/replace dialog searches memData.
    FindDialog = new TFindReplaceDlg(memData, this);
    FindAction = new QAction("&Find...", this);
    FindAction->setObjectName("actSearchFind");
    FindAction->setShortcut(QKeySequence("Ctrl+F"));
    FindNextAction = new QAction("Find &Next", this);
    FindNextAction->setObjectName("actSearchFindNext");
    FindNextAction->setShortcut(QKeySequence(Qt::Key_F3));
    ReplaceAction = new QAction("&Replace", this);
    ReplaceAction->setObjectName("actSearchReplace");
    connect(FindAction, &QAction::triggered, this, [this] { FindDialog->ShowFind(); });
    // F3 finds the next match when there is search text, and otherwise opens the find dialog.
    connect(FindNextAction, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (FindDialog->HasSearchText())
                FindDialog->FindNext();
            else
                FindDialog->ShowFind();
        });
    });
    connect(ReplaceAction, &QAction::triggered, this, [this] { FindDialog->ShowReplace(); });
    // The first user change puts the record into edit mode. Fills made by the form itself and
    // read-only links are skipped.
    connect(memData, &QPlainTextEdit::textChanged, this, [this] {
        if (Showing || !DataLink || DataLink->ReadOnly) return;
        Guarded([this] { DataLink->Edit(); });
    });
    PrepareDialogs();
    // The memo font the user chose last.
    std::string font = ReadAppConfig("Font");
    if (!font.empty()) {
        TFontSpec spec{1, memData->font(), QColor()};
        TextToFont(font, spec, true);
        memData->setFont(spec.Font);
        if (spec.Color.isValid()) {
            QPalette p = memData->palette();
            p.setColor(QPalette::Text, spec.Color);
            memData->setPalette(p);
        }
    }
}

bool TMemoDBViewForm::IsModified() const {
    // Both conditions are needed: a changed document whose source is not editing does not count.
    return memData->document()->isModified() && DataLink && DataLink->Editing();
}

void TMemoDBViewForm::ApplyChanges() {
    if (!DataLink) return;
    // Writes the whole text and clears the modified flag, so a later ApplyPendingChanges does not
    // write it again.
    DataLink->SetText(memData->toPlainText().toStdString());
    memData->document()->setModified(false);
}

void TMemoDBViewForm::ShowField() {
    Showing = true;
    std::string text = DataLink ? DataLink->Text() : std::string();
    memData->setPlainText(QString::fromStdString(text));
    memData->document()->setModified(false);
    // Without a link the memo is read-only too.
    memData->setReadOnly(!DataLink || DataLink->ReadOnly);
    Showing = false;
}

void TMemoDBViewForm::SetDataLink(TFieldDataLink* link) {
    TDBViewForm::SetDataLink(link);
    ShowField();
}

void TMemoDBViewForm::ReleaseDataLink() {
    Showing = true;
    memData->clear();
    memData->document()->setModified(false);
    Showing = false;
}

void TMemoDBViewForm::SaveToFile() {
    if (!DataLink) return;
    std::string file = ChooseSaveFile();
    if (file.empty()) return;
    // Saves the memo's current text, including edits not yet applied, as CR LF lines.
    WriteFileBytes(file, FieldFileText(memData->toPlainText().toStdString()));
    ShowMessage("File " + file + " saved.");
}

void TMemoDBViewForm::LoadFromFile() {
    if (!DataLink) return;
    std::string file = ChooseOpenFile();
    if (file.empty()) return;
    DataLink->Edit();
    DataLink->SetText(FileFieldText(file));
    // The field is read back into the memo, so the memo shows what the field stored.
    ShowField();
}

void TMemoDBViewForm::ChangeFont() {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, memData->font(), this, "Font");
    if (!ok) return;
    memData->setFont(font);
    TFontSpec spec{1, font, QColor()};
    // An invalid QColor is stored, so only the font is saved.
    WriteAppConfig("Font", FontToText(spec, true));
}

// ---- date view --------------------------------------------------------------------------------

namespace {
// The picker's lowest value stands for NULL (shown as "NULL").
const QDateTime kNullDateTime(QDate(100, 1, 1), QTime(0, 0));
}  // namespace

TDateDBViewForm::TDateDBViewForm(QWidget* parent) : TDBViewForm(parent) {
    setObjectName("DateDBViewForm");
    setWindowTitle("DateTime");
    auto* layout = new QVBoxLayout(this);
    dtpData = new QDateTimeEdit(this);
    dtpData->setObjectName("dtpData");
    dtpData->setCalendarPopup(true);
    dtpData->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
    // QDateTimeEdit shows the special-value text at its minimum, so kNullDateTime displays as
    // "NULL" and no earlier date can be picked.
    dtpData->setMinimumDateTime(kNullDateTime);
    dtpData->setSpecialValueText("NULL");
    dtpData->setMinimumWidth(220);
    layout->addWidget(dtpData);
    layout->addStretch(1);
    connect(dtpData, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& value) {
        if (Showing || !DataLink || DataLink->ReadOnly) return;
        // At the minimum, empty text is written; any other date is written as a date-time value.
        Guarded([&] {
            if (value == kNullDateTime)
                DataLink->SetText("");
            else
                DataLink->SetValue(TDBValue::DateTime(FromQDateTime(value)));
        });
    });
    PrepareDialogs();
}

// Edits go straight to the field, so an editing source is the only sign of a change.
bool TDateDBViewForm::IsModified() const { return DataLink && DataLink->Editing(); }

void TDateDBViewForm::ShowField() {
    Showing = true;
    TField* f = DataLink ? DataLink->Field() : nullptr;
    // A missing field, a NULL value, or a value that AsDateTime cannot convert is shown as NULL.
    if (!f || f->IsNull()) {
        dtpData->setDateTime(kNullDateTime);
    } else {
        try {
            dtpData->setDateTime(ToQDateTime(f->AsDateTime()));
        } catch (const std::exception&) {
            dtpData->setDateTime(kNullDateTime);
        }
    }
    dtpData->setReadOnly(!DataLink || DataLink->ReadOnly);
    Showing = false;
}

void TDateDBViewForm::SetDataLink(TFieldDataLink* link) {
    TDBViewForm::SetDataLink(link);
    ShowField();
}

void TDateDBViewForm::ReleaseDataLink() {
    Showing = true;
    dtpData->setDateTime(kNullDateTime);
    Showing = false;
}

void TDateDBViewForm::SaveToFile() {
    if (!DataLink) return;
    std::string file = ChooseSaveFile();
    if (file.empty()) return;
    // Saves the field's stored text rather than the picker's display.
    WriteFileBytes(file, FieldFileText(DataLink->Text()));
    ShowMessage("File " + file + " saved.");
}

void TDateDBViewForm::LoadFromFile() {
    if (!DataLink) return;
    std::string file = ChooseOpenFile();
    if (file.empty()) return;
    DataLink->Edit();
    // Surrounding whitespace and line breaks from the file are trimmed before the text is written.
    DataLink->SetText(Trim(FileFieldText(file)));
    ShowField();
}

// ---- selectors --------------------------------------------------------------------------------

void TDBViewFormSelector::ApplyPendingChanges() {
    TDBViewForm* view = GetViewForm();
    // Only the current page's edits are applied, and only when that page reports a change.
    if (view && view->IsModified()) view->ApplyChanges();
}

void TDBViewFormSelector::AddViewForm(int imageIndex, const TViewCreator& creator) {
    (void)imageIndex;  // the pages carry no pictures here
    auto* page = new QWidget(Container);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab is added before the creator runs, so every tab index matches its entry in Views. If
    // creation fails, the tab is hidden and a null entry keeps the indices aligned; GetViewForm
    // then returns null for that tab.
    const int index = Container->addTab(page, QString());
    try {
        TDBViewForm* view = creator(page);
        layout->addWidget(view);
        view->show();
        Container->setTabText(index, view->windowTitle());
        Views.emplace_back(view->windowTitle().toStdString(), view);
    } catch (const std::exception&) {
        Container->setTabVisible(index, false);
        Views.emplace_back(std::string(), nullptr);
    }
}

TDBViewForm* TDBViewFormSelector::GetViewForm() const {
    if (!Container) return nullptr;
    int i = Container->currentIndex();
    // An index of -1 (no tabs) or one past the end of Views gives null.
    if (i < 0 || static_cast<size_t>(i) >= Views.size()) return nullptr;
    return Views[static_cast<size_t>(i)].second;
}

void TStringDBViewFormSelector::CreateViewForms() {
    // Each selector adds one page and selects it.
    AddViewForm(0, [](QWidget* page) { return new TMemoDBViewForm(page); });
    Container->setCurrentIndex(0);
}

void TDateDBViewFormSelector::CreateViewForms() {
    AddViewForm(0, [](QWidget* page) { return new TDateDBViewForm(page); });
    Container->setCurrentIndex(0);
}

}  // namespace quorlix
