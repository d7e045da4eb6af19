/*
 * Fills the type combo, embeds the logon form of the chosen database type in the panel and wires
 * that form's error and before-connect handlers to the error memo. SwitchLogonForm runs at each
 * pick in the combo and once both the factory and the notifier are set; it tells the notifier
 * first, then asks the factory for the logon form of the new type. Done must take a form out
 * before its panel goes, since the forms belong to their logons.
 */
#include "gui/logon/USwitchableDBLogonUI.h"

#include <QApplication>
#include <QVBoxLayout>

#include "app/UAppConfig.h"
#include "db/UDBTypeChangeNotifier.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "gui/logon/UDBLogonForm.h"
#include "gui/logon/ULogonWindows.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

void TSwitchableDBLogonUI::Init() {
    const std::vector<std::string> items = LogonTypeItems(HideODBC);
    TypeCombo->SetItems(items);
    // Every item is visible without scrolling.
    TypeCombo->setMaxVisibleItems(static_cast<int>(items.size()));
    QObject::connect(TypeCombo, &QComboBox::activated, TypeCombo,
                     [this](int) { Guarded([this] { SwitchLogonForm(); }); });
    std::string last = ReadAppConfig(Prefix + "LastDBType");
    // A stored name that is no item, such as a bare type name, is mapped to its item text and
    // searched again.
    if (TypeCombo->findText(QString::fromStdString(last)) < 0) last = LogonTypeItem(last);
    int index = TypeCombo->findText(QString::fromStdString(last));
    // Nothing remembered: SQLite, which this system can always create and write (an Access file
    // can only be read here).
    if (index < 0) index = TypeCombo->findText(QString::fromStdString(LogonTypeItem("SQLite")));
    // If even SQLite is no item, the first item is chosen.
    TypeCombo->SetItemIndex(index >= 0 ? index : 0);
}

void TSwitchableDBLogonUI::SetDBObjectFactory(TMultipleProxyDBObjectFactory* factory) {
    DBObjectFactory = factory;
    // SwitchLogonForm uses both the factory and the notifier, so the form comes only once the
    // second of the two is set, in either order.
    if (DBObjectFactory && Notifier) SwitchLogonForm();
}

void TSwitchableDBLogonUI::SetDBTypeChangeNotifier(TDBTypeChangeNotifier* notifier) {
    Notifier = notifier;
    if (DBObjectFactory && Notifier) SwitchLogonForm();
}

std::string TSwitchableDBLogonUI::TypeOfItem(const std::string& item) {
    size_t slash = item.find('/');
    // "PostgreSQL" has no slash and comes back unchanged; "MySQL / MariaDB" gives "MySQL".
    return slash == std::string::npos ? item : Trim(item.substr(0, slash));
}

void TSwitchableDBLogonUI::WriteError(TMemo* memo, const std::string& text) {
    // An empty or blank message becomes "Connect failed."
    const std::string message = Trim(text).empty() ? std::string("Connect failed.") : text;
    if (memo) {
        memo->SetText(message);
        // The text is for the user: the memo comes into view with it.
        memo->show();
    }
    // The raise makes the form's connect fail with this message after the memo shows it.
    throw Exception(message);
}

void TSwitchableDBLogonUI::ClearError(TMemo* memo) {
    if (memo) {
        memo->clear();
        memo->hide();
    }
    // Lets the cleared, hidden memo redraw before the connect runs.
    QApplication::processEvents();
}

void TSwitchableDBLogonUI::Done() {
    if (!Form) return;
    Form->hide();
    // Without the panel as parent the form outlives the panel's deletion; its logon keeps it.
    Form->setParent(nullptr);
    Form = nullptr;
}

void TSwitchableDBLogonUI::SwitchLogonForm() {
    Done();
    // The error shown was of the form that goes.
    if (ErrorMemo) {
        ErrorMemo->clear();
        ErrorMemo->hide();
    }
    const std::string type = TypeOfItem(TypeCombo->Text());
    // The notifier switches the object set first, so the factory's logon below is the one of the
    // new type.
    Notifier->DBTypeChanged(type);
    auto* form = dynamic_cast<TDBLogonForm*>(DBObjectFactory->GetDBLogon()->GetLogonForm());
    if (!form) throw Exception("The logon form of " + type + " is not a window of this program.");
    form->setParent(FormPanel);
    // Makes the form a plain child widget of the panel rather than a window of its own.
    form->setWindowFlags(Qt::Widget);
    // The layout is created at the first switch and reused for each later form.
    if (!FormPanel->layout()) {
        auto* l = new QVBoxLayout(FormPanel);
        l->setContentsMargins(0, 0, 0, 0);
    }
    FormPanel->layout()->addWidget(form);
    form->SetFormUseMode(HideConnectControls ? TFormUseMode::fumSwitchLogon : TFormUseMode::fumMultiLogon);
    TMemo* memo = ErrorMemo;
    // The handlers capture the memo as it is now, not this object; a later change of ErrorMemo
    // reaches a form only at its next switch.
    form->OnConnectError = [memo](const std::string& text) { WriteError(memo, text); };
    form->BeforeConnect = [memo] { ClearError(memo); };
    form->ShowConnectStatus();
    form->show();
    Form = form;
}

void TSwitchableDBLogonUI::ShowConnectStatus() {
    if (Form) Form->ShowConnectStatus();
}

}  // namespace quorlix
