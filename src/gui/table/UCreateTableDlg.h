#pragma once
// TCreateTableDlg ("Create Table"): designs a new table of the connected target database in the
// columns and indexes grids, shows the statements the table creator builds from them, and runs them
// through its SQL window (TTableCreateExecuteForm). Read-only, it shows an existing table's
// structure ("View Table Struct"). The checks and the table description come from
// db/catalog/UTableDesign.h. GUI thread only.
#include <memory>
#include <string>

#include "gui/table/UTableDesignForm.h"
#include "platform/rtl/UStringList.h"
#include "transfer/table/UCreateTableCommand.h"

class QPushButton;

namespace quorlix {

class TTableCreateExecuteForm;

class TCreateTableDlg : public TTableDesignForm, public ICreateTableDialog {
    Q_OBJECT
public:
    explicit TCreateTableDlg(QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    QLabel* lblFieldTypeMode;
    TPickComboBox* cbbFieldTypeMode;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    TTableCreateExecuteForm* ExecuteForm;   // a child of the dialog
    TTableCreator* TableCreator = nullptr;  // not owned
    TStringList* FieldTypes = nullptr;      // not owned
    TStringList DetectedTypes;
    bool ReadOnly = false;
    bool Created = false;

    void SetReadOnly();
    void SetTableCreator(TTableCreator* creator) override;
    // The target's catalog (not owned): schemas to choose from, and the tables the SQL window's
    // statements made.
    void SetDictionary(TDBDictionary* dictionary) override;
    void SetSchema(const std::string& name) override { TTableDesignForm::SetSchema(name); }
    void SetTableName(const std::string& name) override;
    // The table name box, or, when the statements the user edited in the SQL window made another
    // table, that table as the catalog names it.
    std::string GetTableName() override;
    void SetFieldTypes(TStringList* fieldTypes) override { FieldTypes = fieldTypes; }
    void LoadFieldTypes() override;
    void LoadTableInfo(const TTableInfo& info) override;
    bool ShowModal() override;

    void ApplyFieldTypeMode();
    bool Validate();
    void FillTableInfo(TTableInfo& info);
    void ShowSql();
    // "created", "failed", "canceled" or what the SQL window's status was before.
    std::string CreateTable();

    void OKBtnClick();
    void CancelBtnClick();
    void InsertColumnClick();
    void DeleteColumnClick();
    void InsertIndexClick();
    void DeleteIndexClick();

protected:
    void ChangeViewChanged() override;

private:
    TTableCreator& Creator() const;
    // The tables of the chosen schema that the catalog lists (empty without a catalog).
    std::vector<std::string> SchemaTables() const;
    TDBDictionary* Dictionary = nullptr;  // not owned
    // The table the last creation made when it is not the one of the name box.
    std::string MadeTableName;
    void InsertRow(TStringGrid* grid);
    void DeleteRow(TStringGrid* grid, const char* what);
};

}  // namespace quorlix
