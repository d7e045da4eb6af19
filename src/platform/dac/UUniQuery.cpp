#include "platform/dac/UUniQuery.h"

#include <algorithm>

#include "platform/dac/UDBError.h"
#include "platform/dac/UDacLog.h"
#include "platform/dac/USelectParser.h"
#include "platform/dac/UServerWait.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Where changed rows go: the statement's table and, once resolved against the catalog, the column
// each field writes and the fields that find a row.
struct TUniQuery::TUpdateInfo {
    TSelectTarget Select;
    bool Resolved = false;
    std::vector<std::string> FieldColumns;  // per field: its column of the table, "" when none
    std::vector<int> Key;                   // field indices
    bool ExactKey = true;                   // false: every comparable column; one row must match
};

TUniQuery::TUniQuery(TUniConnection* connection) : TUniDataSet(connection) {}

TUniQuery::~TUniQuery() {
    Close();
    DropSent("the query was destroyed");
    Statement.reset();
}

void TUniQuery::CheckNoneSent(const char* action) const {
    const size_t sent = Outstanding();
    if (sent == 0) return;
    throw EDatabaseError(Format("%s: %d executions sent and not collected", action, static_cast<int>(sent)),
                         SQL());
}

void TUniQuery::CheckConnectionFree() const {
    if (!Connection()) return;
    const size_t elsewhere = Connection()->SentOutstanding() - Outstanding();
    if (elsewhere == 0) return;
    throw EDatabaseError(Format("Another query of the connection has %d executions sent and not collected",
                                static_cast<int>(elsewhere)),
                         SQL());
}

void TUniQuery::DropSent(const char* why) noexcept {
    const size_t sent = Outstanding();
    if (sent == 0) return;
    // The statement waits for them when it is destroyed; nobody is left to hear their outcomes.
    DacLog(Format("%d sent executions dropped without their outcomes (%s): ", static_cast<int>(sent), why) +
           SQL().substr(0, 200));
    Statement.reset();
}

void TUniQuery::SetConnection(TUniConnection* connection) {
    if (connection == Connection()) return;
    CheckNoneSent("Changing the connection");
    UnPrepare();
    TUniDataSet::SetConnection(connection);
    ParsedForProvider = false;
    UpdInfo.reset();
}

void TUniQuery::SetSQL(const std::string& sql) { SetSQL(std::string(sql)); }

void TUniQuery::SetSQL(std::string&& sql) {
    CheckNoneSent("A new SQL text");
    Close();
    UnPrepare();
    // Through a string of its own: a move assignment would hand the old text's buffer to the
    // caller's string, which would keep it (a large statement's) after the call.
    Plain.NativeSql = std::string(std::move(sql));
    ParsedForProvider = false;
    UpdInfo.reset();
    // Names do not depend on the provider's marker style; the lexer rules do, so the text is parsed
    // again for the provider when it is executed.
    TSqlLexRules rules;
    TParamStyle style = TParamStyle::psQuestion;
    if (Connection() && !Connection()->ProviderName.empty() && HasProvider(Connection()->ProviderName)) {
        const TProviderInfo& info = Connection()->ProviderInfo();
        rules = info.Lex;
        style = info.ParamStyle;
    }
    if (ParamCheck && style != TParamStyle::psNone)
        ParamList.SetNames(ParseSqlParams(Plain.NativeSql, style, rules).Names);
    else
        ParamList.Clear();
}

void TUniQuery::EnsureStatement() {
    CheckConnected();
    if (Statement) return;
    const TProviderInfo& info = Connection()->Provider().Info();
    const bool persistent = KeepPrepared || Options.AutoPrepare;
    TParamStyle style = ParamCheck ? info.ParamStyle : TParamStyle::psNone;
    if (style == TParamStyle::psNone) {
        // A text without parameters goes to the provider as it stands, and the statement refers
        // to it: a long text (a statement of many literal rows) is held once.
        Statement = Connection()->ProviderConnection().Prepare(Plain, persistent);
        return;
    }
    if (!ParsedForProvider || ParsedProvider != info.Name) {
        Parsed = ParseSqlParams(Plain.NativeSql, style, info.Lex);
        if (!ParamCheck) Parsed.Names.clear();
        if (ParamCheck && info.ParamStyle != TParamStyle::psNone) ParamList.SetNames(Parsed.Names);
        ParsedForProvider = true;
        ParsedProvider = info.Name;
    }
    Statement = Connection()->ProviderConnection().Prepare(Parsed, persistent);
}

