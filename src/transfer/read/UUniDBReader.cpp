/*
 * Reads a database source through a query. TUniDBReader runs the statement, as a query when it
 * begins with "select" and otherwise as a script tied to the same query. It takes field names from
 * the query, counts rows from the query or with a wrapping count statement, and keeps the current
 * row as text in two parallel buffers. TDB2Reader changes only the counting, and RegisterDBReaders
 * hands the factory a constructor per kind. SetConnection must precede Open or OpenFirst, which
 * consult the dialect helper it creates.
 */
#include "transfer/read/UUniDBReader.h"

#include <algorithm>

#include "app/UApp.h"
#include "app/UAppConfig.h"
#include "app/UDBUtil.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/UDB2RecordCounter.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/UUniScript.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/ULobConvertOptions.h"
#include "transfer/read/UOptionUtils.h"

namespace quorlix {

namespace {

// Debug text of a flag: "-1" for true, "0" for false.
std::string BoolFlag(bool b) { return b ? "-1" : "0"; }

// The first n characters of a UTF-8 text (never cutting a character).
std::string FirstChars(const std::string& text, size_t n, size_t& chars) {
    size_t i = 0;
    chars = 0;
    while (i < text.size() && chars < n) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        // The length comes from the UTF-8 lead byte; a byte that leads no sequence counts as one
        // character, and a sequence cut at the end is clipped by the min below. Example: "héllo"
        // with n 2 gives "hé", three bytes, with chars 2.
        size_t len = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : (ch >> 3) == 30 ? 4 : 1;
        i += std::min(len, text.size() - i);
        ++chars;
    }
    return text.substr(0, i);
}

size_t CharCount(const std::string& text) {
    size_t chars = 0;
    // With n set to the byte length, the limit is never reached before the text ends, so every
    // character is counted.
    FirstChars(text, text.size(), chars);
    return chars;
}

}  // namespace

// ---- TDBReader ----

TDBReader::TDBReader() { SetHasFieldNames(true); }
TDBReader::~TDBReader() = default;

std::string TDBReader::GetSourceText() {
    if (SourceType != "Table") return "From Query: " + AbbreviateMiddle(Sql, 256, 40, 20);
    return Schema.empty() ? "From Table: " + Table : "From Table: " + Schema + "." + Table;
}

std::string TDBReader::GetBadFileName() {
    // Example: the table "Orders" gives "orders_bad.csv" in the app's config folder.
    return GetAppConfigPath("Quorlix") + LowerCase(Table) + "_bad.csv";
}

// ---- TUniDBReader ----

TUniDBReader::TUniDBReader() : Query(std::make_unique<TUniQuery>()), Script(std::make_unique<TUniScript>()) {
    // Rows go forward only, 50 per fetch, fixed-width text is left untrimmed, and the query asks
    // for a record count; OpenSql and OpenFirst revise these per statement.
    Query->UniDirectional = true;
    Query->FetchRows = 50;
    Query->Options.TrimFixedChar = false;
    Query->Options.QueryRecCount = true;
    // A statement's text is the user's or the table source's own; ":" in it is no parameter.
    Query->ParamCheck = false;
    // Tied to Query, which LoadFieldNames and ReadRowValues read after either path has run.
    Script->DataSet = Query.get();
    // Script errors go to the debug log and the "cmdline" logger; the error action is left as the
    // script set it.
    Script->OnError = [](TUniScript&, const EDatabaseError& error, const std::string& sql, TErrorAction&) {
        TLog::Global().Debug("Script Error: " + sql + "\r\n" + error.what());
        TLog::GetLogger("cmdline").Error("Run sql error: " + sql + "\r\n" + error.what());
    };
}

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TUniConnection* connection) {
    Connection = connection;
    Query->SetConnection(connection);
    Script->SetConnection(connection);
    Query->SpecificOptions.SetValue("FetchAll", "False");
    Query->Options.QueryRecCount = true;
    DBHelper = TDBObjectFactory::CreateDBHelper(connection ? connection->ProviderName : std::string());
}

void TUniDBReader::SetFetchRows(int n) { Query->FetchRows = n; }
int TUniDBReader::GetFetchRows() { return Query->FetchRows; }

void TUniDBReader::Open() {
    IsPreview = false;
    OpenSql();
}

