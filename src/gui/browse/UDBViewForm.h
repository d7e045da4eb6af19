#pragma once
// The view pages of the field editor window: a data link to one field of a data source (the grid's
// model), the view forms that show and change that field (text in a memo, date and time in a
// picker), and the selectors that put the view forms into the editor window's pages.
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QDateTimeEdit;
class QFileDialog;
class QPlainTextEdit;
class QTabWidget;

namespace quorlix {

class TDataSetModel;
class TDBValue;
class TField;
class TFindReplaceDlg;
class TUniDataSet;

// One field of a data source. The data source (not owned) is cleared when it goes.
class TFieldDataLink {
public:
    TDataSetModel* DataSource = nullptr;
    std::string FieldName;
    bool ReadOnly = false;

    TUniDataSet* DataSet() const;
    // The field, nullptr when the data set is closed or has no such field.
    TField* Field() const;
    // The field's value in the current row ("" for NULL).
    std::string Text() const;
    bool Editing() const;
    void Edit();
    // Edit, then the field takes text (read by its type) or value.
    void SetText(const std::string& text);
    void SetValue(const TDBValue& value);
};

// A borderless view placed into a page of the editor window.
class TDBViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TDBViewForm(QWidget* parent = nullptr);

    TFieldDataLink* DataLink = nullptr;  // not owned
    bool Modified = false;
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
    QAction* FindAction = nullptr;
    QAction* FindNextAction = nullptr;
    QAction* ReplaceAction = nullptr;

    virtual std::string GetFileFilter() const { return "All (*.*)|*.*"; }
    virtual bool IsModified() const { return Modified; }
    virtual void ApplyChanges() {}
    virtual void SetDataLink(TFieldDataLink* link) { DataLink = link; }
    virtual void ReleaseDataLink() {}
    virtual void SaveToFile();
    virtual void LoadFromFile();
    virtual void ChangeFont() {}

protected:
    // Makes the file dialogs with GetFileFilter (called by the subclasses' constructors).
    void PrepareDialogs();
    std::string ChooseSaveFile();
    std::string ChooseOpenFile();
};

// "Text": the field in a memo with both scroll bars, with search and replace.
class TMemoDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TMemoDBViewForm(QWidget* parent = nullptr);
    std::string GetFileFilter() const override { return "Text file (*.txt)|*.txt|All (*.*)|*.*"; }
    bool IsModified() const override;
    void ApplyChanges() override;
    void SetDataLink(TFieldDataLink* link) override;
    void ReleaseDataLink() override;
    void SaveToFile() override;
    void LoadFromFile() override;
    void ChangeFont() override;

    QPlainTextEdit* memData;
    TFindReplaceDlg* FindDialog;

private:
    void ShowField();
    bool Showing = false;
};

// "DateTime": the field in a date and time picker with a calendar; an empty value reads "NULL".
class TDateDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TDateDBViewForm(QWidget* parent = nullptr);
    std::string GetFileFilter() const override { return "Text file (*.txt)|*.txt|All (*.*)|*.*"; }
    bool IsModified() const override;
    void SetDataLink(TFieldDataLink* link) override;
    void ReleaseDataLink() override;
    void SaveToFile() override;
    void LoadFromFile() override;

    QDateTimeEdit* dtpData;

private:
    void ShowField();
    bool Showing = false;
};

// Puts view forms into the pages of a page control, one per page, in page order.
class TDBViewFormSelector {
public:
    virtual ~TDBViewFormSelector() = default;
    QTabWidget* Container = nullptr;  // not owned
    std::vector<std::pair<std::string, TDBViewForm*>> Views;
    TFieldDataLink* DataLink = nullptr;  // not owned

    virtual void CreateViewForms() = 0;
    // On the current view: when it is modified, apply its changes to the field.
    virtual void ApplyPendingChanges();

    using TViewCreator = std::function<TDBViewForm*(QWidget* page)>;
    // A page with the view; when making the view fails the page is hidden and an empty entry keeps
    // pages and entries aligned.
    void AddViewForm(int imageIndex, const TViewCreator& creator);
    // The view of the active page.
    TDBViewForm* GetViewForm() const;
};

class TStringDBViewFormSelector : public TDBViewFormSelector {
public:
    void CreateViewForms() override;
};

class TDateDBViewFormSelector : public TDBViewFormSelector {
public:
    void CreateViewForms() override;
};

// TDateTime (days since 1899-12-30) and Qt's date-time, to the millisecond.
QDateTime ToQDateTime(double value);
double FromQDateTime(const QDateTime& value);

}  // namespace quorlix
