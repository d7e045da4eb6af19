#pragma once
// TSwitchableDBLogonUI: a database-type combo box that embeds the logon form of the chosen target
// type in a panel and tells the change to a TDBTypeChangeNotifier (which switches the destination
// object set). The object owns none of its controls, the notifier or the factory; the forms
// belong to their logons and are only placed in the panel.
#include <string>

class QWidget;

namespace quorlix {

class TDBLogonForm;
class TDBTypeChangeNotifier;
class TMultipleProxyDBObjectFactory;
class TMemo;
class TPickComboBox;

class TSwitchableDBLogonUI {
public:
    TMemo* ErrorMemo = nullptr;  // connect errors are written (and shown) here
    TPickComboBox* TypeCombo = nullptr;
    QWidget* FormPanel = nullptr;
    bool HideConnectControls = false;
    std::string Prefix;  // before "LastDBType" in the application settings
    bool HideODBC = false;
    TDBTypeChangeNotifier* Notifier = nullptr;
    TMultipleProxyDBObjectFactory* DBObjectFactory = nullptr;

    // The type items, the remembered type ("InterBase" and "MySQL" read as their items; anything
    // unknown selects the first item).
    void Init();
    void SetDBObjectFactory(TMultipleProxyDBObjectFactory* factory);
    void SetDBTypeChangeNotifier(TDBTypeChangeNotifier* notifier);
    // Takes the shown form out, tells the notifier the selected type and embeds that type's form.
    void SwitchLogonForm();
    void ShowConnectStatus();
    // Takes the embedded form out of the panel, so the panel's owner can go without it.
    void Done();
    // The type name of a combo item ("InterBase / FireBird" -> "InterBase").
    static std::string TypeOfItem(const std::string& item);
    TDBLogonForm* CurrentForm() const { return Form; }

    // The handlers an embedded form gets: the error goes into the memo, which is shown, and is
    // raised; before a connect the memo is cleared.
    static void WriteError(TMemo* memo, const std::string& text);
    static void ClearError(TMemo* memo);

private:
    TDBLogonForm* Form = nullptr;  // the embedded form (its logon's)
};

}  // namespace quorlix
