#pragma once
// TPostgresLogonForm: the logon form of PostgreSQL, with the "SSH" and "SSL" pages.
#include "gui/logon/UServerLogonForm.h"

namespace quorlix {

class TPostgresLogonForm : public TServerLogonForm {
    Q_OBJECT
public:
    explicit TPostgresLogonForm(QWidget* parent = nullptr);

protected:
    void InitControls() override;
    std::unique_ptr<TStringList> ListDatabaseNames() override;
};

}  // namespace quorlix
