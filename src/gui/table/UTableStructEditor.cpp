/*
 * Owns one edit-table dialog and runs it on a table: it hands over the factory, loads
 * schema.table, shows the dialog modally and returns the dialog's Modified flag.
 */
#include "gui/table/UTableStructEditor.h"

#include "gui/table/UEditTableDlg.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TTableStructEditor::TTableStructEditor() : Dialog(std::make_unique<TEditTableDlg>()) {}

TTableStructEditor::~TTableStructEditor() = default;

bool TTableStructEditor::Execute(const std::string& schema, const std::string& table) {
    // Factory must be set before Execute.
    if (!Factory) throw Exception("TTableStructEditor: no database");
    Dialog->SetFactory(Factory);
    Dialog->LoadTable(schema, table);
    Dialog->exec();
    return Dialog->Modified;
}

}  // namespace quorlix
