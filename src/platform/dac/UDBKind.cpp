/*
 * Looks up database kinds by the exact type name of the kind table or by the DBMS name a server
 * reports, and lists every kind; both lookups return the first match in table order, or nothing.
 */
#include "platform/dac/UDBKind.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::optional<TDBKind> FindDBKind(std::string_view typeName) {
    for (const TDBKindInfo& info : kDBKinds)
        if (typeName == info.TypeName) return info.Kind;
    return std::nullopt;
}

std::optional<TDBKind> DBKindOfDbmsName(std::string_view dbmsName) {
    // clang-format off
    static constexpr struct { const char* Name; TDBKind Kind; } kNames[] = {
        {"PostgreSQL", TDBKind::dkPostgreSQL}, {"MySQL", TDBKind::dkMySQL},   {"MariaDB", TDBKind::dkMySQL},
        {"SQLite", TDBKind::dkSQLite},         {"Firebird", TDBKind::dkInterBase},
        {"InterBase", TDBKind::dkInterBase},   {"Microsoft SQL Server", TDBKind::dkSQLServer},
        {"Oracle", TDBKind::dkOracle},         {"DB2", TDBKind::dkDB2},
    };
    // clang-format on
    const std::string name = Trim(std::string(dbmsName));
    // The first row whose name starts the trimmed text wins, so "MariaDB" gives MySQL and
    // "Firebird" gives InterBase.
    for (const auto& n : kNames)
        if (StartsText(n.Name, name)) return n.Kind;
    return std::nullopt;
}

std::array<TDBKind, kDBKindCount> AllDBKinds() {
    std::array<TDBKind, kDBKindCount> kinds{};
    for (size_t i = 0; i < kDBKindCount; ++i) kinds[i] = kDBKinds[i].Kind;
    return kinds;
}

}  // namespace quorlix
