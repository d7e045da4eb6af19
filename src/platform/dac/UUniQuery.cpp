#include "platform/dac/UUniQuery.h"

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TUniQuery::TUniQuery(TUniConnection* connection) : TUniDataSet(connection) {}

TUniQuery::~TUniQuery() {
    Close();
    Statement.reset();
}

void TUniQuery::SetConnection(TUniConnection* connection) {
    if (connection == Connection()) return;
    UnPrepare();
    TUniDataSet::SetConnection(connection);
    ParsedForProvider = false;
}

void TUniQuery::SetSQL(const std::string& sql) {
    Close();
    UnPrepare();
    SqlText = sql;
    ParsedForProvider = false;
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
        ParamList.SetNames(ParseSqlParams(SqlText, style, rules).Names);
    else
        ParamList.Clear();
}

void TUniQuery::EnsureStatement() {
    CheckConnected();
    if (Statement) return;
    const TProviderInfo& info = Connection()->Provider().Info();
    if (!ParsedForProvider || ParsedProvider != info.Name) {
        TParamStyle style = ParamCheck ? info.ParamStyle : TParamStyle::psNone;
        Parsed = ParseSqlParams(SqlText, style, info.Lex);
        if (!ParamCheck) Parsed.Names.clear();
        if (ParamCheck && info.ParamStyle != TParamStyle::psNone) ParamList.SetNames(Parsed.Names);
        ParsedForProvider = true;
        ParsedProvider = info.Name;
    }
    Statement = Connection()->ProviderConnection().Prepare(Parsed, KeepPrepared || Options.AutoPrepare);
}

void TUniQuery::Prepare() {
    if (Prepared()) return;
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
    Close();
    Statement.reset();
    KeepPrepared = false;
}

TExecOptions TUniQuery::MakeOptions() const {
    TExecOptions o;
    o.UniDirectional = UniDirectional;
    o.FetchRows = FetchRows;
    o.QueryOptions = &SpecificOptions;
    return o;
}

template <class F>
void TUniQuery::Run(F&& execute, const TExecResult& result) {
    try {
        execute();
    } catch (EDatabaseError& e) {
        if (Connection()) Connection()->NoteFailure(e);
        if (OneShot()) Statement.reset();
        throw;
    } catch (...) {
        if (OneShot()) Statement.reset();
        throw;
    }
    Affected = result.RowsAffected;
    InsertId = result.LastInsertId;
}

void TUniQuery::Execute() {
    Close();
    EnsureStatement();
    // Counted before the rows are read, so the count never competes with an open result.
    if (Options.QueryRecCount && StatementStartsWith(SqlText, {"select", "with"})) CountRecords();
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
    Close();
    if (iters == 0) {
        Affected = 0;
        return;
    }
    if (offset + iters > ParamList.ArraySize())
        throw EDatabaseError(Format("Array execution of %d rows from row %d exceeds the parameter array size %d",
                                    static_cast<int>(iters), static_cast<int>(offset),
                                    static_cast<int>(ParamList.ArraySize())),
                             SqlText);
    EnsureStatement();
    TExecResult r;
    Run([&] { Statement->ExecuteArray(ParamList, iters, offset, MakeOptions(), r); }, r);
    if (OneShot()) Statement.reset();
}

std::unique_ptr<IProviderCursor> TUniQuery::OpenCursor() {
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
    // A one-shot statement lives only while its rows are read.
    if (wasActive && OneShot()) Statement.reset();
}

void TUniQuery::CountRecords() {
    CountedRecords = -1;
    if (!StatementStartsWith(SqlText, {"select", "with"})) return;
    if (!Options.QueryRecCount || !Connection()) return;
    const TProviderInfo& info = Connection()->Provider().Info();
    if (!info.SqlText) return;
    // The count runs with the same parameters on a query of its own.
    TUniQuery counter(Connection());
    counter.ParamCheck = ParamCheck;
    counter.SetSQL("select count(*) from (" + SqlText + ") qx_count");
    for (size_t i = 0; i < counter.Params().Count(); ++i) {
        TParam& p = counter.Params()[i];
        if (TParam* src = ParamList.FindParam(p.Name)) {
            p.DataType = src->DataType;
            p.SetValue(src->Value());
        }
    }
    counter.Open();
    CountedRecords = counter.Fields()[0].AsLargeInt();
}

int64_t TUniQuery::RecordCount() const { return TUniDataSet::RecordCount(); }

}  // namespace quorlix
