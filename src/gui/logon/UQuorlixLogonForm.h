#pragma once
// TQuorlixLogonForm: the logon dialog of the main window: the MongoDB source on one page, the
// target type and its logon form on the other; "Ok" closes it only when both sides are connected.
// One dialog serves one Execute; the logon forms it shows belong to their logons and are handed
// back to them (un-parented) when the dialog goes.
#include <QDialog>

#include <memory>
#include <string>

#include "gui/shell/UShellPlugins.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace quorlix {

class TConvertDBTypeChangeNotifier;
class TMemo;
class TMongoLogonForm;
class TPickComboBox;
class TSwitchableDBLogonUI;

class TQuorlixLogonForm : public QDialog {
    Q_OBJECT
public:
    explicit TQuorlixLogonForm(QWidget* parent = nullptr);
    ~TQuorlixLogonForm() override;

    QTabWidget* pgcDB;
    QWidget* tsSource;
    QWidget* tsDest;
    QLabel* lblDBType;
    TPickComboBox* cbbDBType;
    QWidget* pnlDBLogon;
    QPushButton* btConnect;
    QPushButton* btCancel;
    QPushButton* btnHelp;
    TMemo* memError;

    std::unique_ptr<TSwitchableDBLogonUI> SwitchableUI;
    std::unique_ptr<TConvertDBTypeChangeNotifier> Notifier;
    TMongoLogonForm* MongoForm = nullptr;  // gMongoObjectFactory's logon's

    // Modal; true when both sides are connected afterwards (the target type is then remembered
    // as "DestLastDBType").
    bool Execute();
    // Before Execute: the target page in front with the kind of the section's "DBType" chosen and,
    // unless that kind is connected already, its form showing the section's logon. A section
    // without a known kind changes nothing.
    void PresetTarget(const std::string& fileName, const std::string& section);
    void btConnectClick();
    void btCancelClick();
    void btnHelpClick();
    // The help page of the page in front.
    std::string HelpUrl() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
};

// The main window's logon command: each Execute runs a new TQuorlixLogonForm over the owner.
class TLogonDialog : public ILogonDialog {
public:
    explicit TLogonDialog(QWidget* owner) : Owner(owner) {}
    bool Execute() override;
    bool ExecuteForTarget(const std::string& fileName, const std::string& section) override;

private:
    QWidget* Owner;  // not owned
};

}  // namespace quorlix
