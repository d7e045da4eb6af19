/*
 * Keeps one row per database kind with the maker of its logon form, its item in the type list, an
 * ODBC-hiding flag and a help page name, and answers each lookup by turning a type name into a
 * kind with FindDBKind and indexing the table with KindIndex. CreateLogonFormOfType makes a form
 * from its row's maker and binds it to multi-logon use. RegisterLogonWindows installs that
 * function as the factory's logon-form creator, along with the MongoDB form creator and the dialog
 * maker. ReleaseLogonWindows walks each factory of the destination proxy and the MongoDB factory
 * to drop the forms their logons hold.
 */
#include "gui/logon/ULogonWindows.h"

#include "db/factory/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMongoLogon.h"
#include "gui/logon/UAccessLogonForm.h"
#include "gui/logon/UDB2LogonForm.h"
#include "gui/logon/UDBFLogonForm.h"
#include "gui/logon/UInterbaseLogonForm.h"
#include "gui/logon/UMongoLogonForm.h"
#include "gui/logon/UMsSqlLogonForm.h"
#include "gui/logon/UMysqlLogonForm.h"
#include "gui/logon/UODBCLogonForm.h"
#include "gui/logon/UOracleLogonForm.h"
#include "gui/logon/UPostgresLogonForm.h"
#include "gui/logon/UQuorlixLogonForm.h"
#include "gui/logon/URedshiftLogonForm.h"
#include "gui/logon/USqliteLogonForm.h"
#include "gui/shell/UShellPlugins.h"
#include "platform/dac/UDBKind.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

using TFormMaker = std::unique_ptr<TDBLogonForm> (*)();

// One instance per form class, so each row can hold a plain function pointer that
// default-constructs that form.
template <class TForm>
std::unique_ptr<TDBLogonForm> Make() {
    return std::make_unique<TForm>();
}

// Azure SQL has no form class of its own: it is the SQL Server form with IsAzure set before it is
// returned, which that form's InitControls reads.
std::unique_ptr<TDBLogonForm> MakeAzure() {
    auto form = std::make_unique<TMsSqlLogonForm>();
    form->IsAzure = true;
    return form;
}

struct TLogonFormKind {
    TDBKind Kind;
    TFormMaker MakeForm;  // nullptr: the kind's form is not made here
    // The kind's item in the logon dialog's type list; nullptr: not listed there.
    const char* Item;
    // Left out of the list when the dialog hides ODBC (TSwitchableDBLogonUI::HideODBC).
    bool HiddenWithODBC;
    // The name of the kind's logon help page ("<name>_logon.html").
    const char* HelpPage;
};

// LogonFormKind indexes this array by KindIndex instead of searching it, so each row must sit at
// its kind's index; a row out of place would hand out another kind's form, item and help page. The
// same order is the order of the dialog's type list.
constexpr TLogonFormKind kLogonFormKinds[] = {
    {TDBKind::dkAccess, &Make<TAccessLogonForm>, "Access", false, "access"},
    {TDBKind::dkDB2, &Make<TDB2LogonForm>, "DB2", false, "db2"},
    {TDBKind::dkDBF, &Make<TDBFLogonForm>, "DBF", false, "dbf"},
    {TDBKind::dkInterBase, &Make<TInterbaseLogonForm>, "InterBase / FireBird", false, "interbase"},
    {TDBKind::dkMySQL, &Make<TMysqlLogonForm>, "MySQL / MariaDB", false, "mysql"},
    {TDBKind::dkODBC, &Make<TODBCLogonForm>, "ODBC", true, "odbc"},
    {TDBKind::dkOracle, &Make<TOracleLogonForm>, "Oracle", false, "oracle"},
    {TDBKind::dkPostgreSQL, &Make<TPostgresLogonForm>, "PostgreSQL", false, "postgresql"},
    {TDBKind::dkRedshift, &Make<TRedshiftLogonForm>, "Redshift", false, "redshift"},
    {TDBKind::dkSQLServer, &Make<TMsSqlLogonForm>, "SQL Server", false, "mssql"},
    {TDBKind::dkAzureSQL, &MakeAzure, "Azure SQL", false, "azure_sql"},
    {TDBKind::dkSQLite, &Make<TSqliteLogonForm>, "SQLite", false, "sqlite"},
    // Made by TMongoLogon through its form creator; the source, on a page of its own.
    {TDBKind::dkMongoDB, nullptr, nullptr, false, "mongodb"},
};
// CoversEveryKind is evaluated at compile time, so a table it rejects fails the build.
static_assert(CoversEveryKind(kLogonFormKinds));

