/*
 * Resolves provider names to provider instances and supplies the shared helpers that providers
 * build on. A name goes through RegistryKey to a creator. GetProvider builds each provider once
 * and caches it in Made, and RegisterProvider replaces a creator and drops the cached instance.
 * The file also holds the in-memory and streaming cursors, plus the default Send/Collect, which
 * runs each execution at once and queues its outcome. The bulk-load helpers turn rows into
 * parameter arrays for a generated INSERT.
 */
#include "platform/dac/UUniProvider.h"

#include <charconv>
#include <map>
#include <mutex>

#include "platform/dac/UDBError.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/USessionSettings.h"
#include "platform/dac/UUniParams.h"
#include "platform/dac/providers/access/UAccessProvider.h"
#include "platform/dac/providers/db2/UDB2Provider.h"
#include "platform/dac/providers/dbf/UDbfProvider.h"
#include "platform/dac/providers/interbase/UInterbaseProvider.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/dac/providers/mysql/UMysqlProvider.h"
#include "platform/dac/providers/odbc/UOdbcProvider.h"
#include "platform/dac/providers/oracle/UOracleProvider.h"
#include "platform/dac/providers/postgresql/UPostgresProvider.h"
#include "platform/dac/providers/sqlite/USqliteProvider.h"
#include "platform/dac/providers/sqlserver/UMsSqlProvider.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

struct TProviderRow {
    TDBKind Kind;
    std::unique_ptr<IProvider> (*Create)();
};

// The provider serving each kind's type name; Redshift is served by the PostgreSQL provider and
// Azure SQL by the SQL Server one.
constexpr TProviderRow kProviders[] = {
    {TDBKind::dkAccess, CreateAccessProvider},
    {TDBKind::dkDB2, CreateDB2Provider},
    {TDBKind::dkDBF, CreateDbfProvider},
    {TDBKind::dkInterBase, CreateInterbaseProvider},
    {TDBKind::dkMySQL, CreateMysqlProvider},
    {TDBKind::dkODBC, CreateOdbcProvider},
    {TDBKind::dkOracle, CreateOracleProvider},
    {TDBKind::dkPostgreSQL, [] { return CreatePostgresProvider("PostgreSQL", kPostgresSessionSql); }},
    {TDBKind::dkRedshift, [] { return CreatePostgresProvider("Redshift", kRedshiftSessionSql); }},
    {TDBKind::dkSQLServer, CreateMsSqlProvider},
    {TDBKind::dkAzureSQL, CreateMsSqlProvider},
    {TDBKind::dkSQLite, CreateSqliteProvider},
    {TDBKind::dkMongoDB, CreateMongoProvider},
};
static_assert(CoversEveryKind(kProviders));

// Provider names are looked up without letter case and surrounding blanks.
std::string RegistryKey(const std::string& providerName) { return UpperCase(Trim(providerName)); }

// Both maps use RegistryKey, so " mysql" and "MySQL" share one creator and one instance.
struct TRegistry {
    std::map<std::string, TProviderCreator> Creators;        // by RegistryKey
    std::map<std::string, std::unique_ptr<IProvider>> Made;  // by RegistryKey
};

TRegistry& Registry() {
    // A function-local static is initialised once, on the first call. Creators is filled from
    // kProviders, and Made starts empty, so no provider exists until it is asked for.
    static TRegistry r = [] {
        TRegistry reg;
        // Providers are created on first use; the ones loading a client library load it only when a
        // connection of their kind connects.
        for (const TProviderRow& row : kProviders)
            reg.Creators[RegistryKey(DBKindTypeName(row.Kind))] = row.Create;
        return reg;
    }();
    return r;
}

}  // namespace

IProvider& GetProvider(const std::string& providerName) {
    TRegistry& r = Registry();
    std::string key = RegistryKey(providerName);
    auto made = r.Made.find(key);
    if (made != r.Made.end()) return *made->second;
    auto c = r.Creators.find(key);
    if (c == r.Creators.end())
        throw EDatabaseError(providerName.empty() ? std::string("Provider is not defined")
                                                  : "Provider \"" + providerName + "\" is not supported");
    // The creator runs before anything is cached, so if it throws, nothing is stored and the next
    // call tries again. ref is taken before the move into the map, which is fine because the
    // object owned by the unique_ptr does not move.
    auto p = c->second();
    IProvider& ref = *p;
    r.Made[key] = std::move(p);
    return ref;
}

