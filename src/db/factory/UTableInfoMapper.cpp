#include "db/factory/UTableInfoMapper.h"

#include "app/UDBUtil.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UDBKind.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

void Log(const std::string& text) { TLog::Global().Debug(text); }

// The position of the first "::" that stands outside a quoted literal; npos when none.
size_t CastPosition(const std::string& value) {
    bool quoted = false;
    for (size_t i = 0; i + 1 < value.size(); ++i) {
        if (value[i] == '\'') quoted = !quoted;
        if (!quoted && value[i] == ':' && value[i + 1] == ':') return i;
    }
    return std::string::npos;
}

// Parentheses that enclose the whole text: ((0)) -> 0, (getdate()) -> getdate().
std::string StripEnclosingParens(std::string value) {
    while (value.size() >= 2 && value.front() == '(') {
        int depth = 0;
        size_t close = std::string::npos;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '(') ++depth;
            if (value[i] == ')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close != value.size() - 1) break;
        value = Trim(value.substr(1, value.size() - 2));
    }
    return value;
}

// The spellings of "now" and "today" among the kinds, as their catalogs return them. Across kinds
// they become the standard words, which every target takes.
std::string StandardCurrentTimeWord(const std::string& value) {
    // clang-format off
    static const char* const kNow[] = {
        "current_timestamp", "current_timestamp()", "now()",          "getdate()",
        "sysdate",           "systimestamp",        "localtimestamp", "localtimestamp()",
        "sysdatetime()",     "current timestamp"};
    // clang-format on
    static const char* const kToday[] = {"current_date", "current_date()", "curdate()", "current date"};
    std::string v = LowerCase(Trim(value));
    for (const char* w : kNow)
        if (v == w) return "CURRENT_TIMESTAMP";
    for (const char* w : kToday)
        if (v == w) return "CURRENT_DATE";
    return "";
}

// What the mapper does for a kind as the source or the destination; nullptr: nothing. A row
// belongs to one type name ("Azure SQL" and "Redshift" have none of SQL Server's and PostgreSQL's).
struct TInfoRuleRow {
    TDBKind Kind;
    // Source: a column's default as the kind's catalog means it (old as read, simplified by
    // SimplifyDefaultValue; type the column's source type).
    std::string (*SourceDefault)(const std::string& old, const std::string& simplified,
                                 const std::string& type) = nullptr;
    // Destination: the type of a column that the kind takes instead of type.
    std::string (*FixType)(const TTableInfo& info, const std::string& column,
                           const std::string& type) = nullptr;
    // Destination: the default of a column that the kind takes instead of value.
    std::string (*DestDefault)(const TTableInfo& info, const std::string& column, const std::string& type,
                               const std::string& value) = nullptr;
    // Destination: with more than one timestamp column, none keeps its default.
    bool TimestampsLoseDefaults = false;
    // Destination: no index can be made on a single column of this type.
    bool (*RefusesIndexOn)(const std::string& type) = nullptr;
};

std::string MysqlSourceDefault(const std::string& old, const std::string& simplified,
                               const std::string& type) {
    if (type == "bit") return old.find('1') != std::string::npos ? "1" : "0";
    if (type.find("int") != std::string::npos) return DequoteText(simplified, '"');
    return simplified;
}

// A sequence's default goes: the target makes its own numbers.
std::string PostgresSourceDefault(const std::string& old, const std::string& simplified,
                                  const std::string& type) {
    return type.find("int") != std::string::npos && old.find("seq") != std::string::npos ? std::string()
                                                                                         : simplified;
}

std::string SqliteSourceDefault(const std::string& old, const std::string& simplified,
                                const std::string& type) {
    if (type != "boolean") return simplified;
    return LowerCase(old).find('t') != std::string::npos ? "1" : "0";
}

// DB2's decimals hold 31 digits.
std::string DB2FixType(const TTableInfo&, const std::string&, const std::string& type) {
    if (type.find("decimal(") == std::string::npos) return type;
    const int precision = StrToIntDef(Trim(TextBetween(type, "(", ",")), 0);
    return precision > 31 ? "double" : type;
}

// A key column cannot be varchar(MAX).
std::string MsSqlFixType(const TTableInfo& info, const std::string& column, const std::string& type) {
    if (type.find("varchar(MAX)") == std::string::npos || !TTableInfo::Flag(info.PrimaryKeys, column))
        return type;
    return ReplaceFirst(type, "MAX", "900");
}

std::string MysqlDestDefault(const TTableInfo&, const std::string&, const std::string& type,
                             const std::string& value) {
    return type.find("text") != std::string::npos || type == "datetime" ? std::string() : value;
}

// The catalogs write a key flag "-1"; a key column takes no default there.
std::string MsSqlDestDefault(const TTableInfo& info, const std::string& column, const std::string&,
                             const std::string& value) {
    return TTableInfo::Flag(info.PrimaryKeys, column) ? std::string() : value;
}

bool DB2RefusesIndexOn(const std::string& t) {
    return (IsSizedVarcharType(t) && StrToInt(Trim(TextBetween(t, "(", ")"))) > 1022) || t == "blob" ||
           t == "clob" || t == "dbclob" || t == "long varchar" || t == "long vargraphic";
}

