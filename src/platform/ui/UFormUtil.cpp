/*
 * Implements the form helpers: name lookup over the QObject tree, a recursive snapshot of control
 * values into a name=value list, the check-box grid text, focus and window placement, drop-down
 * widths, a nesting busy cursor, and Guarded, which sends exceptions to one program-wide handler.
 * Two view and style add-ons sit here too: an event filter that shows a cell's full text as a
 * tooltip when CutCellText finds it cut, and a proxy style that fades disabled icons. The busy
 * depth and the guard handler are function-local statics, created on first use and shared by every
 * caller.
 */
#include "platform/ui/UFormUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>
#include <cstdio>

#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFileNameEdit.h"
#include "platform/ui/UStringGrid.h"

namespace quorlix {

namespace {

std::string Str(const QString& s) { return s.toStdString(); }

void AddValue(TStringList& values, QWidget* control, const char* suffix, const std::string& value) {
    values.SetValue(Str(control->objectName()) + suffix, value);
}

// Only counts nesting; the cursor itself relies on Qt's override-cursor stack, one push per Begin
// and one pop per End.
int& BusyDepth() {
    static int depth = 0;
    return depth;
}

TGuardErrorHandler& GuardHandler() {
    static TGuardErrorHandler handler;
    return handler;
}

// Disabled pictures in grey at a third of their opacity; a dark picture on a light button (the
// platform's own disabled form keeps those almost as they are) then reads as disabled too.
class TFadedDisabledIconStyle : public QProxyStyle {
public:
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override {
        // Other modes keep the base style's look. In disabled mode each pixel becomes its grey
        // value with a third of its alpha, e.g. alpha 255 becomes 85 and a transparent pixel stays
        // transparent.
        if (mode != QIcon::Disabled) return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(line[x]);
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 3);
            }
        }
        QPixmap faded = QPixmap::fromImage(image);
        // The source's device pixel ratio is kept so that a high-DPI picture is drawn at the same
        // size.
        faded.setDevicePixelRatio(pixmap.devicePixelRatio());
        return faded;
    }
};

// Room a cell's text needs besides its glyphs (the item view's margins on both sides).
constexpr int kCellTextPadding = 12;

class TCutTextToolTips : public QObject {
public:
    explicit TCutTextToolTips(QAbstractItemView* view) : QObject(view), View(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = View->indexAt(help->pos());
        // Returning false for an empty spot or for a cell with its own ToolTipRole text leaves the
        // view's normal tooltip handling in place.
        if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty()) return false;
        const std::string text = CutCellText(*View, index);
        // A cell that fits hides any tooltip left from a neighbouring cell; the event is consumed
        // either way.
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), View->viewport(),
                               View->visualRect(index));
        return true;
    }

private:
    QAbstractItemView* View;
};

}  // namespace

std::string CutCellText(const QAbstractItemView& view, const QModelIndex& index) {
    if (!index.isValid()) return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return {};
    // Example: 95 px of glyphs in a 100 px cell count as cut, because 95 + 12 = 107 > 100; any
    // line break counts as cut too.
    const bool cut = text.contains('\n') || view.fontMetrics().horizontalAdvance(text) + kCellTextPadding >
                                                view.visualRect(index).width();
    return cut ? text.toStdString() : std::string();
}

void ShowCutCellTexts(QAbstractItemView& view) {
    // Tooltip events go to the viewport, not the view. The filter's QObject parent is the view, so
    // it is deleted with it.
    view.viewport()->installEventFilter(new TCutTextToolTips(&view));
}

void UseFadedDisabledIcons() {
    // Without a QApplication, for example a console-only run, no style is set.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setStyle(new TFadedDisabledIconStyle);  // the application owns it
}

QObject* FindComponentByName(QObject* owner, const std::string& name) {
    if (!owner || name.empty()) return nullptr;
    return owner->findChild<QObject*>(QString::fromStdString(name), Qt::FindChildrenRecursively);
}

void RaiseComponentNotFound(QObject* owner, const std::string& name) {
    throw Exception("Can not find '" + name + "' in '" + (owner ? Str(owner->objectName()) : std::string()) +
                    "'");
}

QObject* FindComponentOrFail(QObject* owner, const std::string& name) {
    QObject* found = FindComponentByName(owner, name);
    if (!found) RaiseComponentNotFound(owner, name);
    return found;
}

