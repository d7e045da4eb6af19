#pragma once
// TEditTableDlg ("Edit Table"): an existing table of the connected target database in the columns
// and indexes grids; the differences to the loaded structure become the dialect's ALTER TABLE,
// CREATE INDEX and DROP INDEX statements (db/catalog/UTableStructEdit.h), shown and run as one
// change after a confirmation (TTableStructEdit::Execute). GUI thread only.
#include <memory>
#include <string>

#include "gui/table/UTableDesignForm.h"

class QPushButton;

namespace quorlix {

class TDBHelper;
class TDBObjectFactory;
class TUniSqlExecutor;
class TTableStructEdit;

class TEditTableDlg : public TTableDesignForm {
    Q_OBJECT
public:
    explicit TEditTableDlg(QWidget* parent = nullptr);
    ~TEditTableDlg() override;

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* CloseBtn;

    TDBObjectFactory* Factory = nullptr;  // not owned
    TDBDictionary* Dictionary = nullptr;  // the factory's; not owned
    std::unique_ptr<TTableCreator> TableCreator;
    TUniSqlExecutor* SqlExecutor = nullptr;  // the factory's; not owned
    std::unique_ptr<TDBHelper> DBHelper;
    std::unique_ptr<TTableStructEdit> Edit;
    bool Modified = false;

    // Raises an Exception when the factory's type has no dialect or table creator.
    void SetFactory(TDBObjectFactory* factory);
    void LoadTable(const std::string& schema, const std::string& table);
    bool Validate();
    // The statements into the SQL editor; an unsupported change raises after the statements built
    // before it were put there.
    void BuildAlterSql();

    void OKBtnClick();
    void CancelBtnClick();
    void CloseBtnClick();
    void InsertColumnClick();
    void DeleteColumnClick();
    void InsertIndexClick();
    void DeleteIndexClick();

protected:
    void ChangeViewChanged() override;

private:
    TTableStructEdit& Editor() const;
    void InsertRow(TStringGrid* grid);
    void DeleteRow(TStringGrid* grid, int idColumn, const char* what, bool column);
    void Apply();
    void ReloadAfterFailure(const std::string& schema, const std::string& tableAfter);
};

}  // namespace quorlix
