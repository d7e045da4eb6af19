#pragma once
// The logon windows' place in the program: one row per database kind with the maker of its logon
// form, its item in the logon dialog's type list and its help page, registered with the database
// layer (TDBObjectFactory's logon-form creator, TMongoLogon's form creator) and the logon dialog
// registered with the main window (TShellPlugins).
#include <memory>
#include <string>
#include <vector>

namespace quorlix {

class TDBLogonForm;

// The logon form of a target type name ("Azure SQL" gives the SQL Server form in its Azure mode);
// nullptr for MongoDB (its form is made by its logon) and for an unknown name. The form is bound
// (SetFormUseMode fumMultiLogon) and has no connection yet.
std::unique_ptr<TDBLogonForm> CreateLogonFormOfType(const std::string& dbType);

// The logon dialog's type list: the item of every target kind in the order of the kinds
// ("InterBase / FireBird", "MySQL / MariaDB", the type name for the others), ODBC left out when
// hideODBC.
std::vector<std::string> LogonTypeItems(bool hideODBC);
// The list's item of a type name ("MySQL" gives "MySQL / MariaDB"); the name itself for a name
// that is no kind listed there.
std::string LogonTypeItem(const std::string& typeName);
// The name of a type's logon help page ("mssql" for "SQL Server", "azure_sql" for "Azure SQL",
// the lower-cased type name for the other kinds and for a name that is no kind).
std::string LogonHelpPage(const std::string& typeName);

// Registers the creators; called once from RegisterWindows.
void RegisterLogonWindows();
// Frees the logon forms the logons hold (they are windows and must go while the window system
// still runs); their logons stay.
void ReleaseLogonWindows();

}  // namespace quorlix
