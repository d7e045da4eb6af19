/*
 * Holds the shared SQL dialect helper. Most answers come from the dialect's trait row, fixed at
 * construction, or from virtual Do* hooks that dialects override. There are common builders for
 * quoted names, escaped text literals, DDL statements and upsert pieces. A text literal goes
 * through AppendTextLiteral, which calls AppendEscaped for quoting, special byte forms and length
 * pieces, then regroups the joined pieces with AppendBalanced. GetUpsertSql checks its lists
 * before DoGetUpsertSql builds the statement, and CreateDBHelper makes a helper from a dialect
 * name through the kind table. The dialect namespace holds free helpers for SELECT TOP, default
 * clauses and exact number texts.
 */
#include "db/dialect/UDBHelper.h"

#include <charconv>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/dialect/UDialectKindTable.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TDBHelper::TDBHelper(TDBKind kind) : DialectKind(kind), KindTraits(&DialectTraitsOf(kind)) {}

namespace {

// The names the kinds' clients give the script encodings (the codes of the encoding table), where
// a name stands for exactly that encoding (MySQL's latin1 is CP1252); empty where none does.
struct TScriptCharsetRow {
    // Compared case-insensitively with the script's encoding code; the empty row serves an empty
    // code.
    std::string_view Encoding;
    std::string_view Mysql;
    std::string_view Postgres;
};

// clang-format off
constexpr TScriptCharsetRow kScriptCharsets[] = {
    {"",          "utf8mb4",  "UTF8"},
    {"utf8",      "utf8mb4",  "UTF8"},
    {"utf8bom",   "utf8mb4",  "UTF8"},
    {"ansi",      "latin1",   "WIN1252"},
    {"cp1250",    "cp1250",   "WIN1250"},
    {"cp1251",    "cp1251",   "WIN1251"},
    {"cp1252",    "latin1",   "WIN1252"},
    {"cp1253",    "",         "WIN1253"},
    {"cp1254",    "",         "WIN1254"},
    {"cp1255",    "",         "WIN1255"},
    {"cp1256",    "cp1256",   "WIN1256"},
    {"cp1257",    "cp1257",   "WIN1257"},
    {"cp1258",    "",         "WIN1258"},
    {"cp850",     "cp850",    ""},
    {"cp852",     "cp852",    ""},
    {"cp866",     "cp866",    "WIN866"},
    {"cp874",     "",         "WIN874"},
    {"cp932",     "cp932",    "SJIS"},
    {"cp936",     "",         "GBK"},
    {"cp949",     "",         "UHC"},
    {"cp950",     "",         "BIG5"},
    {"iso88591",  "",         "LATIN1"},
    {"iso88592",  "latin2",   "LATIN2"},
    {"iso885915", "",         "LATIN9"},
    {"koi8",      "koi8r",    "KOI8R"},
    {"macintosh", "macroman", ""},
};
// clang-format on

}  // namespace

// Takes the first row whose Encoding matches and the column the dialect's ScriptCharsets trait
// picks. It puts that name for each "%s" of ScriptCharsetSql; with Mysql, "cp1252" gives "latin1".
// An unknown code or an empty name adds no charset statement, while the pinned session statements
// are always appended after it.
std::vector<std::string> TDBHelper::DoGetScriptSessionSql(const std::string& encodingCode) const {
    std::vector<std::string> statements;
    const TDialectTraits& t = Traits();
    if (t.ScriptCharsets != TScriptCharsets::None) {
        for (const TScriptCharsetRow& row : kScriptCharsets) {
            if (!SameText(row.Encoding, encodingCode)) continue;
            const std::string_view name =
                t.ScriptCharsets == TScriptCharsets::Mysql ? row.Mysql : row.Postgres;
            if (!name.empty()) statements.push_back(ReplaceAll(std::string(t.ScriptCharsetSql), "%s", name));
            // Stops at the first matching row even when its name is empty, so a dialect lacking
            // that encoding gets no charset statement.
            break;
        }
    }
    for (std::string& statement : GetPinnedSessionSql()) statements.push_back(std::move(statement));
    return statements;
}

