#pragma once
// The shell's links to the desktop: web pages and mail through the desktop's opener (xdg-open,
// started with an argument vector, never through a shell), the companion scheduling program by
// its name on the PATH, and the program's icon.
#include <string>

#include <QIcon>

namespace quorlix {

// Opens a URL, a mailto: link or a file with the desktop's default program. Raises Exception
// naming the target when the opener cannot be started.
void OpenUrl(const std::string& target);
// The help, home and support commands of the main window.
std::string GetHelpContentUrl();  // the web site + "/quorlix/help.html"
std::string GetHomepageUrl();     // the web site + "/quorlix/"
std::string GetSupportMailUrl();  // "mailto:" + the support address
// Starts the scheduling program "Tempravo"; raises Exception with a clear text when it is not
// installed.
void StartScheduledTasks();

// The program's icon (drawn, so no image files are needed).
QIcon AppIcon();

}  // namespace quorlix