void TUniQuery::Prepare() {
    if (Prepared()) return;
    CheckNoneSent("Prepare");
    Statement.reset();
    KeepPrepared = true;
    try {
        EnsureStatement();
    } catch (...) {
        KeepPrepared = false;
        throw;
    }
}

void TUniQuery::UnPrepare() {
    CheckNoneSent("UnPrepare");
    Close();
    Statement.reset();
    KeepPrepared = false;
}

TExecOptions TUniQuery::MakeOptions() const {
    TExecOptions o;
    o.UniDirectional = UniDirectional;
    o.FetchRows = FetchRows;
    o.QueryOptions = &SpecificOptions;
    o.RefuseValueWarnings = Options.RefuseValueWarnings;
    return o;
}

template <class F>
void TUniQuery::Run(F&& execute, const TExecResult& result) {
    const TServerWait wait(Connection() ? Connection()->WaitBreaker() : nullptr);
    try {
        execute();
    } catch (EDatabaseError& e) {
        if (OneShot()) Statement.reset();
        if (Connection()) Connection()->RaiseFailure(e, wait);
        throw;
    } catch (...) {
        if (OneShot()) Statement.reset();
        throw;
    }
    Affected = result.RowsAffected;
    InsertId = result.LastInsertId;
}

void TUniQuery::Execute() {
    CheckNoneSent("Execute");
    CheckConnectionFree();
    Close();
    EnsureStatement();
    // Counted before the rows are read, so the count never competes with an open result.
    if (Options.QueryRecCount && StatementStartsWith(SQL(), {"select", "with"})) CountRecords();
    int64_t counted = CountedRecords;
    TExecResult r;
    Run([&] { Statement->Execute(ParamList, 0, MakeOptions(), r); }, r);
    if (r.Cursor) {
        AttachCursor(std::move(r.Cursor));
        CountedRecords = counted;
    }
    if (OneShot() && !Active()) Statement.reset();
}

void TUniQuery::Execute(size_t iters, size_t offset) {
    CheckNoneSent("Execute");
    CheckConnectionFree();
    Close();
    if (iters == 0) {
        Affected = 0;
        return;
    }
    if (offset + iters > ParamList.ArraySize())
        throw EDatabaseError(
            Format("Array execution of %d rows from row %d exceeds the parameter array size %d",
                   static_cast<int>(iters), static_cast<int>(offset),
                   static_cast<int>(ParamList.ArraySize())),
            SQL());
    EnsureStatement();
    TExecResult r;
    Run([&] { Statement->ExecuteArray(ParamList, iters, offset, MakeOptions(), r); }, r);
    if (OneShot()) Statement.reset();
}

void TUniQuery::Send() {
    CheckConnectionFree();
    if (Outstanding() == 0) Close();
    EnsureStatement();
    SendRows(0, 0);
}

void TUniQuery::Send(size_t count, size_t offset) {
    if (count == 0) throw EDatabaseError("An array execution needs at least one row", SQL());
    if (offset + count > ParamList.ArraySize())
        throw EDatabaseError(
            Format("Array execution of %d rows from row %d exceeds the parameter array size %d",
                   static_cast<int>(count), static_cast<int>(offset),
                   static_cast<int>(ParamList.ArraySize())),
            SQL());
    CheckConnectionFree();
    if (Outstanding() == 0) Close();
    EnsureStatement();
    SendRows(count, offset);
}

template <class F>
void TUniQuery::RunSent(F&& step) {
    // A one-shot statement lives while it has executions outstanding.
    auto dropIdle = [&] {
        if (OneShot() && Statement->Outstanding() == 0) Statement.reset();
    };
    const TServerWait wait(Connection() ? Connection()->WaitBreaker() : nullptr);
    try {
        step();
    } catch (EDatabaseError& e) {
        dropIdle();
        if (Connection()) Connection()->RaiseFailure(e, wait);
        throw;
    } catch (...) {
        dropIdle();
        throw;
    }
    dropIdle();
}

void TUniQuery::SendRows(size_t count, size_t offset) {
    RunSent([&] { Statement->Send(ParamList, count, offset, MakeOptions()); });
}

