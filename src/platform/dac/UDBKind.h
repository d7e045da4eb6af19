#pragma once
// The database kinds the program knows: one row per kind with its type name, spelled as session
// files, logon sections and the connections' provider names spell it. Every layer keeps its own
// table from kind to what it makes (provider, dialect, dictionary, logon option, writer, ...),
// indexed by the kind and checked at compile time with CoversEveryKind.
//
// Matching: a type name is found by FindDBKind, exactly (letter case and blanks count): "mysql"
// is no kind. Provider names are the one exception: the provider registry ignores letter case and
// surrounding blanks, as connections have always been served.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quorlix {

enum class TDBKind {
    dkAccess,
    dkDB2,
    dkDBF,
    dkInterBase,
    dkMySQL,
    dkODBC,
    dkOracle,
    dkPostgreSQL,
    dkRedshift,
    dkSQLServer,
    dkAzureSQL,
    dkSQLite,
    dkMongoDB,
};

struct TDBKindInfo {
    TDBKind Kind;
    const char* TypeName;      // "SQL Server", "Azure SQL", ...
    const char* ProviderName;  // the provider a connection of the kind names ("SQL Server" for Azure SQL)
    bool Target;               // a relational target (false for the MongoDB source)
};

inline constexpr TDBKindInfo kDBKinds[] = {
    {TDBKind::dkAccess, "Access", "Access", true},
    {TDBKind::dkDB2, "DB2", "DB2", true},
    {TDBKind::dkDBF, "DBF", "DBF", true},
    {TDBKind::dkInterBase, "InterBase", "InterBase", true},
    {TDBKind::dkMySQL, "MySQL", "MySQL", true},
    {TDBKind::dkODBC, "ODBC", "ODBC", true},
    {TDBKind::dkOracle, "Oracle", "Oracle", true},
    {TDBKind::dkPostgreSQL, "PostgreSQL", "PostgreSQL", true},
    {TDBKind::dkRedshift, "Redshift", "Redshift", true},
    {TDBKind::dkSQLServer, "SQL Server", "SQL Server", true},
    {TDBKind::dkAzureSQL, "Azure SQL", "SQL Server", true},
    {TDBKind::dkSQLite, "SQLite", "SQLite", true},
    {TDBKind::dkMongoDB, "MongoDB", "MongoDB", false},
};

inline constexpr size_t kDBKindCount = std::size(kDBKinds);

constexpr size_t KindIndex(TDBKind kind) { return static_cast<size_t>(kind); }

// True when table has one row per kind, in the order of TDBKind (row i is kind i), so that
// table[KindIndex(kind)] is the kind's row. Every per-kind table is checked with it.
template <class TRow, size_t N>
constexpr bool CoversEveryKind(const TRow (&table)[N]) {
    if (N != kDBKindCount) return false;
    for (size_t i = 0; i < N; ++i)
        if (KindIndex(table[i].Kind) != i) return false;
    return true;
}
static_assert(CoversEveryKind(kDBKinds));

constexpr const TDBKindInfo& DBKindInfo(TDBKind kind) { return kDBKinds[KindIndex(kind)]; }
constexpr const char* DBKindTypeName(TDBKind kind) { return DBKindInfo(kind).TypeName; }

// The kind of a type name, compared exactly; nothing for an empty or unknown name.
std::optional<TDBKind> FindDBKind(std::string_view typeName);
// The kind of a server by the DBMS name an ODBC driver reports of it (SQL_DBMS_NAME: "PostgreSQL",
// "MariaDB", "Microsoft SQL Server", ...; its start, letter case and surrounding blanks ignored);
// nothing for a server of no kind of ours.
std::optional<TDBKind> DBKindOfDbmsName(std::string_view dbmsName);

// Every kind, in the order of TDBKind.
std::array<TDBKind, kDBKindCount> AllDBKinds();

}  // namespace quorlix
