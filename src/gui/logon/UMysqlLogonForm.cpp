/*
 * MySQL and MariaDB logon form built on TServerLogonForm from one fixed design. When there are no
 * recent logons, InitControls fills in the defaults. After DoConnect connects without a database,
 * it lists the server's schemas through the MySQL dictionary and reconnects to the schema
 * PickDefaultDatabase chooses. It then copies the final database name into the database combo.
 */
#include "gui/logon/UMysqlLogonForm.h"

#include "db/catalog/UMysqlDBDictionary.h"
#include "gui/logon/ULogonFormParts.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
constexpr TServerFormDesign kDesign{
    "MysqlLogonForm", "MySQL / MariaDB", "Host", "localhost", "edPort", "3306", "", true, true, false};
}

TMysqlLogonForm::TMysqlLogonForm(QWidget* parent) : TServerLogonForm(kDesign, parent) {}

void TMysqlLogonForm::InitControls() {
    InitRecentDatabases();
    // Defaults go in only when the recent-logon list is empty.
    if (cbbRecentDatabases->count() == 0) SetDefaults("root", "localhost", "3306");
}

// Example: {"information_schema", "mysql", "shop"} gives "shop"; {"mysql", "sys"} gives "sys";
// {"information_schema", "mysql"} gives "information_schema".
std::string TMysqlLogonForm::PickDefaultDatabase(const TStringList& names) {
    for (size_t i = 0; i < names.Count(); ++i) {
        const std::string& n = names[i];
        if (!SameText(n, "information_schema") && !SameText(n, "performance_schema") && !SameText(n, "mysql"))
            return n;
    }
    return names.Count() > 0 ? names[0] : std::string();
}

std::unique_ptr<TStringList> TMysqlLogonForm::ListDatabaseNames() {
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(Connection());
    return dictionary.GetSchemas();
}

void TMysqlLogonForm::DoConnect() {
    TDBLogonForm::DoConnect();
    TUniConnection& c = *Connection();
    // A failed connect or a database the user named ends here, with no listing.
    if (!c.Connected() || !c.Database.empty()) return;
    // The listing uses the live connection, so it has to follow the connect above.
    std::unique_ptr<TStringList> names = ListDatabaseNames();
    const std::string name = PickDefaultDatabase(*names);
    // An empty name comes only from an empty list; the session then stays without a database.
    if (!name.empty()) {
        // The session's database changes by connecting again (the tunnel stays).
        c.Disconnect();
        c.Database = name;
        c.Connect();
    }
    // cbbDatabase is null when the design uses the plain database edit instead of the combo.
    if (cbbDatabase) cbbDatabase->SetText(c.Database);
}

}  // namespace quorlix
