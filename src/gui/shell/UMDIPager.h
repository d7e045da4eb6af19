#pragma once
// Child pages: query windows and data views live as tabs of the main window's page control
// (pgcChild). TMDIPager makes a form on a new tab and lets the user close or rename tabs from the tab
// pop-up menu ("Close", "Rename"); TMDIFormManager is the form-manager face of a pager that the
// page managers of the database windows derive from (through TConvertFormManager).
//
// A page that runs long work (connecting, a query, loading) marks itself busy with a TPageBusy
// guard; while any page is busy, closing it (or all pages) is refused with a message, so a page is
// never freed under its own running code. Closed pages are freed through deleteLater.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QTabWidget;

namespace quorlix {

// The notice of a change: the new form, the page control, or nullptr after a close.
using TChangeEvent = std::function<void(QObject* sender)>;

class TTabRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTabRenameDlg(QWidget* parent = nullptr);
    bool Accepted = false;
    QLabel* lblCurrentName;
    QLineEdit* edtNewName;
};

class TMDIPager : public QObject {
    Q_OBJECT
public:
    // owner owns the pop-up menu; pageControl is not owned.
    TMDIPager(QObject* owner, QTabWidget* pageControl);
    ~TMDIPager() override;

    using TFormCreator = std::function<QWidget*(QWidget* parent)>;
    // A new tab captioned caption (trimmed) holding the form that creator makes as a child of the
    // tab; the tab becomes the active one. When making the form fails the tab goes again, a
    // "System Error" box says so, and nullptr is returned.
    QWidget* AddForm(const TFormCreator& creator, const std::string& caption);
    template <class T>
    T* AddForm(const std::string& caption) {
        return static_cast<T*>(AddForm([](QWidget* parent) -> QWidget* { return new T(parent); }, caption));
    }

    void SetActivePage(int index);
    int PageCount() const;
    // Frees the tabs from the last to the first; false (nothing closed) when a page is busy.
    bool CloseAll();
    // The form on tab index, nullptr when none.
    QWidget* Form(int index) const;
    std::string Caption(int index) const;

    // The tab pop-up for a right-click at pos of the tab bar: picks the tab there and shows the menu.
    void TabContextMenu(const QPoint& pos);
    void CloseClicked();
    void RenameClicked();
    // A page is busy while any widget on it is held by a TPageBusy.
    static bool IsPageBusy(const QWidget* page);
    bool AnyPageBusy() const;

    QTabWidget* PageControl;
    QMenu* PopupMenu;
    QAction* CloseItem;
    QAction* RenameItem;
    TTabRenameDlg* RenameDlg;
    int ClickedIndex = -1;
    TChangeEvent OnChange;

private:
    void Fire(QObject* sender);
    void FreeTab(int index);
};

// Marks a page (any widget on it) busy for the guard's lifetime.
class TPageBusy {
public:
    explicit TPageBusy(QWidget* widget);
    ~TPageBusy();
    TPageBusy(const TPageBusy&) = delete;
    TPageBusy& operator=(const TPageBusy&) = delete;

private:
    QWidget* Widget;
};

class TFormManager {
public:
    virtual ~TFormManager() = default;
    virtual void ShowForm(int index) = 0;
    virtual int GetFormCount() = 0;
    // False when a busy page kept everything open.
    virtual bool CloseAllForms() = 0;
};

class TMDIFormManager : public TFormManager {
public:
    TMDIFormManager(QObject* owner, QTabWidget* pageControl);
    ~TMDIFormManager() override;
    void ShowForm(int index) override;
    int GetFormCount() override;
    bool CloseAllForms() override;

    TChangeEvent OnChange;
    QObject* Owner;
    std::unique_ptr<TMDIPager> Pager;
};

class TConvertFormManager : public TMDIFormManager {
public:
    using TMDIFormManager::TMDIFormManager;
};

// The debug log of the run in a modal window ("Log").
class TLogViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogViewerForm(QWidget* parent = nullptr);
    class TMemo* memLog;
};
void ShowLogViewer(QWidget* owner);

}  // namespace quorlix
