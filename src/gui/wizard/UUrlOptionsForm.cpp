/*
 * Builds a modal dialog with one Proxy tab, where a check box enables the host, port, user name
 * and password edits. ShowOptions copies the pointed-at settings into the controls, syncs which
 * edits are enabled and runs the dialog. OKButtonClick writes back and accepts, while Cancel and
 * Close both reject without writing anything.
 */
#include "gui/wizard/UUrlOptionsForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/shell/UShellLinks.h"
#include "gui/wizard/UWizardDlg.h"
#include "platform/ui/UFormUtil.h"
#include "transfer/file/UHttpProxySettings.h"

namespace quorlix {

namespace {

// Each edit starts disabled, with its caption tied to it as buddy. UseProxyChange is what enables
// them.
QLineEdit* AddEdit(QFormLayout* form, QWidget* parent, const char* name, const char* label,
                   const char* text) {
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setObjectName(name);
    edit->setEnabled(false);
    edit->setMinimumWidth(220);
    auto* caption = new QLabel(QString::fromUtf8(label), parent);
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    return edit;
}

}  // namespace

TUrlOptionsForm::TUrlOptionsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("UrlOptionsForm");
    setWindowTitle("Url Options");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("pgcOptions");
    auto* proxyTab = new QWidget(tabs);
    proxyTab->setObjectName("tshProxy");
    auto* tabLayout = new QVBoxLayout(proxyTab);
    chkUseProxy = new QCheckBox("Use a proxy server", proxyTab);
    chkUseProxy->setObjectName("chkUseProxy");
    tabLayout->addWidget(chkUseProxy);
    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // These defaults show only until ShowOptions loads the stored values.
    edtProxyHost = AddEdit(form, proxyTab, "edtProxyHost", "Host Address", "127.0.0.1");
    edtProxyPort = AddEdit(form, proxyTab, "edtProxyPort", "Port", "8080");
    edtProxyUser = AddEdit(form, proxyTab, "edtProxyUser", "Username", "");
    edtProxyPass = AddEdit(form, proxyTab, "edtProxyPass", "Password", "");
    edtProxyPass->setEchoMode(QLineEdit::Password);
    edtProxyPass->setStyleSheet("lineedit-password-character: 42;");  // "*"
    tabLayout->addLayout(form);
    tabLayout->addStretch(1);
    tabs->addTab(proxyTab, "Proxy");
    layout->addWidget(tabs, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    // No button is auto-default, so only OK, made default below, answers Enter.
    auto addButton = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OKButton = addButton("OKButton", "OK");
    OKButton->setDefault(true);
    CancelButton = addButton("CancelButton", "Cancel");
    CloseButton = addButton("CloseButton", "Close");
    HelpButton = addButton("HelpButton", "Help");
    layout->addLayout(buttons);

    connect(chkUseProxy, &QCheckBox::toggled, this, [this] { UseProxyChange(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { Guarded([this] { OKButtonClick(); }); });
    // Cancel and Close both leave the settings as they were.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this,
            [] { Guarded([] { OpenUrl(GetWizardHelpUrl("help/url-options.html")); }); });
}

bool TUrlOptionsForm::ShowOptions() {
    // With no settings to edit, the dialog is not shown and counts as not accepted.
    if (!ProxySettings) return false;
    chkUseProxy->setChecked(ProxySettings->UseHttpProxy);
    // setChecked emits toggled only when the state changes, so the enabled state of the edits is
    // synced here explicitly.
    UseProxyChange();
    edtProxyHost->setText(QString::fromStdString(ProxySettings->HttpProxyHost));
    edtProxyPort->setText(QString::fromStdString(ProxySettings->HttpProxyPort));
    edtProxyUser->setText(QString::fromStdString(ProxySettings->HttpProxyUsername));
    edtProxyPass->setText(QString::fromStdString(ProxySettings->HttpProxyPassword));
    return exec() == QDialog::Accepted;
}

void TUrlOptionsForm::UseProxyChange() {
    const bool on = chkUseProxy->isChecked();
    // The edits follow the check box; a disabled edit keeps its text.
    for (QLineEdit* e : {edtProxyHost, edtProxyPort, edtProxyUser, edtProxyPass}) e->setEnabled(on);
}

void TUrlOptionsForm::OKButtonClick() {
    // Without ProxySettings, OK still closes the dialog as accepted.
    if (ProxySettings) {
        ProxySettings->UseHttpProxy = chkUseProxy->isChecked();
        // With the proxy off, only the flag is written and the edits are not read at all.
        if (ProxySettings->UseHttpProxy) {
            ProxySettings->HttpProxyHost = edtProxyHost->text().toStdString();
            ProxySettings->HttpProxyPort = edtProxyPort->text().toStdString();
            ProxySettings->HttpProxyUsername = edtProxyUser->text().toStdString();
            ProxySettings->HttpProxyPassword = edtProxyPass->text().toStdString();
        }
    }
    accept();
}

}  // namespace quorlix
