#include "app/USystemUtils.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/rtl/UEnvironment.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
std::vector<std::string>& ProgramParams() {
    static std::vector<std::string> params;
    return params;
}

std::string OsReleaseName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (StartsStr("PRETTY_NAME=", line)) return DequotedStr(Trim(line.substr(12)), '"');
    }
    return std::string();
}
}  // namespace

std::string GetAppArchName() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#else
    return "Unknown";
#endif
}

std::string GetOSVersionText() {
    struct utsname u {};
    if (::uname(&u) != 0) return "Unknown OS version";
    std::string text = std::string(u.sysname) + " " + u.release;
    std::string distro = OsReleaseName();
    if (!distro.empty()) text += " (" + distro + ")";
    return text;
}

std::string GetUILanguage(const std::vector<std::string>& params) {
    std::string lang;
    for (size_t i = 0; i + 1 < params.size(); ++i) {
        const std::string& p = params[i];
        if (p == "--LANG" || p == "-l" || p == "--lang") lang = params[i + 1];
    }
    if (!lang.empty()) return lang;
    lang = GetEnvVar("LANG");
    if (!lang.empty()) return lang;
    const char* loc = std::setlocale(LC_MESSAGES, nullptr);
    return loc ? loc : "";
}

std::string GetUILanguage() { return GetUILanguage(GetProgramParams()); }

char GetDecimalSeparator() {
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
    char sep = (radix && *radix) ? radix[0] : '.';
    ::freelocale(loc);
    return sep;
}

std::string GetDocumentsPath() { return IncludeTrailingPathDelimiter(GetDocumentsDir()); }

std::string GetAppExeName() { return GetProgramFile(); }

std::string GetAppPath() { return IncludeTrailingPathDelimiter(GetProgramDir()); }

void PrependToEnvVar(const std::string& name, const std::string& value, char separator) {
    std::string old = GetEnvVar(name);
    if (!old.empty() && old.find(value) != std::string::npos) return;
    SetEnvVar(name, old.empty() ? value : value + separator + old);
}

void AddFolderToPathEnv(const std::string& folder) { PrependToEnvVar("LD_LIBRARY_PATH", folder); }

uint64_t GetAvailablePhysicalMemory() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    while (in >> key >> kb >> unit)
        if (key == "MemAvailable:") return kb * 1024;
    long pages = ::sysconf(_SC_AVPHYS_PAGES);
    long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

void RunShellCommand(const std::string& program, const std::vector<std::string>& arguments,
                     TStringList& output) {
    output.Clear();
    RunProcess(program, arguments, output);
}

void SetProgramParams(const std::vector<std::string>& params) { ProgramParams() = params; }

const std::vector<std::string>& GetProgramParams() { return ProgramParams(); }

void HideParamPasswords(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg) continue;
        char* eq = std::strchr(arg, '=');
        if (!eq) continue;
        const std::string name = LowerCase(std::string(arg, eq));
        char* value = eq + 1;
        if (EndsStr("password", name)) {
            std::memset(value, 'x', std::strlen(value));
        } else if (EndsStr("uri", name)) {
            // scheme://user:password@host...: the text between the first ":" of the user part and
            // the "@" that ends it. A password written as it stands may hold "@", "/" or "?": all up
            // to the last "@" before the options goes. An "@" only in the options, after the hosts
            // and a "/" (appName=a@b), ends no user part.
            char* scheme = std::strstr(value, "://");
            if (!scheme) continue;
            char* user = scheme + 3;
            char* at = std::strchr(user, '@');
            if (!at) continue;
            char* query = std::strchr(user, '?');
            char* slash = std::strchr(user, '/');
            if (query && query < at && slash && slash < query) continue;
            char* options = std::strchr(at, '?');
            for (char* next = std::strchr(at + 1, '@'); next && (!options || next < options);
                 next = std::strchr(next + 1, '@'))
                at = next;
            char* colon = static_cast<char*>(std::memchr(user, ':', static_cast<size_t>(at - user)));
            if (colon) std::memset(colon + 1, 'x', static_cast<size_t>(at - colon - 1));
        }
    }
}

}  // namespace quorlix