bool OracleRefusesIndexOn(const std::string& t) { return t == "blob" || t == "clob" || t == "nclob"; }

bool MysqlRefusesIndexOn(const std::string& t) {
    const std::string l = LowerCase(t);
    return l.find("blob") != std::string::npos || l.find("text") != std::string::npos;
}

bool MsSqlRefusesIndexOn(const std::string& t) {
    return LowerCase(t).find("varbinary(max)") != std::string::npos;
}

// Served only when a database table is the source (TTableSourceOptions).
constexpr TInfoRuleRow kInfoRules[] = {
    {.Kind = TDBKind::dkAccess},
    {.Kind = TDBKind::dkDB2, .FixType = &DB2FixType, .RefusesIndexOn = &DB2RefusesIndexOn},
    {.Kind = TDBKind::dkDBF},
    {.Kind = TDBKind::dkInterBase},
    {.Kind = TDBKind::dkMySQL,
     .SourceDefault = &MysqlSourceDefault,
     .DestDefault = &MysqlDestDefault,
     .TimestampsLoseDefaults = true,
     .RefusesIndexOn = &MysqlRefusesIndexOn},
    {.Kind = TDBKind::dkODBC},
    {.Kind = TDBKind::dkOracle, .RefusesIndexOn = &OracleRefusesIndexOn},
    {.Kind = TDBKind::dkPostgreSQL, .SourceDefault = &PostgresSourceDefault},
    {.Kind = TDBKind::dkRedshift},
    {.Kind = TDBKind::dkSQLServer,
     .FixType = &MsSqlFixType,
     .DestDefault = &MsSqlDestDefault,
     .RefusesIndexOn = &MsSqlRefusesIndexOn},
    {.Kind = TDBKind::dkAzureSQL},
    {.Kind = TDBKind::dkSQLite, .SourceDefault = &SqliteSourceDefault},
    {.Kind = TDBKind::dkMongoDB},
};
static_assert(CoversEveryKind(kInfoRules));

// The rules of a type name (compared exactly); none for an empty or unknown name.
const TInfoRuleRow& InfoRulesOf(const std::string& name) {
    static constexpr TInfoRuleRow kNone{.Kind = TDBKind::dkODBC};
    const std::optional<TDBKind> kind = FindDBKind(name);
    return kind ? kInfoRules[KindIndex(*kind)] : kNone;
}

// A flag text read strictly: "True"/"False" in any case, or a whole number.
bool StrictFlag(const std::string& text) {
    std::string t = Trim(text);
    if (SameText(t, "true")) return true;
    if (SameText(t, "false")) return false;
    int64_t n = 0;
    if (!TryStrToInt64(t, n)) throw EConvertError(Format("\"%s\" is not a valid boolean.", t));
    return n != 0;
}

}  // namespace

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(const std::string& sourceType,
                                                  const std::string& sourceSchema,
                                                  const std::string& sourceTable, const std::string& destType,
                                                  const std::string& destSchema,
                                                  const std::string& destTable) {
    Log("TTableInfoMapper.Map: " + sourceType + " " + sourceSchema + "." + sourceTable + " to " + destType +
        " " + destSchema + "." + destTable);
    TDBObjectFactory* factory = TDBGlobalStore::SourceDBObjectFactory;
    TDBDictionary* dictionary = factory ? factory->GetDictionary() : nullptr;
    if (!dictionary) throw Exception("TTableInfoMapper.Map: no source database is connected.");
    std::unique_ptr<TTableInfo> source = dictionary->GetTableInfo(sourceSchema, sourceTable);
    return MapTableInfo(*source, sourceType, destType, destSchema, destTable);
}

std::unique_ptr<TTableInfo> TTableInfoMapper::MapTableInfo(const TTableInfo& source,
                                                           const std::string& sourceType,
                                                           const std::string& destType,
                                                           const std::string& destSchema,
                                                           const std::string& destTable) {
    SourceDBType = sourceType;
    DestDBType = destType;
    auto info = std::make_unique<TTableInfo>(source);
    TypeMap.SourceSchema = source.Schema;
    TypeMap.SourceTableName = source.TableName;
    info->Schema = destSchema;
    info->TableName = destTable;
    if (SourceDBType == DestDBType) {
        ConvertFieldTypes(*info);
    } else {
        ConvertDefaultValuesBySourceDBType(*info);
        ConvertFieldTypes(*info);
        FixTypesForTarget(*info);
        ConvertDefaultValuesByDestDBType(*info);
        FixLobColumns(*info);
    }
    return info;
}

void TTableInfoMapper::ConvertFieldTypes(TTableInfo& info) {
    TypeMap.SetSourceDBType(SourceDBType);
    TypeMap.SetDestDBType(DestDBType);
    std::unique_ptr<TStringList> types = TypeMap.ConvertTypes(info.FieldTypes);
    info.FieldTypes.Assign(*types);
}

