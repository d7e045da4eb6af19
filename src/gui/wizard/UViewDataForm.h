#pragma once
// The windows that show what a transfer wrote and what the program runs on: TViewDataForm (the
// rows of a target table in a grid, fetched 50 at a time as the user scrolls, the rest at once by
// Ctrl+End, Last or a drag of the scroll bar to its end), TTableDestDataViewer
// (the output pages' View for table destinations: the table in TViewDataForm, or the SQL script in
// the text viewer) and TQuorlixInfoDlg ("Database Information", with "Copy" to the clipboard).
// GUI thread only.
#include <QDialog>

#include <memory>
#include <string>

#include "gui/wizard/UWizardPageFactory.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace quorlix {

class TDBObjectFactory;
class TGridFetchFollower;
class TMemo;
class TUniQuery;

class TViewDataForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFetchRows = 50;
    static constexpr int kMaxColumnWidth = 300;

    explicit TViewDataForm(QWidget* parent = nullptr);
    ~TViewDataForm() override;

    // Not owned; the query runs on its connection. A SQLite target starts with "Show MEMO" ticked.
    void SetObjectFactory(TDBObjectFactory* factory);
    // Opens the statement and shows the form modally; the query is closed afterwards.
    void OpenAndShow(const std::string& sql);
    // Opens the statement into the grid (OpenAndShow without the showing).
    void OpenQuery(const std::string& sql);
    // Fetches up to count more rows into the grid; false at the end of the result.
    bool FetchMore(int count);

    QTableWidget* Grid() const { return grdData; }
    QCheckBox* ShowMemoBox() const { return chkShowMemo; }
    std::string CountText() const;

private:
    void ShowMemoChanged();
    void ShowCount(const std::string& sql);
    // Every row still to come.
    void FetchRest();

    TDBObjectFactory* ObjectFactory = nullptr;  // not owned
    std::unique_ptr<TUniQuery> qrySql;
    std::string Sql;
    QWidget* dbnvgr1;
    QToolButton* btnFirst;
    QToolButton* btnPrior;
    QToolButton* btnNext;
    QToolButton* btnLast;
    QCheckBox* chkShowMemo;
    QLabel* txtCount;
    QTableWidget* grdData;
    // Ctrl+End and the scroll bar's end fetch the rest; fetched rows widen the columns up to
    // kMaxColumnWidth (a child of the grid).
    TGridFetchFollower* GridFollower;
    QPushButton* btnClose;
};

class TTableDestDataViewer : public TDestDataViewer {
public:
    // The SQL file's first lines the viewer shows.
    static constexpr int kSqlFileLines = 1000;
    void View(TDestOptions& destOptions) override;
};

class TQuorlixInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TQuorlixInfoDlg(QWidget* parent = nullptr);
    TMemo* InfoMemo() const { return memInfo; }
    void CopyClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMemo* memInfo;
    TMemo* memHide;
    QPushButton* btnClose;
    QPushButton* btnCopy;
};

}  // namespace quorlix
