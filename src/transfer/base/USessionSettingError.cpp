#include "transfer/base/USessionSettingError.h"

#include <limits>
#include <set>

#include "platform/rtl/UIniFile.h"

namespace quorlix {

std::string SessionSettingText(const std::string& message, const std::string& key,
                               const std::string& sessionFile) {
    std::string text = message;
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    text += " (key \"" + key + "\"";
    if (!sessionFile.empty()) text += " in the session file " + sessionFile;
    return text + ").";
}

int64_t SessionNumber(const std::string& text, const std::string& key, const std::string& sessionFile,
                      int64_t min, int64_t max) {
    // Decimal digits only, as the program writes them: the platform's conversion would also take
    // "0x10" and "+5". A minus sign is read, so that a number below the range is told as such.
    const std::string digits = Trim(text);
    const size_t start = !digits.empty() && digits[0] == '-' ? 1 : 0;
    const bool decimal =
        digits.size() > start && digits.find_first_not_of("0123456789", start) == std::string::npos;
    int64_t value = 0;
    if (decimal && TryStrToInt64(digits, value) && value >= min && value <= max) return value;
    const std::string range = max == std::numeric_limits<int64_t>::max()
                                  ? "of " + IntToStr(min) + " or more"
                                  : "from " + IntToStr(min) + " to " + IntToStr(max);
    throw ESessionSettingError(key, "The value \"" + text + "\" is not a whole number " + range, sessionFile);
}

int64_t ReadSessionNumber(const TIniFile& ini, const std::string& section, const std::string& key,
                          int64_t def, int64_t min, int64_t max) {
    // A missing key gives the default; an empty one was never written (the number always is).
    if (!ini.ValueExists(section, key)) return def;
    return SessionNumber(ini.ReadString(section, key, ""), key, ini.FileName(), min, max);
}

std::optional<std::string> FirstNamedTwice(const std::vector<std::string>& names) {
    std::set<std::string> seen;
    for (const std::string& name : names)
        if (!seen.insert(name).second) return name;
    return std::nullopt;
}

void RefuseNamedTwice(const std::vector<std::string>& names, const std::string& key,
                      const std::string& sessionFile) {
    if (const std::optional<std::string> name = FirstNamedTwice(names))
        throw ESessionSettingError(key,
                                   "The list names the collection \"" + *name +
                                       "\" twice: it would be copied twice. Name each collection once",
                                   sessionFile);
}

}  // namespace quorlix
