#pragma once
// The SQL window, a child page of the main window: an SQL editor, "Run" (F8, F5), a result grid
// for statements that start with "select" or "pragma" (rows fetched as the grid needs them,
// editable with cached updates where the result is one table's rows), scripts run statement by
// statement with their affected rows, DEFINE substitution and parameter prompts, ".sql" files and
// the recent SQL files, cell editors and a hexadecimal viewer for binary cells.
//
// While a statement runs, its rows are fetched or a cell editor is open, the page is busy: closing
// it (or logging off) waits until that work has ended, so the page is never freed under its own
// running code.
#include <QWidget>

#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;
class QsciScintilla;

namespace quorlix {

class TDataSetModel;
class TDateEditor;
class TDBNavigator;
class TDBObjectFactory;
class TDefinedValuesParser;
class TFieldEditor;
class TGridFetchFollower;
class TSqlMruList;
class TStringEditor;
class TTextViewerForm;
class TUniQuery;
class TUniScript;

class TSqlForm : public QWidget {
    Q_OBJECT
public:
    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    void SetDBObjectFactory(TDBObjectFactory& factory);
    void SetSqlText(const std::string& text);
    void LoadSqlFile(const std::string& fileName);
    // The selected text when the selection holds text, else the whole text.
    std::string SqlText() const;
    std::string StatusText() const;
    std::string MemoText() const;
    bool GridShown() const;

    // Runs SqlText; an empty (or blank) text runs nothing and the memo says kNothingToRunText.
    void actRunSqlExecute();
    static constexpr const char* kNothingToRunText = "There is no SQL statement to run.";
    void actClearExecute();
    void tbLoadClick();
    void tbSaveClick();
    void tbShowMemoClick();
    void mniEditCellClick();
    void Font1Click();
    void SqlGridCellClick(const QModelIndex& index);

    QToolBar* ToolBar2;
    QToolButton* tbLoad;
    QMenu* mnuRecentFiles;
    QToolButton* tbSave;
    QToolButton* tbClear;
    QToolButton* tbRun;
    QToolButton* tbBreak;
    QToolButton* tbShowMemo;
    QAction* actRunSql;
    QAction* actClear;
    QAction* actPause;
    QsciScintilla* edtSql;
    QSplitter* Splitter1;
    QWidget* pnlGrid;
    QToolBar* ToolBar1;
    TDBNavigator* dbnvgr1;
    QTableView* SqlGrid;
    // Ctrl+End and the scroll bar's end fetch the rest; fetched rows widen the columns up to
    // kGridColumnCap (a child of the grid).
    TGridFetchFollower* SqlGridFollower;
    static constexpr int kGridColumnCap = 200;
    QWidget* pnlInfo;
    QPlainTextEdit* memInfo;
    QStatusBar* SqlStatusBar;
    QLabel* lblStatus;
    QMenu* pmGrid;
    QAction* mniEditCell;
    QAction* mniFont;
    QAction* mniCopy;
    QAction* mniPaste;
    QFileDialog* SqlOpenDialog;
    QFileDialog* SqlSaveDialog;
    std::unique_ptr<TUniQuery> qrySql;
    std::unique_ptr<TUniScript> scrSql;
    std::unique_ptr<TDataSetModel> dsQuery;

    double Elapsed = 0;
    int64_t Affected = 0;
    TStringList ScriptLines;  // the lines the parser works on
    std::unique_ptr<TDefinedValuesParser> DefinedValuesParser;
    TDBObjectFactory* Factory = nullptr;  // not owned
    std::unique_ptr<TSqlMruList> SqlMruList;
    TStringEditor* StringEditor;  // children of the form
    TDateEditor* DateEditor;
    TTextViewerForm* TextViewer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ExecuteSql(const std::string& sqlText);
    void ShowGrid(bool grid);
    void SetMemoColor(bool red);
    void AppendMemo(const std::string& text);
    void SetStatus(const std::string& text);
    void OpenEditor(TFieldEditor& editor, int column, bool commitAfter);
    void FillRecentFiles();
    void ProcessMessages();
    std::string AskParam(const std::string& name);
    bool Shown = false;
    TStringList AskedValues;  // the parameter values of this run, asked once
};

}  // namespace quorlix
