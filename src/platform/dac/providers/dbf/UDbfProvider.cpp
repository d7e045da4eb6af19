// The DBF provider. The connection's Database is the folder; a table is the .dbf file of that name
// in it (letter case of the file name ignored). The file format is UDbfFile's.
//
// Statements interpreted (key words in any letter case; names bare, "quoted", [bracketed] or
// `quoted`; values '...' texts with '' doubled, X'...' bytes in hexadecimal digits, numbers (a field
// is set to a number literal's text, digit for digit, as to a number text bound), NULL, TRUE/FALSE
// or "?" parameters):
//   CREATE TABLE t (column type [(n[,m])] [NOT NULL | NULL | PRIMARY KEY | UNIQUE | DEFAULT v]...,
//                   [CONSTRAINT name] PRIMARY KEY (columns))
//   DROP TABLE t
//   INSERT INTO t [(columns)] VALUES (values)
//   UPDATE t SET column = value, ... [WHERE condition]
//   DELETE FROM t [WHERE condition]
//   SELECT * | COUNT(*) | column, ... FROM t [[AS] alias] [WHERE condition]
//   SELECT COUNT(*) FROM (SELECT ...) [AS] alias
//   PACK t            (removes the deleted records for good)
//   TRUNCATE TABLE t  (empties the table and its memo file)
// A condition is comparisons "operand = operand" joined by AND, an operand a column or a value.
// Any other statement fails with an error naming it. DBF files keep no keys or indexes: key
// clauses are accepted and not stored, and the index metadata kinds answer no rows.
//
// Column types of CREATE TABLE, by format (III: dBase III, Clipper, Codebase, HiPer-Six; IV: dBase
// IV/V; VII: dBase VII; FP: FoxPro 2; VFP: Visual FoxPro), through kDbfTypes:
//   char/varchar/nchar/nvarchar/character/string (n, 254 at most; 254 without n) -> C(n)
//   numeric/decimal/number (p,s) -> N(p,s), without sizes N(20,6)
//   integer/int/smallint/tinyint/mediumint/autoinc/counter/serial -> N(11,0); bigint/largeint -> N(20,0)
//   float/double/real/double precision -> F(20,10), whose values are written with their digits (see
//   UDbfFile.h)
//   currency/money -> Y for VFP, else N(20,4); date -> D; logical/boolean/bool/bit/yesno -> L
//   datetime/timestamp -> T for VFP, @ for VII, D (the date only) for the others; time -> C(12)
//   memo/text/ntext/clob/longtext/mediumtext/long varchar -> M; blob/general/binary/varbinary/
//   image/longblob/bytea/graphic/ole object/longbinary -> G
// Result columns: C -> ftString, N -> ftInteger (no decimals, up to 9 digits), ftLargeint (up to
// 20), else ftFloat; F/O -> ftFloat, D -> ftDate, L -> ftBoolean, M -> ftMemo, G/B/W -> ftBlob,
// I -> ftInteger, T/@ -> ftDateTime, Y -> ftCurrency.
//
// Transactions: changes of a unit (one statement, one array execution, one load, or everything
// between StartTransaction and Commit) are logged with the state they replace, and a failure or a
// Rollback writes that state back; CREATE and DROP are not undone.
// Options: "DBFFormat" (the format of tables created: dfAuto = dBase VII, dfdBaseIII, ...),
// "CodePage" (dpDefault: the file's own code page, for new files UTF-8 under "UseUnicode", else
// CP1252; dpCyrillicANSI, ...: that page for every table; see DbfCodePageFromOption),
// "IgnoreDataErrors" (a value the file holds badly reads as null), "IgnoreBrokenTables" (tables
// that cannot be read are left out of the table list's column metadata); "IgnoreMetadataErrors",
// "AllFieldsAsNullable" and "Direct" are kept.
#include "platform/dac/providers/dbf/UDbfProvider.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/dac/UDBError.h"
#include "platform/dac/UTransactionGuard.h"
#include "platform/dac/UUniParams.h"
#include "platform/dac/providers/dbf/UDbfFile.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// What a refused statement is told (the statements of the header comment).
constexpr const char* kDbfSqlTaken =
    "The DBF SQL takes SELECT * | COUNT(*) | columns FROM table [WHERE condition], INSERT INTO table "
    "[(columns)] VALUES (values), UPDATE table SET column = value, ... [WHERE condition], DELETE FROM "
    "table [WHERE condition], CREATE TABLE, DROP TABLE, TRUNCATE TABLE and PACK; a condition is "
    "comparisons column = value joined by AND (no other operators, no OR)";

}  // namespace

