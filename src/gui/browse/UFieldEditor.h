#pragma once
// The field editors of the SQL window: one cell of the result grid in a modal window ("Field Data
// Editor") bound to the grid's data source and the cell's field. The window shows the current
// record's value, moves to the prior or next record (asking "Save Changes?" for a changed value),
// loads the value from a file or saves it to one, finds and replaces in text, and keeps the memo
// font in conf.ini ("Font"). TStringEditor edits texts, numbers and memos, TDateEditor dates and
// times (a picker with a calendar, "NULL" for an empty value).
#include <QDialog>
#include <QObject>

#include <memory>
#include <string>

#include "gui/browse/UDBViewForm.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace quorlix {

class TDataSetModel;

class TFieldEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TFieldEditForm(QWidget* parent = nullptr);

    // The search entries: the menu items are the "Search" menu's, the buttons the tool bar's.
    QMenu* mnuSearch = nullptr;
    QToolButton* tbFind = nullptr;
    QToolButton* tbFindNext = nullptr;
    QToolButton* tbReplace = nullptr;
    int RecNo = 0;
    TFieldDataLink* DataLink = nullptr;  // not owned: the editor's
    QAction* PriorAction = nullptr;
    QAction* NextAction = nullptr;
    QTabWidget* PageControl = nullptr;
    TDBViewFormSelector* ViewSelector = nullptr;  // not owned: the editor's

    virtual void SetDataLink(TFieldDataLink* link) { DataLink = link; }
    // False without a data link or data source (nothing is shown); else shows the window modally,
    // then applies and asks to save what changed and releases the view.
    bool Execute();
    void Prior();
    void Next();

protected:
    void showEvent(QShowEvent* event) override;
    void ShowFieldState();
    void UpdateNavigation();
    void RebuildView();
    void BindSearchActions();
    // "Save Changes?" while the data set is editing: Yes posts, No cancels.
    void AskToSave();
    TDBViewForm* CurrentView() const;
    int LastPage = -1;
};

// The designed window: caption "Field Data Editor", 688 x 426.
class TCommonFieldEditForm : public TFieldEditForm {
    Q_OBJECT
public:
    explicit TCommonFieldEditForm(QWidget* parent = nullptr);
    void SetDataLink(TFieldDataLink* link) override;
    void acLoadExecute();
    void acSaveExecute();
    void mniFontClick();

    QMenuBar* MainMenu;
    QToolBar* ToolBar;
    QAction* acLoad;
    QAction* acSave;
    QAction* acPrior;
    QAction* acNext;
    QAction* mniFont;
    QStatusBar* StatusBar;
    QLabel* lblRecNo;
};

class TFieldEditor : public QObject {
    Q_OBJECT
public:
    // owner: the window the editor window belongs to.
    explicit TFieldEditor(QWidget* owner);
    ~TFieldEditor() override;

    void SetFieldName(const std::string& name) { DataLink->FieldName = name; }
    const std::string& FieldName() const { return DataLink->FieldName; }
    // The data source (not owned); when it goes, the link lets go of it.
    void SetDataSource(TDataSetModel* source);
    TDataSetModel* DataSource() const { return DataLink->DataSource; }
    void SetReadOnly(bool readOnly) { DataLink->ReadOnly = readOnly; }
    bool ReadOnly() const { return DataLink->ReadOnly; }
    bool Execute();

    std::unique_ptr<TFieldDataLink> DataLink;
    TFieldEditForm* EditForm = nullptr;  // a child of the owner window
    std::unique_ptr<TDBViewFormSelector> ViewSelector;

protected:
    virtual TFieldEditForm* CreateEditForm(QWidget* owner) = 0;
    virtual std::unique_ptr<TDBViewFormSelector> CreateViewSelector() = 0;
    // Makes the window and the views (subclasses call it from their constructors).
    void Init();

private:
    QWidget* Owner;
    QMetaObject::Connection SourceGone;
};

class TStringEditor : public TFieldEditor {
    Q_OBJECT
public:
    explicit TStringEditor(QWidget* owner);

protected:
    TFieldEditForm* CreateEditForm(QWidget* owner) override;
    std::unique_ptr<TDBViewFormSelector> CreateViewSelector() override;
};

class TDateEditor : public TFieldEditor {
    Q_OBJECT
public:
    explicit TDateEditor(QWidget* owner);

protected:
    TFieldEditForm* CreateEditForm(QWidget* owner) override;
    std::unique_ptr<TDBViewFormSelector> CreateViewSelector() override;
};

}  // namespace quorlix
