#pragma once
// Registers the windows of every window folder with the lower layers and with the main window
// (logon forms, dialog makers, the main window's pieces). Called once before the main window is
// made.
namespace quorlix {

void RegisterWindows();
// Frees the windows that objects outside the window layer hold (the logons' forms); called after
// the main window closed, before the Qt application object goes.
void ReleaseWindows();

}  // namespace quorlix