void TUniQuery::Collect() {
    if (!Statement) throw EDatabaseError("No sent execution to collect", SQL());
    TExecResult r;
    RunSent([&] { Statement->Collect(r); });
    Affected = r.RowsAffected;
    InsertId = r.LastInsertId;
}

size_t TUniQuery::SendWindow() {
    if (!Connection() || !Connection()->Connected()) return 1;
    EnsureStatement();
    return std::max<size_t>(1, Statement->SendWindow());
}

std::unique_ptr<IProviderCursor> TUniQuery::OpenCursor() {
    CheckNoneSent("Open");
    CheckConnectionFree();
    EnsureStatement();
    CountRecords();
    TExecResult r;
    Run([&] { Statement->Execute(ParamList, 0, MakeOptions(), r); }, r);
    if (!r.Cursor) {
        if (OneShot()) Statement.reset();
        return nullptr;
    }
    return std::move(r.Cursor);
}

void TUniQuery::Close() {
    bool wasActive = Active();
    TUniDataSet::Close();
    // The next result may have other fields (or the table other columns): resolved again.
    if (UpdInfo) UpdInfo->Resolved = false;
    // A one-shot statement lives only while its rows are read.
    if (wasActive && OneShot()) Statement.reset();
}

void TUniQuery::CountRecords() {
    CountedRecords = -1;
    if (!StatementStartsWith(SQL(), {"select", "with"})) return;
    if (!Options.QueryRecCount || !Connection()) return;
    const TProviderInfo& info = Connection()->Provider().Info();
    if (!info.SqlText) return;
    // The count runs with the same parameters on a query of its own.
    TUniQuery counter(Connection());
    counter.ParamCheck = ParamCheck;
    counter.SetSQL("select count(*) from (" + SQL() + ") qx_count");
    for (size_t i = 0; i < counter.Params().Count(); ++i) {
        TParam& p = counter.Params()[i];
        if (TParam* src = ParamList.FindParam(p.Name)) {
            p.DataType = src->DataType;
            p.SetValue(src->Value());
        }
    }
    // The count is compiled before it runs, so that a refusal of the counting text - the count's
    // own failure - is told from a failure of the statement while the count runs it, which must
    // not make a caller run the statement once more.
    try {
        counter.Prepare();
    } catch (const EDatabaseError& e) {
        throw ERecordCountError(e);
    }
    try {
        counter.Open();
    } catch (const EDatabaseError& e) {
        // A client that compiles only when it runs (some ODBC drivers) reports the refusal then,
        // as a syntax error or access rule violation: SQLSTATE class 42, "37000" of older drivers.
        if (e.SqlState.rfind("42", 0) == 0 || e.SqlState == "37000") throw ERecordCountError(e);
        throw;
    }
    try {
        CountedRecords = counter.Fields()[0].AsLargeInt();
    } catch (const Exception& e) {
        throw ERecordCountError(EDatabaseError(e.what(), counter.SQL()));
    }
}

int64_t TUniQuery::RecordCount() const { return TUniDataSet::RecordCount(); }

// ---- writing changed rows -------------------------------------------------------------------

const TUniQuery::TUpdateInfo* TUniQuery::Target() const {
    if (!UpdInfo) {
        UpdInfo = std::make_unique<TUpdateInfo>();
        if (Connection() && !Connection()->ProviderName.empty() && HasProvider(Connection()->ProviderName)) {
            const TProviderInfo& info = Connection()->ProviderInfo();
            if (info.SqlText) {
                UpdInfo->Select = ParseSelectTarget(SQL(), info.Lex);
                if (!UpdatingTable.empty()) {
                    // Another table takes the changes: its fields are matched by name.
                    TSelectTarget other = ParseSelectTarget("select * from " + UpdatingTable, info.Lex);
                    if (other.Found) {
                        other.Items = UpdInfo->Select.Found ? UpdInfo->Select.Items : other.Items;
                        UpdInfo->Select = other;
                    }
                }
            }
        }
    }
    return UpdInfo.get();
}

bool TUniQuery::CanWriteRows() const {
    const TUpdateInfo* t = Target();
    return t && t->Select.Found;
}

bool TUniQuery::CanModifyField(int column) const {
    const TUpdateInfo* t = Target();
    if (!t || !t->Select.Found) return false;
    if (!t->Resolved) return true;  // known after the first edit
    return column >= 0 && static_cast<size_t>(column) < t->FieldColumns.size() &&
           !t->FieldColumns[static_cast<size_t>(column)].empty();
}

