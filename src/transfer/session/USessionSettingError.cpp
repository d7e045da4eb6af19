/*
 * Builds the user's text of a session setting error: the message without trailing spaces or dots,
 * then the key and the file.
 */
#include "transfer/session/USessionSettingError.h"

namespace quorlix {

std::string SessionSettingText(const std::string& message, const std::string& key, const std::string& sessionFile) {
    std::string text = message;
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    text += " (key \"" + key + "\"";
    if (!sessionFile.empty()) text += " in the session file " + sessionFile;
    return text + ").";
}

}  // namespace quorlix