namespace {

namespace fs = std::filesystem;

// --- statement text -----------------------------------------------------------------------------

enum class TTokKind { Word, Name, Text, Bytes, Number, Symbol, Param, End };

struct TTok {
    TTokKind Kind = TTokKind::End;
    std::string Text;
    int Param = -1;  // the marker's number, for Param
};

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<TTok> Tokenize(const std::string& sql) {
    std::vector<TTok> out;
    size_t i = 0, n = sql.size();
    int params = 0;
    auto fail = [&](const std::string& why) {
        throw EDatabaseError("DBF: " + why + " in statement: " + sql + ". " + kDbfSqlTaken, sql);
    };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        TTok t;
        if ((c == 'X' || c == 'x') && i + 1 < n && sql[i + 1] == '\'') {
            // A binary string: two hexadecimal digits a byte.
            t.Kind = TTokKind::Bytes;
            i += 2;
            for (;;) {
                if (i >= n) fail("unterminated binary string");
                if (sql[i] == '\'') {
                    ++i;
                    break;
                }
                const int high = HexDigitValue(sql[i]);
                const int low = i + 1 < n ? HexDigitValue(sql[i + 1]) : -1;
                if (high < 0 || low < 0) fail("a binary string that is no pairs of hexadecimal digits");
                t.Text.push_back(static_cast<char>(high * 16 + low));
                i += 2;
            }
        } else if (c == '\'') {
            t.Kind = TTokKind::Text;
            ++i;
            for (;;) {
                if (i >= n) fail("unterminated text");
                if (sql[i] == '\'') {
                    if (i + 1 < n && sql[i + 1] == '\'') {
                        t.Text.push_back('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.Text.push_back(sql[i++]);
            }
        } else if (c == '"' || c == '[' || c == '`') {
            char close = c == '[' ? ']' : static_cast<char>(c);
            t.Kind = TTokKind::Name;
            ++i;
            for (;;) {
                if (i >= n) fail("unterminated name");
                if (sql[i] == close) {
                    if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                        t.Text.push_back(close);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.Text.push_back(sql[i++]);
            }
        } else if (std::isdigit(c) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            t.Kind = TTokKind::Number;
            while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.' ||
                             sql[i] == 'e' || sql[i] == 'E' ||
                             ((sql[i] == '+' || sql[i] == '-') && (sql[i - 1] == 'e' || sql[i - 1] == 'E'))))
                t.Text.push_back(sql[i++]);
        } else if (std::isalpha(c) || c == '_' || c == '$' || c >= 0x80) {
            t.Kind = TTokKind::Word;
            while (i < n) {
                unsigned char d = static_cast<unsigned char>(sql[i]);
                if (!(std::isalnum(d) || d == '_' || d == '$' || d == '#' || d == '.' || d >= 0x80)) break;
                t.Text.push_back(sql[i++]);
            }
        } else if (c == '?') {
            t.Kind = TTokKind::Param;
            t.Param = params++;
            ++i;
        } else if (std::strchr("(),=*;-+", c)) {
            t.Kind = TTokKind::Symbol;
            t.Text = std::string(1, static_cast<char>(c));
            ++i;
        } else {
            fail(std::string("unexpected character '") + static_cast<char>(c) + "'");
        }
        out.push_back(std::move(t));
    }
    while (!out.empty() && out.back().Kind == TTokKind::Symbol && out.back().Text == ";") out.pop_back();
    out.push_back(TTok{});
    return out;
}

// A value of a statement: a literal, a parameter or a column.
struct TOperand {
    enum TKind { kLiteral, kParam, kColumn } Kind = kLiteral;
    TDBValue Value;
    // A number literal's text (its sign included): a field takes its digits, which a double would
    // round (the larger currency amounts, decimals beyond 15 digits) or lose (the sign of -0).
    std::string NumberText;
    int Param = -1;
    std::string Column;
};

struct TCompare {
    TOperand Left, Right;
};

struct TColumnDef {
    std::string Name;
    std::string Type;  // lower case words joined by one blank
    int Size = -1, Scale = -1;
};

struct TStatement {
    enum { Create, Drop, Insert, Update, Delete, Select, Pack, Truncate } Kind = Select;
    std::string Table;
    std::vector<TColumnDef> Defs;      // Create
    std::vector<std::string> Columns;  // Insert, Update (set), Select (empty: all)
    std::vector<TOperand> Values;      // Insert, Update (set)
    std::vector<TCompare> Where;
    bool Count = false;         // Select COUNT(*)
    bool CountOfCount = false;  // COUNT(*) over a COUNT(*) query
};

class TParser {
public:
    TParser(const std::string& sql) : Sql(sql), Toks(Tokenize(sql)) {}

    TStatement Parse() {
        TStatement s;
        if (Accept("create")) {
            Expect("table");
            s.Kind = TStatement::Create;
            s.Table = Name();
            ParseDefs(s);
        } else if (Accept("drop")) {
            Expect("table");
            s.Kind = TStatement::Drop;
            s.Table = Name();
        } else if (Accept("insert")) {
            Expect("into");
            s.Kind = TStatement::Insert;
            s.Table = Name();
            if (AcceptSym("(")) s.Columns = NameList();
            Expect("values");
            ExpectSym("(");
            for (;;) {
                s.Values.push_back(Value());
                if (AcceptSym(")")) break;
                ExpectSym(",");
            }
        } else if (Accept("update")) {
            s.Kind = TStatement::Update;
            s.Table = Name();
            Expect("set");
            do {
                s.Columns.push_back(Name());
                ExpectSym("=");
                s.Values.push_back(Operand());
            } while (AcceptSym(","));
            ParseWhere(s);
        } else if (Accept("delete")) {
            Expect("from");
            s.Kind = TStatement::Delete;
            s.Table = Name();
            ParseWhere(s);
        } else if (Accept("select")) {
            s.Kind = TStatement::Select;
            ParseSelect(s);
        } else if (Accept("pack")) {
            s.Kind = TStatement::Pack;
            s.Table = Name();
        } else if (Accept("truncate")) {
            Accept("table");
            s.Kind = TStatement::Truncate;
            s.Table = Name();
        } else {
            Unsupported();
        }
        if (Peek().Kind != TTokKind::End) Unsupported();
        return s;
    }

private:
    [[noreturn]] void Unsupported() {
        throw EDatabaseError("DBF: statement not supported: " + Sql + ". " + kDbfSqlTaken, Sql);
    }
    const TTok& Peek(size_t ahead = 0) const { return Toks[std::min(Pos + ahead, Toks.size() - 1)]; }
    bool IsWord(const TTok& t, const char* w) const {
        return t.Kind == TTokKind::Word && SameText(t.Text, w);
    }
    bool Accept(const char* w) {
        if (!IsWord(Peek(), w)) return false;
        ++Pos;
        return true;
    }
    void Expect(const char* w) {
        if (!Accept(w)) Unsupported();
    }
    bool AcceptSym(const char* s) {
        if (Peek().Kind != TTokKind::Symbol || Peek().Text != s) return false;
        ++Pos;
        return true;
    }
    void ExpectSym(const char* s) {
        if (!AcceptSym(s)) Unsupported();
    }
    std::string Name() {
        const TTok& t = Peek();
        if (t.Kind != TTokKind::Word && t.Kind != TTokKind::Name) Unsupported();
        ++Pos;
        return t.Text;
    }
    std::vector<std::string> NameList() {  // after "(", through ")"
        std::vector<std::string> out;
        for (;;) {
            out.push_back(Name());
            if (AcceptSym(")")) return out;
            ExpectSym(",");
        }
    }
    TOperand Value() {
        TOperand o;
        const TTok& t = Peek();
        bool minus = false;
        if (t.Kind == TTokKind::Symbol && (t.Text == "-" || t.Text == "+")) {
            minus = t.Text == "-";
            ++Pos;
            if (Peek().Kind != TTokKind::Number) Unsupported();
        }
        const TTok& v = Peek();
        switch (v.Kind) {
            case TTokKind::Text: o.Value = TDBValue::Text(v.Text); break;
            case TTokKind::Bytes: o.Value = TDBValue::Bytes(v.Text); break;
            case TTokKind::Param:
                o.Kind = TOperand::kParam;
                o.Param = v.Param;
                break;
            case TTokKind::Number: {
                std::string text = (minus ? "-" : "") + v.Text;
                o.NumberText = text;
                int64_t i = 0;
                if (text.find_first_of(".eE") == std::string::npos && TryStrToInt64(text, i))
                    o.Value = TDBValue::Integer(i);
                else
                    o.Value = TDBValue::Float(std::strtod(text.c_str(), nullptr));
                break;
            }
            case TTokKind::Word:
                if (SameText(v.Text, "null")) break;
                if (SameText(v.Text, "true") || SameText(v.Text, "false")) {
                    o.Value = TDBValue::Boolean(SameText(v.Text, "true"));
                    break;
                }
                Unsupported();
            default: Unsupported();
        }
        ++Pos;
        return o;
    }
    TOperand Operand() {
        const TTok& t = Peek();
        bool column = (t.Kind == TTokKind::Word && !SameText(t.Text, "null") && !SameText(t.Text, "true") &&
                       !SameText(t.Text, "false")) ||
                      t.Kind == TTokKind::Name;
        if (!column) return Value();
        TOperand o;
        o.Kind = TOperand::kColumn;
        o.Column = Name();
        return o;
    }
    void ParseWhere(TStatement& s) {
        if (!Accept("where")) return;
        do {
            TCompare c;
            c.Left = Operand();
            ExpectSym("=");
            c.Right = Operand();
            s.Where.push_back(std::move(c));
        } while (Accept("and"));
    }
    void ParseSelect(TStatement& s) {
        if (AcceptSym("*")) {
        } else if (Accept("count")) {
            ExpectSym("(");
            if (!AcceptSym("*") && !(Peek().Kind == TTokKind::Number && Peek().Text == "1" && (++Pos, true)))
                Unsupported();
            ExpectSym(")");
            s.Count = true;
            Alias();
        } else {
            do s.Columns.push_back(Name());
            while (AcceptSym(","));
        }
        Expect("from");
        if (AcceptSym("(")) {  // the count query around a select
            if (!s.Count || !Accept("select")) Unsupported();
            TStatement inner;
            ParseSelect(inner);
            s.CountOfCount = inner.Count;  // a count of a count query: its one row
            ExpectSym(")");
            s.Table = inner.Table;
            s.Where = inner.Where;
            Alias();
            if (Peek().Kind != TTokKind::End) Unsupported();
            return;
        }
        s.Table = Name();
        Alias();
        ParseWhere(s);
    }
    void Alias() {
        if (Accept("as")) {
            Name();
            return;
        }
        const TTok& t = Peek();
        if ((t.Kind == TTokKind::Word && !IsWord(t, "where") && !IsWord(t, "from")) ||
            t.Kind == TTokKind::Name)
            ++Pos;
    }
    void ParseDefs(TStatement& s) {
        ExpectSym("(");
        for (;;) {
            if (Accept("constraint")) {
                Name();
                SkipKeyClause();
            } else if (IsWord(Peek(), "primary") || IsWord(Peek(), "unique")) {
                SkipKeyClause();
            } else {
                TColumnDef d;
                d.Name = Name();
                std::string type;
                while (Peek().Kind == TTokKind::Word && !IsColumnWord(Peek()))
                    type += (type.empty() ? "" : " ") + LowerCase(Name());
                if (type.empty()) Unsupported();
                d.Type = type;
                if (AcceptSym("(")) {
                    d.Size = SizeNumber();
                    if (AcceptSym(",")) d.Scale = SizeNumber();
                    ExpectSym(")");
                }
                while (Peek().Kind == TTokKind::Word) {
                    if (Accept("not"))
                        Expect("null");
                    else if (Accept("null") || Accept("unique") || Accept("autoincrement")) {
                    } else if (Accept("primary"))
                        Expect("key");
                    else if (Accept("default"))
                        Value();
                    else
                        Unsupported();
                }
                s.Defs.push_back(std::move(d));
            }
            if (AcceptSym(")")) break;
            ExpectSym(",");
        }
    }
    bool IsColumnWord(const TTok& t) const {
        for (const char* w : {"not", "null", "primary", "unique", "default", "autoincrement", "constraint"})
            if (IsWord(t, w)) return true;
        return false;
    }
    int SizeNumber() {
        const TTok& t = Peek();
        if (t.Kind == TTokKind::Word && SameText(t.Text, "max")) {
            ++Pos;
            return 0x7fffffff;
        }
        if (t.Kind != TTokKind::Number) Unsupported();
        ++Pos;
        return StrToIntDef(t.Text, 0);
    }
    void SkipKeyClause() {  // PRIMARY KEY (columns) or UNIQUE (columns)
        if (Accept("primary"))
            Expect("key");
        else
            Expect("unique");
        ExpectSym("(");
        NameList();
    }

    std::string Sql;
    std::vector<TTok> Toks;
    size_t Pos = 0;
};

// --- column types of CREATE TABLE ---------------------------------------------------------------

enum class TDbfKind {
    Text,
    Numeric,
    Integer,
    BigInt,
    Float,
    Currency,
    Date,
    DateTime,
    Time,
    Logical,
    Memo,
    Binary
};

struct TDbfTypeRow {
    const char* Name;
    TDbfKind Kind;
};

// clang-format off
constexpr TDbfTypeRow kDbfTypes[] = {
    {"char", TDbfKind::Text},          {"varchar", TDbfKind::Text},       {"nchar", TDbfKind::Text},
    {"nvarchar", TDbfKind::Text},      {"character", TDbfKind::Text},     {"string", TDbfKind::Text},
    {"varchar2", TDbfKind::Text},      {"character varying", TDbfKind::Text},
    {"numeric", TDbfKind::Numeric},    {"decimal", TDbfKind::Numeric},    {"number", TDbfKind::Numeric},
    {"integer", TDbfKind::Integer},    {"int", TDbfKind::Integer},        {"smallint", TDbfKind::Integer},
    {"tinyint", TDbfKind::Integer},    {"mediumint", TDbfKind::Integer},  {"autoinc", TDbfKind::Integer},
    {"counter", TDbfKind::Integer},    {"serial", TDbfKind::Integer},     {"bigint", TDbfKind::BigInt},
    {"largeint", TDbfKind::BigInt},    {"float", TDbfKind::Float},        {"double", TDbfKind::Float},
    {"real", TDbfKind::Float},         {"double precision", TDbfKind::Float},
    {"currency", TDbfKind::Currency},  {"money", TDbfKind::Currency},     {"date", TDbfKind::Date},
    {"datetime", TDbfKind::DateTime},  {"timestamp", TDbfKind::DateTime}, {"time", TDbfKind::Time},
    {"logical", TDbfKind::Logical},    {"boolean", TDbfKind::Logical},    {"bool", TDbfKind::Logical},
    {"bit", TDbfKind::Logical},        {"yesno", TDbfKind::Logical},      {"memo", TDbfKind::Memo},
    {"text", TDbfKind::Memo},          {"ntext", TDbfKind::Memo},         {"clob", TDbfKind::Memo},
    {"longtext", TDbfKind::Memo},      {"mediumtext", TDbfKind::Memo},    {"long varchar", TDbfKind::Memo},
    {"blob", TDbfKind::Binary},        {"general", TDbfKind::Binary},     {"binary", TDbfKind::Binary},
    {"varbinary", TDbfKind::Binary},   {"image", TDbfKind::Binary},       {"longblob", TDbfKind::Binary},
    {"bytea", TDbfKind::Binary},       {"graphic", TDbfKind::Binary},     {"ole object", TDbfKind::Binary},
    {"longbinary", TDbfKind::Binary},
};
// clang-format on

TDbfField FieldOf(const TColumnDef& d, TDbfFormat format) {
    const TDbfTypeRow* row = nullptr;
    for (const auto& r : kDbfTypes)
        if (d.Type == r.Name) row = &r;
    if (!row)
        throw EDatabaseError("DBF: column \"" + d.Name + "\" has type \"" + d.Type +
                             "\", which DBF tables cannot hold");
    bool vfp = format == TDbfFormat::VisualFoxPro;
    int memoLen = vfp ? 4 : 10;
    TDbfField f;
    f.Name = d.Name;
    switch (row->Kind) {
        case TDbfKind::Text:
            if (d.Size > 254)
                throw EDatabaseError("DBF: column \"" + d.Name +
                                     "\" is longer than 254 characters; use memo");
            f.Type = 'C';
            f.Length = d.Size > 0 ? d.Size : 254;
            break;
        case TDbfKind::Numeric:
            f.Type = 'N';
            f.Length = d.Size > 0 ? d.Size : 20;
            f.Decimals = d.Scale >= 0 ? d.Scale : (d.Size > 0 ? 0 : 6);
            if (f.Decimals > 0 && f.Length < f.Decimals + 2) f.Length = f.Decimals + 2;
            break;
        case TDbfKind::Integer:
            f.Type = 'N';
            f.Length = 11;
            break;
        case TDbfKind::BigInt:
            f.Type = 'N';
            f.Length = 20;
            break;
        case TDbfKind::Float:
            // A floating field, whose text keeps the value's digits and whose blanks keep a null:
            // the binary doubles (dBase VII's O, Visual FoxPro's B) have no form for a null, which
            // would come back as 0. dBase III has no floating field of its own; the later
            // formats' F is read by the readers of it.
            f.Type = 'F';
            f.Length = 20;
            f.Decimals = 10;
            break;
        case TDbfKind::Currency:
            if (vfp) {
                f.Type = 'Y';
                f.Length = 8;
            } else {
                f.Type = 'N';
                f.Length = 20;
                f.Decimals = 4;
            }
            break;
        case TDbfKind::Date:
            f.Type = 'D';
            f.Length = 8;
            break;
        case TDbfKind::DateTime:
            f.Type = vfp ? 'T' : format == TDbfFormat::dBaseVII ? '@' : 'D';
            f.Length = 8;
            break;
        case TDbfKind::Time:
            f.Type = 'C';
            f.Length = 12;
            break;
        case TDbfKind::Logical:
            f.Type = 'L';
            f.Length = 1;
            break;
        case TDbfKind::Memo:
            f.Type = 'M';
            f.Length = memoLen;
            break;
        case TDbfKind::Binary:
            f.Type = 'G';
            f.Length = memoLen;
            break;
    }
    return f;
}

// --- connection ---------------------------------------------------------------------------------

class TDbfConnection;

// What a unit changed in one table: its state before, and the records it overwrote.
struct TUndoTable {
    TDbfFile::TState State;
    std::map<uint32_t, std::string> Records;
};
using TUndoLevel = std::map<std::string, TUndoTable>;

TColumnDesc Col(const std::string& name, TFieldType t, int size = 0) {
    TColumnDesc d;
    d.Name = name;
    d.DataType = t;
    d.Size = size;
    return d;
}

// Rows of a select, read from the file as the caller fetches them.
class TDbfCursor : public IProviderCursor {
public:
    TDbfCursor(std::unique_ptr<TDbfFile> file, std::vector<int> fields, std::vector<TCompare> where,
               std::function<TDBValue(const TOperand&)> resolve, bool ignoreDataErrors)
        : File(std::move(file)),
          Fields(std::move(fields)),
          Where(std::move(where)),
          Ignore(ignoreDataErrors) {
        for (int i : Fields) {
            const TDbfField& f = File->Fields()[static_cast<size_t>(i)];
            TColumnDesc d = Col(f.Name, DbfFieldType(f, File->Version()));
            if (d.DataType == ftString) d.Size = f.Length;
            if (d.DataType == ftFloat && f.Type == 'N') {
                d.Precision = f.Length;
                d.Scale = f.Decimals;
            }
            d.NativeType = DbfTypeName(f, File->Version());
            Cols.push_back(d);
        }
        // Values of the condition are fixed for the whole result.
        for (auto& c : Where) {
            if (c.Left.Kind == TOperand::kParam) c.Left = Fixed(resolve(c.Left));
            if (c.Right.Kind == TOperand::kParam) c.Right = Fixed(resolve(c.Right));
        }
    }
    const std::vector<TColumnDesc>& Columns() const override { return Cols; }
    size_t Fetch(std::vector<TRow>& block, size_t maxRows) override {
        size_t n = 0;
        std::string raw;
        while (n < maxRows && Next < File->RecordCount()) {
            uint32_t i = Next++;
            if (!File->ReadRecord(i, raw) || !Matches(*File, raw, Where, Ignore)) continue;
            if (block.size() <= n) block.emplace_back();
            TRow& row = block[n++];
            row.resize(Fields.size());
            for (size_t k = 0; k < Fields.size(); ++k)
                row[k] = File->GetValue(raw, static_cast<size_t>(Fields[k]), Ignore);
        }
        return n;
    }

    static bool Matches(TDbfFile& file, const std::string& raw, const std::vector<TCompare>& where,
                        bool ignore);

private:
    static TOperand Fixed(const TDBValue& v) {
        TOperand o;
        o.Value = v;
        return o;
    }
    std::unique_ptr<TDbfFile> File;
    std::vector<int> Fields;
    std::vector<TCompare> Where;
    bool Ignore;
    std::vector<TColumnDesc> Cols;
    uint32_t Next = 0;
};

// SQL equality of two values: null equals nothing; numbers, dates and Booleans compare by value,
// texts exactly.
bool SameValue(const TDBValue& a, const TDBValue& b) {
    if (a.IsNull() || b.IsNull()) return false;
    auto numeric = [](const TDBValue& v) {
        return v.Kind() == TValueKind::vkInteger || v.Kind() == TValueKind::vkFloat ||
               v.Kind() == TValueKind::vkBoolean;
    };
    try {
        if (a.Kind() == TValueKind::vkDateTime || b.Kind() == TValueKind::vkDateTime)
            return std::abs(a.AsDateTime() - b.AsDateTime()) < 0.5 / 86400000.0;
        if (numeric(a) || numeric(b)) return a.AsFloat() == b.AsFloat();
    } catch (const Exception&) {
        return false;  // a text that is no number or date equals none
    }
    return a.AsString() == b.AsString();
}

bool TDbfCursor::Matches(TDbfFile& file, const std::string& raw, const std::vector<TCompare>& where,
                         bool ignore) {
    for (const auto& c : where) {
        bool character = false;
        auto value = [&](const TOperand& o) -> TDBValue {
            if (o.Kind != TOperand::kColumn) return o.Value;
            int i = file.FieldIndex(o.Column);
            if (i < 0)
                throw EDatabaseError("DBF: table \"" + file.Path() + "\" has no column \"" + o.Column + "\"");
            TDBValue v = file.GetValue(raw, static_cast<size_t>(i), ignore);
            // A character field holds an empty text as blanks, which read as null: such a field
            // equals the empty text (an upsert by an empty key finds its row).
            const char type = file.Fields()[static_cast<size_t>(i)].Type;
            if (type == 'C' || type == 'V') {
                character = true;
                if (v.IsNull()) return TDBValue::Text(std::string());
            }
            return v;
        };
        TDBValue left = value(c.Left), right = value(c.Right);
        // A character field pads its text with blanks: a text with trailing blanks was stored as
        // the same field as the text without them, and so finds its row.
        if (character) {
            for (TDBValue* v : {&left, &right})
                if (v->Kind() == TValueKind::vkText) {
                    const std::string& t = v->RawText();
                    const size_t end = t.find_last_not_of(' ');
                    if (end + 1 != t.size())
                        *v = TDBValue::Text(end == std::string::npos ? "" : t.substr(0, end + 1));
                }
        }
        if (!SameValue(left, right)) return false;
    }
    return true;
}

class TDbfConnection : public IProviderConnection {
public:
    void Connect(const TConnectParams& p) override {
        Folder = Trim(p.Database);
        if (Folder.empty()) throw EDatabaseError("DBF: no folder given");
        std::error_code ec;
        if (!fs::is_directory(Folder, ec))
            throw EDatabaseError("DBF folder \"" + Folder + "\" does not exist");
        FormatOption = Trim(ProviderOption(p.Options, "DBFFormat"));
        Format = DbfFormatFromOption(FormatOption);
        CodePageOption = Trim(ProviderOption(p.Options, "CodePage"));
        DbfCodePageFromOption(CodePageOption, 0);  // an unknown word fails now, not at the first table
        UseUnicode = ProviderBoolOption(p.Options, "UseUnicode", false);
        IgnoreDataErrors = ProviderBoolOption(p.Options, "IgnoreDataErrors", false);
        IgnoreBrokenTables = ProviderBoolOption(p.Options, "IgnoreBrokenTables", false);
        Connected = true;
    }
    void Disconnect() noexcept override {
        if (InTransaction) {
            try {
                RollbackLevel();
            } catch (const std::exception&) {
                // the session ends anyway; what could not be undone stays as written
            }
        }
        Levels.clear();
        InTransaction = false;
        Connected = false;
    }
    std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool persistent) override;
    void StartTransaction() override {
        Levels.emplace_back();
        InTransaction = true;
    }
    void Commit() override {
        Levels.clear();
        InTransaction = false;
    }
    void Rollback() override {
        InTransaction = false;
        while (!Levels.empty()) RollbackLevel();
    }
    std::string ServerVersion() override {
        return "DBF folder (" + DbfFormatName(Format) + " for new tables)";
    }
    std::string ClientVersion() override { return "Quorlix DBF 1.0"; }
    std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind, const TStringList& r) override;
    std::unique_ptr<IProviderLoader> CreateLoader(const std::string& table,
                                                  const std::vector<TLoaderColumn>& cols) override;