// FieldNames is emptied here, so the next open loads the names afresh.
void TUniDBReader::Close() {
    FieldNames.Clear();
    Query->Close();
    RecordCount = 0;
}

void TUniDBReader::OpenSql() {
    Query->Close();
    TLogger& log = TLog::Global();
    log.Debug("TUniDBReader.Open");
    log.Debug(Sql);
    RecNo = 0;
    const std::string lower = LowerCase(Sql);
    // A statement holding "where " takes the helper's fetch size when that size is positive, and
    // it stays set for later statements.
    if (const int fetchRows = DBHelper ? DBHelper->GetFilteredQueryFetchRows() : 0;
        fetchRows > 0 && lower.find("where ") != std::string::npos)
        Query->FetchRows = fetchRows;
    Query->UniDirectional = lower.find("declare ") == std::string::npos;
    log.Debug("Query.UniDirectional: " + BoolFlag(Query->UniDirectional));
    // Grouped statements never ask the query for a count; CountRecords then runs a count
    // statement.
    if (lower.find("group by") != std::string::npos)
        Query->Options.QueryRecCount = false;
    else
        Query->Options.QueryRecCount = DBHelper ? DBHelper->CanCountRecords(Connection, Sql) : true;
    log.Debug("Query.Options.QueryRecCount: " + BoolFlag(Query->Options.QueryRecCount));
    RunSql(Sql);
    if (FieldNames.Empty()) LoadFieldNames();
    CountRecords();
    ResetValues();
}

void TUniDBReader::RunSql(const std::string& sql) {
    TLogger& log = TLog::Global();
    // Only a statement starting with "select", with case and leading blanks ignored, is opened as
    // a query; anything else, a "with" query included, runs as a script.
    if (LowerCase(Trim(sql)).rfind("select", 0) == 0) {
        log.Debug("TryQuery");
        OpenQuery(sql);
    } else {
        log.Debug("Script.Execute");
        Script->SetSQL(sql);
        Script->Execute();
    }
}

void TUniDBReader::OpenQuery(const std::string& sql) {
    Query->SetSQL(sql);
    try {
        Query->Open();
    } catch (const std::exception& first) {
        // A failure the helper names as retryable gets one more Open; any other failure is raised.
        // If the retry fails too, the first error is logged and nothing is raised.
        if (!DBHelper || !DBHelper->RetriesOpenAfter(first.what())) throw;
        try {
            Query->Open();
        } catch (const std::exception&) {
            TLog::Global().Debug("Try again MaybeCausedByDBFFirstQuery");
            TLog::Global().Debug("Query Error: " + sql + "\r\n" + first.what());
            TLog::GetLogger("cmdline").Error("Run sql error: " + sql + "\r\n" + first.what());
        }
    }
}

void TUniDBReader::OpenFirst(int n) {
    IsPreview = true;
    // A "Query" source previews its whole statement; only table sources get the helper's limited
    // form.
    if (SourceType == "Query") {
        OpenSql();
        return;
    }
    RecNo = 0;
    // The preview runs the limited statement; Sql itself stays the table's statement.
    const std::string limited = DBHelper ? DBHelper->GetLimitedSql(Sql, n, Connection) : Sql;
    TLog::Global().Debug("TUniDBReader.OpenFirst");
    TLog::Global().Debug(limited);
    Query->Close();
    Query->UniDirectional = true;
    RunSql(limited);
    if (FieldNames.Empty()) LoadFieldNames();
    CountRecords();
    ResetValues();
}

void TUniDBReader::LoadFieldNames() {
    FieldNames.Clear();
    TFields& fields = Query->Fields();
    for (size_t i = 0; i < fields.Count(); ++i) FieldNames.Add(fields[i].FieldName());
}

void TUniDBReader::CountRecords() {
    if (Query->Options.QueryRecCount) {
        RecordCount = Query->RecordCount();
        return;
    }
    CountBySelect();
}

void TUniDBReader::CountBySelect() {
    // Example: the Sql "select a from t group by a" is counted as "select count(1) from (select a
    // from t group by a) a".
    const std::string sql = "select count(1) from (" + Sql + ") a";
    try {
        TUniQuery counter(Connection);
        counter.ParamCheck = false;
        counter.SetSQL(sql);
        counter.Open();
        if (!counter.Eof() && counter.FieldCount() > 0) RecordCount = counter.Fields()[0].AsLargeInt();
    } catch (const std::exception& e) {
        TLog::Global().Debug("count query error: " + sql + "\r\n" + e.what());
    }
}

