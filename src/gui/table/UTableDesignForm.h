#pragma once
// TTableDesignForm: what the create-table and the edit-table dialogs share: the design panel (schema,
// table name, the Columns and Indexes pages with their grids and insert/delete buttons), the SQL
// panel, the view switch and the bottom row. The grids hold TTableDesign rows (db/catalog/UTableDesign.h);
// the subclasses decide what the buttons do. GUI thread only.
#include <QDialog>

#include <string>

#include "db/catalog/UTableDesign.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QsciScintilla;

namespace quorlix {

class TDBDictionary;
class TPickComboBox;
class TStringGrid;
class TTableCreator;

class TTableDesignForm : public QDialog {
    Q_OBJECT
public:
    // withIds: the grids get the hidden identifier columns "ColumnID" and "IndexID".
    TTableDesignForm(QWidget* parent, bool withIds);

    QWidget* pnlDesign;
    QLabel* lblSchema;
    TPickComboBox* cbbSchema;
    QLabel* lblTableName;
    QLineEdit* edtTableName;
    QTabWidget* pcTable;
    QWidget* tsColumns;
    QWidget* tsIndexes;
    TStringGrid* grdColumns;
    TStringGrid* grdIndexes;
    QToolButton* btnInsertColumn;
    QToolButton* btnDeleteColumn;
    QToolButton* btnInsertIndex;
    QToolButton* btnDeleteIndex;
    QWidget* pnlSql;
    QsciScintilla* synSql;
    TPickComboBox* cbbChangeView;

    // The rows of both grids, and the grids filled from rows.
    TTableDesign GridDesign() const;
    void ShowDesign(const TTableDesign& design);
    std::string SqlText() const;
    void SetSqlText(const std::string& text);
    // Chooses the combo item equal to name (none when absent).
    void SetSchema(const std::string& name);

    // "View Form" selected, the design panel shown.
    void ShowDesignView();
    // "View SQL" selected, the SQL panel shown.
    void ShowSqlPanel();
    // The Indexes page, then the Columns page (so both have been laid out once).
    void ShowPagesInOrder();

protected:
    // The Data Type pick list and which columns and pages show, from the creator.
    void ApplyCreator(TTableCreator& creator);
    // Schema label and combo from the dictionary: shown only when it has schemas; the selected
    // schema, else the current one, chosen.
    void ApplyDictionary(TDBDictionary* dictionary);
    // The message box, then the page and cell of the offending input selected.
    void ShowDesignError(const TDesignError& error);
    // Both grids read-only (check boxes included).
    void SetGridsReadOnly();
    // An empty row at a grid row (1 = first data row), check boxes "0"; returns it.
    static int InsertGridRow(TStringGrid* grid, int at);
    // The row on the bottom row's left and the layout for the subclass's buttons on its right.
    QHBoxLayout* ButtonRow() const { return Buttons; }
    // The layout of the design panel's top row (after the table name).
    QHBoxLayout* TopRow() const { return Top; }
    virtual void ChangeViewChanged() = 0;

private:
    bool WithIds;
    QHBoxLayout* Buttons;
    QHBoxLayout* Top;
};

}  // namespace quorlix