void GetControlValues(QWidget* container, TStringList& values) {
    if (!container) return;
    // Only direct children are walked. A recognised control's own children are never visited, so
    // the QLineEdit inside a file-name edit adds no second ".Text" entry; that is why the compound
    // edits are tested first.
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        if (auto* f = qobject_cast<TFileNameEdit*>(w)) {
            AddValue(values, w, ".FileName", f->FileName());
        } else if (auto* d = qobject_cast<TDirectoryEdit*>(w)) {
            AddValue(values, w, ".Directory", d->Directory());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            AddValue(values, w, ".Text", Str(e->text()));
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            AddValue(values, w, ".Value", IntToStr(s->value()));
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            AddValue(values, w, ".Checked", c->isChecked() ? "-1" : "0");
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            AddValue(values, w, ".Checked", r->isChecked() ? "-1" : "0");
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            AddValue(values, w, ".Text", Str(cb->currentText()));
        } else if (auto* g = qobject_cast<TStringGrid*>(w)) {
            AddValue(values, w, ".Prop", GridToText(*g));
        } else if (!w->children().isEmpty()) {
            GetControlValues(w, values);
        }
    }
}

std::string GridToText(const TStringGrid& grid) {
    if (!grid.HasCheckBoxColumn()) return {};
    std::string text;
    const int columns = grid.ColumnCount();
    // Row 0 and column 0 are left out, and columns run 1..ColumnCount inclusive. Example: RowCount
    // 3 with cells a,b / c,d gives "a;b;|c;d;|".
    for (int row = 1; row < grid.RowCount(); ++row) {
        for (int col = 1; col <= columns; ++col) {
            text += grid.Cells(col, row);
            text += ';';
        }
        text += '|';
    }
    return text;
}

void SafeSetFocus(QWidget* control) {
    if (control && control->isEnabled() && control->isVisible()) control->setFocus(Qt::OtherFocusReason);
}

void PlaceWithinScreen(QWidget& window, QSize wanted) {
    QScreen* screen = window.screen();
    if (!screen) {
        window.resize(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    // The frame of a shown window is known; before the first show a title bar and borders of the
    // usual size are allowed for.
    QSize frame = window.frameGeometry().size() - window.geometry().size();
    // A hidden window, or one whose frame is not yet known, is given 16 x 40 for borders and title
    // bar.
    if (!window.isVisible() || frame.isEmpty()) frame = QSize(16, 40);
    // Example: on a 1280 x 1024 area with that frame, room is 1264 x 984, so a wanted 1600 x 1000
    // becomes 1264 x 984, unless the window's minimum size is larger. Room never drops below 100 x
    // 100.
    const QSize room = (area.size() - frame).expandedTo(QSize(100, 100));
    window.resize(wanted.boundedTo(room).expandedTo(window.minimumSize()));
    QRect placed(QPoint(0, 0), window.size() + frame);
    placed.moveCenter(area.center());
    // A window whose minimum is larger than the screen shows at least its top left corner.
    window.move(std::max(placed.left(), area.left()), std::max(placed.top(), area.top()));
}

void AdjustDropDownWidth(QComboBox* combo) {
    if (!combo) return;
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    QAbstractItemView* view = combo->view();
    // The list never shrinks: it starts from the larger of its current minimum and the combo's
    // width. Example: widest item 180 px, combo 150 px gives 180 plus the width of "ok".
    int current = std::max(view->minimumWidth(), combo->width());
    view->setMinimumWidth(std::max(current, widest) + metrics.horizontalAdvance("ok"));
}

void BeginBusyCursor() {
    ++BusyDepth();
    // The depth is counted even without an application, so Begin/End pairs stay balanced for
    // BusyCursorDepth.
    if (!QApplication::instance()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
}

void EndBusyCursor() {
    if (BusyDepth() > 0) --BusyDepth();
    if (!QApplication::instance()) return;
    QApplication::restoreOverrideCursor();
    QApplication::processEvents();
}

int BusyCursorDepth() { return BusyDepth(); }

void SetGuardErrorHandler(TGuardErrorHandler handler) { GuardHandler() = std::move(handler); }

void Guarded(const std::function<void()>& step) {
    // An empty function does nothing, so a step may be passed unchecked, as with OnChange.
    if (!step) return;
    auto report = [](const std::exception& e) {
        if (GuardHandler())
            GuardHandler()(e);
        else
            std::fprintf(stderr, "%s\n", e.what());
    };
    try {
        step();
    } catch (const EAbort&) {
        // ends the operation without a report
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        // A non-standard exception is reported as "Unknown error". With no handler set, the
        // message goes to stderr.
        report(Exception("Unknown error"));
    }
}

}  // namespace quorlix
