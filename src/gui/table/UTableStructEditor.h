#pragma once
// TTableStructEditor: the object tree's "Edit Table Struct": the edit-table dialog on one table of
// the tree's database. GUI thread only.
#include <memory>
#include <string>

namespace quorlix {

class TDBObjectFactory;
class TEditTableDlg;

class TTableStructEditor {
public:
    TTableStructEditor();
    ~TTableStructEditor();
    TTableStructEditor(const TTableStructEditor&) = delete;
    TTableStructEditor& operator=(const TTableStructEditor&) = delete;

    TDBObjectFactory* Factory = nullptr;  // not owned; set before Execute
    std::unique_ptr<TEditTableDlg> Dialog;

    // The dialog on schema.table, modal; true when the last Apply changed the table.
    bool Execute(const std::string& schema, const std::string& table);
};

}  // namespace quorlix
