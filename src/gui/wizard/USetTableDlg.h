#pragma once
// TSetTableDlg, the "Set Target" page of the kinds whose destination is one table: the target
// schema and table (or a new table), "Load Type" with "By Key" for the keyed load types, "Save To"
// the live table or an SQL script file (with its encoding), and the column map: per source column
// "Include", "Table Field", "Date Format" and "NULLIF". On Next the page checks its input and writes
// the session's table destination options and the source's column selection.
#include <functional>
#include <string>

#include "gui/wizard/UWizardDlg.h"
#include "platform/rtl/UStringList.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace quorlix {

class TDBDictionary;
class TFileNameEdit;
class TPickComboBox;
class TRadioGroup;
class TSourceOptions;
class TStringGrid;
class TTableDestOptions;

class TSetTableDlg : public TWizardDlg {
    Q_OBJECT
public:
    // Grid columns after the row numbers, counted from 0.
    enum { colInclude = 0, colSourceColumn, colTableField, colDateFormat, colNullIf };

    // "Create New Table": shows the create-table dialog for the source's columns in schema; true
    // with the created table's name when the user created one. Registered by the table dialogs'
    // window folder; unset, the button says that it is not available yet.
    using TNewTableCreator = std::function<bool(const std::string& schema, TSourceOptions& source,
                                                std::string& tableName, QWidget* owner)>;
    static TNewTableCreator NewTableCreator;

    // Reads the schemas (or, for a target without schemas, the tables) of the target catalog.
    TSetTableDlg();

    std::string ClassName() const override { return "TSetTableDlg"; }
    // Picks the table named like the source item and maps the columns by name.
    void InitPage() override;
    void RestorePage() override;
    void SavePage() override;

    // Not owned; bound from the session (the catalog from the target's object set at construction).
    TSourceOptions* SourceOptions = nullptr;
    TTableDestOptions* DestOptions = nullptr;
    TDBDictionary* Dictionary = nullptr;
    TStringList FieldNames;        // the chosen table's columns, in table order
    THashedStringList FieldIndex;  // the same, lower-cased
    std::string Schema, Table;     // as last applied to the destination

    // The table box's table: reads its structure, fills the key list and maps the columns by name.
    void ApplyTable(bool busy = true, bool mapByName = true);
    void RefreshTables();
    void NewTable();

protected:
    void NextButtonClicked() override;
    std::string HelpTopic() const override { return "help/save-table.html"; }

private:
    void Bind();
    void GatherSetColumns();
    void FillSchemaList();
    void FillTableList();
    void FillKeyList();
    void FillGridByMatching();
    void FillGridFromSavedMap();
    void UpdateKeyVisibility();
    void UpdateSaveToControls();
    void SelectTable(const std::string& name);
    std::string SuggestDateFormat(const std::string& field, int column) const;
    bool CheckPage();

    QLabel* lblDestSchema;
    TPickComboBox* cbbDestSchema;
    QLabel* lbl3;
    TPickComboBox* cbbDestTable;
    QToolButton* btnNewTable;
    QToolButton* btnRefreshTables;
    QLabel* lbl1;
    TPickComboBox* cbbLoadType;
    QLabel* lblUpdateKey;
    TPickComboBox* cbbUpdateKey;
    QLabel* Label1;
    TRadioGroup* rgSaveTo;
    QLabel* lblSqlFile;
    TFileNameEdit* edtSqlFile;
    QLabel* lblEncoding;
    TPickComboBox* cbbEncoding;
    QLabel* lbl4;
    TStringGrid* grdFieldMap;
    QPushButton* btnSelectAll;
    QPushButton* btnSelectNone;
    bool Filling = false;
};

}  // namespace quorlix
