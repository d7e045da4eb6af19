#include "gui/shell/UMainForm.h"

#include <QMenuBar>

namespace quorlix {

TMainForm* gMainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Quorlix");
    menuBar();  // the menus arrive with the window's actions
    resize(1000, 700);
}

}  // namespace quorlix
