#pragma once
// TMysqlLogonForm: the logon form of MySQL and MariaDB, with the "SSH" and "SSL" pages. A logon
// without a database ends on the server's first user database.
#include "gui/logon/UServerLogonForm.h"

namespace quorlix {

class TMysqlLogonForm : public TServerLogonForm {
    Q_OBJECT
public:
    explicit TMysqlLogonForm(QWidget* parent = nullptr);
    // The first database that is none of information_schema, performance_schema and mysql; the
    // first of the list when there is none such; empty for an empty list.
    static std::string PickDefaultDatabase(const TStringList& names);

protected:
    void InitControls() override;
    // Tunnel and connect; without a database the connection moves to PickDefaultDatabase's.
    void DoConnect() override;
    std::unique_ptr<TStringList> ListDatabaseNames() override;
};

}  // namespace quorlix
