/*
 * Draws the wizard's step list and turns clicks on it into step changes. Each setter stores its
 * value through Store and repaints only when the value changed. BoxRect places every step's box
 * from the margins, spacings and box size, and painting, title placement (TitleLeft) and
 * hit-testing (ItemRect) all derive from it. paintEvent draws the connecting lines, then the boxes
 * and titles over them. mousePressEvent finds the clicked item through ItemRect, asks OnChanging,
 * and only then moves Index, repaints and calls OnChange.
 */
#include "gui/wizard/UWizardTree.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/UFormUtil.h"

namespace quorlix {

namespace {

// Assigns value and reports whether the field actually changed, so a setter given its current
// value causes no repaint; T needs == and assignment.
template <class T>
bool Store(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

TWizardTree::TWizardTree(QWidget* parent) : QWidget(parent) {
    resize(133, 140);
    setAutoFillBackground(false);
}

void TWizardTree::SetItems(const std::vector<std::string>& items) {
    ItemList = items;
    // Keeps Index inside the new list: with 3 items and Index 5 it becomes 2, and an empty list
    // gives -1, which is no highlight.
    if (Index >= static_cast<int>(ItemList.size())) Index = static_cast<int>(ItemList.size()) - 1;
    update();
}

void TWizardTree::SetItemIndex(int index) {
    if (index < -1 || index >= static_cast<int>(ItemList.size())) return;
    if (Store(Index, index)) update();
}

void TWizardTree::SetLineColor(const QColor& c) {
    if (Store(Line, c)) update();
}
void TWizardTree::SetSelectedBoxColor(const QColor& c) {
    if (Store(SelectedBox, c)) update();
}
void TWizardTree::SetBoxColor(const QColor& c) {
    if (Store(Box, c)) update();
}
void TWizardTree::SetColor(const QColor& c) {
    if (Store(Background, c)) update();
}
void TWizardTree::SetFontColor(const QColor& c) {
    if (Store(TextColor, c)) update();
}
void TWizardTree::SetHorizontalSpace(int v) {
    if (Store(HS, v)) update();
}
void TWizardTree::SetVerticalSpace(int v) {
    if (Store(VS, v)) update();
}
void TWizardTree::SetBoxHeight(int v) {
    if (Store(H, v)) update();
}
void TWizardTree::SetBoxWidth(int v) {
    if (Store(W, v)) update();
}
void TWizardTree::SetLeftMargin(int v) {
    if (Store(Left, v)) update();
}
void TWizardTree::SetTopMargin(int v) {
    if (Store(Top, v)) update();
}

QRect TWizardTree::BoxRect(int i) const {
    // Each row takes 2*VS + H pixels; with the defaults (Top 4, VS 8, H 17) item 2's box starts at
    // y = 4 + 8 + 2*33 = 78. The first and last boxes sit at x = Left + HS = 8, the inner ones one
    // box and a space further, at 28.
    const int y = Top + VS + i * (2 * VS + H);
    const int x = IsOuter(i) ? Left + HS : Left + HS + W + HS;
    return QRect(x, y, W, H);
}

int TWizardTree::TitleLeft(int i) const {
    const QRect box = BoxRect(i);
    // Outer titles start past the inner column's centre line (8 + 16 + 4 + 8 + 4 = 40, the line
    // being at 36), so that line does not run through them; inner titles start HS after their box,
    // at 48.
    return IsOuter(i) ? box.x() + W + HS + W / 2 + HS : box.x() + W + HS;
}

QRect TWizardTree::ItemRect(int i) const {
    QFont f = font();
    f.setBold(i == Index);
    // Measured with the same bold font that paint uses for the current step, so the hit width
    // follows the drawn title; at() throws for an index outside the list.
    const int titleWidth = QFontMetrics(f).horizontalAdvance(QString::fromStdString(ItemList.at(i)));
    const QRect box = BoxRect(i);
    return QRect(QPoint(box.x(), box.y()), QPoint(box.x() + W + HS + titleWidth, box.y() + H));
}

void TWizardTree::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is filled before the empty check, so an empty list shows a plain control.
    p.fillRect(rect(), Background);
    const int n = static_cast<int>(ItemList.size());
    if (n == 0) return;

    // The lines first: where they reach into a box, the box covers them.
    p.setPen(Line);
    if (n > 2) {
        const QRect first = BoxRect(0);
        const int innerCentre = first.x() + HS + W + W / 2;
        // The first box's connector leaves at VS below its top, runs right to the inner column's
        // centre and down to the second box.
        p.drawLine(first.x() + W, first.y() + VS, innerCentre, first.y() + VS);
        p.drawLine(innerCentre, first.y() + VS, innerCentre, BoxRect(1).y() + VS);
        // Joins each inner box to the next, from box 1 up to box n-2; with 4 items that is one
        // line, between boxes 1 and 2.
        for (int i = 1; i + 1 < n - 1; ++i) {
            const QRect a = BoxRect(i), b = BoxRect(i + 1);
            p.drawLine(a.x() + W / 2, a.y() + H, b.x() + W / 2, b.y());
        }
        const QRect before = BoxRect(n - 2);
        const int lastY = BoxRect(n - 1).y() + VS;
        p.drawLine(before.x() + W / 2, before.y() + H, before.x() + W / 2, lastY);
        // Runs left from the inner centre to before.x() - W + 1 (36 to 13 with the defaults),
        // ending inside the last box, which is painted over it afterwards.
        p.drawLine(before.x() + W / 2, lastY, before.x() - W + 1, lastY);
    }
    if (n > 1) {
        const int x = Left + HS + W / 2;
        // The outer column's line, at x = Left + HS + W/2 (16 by default), runs from the bottom of
        // the first box to the top of the last.
        p.drawLine(x, BoxRect(0).y() + H, x, BoxRect(n - 1).y());
    }

    for (int i = 0; i < n; ++i) {
        const QRect box = BoxRect(i);
        p.fillRect(box, i == Index ? SelectedBox : Box);
        QFont f = font();
        f.setBold(i == Index);
        p.setFont(f);
        const QFontMetrics m(f);
        const QString title = QString::fromStdString(ItemList[static_cast<size_t>(i)]);
        // Centres the title vertically in its box.
        const int top = box.y() + (H - m.height()) / 2;
        const QRect text(TitleLeft(i), top, m.horizontalAdvance(title) + 2, m.height());
        // The title's background, two pixels wider than the text, hides any line that passes
        // behind it.
        p.fillRect(text, Background);
        p.setPen(TextColor);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setPen(Line);
    }
}

void TWizardTree::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    for (int i = 0; i < static_cast<int>(ItemList.size()); ++i) {
        if (!ItemRect(i).contains(pos)) continue;
        // A click on the current step does nothing: neither OnChanging nor OnChange is called.
        if (i == Index) return;
        Guarded([&] {
            bool allow = true;
            // A handler that sets allow to false leaves Index unchanged and skips the repaint and
            // OnChange. Only the first item whose rectangle contains the point is handled.
            if (OnChanging) OnChanging(*this, i, allow);
            if (!allow) return;
            Index = i;
            update();
            if (OnChange) OnChange(*this);
        });
        return;
    }
}

}  // namespace quorlix