// The connection is not used here; the limit is the dialect's trait value.
TDBHelper::TNameLimit TDBHelper::DoGetNameLimit(TUniConnection*) const { return Traits().NameLimit; }

bool TDBHelper::DoTextsHoldNul(TUniConnection*) const { return Traits().TextsHoldNul; }

bool TDBHelper::DoAltersColumnNullable(TUniConnection*) const { return SupportsAlterColumnNullable(); }

TColumnCapacity TDBHelper::GetColumnCapacity(std::string_view declaredType, TFieldType type) const {
    TColumnCapacity c = ReadColumnCapacity(declaredType, type);
    // Where the dialect's number columns take any number, the numeric limits read from the
    // declared type are dropped, and the other limits stay.
    if (NumberColumnsKeepAnyNumber()) c.ClearNumber();
    return c;
}

// Only the exact words "NaN", "Infinity" and "-Infinity" match; any other word, or a dialect with
// an empty literal, gives an empty string.
std::string TDBHelper::DoGetNonFiniteLiteral(const std::string& word) const {
    const TDialectTraits& t = Traits();
    return std::string(word == "NaN"         ? t.NaNLiteral
                       : word == "Infinity"  ? t.InfinityLiteral
                       : word == "-Infinity" ? t.NegativeInfinityLiteral
                                             : std::string_view());
}

std::string TDBHelper::QuoteName(const std::string& name) const {
    return QuoteServerName(GetServerName(name));
}

// Each closing quote inside the name is doubled; with [ and ] as quotes, a]b becomes [a]]b].
std::string TDBHelper::QuoteServerName(const std::string& name) const {
    std::string close(1, CloseQuote());
    return std::string(1, OpenQuote()) + ReplaceAll(name, close, close + close) + close;
}

// Both parts are trimmed; a schema that is blank after trimming gives the quoted table alone,
// otherwise schema and table are quoted separately and joined with a point.
std::string TDBHelper::GetFullTableName(const std::string& schema, const std::string& table) const {
    std::string s = Trim(schema);
    std::string t = QuoteName(Trim(table));
    return s.empty() ? t : QuoteName(s) + "." + t;
}

// The hex text is inserted as given; no digit check is made.
std::string TDBHelper::GetBinaryLiteral(std::string_view hex) const {
    std::string out = "X'";
    out.append(hex);
    out += '\'';
    return out;
}

std::string TDBHelper::EscapeString(const std::string& value) const {
    std::string out;
    out.reserve(value.size());
    AppendEscaped(out, value);
    return out;
}