std::string TTableInfoMapper::SimplifyDefaultValue(const std::string& value) {
    std::string r = StripEnclosingParens(Trim(value));
    if (size_t cast = CastPosition(r); cast != std::string::npos)
        r = r.find("seq") != std::string::npos ? std::string() : Trim(r.substr(0, cast));
    if (StartsStr("N'", r)) r = r.substr(1);
    if (StartsStr("'", r)) r = DequoteText(r, '\'');
    Log("TTableInfoMapper.SimplifyDefaultValue: " + value + " => " + r);
    return r;
}

void TTableInfoMapper::ConvertDefaultValuesBySourceDBType(TTableInfo& info) {
    const auto rule = InfoRulesOf(SourceDBType).SourceDefault;
    for (size_t k = info.DefaultValues.Count(); k-- > 0;) {
        const std::string column = info.DefaultValues.Names(k);
        const std::string old = info.DefaultValues.ValueFromIndex(k);
        const std::string type = info.FieldTypes.Values(column);
        std::string v = SimplifyDefaultValue(old);
        if (rule) v = rule(old, v, type);
        if (v != old) {
            Log("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: " + old + " => " + v);
            info.DefaultValues.SetValueFromIndex(k, v);
        }
    }
}

void TTableInfoMapper::FixTypesForTarget(TTableInfo& info) {
    const auto rule = InfoRulesOf(DestDBType).FixType;
    for (size_t i = 0; i < info.FieldTypes.Count(); ++i) {
        const std::string column = info.FieldTypes.Names(i);
        std::string t = info.FieldTypes.ValueFromIndex(i);
        if (rule) t = rule(info, column, t);
        if (TTableInfo::Flag(info.AutoIncrements, column) && t == "numeric(18,0)") t = "bigint";
        if (t != info.FieldTypes.ValueFromIndex(i)) info.FieldTypes.SetValueFromIndex(i, t);
    }
}

void TTableInfoMapper::ConvertDefaultValuesByDestDBType(TTableInfo& info) {
    const TInfoRuleRow& rules = InfoRulesOf(DestDBType);
    for (size_t k = info.DefaultValues.Count(); k-- > 0;) {
        const std::string column = info.DefaultValues.Names(k);
        const std::string old = info.DefaultValues.ValueFromIndex(k);
        const std::string type = info.FieldTypes.Values(column);
        std::string v = old;
        if (std::string word = StandardCurrentTimeWord(v); !word.empty() && dialect::IsDateTimeTypeText(type))
            v = word;
        if (rules.DestDefault) v = rules.DestDefault(info, column, type, v);
        if (LowerCase(old) == "null") v = type.find("int") != std::string::npos ? "0" : "";
        if (v != old) {
            Log("TTableInfoMapper.ConvertDefaultValuesByDestDBType: " + old + " => " + v);
            info.DefaultValues.SetValueFromIndex(k, v);
        }
    }
    if (!rules.TimestampsLoseDefaults) return;
    int timestamps = 0;
    for (size_t i = 0; i < info.FieldTypes.Count(); ++i)
        if (info.FieldTypes.ValueFromIndex(i) == "timestamp") ++timestamps;
    if (timestamps <= 1) return;
    for (size_t i = 0; i < info.FieldTypes.Count(); ++i)
        if (info.FieldTypes.ValueFromIndex(i) == "timestamp") {
            int d = info.DefaultValues.IndexOfName(info.FieldTypes.Names(i));
            if (d >= 0) info.DefaultValues.SetValueFromIndex(static_cast<size_t>(d), "");
        }
}

void TTableInfoMapper::FixLobColumns(TTableInfo& info) {
    const auto refuses = InfoRulesOf(DestDBType).RefusesIndexOn;
    for (size_t k = info.IndexTypes.Count(); k-- > 0;) {
        const std::string index = info.IndexTypes.Names(k);
        const std::string columns = info.IndexColumns.Values(index);
        // A single column finds its type; an index over several columns finds none and stays.
        const std::string t = info.FieldTypes.Values(columns);
        if (!refuses || !refuses(t)) continue;
        // The index goes from both lists: an index without columns would give no valid statement.
        Log("TTableInfoMapper.FixLobColumns: index " + index + " on " + columns + " dropped");
        info.IndexTypes.Delete(k);
        int c = info.IndexColumns.IndexOfName(index);
        if (c >= 0) info.IndexColumns.Delete(static_cast<size_t>(c));
        int p = info.PrimaryKeys.IndexOfName(columns);
        if (p >= 0) info.PrimaryKeys.SetValueFromIndex(static_cast<size_t>(p), "false");
    }
    // An identity column becomes the key only of a table that has none.
    for (size_t i = 0; i < info.PrimaryKeys.Count(); ++i)
        if (ReadFlag(info.PrimaryKeys.ValueFromIndex(i))) return;
    for (size_t i = 0; i < info.AutoIncrements.Count(); ++i)
        if (StrictFlag(info.AutoIncrements.ValueFromIndex(i)))
            info.PrimaryKeys.SetValue(info.AutoIncrements.Names(i), "-1");
}

}  // namespace quorlix
