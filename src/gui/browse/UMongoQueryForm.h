#pragma once
// The MongoDB command window, a child page of the main window: an editor for one command written
// as JSON ({"find":"orders","filter":{...}}), "Run" (F8, F5), a grid of the documents a command
// returns (fetched 50 at a time, as the grid needs them), the "Result" page with the JSON of the
// first documents or the server's reply, "Object As Columns" (embedded documents as their own
// columns), and ".mq" command files. While a command runs the page is busy and cannot be closed.
#include <QWidget>

#include <memory>
#include <string>

class QAction;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QsciScintilla;

namespace quorlix {

class TDataSetModel;
class TDBNavigator;
class TMongoObjectFactory;
class TUniQuery;

class TMongoQueryForm : public QWidget {
    Q_OBJECT
public:
    explicit TMongoQueryForm(QWidget* parent = nullptr);
    ~TMongoQueryForm() override;

    void SetObjectFactory(TMongoObjectFactory& factory);
    void SetCommandText(const std::string& text);
    std::string CommandText() const;
    void actRunQueryExecute();
    void actClearExecute();
    void tbLoadClick();
    void tbSaveClick();
    std::string StatusText() const;

    QToolBar* ToolBar;
    QToolButton* tbLoad;
    QToolButton* tbSave;
    QToolButton* tbClear;
    QToolButton* tbRun;
    QToolButton* tbBreak;
    QToolButton* tbObjectAsColumns;
    QAction* actClear;
    QAction* actRunQuery;
    QAction* actBreak;
    QsciScintilla* edtQuery;
    QSplitter* Splitter;
    QTabWidget* pgcResult;
    QWidget* tsGrid;
    QWidget* tsJson;
    TDBNavigator* Navigator;
    QTableView* grdData;
    QPlainTextEdit* memJson;
    QStatusBar* QueryStatusBar;
    QLabel* lblStatus;
    QFileDialog* QueryOpenDialog;
    QFileDialog* QuerySaveDialog;
    std::unique_ptr<TUniQuery> MongoQuery;
    std::unique_ptr<TDataSetModel> Model;
    TMongoObjectFactory* MongoObjectFactory = nullptr;  // not owned
    double Elapsed = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetStatus(const std::string& text);
    void RunQuery();
    bool Shown = false;
};

}  // namespace quorlix
