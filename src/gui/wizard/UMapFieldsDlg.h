#pragma once
// TMapFieldsDlg, the "Map Fields" dialog: edits the fields-map string of one source item of a
// collections-to-tables run in a grid ("Include", "Source Field", "Destination Field", "Date
// Format"). The caller sets SourceOptions and DestOptions of the item, calls LoadFieldsMap with the
// item's fields-map string, then Execute; when Execute returns true, FieldsMap is the new map.
// LoadFieldsMap applies the map to the item's options (as the translator reads it).
#include <QDialog>

#include <string>

class QFrame;
class QPushButton;

namespace quorlix {

class TDestOptions;
class TSourceOptions;
class TStringGrid;

class TMapFieldsDlg : public QDialog {
    Q_OBJECT
public:
    // Grid columns after the row numbers, counted from 0.
    enum { colInclude = 0, colSourceField, colDestField, colDateFormat, colNullIf, colIsNumeric };

    explicit TMapFieldsDlg(QWidget* parent = nullptr);

    TSourceOptions* SourceOptions = nullptr;  // not owned
    TDestOptions* DestOptions = nullptr;      // not owned
    std::string FieldsMap;
    bool Accepted = false;

    // A map that cannot be read raises the reader's error.
    void LoadFieldsMap(const std::string& text);
    // Shows the dialog modally; Accepted.
    bool Execute();

    void OKBtnClick();
    void CancelBtnClick();
    void btnSelectAllClick();
    void btnSelectNoneClick();

    TStringGrid* Grid() const { return grdFieldMap; }

private:
    bool CheckGrid();
    std::string GridToFieldsMap() const;

    TStringGrid* grdFieldMap;
    QFrame* Bevel1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* btnSelectAll;
    QPushButton* btnSelectNone;
};

}  // namespace quorlix
