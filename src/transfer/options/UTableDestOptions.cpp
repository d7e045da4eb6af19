/*
 * Implements the table destination: the accessors forward to the owned schema and table options,
 * the session keys load those two parts before the per-column "DestFields" list, and Refresh
 * rebuilds the table structure from the destination catalog, spelling each destination field as
 * the table does. CreateDataWriter makes the writers, ConfigDataWriter picks the SQL script writer
 * or the database writer for the current item, and CheckTargetTable checks the settings against
 * the structure first. AfterConstruction must run before any other member, since every owned
 * object is made there.
 */
#include "transfer/options/UTableDestOptions.h"

#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/file/USqlWriter.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UFieldsMapStringTranslator.h"
#include "transfer/options/UNestedNameListText.h"
#include "transfer/read/UNTo1DestColumnsAdapter.h"
#include "transfer/read/UOptionUtils.h"
#include "transfer/table/UDBTableStruct.h"
#include "transfer/table/UFieldProperties.h"
#include "transfer/write/UDBWriter.h"

namespace quorlix {

namespace {

// IsSaveToSqlFile compares this text exactly, so another letter case counts as saving to the
// table.
constexpr const char* kSqlFile = "SQL File";

}  // namespace

// Each match returns the catalog's own spelling. For example, with columns {"ID","Name"} and a
// dialect that folds "id" to "ID", the name "id" resolves to "ID".
std::string TableColumnName(const TStringList& columns, const std::string& name, const TDBHelper* dialect) {
    // Without a dialect, folded is the name itself, so both passes test the same text and the
    // fallback returns the name unchanged.
    const std::string folded = dialect ? dialect->GetServerName(name) : name;
    for (const std::string& n : {name, folded})
        for (const std::string& column : columns)
            if (column == n) return column;
    if (const int i = columns.IndexOf(name); i >= 0) return columns[static_cast<size_t>(i)];
    // No column matched, for instance because the structure read no columns, so the name goes out
    // the way the server would fold it.
    return folded;
}

std::string GetDestCurrentSchema() {
    TDBObjectFactory* factory = TDBGlobalStore::DestDBObjectFactory;
    if (!factory) return std::string();
    try {
        TUniConnection* connection = factory->GetConnection();
        TDBDictionary* dictionary = factory->GetDictionary();
        // An unconnected connection or a missing catalog gives an empty schema instead of a query.
        if (!connection || !connection->Connected() || !dictionary) return std::string();
        return dictionary->GetCurrentSchema();
    } catch (const std::exception& e) {
        // No target logon yet (a type without an object set): the schema is chosen later.
        TLog::Global().Debug(std::string("GetDestCurrentSchema: ") + e.what());
        return std::string();
    }
}

TTableDestOptions::TTableDestOptions() = default;
TTableDestOptions::~TTableDestOptions() = default;

// The base runs first. The schema is read from whatever destination connection exists now, and the
// structure is bound to the factory current now; Refresh binds it again later.
void TTableDestOptions::AfterConstruction() {
    TDestOptions::AfterConstruction();
    OwnedSchemaOptions = std::make_unique<TDestSchemaOptions>(GetDestCurrentSchema());
    OwnedTableOptions = std::make_unique<TDestTableOptions>();
    // The schema lives in two places; SetSchema and the CopySchema load step keep both equal.
    OwnedTableOptions->DestSchema = OwnedSchemaOptions->DestSchema;
    OwnedTableStruct = std::make_unique<TDBTableStruct>();
    OwnedTableStruct->SetFactory(TDBGlobalStore::DestDBObjectFactory);
    DateFormatMatcher = std::make_unique<TTableDateFormatMatcher>(OwnedTableStruct.get());
    OwnedColumnsAdapter = std::make_unique<TNTo1DestColumnsAdapter>();
}

// ---- accessors ----

std::string TTableDestOptions::GetSchema() const { return OwnedSchemaOptions->DestSchema; }

// Both copies are written, so the table options never keep an older schema.
void TTableDestOptions::SetSchema(const std::string& schema) {
    OwnedSchemaOptions->DestSchema = schema;
    OwnedTableOptions->DestSchema = schema;
}

std::string TTableDestOptions::GetTable() const { return OwnedTableOptions->DestTable; }
void TTableDestOptions::SetTable(const std::string& table) { OwnedTableOptions->DestTable = table; }
std::string TTableDestOptions::GetLoadType() const { return OwnedTableOptions->LoadType; }
void TTableDestOptions::SetLoadType(const std::string& loadType) { OwnedTableOptions->LoadType = loadType; }
std::string TTableDestOptions::GetUpdateKey() const { return OwnedTableOptions->UpdateKey; }
void TTableDestOptions::SetUpdateKey(const std::string& key) { OwnedTableOptions->UpdateKey = key; }
std::string TTableDestOptions::GetSaveTo() const { return OwnedTableOptions->SaveTo; }
std::string TTableDestOptions::GetSaveToSqlFile() const { return OwnedTableOptions->SaveToSqlFile; }
std::string TTableDestOptions::GetSqlToSqlEncoding() const { return OwnedTableOptions->SqlToSqlEncoding; }
bool TTableDestOptions::IsSaveToSqlFile() const { return GetSaveTo() == kSqlFile; }

// Empty until Refresh has filled the structure from the catalog.
const TStringList& TTableDestOptions::GetDeclaredTypes() const {
    return OwnedTableStruct->FieldProperties().FieldDBTypes;
}

std::string TTableDestOptions::GetTableKey() {
    TDBObjectFactory* factory = TDBGlobalStore::DestDBObjectFactory;
    TDBDictionary* dictionary = factory ? factory->GetDictionary() : nullptr;
    // Unlike GetDestCurrentSchema, a missing catalog raises here instead of giving an empty key.
    if (!dictionary) throw Exception("TTableDestOptions.GetTableKey: no catalog of the target database");
    // Schema and table are trimmed, because stored names may carry spaces the catalog does not.
    return JoinKeyFieldNames(dictionary->GetKeyFieldNames(Trim(GetSchema()), Trim(GetTable())));
}

// ---- settings ----

std::string TTableDestOptions::GetDestFieldsText() const {
    const TStringList& declared = GetDeclaredTypes();
    TNameEntries entries;
    for (const std::string& name : FieldNames)
        entries.push_back({name, declared.Values(name), DateFormats.Values(name), NullIfs.Values(name)});
    return EncodeNestedNameList(entries, '|', ';');
}

void TTableDestOptions::SetDestFieldsText(const std::string& text, const std::string& key,
                                          const std::string& sessionFile) {
    // An empty value returns before anything is cleared, so the current field lists stay as they
    // are.
    if (text.empty()) return;
    ClearDestItemInfos();
    TNameEntries entries;
    // The escaped form is tried first; a value it cannot decode is split in the plain form.
    if (!DecodeEscapedNestedNameList(text, '|', ';', entries)) {
        // The separator inside entries is chosen from the text itself, starting from ';', so files
        // using another separator are still split.
        const char sep = ChooseFreeSeparator(';', text);
        TStringList items;
        SplitText(text, "|", items);
        for (const std::string& item : items) {
            TStringList parts;
            SplitText(item, std::string(1, sep), parts);
            entries.emplace_back(parts.Lines().begin(), parts.Lines().end());
        }
    }
    for (const auto& parts : entries) {
        // Fewer than three parts cannot name a column plus its settings; the error names the key
        // actually read, so an older "Fields" value is reported under that name.
        if (parts.size() < 3)
            throw ESessionSettingError(key.empty() ? FieldsKey : key,
                                       "The entry \"" + JoinStrings(parts, ";") +
                                           "\" names no column the way the list does: each entry is "
                                           "column;declared type;date format;NULL text (at least three "
                                           "parts), the entries joined by \"|\"",
                                       sessionFile);
        TDestItemInfo info;
        info.Name = parts[0];
        // The declared type in parts[1] is never stored, because it comes from the catalog.
        // "Born;date;NULL" sets only NullIf to "NULL", while "Born;date;yyyy-mm-dd;NULL" also sets
        // DateFormat; parts after the fourth are ignored.
        if (parts.size() == 3) {
            info.NullIf = parts[2];
        } else {
            info.DateFormat = parts[2];
            info.NullIf = parts[3];
        }
        AppendDestItemInfo(info);
    }
}

namespace {

// The table options keep a copy of the schema the schema options loaded.
void CopySchema(TTableDestOptions& o, const TSessionKeyPlace&) {
    // Runs after both parts have loaded, so whatever schema the table options loaded is replaced
    // by the schema options' value.
    o.DestTableOptions().DestSchema = o.DestSchemaOptions().DestSchema;
}

// "DestFields" (an older "Fields" is read when it is empty); compared as the destination's fields.
void SaveDestFields(const TTableDestOptions& o, const TSessionKeyPlace& key) {
    key.Write(o.GetDestFieldsText());
}

void LoadDestFields(TTableDestOptions& o, const TSessionKeyPlace& key) {
    // Falls back to the older key when "DestFields" is empty; text.Key tells which one supplied
    // the value.
    const TSessionKeyText text = session_keys::ReadKeyText(key.Ini, key.Section, key.Key, key.Older);
    o.SetDestFieldsText(text.Text, text.Key, key.FileName());
}

bool SameDestFields(const TTableDestOptions& a, const TTableDestOptions& b) {
    return SameDestItemInfos(a, b);
}

using TTableDestKey = TSessionKey<TTableDestOptions>;
// The order matters: CopySchema must follow both parts, and the field lists load last.
constexpr TTableDestKey kTableDestKeys[] = {
    TTableDestKey::Part<&TTableDestOptions::DestSchemaOptions>("DestSchemaOptions"),
    TTableDestKey::Part<&TTableDestOptions::DestTableOptions>("DestTableOptions"),
    TTableDestKey::Step("CopySchema", CopySchema),
    TTableDestKey("DestFields", SaveDestFields, LoadDestFields, SameDestFields).OrOlder("Fields"),
};
static_assert(SessionKeysComplete(kTableDestKeys));

}  // namespace

std::span<const TSessionKey<TTableDestOptions>> TTableDestOptions::SessionKeys() { return kTableDestKeys; }

// The field properties are rebuilt from scratch on each call, so earlier key or format resolution
// never leaks into the next one.
void TTableDestOptions::Refresh() {
    TDBTableStruct& s = *OwnedTableStruct;
    // The structure follows the target type chosen at logon.
    s.SetFactory(TDBGlobalStore::DestDBObjectFactory);
    // Cleared before the empty-name check, so a blank table name leaves an empty structure rather
    // than the previous table's.
    s.Clear();
    const std::string table = Trim(GetTable());
    if (table.empty()) return;
    TFieldProperties& p = s.FieldProperties();
    p.Schema = Trim(GetSchema());
    p.TableName = table;
    p.LoadType = GetLoadType();
    p.PrimaryKey = GetUpdateKey();
    // After this, p.FieldNames holds the table's columns as the catalog spells them, and the
    // lookups below use that list.
    s.FillStruct();
    // The writer names each column as the table spells it, so that a name written in another
    // letter case finds its column the way the target folds names.
    const std::unique_ptr<TDBHelper> dialect = CreateDBHelper(p.DBType);
    TStringList columns;
    // For example, a destination field "name" against the table column "Name" is written as "Name"
    // when the table lists it that way.
    for (const std::string& name : FieldNames)
        columns.Add(TableColumnName(p.FieldNames, name, dialect.get()));
    s.SetFieldNames(columns);
    // Each column of a key of several is resolved on its own.
    if (!Trim(p.PrimaryKey).empty()) {
        // Splitting uses the table's columns, so a key of several columns such as "id,Code" is
        // resolved one name at a time and joined again.
        std::vector<std::string> key = SplitKeyFieldNames(p.PrimaryKey, p.FieldNames);
        for (std::string& name : key) name = TableColumnName(p.FieldNames, name, dialect.get());
        p.PrimaryKey = JoinKeyFieldNames(key);
    }
    // The per-column date formats and NULL texts are copied into the structure the writers read.
    p.DateFormats.Assign(DateFormats);
    p.NullValues.Assign(NullIfs);
}

std::string TTableDestOptions::GetDescription() {
    std::string text = TDestOptions::GetDescription();
    text += "\r\nDest Selected Field Types:\r\n" + OwnedTableStruct->GetFieldTypeNames()->Text();
    text += "\r\nDest All Field DB Type:\r\n" + GetDeclaredTypes().Text();
    return text;
}

TStringList& TTableDestOptions::GetSourceFieldNames() {
    return OwnedTableStruct->FieldProperties().FieldNames;
}

// ---- writers ----

std::unique_ptr<TDataWriter> TTableDestOptions::CreateDataWriter() {
    // A new SQL writer is always made. The database writer is dropped and made again, and the base
    // gets no writer because both stay in members.
    OwnedSqlWriter = std::make_unique<TSqlWriter>();
    OwnedDBWriter.reset();
    WriterError.clear();
    try {
        EnsureDBWriter();
    } catch (const std::exception& e) {
        // Options are made before the target is logged on (a wizard, a test); the writer is made
        // again when the item is configured and its failure is reported then.
        WriterError = e.what();
    }
    return nullptr;
}

void TTableDestOptions::EnsureDBWriter() {
    // An existing database writer is kept, so repeated calls make no new one.
    if (OwnedDBWriter) return;
    if (!gDBConvertObjectFactory) throw Exception("TTableDestOptions: no database convert factory");
    std::unique_ptr<TDataWriter> writer = gDBConvertObjectFactory->CreateWriter();
    // When the cast fails, writer still owns the object and frees it as the exception leaves.
    auto* dbWriter = dynamic_cast<TDBWriter*>(writer.get());
    if (!dbWriter)
        throw Exception("TTableDestOptions: the target's writer " + writer->ClassName() +
                        " is no database writer");
    OwnedDBWriter.reset(dbWriter);
    // The pointer is released only after OwnedDBWriter took it, so exactly one owner remains and
    // nothing is freed twice.
    static_cast<void>(writer.release());  // now owned by OwnedDBWriter
}

void TTableDestOptions::FreeDataWriter() {
    // Cleared first, so DataWriter never hands out a pointer to a writer freed below.
    ChosenWriter = nullptr;
    OwnedDBWriter.reset();
    OwnedSqlWriter.reset();
    TDestOptions::FreeDataWriter();
}

void TTableDestOptions::ConfigDataWriter() {
    if (IsSaveToSqlFile()) {
        // A missing file name raises instead of falling back to the table, so rows meant for a
        // script never reach the live table.
        if (Trim(GetSaveToSqlFile()).empty())
            throw Exception(
                "The destination saves to \"SQL File\" but names no SQL file; choose the script file "
                "or save to the database table.");
        if (!TFlatFileWriter::IsEncodingKnown(GetSqlToSqlEncoding()))
            throw ESessionSettingError("SqlToSqlEncoding",
                                       "The encoding \"" + GetSqlToSqlEncoding() +
                                           "\" is none the script can be written in: write utf8, utf8bom, "
                                           "ansi or a code page such as cp1252");
        // Covers a call without CreateDataWriter, or after FreeDataWriter.
        if (!OwnedSqlWriter) OwnedSqlWriter = std::make_unique<TSqlWriter>();
        OwnedSqlWriter->SetFileName(GetSaveToSqlFile());
        OwnedSqlWriter->SetEncoding(GetSqlToSqlEncoding());
        OwnedSqlWriter->SetDestTableStruct(OwnedTableStruct.get());
        ChosenWriter = OwnedSqlWriter.get();
        return;
    }
    // A writer made for the connection of another target type (the logon changed the type after
    // these options were made) is made again for the current one.
    auto* uniWriter = dynamic_cast<TUniDBWriter*>(OwnedDBWriter.get());
    if (uniWriter && gDBConvertObjectFactory &&
        uniWriter->Connection() != gDBConvertObjectFactory->Connection) {
        // ChosenWriter is cleared if it points at the writer about to be freed, so it never
        // dangles.
        if (ChosenWriter == OwnedDBWriter.get()) ChosenWriter = nullptr;
        OwnedDBWriter.reset();
    }
    try {
        EnsureDBWriter();
    } catch (const std::exception& e) {
        throw Exception(std::string("No writer for the target table ") + GetTable() + ": " + e.what());
    }
    // "Struct Only" writes no rows, so the table is not checked against the row settings.
    if (NeedConvertData()) CheckTargetTable();
    OwnedDBWriter->SetTableStruct(OwnedTableStruct.get());
    ChosenWriter = OwnedDBWriter.get();
}

void TTableDestOptions::CheckTargetTable() {
    const TFieldProperties& p = OwnedTableStruct->FieldProperties();
    const std::string schema = Trim(GetSchema());
    // The qualified name is used only in messages.
    const std::string table = (schema.empty() ? std::string() : schema + ".") + Trim(GetTable());
    if (Trim(GetTable()).empty()) throw ESessionSettingError(TableKey, "No target table is named.");
    // No columns means FillStruct read nothing; the structure's ReadError, when set, tells why.
    if (p.FieldNames.Empty()) {
        const std::string& why = OwnedTableStruct->ReadError;
        throw ESessionSettingError(TableKey, "The target table \"" + table +
                                                 "\" does not exist or cannot be read" +
                                                 (why.empty() ? std::string() : ": " + why));
    }
    // Names compared without letter case, as most targets do; a column missing in any case would
    // fail every row.
    THashedStringList columns;
    for (const std::string& name : p.FieldNames) columns.Add(name);
    std::string missing;
    for (const std::string& name : FieldNames)
        if (columns.IndexOf(name) < 0) missing += (missing.empty() ? "" : ", ") + name;
    if (!missing.empty())
        throw ESessionSettingError(FieldsKey, "The target table \"" + table + "\" has no column " + missing +
                                                  " (its columns: " + p.FieldNames.CommaText() + ")");
    // Two source columns into one column: a statement naming it twice is refused by most servers,
    // and SQLite keeps the first value without a word. The names as the table spells them.
    if (const auto twice = FirstNamedTwice(p.SelectedFieldNames.Lines()); twice && !twice->empty())
        throw ESessionSettingError(FieldsKey, "The column " + *twice +
                                                  " is named twice: two source columns would be written "
                                                  "into it. Name each target column once");
    const std::string loadType = GetLoadType();
    // Load types are matched without letter case; these three find rows by a key.
    if (SameText(loadType, "Update") || SameText(loadType, "Upsert") || SameText(loadType, "Delete")) {
        const std::string key = p.PrimaryKey;
        if (Trim(key).empty())
            throw ESessionSettingError(
                "UpdateKey",
                "The load type " + loadType + " finds its rows by a key column, but no key column is named");
        // The key must lie among the destination fields; missing is filled with those that do not.
        if (std::string missing; p.MissingKeyFields(FieldNames, false, missing))
            throw ESessionSettingError("UpdateKey", KeyNotInColumnsMessage(table, missing));
        if (const auto twice = FirstNamedTwice(p.KeyFieldNames()); twice && !twice->empty())
            throw ESessionSettingError(
                "UpdateKey", "The key names the column " + *twice + " twice. Name each key column once");
    }
}

void TTableDestOptions::AdjustForNTo1(const TStringList& columnNames) {
    TNTo1DestColumnsAdapter& adapter = *OwnedColumnsAdapter;
    // The column names are taken only on the first item of the run; later items are adapted to
    // them.
    if (IsFirstItem) adapter.SetColumnNames(FieldNames, columnNames);
    // Points at the caller's list only while Adapt runs and is reset afterwards, so no pointer to
    // it is kept.
    adapter.ColumnNames = &columnNames;
    // A script with a file name maps through the SQL writer's index map; otherwise the database
    // writer is made if needed, and that may raise.
    if (IsSaveToSqlFile() && !Trim(GetSaveToSqlFile()).empty()) {
        adapter.Mapping = &OwnedSqlWriter->ColumnIndexMap;
    } else {
        EnsureDBWriter();
        adapter.Mapping = &OwnedDBWriter->ColumnMapping;
    }
    adapter.Adapt();
    adapter.ColumnNames = nullptr;
}

// An exact comparison, so only this spelling skips the rows.
bool TTableDestOptions::NeedConvertData() { return GetLoadType() != "Struct Only"; }

std::string TTableDestOptions::GetItemName() {
    if (IsSaveToSqlFile()) return GetSaveToSqlFile();
    std::string description;
    TDBObjectFactory* factory = TDBGlobalStore::DestDBObjectFactory;
    // A logon that fails only leaves the description empty, giving "DB: , Table: orders".
    try {
        if (factory && factory->GetDBLogon()) description = factory->GetDBLogon()->GetConnectionDescription();
    } catch (const std::exception& e) {
        // The name is for display; a target without a logon describes no connection.
        TLog::Global().Debug(std::string("TTableDestOptions.GetItemName: ") + e.what());
    }
    const std::string schema = Trim(GetSchema());
    return "DB: " + description + ", Table: " + (schema.empty() ? std::string() : schema + ".") +
           Trim(GetTable());
}

std::string TTableDestOptions::GetItemShortName() { return Trim(GetTable()); }

void TTableDestOptions::InitDestItemInfos() {
    ClearDestItemInfos();
    // A copy: the structure's list is the one read, the destination lists are written.
    const TStringList names = GetSourceFieldNames();
    for (const std::string& name : names) {
        TDestItemInfo info;
        info.Name = name;
        info.DateFormat = "Auto Detect";
        AddDestItemInfo(info);
    }
}

}  // namespace quorlix