    // The file of a table: an existing .dbf of that name (letter case ignored), else the name a
    // new one gets. Names that could leave the folder are refused.
    std::string TablePath(std::string name, const std::string& sql) {
        name = Trim(name);
        if (EndsText(".dbf", name)) name.resize(name.size() - 4);
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find('\0') != std::string::npos || name.front() == '.')
            throw EDatabaseError("DBF: \"" + name + "\" is not a valid table name", sql);
        // Row-by-row writers open the table once per statement: known files skip the folder scan.
        std::string key = UpperCase(name);
        auto known = Paths.find(key);
        if (known != Paths.end() && fs::exists(known->second)) return known->second;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Folder, ec)) {
            std::string stem = e.path().stem().string();
            if (e.is_regular_file() && SameText(e.path().extension().string(), ".dbf") &&
                SameText(stem, name))
                return Paths[key] = e.path().string();
        }
        Paths.erase(key);
        return (fs::path(Folder) / (name + ".dbf")).string();
    }
    std::map<std::string, std::string> Paths;  // upper-case table name -> its file
    std::unique_ptr<TDbfFile> OpenTable(const std::string& name, bool writable, const std::string& sql) {
        std::string path = TablePath(name, sql);
        auto f = std::make_unique<TDbfFile>();
        if (!fs::exists(path)) RaiseCannotOpenFile(path, "table \"" + name + "\" does not exist", sql);
        f->Open(path, writable, CodePageOption);
        if (writable) Touch(*f);
        return f;
    }

    // --- units ---
    void BeginUnit() { Levels.emplace_back(); }
    void EndUnit() {
        if (Levels.empty()) return;
        // Inside a transaction the unit's log merges into the enclosing one, which already holds
        // the earliest state of every table it touched.
        Levels.pop_back();
    }
    void RollbackLevel() {
        if (Levels.empty()) return;
        TUndoLevel level = std::move(Levels.back());
        Levels.pop_back();
        for (auto& [path, undo] : level) {
            if (!fs::exists(path)) continue;
            TDbfFile f;
            f.Open(path, true, CodePageOption);
            f.RestoreState(undo.State);  // the length first, so every saved record has its place
            for (auto& [i, raw] : undo.Records)
                if (i < f.RecordCount()) f.WriteRecord(i, raw);
            f.Flush();
        }
    }
    // Runs work as one unit; inside a transaction as outside, the unit is one more undo level.
    template <class F>
    void Unit(F&& work) {
        TTransactionGuard unit(kNoStatements, UnitCalls, InTransaction);
        work();
        unit.Commit();
    }
    void Touch(TDbfFile& f) {
        for (auto& level : Levels)
            if (!level.count(f.Path())) level[f.Path()].State = f.SaveState();
    }
    void BeforeOverwrite(TDbfFile& f, uint32_t i) {
        bool need = false;
        for (auto& level : Levels) need = need || !level[f.Path()].Records.count(i);
        if (!need) return;
        std::string raw;
        f.ReadRecord(i, raw);
        for (auto& level : Levels) level[f.Path()].Records.emplace(i, raw);
    }

    std::string Folder;
    std::string FormatOption, CodePageOption;
    bool UseUnicode = false;  // new tables of the code page "Default" are UTF-8
    TDbfFormat Format = TDbfFormat::dBaseVII;
    bool IgnoreDataErrors = false;
    bool IgnoreBrokenTables = false;
    bool Connected = false;
    bool InTransaction = false;
    std::vector<TUndoLevel> Levels;
    static inline const TTransactionStatements kNoStatements{};
    const TTransactionCalls UnitCalls = MakeUnitCalls();
    TTransactionCalls MakeUnitCalls() {
        TTransactionCalls c;
        c.Begin = c.Savepoint = [this] { BeginUnit(); };
        c.Commit = c.Release = [this] { EndUnit(); };
        c.Rollback = c.RollbackTo = [this] { RollbackLevel(); };
        return c;
    }
};

