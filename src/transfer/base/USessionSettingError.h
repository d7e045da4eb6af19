#pragma once
// ESessionSettingError: a setting of the session cannot work (a key is empty, names something the
// source or target does not have, holds no value the key takes, or does not match the other keys).
// It is raised before anything is written, and the message that reaches the user names the key and
// the session file.
//
// The number keys of a session are read through ReadSessionNumber / SessionNumber: a value that is
// no number, or lies outside the key's range, is refused instead of being taken as a default.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TIniFile;

// message + ' (key "<key>" in the session file <file>)'; without a file name the file is left out.
std::string SessionSettingText(const std::string& message, const std::string& key,
                               const std::string& sessionFile);

class ESessionSettingError : public Exception {
public:
    // key: the session-file key the message is about ("DestTable", "UpdateKey", ...). The catcher
    // that knows the session adds the key and the file to the message (SessionSettingText).
    ESessionSettingError(std::string key, const std::string& message)
        : Exception(message), Key(std::move(key)) {}
    // Raised where the file is known: the message names the key and the file already.
    ESessionSettingError(std::string key, const std::string& message, const std::string& sessionFile)
        : Exception(SessionSettingText(message, key, sessionFile)),
          Key(std::move(key)),
          SessionFile(sessionFile) {}
    std::string Key;
    // Not empty when the message names the file already.
    std::string SessionFile;
};

// The whole number text holds (blanks around it allowed) when it lies from min to max; anything
// else, an empty text too, raises ESessionSettingError naming the key, the value, what the key
// takes and the file.
int64_t SessionNumber(const std::string& text, const std::string& key, const std::string& sessionFile,
                      int64_t min, int64_t max);
// SessionNumber of the key's value in the section of ini; def when the key is missing (an empty
// value is refused: the program always writes the number).
int64_t ReadSessionNumber(const TIniFile& ini, const std::string& section, const std::string& key,
                          int64_t def, int64_t min, int64_t max);

// The first name that stands twice among names (compared exactly), or nullopt.
std::optional<std::string> FirstNamedTwice(const std::vector<std::string>& names);

// A list of collections (or other source items) names each once: a name given twice would be
// copied twice into the target. Names compare with their letter case, as MongoDB's collection
// names do ("Mixed" and "mixed" are two). Raises ESessionSettingError naming the name, the key and
// the file otherwise.
void RefuseNamedTwice(const std::vector<std::string>& names, const std::string& key,
                      const std::string& sessionFile);

}  // namespace quorlix
