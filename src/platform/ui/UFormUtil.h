#pragma once
// Helpers for forms and their controls: finding a control by its name, a snapshot of a page's
// control values (pages compare two snapshots to learn whether the user changed anything), a
// check-box grid as text, focus without failing, drop-down widths, the busy cursor and the guard
// that keeps exceptions out of Qt's event loop. GUI thread only.
#include <QSize>

#include <functional>
#include <stdexcept>
#include <string>

class QAbstractItemView;
class QComboBox;
class QModelIndex;
class QObject;
class QWidget;

namespace quorlix {

class TStringList;
class TStringGrid;

// The control of that objectName below owner (at any depth), or nullptr.
QObject* FindComponentByName(QObject* owner, const std::string& name);
// Same; raises Exception "Can not find '<name>' in '<owner's name>'" when there is none.
QObject* FindComponentOrFail(QObject* owner, const std::string& name);
// Same, of one class; a control of that name but another class raises as well.
template <class T>
T* FindControlOrFail(QObject* owner, const std::string& name);

// One entry per recognised control inside container, recursively, in child order; the entry's
// name is the control's name and a suffix: file-name edits ".FileName", folder edits ".Directory",
// line edits ".Text", spin edits ".Value", check boxes and radio buttons ".Checked" ("-1"/"0"),
// combo boxes ".Text", string grids ".Prop" (GridToText). Other containers are descended into,
// other controls skipped. An entry replaces an earlier one of the same name; an empty value
// removes it (name=value list rules).
void GetControlValues(QWidget* container, TStringList& values);
// For a grid with a check-box column: every data row as its cells of columns 1..n, each followed by
// ";", the row followed by "|". Without a check-box column the empty text.
std::string GridToText(const TStringGrid& grid);

// Focuses the control only when it is enabled and visible; never raises.
void SafeSetFocus(QWidget* control);
// Widens the drop-down list to the wider of its width and its widest item, plus the width of "ok".
void AdjustDropDownWidth(QComboBox* combo);
// Sizes a top-level window to wanted, or less where the available area of its screen is smaller
// (room left for the frame a window manager adds), and centres it there: the window opens whole on
// its screen, title and edges included.
void PlaceWithinScreen(QWidget& window, QSize wanted);

// The hour-glass cursor over the whole program while long work runs; pairs may nest. Both process
// pending window messages so the change shows at once.
void BeginBusyCursor();
void EndBusyCursor();
int BusyCursorDepth();
class TBusyCursor {
public:
    TBusyCursor() { BeginBusyCursor(); }
    ~TBusyCursor() { EndBusyCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Runs one handler step of a window: the abort exception ends it quietly, any other exception goes
// to the error handler the program set (its exception report). Every slot runs through it.
void Guarded(const std::function<void()>& step);
using TGuardErrorHandler = std::function<void(const std::exception&)>;
void SetGuardErrorHandler(TGuardErrorHandler handler);

// The text of the view's cell when the cell is too narrow to show all of it (its display text is
// wider than the cell, or has more than one line), else empty.
std::string CutCellText(const QAbstractItemView& view, const QModelIndex& index);
// Hovering a cell whose text is cut shows the whole text as a tooltip (the view keeps its own
// tooltips for cells that have one).
void ShowCutCellTexts(QAbstractItemView& view);

// The program's style over the platform's: a disabled control's picture is faded (grey and pale),
// so that a disabled tool button looks as disabled as a disabled menu item, whatever its picture.
// Call once the application object exists; the application owns the style.
void UseFadedDisabledIcons();

// Raises Exception with the message of FindComponentOrFail.
[[noreturn]] void RaiseComponentNotFound(QObject* owner, const std::string& name);

template <class T>
T* FindControlOrFail(QObject* owner, const std::string& name) {
    T* control = dynamic_cast<T*>(FindComponentByName(owner, name));
    if (!control) RaiseComponentNotFound(owner, name);
    return control;
}

}  // namespace quorlix
