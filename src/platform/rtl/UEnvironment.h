#pragma once
// The process environment and the user's standard folders. Every folder returned ends with "/".
#include <string>
#include <string_view>

namespace quorlix {

// Empty when unset.
std::string GetEnvVar(std::string_view name);
// Sets the variable for this process (and the programs it starts). Raises Exception naming the
// variable when the name is empty or holds "=".
void SetEnvVar(std::string_view name, std::string_view value);

// $HOME, else the home folder of the user's account, else "/".
std::string GetHomeDir();
// $XDG_CONFIG_HOME when it is an absolute path, else the home folder + ".config/".
std::string GetXdgConfigDir();
// XDG_DOCUMENTS_DIR as the user-dirs.dirs file of the configuration folder names it (or, when the
// file does not, the environment variable), else the home folder.
std::string GetDocumentsDir();
// The running program's file (/proc/self/exe), and its folder.
std::string GetProgramFile();
std::string GetProgramDir();

}  // namespace quorlix
