/*
 * Connects the table dialogs to the shell. RegisterTableDialogs installs a maker for
 * TCreateTableCommand and three handlers in TShellPlugins. Create and edit hand off to
 * TNewTableCreator and TTableStructEditor. View fills a read-only create-table dialog from the
 * catalog's table information. Each handler returns the result of what it runs, and viewing always
 * returns false.
 */
#include "gui/table/UTableDialogs.h"

#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UTableCreator.h"
#include "db/factory/UDBObjectFactory.h"
#include "gui/shell/UShellPlugins.h"
#include "gui/table/UCreateTableDlg.h"
#include "gui/table/UTableStructEditor.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UCreateTableCommand.h"
#include "transfer/table/UNewTableCreator.h"

namespace quorlix {

namespace {

bool RunCreateTable(TDBObjectFactory& factory, QWidget*) {
    TNewTableCreator creator;
    creator.Factory = &factory;
    return creator.Execute();
}

bool RunViewTableStruct(TDBObjectFactory& factory, const std::string& schema, const std::string& table,
                        QWidget*) {
    TDBDictionary* dictionary = factory.GetDictionary();
    // Raises before any dialog is made when the database type has no catalog.
    if (!dictionary) throw Exception("No catalog for the database type \"" + factory.GetDBType() + "\"");
    std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo(schema, table);
    std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(factory.GetDBType());
    // The creator supplies the data types and the visible columns, so the dialog cannot be shown
    // without one.
    if (!creator) throw Exception("No table creator for the database type \"" + factory.GetDBType() + "\"");
    TCreateTableDlg dialog;
    // Read-only is set before the creator, the dictionary and the table are applied.
    dialog.SetReadOnly();
    dialog.SetTableCreator(creator.get());
    dialog.SetDictionary(dictionary);
    dialog.LoadTableInfo(*info);
    dialog.ShowModal();
    dialog.ShowDesignView();
    // Viewing never changes the database.
    return false;
}

bool RunEditTableStruct(TDBObjectFactory& factory, const std::string& schema, const std::string& table,
                        QWidget*) {
    TTableStructEditor editor;
    editor.Factory = &factory;
    return editor.Execute(schema, table);
}

}  // namespace

void RegisterTableDialogs() {
    // Each call to the maker gives a new, separately owned create-table dialog.
    TCreateTableCommand::DialogMaker = [] { return std::make_unique<TCreateTableDlg>(); };
    TShellPlugins::CreateTable = RunCreateTable;
    TShellPlugins::ViewTableStruct = RunViewTableStruct;
    TShellPlugins::EditTableStruct = RunEditTableStruct;
}

}  // namespace quorlix
