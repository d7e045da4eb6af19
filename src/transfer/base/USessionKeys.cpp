#include "transfer/base/USessionKeys.h"

#include <limits>

#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionSettingError.h"

namespace quorlix::session_keys {

std::string ReadText(TIniFile& ini, const std::string& section, const char* key, const char* def,
                     const char* older) {
    std::string text = ini.ReadString(section, key, def);
    if (text.empty() && older) text = ini.ReadString(section, older, "");
    return text;
}

bool ReadFlag(TIniFile& ini, const std::string& section, const char* key, bool def, const char* older) {
    const bool value = ini.ReadBool(section, key, def);
    return older && value == def ? ini.ReadBool(section, older, def) : value;
}

void WriteFlag(TIniFile& ini, const std::string& section, const char* key, bool value, bool minusOne) {
    ini.WriteBool(section, key, value, minusOne ? "-1" : "1");
}

int64_t ReadCount(TIniFile& ini, const std::string& section, const char* key, int64_t def) {
    return ReadSessionNumber(ini, section, key, def, 0, std::numeric_limits<int64_t>::max());
}

}  // namespace quorlix::session_keys
