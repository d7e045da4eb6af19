#pragma once
// Registers the windows of every window folder with the lower layers and with the main window
// (logon forms, dialog makers, the main window's pieces). Called once before the main window is
// made.
namespace quorlix {

void RegisterWindows();

}  // namespace quorlix
