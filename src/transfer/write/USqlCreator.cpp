#include "transfer/write/USqlCreator.h"

#include <algorithm>

#include "app/UDBUtil.h"
#include "app/UStringUtils.h"
#include "db/UTableInfo.h"
#include "db/dialect/UDBHelper.h"
#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UDialectKindTable.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/write/USqlParamHandler.h"

namespace quorlix {

namespace {

const char* const kCrLf = "\r\n";

// The lexical rules under which the dialect's own quoting and escaping are read back.
TSqlLexRules RulesFor(const std::string& dbType) {
    const std::optional<TDBKind> kind = FindDBKind(dbType);
    return kind ? DialectKindRow(*kind).ReadBackRules : TSqlLexRules{};
}

struct TMarker {
    size_t Begin = 0, End = 0;
    std::string Name;
};

// Every ":name" marker of sql outside literals, quoted names and comments, with its place in sql.
std::vector<TMarker> FindMarkers(std::string_view sql, const TSqlLexRules& rules) {
    // The lexer writes each marker as one "?" and tells where; the text before marker k was
    // shortened by the names of the markers before it.
    const TParsedSql parsed = ParseSqlParams(sql, TParamStyle::psQuestion, rules);
    std::vector<TMarker> markers;
    markers.reserve(parsed.Slots.size());
    size_t shift = 0;
    for (size_t k = 0; k < parsed.Slots.size(); ++k) {
        const std::string& name = parsed.Names[static_cast<size_t>(parsed.Slots[k])];
        TMarker m;
        m.Begin = parsed.Positions[k] + shift;
        m.End = m.Begin + 1 + name.size();
        m.Name = name;
        markers.push_back(std::move(m));
        shift += name.size();
    }
    return markers;
}

// Offset of the parameter's marker inside its expression; npos when the expression has none.
size_t MarkerOffsetIn(const std::string& expression, const std::string& param, const TSqlLexRules& rules) {
    for (const TMarker& m : FindMarkers(expression, rules))
        if (SameText(m.Name, param)) return m.Begin;
    return std::string::npos;
}

// Does the expression stand in sql around the marker that begins at markerBegin?
bool ExpressionAround(const std::string& sql, size_t markerBegin, const std::string& expression,
                      size_t offset, size_t& exprBegin) {
    if (offset == std::string::npos || markerBegin < offset) return false;
    exprBegin = markerBegin - offset;
    return sql.compare(exprBegin, expression.size(), expression) == 0;
}

// out = LowerCase(Trim(text)) without a new string: blanks as Trim takes them (every byte up to
// ' '), letters as LowerCase changes them (A-Z only).
void AssignTrimmedLowerCase(std::string& out, std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    out.assign(text.data() + b, e - b);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
}

}  // namespace

TSqlCreator::TSqlCreator()
    : ParamHandler(std::make_unique<TSqlParamHandler>()), ValueFitter(std::make_unique<TValueFitter>()) {}

TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetFieldProperties(TFieldProperties* fieldProperties) {
    FieldProperties = fieldProperties;
    EnsureDialect();
    ValueFitter->SetTarget(FieldProperties, DBHelper.get());
}

// The dialect is remembered with the type it was made for: the properties object is shared and its
// DBType may change after it was handed over.
void TSqlCreator::EnsureDialect() {
    if (!FieldProperties) return;
    if (HasDialect && DBTypeOfDialect == FieldProperties->DBType) return;
    DBHelper = CreateDBHelper(FieldProperties->DBType);
    NowTextFor = nullptr;
    Rules = RulesFor(FieldProperties->DBType);
    DBTypeOfDialect = FieldProperties->DBType;
    HasDialect = true;
    ValueFitter->SetTarget(FieldProperties, DBHelper.get());
}

void TSqlCreator::SetFieldTypes(const TFieldTypeDictionary& fieldTypes) {
    NumericFieldNames.Clear();
    for (const auto& [name, type] : fieldTypes)
        if (!name.empty() && IsNumberColumnFieldType(type)) NumericFieldNames.Add(name);
}

const TFieldProperties& TSqlCreator::Props() const {
    if (!FieldProperties) throw Exception("TSqlCreator: no field properties");
    return *FieldProperties;
}

const std::string& TSqlCreator::CurrentDateTimeFunction() {
    const TDBHelper& dialect = Dialect();
    if (NowTextFor != &dialect) {
        NowText = dialect.GetCurrentDateTimeFunction();
        NowTextFor = &dialect;
    }
    return NowText;
}

TDBHelper& TSqlCreator::Dialect() const {
    if (!DBHelper)
        throw Exception("TSqlCreator: no SQL dialect for the database type \"" + Props().DBType + "\"");
    return *DBHelper;
}

void TSqlCreator::Prepare() {
    Props();
    EnsureDialect();
    Dialect();
    ClassifyFields();
    FieldProperties->ResetNumberFormats();
    ParamHandler->SetFieldProperties(FieldProperties);
    ParamHandler->DateSourceColumns = ValueFitter->DateSourceColumns;
    ParamHandler->Build();
    // Update, Upsert and Delete find the row of a key: a row must have one.
    const std::string loadType = LowerCase(FieldProperties->LoadType);
    const bool keyed = loadType == "update" || loadType == "upsert" || loadType == "delete";
    ValueFitter->Prepare(keyed ? KeyColumns() : std::vector<size_t>());
    CacheColumns();
}

void TSqlCreator::ClassifyFields() {
    HasBlobFields = false;
    TFieldProperties& p = *FieldProperties;
    if (p.FieldTypes.empty()) {
        // A target described by options rather than by a table: the kinds come from its settings.
        p.DateTimeFields.Clear();
        for (size_t i = 0; i < p.DateFormats.Count(); ++i) p.DateTimeFields.Add(p.DateFormats.Names(i));
        if (!NumericFieldNames.Empty()) p.NumberFields.Assign(NumericFieldNames);
        return;
    }
    p.DateTimeFields.Clear();
    p.NumberFields.Clear();
    p.LobFields.Clear();
    for (const std::string& name : p.SelectedFieldNames) {
        const TFieldType t = p.FindFieldType(name);
        if (IsDateTimeFieldType(t)) {
            p.DateTimeFields.Add(name);
        } else if (IsNumberColumnFieldType(t)) {
            p.NumberFields.Add(name);
        } else if (IsLobFieldType(t)) {
            p.LobFields.Add(name);
            if (IsBlobFieldType(t)) HasBlobFields = true;
        }
    }
}

std::string TSqlCreator::GetDBType() const { return Props().DBType; }
std::string TSqlCreator::GetSchema() const { return Props().Schema; }
std::string TSqlCreator::GetTableName() const { return Props().TableName; }
std::string TSqlCreator::GetLoadType() const { return Props().LoadType; }
std::string TSqlCreator::GetPrimaryKey() const { return Props().PrimaryKey; }
bool TSqlCreator::IsNullValue(const std::string& name, const std::string& value) const {
    return Props().IsNullValue(name, value);
}
bool TSqlCreator::IsUnicodeField(const std::string& name) const { return Props().IsUnicodeField(name); }
bool TSqlCreator::HasFieldDBType(const std::string& typeName) const {
    return Props().HasFieldDBType(typeName);
}
bool TSqlCreator::HasLobFields() const { return Props().HasLobFields(); }
TFieldType TSqlCreator::GetFieldType(int index) const { return Props().GetFieldType(index); }
std::string TSqlCreator::GetDateFormat(const std::string& name) const {
    return Props().DateFormats.Values(name);
}

std::string TSqlCreator::GetFieldDBTypeLine(int index) const {
    const std::string& name = Props().SelectedFieldNames[static_cast<size_t>(index)];
    return name + "=" + Props().FieldDBTypes.Values(name);
}

void TSqlCreator::ClearDateFormats() {
    if (FieldProperties) FieldProperties->DateFormats.Clear();
}

std::string TSqlCreator::GetParamName(int index) const {
    if (static_cast<size_t>(index) >= ParamHandler->ParamNames.Count())
        throw Exception("TSqlCreator: the parameters are not prepared (column " + IntToStr(index) + ")");
    return ParamHandler->ParamNames[static_cast<size_t>(index)];
}

std::string TSqlCreator::GetParamExpression(int index) const {
    if (static_cast<size_t>(index) >= ParamHandler->ParamExpressions.Count())
        throw Exception("TSqlCreator: the parameters are not prepared (column " + IntToStr(index) + ")");
    return ParamHandler->ParamExpressions[static_cast<size_t>(index)];
}

std::string TSqlCreator::GetFullTableName() const {
    return Dialect().GetFullTableName(Props().Schema, Props().TableName);
}

std::string TSqlCreator::GetServerName(const std::string& name) const {
    // A column of the table's structure is named as the table spells it: the dialect's folding of
    // a name written by hand would miss a column such as "select" made quoted in lower case.
    if (IsTableColumn(name)) return name;
    return Dialect().GetServerName(name);
}

std::string TSqlCreator::QuoteName(const std::string& name) const {
    if (IsTableColumn(name)) return Dialect().QuoteServerName(name);
    return Dialect().QuoteName(name);
}

bool TSqlCreator::IsTableColumn(const std::string& name) const {
    if (!Props().FieldNamesFromTable) return false;
    for (const std::string& column : Props().FieldNames)
        if (column == name) return true;
    return false;
}

std::string TSqlCreator::GetSql() {
    Prepare();
    const std::string loadType = LowerCase(Props().LoadType);
    if (loadType == "update") return GetUpdateSql();
    if (loadType == "upsert") return GetUpsertSql();
    if (loadType == "delete") return GetDeleteSql();
    return GetInsertSql();
}

std::string TSqlCreator::ItemList(bool quoted) const {
    const TFieldProperties& p = Props();
    std::string out;
    for (size_t i = 0; i < p.SelectedFieldNames.Count(); ++i) {
        if (i) out += ",";
        out += quoted ? QuoteName(p.SelectedFieldNames[i]) : GetParamExpression(static_cast<int>(i));
    }
    return out;
}

std::string TSqlCreator::GetInsertHead() const {
    return "insert into " + GetFullTableName() + " (" + ItemList(true) + ") ";
}

std::string TSqlCreator::GetInsertValues() const { return "  values (" + ItemList(false) + ") "; }

std::string TSqlCreator::GetInsertSql() const { return GetInsertHead() + kCrLf + GetInsertValues(); }

std::string TSqlCreator::GetArrayInsertSql() {
    Prepare();
    // Every dialect binds the arrays by the parameter names (a column name is no parameter token).
    return GetInsertSql();
}

std::vector<size_t> TSqlCreator::KeyColumns() const {
    const TFieldProperties& p = Props();
    std::vector<size_t> found;
    for (const std::string& key : p.KeyFieldNames())
        for (size_t i = 0; i < p.SelectedFieldNames.Count(); ++i)
            if (SameText(p.SelectedFieldNames[i], key)) {
                if (std::find(found.begin(), found.end(), i) == found.end()) found.push_back(i);
                break;
            }
    return found;
}

void TSqlCreator::RequireKeyColumns() const {
    const TFieldProperties& p = Props();
    if (std::string missing; p.MissingKeyFields(p.SelectedFieldNames, false, missing))
        throw Exception(KeyNotInColumnsMessage(p.TableName, missing));
}

std::string TSqlCreator::KeyCondition(bool asNamed) const {
    const TFieldProperties& p = Props();
    const std::vector<std::string> names = p.KeyFieldNames();
    const std::vector<size_t> columns = KeyColumns();
    std::string out;
    for (size_t k = 0; k < columns.size(); ++k) {
        const size_t i = columns[k];
        // A key named in other letter case than its column stands as named where it always did.
        const std::string& name =
            asNamed && columns.size() == names.size() ? names[k] : p.SelectedFieldNames[i];
        out += (out.empty() ? "" : " and ") + QuoteName(name) + "=" + GetParamExpression(static_cast<int>(i));
    }
    return out;
}

std::string TSqlCreator::GetUpdateSql() const {
    const TFieldProperties& p = Props();
    const std::vector<std::string> keys = p.KeyFieldNames();
    auto isKey = [&](const std::string& column) {
        for (const std::string& key : keys)
            if (SameText(column, key)) return true;
        return false;
    };
    std::string sets, keySets;
    for (size_t i = 0; i < p.SelectedFieldNames.Count(); ++i) {
        const std::string& c = p.SelectedFieldNames[i];
        const std::string pair = QuoteName(c) + "=" + GetParamExpression(static_cast<int>(i));
        if (isKey(c)) {
            keySets += (keySets.empty() ? "" : ",") + pair;
            continue;
        }
        sets += pair + ",";
    }
    if (!sets.empty()) sets.pop_back();
    const std::string condition = KeyCondition(false);
    const std::string where = condition.empty() ? std::string() : "where " + condition + " ";
    // Only the key is written: it is set to itself, so that the statement stays valid and still
    // tells by its row count whether the key has a row.
    if (sets.empty() && !where.empty()) sets = keySets;
    return "update " + GetFullTableName() + " set " + sets + kCrLf + where;
}

std::string TSqlCreator::GetDeleteSql() const {
    RequireKeyColumns();
    return "delete from " + GetFullTableName() + " where " + KeyCondition(true);
}

std::string TSqlCreator::GetUpsertSql() const {
    const TFieldProperties& p = Props();
    // The key columns as the column list spells them: the dialects leave them out of the updated
    // columns by an exact comparison.
    TStringList keys;
    for (size_t i : KeyColumns()) keys.Add(p.SelectedFieldNames[i]);
    if (keys.Empty()) keys.Add(p.PrimaryKey);
    return Dialect().GetUpsertSql(p.Schema, p.TableName, ParamHandler->ParamExpressions, p.SelectedFieldNames,
                                  keys);
}

std::string TSqlCreator::GetInsertIfAbsentSql() const {
    RequireKeyColumns();
    return GetInsertHead() + kCrLf + "  select " + ItemList(false) + " from " + Dialect().OneRowTable() +
           kCrLf + "  where not exists (select 1 from " + GetFullTableName() + " where " +
           KeyCondition(false) + ")";
}

bool TSqlCreator::HasUpsertStatement() const { return Dialect().HasUpsertSql(); }

bool TSqlCreator::UpsertNeedsUniqueKey() const { return Dialect().UpsertKeyNeed() != TUpsertKeyNeed::None; }

bool TSqlCreator::UpsertStatementFits(const TTableInfo& table) const {
    const TUpsertKeyNeed need = Dialect().UpsertKeyNeed();
    if (need == TUpsertKeyNeed::None) return true;
    // Column sets compared without order and letter case.
    auto normalized = [](std::vector<std::string> names) {
        for (std::string& name : names) name = UpperCase(name);
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    };
    const std::vector<std::string> key = normalized(Props().KeyFieldNames());
    bool onKey = false, onOther = false;
    for (const std::vector<std::string>& columns : UniqueKeys(table)) {
        if (!key.empty() && normalized(columns) == key)
            onKey = true;
        else
            onOther = true;
    }
    return onKey && (need == TUpsertKeyNeed::UniqueKey || !onOther);
}

std::vector<std::string> TSqlCreator::GetScriptSessionSql(const std::string& encodingCode) const {
    return Dialect().GetScriptSessionSql(encodingCode);
}

void TSqlCreator::ReadServer(TUniConnection* connection) {
    EnsureDialect();
    if (DBHelper) DBHelper->ReadServer(connection);
}
std::string TSqlCreator::GetTruncateSql() const { return "truncate table " + GetFullTableName(); }
std::string TSqlCreator::GetDeleteAllSql() const { return "delete from " + GetFullTableName(); }
std::string TSqlCreator::GetPackSql() const { return "pack " + GetFullTableName(); }

void TSqlCreator::CacheColumns() {
    const TFieldProperties& p = *FieldProperties;
    Columns.assign(p.SelectedFieldNames.Count(), TColumnInfo());
    for (size_t i = 0; i < Columns.size(); ++i) {
        const std::string& name = p.SelectedFieldNames[i];
        TColumnInfo& c = Columns[i];
        c.National = p.IsNationalCollation(name);
        const TFitColumn& fit = ValueFitter->Column(static_cast<int>(i));
        if (fit.DateTime)
            c.CanonicalDate = ValueFitter->DateFormatParser->CanonicalDateText(
                fit.DateFormat, p.GetFieldType(static_cast<int>(i)));
    }
    CachedFor = FieldProperties;
}

// The cache holds between two Prepare calls, the time in which a statement template is used.
const TSqlCreator::TColumnInfo& TSqlCreator::Column(int index) {
    if (CachedFor != FieldProperties || static_cast<size_t>(index) >= Columns.size()) CacheColumns();
    return Columns[static_cast<size_t>(index)];
}

std::string TSqlCreator::GetValueLiteral(int index, const std::string& value, bool& replacesExpression,
                                         bool sourceNull) {
    std::string out;
    AppendValueLiteral(index, value, out, replacesExpression, sourceNull);
    return out;
}

void TSqlCreator::AppendValueLiteral(int index, const std::string& value, std::string& out,
                                     bool& replacesExpression, bool sourceNull) {
    TValueFitter& fit = *ValueFitter;
    const TFitColumn& f = fit.Column(index);
    const TColumnInfo& c = Column(index);
    replacesExpression = false;
    if (fit.IsNull(index, value, sourceNull)) {
        // A date's NULL stands for its whole string-to-date expression, as an empty date does.
        replacesExpression = f.DateTime;
        out += "null";
        return;
    }
    if (fit.TakeBytes(index, value, Bytes)) {
        out += Dialect().GetBinaryLiteral(value);
        return;
    }
    if (f.Binary) {
        // A text into a binary column: its UTF-8 bytes, as the write methods bind it. A text
        // literal there would be read by the column type's own text form (bytea's escapes).
        fit.CheckText(index, value);
        out += Dialect().GetBinaryLiteral(TextToHex(value));
        return;
    }
    fit.CheckLiteralNul(index, value);
    if (bool isInteger = false; fit.TakesNumber(index, value, isInteger)) {
        if (const std::string word = NonFiniteWord(value); !word.empty())
            out += fit.NonFiniteLiteral(index, value, word);
        else
            out += isInteger ? value : Dialect().GetFloatLiteral(value);
        return;
    }
    if (f.DateTime) {
        // The target's function of the current time is written as itself.
        if (const std::string& now = CurrentDateTimeFunction(); !now.empty()) {
            // Trim and LowerCase of the text, in a buffer kept between values.
            AssignTrimmedLowerCase(LowerText, value);
            if (LowerText == now) {
                replacesExpression = true;
                out += LowerText;
                return;
            }
        }
        if (!fit.FitDateValue(index, value, DateText)) {
            replacesExpression = true;
            out += "null";
            return;
        }
        // A valid canonical text is written as it is: the server reads it as the date expression
        // would, without evaluating the expression for every row.
        if (c.CanonicalDate != TCanonicalDateText::None &&
            TDateFormatParser::IsCanonicalDateText(DateText, c.CanonicalDate))
            replacesExpression = true;
        out += '\'';
        Dialect().AppendEscaped(out, DateText);
        out += '\'';
        return;
    }
    if (f.Boolean) {
        // Read as the parameter of a Boolean is (a column's "true" and "1" alike), written in the
        // dialect's form.
        bool b = false;
        out += fit.FitBoolean(index, value, b) ? Dialect().GetBooleanLiteral(b) : std::string("null");
        return;
    }
    if (f.Number) {
        const TNumberValue n = fit.FitNumberValue(index, value, "SQL", sourceNull);
        if (n.Kind == TNumberValue::Null)
            out += "null";
        else if (n.Kind == TNumberValue::NonFinite)
            out += fit.NonFiniteLiteral(index, value, n.Text);
        else
            out += f.Float ? Dialect().GetFloatLiteral(n.Text) : n.Text;
        return;
    }
    fit.CheckText(index, value);
    if (c.National) {
        replacesExpression = true;
        out += "N'";
        Dialect().AppendEscaped(out, value);
        out += '\'';
        return;
    }
    Dialect().AppendTextLiteral(out, value);
}

std::string TSqlCreator::SubstituteValue(const std::string& sql, int index, const std::string& value,
                                         bool replaceAll, bool sourceNull) {
    const std::string param = GetParamName(index);
    std::vector<TMarker> markers = FindMarkers(sql, Rules);
    std::vector<const TMarker*> own;
    for (const TMarker& m : markers)
        if (SameText(m.Name, param)) {
            own.push_back(&m);
            if (!replaceAll) break;
        }
    if (own.empty()) return sql;

    bool wholeExpression = false;
    const std::string literal = GetValueLiteral(index, value, wholeExpression, sourceNull);
    const std::string expression = GetParamExpression(index);
    const size_t offset = wholeExpression ? MarkerOffsetIn(expression, param, Rules) : std::string::npos;

    std::string out;
    out.reserve(sql.size() + literal.size() * own.size());
    size_t last = 0;
    for (const TMarker* m : own) {
        size_t begin = m->Begin, end = m->End, exprBegin = 0;
        if (wholeExpression && ExpressionAround(sql, m->Begin, expression, offset, exprBegin) &&
            exprBegin >= last) {
            begin = exprBegin;
            end = exprBegin + expression.size();
        }
        out.append(sql, last, begin - last);
        out += literal;
        last = end;
    }
    out.append(sql, last, std::string::npos);
    return out;
}

std::string TSqlCreator::ParseNumber(int index, const std::string& value, const std::string& target) {
    return ValueFitter->ParseNumber(index, value, target);
}

// ---- TSqlTemplate ----

void TSqlTemplate::Parse(TSqlCreator& creator, const std::string& sql, bool allOccurrences) {
    Sql = sql;
    Slots.clear();
    const size_t columns = creator.ParamHandler->ParamNames.Count();
    std::vector<bool> seen(columns, false);
    for (const TMarker& m : FindMarkers(sql, creator.LexRules())) {
        const int column = creator.ParamHandler->ParamNames.IndexOf(m.Name);
        if (column < 0) continue;
        if (!allOccurrences && seen[static_cast<size_t>(column)]) continue;
        seen[static_cast<size_t>(column)] = true;
        TSlot slot;
        slot.Column = column;
        slot.MarkerBegin = m.Begin;
        slot.MarkerEnd = m.End;
        const std::string expression = creator.GetParamExpression(column);
        const size_t offset = MarkerOffsetIn(expression, m.Name, creator.LexRules());
        size_t exprBegin = 0;
        if (ExpressionAround(sql, m.Begin, expression, offset, exprBegin)) {
            slot.HasExpression = true;
            slot.ExprBegin = exprBegin;
            slot.ExprEnd = exprBegin + expression.size();
        }
        Slots.push_back(slot);
    }
}

void TSqlTemplate::Fill(TSqlCreator& creator, const TStringList& values, std::string& out,
                        const std::vector<bool>* nulls) const {
    // The literal goes straight into out after the text before its marker; when it replaces the
    // whole expression, the expression's text before the marker is taken out again.
    size_t last = 0;
    for (const TSlot& slot : Slots) {
        bool wholeExpression = false;
        const std::string& value = values[static_cast<size_t>(slot.Column)];
        const bool canReplace = slot.HasExpression && slot.ExprBegin >= last;
        const size_t begin = canReplace ? slot.ExprBegin : slot.MarkerBegin;
        out.append(Sql, last, begin - last);
        const size_t expressionAt = out.size();
        out.append(Sql, begin, slot.MarkerBegin - begin);
        const size_t column = static_cast<size_t>(slot.Column);
        creator.AppendValueLiteral(slot.Column, value, out, wholeExpression,
                                   nulls && column < nulls->size() && (*nulls)[column]);
        if (canReplace && wholeExpression) {
            out.erase(expressionAt, slot.MarkerBegin - begin);
            last = slot.ExprEnd;
        } else {
            last = slot.MarkerEnd;
        }
    }
    out.append(Sql, last, std::string::npos);
}

}  // namespace quorlix