void TDBHelper::AppendEscaped(std::string& out, std::string_view value) const {
    // The next quote, backslash, NUL and carriage return, each found by a scan of its own (the
    // fast search of one character), so that a long value is read once.
    constexpr size_t npos = std::string_view::npos;
    const bool backslashes = BackslashEscapes();
    const std::string_view nulForm = NulInLiteral();
    // A NUL is escaped only when the dialect gives a form other than empty or a bare NUL;
    // otherwise it passes as a plain byte.
    const bool nuls = !nulForm.empty() && nulForm != std::string_view("\0", 1);
    const std::string_view crForm = CarriageReturnInLiteral();
    // A carriage return is escaped only when its form differs from a bare CR.
    const bool crs = crForm != std::string_view("\r", 1);
    // Zero means no piece limit, and then the literal is never split.
    const size_t pieceBytes = LiteralPieceBytes();
    // Bytes of the literal being written (since its opening quote), for the pieces.
    size_t piece = 0;
    // Appends plain bytes of the value, closing the literal and opening the next one where it
    // would pass the piece limit; a cut never splits a UTF-8 character.
    auto plain = [&](const char* data, size_t n) {
        // Here take = pieceBytes - piece < n, so data[take] lies inside the value; stepping back
        // over continuation bytes (10xxxxxx) puts the cut before a lead byte. With pieceBytes 4,
        // piece 0 and "abcdef", the output is abcd'||'ef and piece ends at 2.
        while (pieceBytes && piece + n > pieceBytes) {
            size_t take = pieceBytes > piece ? pieceBytes - piece : 0;
            while (take > 0 && (static_cast<unsigned char>(data[take]) & 0xC0) == 0x80) --take;
            // When take is 0 on a piece already holding bytes, nothing is appended and the piece
            // is simply closed, so the character starts the next one.
            if (take == 0 && piece == 0) {
                // A piece shorter than one character cannot be: the character goes whole.
                take = 1;
                while (take < n && (static_cast<unsigned char>(data[take]) & 0xC0) == 0x80) ++take;
            }
            out.append(data, take);
            // Closes the literal, concatenates and reopens, so the joined text still reads as one
            // string.
            out += "'||'";
            data += take;
            n -= take;
            piece = 0;
        }
        out.append(data, n);
        piece += n;
    };
    // A form that closes the literal ends with the next one opened ("'||char(13)||'").
    auto special = [&](std::string_view form) {
        out += form;
        // Other forms count against the current piece like plain bytes; a special form itself is
        // never split.
        piece = form.size() > 1 && form.back() == '\'' ? 0 : piece + form.size();
    };
    // Each kind's next position is found once and searched again only after that kind is consumed,
    // so every byte is scanned at most once per kind.
    size_t quote = value.find('\'');
    size_t backslash = backslashes ? value.find('\\') : npos;
    size_t nul = nuls ? value.find('\0') : npos;
    size_t cr = crs ? value.find('\r') : npos;
    size_t from = 0;
    while (quote != npos || backslash != npos || nul != npos || cr != npos) {
        // Absent kinds are npos, the largest size_t, so they never win; the loop ends when all
        // four are npos.
        const size_t at = std::min({quote, backslash, nul, cr});
        plain(value.data() + from, at - from);
        from = at + 1;
        if (at == nul) {
            special(nulForm);
            nul = value.find('\0', from);
        } else if (at == cr) {
            special(crForm);
            cr = value.find('\r', from);
        } else {
            // Doubled, in one piece.
            if (pieceBytes && piece + 2 > pieceBytes) {
                out += "'||'";
                piece = 0;
            }
            out += value[at];
            out += value[at];
            piece += 2;
            if (at == quote)
                quote = value.find('\'', from);
            else
                backslash = value.find('\\', from);
        }
    }
    // Writes the tail after the last special byte, or the whole value when there was none.
    plain(value.data() + from, value.size() - from);
}

// Wraps the escaped value in quotes. If the escaping split it or added joined forms, it parses the
// result back into items at top-level "||" and rebuilds them as a balanced parenthesised join.
// With three items A, B and C this gives (A||(B||C)).
void TDBHelper::AppendTextLiteral(std::string& out, std::string_view value) const {
    const size_t start = out.size();
    out += '\'';
    AppendEscaped(out, value);
    out += '\'';
    // The items joined at the top level: quoted literals ('' inside) and function calls.
    if (out.find("'||", start + 1) == std::string::npos) return;
    std::vector<std::string_view> items;
    const std::string_view flat = std::string_view(out).substr(start);
    for (size_t i = 0; i < flat.size();) {
        size_t end = i;
        if (flat[i] == '\'') {
            // Runs to the closing quote, stepping over doubled quotes, which belong to the
            // literal.
            for (end = i + 1; end < flat.size(); ++end)
                if (flat[end] == '\'') {
                    if (end + 1 < flat.size() && flat[end + 1] == '\'') {
                        ++end;
                        continue;
                    }
                    break;
                }
            ++end;  // past the closing quote
        } else {
            // An unquoted item, such as a function call form, ends at its first "||".
            end = flat.find("||", i);
            if (end == std::string_view::npos) end = flat.size();
        }
        const std::string_view item = flat.substr(i, end - i);
        // Drops empty literals, such as the leading '' when the value starts with a form that
        // closes the literal.
        if (item != "''") items.push_back(item);
        i = end + 2;  // past "||"
    }
    // A value that gave only empty literals still yields one '' item, and AppendBalanced needs at
    // least one item.
    if (items.empty()) items.push_back("''");
    std::string joined;
    AppendJoinedItems(joined, items);
    // Replaces everything appended since start with the grouped form.
    out.resize(start);
    out += joined;
}

