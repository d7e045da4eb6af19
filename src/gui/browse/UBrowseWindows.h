#pragma once
// Registers the browsing windows with the main window: the two object trees and the two page
// managers (MongoDB query pages, SQL pages).
namespace quorlix {

void RegisterBrowseWindows();

}  // namespace quorlix
