/*
 * PostgreSQL logon form on TServerLogonForm. The database combo starts with a "master" item and
 * the text "postgres". The server is set to "localhost" when there are no recent logons. The
 * drop-down's names come from the PostgreSQL dictionary over the current connection.
 */
#include "gui/logon/UPostgresLogonForm.h"

#include "db/catalog/UPostgresDBDictionary.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

namespace {
constexpr TServerFormDesign kDesign{
    "PostgresLogonForm", "PostgreSQL", "Server", "127.0.0.1", "edtPort", "5432",
    "postgres",          true,         true,     false};
}

TPostgresLogonForm::TPostgresLogonForm(QWidget* parent) : TServerLogonForm(kDesign, parent) {
    cbbDatabase->addItem("master");
    cbbDatabase->setEditText("postgres");
}

void TPostgresLogonForm::InitControls() {
    InitRecentDatabases();
    // Only on a first use, so a recent logon's server is not overwritten.
    if (cbbRecentDatabases->count() == 0) edServer->setText("localhost");
}

std::unique_ptr<TStringList> TPostgresLogonForm::ListDatabaseNames() {
    TPostgresDBDictionary dictionary;
    dictionary.SetConnection(Connection());
    return dictionary.GetDatabaseNames();
}

}  // namespace quorlix
