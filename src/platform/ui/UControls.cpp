/*
 * Implements the small Qt-based form controls: each constructor sets the widget's defaults, and
 * the item setters rebuild its contents from a vector of std::string. The radio group holds its
 * buttons in two places: a QButtonGroup whose ids are the item indices, and a vector used for
 * naming and selection. The buttons' object names follow the group's name whenever either changes.
 * The radio group and the link label pass clicks to an optional OnClick callback through Guarded.
 */
#include "platform/ui/UControls.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/UFormUtil.h"

namespace quorlix {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) { setRange(0, 1000000000); }

TPickComboBox::TPickComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

void TPickComboBox::SetItems(const std::vector<std::string>& items) {
    clear();
    for (const auto& i : items) addItem(QString::fromStdString(i));
}

std::vector<std::string> TPickComboBox::Items() const {
    std::vector<std::string> r;
    for (int i = 0; i < count(); ++i) r.push_back(itemText(i).toStdString());
    return r;
}

void TPickComboBox::SetText(const std::string& text) {
    // findText gives -1 for a text that is no item, so setCurrentIndex(-1) clears the selection
    // instead of keeping the old one.
    setCurrentIndex(findText(QString::fromStdString(text)));
}

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), Group(new QButtonGroup(this)) {
    // The layout is parented to the group box, which is why layout() in SetItems returns it.
    new QVBoxLayout(this);
    // idClicked comes only from clicks, not from setChecked, so SetItemIndex never runs OnClick.
    connect(Group, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick) Guarded(OnClick);
    });
    // Renaming the group renames its buttons too, e.g. "rgMode" gives "rgModeItem0",
    // "rgModeItem1", ...
    connect(this, &QObject::objectNameChanged, this, [this] { NameButtons(); });
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    for (QRadioButton* b : Buttons) delete b;
    Buttons.clear();
    // Ids restart at 0 on every rebuild, so a button's id equals its vector index, which ItemIndex
    // and SetItemIndex rely on.
    int id = 0;
    for (const auto& text : items) {
        auto* b = new QRadioButton(QString::fromStdString(text), this);
        layout()->addWidget(b);
        Group->addButton(b, id++);
        Buttons.push_back(b);
    }
    NameButtons();
}

void TRadioGroup::NameButtons() {
    for (size_t i = 0; i < Buttons.size(); ++i)
        Buttons[i]->setObjectName(objectName() + "Item" + QString::number(static_cast<int>(i)));
}

int TRadioGroup::ItemIndex() const { return Group->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(Buttons.size())) {
        Buttons[static_cast<size_t>(index)]->setChecked(true);
    } else if (QAbstractButton* b = Group->checkedButton()) {
        Group->setExclusive(false);
        b->setChecked(false);
        Group->setExclusive(true);
    }
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) { setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); }

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("color: #0000ee; text-decoration: underline;");
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Only a left-button release inside the label counts, so pressing and dragging off the label
    // cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // A slot on clicked may delete the label; the QPointer then turns null and OnClick is not read
    // from a destroyed object.
    QPointer<TLinkLabel> self(this);
    emit clicked();
    if (self && OnClick) Guarded(OnClick);
}

}  // namespace quorlix
