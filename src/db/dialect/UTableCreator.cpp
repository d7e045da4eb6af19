/*
 * Builds and runs CREATE TABLE and CREATE INDEX statements from a table description (TableInfo),
 * and cleans and checks table, column and index names for the dialect. Each kind's constructor
 * calls Initialize, which loads the type lists and character sets, makes the DBHelper and reads
 * the name limit. SetSqlExecutor must come before anything runs. BuildSql marks key columns not
 * null, makes column names unique within the limit, then writes one table statement and one
 * statement per index off the key. Per-column settings are looked up in name=value lists by name
 * and place.
 */
#include "db/dialect/UTableCreator.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "db/UDBImportSettings.h"
#include "db/USqlExecutor.h"
#include "db/dialect/UDialectKindTable.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"

namespace quorlix {

namespace {

const char* const kCrLf = "\r\n";

// Index and constraint names stand unquoted in the statements: only letters, digits, "_" and
// non-ASCII letters may remain, so that no name from a catalog or a session can change the SQL.
std::string PlainIdentifier(const std::string& name) {
    // Works byte by byte. Every byte of a multi-byte UTF-8 character is 0x80 or above and stays,
    // so such characters survive whole. For example, "pk_my-table.x" becomes "pk_my_table_x".
    std::string out = name;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        bool ok = u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_';
        if (!ok) c = '_';
    }
    return out;
}

// Drops bytes below 0x20 and DEL (0x7f); bytes of 0x80 and up, which make up UTF-8 characters, are
// kept.
std::string RemoveControlChars(const std::string& name) {
    std::string out;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    return out;
}

// The entry of column index of the description in one of its name=value lists: among the
// entries of the column's name, in the same letter case when there are any, else in any case, the
// one at the column's place among the columns of that name (two source columns may differ only in
// letter case, or get the same name once cleaned); the last of them when the list holds fewer.
// -1 when the list has none.
int ColumnEntry(const TStringList& list, const TStringList& fieldNames, size_t index) {
    const std::string& name = fieldNames[index];
    // Example: columns A, a, A with entries a=1, A=2, A=3. Index 2 (A) finds exact entries 1 and
    // 2; one earlier column is exactly A, so it takes entry 2. Index 1 (a) takes entry 0.
    for (const bool exact : {true, false}) {
        auto same = [&](const std::string& other) { return exact ? other == name : SameText(other, name); };
        std::vector<size_t> entries;
        for (size_t k = 0; k < list.Count(); ++k)
            if (same(list.Names(k))) entries.push_back(k);
        if (entries.empty()) continue;
        size_t place = 0;
        for (size_t j = 0; j < index; ++j)
            if (same(fieldNames[j])) ++place;
        return static_cast<int>(entries[std::min(place, entries.size() - 1)]);
    }
    return -1;
}

std::string ColumnValue(const TStringList& list, const TStringList& fieldNames, size_t index) {
    const int entry = ColumnEntry(list, fieldNames, index);
    // No entry yields an empty text, which LoadFieldInfo turns into DefaultFieldType for the type.
    return entry < 0 ? std::string() : list.ValueFromIndex(static_cast<size_t>(entry));
}

// The position of an index column among the columns: the same letter case first.
int ColumnPosition(const TStringList& fieldNames, const std::string& column) {
    for (size_t i = 0; i < fieldNames.Count(); ++i)
        if (fieldNames[i] == column) return static_cast<int>(i);
    // With no exact match, the list's own IndexOf decides; -1 makes the caller keep the index's
    // column name as given.
    return fieldNames.IndexOf(column);
}

int RandomSuffix() {
    // The engine is seeded once from random_device on first use; each call yields 0 to 99.
    static std::minstd_rand engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(engine);
}

}  // namespace

// Cuts to at most maxBytes without splitting a UTF-8 character. It steps back from the first
// dropped byte while that byte is a continuation byte (10xxxxxx). Example: "aé" (61 C3 A9) cut to
// 2: byte 2 is A9, so pos falls to 1 and "a" remains.
std::string CutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t pos = maxBytes;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
    return text.substr(0, pos);
}

TTableCreator::~TTableCreator() = default;

void TTableCreator::Fill(TStringList& list, std::initializer_list<const char*> items) {
    for (const char* item : items) list.Add(item);
}

