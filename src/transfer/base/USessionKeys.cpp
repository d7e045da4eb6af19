#include "transfer/base/USessionKeys.h"

#include <limits>

#include "app/UAppConfig.h"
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

bool ReadFlag(TIniFile& ini, const std::string& section, const char* key, bool def, const char* older,
              bool minusOne) {
    if (minusOne) return StrToBool(ini.ReadString(section, key, def ? "-1" : "0"));
    if (!older) return ini.ReadBool(section, key, def);
    const bool value = ReadIniBool(ini, section, key, def);
    return value == def ? ReadIniBool(ini, section, older, def) : value;
}

void WriteFlag(TIniFile& ini, const std::string& section, const char* key, bool value, bool minusOne) {
    if (minusOne)
        ini.WriteString(section, key, value ? "-1" : "0");
    else
        ini.WriteBool(section, key, value);
}

int64_t ReadCount(TIniFile& ini, const std::string& section, const char* key, int64_t def) {
    return ReadSessionNumber(ini, section, key, def, 0, std::numeric_limits<int64_t>::max());
}

}  // namespace quorlix::session_keys