void TDBHelper::AppendJoinedItems(std::string& out, const std::vector<std::string_view>& items) const {
    AppendBalanced(out, items, 0, items.size());
}

// Expects begin < end and splits the range at its middle, so the nesting depth grows with the
// logarithm of the item count rather than the count.
void TDBHelper::AppendBalanced(std::string& out, const std::vector<std::string_view>& items, size_t begin,
                               size_t end) {
    if (end - begin == 1) {
        out += items[begin];
        return;
    }
    const size_t middle = begin + (end - begin) / 2;
    out += '(';
    AppendBalanced(out, items, begin, middle);
    out += "||";
    AppendBalanced(out, items, middle, end);
    out += ')';
}

std::string TDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                    const TStringList& valueExpressions, const TStringList& columns,
                                    const TStringList& keyColumns) const {
    // The order is: dialect support, then list shape, then key presence; each failure throws
    // before any SQL is built.
    if (!HasUpsertSql()) NoUpsert();
    CheckUpsertLists(valueExpressions, columns);
    // Without a key column the statement would match no row, or every row.
    if (keyColumns.Empty()) KeyValue(valueExpressions, columns, "");
    return DoGetUpsertSql(schema, table, valueExpressions, columns, keyColumns);
}

std::string TDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                    const TStringList& valueExpressions, const TStringList& columns,
                                    const std::string& keyColumn) const {
    TStringList keyColumns;
    // The single key is wrapped in a one-item list, so both overloads share the same checks.
    keyColumns.Add(keyColumn);
    return GetUpsertSql(schema, table, valueExpressions, columns, keyColumns);
}

std::string TDBHelper::DoGetUpsertSql(const std::string&, const std::string&, const TStringList&,
                                      const TStringList&, const TStringList&) const {
    // The base helper builds no upsert statement: NoUpsert throws, so no value is returned.
    NoUpsert();
}

void TDBHelper::NoUpsert() const {
    throw EProgrammingError("Abstract method called: " + ClassName() + ".GetUpsertSql (no upsert statement)");
}

std::string TDBHelper::GetParamExpression(const std::string& paramName, const std::string&) const {
    return ":" + paramName;
}

std::string TDBHelper::GetUnicodeParamExpression(const std::string& paramName, const std::string&) const {
    return ":" + paramName;
}

