#pragma once
// The logon windows' place in the program: one row per database kind with the maker of its logon
// form, registered with the database layer (TDBObjectFactory's logon-form creator, TMongoLogon's
// form creator) and the logon dialog registered with the main window (TShellPlugins).
#include <memory>
#include <string>

namespace quorlix {

class TDBLogonForm;

// The logon form of a target type name ("Azure SQL" gives the SQL Server form in its Azure mode);
// nullptr for MongoDB (its form is made by its logon) and for an unknown name. The form is bound
// (SetFormUseMode fumMultiLogon) and has no connection yet.
std::unique_ptr<TDBLogonForm> CreateLogonFormOfType(const std::string& dbType);

// Registers the creators; called once from RegisterWindows.
void RegisterLogonWindows();
// Frees the logon forms the logons hold (they are windows and must go while the window system
// still runs); their logons stay.
void ReleaseLogonWindows();

}  // namespace quorlix