void TUniQuery::PrepareEdit() { ResolveUpdateInfo(); }

namespace {

std::vector<std::string> NameVariants(const TSqlName& n) {
    std::vector<std::string> v{n.Text};
    if (!n.Quoted) {
        for (std::string c : {LowerCase(n.Text), UpperCase(n.Text)})
            if (c != n.Text && (v.size() < 2 || v[1] != c)) v.push_back(c);
    }
    return v;
}

bool ComparesExactly(TFieldType t) {
    return !(t == ftFloat || t == ftCurrency || IsBinaryFieldType(t) || t == ftUnknown || t == ftVariant);
}

// The table that changed rows go to, as the catalog names it, with its columns in catalog order.
struct TCatalogTable {
    struct TColumn {
        std::string Name;
        bool Nullable = true;
    };
    std::string Schema, Table;
    std::vector<TColumn> Columns;

    // The column a select item names (exact first, then without letter case when unquoted); -1 if none.
    int Find(const TSqlName& n) const {
        for (size_t i = 0; i < Columns.size(); ++i)
            if (Columns[i].Name == n.Text) return static_cast<int>(i);
        if (!n.Quoted)
            for (size_t i = 0; i < Columns.size(); ++i)
                if (SameText(Columns[i].Name, n.Text)) return static_cast<int>(i);
        return -1;
    }
    bool Nullable(const std::string& column) const {
        bool nullable = true;
        for (const TColumn& c : Columns)
            if (SameText(c.Name, column)) nullable = c.Nullable;
        return nullable;
    }
    void OpenMetaData(TUniMetaData& md, const char* kind) const {
        md.MetaDataKind = kind;
        md.Restrictions.SetValue("TABLE_SCHEMA", Schema);
        md.Restrictions.SetValue("TABLE_NAME", Table);
        md.Open();
    }
};

// The statement's table in the catalog: its schema and name as written and, when unquoted, in lower
// and upper case; raises when no variant has columns.
TCatalogTable FindCatalogTable(TUniConnection* connection, const TSelectTarget& select) {
    const auto& parts = select.Parts;
    const std::vector<std::string> schemas =
        parts.size() >= 2 ? NameVariants(parts[parts.size() - 2]) : std::vector<std::string>{std::string()};
    TCatalogTable found;
    for (const std::string& schema : schemas) {
        for (const std::string& table : NameVariants(parts.back())) {
            found.Schema = schema;
            found.Table = table;
            TUniMetaData md(connection);
            found.OpenMetaData(md, "Columns");
            for (; !md.Eof(); md.Next())
                found.Columns.push_back(
                    {md.FieldByName("COLUMN_NAME").AsString(), md.FieldByName("NULLABLE").AsString() != "0"});
            if (!found.Columns.empty()) return found;
        }
    }
    throw EDatabaseError("Table " + select.TableRef + " was not found: its rows cannot be changed");
}

// Per field (by position) the column of the table it writes, "" for none: a "*" stands for every
// column in catalog order, a plain column for itself. Raises when the fields do not line up with
// the select list or none of them is a column.
std::vector<std::string> MapFieldsToColumns(TFields& fields, const TSelectTarget& select,
                                            const TCatalogTable& table) {
    const size_t nf = fields.Count();
    std::vector<std::string> map(nf);
    size_t pos = 0;
    bool aligned = true;
    for (const TSelectItem& item : select.Items) {
        if (item.Star) {
            for (const TCatalogTable::TColumn& c : table.Columns) {
                if (pos < nf && SameText(fields[pos].FieldName(), c.Name))
                    map[pos] = c.Name;
                else
                    aligned = false;
                ++pos;
            }
            continue;
        }
        if (!item.Column.Text.empty() && pos < nf) {
            int c = table.Find(item.Column);
            if (c >= 0 && SameText(fields[pos].FieldName(), table.Columns[static_cast<size_t>(c)].Name))
                map[pos] = table.Columns[static_cast<size_t>(c)].Name;
        }
        ++pos;
    }
    if (pos != nf || !aligned)
        throw EDatabaseError("The fields of the query do not match the columns of " + select.TableRef +
                             ": its rows cannot be changed");
    bool any = false;
    for (const std::string& m : map) any = any || !m.empty();
    if (!any)
        throw EDatabaseError("No field of the query is a column of " + select.TableRef +
                             ": its rows cannot be changed");
    return map;
}

// The field that writes column (without letter case); -1 when none does.
int FieldOfColumn(const std::vector<std::string>& map, const std::string& column) {
    for (size_t i = 0; i < map.size(); ++i)
        if (!map[i].empty() && SameText(map[i], column)) return static_cast<int>(i);
    return -1;
}

// The fields of a key list ("a, b" or "a;b"); raises on a name that no field writes.
std::vector<int> KeyOfNamedFields(const std::string& keyFields, const std::vector<std::string>& map) {
    std::vector<int> key;
    const std::string list = ReplaceAll(keyFields, ";", ",");
    size_t b = 0;
    while (b <= list.size()) {
        size_t e = list.find(',', b);
        if (e == std::string::npos) e = list.size();
        const std::string name = Trim(list.substr(b, e - b));
        if (!name.empty()) {
            const int f = FieldOfColumn(map, name);
            if (f < 0) throw EDatabaseError("Key field '" + name + "' is not a column of the query");
            key.push_back(f);
        }
        b = e + 1;
    }
    return key;
}

// The key the catalog gives: the table's row identifier (all of its columns among the fields), else
// the first unique index whose columns are all fields and NOT NULL; empty when neither is there.
std::vector<int> KeyOfCatalog(TUniConnection* connection, const TCatalogTable& table,
                              const std::vector<std::string>& map) {
    std::vector<int> key;
    {
        TUniMetaData md(connection);
        table.OpenMetaData(md, "SpecialColumns");
        bool all = true;
        for (; !md.Eof(); md.Next()) {
            const int f = FieldOfColumn(map, md.FieldByName("COLUMN_NAME").AsString());
            if (f < 0)
                all = false;
            else
                key.push_back(f);
        }
        if (all && !key.empty()) return key;
    }
    std::vector<std::string> unique;
    {
        TUniMetaData md(connection);
        table.OpenMetaData(md, "Indexes");
        for (; !md.Eof(); md.Next())
            if (md.FieldByName("UNIQUE").AsString() == "1")
                unique.push_back(md.FieldByName("INDEX_NAME").AsString());
    }
    if (unique.empty()) return {};
    TUniMetaData md(connection);
    table.OpenMetaData(md, "IndexColumns");
    std::vector<std::pair<std::string, std::string>> indexColumns;
    for (; !md.Eof(); md.Next())
        indexColumns.emplace_back(md.FieldByName("INDEX_NAME").AsString(),
                                  md.FieldByName("COLUMN_NAME").AsString());
    for (const std::string& index : unique) {
        std::vector<int> candidate;
        bool usable = true;
        for (const auto& [name, column] : indexColumns) {
            if (name != index) continue;
            const int f = FieldOfColumn(map, column);
            if (f < 0 || table.Nullable(column))
                usable = false;
            else
                candidate.push_back(f);
        }
        if (usable && !candidate.empty()) return candidate;
    }
    return {};
}

// Without a key: every field that writes a column and compares exactly (one row must then match).
std::vector<int> KeyOfComparableFields(TFields& fields, const std::vector<std::string>& map) {
    std::vector<int> key;
    for (size_t i = 0; i < map.size(); ++i)
        if (!map[i].empty() && ComparesExactly(fields[i].DataType())) key.push_back(static_cast<int>(i));
    return key;
}

}  // namespace

