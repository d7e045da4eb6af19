/*
 * Refills a combo box with the encoding display names in table order, selecting the first; a null
 * box is ignored.
 */
#include "gui/UEncodingCombo.h"

#include <QComboBox>

#include "app/UTextFileUtil.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

void FillEncodingComboBox(QComboBox* combo) {
    if (!combo) return;
    TStringList names;
    GetEncodingDisplayNames(names);
    combo->clear();
    for (const std::string& name : names) combo->addItem(QString::fromStdString(name));
    if (combo->count() > 0) combo->setCurrentIndex(0);
}

}  // namespace quorlix