void TUniDBReader::ResetValues() {
    // Both buffers hold one text per field name and are filled from the row the query stands on.
    Values.assign(FieldNames.Count(), std::string());
    FilteredValues.assign(FieldNames.Count(), std::string());
    ReadRowValues();
}

void TUniDBReader::ReadRowValues() {
    if (!Query->Active()) return;
    TFields& fields = Query->Fields();
    const size_t n = std::min(fields.Count(), Values.size());
    for (size_t i = 0; i < n; ++i) {
        Values[i] = FieldText(fields[i], false);
        FilteredValues[i] = FieldText(fields[i], true);
    }
}

std::string TUniDBReader::FieldText(const TField& field, bool withLobExport) {
    if (field.IsNull()) return "null";
    const TFieldType type = field.DataType();
    if (type == ftBytes || type == ftVarBytes) return TextToHex(field.AsBytes());
    // Date and time fields become ISO text only when gUseIsoDateTimeText is set; a conversion
    // error falls back to the field's own text.
    if (IsDateTimeFieldType(type) && gUseIsoDateTimeText) {
        try {
            return FieldValueToText(field);
        } catch (const std::exception& e) {
            TLog::Global().Debug(std::string("TUniDBReader.ConvertFieldToWide: ") + e.what());
            return field.AsString();
        }
    }
    if (IsGuidFieldType(type)) return StripBraces(field.AsString());
    if (!IsLobFieldType(type)) return field.AsString();
    // In a preview a BLOB shows as "[BLOB]", and a CLOB longer than 32 characters shows as "[CLOB]
    // ", its first 32 characters and " ...", so a 40-character CLOB loses its last 8.
    if (IsPreview) {
        if (IsBlobFieldType(type)) return "[BLOB]";
        const std::string text = field.AsString();
        if (CharCount(text) <= 32) return text;
        size_t chars = 0;
        return "[CLOB] " + FirstChars(text, 32, chars) + " ...";
    }
    // Only FilteredValues passes true, so LOB files are written only for the filtered texts, and
    // Values keeps the field's own text.
    if (withLobExport) return ExportLob(field);
    return field.AsString();
}

std::string TUniDBReader::ExportLob(const TField& field) {
    auto* unload = dynamic_cast<TBlobUnloadOptions*>(LobOptions);
    // Without separate-file unload options, the LOB is returned inline as text.
    if (!unload || !unload->ToSeparateFile) return field.AsString();
    unload->EnsureLobFolder(RecNo);
    // The column name comes from the database: it never leads the file out of its folder.
    const std::string fileName =
        unload->GetLobFileName(RecNo) + "." + MakeFileNameSafe(field.FieldName()) + ".blob";
    // The value handed on for the field is the file's name, not its content.
    WriteFileBytes(fileName, field.AsBytes());
    return fileName;
}

void TUniDBReader::GotoIndex(int64_t index) {
    TLog::Global().Debug("TUniDBReader.GotoIndex, param index: " + IntToStr(index) +
                         ", self index: " + IntToStr(RecNo) + ", RecNo: " + IntToStr(Query->RecNo()));
    // A positive index walks forward with Next until RecNo reaches it or the rows run out; for
    // example, GotoIndex(10) from RecNo 0 takes ten Next calls. An index of 0 or less does not
    // move the query: it only checks that a row is there and sets RecNo to 0.
    if (index > 0) {
        while (RecNo < index && HasRow()) Next();
        return;
    }
    if (!Query) throw Exception("Query is nil");
    if (!Query->Active()) throw Exception("Query is not active");
    if (Query->Eof()) throw Exception("Query is end");
    RecNo = 0;
}

bool TUniDBReader::HasRow() { return Query->Active() && !Query->Eof(); }

void TUniDBReader::Next() {
    // The current row is captured before the query moves, so after Next the buffers hold the row
    // just passed, and RecNo counts the rows taken. Callers call Next, then read the values.
    ReadRowValues();
    Query->Next();
    ++RecNo;
}

