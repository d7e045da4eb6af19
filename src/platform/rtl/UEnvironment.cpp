/*
 * Works out the process environment and the XDG folders. GetHomeDir is the base and
 * GetXdgConfigDir locates user-dirs.dirs. GetDocumentsDir parses that file with UserDirsValue,
 * then falls back to the environment variable and finally to the home folder.
 */
#include "platform/rtl/UEnvironment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// A path from user-dirs.dirs: "$HOME/..." or an absolute path, double-quoted, "\" escaping.
std::string UserDirsValue(std::string_view raw, const std::string& home) {
    std::string v = Trim(raw);
    // Quotes are removed only as a matching pair; a backslash keeps the character after it, so \"
    // gives a quote.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    std::string unescaped;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        unescaped.push_back(v[i]);
    }
    if (unescaped == "$HOME") return home;
    // home already ends with "/", so "$HOME/Docs" becomes home plus "Docs" with no doubled
    // delimiter. A relative value gives an empty string, which the caller treats as not named.
    if (StartsStr("$HOME/", unescaped)) return home + unescaped.substr(6);
    if (StartsStr("/", unescaped)) return unescaped;
    return std::string();
}

}  // namespace

std::string GetEnvVar(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? std::string(v) : std::string();
}

void SetEnvVar(std::string_view name, std::string_view value) {
    std::string n(name);
    if (n.empty() || n.find('=') != std::string::npos)
        throw Exception("Invalid environment variable name \"" + n + "\"");
    if (::setenv(n.c_str(), std::string(value).c_str(), 1) != 0)
        throw Exception("Cannot set environment variable \"" + n + "\": " + std::strerror(errno));
}

std::string GetHomeDir() {
    std::string home = GetEnvVar("HOME");
    if (home.empty()) {
        // The account database is consulted only when HOME is unset or empty.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return IncludeTrailingPathDelimiter(home.empty() ? "/" : home);
}

std::string GetXdgConfigDir() {
    std::string dir = GetEnvVar("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored.
    if (StartsStr("/", dir)) return IncludeTrailingPathDelimiter(dir);
    return GetHomeDir() + ".config/";
}

std::string GetDocumentsDir() {
    const std::string home = GetHomeDir();
    const std::string file = GetXdgConfigDir() + "user-dirs.dirs";
    if (FileExists(file)) {
        TStringList lines;
        try {
            lines.SetText(ReadFileBytes(file));
        } catch (const EInOutError&) {
            // An unreadable user-dirs file means "no documents folder named": fall back below.
        }
        std::string found;
        for (const auto& line : lines) {
            std::string t = Trim(line);
            // 18 is the length of "XDG_DOCUMENTS_DIR=". Each matching line overwrites the one
            // before, so the last one decides even when its value is unusable.
            if (StartsStr("XDG_DOCUMENTS_DIR=", t)) found = UserDirsValue(t.substr(18), home);
        }
        if (!found.empty()) return IncludeTrailingPathDelimiter(found);
    }
    std::string env = GetEnvVar("XDG_DOCUMENTS_DIR");
    if (StartsStr("/", env)) return IncludeTrailingPathDelimiter(env);
    return home;
}

std::string GetProgramFile() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminator, so the string is built from the length n; a failed call gives
    // an empty string.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string GetProgramDir() { return ExtractFilePath(GetProgramFile()); }

}  // namespace quorlix