class TDbfStatement : public IProviderStatement {
public:
    TDbfStatement(TDbfConnection& conn, const TParsedSql& sql) : Conn(conn), Parsed(sql) {
        Stmt = TParser(sql.NativeSql).Parse();
    }

    void Execute(const TParams& params, size_t row, const TExecOptions&, TExecResult& result) override {
        if (Stmt.Kind == TStatement::Select) {
            result.Cursor = Select(params, row);
            return;
        }
        Conn.Unit([&] { result.RowsAffected = Run(params, row); });
    }

    void ExecuteArray(const TParams& params, size_t count, size_t offset, const TExecOptions&,
                      TExecResult& result) override {
        int64_t total = 0;
        Conn.Unit([&] { total = ForEachArrayRow(offset, count, [&](size_t r) { return Run(params, r); }); });
        result.RowsAffected = total;
    }

    const TStatement& Statement() const { return Stmt; }

private:
    TDBValue Resolve(const TParams& params, size_t row, const TOperand& o) const {
        if (o.Kind != TOperand::kParam) return o.Value;
        if (o.Param < 0 || static_cast<size_t>(o.Param) >= Parsed.Slots.size())
            throw EDatabaseError("DBF: parameter " + IntToStr(o.Param + 1) + " has no value",
                                 Parsed.NativeSql);
        const TParam& p = params[static_cast<size_t>(Parsed.Slots[static_cast<size_t>(o.Param)])];
        return p.Items(row).Value();
    }
    // The value a field is set to: a number literal as its text (TOperand::NumberText), which the
    // field reads as a bound number text is read.
    TDBValue Assigned(const TParams& params, size_t row, const TOperand& o) const {
        if (o.Kind == TOperand::kLiteral && !o.NumberText.empty()) return TDBValue::Text(o.NumberText);
        return Resolve(params, row, o);
    }
    int FieldOrFail(TDbfFile& f, const std::string& name) const {
        int i = f.FieldIndex(name);
        if (i < 0)
            throw EDatabaseError("DBF: table \"" + Stmt.Table + "\" has no column \"" + name + "\"",
                                 Parsed.NativeSql);
        return i;
    }
    // Wraps value errors with the statement.
    template <class F>
    auto Guard(F&& work) {
        try {
            return work();
        } catch (EDatabaseError& e) {
            if (e.Sql.empty()) e.Sql = Parsed.NativeSql;
            throw;
        }
    }