std::string TDBHelper::DoGetStringToDateFunction(TFieldType) const {
    const std::string_view function = Traits().StringToDateFunction;
    // An empty function name is an error only for a dialect that says it has one; the others get
    // an empty string.
    if (function.empty() && HasStringToDateFunction())
        throw Exception("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    return std::string(function);
}

// The row count and connection are ignored here, and the SQL comes back unchanged.
std::string TDBHelper::GetLimitedSql(const std::string& sql, int, TUniConnection*) const { return sql; }

std::string TDBHelper::GetDateToCharExpression(const std::string& column, const std::string&) const {
    return QuoteName(column);
}

std::string TDBHelper::GetNumberToCharExpression(const std::string& column, const std::string&) const {
    return QuoteName(column);
}

std::string TDBHelper::GetDefaultClause(const TFieldInfo& field) const {
    // Gives no clause when there is no default or the dialect takes no column defaults. For a
    // "boolean" column, "yes" gives " DEFAULT '1' ".
    if (field.DefaultValue.empty() || !Traits().TakesColumnDefaults) return "";
    if (field.DataType == "boolean")
        return dialect::BooleanDefaultIsTrue(field.DefaultValue) ? " DEFAULT '1' " : " DEFAULT '0' ";
    // Any type text containing "date" or "time" gets the date rule: a value starting with a digit
    // is quoted, and anything else is written bare.
    if (dialect::IsDateTimeTypeText(field.DataType)) return dialect::DateDefault(field.DefaultValue);
    return dialect::QuotedDefault(field.DefaultValue);
}

std::string TDBHelper::GetRenameTableSql(const std::string& oldName, const std::string& newName) const {
    return "ALTER TABLE " + oldName + " RENAME TO " + newName + ";";
}

std::string TDBHelper::GetColumnDefinition(const TFieldInfo& field) const {
    std::string s = QuoteName(field.Name) + " " + field.DataType;
    if (!field.DefaultValue.empty()) s += GetDefaultClause(field);
    if (field.NotNull) s += " not null ";
    // The auto-increment clause is added only for an auto-increment primary key and only when the
    // dialect gives a non-empty clause.
    if (field.PrimaryKey && field.AutoIncrement && !GetAutoIncrementClause().empty())
        s += " " + GetAutoIncrementClause();
    return s;
}

std::string TDBHelper::GetRenameColumnSql(const std::string& table, const std::string& oldName,
                                          const std::string& newName) const {
    return "ALTER TABLE " + table + " RENAME COLUMN " + oldName + " TO " + newName + ";";
}

std::string TDBHelper::GetAlterColumnSql(const std::string& table, const TFieldInfo&,
                                         const TFieldInfo& newField) const {
    return "ALTER TABLE " + table + " ALTER COLUMN " + GetColumnDefinition(newField) + ";";
}

std::string TDBHelper::GetDropIndexSql(const std::string&, const std::string& indexName) const {
    return "DROP INDEX " + indexName + ";";
}

std::string TDBHelper::QuoteNameList(const TStringList& names) const {
    std::string out;
    for (size_t i = 0; i < names.Count(); ++i) {
        if (i) out += ",";
        const std::string& n = names[i];
        // An empty name becomes an empty string literal, and a text starting with "CAST " is kept
        // as an expression without quoting.
        if (n.empty())
            out += "''";
        else if (StartsStr("CAST ", n))
            out += n;
        else
            out += QuoteName(n);
    }
    return out;
}

std::string TDBHelper::GetAddColumnSql(const std::string& table, const std::string& precedingColumn,
                                       const TFieldInfo& field) const {
    std::string position;
    // Only dialects with column positions get one: an empty preceding column gives FIRST,
    // otherwise AFTER the name as passed, which is not quoted here.
    if (SupportsColumnPosition()) position = precedingColumn.empty() ? " FIRST" : " AFTER " + precedingColumn;
    return "ALTER TABLE " + table + " ADD " + GetColumnDefinition(field) + position + ";";
}

std::string TDBHelper::GetDropColumnSql(const std::string& table, const std::string& column) const {
    return "ALTER TABLE " + table + " DROP COLUMN " + column + ";";
}

std::string TDBHelper::GetCreateIndexSql(const std::string& table, const TIndexInfo& index) const {
    // Only an IndexType of exactly "UNIQUE" makes the index unique; the name, table and column
    // list are inserted as given.
    return "CREATE " + std::string(index.IndexType == "UNIQUE" ? "UNIQUE" : "") + " INDEX " + index.Name +
           " ON " + table + " (" + index.Columns + ");";
}

// Steps are turned into statements in their given order and joined with CRLF. A step whose
// statement comes back empty from a dialect's override is left out, with no blank line.
std::string TDBHelper::GetStructChangeSql(const std::vector<TAlterStep>& steps) const {
    std::string sql;
    for (const TAlterStep& s : steps) {
        std::string statement;
        switch (s.Kind) {
            case TAlterStep::RenameTable: statement = GetRenameTableSql(s.Table, s.Name); break;
            case TAlterStep::DropIndex: statement = GetDropIndexSql(s.Table, s.Name); break;
            case TAlterStep::AddColumn: statement = GetAddColumnSql(s.Table, s.Name, s.Field); break;
            case TAlterStep::DropColumn: statement = GetDropColumnSql(s.Table, s.Name); break;
            case TAlterStep::RenameColumn: statement = GetRenameColumnSql(s.Table, s.Name, s.NewName); break;
            case TAlterStep::AlterColumn: statement = GetAlterColumnSql(s.Table, s.OldField, s.Field); break;
            case TAlterStep::CreateIndex: statement = GetCreateIndexSql(s.Table, s.Index); break;
        }
        if (!statement.empty()) sql += (sql.empty() ? "" : "\r\n") + statement;
    }
    return sql;
}

std::string TDBHelper::KeyValue(const TStringList& valueExpressions, const TStringList& columns,
                                const std::string& keyColumn) {
    // The value is the one at the position IndexOf finds for the key. The call throws when the key
    // is absent or the value list is shorter than that position.
    int i = columns.IndexOf(keyColumn);
    if (i < 0 || static_cast<size_t>(i) >= valueExpressions.Count())
        throw Exception("Upsert key column \"" + keyColumn + "\" is not in the column list.");
    return valueExpressions[i];
}

void TDBHelper::CheckUpsertLists(const TStringList& valueExpressions, const TStringList& columns) {
    // The lists must be non-empty and of equal length, so each column pairs with the value at its
    // own index.
    if (columns.Empty() || valueExpressions.Count() != columns.Count())
        throw Exception(Format("Upsert needs one value per column: %d columns, %d values.",
                               int(columns.Count()), int(valueExpressions.Count())));
}

// With keys id and k, this gives quoted id = its value, the and-word, then quoted k = its value. A
// key missing from the columns throws through KeyValue.
std::string TDBHelper::KeyCondition(const TStringList& valueExpressions, const TStringList& columns,
                                    const TStringList& keyColumns, const std::string& andWord) const {
    std::string out;
    for (const std::string& key : keyColumns) {
        if (!out.empty()) out += " " + andWord + " ";
        out += QuoteName(key) + "=" + KeyValue(valueExpressions, columns, key);
    }
    return out;
}

// Builds column=value pairs for every column; skipKey leaves the key columns out. A non-empty
// valuePrefix replaces each value with that prefix plus the quoted column, so "src." gives
// "c"=src."c" where the dialect quotes with double quotes.
std::string TDBHelper::AssignmentList(const TStringList& valueExpressions, const TStringList& columns,
                                      const TStringList& keyColumns, bool skipKey, const std::string& prefix,
                                      const std::string& valuePrefix) const {
    auto isKey = [&](const std::string& column) {
        for (const std::string& key : keyColumns)
            if (key == column) return true;
        return false;
    };
    std::string out;
    for (size_t i = 0; i < columns.Count(); ++i) {
        if (skipKey && isKey(columns[i])) continue;
        if (!out.empty()) out += ",";
        std::string value =
            valuePrefix.empty() ? valueExpressions.Strings(i) : valuePrefix + QuoteName(columns[i]);
        out += prefix + QuoteName(columns[i]) + "=" + value;
    }
    return out;
}

std::string TDBHelper::ColumnList(const TStringList& columns, const std::string& prefix) const {
    std::string out;
    for (size_t i = 0; i < columns.Count(); ++i) {
        if (i) out += ",";
        out += prefix + QuoteName(columns[i]);
    }
    return out;
}

std::string TDBHelper::ValueList(const TStringList& valueExpressions) {
    return JoinStrings(valueExpressions.Lines(), ",");
}

std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& dbType) {
    const std::optional<TDBKind> kind = FindDBKind(dbType);
    // Returns null when the name is no known kind or its kind row has no factory.
    const auto make = kind ? DialectKindRow(*kind).NewDBHelper : nullptr;
    return make ? make() : nullptr;
}

