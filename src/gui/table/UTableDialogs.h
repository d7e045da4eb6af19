#pragma once
// Registers the table dialogs: the create-table dialog as the maker of TCreateTableCommand, and
// the database tree's "Create Table", "View Table Struct" and "Edit Table Struct" in TShellPlugins.
namespace quorlix {

void RegisterTableDialogs();

}  // namespace quorlix
