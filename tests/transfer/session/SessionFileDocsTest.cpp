// docs/session-file.md against what the sessions write: every key its [Convert] tables list is a key
// some kind of session saves, in the kinds the table names, and every key a session saves is listed.
// What the sessions save is read from the pinned files under golden/, which set every key: the
// golden test holds them byte for byte to what the models' key tables save.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

using TKinds = std::set<std::string>;  // session file extensions
using TKeyKinds = std::map<std::string, TKinds>;

const TKinds kAllKinds = {".uld", ".ulq", ".uls", ".ula"};

// The texts between backticks.
std::vector<std::string> Quoted(const std::string& text) {
    std::vector<std::string> result;
    for (size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at)) {
        const size_t end = text.find('`', at + 1);
        if (end == std::string::npos) break;
        result.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return result;
}

// A "kinds" cell: "all", "all but `.ula`", or the extensions.
TKinds ParseKinds(const std::string& cell) {
    const std::string text = Trim(cell);
    if (text == "all") return kAllKinds;
    TKinds kinds;
    for (const std::string& ext : Quoted(text)) kinds.insert(ext);
    if (StartsStr("all but", text)) {
        TKinds rest = kAllKinds;
        for (const std::string& ext : kinds) rest.erase(ext);
        return rest;
    }
    return kinds;
}

// The keys of the tables headed "| key | kinds |" in the part "## `[Convert]` ..." of the page.
TKeyKinds DocumentedConvertKeys() {
    std::istringstream page(ReadFileBytes(std::string(QX_DOCS_DIR) + "/session-file.md"));
    TKeyKinds keys;
    bool inConvert = false, inKeyTable = false;
    for (std::string line; std::getline(page, line);) {
        if (StartsStr("## ", line)) inConvert = StartsStr("## `[Convert]`", line);
        if (!inConvert) continue;
        if (StartsStr("| key | kinds |", line)) {
            inKeyTable = true;
            continue;
        }
        if (!StartsStr("|", line)) inKeyTable = false;
        if (!inKeyTable || StartsStr("|---", line)) continue;
        const std::vector<std::string> cells = SplitString(line, "|");
        EXPECT_GE(cells.size(), 3u) << line;
        if (cells.size() < 3) continue;
        for (const std::string& key : Quoted(cells[1])) {
            EXPECT_EQ(keys.count(key), 0u) << "listed twice: " << key;
            keys[key] = ParseKinds(cells[2]);
        }
    }
    return keys;
}

// The keys each pinned session file holds in its section.
TKeyKinds SavedConvertKeys() {
    TKeyKinds keys;
    for (const std::string& ext : kAllKinds) {
        TStringList names;
        TIniFile(std::string(QX_SESSION_GOLDEN_DIR) + "/orders" + ext).ReadSection("Convert", names);
        for (const std::string& key : names.Lines()) keys[key].insert(ext);
    }
    return keys;
}

std::string Text(const TKinds& kinds) {
    std::string text;
    for (const std::string& k : kinds) text += (text.empty() ? "" : " ") + k;
    return text;
}

TEST(SessionFileDocs, ConvertKeysAreTheKeysTheSessionsSaveInTheirKinds) {
    const TKeyKinds documented = DocumentedConvertKeys();
    const TKeyKinds saved = SavedConvertKeys();
    ASSERT_FALSE(saved.empty());
    for (const auto& [key, kinds] : documented) {
        const auto it = saved.find(key);
        if (it == saved.end()) {
            ADD_FAILURE() << "docs/session-file.md lists " << key << ", which no session saves";
            continue;
        }
        EXPECT_EQ(Text(kinds), Text(it->second)) << "the kinds of " << key;
    }
    for (const auto& [key, kinds] : saved)
        EXPECT_EQ(documented.count(key), 1u) << "the sessions " << Text(kinds) << " save " << key
                                             << ", which docs/session-file.md does not list";
}

}  // namespace
}  // namespace quorlix
