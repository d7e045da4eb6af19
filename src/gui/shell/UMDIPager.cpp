/*
 * Hosts child forms as tabs of a shared QTabWidget. AddForm wraps each form in a page widget with
 * a zero-margin layout, so Form(index) reads the form back as that layout's first item. A
 * right-click on the tab bar opens a pop-up whose Close and Rename items act on ClickedIndex, the
 * tab that TabContextMenu picked. Busy state is an integer dynamic property on widgets: TPageBusy
 * raises and lowers it, IsPageBusy reads it, and every close path checks it first. Changes go
 * through Fire to OnChange, which TMDIFormManager forwards to its own OnChange.
 */
#include "gui/shell/UMDIPager.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ULog.h"
#include "app/UProductInfo.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"

namespace quorlix {

namespace {

// The property counts nested TPageBusy guards on one widget. A page is busy while it or any of its
// descendants has a count above zero.
const char* const kBusyProperty = "qxPageBusy";
// Stored on the page control so that TabContextMenu can tell which pager owns the pop-up; the
// pager constructed last wins.
const char* const kPagerProperty = "qxTabPager";

// Tab texts show "&" as it is, not as a mnemonic.
QString TabText(const std::string& caption) { return QString::fromStdString(caption).replace("&", "&&"); }
// Undoes TabText: the tab text "A && B" reads back as "A & B", so Caption and the rename dialog
// show the caption as the user typed it.
std::string CaptionOf(const QString& tabText) { return QString(tabText).replace("&&", "&").toStdString(); }

const char* const kBusyText = "This page is still busy. Close it when its work has ended.";

}  // namespace

// ---- rename dialog --------------------------------------------------------------------------

TTabRenameDlg::TTabRenameDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TabRenameDlg");
    setWindowTitle("Rename Tab Name");
    auto* grid = new QGridLayout(this);
    auto* lblCurrent = new QLabel("Current Tab name: ", this);
    lblCurrent->setObjectName("lblCurrent");
    lblCurrentName = new QLabel(this);
    lblCurrentName->setObjectName("lblCurrentName");
    lblCurrentName->setTextFormat(Qt::PlainText);
    auto* lblNew = new QLabel("New Tab name: ", this);
    lblNew->setObjectName("lblNew");
    edtNewName = new QLineEdit(this);
    edtNewName->setObjectName("edtNewName");
    edtNewName->setMinimumWidth(280);
    grid->addWidget(lblCurrent, 0, 0);
    grid->addWidget(lblCurrentName, 0, 1);
    grid->addWidget(lblNew, 1, 0);
    grid->addWidget(edtNewName, 1, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    grid->addWidget(buttons, 2, 0, 1, 2);
    // Accepted is set together with accept() so that RenameClicked can read the outcome from a
    // field after exec() returns. RenameClicked resets it to false before each exec, so closing
    // the dialog any other way counts as a cancel.
    connect(ok, &QPushButton::clicked, this, [this] {
        Accepted = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        Accepted = false;
        reject();
    });
}

// ---- pager ----------------------------------------------------------------------------------

TMDIPager::TMDIPager(QObject* owner, QTabWidget* pageControl) : QObject(owner), PageControl(pageControl) {
    QTabBar* bar = PageControl->tabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each right-click on the tab bar arrives as customContextMenuRequested instead of opening a
    // default menu. Like every handler of this pager, it runs inside Guarded.
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Guarded([&] { TabContextMenu(pos); }); });
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int) { Guarded([this] { Fire(PageControl); }); });

    auto* ownerWidget = qobject_cast<QWidget*>(owner);
    // The menu is parented to the owner when the owner is a widget, else to the page control, so
    // Qt frees it with that parent. TMDIFormManager passes a null owner, so its pager's menu hangs
    // from the page control.
    PopupMenu = new QMenu(ownerWidget ? ownerWidget : PageControl);
    PopupMenu->setObjectName("pmTabs");
    CloseItem = PopupMenu->addAction("Close");
    CloseItem->setObjectName("mniCloseTab");
    RenameItem = PopupMenu->addAction("Rename");
    RenameItem->setObjectName("mniRenameTab");
    connect(CloseItem, &QAction::triggered, this, [this] { Guarded([this] { CloseClicked(); }); });
    connect(RenameItem, &QAction::triggered, this, [this] { Guarded([this] { RenameClicked(); }); });
    // The dialog is parented to the page control's top-level window, built once, and reused for
    // every rename.
    RenameDlg = new TTabRenameDlg(PageControl->window());
    // Several managers share one page control; the tab pop-up is the last pager's, as a page
    // control has one pop-up menu.
    PageControl->setProperty(kPagerProperty, QVariant::fromValue<QObject*>(this));
}