bool HasProvider(const std::string& providerName) {
    // This only consults the creators; it never builds a provider.
    return Registry().Creators.count(RegistryKey(providerName)) > 0;
}

void RegisterProvider(const std::string& providerName, TProviderCreator creator) {
    TRegistry& r = Registry();
    std::string key = RegistryKey(providerName);
    // Dropping the cached instance makes the next GetProvider build one from the new creator.
    r.Made.erase(key);
    r.Creators[key] = std::move(creator);
}

// Rows are copied, not moved, so the held rows stay intact. Each copy is resized to the column
// count, which pads short rows and cuts long ones. Slots of block past n are left as they were.
size_t TMemoryCursor::Fetch(std::vector<TRow>& block, size_t maxRows) {
    size_t n = 0;
    while (n < maxRows && Pos < Rows.size()) {
        if (block.size() <= n) block.emplace_back();
        block[n] = Rows[Pos];
        block[n].resize(Cols.size());
        ++n;
        ++Pos;
    }
    return n;
}

// Rows buffered by Detach are handed out before any are read from the stream.
size_t TStreamingCursor::Fetch(std::vector<TRow>& block, size_t maxRows) {
    size_t n = 0;
    while (n < maxRows) {
        if (block.size() <= n) block.emplace_back();
        if (!Buffered.empty()) {
            block[n++] = std::move(Buffered.front());
            Buffered.pop_front();
            continue;
        }
        // When the stream is over, the slot just added stays unused; it lies past n, so callers
        // ignore it.
        if (!Streaming() || !ReadRow(block[n])) break;
        ++n;
    }
    return n;
}

void TStreamingCursor::Detach() {
    // Drains the rest of the result into Buffered in order, so a later Fetch still returns every
    // row.
    while (Streaming()) {
        TRow row;
        if (!ReadRow(row)) break;
        Buffered.push_back(std::move(row));
    }
}

void IProviderStatement::RunNow(const TParams& params, size_t count, size_t offset,
                                const TExecOptions& options, TExecResult& result, std::exception_ptr& error) {
    try {
        // A count of 0 means a single Execute of row offset; otherwise the rows run as one
        // ExecuteArray unit.
        if (count == 0)
            Execute(params, offset, options, result);
        else
            ExecuteArray(params, count, offset, options, result);
    } catch (...) {
        // The failure is captured rather than thrown, so Send can queue it and Collect can raise
        // it in order.
        error = std::current_exception();
    }
    // The cursor is reset even on success, because a sent execution never hands out rows.
    result.Cursor.reset();  // sent statements return no rows
}

void IProviderStatement::Send(const TParams& params, size_t count, size_t offset,
                              const TExecOptions& options) {
    TSentOutcome outcome;
    RunNow(params, count, offset, options, outcome.Result, outcome.Error);
    SentOutcomes.push_back(std::move(outcome));
}

void IProviderStatement::Collect(TExecResult& result) {
    // Collect with nothing queued raises, for example a second Collect after a single Send.
    if (SentOutcomes.empty()) throw EDatabaseError("No sent execution to collect");
    TSentOutcome outcome = std::move(SentOutcomes.front());
    SentOutcomes.pop_front();
    // The outcome is removed before it is rethrown, so each failure is raised by exactly one
    // Collect.
    if (outcome.Error) std::rethrow_exception(outcome.Error);
    result = std::move(outcome.Result);
}

void ExecuteRowByRow(IProviderStatement& statement, const TParams& params, size_t count, size_t offset,
                     const TExecOptions& options, TExecResult& result) {
    // RowsAffected adds up the positive counts. LastInsertId ends as the last row's id, even when
    // that id is 0.
    result.RowsAffected = ForEachArrayRow(offset, count, [&](size_t r) {
        TExecResult one;
        statement.Execute(params, r, options, one);
        result.LastInsertId = one.LastInsertId;
        return one.RowsAffected;
    });
}