namespace dialect {

std::string TextAfterSelect(const std::string& sql) {
    size_t p = PosText("select", sql);
    // PosText is 1-based and gives 0 when "select" is absent; otherwise this returns the text
    // after the first "select". "SELECT a FROM t" gives " a FROM t".
    return p == 0 ? std::string() : sql.substr(p - 1 + 6);
}

// Puts " top N" after select, or after a leading DISTINCT, ALL or DISTINCTROW. "select distinct a
// from t" with 5 gives "select distinct top 5 a from t", and "select a" gives "select top 5 a".
// The result always starts with lowercase "select".
std::string SelectTop(const std::string& sql, int rowCount) {
    const std::string top = " top " + IntToStr(rowCount);
    const std::string rest = TextAfterSelect(sql);
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto isWordChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    size_t begin = 0;
    while (begin < rest.size() && isBlank(rest[begin])) ++begin;
    size_t end = begin;
    while (end < rest.size() && isWordChar(rest[end])) ++end;
    const std::string word = rest.substr(begin, end - begin);
    if (!SameText(word, "distinct") && !SameText(word, "all") && !SameText(word, "distinctrow"))
        return "select" + top + rest;
    const std::string after = rest.substr(end);
    const bool blank = !after.empty() && isBlank(after[0]);
    // A space is added only when the text after the word doesn't already start with a blank:
    // "select distinct(a)" becomes "select distinct top 5 (a)".
    return "select " + word + top + (blank || after.empty() ? "" : " ") + after;
}

// True for true, false or null in any case, or for an optional sign, digits and at most one point
// with at least one digit. "-.5" passes, while "1e5", "." and an empty text do not.
bool IsPlainLiteral(const std::string& value) {
    std::string v = Trim(value);
    if (SameText(v, "true") || SameText(v, "false") || SameText(v, "null")) return true;
    size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < v.size(); ++i) {
        char c = v[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// "-0.00e5" is true, while "-0.1", "-." and "-" are false.
bool IsNegativeZeroText(std::string_view numberText) {
    // The digits before the exponent decide: all of them zero, after a minus sign.
    if (numberText.empty() || numberText[0] != '-') return false;
    bool digit = false;
    for (size_t i = 1; i < numberText.size() && numberText[i] != 'e' && numberText[i] != 'E'; ++i) {
        if (numberText[i] == '0')
            digit = true;
        else if (numberText[i] != '.')
            return false;
    }
    return digit;
}

std::string DateDefaultValue(const std::string& value) {
    std::string v = Trim(value);
    // A value starting with a digit, such as 12:30:00, is quoted; a function word is left bare.
    if (!v.empty() && v[0] >= '0' && v[0] <= '9') return QuotedStr(v);
    return v;
}

std::string QuotedDefault(const std::string& value) { return " DEFAULT " + QuotedStr(value) + " "; }

std::string DateDefault(const std::string& value) { return " DEFAULT " + DateDefaultValue(value) + " "; }

std::string PlainOrQuotedDefault(const std::string& value) {
    // A plain literal is written trimmed and bare, so "42" gives " DEFAULT 42 "; any other text is
    // quoted.
    return IsPlainLiteral(value) ? " DEFAULT " + Trim(value) + " " : QuotedDefault(value);
}

std::string NumberFlagDefault(const std::string& value) {
    std::string d = LowerCase(Trim(value));
    // The words true and false are matched in any case after trimming and become 1 and 0.
    if (d == "false") return " DEFAULT 0 ";
    if (d == "true") return " DEFAULT 1 ";
    return PlainOrQuotedDefault(value);
}

std::string ExactFloatLiteral(const std::string& numberText,
                              bool (*readsExactly)(const std::string& numberText, double d)) {
    double d = 0;
    // Unreadable or non-finite text comes back unchanged.
    if (!TryStrToFloat(numberText, d) || !std::isfinite(d)) return numberText;
    // A negative zero is written as "-0e0" so its sign is kept; a positive zero keeps its own
    // text.
    if (d == 0) return std::signbit(d) ? "-0e0" : numberText;
    // The text is kept when the dialect's reader turns it into exactly d; otherwise an exact
    // product form is built.
    if (readsExactly(numberText, d)) return numberText;
    return ExactDoubleProduct(d);
}

namespace {
// Beyond any exponent a number text of a column could mean; keeps the sums of exponents from
// overflowing.
constexpr int64_t kHugeExponent = 1'000'000'000'000'000LL;
}  // namespace

// Splits the text into a sign, digits without the point and an exponent such that value = digits ×
// 10^Exponent, with leading zeros dropped and trailing zeros moved into the exponent. "-12.300e2"
// gives Negative, "123" and 1, since 123 × 10 = 1230. Every character before the exponent except
// the point is kept as a digit, so the input is expected to be a number text.
TDecimalParts SplitNumber(std::string_view literal) {
    TDecimalParts p;
    size_t i = 0;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) p.Negative = literal[i++] == '-';
    int64_t fraction = 0;
    bool point = false;
    for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
        if (literal[i] == '.') {
            point = true;
            continue;
        }
        p.Digits += literal[i];
        if (point) ++fraction;
    }
    int64_t exponent = 0;
    if (i < literal.size()) {
        std::string_view e = literal.substr(i + 1);
        const bool minus = !e.empty() && e[0] == '-';
        if (!e.empty() && (e[0] == '+' || e[0] == '-')) e.remove_prefix(1);
        const auto r = std::from_chars(e.data(), e.data() + e.size(), exponent);
        // An unreadable exponent, or one above the bound, becomes kHugeExponent before its sign is
        // applied.
        if (r.ec != std::errc() || exponent > kHugeExponent) exponent = kHugeExponent;
        if (minus) exponent = -exponent;
    }
    p.Exponent = exponent - fraction;
    const size_t first = p.Digits.find_first_not_of('0');
    // Zero in any form gives empty digits and exponent 0.
    if (first == std::string::npos) {
        p.Digits.clear();
        p.Exponent = 0;
        return p;
    }
    p.Digits.erase(0, first);
    const size_t last = p.Digits.find_last_not_of('0');
    p.Exponent += static_cast<int64_t>(p.Digits.size() - 1 - last);
    p.Digits.resize(last + 1);
    return p;
}

// Expects a finite, non-zero d, as ExactFloatLiteral passes it; a zero mantissa would never become
// odd. 0.75 gives mantissa 3 × 2^51 and exponent -53, which become 3 and -2: "(3*power(2e0,-2))".
std::string ExactDoubleProduct(double d) {
    // d = mantissa * 2^exponent with a whole mantissa of at most 53 bits, both exact as doubles; the
    // trailing zero bits go into the exponent, so that the power of two is never below the
    // smallest double.
    int exponent = 0;
    const double fraction = std::frexp(d, &exponent);
    auto mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    while (mantissa % 2 == 0) {
        mantissa /= 2;
        ++exponent;
    }
    return "(" + std::to_string(mantissa) + "*power(2e0," + std::to_string(exponent) + "))";
}

bool BooleanDefaultIsTrue(const std::string& value) {
    std::string d = LowerCase(Trim(value));
    // Strips nested brackets and quotes, so "('Yes')" becomes yes and is true.
    while (d.size() >= 2 &&
           ((d.front() == '(' && d.back() == ')') || (d.front() == '\'' && d.back() == '\'')))
        d = Trim(d.substr(1, d.size() - 2));
    for (const char* word : {"true", "t", "yes", "y", "on"})
        if (d == word) return true;
    // Any other text is true when it holds a '1' anywhere, so "10" is true and "'off'" is false.
    return d.find('1') != std::string::npos;
}

bool IsDateTimeTypeText(const std::string& type) {
    // The match is case-insensitive anywhere in the type text, so both "datetime" and "timestamp"
    // count.
    return ContainsText(type, "date") || ContainsText(type, "time");
}

}  // namespace dialect

}  // namespace quorlix
