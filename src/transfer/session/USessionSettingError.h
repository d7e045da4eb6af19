#pragma once
// ESessionSettingError: a setting of the session cannot work (a key is empty, names something the
// source or target does not have, or does not match the other keys). It is raised before anything
// is written, and the message that reaches the user names the key and the session file.
#include <string>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

class ESessionSettingError : public Exception {
public:
    // key: the session-file key the message is about ("DestTable", "UpdateKey", ...).
    ESessionSettingError(std::string key, const std::string& message) : Exception(message), Key(std::move(key)) {}
    std::string Key;
};

// message + ' (key "<key>" in the session file <file>)'; without a file name the file is left out.
std::string SessionSettingText(const std::string& message, const std::string& key, const std::string& sessionFile);

}  // namespace quorlix