void TUniQuery::ResolveUpdateInfo() {
    Target();
    TUpdateInfo& info = *UpdInfo;
    if (!info.Select.Found) throw EDatabaseError("Cannot modify a read-only dataset");
    if (info.Resolved) return;
    const TCatalogTable table = FindCatalogTable(Connection(), info.Select);
    std::vector<std::string> map = MapFieldsToColumns(Fields(), info.Select, table);
    std::vector<int> key;
    bool exact = true;
    if (!Trim(KeyFields).empty()) {
        key = KeyOfNamedFields(KeyFields, map);
    } else {
        key = KeyOfCatalog(Connection(), table, map);
        if (key.empty()) {
            exact = false;
            key = KeyOfComparableFields(Fields(), map);
        }
    }
    if (key.empty())
        throw EDatabaseError("Table " + info.Select.TableRef + " has no column that finds a changed row");
    info.FieldColumns = std::move(map);
    info.Key = std::move(key);
    info.ExactKey = exact;
    info.Resolved = true;
}

bool TUniQuery::ApplyUpdate(TCachedUpdate& u) {
    ResolveUpdateInfo();
    const TUpdateInfo& info = *UpdInfo;
    const TProviderInfo& provider = Connection()->ProviderInfo();
    const std::string quote = provider.Lex.Backticks ? "`" : "\"";
    auto q = [&](const std::string& name) { return quote + ReplaceAll(name, quote, quote + quote) + quote; };
    const std::string& table = info.Select.TableRef;

    struct TValue {
        TFieldType Type;
        TDBValue Value;
    };
    std::vector<TValue> values;
    auto param = [&](int field, const TDBValue& v) {
        TFieldType t = Fields()[static_cast<size_t>(field)].DataType();
        if (t == ftAutoInc) t = ftLargeint;
        values.push_back({t, v});
        return ":qx_p" + std::to_string(values.size() - 1);
    };
    auto where = [&](const TRow& row) {
        std::string w;
        for (int f : info.Key) {
            if (!w.empty()) w += " and ";
            const TDBValue& v = row[static_cast<size_t>(f)];
            w += q(info.FieldColumns[static_cast<size_t>(f)]) +
                 (v.IsNull() ? " is null" : " = " + param(f, v));
        }
        return w;
    };
    auto run = [&](const std::string& sql, TUniQuery& stmt) {
        stmt.SetSQL(sql);
        for (size_t i = 0; i < values.size() && i < stmt.Params().Count(); ++i) {
            TParam& p = stmt.ParamByName("qx_p" + std::to_string(i));
            p.DataType = values[i].Type;
            p.SetValue(values[i].Value);
        }
        stmt.ExecSQL();
    };
    const char* failed =
        u.Kind == ukDelete ? "Delete failed. Found %d records" : "Update failed. Found %d records";
    if (!info.ExactKey && u.Kind != ukInsert) {
        // Without a key the row is found by all its values: they must name exactly this row.
        TUniQuery count(Connection());
        run("select count(*) from " + table + " where " + where(u.OldRow), count);
        int64_t n = count.Eof() ? 0 : count.Fields()[0].AsLargeInt();
        count.Close();
        if (n != 1) throw EDatabaseError(Format(failed, static_cast<int>(n)));
        values.clear();
    }

    std::string sql;
    const size_t nf = info.FieldColumns.size();
    if (u.Kind == ukModify) {
        std::string sets;
        for (size_t i = 0; i < nf && i < u.NewRow.size(); ++i) {
            if (u.NewRow[i] == u.OldRow[i]) continue;
            if (info.FieldColumns[i].empty())
                throw EDatabaseError("Field '" + Fields()[i].FieldName() + "' cannot be modified");
            if (!sets.empty()) sets += ", ";
            sets += q(info.FieldColumns[i]) + " = " + param(static_cast<int>(i), u.NewRow[i]);
        }
        if (sets.empty()) return false;
        sql = "update " + table + " set " + sets + " where " + where(u.OldRow);
    } else if (u.Kind == ukDelete) {
        sql = "delete from " + table + " where " + where(u.OldRow);
    } else {
        std::string names, marks;
        for (size_t i = 0; i < nf && i < u.NewRow.size(); ++i) {
            if (u.NewRow[i].IsNull() || info.FieldColumns[i].empty()) continue;
            if (!names.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += q(info.FieldColumns[i]);
            marks += param(static_cast<int>(i), u.NewRow[i]);
        }
        if (!names.empty())
            sql = "insert into " + table + " (" + names + ") values (" + marks + ")";
        else if (provider.Lex.Backticks)
            sql = "insert into " + table + " () values ()";
        else
            sql = "insert into " + table + " default values";
    }
    TUniQuery stmt(Connection());
    run(sql, stmt);
    if (u.Kind != ukInsert && stmt.RowsAffected() == 0) throw EDatabaseError(Format(failed, 0), sql);
    if (u.Kind == ukInsert && info.Key.size() == 1 && info.ExactKey) {
        size_t k = static_cast<size_t>(info.Key[0]);
        if (k < u.NewRow.size() && u.NewRow[k].IsNull() && stmt.LastInsertId() > 0) {
            u.NewRow[k] = TDBValue::Integer(stmt.LastInsertId());
            return true;
        }
    }
    return false;
}

}  // namespace quorlix