    std::unique_ptr<IProviderCursor> Select(const TParams& params, size_t row) {
        return Guard([&]() -> std::unique_ptr<IProviderCursor> {
            auto file = Conn.OpenTable(Stmt.Table, false, Parsed.NativeSql);
            for (const auto& c : Stmt.Where)
                for (const TOperand* o : {&c.Left, &c.Right})
                    if (o->Kind == TOperand::kColumn) FieldOrFail(*file, o->Column);
            if (Stmt.Count) {
                std::vector<TCompare> where = Stmt.Where;
                for (auto& c : where) {
                    if (c.Left.Kind == TOperand::kParam)
                        c.Left.Value = Resolve(params, row, c.Left), c.Left.Kind = TOperand::kLiteral;
                    if (c.Right.Kind == TOperand::kParam)
                        c.Right.Value = Resolve(params, row, c.Right), c.Right.Kind = TOperand::kLiteral;
                }
                int64_t n = 0;
                std::string raw;
                for (uint32_t i = 0; i < file->RecordCount() && !Stmt.CountOfCount; ++i)
                    if (file->ReadRecord(i, raw) &&
                        TDbfCursor::Matches(*file, raw, where, Conn.IgnoreDataErrors))
                        ++n;
                if (Stmt.CountOfCount) n = 1;
                auto c = std::make_unique<TMemoryCursor>(std::vector<TColumnDesc>{Col("COUNT", ftLargeint)});
                c->AddRow({TDBValue::Integer(n)});
                return c;
            }
            std::vector<int> fields;
            if (Stmt.Columns.empty())
                for (size_t i = 0; i < file->Fields().size(); ++i) fields.push_back(static_cast<int>(i));
            else
                for (const auto& name : Stmt.Columns) fields.push_back(FieldOrFail(*file, name));
            return std::make_unique<TDbfCursor>(
                std::move(file), fields, Stmt.Where,
                [&](const TOperand& o) { return Resolve(params, row, o); }, Conn.IgnoreDataErrors);
        });
    }

