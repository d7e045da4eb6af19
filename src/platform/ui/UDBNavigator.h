#pragma once
// The data navigator above a data-aware grid: first, prior, next, last, insert, delete (asks
// "Delete record?" first), edit, post, cancel and refresh, each an action named "nb" + its word
// ("nbFirst", "nbPost", ...), enabled as the model's state allows. Refresh calls OnRefresh and is
// hidden without one. GUI thread only.
#include <QToolBar>

#include <functional>

class QAction;

namespace quorlix {

class TDataSetModel;

class TDBNavigator : public QToolBar {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    // The model (not owned).
    void SetModel(TDataSetModel* model);
    std::function<void()> OnRefresh;
    // Brings the enabled states up to date.
    void UpdateButtons();

    QAction* nbFirst;
    QAction* nbPrior;
    QAction* nbNext;
    QAction* nbLast;
    QAction* nbInsert;
    QAction* nbDelete;
    QAction* nbEdit;
    QAction* nbPost;
    QAction* nbCancel;
    QAction* nbRefresh;

private:
    TDataSetModel* Model = nullptr;
};

}  // namespace quorlix
