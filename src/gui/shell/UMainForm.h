#pragma once
// The main window of the program.
#include <QMainWindow>

namespace quorlix {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};

// The main window while the message loop runs; not owned here.
extern TMainForm* gMainForm;

}  // namespace quorlix