    int64_t Run(const TParams& params, size_t row) {
        return Guard([&]() -> int64_t {
            switch (Stmt.Kind) {
                case TStatement::Create: {
                    std::string path = Conn.TablePath(Stmt.Table, Parsed.NativeSql);
                    if (fs::exists(path))
                        throw EDatabaseError("DBF table \"" + Stmt.Table + "\" already exists",
                                             Parsed.NativeSql);
                    std::vector<TDbfField> fields;
                    for (const auto& d : Stmt.Defs) fields.push_back(FieldOf(d, Conn.Format));
                    TDbfCodePage cp = DbfCodePageFromOption(Conn.CodePageOption, 0, Conn.UseUnicode);
                    TDbfFile::Create(path, Conn.Format, cp, std::move(fields));
                    return 0;
                }
                case TStatement::Drop: {
                    std::string path = Conn.TablePath(Stmt.Table, Parsed.NativeSql);
                    if (!fs::exists(path))
                        throw EDatabaseError("DBF table \"" + Stmt.Table + "\" does not exist",
                                             Parsed.NativeSql);
                    for (auto& level : Conn.Levels) level.erase(path);
                    fs::path p(path);
                    std::error_code ec;
                    for (const char* ext : {".fpt", ".FPT", ".dbt", ".DBT", ".cpg", ".CPG"})
                        fs::remove(fs::path(p).replace_extension(ext), ec);
                    if (!fs::remove(p, ec))
                        throw EDatabaseError("Cannot remove file \"" + path + "\": " + ec.message(),
                                             Parsed.NativeSql);
                    return 0;
                }
                case TStatement::Insert: {
                    auto file = Conn.OpenTable(Stmt.Table, true, Parsed.NativeSql);
                    std::vector<int> fields;
                    if (Stmt.Columns.empty())
                        for (size_t i = 0; i < file->Fields().size(); ++i)
                            fields.push_back(static_cast<int>(i));
                    else
                        for (const auto& name : Stmt.Columns) fields.push_back(FieldOrFail(*file, name));
                    if (fields.size() != Stmt.Values.size())
                        throw EDatabaseError(
                            "DBF: " + IntToStr(static_cast<int64_t>(fields.size())) + " columns but " +
                                IntToStr(static_cast<int64_t>(Stmt.Values.size())) + " values",
                            Parsed.NativeSql);
                    std::string raw = file->BlankRecord();
                    for (size_t k = 0; k < fields.size(); ++k)
                        file->SetValue(raw, static_cast<size_t>(fields[k]),
                                       Assigned(params, row, Stmt.Values[k]));
                    file->AppendRecord(raw);
                    file->Flush();
                    return 1;
                }
                case TStatement::Update:
                case TStatement::Delete: {
                    auto file = Conn.OpenTable(Stmt.Table, true, Parsed.NativeSql);
                    std::vector<TCompare> where = Stmt.Where;
                    for (auto& c : where)
                        for (TOperand* o : {&c.Left, &c.Right}) {
                            if (o->Kind == TOperand::kParam) {
                                o->Value = Resolve(params, row, *o);
                                o->Kind = TOperand::kLiteral;
                            } else if (o->Kind == TOperand::kColumn) {
                                FieldOrFail(*file, o->Column);
                            }
                        }
                    std::vector<int> fields;
                    std::vector<TDBValue> values;
                    for (size_t k = 0; k < Stmt.Columns.size(); ++k) {
                        fields.push_back(FieldOrFail(*file, Stmt.Columns[k]));
                        if (Stmt.Values[k].Kind == TOperand::kColumn)
                            throw EDatabaseError("DBF: only values can be assigned", Parsed.NativeSql);
                        values.push_back(Assigned(params, row, Stmt.Values[k]));
                    }
                    int64_t n = 0;
                    std::string raw;
                    for (uint32_t i = 0; i < file->RecordCount(); ++i) {
                        if (!file->ReadRecord(i, raw) ||
                            !TDbfCursor::Matches(*file, raw, where, Conn.IgnoreDataErrors))
                            continue;
                        Conn.BeforeOverwrite(*file, i);
                        if (Stmt.Kind == TStatement::Delete) {
                            raw[0] = '*';
                        } else {
                            for (size_t k = 0; k < fields.size(); ++k)
                                file->SetValue(raw, static_cast<size_t>(fields[k]), values[k]);
                        }
                        file->WriteRecord(i, raw);
                        ++n;
                    }
                    file->Flush();
                    return n;
                }
                case TStatement::Pack: {
                    auto file = Conn.OpenTable(Stmt.Table, true, Parsed.NativeSql);
                    uint32_t kept = 0;
                    std::string raw;
                    for (uint32_t i = 0; i < file->RecordCount(); ++i) {
                        if (!file->ReadRecord(i, raw)) continue;
                        if (kept != i) {
                            Conn.BeforeOverwrite(*file, kept);
                            file->WriteRecord(kept, raw);
                        }
                        ++kept;
                    }
                    int64_t removed = static_cast<int64_t>(file->RecordCount()) - kept;
                    KeepForUndo(*file, kept);
                    file->Truncate(kept, !Conn.InTransaction);
                    return removed;
                }
                case TStatement::Truncate: {
                    auto file = Conn.OpenTable(Stmt.Table, true, Parsed.NativeSql);
                    int64_t n = file->RecordCount();
                    KeepForUndo(*file, 0);
                    file->Truncate(0, !Conn.InTransaction);
                    return n;
                }
                default: return 0;
            }
        });
    }

