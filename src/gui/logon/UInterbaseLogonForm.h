#pragma once
// TInterbaseLogonForm: the logon form of InterBase and Firebird: host, port, the database file
// and an optional client library. Its "SSH" and "SSL" pages are hidden, so it never opens a tunnel.
#include "gui/logon/UServerLogonForm.h"

namespace quorlix {

class TInterbaseLogonForm : public TServerLogonForm {
    Q_OBJECT
public:
    explicit TInterbaseLogonForm(QWidget* parent = nullptr);

protected:
    void InitControls() override;
    void LoadFromOption(TDBLogonOption& option) override;
    void SaveToOption(TDBLogonOption& option) override;
};

}  // namespace quorlix
