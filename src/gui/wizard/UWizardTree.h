#pragma once
// TWizardTree: the step list on the left of every wizard page, a vertical chain of step boxes drawn
// by the control itself; the current step's box is highlighted and its title bold. The first and
// the last step sit at the left margin, the steps between are indented one box to the right. A
// click on a step only moves the highlight (after OnChanging allowed it); the pages do not navigate
// by it. GUI thread only.
#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace quorlix {

class TWizardTree : public QWidget {
    Q_OBJECT
public:
    explicit TWizardTree(QWidget* parent = nullptr);

    const std::vector<std::string>& Items() const { return ItemList; }
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const { return Index; }
    // Below -1 and from the item count on the value is ignored; -1 clears the highlight.
    void SetItemIndex(int index);

    QColor LineColor() const { return Line; }
    void SetLineColor(const QColor& c);
    QColor SelectedBoxColor() const { return SelectedBox; }
    void SetSelectedBoxColor(const QColor& c);
    QColor BoxColor() const { return Box; }
    void SetBoxColor(const QColor& c);
    QColor Color() const { return Background; }
    void SetColor(const QColor& c);
    QColor FontColor() const { return TextColor; }
    void SetFontColor(const QColor& c);
    int HorizontalSpace() const { return HS; }
    void SetHorizontalSpace(int v);
    int VerticalSpace() const { return VS; }
    void SetVerticalSpace(int v);
    int BoxHeight() const { return H; }
    void SetBoxHeight(int v);
    int BoxWidth() const { return W; }
    void SetBoxWidth(int v);
    int LeftMargin() const { return Left; }
    void SetLeftMargin(int v);
    int TopMargin() const { return Top; }
    void SetTopMargin(int v);
    std::string Version() const { return "1.0"; }
    // Ignored: the version is fixed.
    void SetVersion(const std::string&) {}

    // Asked before a click changes the step; set allow false to refuse.
    std::function<void(TWizardTree& sender, int newIndex, bool& allow)> OnChanging;
    // After a click changed the step.
    std::function<void(TWizardTree& sender)> OnChange;

    // The box of item i and its hit rectangle (the box plus its title), in widget coordinates.
    QRect BoxRect(int i) const;
    QRect ItemRect(int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool IsOuter(int i) const { return i == 0 || i == static_cast<int>(ItemList.size()) - 1; }
    int TitleLeft(int i) const;

    std::vector<std::string> ItemList{"Start", "First Page", "Second Page", "Finish"};
    int Index = 0;
    QColor Line{Qt::white};
    QColor SelectedBox{0, 255, 0};
    QColor Box{128, 128, 128};
    QColor Background{Qt::black};
    QColor TextColor{Qt::white};
    int HS = 4;
    int VS = 8;
    int H = 17;
    int W = 16;
    int Left = 4;
    int Top = 4;
};

}  // namespace quorlix
