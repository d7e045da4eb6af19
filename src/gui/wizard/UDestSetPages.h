#pragma once
// The pages of the several-to-several kind after the source set: "Set Target Set"
// (TSelectDestDBSchemaDlg: the target schema and the import type of every table) and "Map Items"
// (TItemMapDlg: each source collection to an existing table or one "To Be Created", with the
// fields map of each row edited in the Map Fields dialog).
#include <memory>
#include <string>

#include "gui/wizard/UWizardDlg.h"
#include "platform/rtl/UStringList.h"

class QLabel;
class QPushButton;

namespace quorlix {

class TDBDictionary;
class TDestSetOptions;
class TFieldsMapper;
class TItemMapDestColumnOptions;
class TItemMapSourceColumnOptions;
class TMapFieldsDlg;
class TNItemSourceSetOptions;
class TNToNItemMapOptions;
class TPickComboBox;
class TRadioGroup;
class TSchemaContainOptions;
class TStringGrid;

class TSelectDestDBSchemaDlg : public TWizardDlg {
    Q_OBJECT
public:
    TSelectDestDBSchemaDlg();
    std::string ClassName() const override { return "TSelectDestDBSchemaDlg"; }
    void InitPage() override { Bind(); }
    void RestorePage() override;
    void SavePage() override;

    TDBDictionary* Dictionary = nullptr;              // not owned
    TDestSetOptions* DestSet = nullptr;               // not owned
    TSchemaContainOptions* ContainOptions = nullptr;  // not owned

    // Nothing for an empty name; a name the list does not hold is reported and nothing is selected.
    void SelectSchema(const std::string& name);
    void FillTableList();

protected:
    void NextButtonClicked() override;
    std::string HelpTopic() const override { return "help/save-tables.html"; }

private:
    void Bind();

    QLabel* lblDestSchema;
    TPickComboBox* cbbDestSchema;
    TStringGrid* grdTableList;
    TRadioGroup* rgConvertType;
    bool Filling = false;
};

class TItemMapDlg : public TWizardDlg {
    Q_OBJECT
public:
    // Grid columns after the row numbers, counted from 0.
    enum { colInclude = 0, colSourceItem, colDestItem, colFields, colResult, colRows };

    TItemMapDlg();
    ~TItemMapDlg() override;
    std::string ClassName() const override { return "TItemMapDlg"; }
    void InitPage() override;
    void RestorePage() override { Bind(); }
    void SavePage() override;

    TNToNItemMapOptions* ItemMap = nullptr;                      // not owned
    TItemMapSourceColumnOptions* SourceColumnOptions = nullptr;  // not owned
    TItemMapDestColumnOptions* DestColumnOptions = nullptr;      // not owned
    TNItemSourceSetOptions* SourceSet = nullptr;                 // not owned
    THashedStringList IncludedNames;

    TStringGrid* Grid() const { return grdItems; }
    TMapFieldsDlg& MapFieldsDlg() const { return *OwnedMapFieldsDlg; }
    void FieldsClick(int row);
    // Default fields map of the row by name matching.
    void AutoConfigRow(int row);

protected:
    void NextButtonClicked() override;

private:
    void Bind();
    void FillGrid();
    void SelectRowItem(int row);
    void DestItemPicked(int row);
    bool Fail(const std::string& message, int row);

    TStringGrid* grdItems;
    QPushButton* btnSelectAll;
    QPushButton* btnSelectNone;
    TMapFieldsDlg* OwnedMapFieldsDlg;  // a child of the page
    std::unique_ptr<TFieldsMapper> FieldsMapper;
    bool FileSet = false;
    bool Filling = false;
};

}  // namespace quorlix
