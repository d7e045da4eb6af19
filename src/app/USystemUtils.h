#pragma once
// Small system services: architecture and operating-system texts, the user-interface language,
// the decimal separator, program and documents folders, environment variables, available memory and
// running a program with its output captured (never through a shell).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/UEnvironment.h"

namespace quorlix {

class TStringList;

// "x86_64", "aarch64", ... as the build names it; "Unknown" for a build without a name.
std::string GetAppArchName();
// The running system's name and release, e.g. "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))";
// "Unknown OS version" when the system tells nothing.
std::string GetOSVersionText();
// The value after the last "--LANG", "-l" or "--lang" among the program's parameters (a parameter
// that is the very last one is ignored), else $LANG, else the language of the default locale.
std::string GetUILanguage(const std::vector<std::string>& params);
std::string GetUILanguage();
// The decimal separator of the user's default number format (LC_NUMERIC of the environment).
char GetDecimalSeparator();
// The user's documents folder, ending with "/".
std::string GetDocumentsPath();
// The full file name of the running program, and its folder ending with "/".
std::string GetAppExeName();
std::string GetAppPath();

// GetEnvVar and SetEnvVar are those of platform/rtl/UEnvironment.h (this process and the programs it
// starts see a change; there is no settings broadcast here).
// Nothing when the value already contains `value` (case-sensitive substring); else value + sep + old
// value, or value alone when the old value is empty. Paths are separated by ":" here.
void PrependToEnvVar(const std::string& name, const std::string& value, char separator = ':');
// Puts a folder first on the library search path of client libraries loaded at run time.
void AddFolderToPathEnv(const std::string& folder);

uint64_t GetAvailablePhysicalMemory();

// Runs the program directly with the given arguments and puts its standard output into output, one
// line per item. Raises Exception when the program cannot be started.
void RunShellCommand(const std::string& program, const std::vector<std::string>& arguments,
                     TStringList& output);

// The parameters the program was started with (without the program name); set once by main.
void SetProgramParams(const std::vector<std::string>& params);
const std::vector<std::string>& GetProgramParams();
// Overwrites with "x" characters, in the process's own argument strings, the passwords among the
// name=value parameters: the value of every name that ends in "password" (any letter case) and the
// password of a connection string "scheme://user:password@..." in a name that ends in "uri". The
// names stay. Called once the parameters were copied (SetProgramParams), so that ps and
// /proc/<pid>/cmdline no longer show them while the program runs.
void HideParamPasswords(int argc, char** argv);

}  // namespace quorlix
