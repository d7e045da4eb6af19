#pragma once
// Message boxes of every window. A test can take every box instead of the screen (SetMessageHook):
// the hook sees what the user would read and gives the answer.
#include <functional>
#include <string>

class QWidget;

namespace quorlix {

enum class TMsgKind { Information, Warning, Error, Confirmation };
enum class TMsgButtons { Ok, OkCancel, YesNo };

struct TMessageRequest {
    TMsgKind Kind = TMsgKind::Information;
    std::string Caption;  // empty: the application's name
    std::string Text;
    TMsgButtons Buttons = TMsgButtons::Ok;
};

// Shows the box modally over parent (or the active window); true for OK or Yes.
bool ShowMessageBox(const TMessageRequest& request, QWidget* parent = nullptr);
void ShowMessage(const std::string& text, QWidget* parent = nullptr);
void ShowErrorBox(const std::string& caption, const std::string& text, QWidget* parent = nullptr);
// OK/Cancel; true for OK.
bool ConfirmOkCancel(const std::string& text, const std::string& caption = "", QWidget* parent = nullptr);
// Yes/No; true for Yes.
bool AskYesNo(const std::string& text, const std::string& caption = "", QWidget* parent = nullptr);

using TMessageHook = std::function<bool(const TMessageRequest&)>;
// With a hook set, boxes go to it and nothing is shown; an empty hook shows them again.
void SetMessageHook(TMessageHook hook);

}  // namespace quorlix
