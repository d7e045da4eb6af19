/*
 * Locates the local Oracle client configuration and reads its net service names. The Oracle home
 * comes from ORACLE_HOME or the first usable oratab entry, and tnsnames.ora is looked for under
 * TNS_ADMIN or that home. ParseTnsNamesAliases tokenizes the file and collects each name that
 * precedes an "=" outside all parentheses. The oratab path is kept in a function-local static, so
 * SetOratabFileName can redirect it before the home is read.
 */
#include "db/logon/UOracleClient.h"

#include <cctype>

#include "platform/rtl/UEnvironment.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// A function-local static: it is set up before first use and shared by every caller.
std::string& OratabFileName() {
    static std::string name = "/etc/oratab";
    return name;
}

// The home of the first "SID:HOME:Y|N" line of the oratab file.
std::string OratabHome() {
    if (!FileExists(OratabFileName())) return std::string();
    TStringList lines;
    try {
        lines.LoadFromFile(OratabFileName());
    } catch (const Exception&) {
        return std::string();
    }
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> parts = SplitString(line, ":");
        // Example: "XE:/opt/oracle:N" gives /opt/oracle. Blank lines, comment lines and entries
        // with an empty home are skipped, and only the first usable entry counts.
        if (parts.size() >= 2 && !Trim(parts[1]).empty()) return Trim(parts[1]);
    }
    return std::string();
}

enum class TTokenKind { tkIdent, tkNumber, tkSymbol };

struct TToken {
    TTokenKind Kind;
    std::string Text;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// Unlike the first character, later ones may also be digits or "$".
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

}  // namespace

void SetOratabFileName(const std::string& fileName) { OratabFileName() = fileName; }

std::string GetOracleRegistryValue(const std::string& name) {
    if (name != "ORACLE_HOME") return std::string();
    const std::string env = GetEnvVar("ORACLE_HOME");
    // The environment variable wins over oratab even when the two name different homes.
    return !env.empty() ? env : OratabHome();
}

std::string GetOracleHome() { return GetOracleRegistryValue("ORACLE_HOME"); }

std::string GetTnsAdmin() {
    const std::string value = GetOracleRegistryValue("TNS_ADMIN");
    // GetOracleRegistryValue answers only ORACLE_HOME, so the environment variable decides here.
    return !value.empty() ? value : GetEnvVar("TNS_ADMIN");
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string FindTnsNamesFile() {
    const std::string admin = GetTnsAdmin();
    if (!admin.empty()) {
        const std::string file = JoinPath(admin, "tnsnames.ora");
        if (FileExists(file)) return file;
    }
    const std::string home = GetOracleHome();
    // Without a home there is nothing to look in (not the root folder).
    if (home.empty()) return std::string();
    // The two places are checked in this order, and the first file that exists is returned.
    for (const char* sub : {"network/admin/tnsnames.ora", "net80/admin/tnsnames.ora"}) {
        const std::string file = JoinPath(home, sub);
        if (FileExists(file)) return file;
    }
    return std::string();
}

void ParseTnsNamesAliases(const std::string& text, TStringList& list) {
    list.Clear();
    TStringList lines;
    lines.SetText(text);
    // Counting down keeps the remaining indexes valid while whole comment lines are deleted.
    for (size_t i = lines.Count(); i-- > 0;)
        if (StartsStr("#", Trim(lines[i]))) lines.Delete(i);
    const std::string body = lines.Text();

    std::vector<TToken> tokens;
    for (size_t i = 0; i < body.size();) {
        const char c = body[i];
        // Spaces, tabs, newlines and other control characters separate tokens and are dropped.
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
        } else if (c == '#') {
            while (i < body.size() && body[i] != '\n') ++i;
        } else if (IsIdentStart(c)) {
            size_t j = i;
            while (j < body.size() && IsIdentChar(body[j])) ++j;
            tokens.push_back({TTokenKind::tkIdent, body.substr(i, j - i)});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < body.size() && std::isdigit(static_cast<unsigned char>(body[j]))) ++j;
            tokens.push_back({TTokenKind::tkNumber, body.substr(i, j - i)});
            i = j;
        } else {
            // Anything else, such as "(", ")", "=", "." or "-", becomes a one-character symbol.
            tokens.push_back({TTokenKind::tkSymbol, std::string(1, c)});
            ++i;
        }
    }

    int depth = 0;
    std::string name;
    std::string previous;
    for (const TToken& t : tokens) {
        // Only tokens outside parentheses build a name. Symbols other than "-" are left out of it,
        // so "MY-DB" keeps its hyphen.
        if (depth == 0 && (t.Kind != TTokenKind::tkSymbol || t.Text == "-")) {
            if (previous == ".") {
                // A part after a dot is joined with its dot, except WORLD: "PROD.WORLD" gives
                // "PROD", while "SALES.EXAMPLE" stays whole.
                if (UpperCase(t.Text) != "WORLD") name += "." + t.Text;
            } else {
                name += t.Text;
            }
        }
        if (t.Text == "(") {
            ++depth;
        } else if (t.Text == ")") {
            --depth;
        } else if (t.Text == "=" && depth == 0) {
            list.Add(name);
            name.clear();
        }
        previous = t.Text;
    }
}

void GetTnsNamesAliases(TStringList& list) {
    list.Clear();
    const std::string file = FindTnsNamesFile();
    // Without a file the list stays empty, and an unreadable file leaves it empty too.
    if (file.empty()) return;
    std::string text;
    try {
        text = ReadFileBytes(file);
    } catch (const Exception&) {
        return;
    }
    ParseTnsNamesAliases(text, list);
}

}  // namespace quorlix
