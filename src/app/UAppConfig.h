#pragma once
// The per-user configuration folder and the application settings kept in its "conf.ini".
//
// Every file the program keeps for a user lives in one folder: $XDG_CONFIG_HOME/Quorlix/ (by default
// ~/.config/Quorlix/). The folder is created on demand, readable by the user only (0700), by the calls
// that write into it.
#include <string>

namespace quorlix {

class TIniFile;

// The configuration folder of the product, ending with "/"; it need not exist yet.
std::string GetAppConfigPath(const std::string& productName);
// GetAppConfigPath("Quorlix") + "conf.ini".
std::string GetAppConfigFileName();
// Creates the configuration folder (0700) when it is missing and returns its path.
std::string ForceAppConfigPath();

// One key of section "App" of "conf.ini": empty when the file or the key is missing.
std::string ReadAppConfig(const std::string& key);
// Writes key=value into section "App" of "conf.ini" (the folder is created when missing). An
// unwritable file raises EInOutError.
void WriteAppConfig(const std::string& key, const std::string& value);

// A value whose first character is "1" is true; otherwise the text is read as a Boolean text
// ("True"/"False" in any letter case, or a number, zero meaning false); missing or unreadable: def.
bool ReadIniBool(TIniFile& ini, const std::string& section, const std::string& key, bool def);
// One text of the named INI file, opened for this one call; def when missing.
std::string ReadIniString(const std::string& fileName, const std::string& section, const std::string& key,
                          const std::string& def);

}  // namespace quorlix