// Null for a name FindDBKind does not recognise; every recognised name gets its row.
const TLogonFormKind* LogonFormKind(const std::string& typeName) {
    const std::optional<TDBKind> kind = FindDBKind(typeName);
    return kind ? &kLogonFormKinds[KindIndex(*kind)] : nullptr;
}

}  // namespace

// Rows with a null Item are skipped, so MongoDB never appears: the list has 12 items, or 11 with
// hideODBC since only the ODBC row has HiddenWithODBC set.
std::vector<std::string> LogonTypeItems(bool hideODBC) {
    std::vector<std::string> items;
    for (const TLogonFormKind& row : kLogonFormKinds)
        if (row.Item && !(hideODBC && row.HiddenWithODBC)) items.emplace_back(row.Item);
    return items;
}

// Both an unknown name and a kind without an item (MongoDB) come back unchanged.
std::string LogonTypeItem(const std::string& typeName) {
    const TLogonFormKind* row = LogonFormKind(typeName);
    return row && row->Item ? row->Item : typeName;
}

// Every row has a help page, so only an unknown name falls back to lower case: "Foo" gives "foo",
// "Azure SQL" gives "azure_sql".
std::string LogonHelpPage(const std::string& typeName) {
    const TLogonFormKind* row = LogonFormKind(typeName);
    return row ? row->HelpPage : LowerCase(typeName);
}

// Null both for an unknown name and for a row without a maker; a made form has its use mode set
// before it is handed out.
std::unique_ptr<TDBLogonForm> CreateLogonFormOfType(const std::string& dbType) {
    const TLogonFormKind* row = LogonFormKind(dbType);
    TFormMaker make = row ? row->MakeForm : nullptr;
    if (!make) return nullptr;
    std::unique_ptr<TDBLogonForm> form = make();
    form->SetFormUseMode(TFormUseMode::fumMultiLogon);
    return form;
}

// CreateLogonFormOfType yields null for MongoDB, so its form comes only through
// TMongoLogon::FormCreator; each assignment replaces whatever creator was installed before.
void RegisterLogonWindows() {
    TDBObjectFactory::SetLogonFormCreator([](const std::string& dbType) -> std::unique_ptr<IDBLogonForm> {
        return CreateLogonFormOfType(dbType);
    });
    TMongoLogon::FormCreator = [](TMongoLogon& logon) { return TMongoLogonForm::Create(logon); };
    TShellPlugins::LogonDialog = [](QWidget* owner) -> std::unique_ptr<ILogonDialog> {
        return std::make_unique<TLogonDialog>(owner);
    };
}

// Each level is checked, so a missing proxy, factory or logon is skipped; only the forms are
// reset, the logons themselves stay.
void ReleaseLogonWindows() {
    if (TMultipleProxyDBObjectFactory* proxy = TDBGlobalStore::DestDBObjectFactory)
        for (const std::string& type : proxy->GetDBTypes())
            if (TDBObjectFactory* f = proxy->FindFactory(type))
                if (TDBLogon* logon = f->GetDBLogon()) logon->LogonForm.reset();
    if (gMongoObjectFactory) gMongoObjectFactory->GetMongoLogon().ReleaseLogonForm();
}

}  // namespace quorlix