void LoadThroughArray(IProviderStatement& insert, const std::vector<TLoaderColumn>& columns,
                      const std::vector<TRow>& rows) {
    TParams params;
    for (size_t i = 0; i < columns.size(); ++i)
        params.Add("p" + std::to_string(i)).DataType = columns[i].Bits ? ftVarBytes : columns[i].DataType;
    params.SetArraySize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t i = 0; i < columns.size(); ++i) {
            const TDBValue& v = rows[r][i];
            // The text "258" parses whole to 258 and is bound as the bytes 0x01 0x02. Text such as
            // "12a" or "-1" does not parse completely, so it is bound unchanged.
            if (columns[i].Bits && v.Kind() == TValueKind::vkText) {
                // The loader's digits of a number into a column of bits, bound as its bytes.
                const std::string& text = v.RawText();
                uint64_t bits = 0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits);
                if (error == std::errc() && end == text.data() + text.size()) {
                    params[i].Items(r).SetValue(TDBValue::Bytes(BitsColumnBytes(bits)));
                    continue;
                }
            }
            params[i].Items(r).SetValue(v);
        }
    TExecOptions options;
    options.RefuseValueWarnings = true;
    TExecResult result;
    // All rows run from offset 0 as one unit, and any warning about a value fails the load.
    insert.ExecuteArray(params, rows.size(), 0, options, result);
}

std::string BitsColumnBytes(uint64_t number) {
    std::string bytes;
    // The do-while loop runs at least once, so 0 gives a single zero byte. Each step prepends the
    // low byte: 258 gives 0x02, then 0x01 in front of it.
    do {
        bytes.insert(bytes.begin(), static_cast<char>(number & 0xff));
        number >>= 8;
    } while (number != 0);
    return bytes;
}

TParsedSql LoaderInsert(const std::string& table, const std::vector<TLoaderColumn>& columns,
                        const std::string& quote) {
    TParsedSql sql;
    std::string list, marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) {
            list += ", ";
            marks += ", ";
        }
        // Only column names are quoted; the table name goes into the head exactly as given.
        list += quote + ReplaceAll(columns[i].Name, quote, quote + quote) + quote;
        // The position is an offset into marks, taken before the "?" is appended, and it is
        // shifted by the head's length afterwards. With columns a and b and table t, the head is
        // 33 characters long, so the markers sit at 33 and 36.
        sql.Positions.push_back(marks.size());
        marks += "?";
        sql.Slots.push_back(static_cast<int>(i));
        sql.Names.push_back("p" + std::to_string(i));
    }
    std::string head = "insert into " + table + " (" + list + ") values (";
    for (auto& p : sql.Positions) p += head.size();
    sql.NativeSql = head + marks + ")";
    return sql;
}

TColumnDesc MetaColumn(const char* name, TFieldType type) {
    TColumnDesc d;
    d.Name = name;
    d.DataType = type;
    return d;
}

const std::vector<TColumnDesc>& ColumnsMetaColumns() {
    // This list is built once. The columns without a type are ftString through MetaColumn's
    // default argument. Providers fill the values of their rows in this order.
    static const std::vector<TColumnDesc> columns = {MetaColumn("TABLE_CATALOG"),
                                                     MetaColumn("TABLE_SCHEMA"),
                                                     MetaColumn("TABLE_NAME"),
                                                     MetaColumn("COLUMN_NAME"),
                                                     MetaColumn("COLUMN_POSITION", ftInteger),
                                                     MetaColumn("DATA_TYPE"),
                                                     MetaColumn("DATA_LENGTH", ftInteger),
                                                     MetaColumn("DATA_PRECISION", ftInteger),
                                                     MetaColumn("DATA_SCALE", ftInteger),
                                                     MetaColumn("NULLABLE", ftInteger),
                                                     MetaColumn("DEFAULT_VALUE", ftMemo)};
    return columns;
}

std::string ProviderOption(const TStringList* options, const std::string& name, const std::string& def) {
    // A missing list or a missing name gives def. A name that is present with an empty value
    // returns the empty text, not def.
    if (!options || options->IndexOfName(name) < 0) return def;
    return options->Values(name);
}

bool ProviderBoolOption(const TStringList* options, const std::string& name, bool def) {
    if (!options || options->IndexOfName(name) < 0) return def;
    // The value is trimmed before parsing, and text that does not parse as a boolean gives def.
    return StrToBoolDef(Trim(options->Values(name)), def);
}

}  // namespace quorlix