TMDIPager::~TMDIPager() = default;

void TMDIPager::Fire(QObject* sender) {
    if (OnChange) OnChange(sender);
}

QWidget* TMDIPager::AddForm(const TFormCreator& creator, const std::string& caption) {
    auto* page = new QWidget;
    page->setObjectName("tsChildPage");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab is added before the form is made, because creator receives the page as the form's
    // parent. Its index is kept here for setCurrentIndex below.
    const int index = PageControl->addTab(page, TabText(Trim(caption)));
    QWidget* form = nullptr;
    try {
        form = creator(page);
        // A creator that returns nullptr takes the same cleanup path as one that throws.
        if (!form) throw Exception("no form was made");
        // Reparenting also covers a creator that did not use the parent it was given.
        form->setParent(page);
        layout->addWidget(form);
        PageControl->setCurrentIndex(index);
        form->show();
        Fire(form);
        return form;
    } catch (const std::exception& e) {
        // No empty tab stays behind a form that could not be made.
        TLog::Global().Error("Form create error: " + std::string(e.what()));
        // indexOf finds the page wherever it now stands, and a page that is already gone (-1) is
        // skipped.
        int at = PageControl->indexOf(page);
        if (at >= 0) PageControl->removeTab(at);
        page->deleteLater();
        ShowErrorBox("System Error", "Form create error, please send mail to " + GetSupportEmail() + "!");
        return nullptr;
    }
}

void TMDIPager::SetActivePage(int index) { PageControl->setCurrentIndex(index); }

int TMDIPager::PageCount() const { return PageControl->count(); }

// Relies on the page layout that AddForm builds: a tab without a layout, or with an empty one,
// gives nullptr.
QWidget* TMDIPager::Form(int index) const {
    QWidget* page = PageControl->widget(index);
    if (!page || !page->layout() || page->layout()->count() == 0) return nullptr;
    return page->layout()->itemAt(0)->widget();
}

std::string TMDIPager::Caption(int index) const { return CaptionOf(PageControl->tabText(index)); }

// Checks the page itself and then every descendant that findChildren finds recursively, so a guard
// on any nested widget marks the whole page busy. A null page is never busy.
bool TMDIPager::IsPageBusy(const QWidget* page) {
    if (!page) return false;
    if (page->property(kBusyProperty).toInt() > 0) return true;
    for (const QWidget* w : page->findChildren<QWidget*>())
        if (w->property(kBusyProperty).toInt() > 0) return true;
    return false;
}

bool TMDIPager::AnyPageBusy() const {
    // Looks at every tab of the page control, including pages that other pagers sharing the
    // control have added.
    for (int i = 0; i < PageControl->count(); ++i)
        if (IsPageBusy(PageControl->widget(i))) return true;
    return false;
}

void TMDIPager::FreeTab(int index) {
    // The widget is taken before removeTab, which only detaches it. hide keeps it off screen until
    // deleteLater frees it in the event loop.
    QWidget* page = PageControl->widget(index);
    PageControl->removeTab(index);
    if (page) {
        page->hide();
        page->deleteLater();
    }
}

bool TMDIPager::CloseAll() {
    // All pages are checked before any is freed, so a refused close leaves every tab open.
    if (AnyPageBusy()) {
        ShowMessage(kBusyText);
        return false;
    }
    // Going from the last index down keeps the remaining indices valid as each removal shifts
    // later tabs left. With 3 tabs, the order is 2, 1, 0.
    for (int i = PageControl->count() - 1; i >= 0; --i) FreeTab(i);
    return true;
}

