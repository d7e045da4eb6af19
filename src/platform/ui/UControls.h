#pragma once
// The small controls the forms are made of, on Qt Widgets: number edit, pick-only combo box, radio
// group, memo, link label and image list. Each carries the component name its form gives it as its
// objectName; code finds controls by those names.
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace quorlix {

// A whole-number edit with up and down buttons (0 to 1,000,000,000 unless set).
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);
    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
};

// A drop-down list that takes only its own items: a text that is no item selects nothing.
class TPickComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TPickComboBox(QWidget* parent = nullptr);
    void SetItems(const std::vector<std::string>& items);
    std::vector<std::string> Items() const;
    std::string Text() const { return currentText().toStdString(); }
    void SetText(const std::string& text);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }
};

// A framed group of radio buttons, one per item; the buttons are named after the group
// (objectName + "Item" + index) so that snapshots of a page tell them apart.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const;  // -1 without a choice
    void SetItemIndex(int index);
    size_t Count() const { return Buttons.size(); }
    std::function<void()> OnClick;

private:
    void NameButtons();
    QButtonGroup* Group;
    std::vector<QRadioButton*> Buttons;
};

// A multi-line text with a vertical scroll bar; lines joined with LF as Qt keeps them.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
    std::string Text() const { return toPlainText().toStdString(); }
    void SetText(const std::string& text) { setPlainText(QString::fromStdString(text)); }
    void AddLine(const std::string& line) { appendPlainText(QString::fromStdString(line)); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
};

// A blue, underlined label with a hand cursor that reacts to a click.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString& text = QString(), QWidget* parent = nullptr);
    std::function<void()> OnClick;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The pictures of a tree or a menu, by index.
using TImageList = std::vector<QIcon>;

}  // namespace quorlix