    // Records [from, count) are about to be cut off: inside a transaction they are kept for its
    // undo (a statement of its own cannot fail after the cut).
    void KeepForUndo(TDbfFile& file, uint32_t from) {
        if (!Conn.InTransaction) return;
        for (uint32_t i = from; i < file.RecordCount(); ++i) Conn.BeforeOverwrite(file, i);
    }

    TDbfConnection& Conn;
    const TParsedSql& Parsed;  // the caller's (see IProviderConnection::Prepare)
    TStatement Stmt;
};

std::unique_ptr<IProviderStatement> TDbfConnection::Prepare(const TParsedSql& sql, bool) {
    if (!Connected) throw EDatabaseError("Connection is not connected");
    return std::make_unique<TDbfStatement>(*this, sql);
}

// --- metadata -----------------------------------------------------------------------------------

std::unique_ptr<IProviderCursor> TDbfConnection::OpenMetaData(const std::string& kind, const TStringList& r) {
    std::string table = r.Values("TABLE_NAME");
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder, ec))
        if (e.is_regular_file() && SameText(e.path().extension().string(), ".dbf")) {
            std::string stem = e.path().stem().string();
            if (table.empty() || SameText(stem, table)) names.push_back(stem);
        }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    auto text = [](const std::string& s) { return TDBValue::Text(s); };
    if (kind == "Tables") {
        auto c = std::make_unique<TMemoryCursor>(
            std::vector<TColumnDesc>{Col("TABLE_CATALOG", ftString), Col("TABLE_SCHEMA", ftString),
                                     Col("TABLE_NAME", ftString), Col("TABLE_TYPE", ftString)});
        std::string type = UpperCase(r.Values("TABLE_TYPE"));
        if (type == "VIEW") return c;
        for (const auto& n : names) c->AddRow({text(""), text(""), text(n), text("TABLE")});
        return c;
    }
    if (kind == "Columns") {
        auto c = std::make_unique<TMemoryCursor>(ColumnsMetaColumns());
        std::string column = r.Values("COLUMN_NAME");
        for (const auto& n : names) {
            TDbfFile f;
            try {
                f.Open(TablePath(n, std::string()), false, CodePageOption);
            } catch (const EDatabaseError&) {
                if (IgnoreBrokenTables && table.empty()) continue;
                throw;
            }
            int pos = 0;
            for (const auto& fld : f.Fields()) {
                ++pos;
                if (!column.empty() && !SameText(column, fld.Name)) continue;
                bool text = fld.Type == 'C' || fld.Type == 'V';
                bool number = fld.Type == 'N' || fld.Type == 'F';
                c->AddRow({TDBValue::Text(""), TDBValue::Text(""), TDBValue::Text(n),
                           TDBValue::Text(fld.Name), TDBValue::Integer(pos),
                           TDBValue::Text(DbfTypeName(fld, f.Version())),
                           text ? TDBValue::Integer(fld.Length) : TDBValue(),
                           number ? TDBValue::Integer(fld.Length) : TDBValue(),
                           number ? TDBValue::Integer(fld.Decimals) : TDBValue(), TDBValue::Integer(1),
                           TDBValue()});
            }
        }
        return c;
    }
    // DBF files carry no keys, and index files are not read: the index kinds answer no rows.
    if (kind == "Indexes")
        return std::make_unique<TMemoryCursor>(std::vector<TColumnDesc>{
            Col("TABLE_CATALOG", ftString), Col("TABLE_SCHEMA", ftString), Col("TABLE_NAME", ftString),
            Col("INDEX_NAME", ftString), Col("UNIQUE", ftInteger)});
    if (kind == "IndexColumns")
        return std::make_unique<TMemoryCursor>(std::vector<TColumnDesc>{
            Col("TABLE_CATALOG", ftString), Col("TABLE_SCHEMA", ftString), Col("TABLE_NAME", ftString),
            Col("INDEX_NAME", ftString), Col("COLUMN_NAME", ftString), Col("COLUMN_POSITION", ftInteger),
            Col("SORT_ORDER", ftString)});
    return std::make_unique<TMemoryCursor>(std::vector<TColumnDesc>{
        Col("TABLE_CATALOG", ftString), Col("TABLE_SCHEMA", ftString), Col("TABLE_NAME", ftString),
        Col("COLUMN_NAME", ftString), Col("COLUMN_POSITION", ftInteger)});
}

