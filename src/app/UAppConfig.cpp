#include "app/UAppConfig.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/UEnvironment.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
const char* const kAppSection = "App";
}  // namespace

std::string GetAppConfigPath(const std::string& productName) {
    // The folder is named after the product itself, so the command-line and suffixed builds of the
    // program share it without any renaming of the folder name.
    return IncludeTrailingPathDelimiter(GetXdgConfigDir()) + productName + "/";
}

std::string GetAppConfigFileName() { return GetAppConfigPath("Quorlix") + "conf.ini"; }

std::string ForceAppConfigPath() {
    std::string path = GetAppConfigPath("Quorlix");
    if (DirectoryExists(path)) return path;
    // Parents are ordinary folders; the configuration folder itself holds saved logons: user only.
    std::string folder = ExcludeTrailingPathDelimiter(path);
    ForceDirectories(ExtractFileDir(folder));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw EInOutError("Cannot create folder \"" + folder + "\": " + std::strerror(errno));
    return path;
}

std::string ReadAppConfig(const std::string& key) {
    TIniFile ini(GetAppConfigFileName());
    return ini.ReadString(kAppSection, key, "");
}

void WriteAppConfig(const std::string& key, const std::string& value) {
    ForceAppConfigPath();
    TIniFile ini(GetAppConfigFileName());
    ini.WriteString(kAppSection, key, value);
}

bool ReadIniBool(TIniFile& ini, const std::string& section, const std::string& key, bool def) {
    if (!ini.ValueExists(section, key)) return def;
    std::string text = ini.ReadString(section, key, "");
    if (!text.empty() && text[0] == '1') return true;
    return StrToBoolDef(text, def);
}

std::string ReadIniString(const std::string& fileName, const std::string& section, const std::string& key,
                          const std::string& def) {
    TIniFile ini(fileName);
    return ini.ReadString(section, key, def);
}

}  // namespace quorlix