void TMDIPager::TabContextMenu(const QPoint& pos) {
    // Only the pager recorded on the page control answers, so several pagers sharing it show one
    // menu, not one each.
    if (PageControl->property(kPagerProperty).value<QObject*>() != this) return;
    // tabAt gives -1 when the click misses every tab. The menu still opens, but Close and Rename
    // then do nothing, since both check ClickedIndex.
    ClickedIndex = PageControl->tabBar()->tabAt(pos);
    if (ClickedIndex >= 0) PageControl->setCurrentIndex(ClickedIndex);
    PopupMenu->popup(PageControl->tabBar()->mapToGlobal(pos));
}

void TMDIPager::CloseClicked() {
    // The bounds check covers a tab that went away between the right-click and the menu choice.
    if (ClickedIndex < 0 || ClickedIndex >= PageControl->count()) return;
    if (IsPageBusy(PageControl->widget(ClickedIndex))) {
        ShowMessage(kBusyText);
        return;
    }
    FreeTab(ClickedIndex);
    // The reset stops a later menu use from acting on a shifted index. Fire(nullptr) tells
    // listeners that a page was closed.
    ClickedIndex = -1;
    Fire(nullptr);
}

void TMDIPager::RenameClicked() {
    if (ClickedIndex < 0 || ClickedIndex >= PageControl->count()) return;
    // ClickedIndex is copied before the modal exec(), whose event loop can run other handlers in
    // the meantime.
    const int index = ClickedIndex;
    QString current = QString::fromStdString(Caption(index));
    RenameDlg->lblCurrentName->setText(current);
    RenameDlg->edtNewName->setText(current);
    RenameDlg->Accepted = false;
    RenameDlg->exec();
    QString text = RenameDlg->edtNewName->text();
    // Blank or whitespace-only names are ignored and the tab keeps its text. The new name is set
    // untrimmed. index is checked again because tabs may have closed while the dialog was open.
    if (RenameDlg->Accepted && !text.trimmed().isEmpty() && index < PageControl->count())
        PageControl->setTabText(index, TabText(text.toStdString()));
}

// ---- busy guard -----------------------------------------------------------------------------

TPageBusy::TPageBusy(QWidget* widget) : Widget(widget) {
    // Increments rather than sets, so guards on one widget stack: two guards give 2, and the page
    // stays busy until both are gone. A null widget makes the guard do nothing.
    if (Widget) Widget->setProperty(kBusyProperty, Widget->property(kBusyProperty).toInt() + 1);
}

TPageBusy::~TPageBusy() {
    // Each destructor undoes exactly one increment of its own constructor.
    if (Widget) Widget->setProperty(kBusyProperty, Widget->property(kBusyProperty).toInt() - 1);
}

// ---- managers -------------------------------------------------------------------------------

TMDIFormManager::TMDIFormManager(QObject* owner, QTabWidget* pageControl)
    : Owner(owner), Pager(std::make_unique<TMDIPager>(nullptr, pageControl)) {
    // Forwarding through a lambda lets clients set the manager's OnChange at any time after
    // construction. The pager has no QObject parent; the unique_ptr owns it.
    Pager->OnChange = [this](QObject* sender) {
        if (OnChange) OnChange(sender);
    };
}

TMDIFormManager::~TMDIFormManager() = default;

void TMDIFormManager::ShowForm(int index) { Pager->SetActivePage(index); }

int TMDIFormManager::GetFormCount() { return Pager->PageCount(); }

// A false result means a busy page kept every tab open.
bool TMDIFormManager::CloseAllForms() { return Pager->CloseAll(); }

// ---- log viewer -----------------------------------------------------------------------------

TLogViewerForm::TLogViewerForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LogViewerForm");
    setWindowTitle("Log");
    auto* layout = new QVBoxLayout(this);
    memLog = new TMemo(this);
    memLog->setObjectName("memLog");
    memLog->SetReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops are four spaces of the fixed-width font, so tab-separated log columns line up.
    memLog->setTabStopDistance(memLog->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    layout->addWidget(memLog);
    resize(760, 520);
}

void ShowLogViewer(QWidget* owner) {
    TLogViewerForm form(owner);
    // The log is read once, when the window opens, with "\r\n" line ends turned into "\n". It does
    // not update while shown.
    form.memLog->SetText(ReplaceAll(TDebugHelper::GetLogText(), "\r\n", "\n"));
    form.exec();
}

}  // namespace quorlix