// --- loader -------------------------------------------------------------------------------------

class TDbfLoader : public IProviderLoader {
public:
    TDbfLoader(TDbfConnection& conn, const std::string& table, const std::vector<TLoaderColumn>& cols)
        : Conn(conn), Table(table), Cols(cols) {}
    void Load(const std::vector<TRow>& rows) override {
        Conn.Unit([&] {
            auto file = Conn.OpenTable(Table, true, std::string());
            std::vector<int> fields;
            for (const auto& c : Cols) {
                int i = file->FieldIndex(c.Name);
                if (i < 0)
                    throw EDatabaseError("DBF: table \"" + Table + "\" has no column \"" + c.Name + "\"");
                fields.push_back(i);
            }
            ForEachArrayRow(0, rows.size(), [&](size_t r) {
                std::string raw = file->BlankRecord();
                for (size_t k = 0; k < fields.size(); ++k)
                    file->SetValue(raw, static_cast<size_t>(fields[k]), rows[r][k]);
                file->AppendRecord(raw);
                return int64_t(0);
            });
            file->Flush();
        });
    }

private:
    TDbfConnection& Conn;
    std::string Table;
    std::vector<TLoaderColumn> Cols;
};

std::unique_ptr<IProviderLoader> TDbfConnection::CreateLoader(const std::string& table,
                                                              const std::vector<TLoaderColumn>& cols) {
    return std::make_unique<TDbfLoader>(*this, table, cols);
}

class TDbfProvider : public IProvider {
public:
    TDbfProvider() {
        Desc.Name = "DBF";
        Desc.ParamStyle = TParamStyle::psQuestion;
        Desc.Lex.Brackets = true;
        Desc.Lex.Backticks = true;
        Desc.ReopenAfterScript = true;
    }
    const TProviderInfo& Info() const override { return Desc; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return std::make_unique<TDbfConnection>();
    }

private:
    TProviderInfo Desc;
};

}  // namespace

std::unique_ptr<IProvider> CreateDbfProvider() { return std::make_unique<TDbfProvider>(); }

}  // namespace quorlix