// Called from each kind's constructor, where the virtual calls reach that kind's overrides. The
// type lists load first, and the helper must exist before the name limit, its quote characters and
// its wide clob name are read. DefaultFieldType is recorded in FieldTypeModes before a non-empty
// gDefaultFieldType replaces it.
void TTableCreator::Initialize() {
    LoadDataTypes();
    LoadLobTypes();
    Fill(QuoteChars, {"\"", "[", "]"});
    Fill(SpecialChars, {"(", ")", "'", "#", "$"});
    Fill(SeparatorChars, {" ", "\t", "|", "/", "\\", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"});
    Fill(WideParens, {"\xEF\xBC\x88", "\xEF\xBC\x89"});
    CreateDBHelper();
    NameLimit = DBHelper->GetNameLimit(nullptr);
    // The kind's own quote characters go too (a backtick for MySQL).
    for (char q : {DBHelper->OpenQuote(), DBHelper->CloseQuote()})
        if (QuoteChars.IndexOf(std::string(1, q)) < 0) QuoteChars.Add(std::string(1, q));
    FieldTypeModes.Add(LowerCase(DefaultFieldType));
    FieldTypeModes.Add(LowerCase(DBHelper->GetWideClobTypeName()));
    if (!gDefaultFieldType.empty()) DefaultFieldType = gDefaultFieldType;
}

void TTableCreator::SetSqlExecutor(TSqlExecutor* executor) {
    SqlExecutor = executor;
    // Initialize read the limit with no connection. It is read again here with the executor's
    // connection, which is null unless the executor is a TUniSqlExecutor.
    NameLimit = DBHelper->GetNameLimit(ExecutorConnection());
}

TUniConnection* TTableCreator::ExecutorConnection() const {
    auto* uni = dynamic_cast<TUniSqlExecutor*>(SqlExecutor);
    return uni ? uni->GetConnection() : nullptr;
}

size_t TTableCreator::NameLength(const std::string& name) const {
    // "é" counts as 1 when the limit is in characters and as 2 when it is in bytes.
    return NameLimit.Characters ? Utf8CharCount(name) : name.size();
}

std::string TTableCreator::CutName(const std::string& name, size_t maxLength) const {
    if (NameLimit.Characters) return std::string(Utf8Head(name, maxLength));
    return CutUtf8(name, maxLength);
}

std::string TTableCreator::NameLengthUnit() const { return NameLimit.Characters ? "characters" : "bytes"; }

std::string TTableCreator::GetFullTableName() {
    return DBHelper->GetFullTableName(TableInfo->Schema, TableInfo->TableName);
}

std::string TTableCreator::AddAutoIncrement(const std::string& columnText) {
    std::string clause = DBHelper->GetAutoIncrementClause();
    return clause.empty() ? columnText : columnText + " " + clause;
}

bool TTableCreator::Run(const std::string& sql) {
    // Returns whatever the executor reports for the statement.
    if (!SqlExecutor) throw Exception("The table creator has no SQL executor.");
    return SqlExecutor->Execute(sql);
}

bool TTableCreator::Execute() {
    BuildSql();
    return RunSql();
}

// Builds the index statements too but runs only the table; ExecuteCreateIndexes runs them later
// and ignores each result.
bool TTableCreator::ExecuteCreateTable() {
    BuildSql();
    BeforeExecute();
    bool ok = Run(CreateTableSql);
    AfterExecute();
    return ok;
}

void TTableCreator::ExecuteCreateIndexes() {
    for (const std::string& sql : CreateIndexSqls) Run(sql);
}

bool TTableCreator::RunSql() {
    BeforeExecute();
    bool ok = Run(CreateTableSql);
    // Indexes run only after the table statement succeeded, and their results do not change the
    // returned value.
    if (ok)
        for (const std::string& sql : CreateIndexSqls) Run(sql);
    AfterExecute();
    return ok;
}

bool TTableCreator::ExecuteSql(const std::string& script) {
    BeforeExecute();
    bool ok = Run(script);
    AfterExecute();
    return ok;
}

void TTableCreator::BuildSql() {
    // Keys are marked not null before the statements are built, so every primary-key column line
    // gets "not null".
    if (!TableInfo) throw Exception("The table creator has no table description.");
    ApplyKeyNotNull();
    BuildCreateTableSql();
    BuildCreateIndexSqls();
}

std::string TTableCreator::GetSqlText() {
    // Each statement ends in a single semicolon and they are joined by CRLF. Index statements are
    // added only when at least one of them is non-blank.
    std::string s = CreateTableSql;
    if (!EndsStr(";", s)) s += ";";
    bool anyIndex = false;
    for (const std::string& sql : CreateIndexSqls) anyIndex = anyIndex || !Trim(sql).empty();
    if (anyIndex)
        for (const std::string& sql : CreateIndexSqls) s += kCrLf + sql + (EndsStr(";", sql) ? "" : ";");
    return s;
}

void TTableCreator::ApplyKeyNotNull() {
    TTableInfo& t = *TableInfo;
    // Each primary-key column is set not null at the entry ColumnEntry picks, so a column whose
    // name differs only in letter case is left alone. A pair is added when there is no entry.
    for (size_t i = 0; i < t.FieldNames.Count(); ++i) {
        if (!ReadFlag(ColumnValue(t.PrimaryKeys, t.FieldNames, i))) continue;
        const int entry = ColumnEntry(t.NotNulls, t.FieldNames, i);
        if (entry >= 0)
            t.NotNulls.SetValueFromIndex(static_cast<size_t>(entry), FlagText(true));
        else
            t.NotNulls.AddPair(t.FieldNames[i], FlagText(true));
    }
    for (size_t i = 0; i < t.IndexColumns.Count(); ++i) {
        std::string index = t.IndexColumns.Names(i);
        std::string columns = t.IndexColumns.ValueFromIndex(i);
        // A unique index on a single column (no comma in its list) also marks that column not
        // null, through SetValue under the index's column text.
        if (t.IndexTypes.Values(index) == "UNIQUE" && !columns.empty() &&
            columns.find(',') == std::string::npos)
            t.NotNulls.SetValue(columns, FlagText(true));
    }
}

// Example with a limit of 5: "abcdefg" is cut to "abcde". "abcdexyz" also becomes "abcde", a
// repeat, so "_2" needs 2 more characters. The base is cut to "abc", giving "abc_2".
void TTableCreator::MakeUniqueNames(const TStringList& names, TStringList& unique) {
    unique.Clear();
    size_t maxLen = static_cast<size_t>(GetMaxFieldNameLength());
    for (const std::string& original : names) {
        std::string name = CutName(original, maxLen);
        if (unique.IndexOf(name) >= 0) {
            // The suffix stays within the limit: the name gives up what it needs (two characters
            // for "_2" at the full length).
            for (int k = 2;; ++k) {
                const std::string suffix = "_" + IntToStr(k);
                std::string base = name;
                if (NameLength(base) + suffix.size() > maxLen)
                    base = CutName(base, maxLen > suffix.size() ? maxLen - suffix.size() : 0);
                std::string candidate = base + suffix;
                if (unique.IndexOf(candidate) < 0) {
                    name = candidate;
                    break;
                }
            }
        }
        unique.Add(name);
    }
}

void TTableCreator::BuildUniqueFieldNames() { MakeUniqueNames(TableInfo->FieldNames, UniqueFieldNames); }

TStringList TTableCreator::GetCreatedFieldNames(const TStringList& names) {
    TStringList valid;
    // Cleans each name as a field name and then makes them unique under the field limit; the
    // result matches the input one to one by place.
    for (const std::string& name : names) valid.Add(GetValidFieldName(name));
    TStringList created;
    MakeUniqueNames(valid, created);
    return created;
}

void TTableCreator::LoadFieldInfo(size_t index) {
    // Looked up under the column's own name and place, so that a shortened or suffixed column
    // keeps its own type, flags and default, never those of a column whose name differs only in
    // letter case.
    const TTableInfo& t = *TableInfo;
    FieldInfo.Name = UniqueFieldNames[index];
    FieldInfo.DataType = ColumnValue(t.FieldTypes, t.FieldNames, index);
    FieldInfo.NotNull = ReadFlag(ColumnValue(t.NotNulls, t.FieldNames, index));
    FieldInfo.PrimaryKey = ReadFlag(ColumnValue(t.PrimaryKeys, t.FieldNames, index));
    FieldInfo.AutoIncrement = ReadFlag(ColumnValue(t.AutoIncrements, t.FieldNames, index));
    FieldInfo.DefaultValue = Trim(ColumnValue(t.DefaultValues, t.FieldNames, index));
    if (FieldInfo.DataType.empty()) FieldInfo.DataType = DefaultFieldType;
}

void TTableCreator::BuildCreateTableSql() {
    BuildUniqueFieldNames();
    CreateTableSql = "create table " + GetFullTableName() + " (" + kCrLf;
    std::string keys;
    for (size_t i = 0; i < TableInfo->FieldNames.Count(); ++i) {
        LoadFieldInfo(i);
        std::string line = DBHelper->QuoteName(FieldInfo.Name) + " " + MapFieldType(FieldInfo.DataType);
        if (!FieldInfo.DefaultValue.empty()) line += DBHelper->GetDefaultClause(FieldInfo);
        if (FieldInfo.NotNull) line += " not null ";
        if (FieldInfo.AutoIncrement) line = AddAutoIncrement(line);
        if (FieldInfo.PrimaryKey) keys += DBHelper->QuoteName(FieldInfo.Name) + ",";
        CreateTableSql += line + "," + kCrLf;
    }
    // A named constraint is added only when no column line already carries the words PRIMARY KEY.
    // Otherwise the trailing comma of the last line is dropped instead.
    if (!keys.empty() && !ContainsText(CreateTableSql, "PRIMARY KEY")) {
        keys.pop_back();
        // Example: table "my table-1" gives "pk_mytable_1", which is then cut to the field-name
        // limit and reduced to plain characters.
        std::string name = "pk_" + ReplaceAll(ReplaceAll(TableInfo->TableName, " ", ""), "-", "_");
        name = PlainIdentifier(CutName(name, static_cast<size_t>(GetMaxFieldNameLength())));
        CreateTableSql += "CONSTRAINT " + name + " PRIMARY KEY(" + keys + ")";
    } else {
        // Trim removes the trailing CRLF, so the last column line's comma is the final character
        // and can be popped.
        CreateTableSql = Trim(CreateTableSql);
        if (EndsStr(",", CreateTableSql)) CreateTableSql.pop_back();
    }
    // GetTableOptions supplies whatever follows the closing parenthesis for this kind.
    CreateTableSql += kCrLf + std::string(")") + GetTableOptions();
}

void TTableCreator::BuildCreateIndexSqls() {
    CreateIndexSqls.Clear();
    TStringList used;
    const TTableInfo& t = *TableInfo;
    for (size_t i = 0; i < t.IndexColumns.Count(); ++i) {
        std::string indexName = t.IndexColumns.Names(i);
        std::vector<std::string> columns = SplitString(t.IndexColumns.ValueFromIndex(i), ",");
        bool onKey = false;
        for (const std::string& c : columns) onKey = onKey || TTableInfo::Flag(t.PrimaryKeys, c);
        // An index that touches any primary-key column is skipped; the key's constraint already
        // covers it.
        if (onKey) continue;
        std::string kind = t.IndexTypes.Values(indexName);
        std::string name = GetValidIndexName(indexName);
        // A repeated name loses its last three bytes for "_" plus a number from 0 to 99 until it
        // is unused. For example, a second "ix_orders" becomes something like "ix_ord_42".
        if (name.size() > 3)
            while (used.IndexOf(name) >= 0)
                name = CutUtf8(name, name.size() - 3) + "_" + IntToStr(RandomSuffix());
        used.Add(name);
        std::string list;
        for (size_t k = 0; k < columns.size(); ++k) {
            // An index on a column whose name the table had to change follows the new name.
            int pos = ColumnPosition(t.FieldNames, columns[k]);
            std::string column = pos >= 0 && static_cast<size_t>(pos) < UniqueFieldNames.Count()
                                     ? UniqueFieldNames[pos]
                                     : columns[k];
            list += (k ? "," : "") + DBHelper->QuoteName(column);
        }
        CreateIndexSqls.Add("create " + std::string(kind == "UNIQUE" ? "unique " : "") + "index " + name +
                            " on " + GetFullTableName() + " (" + list + ")");
    }
}

// Quotes and special characters are removed before the nested simplification, and separators
// (among them ".") become "_" only after it, so the dots it reads are still there. Example: a
// field given as "Unit Price($)" in quotes loses the quotes and "($)", then becomes "Unit_Price",
// then takes the kind's letter case ("unit_price" for PostgreSQL).
std::string TTableCreator::CleanName(const std::string& name, int maxLength, bool nested) {
    std::string s = Trim(name);
    for (const std::string& q : QuoteChars) s = ReplaceAll(s, q, "");
    for (const std::string& q : SpecialChars) s = ReplaceAll(s, q, "");
    if (nested) s = SimplifyNestedFieldName(s);
    for (const std::string& q : SeparatorChars) s = ReplaceAll(s, q, "_");
    for (const std::string& q : WideParens) s = ReplaceAll(s, q, "_");
    s = RemoveControlChars(s);
    // Table names (nested false) are checked with TableNameHoldsChar, field names with
    // NameHoldsChar.
    s = ReplaceUnheldChars(s, !nested);
    s = CutName(s, static_cast<size_t>(maxLength));
    return AdjustNameCase(s);
}

// Decodes one UTF-8 character at a time. It copies the character's bytes when the helper accepts
// the code point and writes a single "_" otherwise.
std::string TTableCreator::ReplaceUnheldChars(const std::string& name, bool tableName) const {
    std::string out;
    out.reserve(name.size());
    size_t pos = 0;
    while (pos < name.size()) {
        const size_t start = pos;
        const uint32_t ch = NextUtf8Char(name, pos);
        if (tableName ? DBHelper->TableNameHoldsChar(ch) : DBHelper->NameHoldsChar(ch))
            out.append(name, start, pos - start);
        else
            out += '_';
    }
    return out;
}

std::string TTableCreator::GetValidTableName(const std::string& name) {
    return CleanName(name, GetMaxTableNameLength(), false);
}

std::string TTableCreator::GetValidFieldName(const std::string& name) {
    return CleanName(name, GetMaxFieldNameLength(), true);
}

std::string TTableCreator::GetValidFieldNameList(const std::string& names) {
    std::vector<std::string> parts = SplitString(names, ",");
    for (std::string& p : parts) p = GetValidFieldName(p);
    return JoinStrings(parts, ",");
}

std::string TTableCreator::GetValidIndexName(const std::string& name) {
    std::string s = name;
    std::string table = TableInfo ? TableInfo->TableName : std::string();
    // When IndexNamesPerTable() is false, the table name is appended unless the index name already
    // ends with it. For example, ix_id on orders becomes ix_id_orders.
    if (!IndexNamesPerTable() && !EndsText(table, s)) s += "_" + table;
    s = ReplaceAll(s, " ", "");
    s = CutName(s, static_cast<size_t>(GetMaxFieldNameLength()));
    s = ReplaceAll(s, ".", "_");
    // Dots turn into "_" after the cut, and PlainIdentifier replaces whatever else is not a
    // letter, digit or "_".
    return PlainIdentifier(s);
}

// Returns an empty text when the name passes. Length is checked first, so a name that is too long
// reports only its length, in the limit's unit.
std::string TTableCreator::CheckName(const std::string& name, const std::string& kind, int maxLength) {
    if (const size_t length = NameLength(name); length > static_cast<size_t>(maxLength))
        return kind + " length can not > " + IntToStr(maxLength) + ". \"" + name + "\" has " +
               IntToStr(static_cast<int64_t>(length)) + " " + NameLengthUnit() + ".";
    std::string found;
    for (const std::string& c : SpecialChars)
        if (name.find(c) != std::string::npos) found += c + " ";
    for (const std::string& c : SeparatorChars)
        if (name.find(c) != std::string::npos) found += c + " ";
    if (found.empty()) return "";
    // A blank or a tab between the quotes cannot be seen: the message names them after the list.
    static constexpr std::pair<const char*, const char*> kInvisible[] = {{" ", "blank"}, {"\t", "tab"}};
    std::string names;
    for (const auto& [c, word] : kInvisible)
        if (name.find(c) != std::string::npos) names += (names.empty() ? "" : ", ") + std::string(word);
    return kind + " can not contain char \" " + found + " \"" + (names.empty() ? "" : " (" + names + ")") +
           ".";
}

std::string TTableCreator::CheckTableName(const std::string& name) {
    return CheckName(name, "Table Name", GetMaxTableNameLength());
}

std::string TTableCreator::CheckFieldName(const std::string& name) {
    return CheckName(name, "Field Name", GetMaxFieldNameLength());
}

std::string TTableCreator::CheckIndexName(const std::string& name) {
    return CheckName(name, "Index Name", GetMaxFieldNameLength());
}

// Applies two rules over neighbouring dotted parts. A plural part followed by its singular drops
// everything up to and including it: "items.item.price" becomes "item.price". A part "x-y"
// followed by a part starting with y loses "-y": "order-item.itemId" becomes "order.itemId".
std::string TTableCreator::SimplifyNestedFieldName(const std::string& name) {
    std::string result = Trim(name);
    if (result.find('.') == std::string::npos) return result;
    std::vector<std::string> parts = SplitString(result, ".");
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        const std::string& next = parts[i + 1];
        if (part == next + "s") {
            size_t p = result.find(part + ".");
            if (p != std::string::npos) result = result.substr(p + part.size() + 1);
        } else if (size_t dash = part.find('-'); dash != std::string::npos) {
            std::string tail = part.substr(dash + 1);
            if (StartsStr(tail, next)) {
                size_t p = result.find(part);
                if (p != std::string::npos) result.replace(p, part.size(), part.substr(0, dash));
            }
        }
    }
    return result;
}

// Returns null when the text names no known kind or that kind's row has no creator factory.
std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& dbType) {
    const std::optional<TDBKind> kind = FindDBKind(dbType);
    const auto make = kind ? DialectKindRow(*kind).NewTableCreator : nullptr;
    return make ? make() : nullptr;
}

}  // namespace quorlix
