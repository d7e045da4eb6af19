/*
 * Routes every message box through ShowMessageBox, which hands the request to the test hook when
 * one is set and otherwise builds a modal QMessageBox from the request's kind, buttons, caption
 * and text. The hook lives in a function-local static that SetMessageHook writes and
 * ShowMessageBox reads. ShowMessage, ShowErrorBox, ConfirmOkCancel and AskYesNo only fill in a
 * request and pass it on.
 */
#include "platform/ui/UMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace quorlix {

namespace {
// Built on first call, so setting or reading the hook does not depend on the order in which
// statics are initialized.
TMessageHook& Hook() {
    static TMessageHook hook;
    return hook;
}
}  // namespace

void SetMessageHook(TMessageHook hook) { Hook() = std::move(hook); }

bool ShowMessageBox(const TMessageRequest& request, QWidget* parent) {
    // With a hook set, the hook's answer is the result and no box is shown.
    if (Hook()) return Hook()(request);
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.Kind) {
        case TMsgKind::Information: icon = QMessageBox::Information; break;
        case TMsgKind::Warning: icon = QMessageBox::Warning; break;
        case TMsgKind::Error: icon = QMessageBox::Critical; break;
        case TMsgKind::Confirmation: icon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The button whose press returns true: Ok for Ok and OkCancel, Yes for YesNo; Cancel and No
    // never equal it, so they return false.
    QMessageBox::StandardButton yes = QMessageBox::Ok;
    if (request.Buttons == TMsgButtons::OkCancel) buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if (request.Buttons == TMsgButtons::YesNo) {
        buttons = QMessageBox::Yes | QMessageBox::No;
        yes = QMessageBox::Yes;
    }
    QString caption = request.Caption.empty() ? QApplication::applicationDisplayName()
                                              : QString::fromStdString(request.Caption);
    QMessageBox box(icon, caption, QString::fromStdString(request.Text), buttons,
                    parent ? parent : QApplication::activeWindow());
    // A fixed object name by which the box can be found among the application's widgets.
    box.setObjectName("MessageBox");
    return box.exec() == yes;
}

void ShowMessage(const std::string& text, QWidget* parent) {
    ShowMessageBox({TMsgKind::Information, "", text, TMsgButtons::Ok}, parent);
}

void ShowErrorBox(const std::string& caption, const std::string& text, QWidget* parent) {
    ShowMessageBox({TMsgKind::Error, caption, text, TMsgButtons::Ok}, parent);
}

bool ConfirmOkCancel(const std::string& text, const std::string& caption, QWidget* parent) {
    return ShowMessageBox({TMsgKind::Confirmation, caption, text, TMsgButtons::OkCancel}, parent);
}

bool AskYesNo(const std::string& text, const std::string& caption, QWidget* parent) {
    return ShowMessageBox({TMsgKind::Confirmation, caption, text, TMsgButtons::YesNo}, parent);
}

}  // namespace quorlix
