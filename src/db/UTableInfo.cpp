/*
 * Reads flag texts leniently and writes them as "-1" or "0". Gathers a table's unique keys from
 * its primary-key flags and its UNIQUE indexes, dropping empty and repeated column sets.
 */
#include "db/UTableInfo.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

bool ReadFlag(std::string_view text) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    if (SameText(s, "True")) return true;
    int64_t n = 0;
    // Whole numbers: "-1" and "2" are true, "0" is false.
    if (TryStrToInt64(s, n)) return n != 0;
    // Decimal numbers ("1.0") count as numbers too.
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole text must parse: "1.0" is true and "0.0" false, while "1.0x" or "yes" stop early
    // and are false.
    if (end && *end == '\0') return d != 0.0;
    return false;
}

std::string FlagText(bool value) { return value ? "-1" : "0"; }

std::vector<std::vector<std::string>> UniqueKeys(const TTableInfo& info) {
    std::vector<std::vector<std::string>> keys;
    // Column sets compared without order and letter case: a catalog may list the primary key as
    // an index as well.
    auto sameSet = [](std::vector<std::string> a, std::vector<std::string> b) {
        // Both lists are copies, so the caller's keys keep their case and order; e.g. {Id, Name}
        // equals {NAME, ID}.
        for (auto* list : {&a, &b}) {
            for (std::string& name : *list) name = UpperCase(name);
            std::sort(list->begin(), list->end());
        }
        return a == b;
    };
    auto add = [&](std::vector<std::string> key) {
        // A table without flagged key columns, or an index without columns, adds nothing.
        if (key.empty()) return;
        for (const auto& known : keys)
            if (sameSet(known, key)) return;
        keys.push_back(std::move(key));
    };
    std::vector<std::string> primary;
    for (const std::string& name : info.FieldNames)
        if (TTableInfo::Flag(info.PrimaryKeys, name)) primary.push_back(name);
    add(primary);
    for (size_t i = 0; i < info.IndexTypes.Count(); ++i) {
        if (info.IndexTypes.ValueFromIndex(i) != "UNIQUE") continue;
        std::vector<std::string> columns;
        for (const std::string& column : SplitString(info.IndexColumns.Values(info.IndexTypes.Names(i)), ","))
            if (!Trim(column).empty()) columns.push_back(Trim(column));
        add(columns);
    }
    return keys;
}

}  // namespace quorlix
