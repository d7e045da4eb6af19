/*
 * Logon dialog with two tabs. The source tab embeds the MongoDB logon form borrowed from
 * gMongoObjectFactory's logon. The target tab pairs a type combo and a panel driven by
 * TSwitchableDBLogonUI, whose type changes reach the destination proxy factory through the
 * notifier. Both sides write their errors into memError. "Ok" accepts only when both logons are
 * connected, and Execute checks them again after the modal loop. The destructor hands the borrowed
 * forms back. TLogonDialog builds one dialog per command and, for a target preset, restores the
 * former target type when the user ends without connecting.
 */
#include "gui/logon/UQuorlixLogonForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/UAppConfig.h"
#include "app/UProductInfo.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMongoLogon.h"
#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonWindows.h"
#include "gui/logon/UMongoLogonForm.h"
#include "gui/logon/USwitchableDBLogonUI.h"
#include "gui/shell/UShellLinks.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/session/UConvertDBTypeChangeNotifier.h"

namespace quorlix {

TQuorlixLogonForm::TQuorlixLogonForm(QWidget* parent) : QDialog(parent) {
    setObjectName("QuorlixLogonForm");
    auto* main = new QVBoxLayout(this);
    pgcDB = new QTabWidget(this);
    pgcDB->setObjectName("pgcDB");
    tsSource = new QWidget(pgcDB);
    tsSource->setObjectName("tsSource");
    // The layout is only created here; FormCreate reaches it through tsSource->layout().
    new QVBoxLayout(tsSource);
    tsDest = new QWidget(pgcDB);
    tsDest->setObjectName("tsDest");
    auto* dest = new QVBoxLayout(tsDest);
    // The embedded form brings its own margins: the type row takes the same ones, so that its
    // label lines up with the form's.
    dest->setContentsMargins(0, 0, 0, 0);
    // The column's own spacing is kept for the type row, while the form panel sits flush below it.
    const int spacing = dest->spacing();
    dest->setSpacing(0);
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(spacing);
    // The bottom margin is 0 because the embedded form brings its own top margin.
    typeRow->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                                style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
    lblDBType = new QLabel("Database Type", tsDest);
    lblDBType->setObjectName("lblDBType");
    cbbDBType = new TPickComboBox(tsDest);
    cbbDBType->setObjectName("cbbDBType");
    typeRow->addWidget(lblDBType);
    typeRow->addWidget(cbbDBType, 1);
    dest->addLayout(typeRow);
    pnlDBLogon = new QWidget(tsDest);
    pnlDBLogon->setObjectName("pnlDBLogon");
    dest->addWidget(pnlDBLogon, 1);
    pgcDB->addTab(tsSource, "");
    pgcDB->addTab(tsDest, "");
    main->addWidget(pgcDB, 1);
    memError = new TMemo(this);
    memError->setObjectName("memError");
    memError->SetReadOnly(true);
    memError->setStyleSheet("color: red;");
    // A tab stop is four spaces wide.
    memError->setTabStopDistance(memError->fontMetrics().horizontalAdvance(' ') * 4);
    // Capped at five text lines plus 12 pixels, so a long error scrolls instead of growing the
    // fixed-size dialog.
    memError->setMaximumHeight(memError->fontMetrics().lineSpacing() * 5 + 12);
    main->addWidget(memError);
    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton("Help", this);
    btnHelp->setObjectName("btnHelp");
    btConnect = new QPushButton("Ok", this);
    btConnect->setObjectName("btConnect");
    btConnect->setDefault(true);
    btCancel = new QPushButton("Cancel", this);
    btCancel->setObjectName("btCancel");
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btConnect);
    buttons->addWidget(btCancel);
    main->addLayout(buttons);
    // A fixed border: the dialog takes the size its pages and the error text need.
    main->setSizeConstraint(QLayout::SetFixedSize);
    connect(btConnect, &QPushButton::clicked, this, [this] { Guarded([this] { btConnectClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, [this] { Guarded([this] { btCancelClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { Guarded([this] { btnHelpClick(); }); });
    // Runs last because it needs the pages, the panel and memError built above.
    FormCreate();
}

void TQuorlixLogonForm::FormCreate() {
    // The MongoDB page.
    TMongoLogon& logon = gMongoObjectFactory->GetMongoLogon();
    // The form belongs to the logon and is only re-parented into the tab. Qt::Widget makes it an
    // embedded child instead of a window of its own.
    MongoForm = &logon.GetLogonForm();
    MongoForm->setParent(tsSource);
    MongoForm->setWindowFlags(Qt::Widget);
    tsSource->layout()->setContentsMargins(0, 0, 0, 0);
    tsSource->layout()->addWidget(MongoForm);
    MongoForm->SetConnection(&logon.GetConnection());
    MongoForm->SetFormUseMode(TFormUseMode::fumMultiLogon);
    TMemo* memo = memError;
    // The captures hold only the memo pointer; the Mongo and target forms write to the same memo.
    MongoForm->OnConnectError = [memo](const std::string& text) {
        TSwitchableDBLogonUI::WriteError(memo, text);
    };
    // Each Mongo connect attempt first clears the previous error.
    MongoForm->BeforeConnect = [memo] { TSwitchableDBLogonUI::ClearError(memo); };
    MongoForm->show();

    // The target page.
    SwitchableUI = std::make_unique<TSwitchableDBLogonUI>();
    SwitchableUI->TypeCombo = cbbDBType;
    SwitchableUI->FormPanel = pnlDBLogon;
    SwitchableUI->HideConnectControls = false;
    SwitchableUI->Prefix = "Dest";
    SwitchableUI->ErrorMemo = memError;
    SwitchableUI->HideODBC = true;
    SwitchableUI->Init();
    Notifier = std::make_unique<TConvertDBTypeChangeNotifier>();
    // The notifier and the switchable UI share the same destination proxy factory.
    Notifier->ProxyFactory = TDBGlobalStore::DestDBObjectFactory;
    Notifier->ConvertObjectFactory = gDBConvertObjectFactory;
    SwitchableUI->SetDBObjectFactory(TDBGlobalStore::DestDBObjectFactory);
    SwitchableUI->SetDBTypeChangeNotifier(Notifier.get());

    pgcDB->setTabText(0, "Mongo (Source)");
    pgcDB->setTabText(1, "DB (Target)");
    setWindowTitle("Quorlix Logon");
    // Hidden at start.
    memError->hide();
}

TQuorlixLogonForm::~TQuorlixLogonForm() {
    // The forms belong to their logons: they leave before the pages that hold them.
    if (SwitchableUI) SwitchableUI->Done();
    // Un-parenting keeps Qt from deleting the Mongo form along with tsSource, the page it sits on.
    if (MongoForm) {
        MongoForm->hide();
        MongoForm->setParent(nullptr);
    }
}

void TQuorlixLogonForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TQuorlixLogonForm::FormShow() {
    if (MongoForm) MongoForm->ShowConnectStatus();
    // No null check is needed: FormCreate, run from the constructor, always creates SwitchableUI.
    SwitchableUI->ShowConnectStatus();
}

void TQuorlixLogonForm::btConnectClick() {
    // The source is checked first; the first side that is not connected is brought to the front.
    if (!gMongoObjectFactory->GetMongoLogon().IsConnected()) {
        pgcDB->setCurrentIndex(0);
        ShowMessage("Please log on to MongoDB", this);
    } else if (!TDBGlobalStore::DestDBObjectFactory->GetDBLogon()->IsConnected()) {
        pgcDB->setCurrentIndex(1);
        ShowMessage("Please log on to target database", this);
    } else {
        // Settings are kept only when both sides are connected.
        if (MongoForm) MongoForm->KeepShownSettings();
        if (TDBLogonForm* form = SwitchableUI->CurrentForm()) form->KeepShownSettings();
        accept();
    }
}

void TQuorlixLogonForm::btCancelClick() { reject(); }

std::string TQuorlixLogonForm::HelpUrl() const {
    std::string name = "mongodb";
    // The source page always gives "mongodb"; example: "/database/mongodb_logon.html".
    if (pgcDB->currentWidget() == tsDest)
        name = LogonHelpPage(TDBGlobalStore::DestDBObjectFactory->GetDBType());
    return GetWebPageUrl("/database/" + name + "_logon.html");
}

void TQuorlixLogonForm::btnHelpClick() { OpenUrl(HelpUrl()); }

bool TQuorlixLogonForm::Execute() {
    exec();
    // The result comes from the live logons, not from exec's return, so Cancel after both sides
    // connected still returns true.
    const bool result = gMongoObjectFactory->GetMongoLogon().IsConnected() &&
                        TDBGlobalStore::DestDBObjectFactory->GetDBLogon()->IsConnected();
    // The target type is remembered only on success.
    if (result) WriteAppConfig("DestLastDBType", cbbDBType->Text());
    return result;
}

void TQuorlixLogonForm::PresetTarget(const std::string& fileName, const std::string& section) {
    const std::string type = ReadIniString(fileName, section, "DBType", "");
    const int index = cbbDBType->findText(QString::fromStdString(LogonTypeItem(type)));
    // Nothing changes when the section has no DBType or the combo has no item for it.
    if (type.empty() || index < 0) return;
    pgcDB->setCurrentWidget(tsDest);
    cbbDBType->SetItemIndex(index);
    // The switch follows the new index, so CurrentForm below is the chosen kind's form.
    SwitchableUI->SwitchLogonForm();
    TDBLogonForm* form = SwitchableUI->CurrentForm();
    // A connected target keeps its shown logon; only an unconnected form loads the section.
    if (form && !TDBGlobalStore::DestDBObjectFactory->GetDBLogon()->IsConnected())
        form->ShowLogonOf(fileName, section);
}

bool TLogonDialog::Execute() {
    // The dialog lives on the stack; its destructor returns the forms when this returns.
    TQuorlixLogonForm dialog(Owner);
    return dialog.Execute();
}

bool TLogonDialog::ExecuteForTarget(const std::string& fileName, const std::string& section) {
    TMultipleProxyDBObjectFactory* proxy = TDBGlobalStore::DestDBObjectFactory;
    const std::string before = proxy->GetDBType();
    bool connected = false;
    {
        TQuorlixLogonForm dialog(Owner);
        dialog.PresetTarget(fileName, section);
        connected = dialog.Execute();
    }
    // A cancelled switch leaves the target as it was, also when the dialog showed another kind.
    if (!connected && proxy->GetDBType() != before) {
        TConvertDBTypeChangeNotifier restore;
        restore.ProxyFactory = proxy;
        restore.ConvertObjectFactory = gDBConvertObjectFactory;
        restore.DBTypeChanged(before);
    }
    return connected;
}

}  // namespace quorlix
