/*
 * Non-template helpers behind the key walks: reading text and flags with fallback to older key
 * names, writing flags in either spelling, bounding numbers, and raising EProgrammingError for
 * table mistakes. The templates in the header call these for each row. Older names are read only
 * after the current key, and only while it gives nothing usable.
 */
#include "transfer/base/USessionKeys.h"

#include <limits>

#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionSettingError.h"

namespace quorlix::session_keys {

std::string ReadText(const TIniFile& ini, const std::string& section, const char* key, const char* def,
                     std::span<const char* const> older) {
    std::string text = ini.ReadString(section, key, def);
    // The first older name with a non-empty text wins; later ones are not read.
    for (size_t i = 0; text.empty() && i < older.size(); ++i) text = ini.ReadString(section, older[i], "");
    return text;
}

bool ReadFlag(const TIniFile& ini, const std::string& section, const char* key, bool def,
              std::span<const char* const> older) {
    bool value = ini.ReadBool(section, key, def);
    // A current key explicitly holding the default still falls through. Example: default false,
    // current "0", older "1" gives true.
    for (size_t i = 0; value == def && i < older.size(); ++i) value = ini.ReadBool(section, older[i], def);
    return value;
}

void WriteFlag(TIniFile& ini, const std::string& section, const char* key, bool value, bool minusOne) {
    // minusOne only changes how true is written ("-1" instead of "1").
    ini.WriteBool(section, key, value, minusOne ? "-1" : "1");
}

int ReadInteger(TIniFile& ini, const std::string& section, const char* key, int def) {
    // The bounds are the whole int range, so the value fits the cast.
    return static_cast<int>(ReadSessionNumber(ini, section, key, def, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

int64_t ReadCount(TIniFile& ini, const std::string& section, const char* key, int64_t def) {
    // The lower bound of 0 rejects negative counts.
    return ReadSessionNumber(ini, section, key, def, 0, std::numeric_limits<int64_t>::max());
}

TSessionKeyText ReadKeyText(const TIniFile& ini, const std::string& section, const char* key,
                            std::span<const char* const> older) {
    // Key starts as the current name and is replaced by the older name that supplied the text, so
    // a check can name the key it actually read.
    TSessionKeyText value{ini.ReadString(section, key, ""), key};
    for (size_t i = 0; value.Text.empty() && i < older.size(); ++i) {
        std::string text = ini.ReadString(section, older[i], "");
        if (!text.empty()) value = {std::move(text), older[i]};
    }
    return value;
}

// A table error, not bad file content, so it is raised as a programming error.
void RaiseIncompleteKey(const char* name, const char* walk) {
    throw EProgrammingError(std::string("The session key ") + name + " cannot be " + walk +
                            ": its row has no function for it and no mark that says why");
}

void RaiseNoSuchKey(const char* what) {
    throw EProgrammingError(std::string("No session key of the table holds ") + what);
}

}  // namespace quorlix::session_keys
