#pragma once
// The encoding choices of the forms.
class QComboBox;

namespace quorlix {

// Clears the combo box, adds the display names of the encoding table in table order and selects
// the first.
void FillEncodingComboBox(QComboBox* combo);

}  // namespace quorlix