std::string TUniDBReader::GetFieldName(int index) {
    return Query->Fields()[static_cast<size_t>(index)].FieldName();
}

std::string TUniDBReader::GetValue(int index) { return Values.at(static_cast<size_t>(index)); }

std::string TUniDBReader::FilteredValue(int index) { return FilteredValues.at(static_cast<size_t>(index)); }

// ---- TDB2Reader ----

TDB2Reader::TDB2Reader() : RecordCounter(std::make_unique<TDB2RecordCounter>()) {}
TDB2Reader::~TDB2Reader() = default;

void TDB2Reader::SetConnection(TUniConnection* connection) {
    TUniDBReader::SetConnection(connection);
    RecordCounter->SetConnection(connection);
    // When IsVersion6 holds, the query is never asked for a count, and CountRecords uses the
    // counter instead.
    if (RecordCounter->IsVersion6()) Query->Options.QueryRecCount = false;
}

void TDB2Reader::CountRecords() {
    if (RecordCounter->IsVersion6()) {
        RecordCount = RecordCounter->CountRecords(Sql);
        return;
    }
    // Otherwise the query's count is tried first, with the counter as the fallback when it raises.
    try {
        RecordCount = Query->RecordCount();
    } catch (const std::exception&) {
        RecordCount = RecordCounter->CountRecords(Sql);
    }
}

// ---- settings and registration ----

void TDBReadSettings::Load() {
    gReadBuffer = 50;
    const std::string fileName = GetAppConfigPath("Quorlix") + "config.ini";
    if (!FileExists(fileName)) return;
    TIniFile ini(fileName);
    gReadBuffer = ini.ReadInteger("DBRead", "ReadBuffer", 50);
    // A ReadBuffer of 50 under "DBRead", whether written or defaulted, lets the "Unload" section
    // decide. Example: no DBRead entry and an Unload ReadBuffer of 200 give 200.
    if (gReadBuffer == 50) gReadBuffer = ini.ReadInteger("Unload", "ReadBuffer", 50);
}

namespace {

template <class T>
std::unique_ptr<TDataReader> NewReader(TUniConnection* connection, int fetchRows) {
    auto reader = std::make_unique<T>();
    reader->SetConnection(connection);
    // A fetch size of 0 or less keeps the reader's default of 50.
    if (fetchRows > 0) reader->SetFetchRows(fetchRows);
    return reader;
}

struct TReaderKindRow {
    TDBKind Kind;
    std::unique_ptr<TDataReader> (*NewReader)(TUniConnection* connection, int fetchRows);
};

// The reader of each kind, for a connection that carries the kind's type name as its provider name.
// Served only when a database table is the source (TTableSourceOptions); no session kind offers
// that road today.
// clang-format off
constexpr TReaderKindRow kReaderKinds[] = {
    {TDBKind::dkAccess, &NewReader<TUniDBReader>},   {TDBKind::dkDB2, &NewReader<TDB2Reader>},
    {TDBKind::dkDBF, &NewReader<TUniDBReader>},      {TDBKind::dkInterBase, &NewReader<TUniDBReader>},
    {TDBKind::dkMySQL, &NewReader<TUniDBReader>},    {TDBKind::dkODBC, &NewReader<TUniDBReader>},
    {TDBKind::dkOracle, &NewReader<TUniDBReader>},   {TDBKind::dkPostgreSQL, &NewReader<TUniDBReader>},
    {TDBKind::dkRedshift, &NewReader<TUniDBReader>}, {TDBKind::dkSQLServer, &NewReader<TUniDBReader>},
    {TDBKind::dkAzureSQL, &NewReader<TUniDBReader>}, {TDBKind::dkSQLite, &NewReader<TUniDBReader>},
    {TDBKind::dkMongoDB, &NewReader<TUniDBReader>},
};
// clang-format on
static_assert(CoversEveryKind(kReaderKinds));

}  // namespace

// The registration without a kind comes first, with the plain reader; then each kind gets its
// constructor from kReaderKinds.
void RegisterDBReaders() {
    TDBConvertObjectFactory::RegisterReader(std::nullopt, &NewReader<TUniDBReader>);
    for (const TReaderKindRow& row : kReaderKinds)
        TDBConvertObjectFactory::RegisterReader(row.Kind, row.NewReader);
}

}  // namespace quorlix
