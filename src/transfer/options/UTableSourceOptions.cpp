/*
 * Source options for copying from a database table, built from two session parts and a table
 * source that joins them. The schema part holds the source schema, whether views are listed, and
 * the table names read from the source catalog. The table part holds the table name. The table
 * source builds the reader's SQL and fills the table structure. The key arrays load the schema
 * part first, then the table part, then copy the schema values across, then read the older column
 * lists. AfterConstruction must run before any reader or SQL is used, because it makes both parts
 * and DBHelper.
 */
#include "transfer/options/UTableSourceOptions.h"

#include "app/UDataStructUtil.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/UTableInfo.h"
#include "db/catalog/UDBDictionary.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/read/UUniDBReader.h"
#include "transfer/table/UDBTableStruct.h"

namespace quorlix {

namespace {

// Raises instead of returning null, so every caller can dereference the result directly.
TDBObjectFactory& RequireSourceFactory() {
    if (!TDBGlobalStore::SourceDBObjectFactory)
        throw Exception("A table source needs a source database logon (no source object factory is set)");
    return *TDBGlobalStore::SourceDBObjectFactory;
}

TDBDictionary& RequireDictionary(TDBObjectFactory& factory) {
    TDBDictionary* dictionary = factory.GetDictionary();
    if (!dictionary)
        throw Exception("No catalog for the source database type \"" + factory.GetDBType() + "\"");
    return *dictionary;
}

// Listed after SourceSchema and ShowViews in the key array, so the names are read again for the
// schema and view setting just loaded.
void RefreshNames(TSourceSchemaOptions& o, const TSessionKeyPlace&) { o.RefreshItemNames(); }

using TSchemaKey = TSessionKey<TSourceSchemaOptions>;
// SourceSchema falls back to the older key "Schema"; ShowViews is false when absent.
constexpr TSchemaKey kSourceSchemaKeys[] = {
    TSchemaKey("SourceSchema", &TSourceSchemaOptions::SourceSchema).OrOlder("Schema"),
    {"ShowViews", &TSourceSchemaOptions::ShowViews, false},
    TSchemaKey::Step("RefreshItemNames", RefreshNames),
};
static_assert(SessionKeysComplete(kSourceSchemaKeys));

constexpr TSessionKey<TSourceTableOptions> kSourceTableKeys[] = {
    TSessionKey<TSourceTableOptions>("SourceTable", &TSourceTableOptions::SourceTable).OrOlder("Table"),
};
static_assert(SessionKeysComplete(kSourceTableKeys));

// The table options keep copies of the schema options' values.
void CopySchema(TTableSourceOptions& o, const TSessionKeyPlace&) {
    // Without this step the table part keeps the schema and view flag it got in AfterConstruction,
    // not the ones loaded for the schema part.
    o.TableOptions->SourceSchema = o.SchemaOptions->SourceSchema;
    o.TableOptions->ShowViews = o.SchemaOptions->ShowViews;
}

// An [Unload] section without "SelectedColumnNames" may name the columns as the older
// "SelectedFields" (or "UnloadFields"): comma-separated, each name possibly in double quotes.
void LoadUnloadFields(TTableSourceOptions& o, const TSessionKeyPlace& key) {
    // Reads only in the [Unload] section, and only when SelectedColumnNames is still empty, so the
    // newer key wins. For example, SelectedFields=A,"B C" yields the two columns A and B C.
    if (LowerCase(key.Section) != "unload" || !o.SelectedColumnNames.Empty()) return;
    const std::string fields = session_keys::ReadKeyText(key.Ini, key.Section, key.Key, key.Older).Text;
    if (fields.empty()) return;
    TStringList names;
    SplitText(fields, ",", names);
    DequoteItems(names, '"');
    o.SelectedColumnNames.Clear();
    o.SelectedColumnNames.AddStrings(names);
}

using TTableSourceKey = TSessionKey<TTableSourceOptions>;
// Both parts load before CopySchema copies between them. SelectedFields runs after them and is
// never written back.
constexpr TTableSourceKey kTableSourceKeys[] = {
    TTableSourceKey::Part<&TTableSourceOptions::SchemaOptions>("SchemaOptions"),
    TTableSourceKey::Part<&TTableSourceOptions::TableOptions>("TableOptions"),
    TTableSourceKey::Step("CopySchema", CopySchema),
    TTableSourceKey("SelectedFields", nullptr, LoadUnloadFields, nullptr)
        .OrOlder("UnloadFields")
        .NotSaved("an older form of the selected columns, which are saved as SelectedColumnNames")
        .NotCompared("what it reads is compared as the selected columns"),
};
static_assert(SessionKeysComplete(kTableSourceKeys));

}  // namespace

std::span<const TSessionKey<TSourceSchemaOptions>> TSourceSchemaOptions::SessionKeys() {
    return kSourceSchemaKeys;
}
std::span<const TSessionKey<TSourceTableOptions>> TSourceTableOptions::SessionKeys() {
    return kSourceTableKeys;
}
std::span<const TSessionKey<TTableSourceOptions>> TTableSourceOptions::SessionKeys() {
    return kTableSourceKeys;
}

// ---- TSourceSchemaOptions ----

TSourceSchemaOptions::TSourceSchemaOptions(TDBObjectFactory* factory) : ObjectFactory(factory) {
    // The dictionary's SelectedSchema is preferred over its current schema. Without a factory or
    // dictionary, SourceSchema keeps its default and ItemNames stays empty.
    if (ObjectFactory && ObjectFactory->GetDictionary()) {
        TDBDictionary& dictionary = *ObjectFactory->GetDictionary();
        SourceSchema =
            !dictionary.SelectedSchema.empty() ? dictionary.SelectedSchema : dictionary.GetCurrentSchema();
    }
    RefreshItemNames();
}

// The list is cleared first, so a missing dictionary leaves it empty. Views are appended after the
// tables, and a name in both lists appears twice.
void TSourceSchemaOptions::RefreshItemNames() {
    ItemNames.Clear();
    if (!ObjectFactory || !ObjectFactory->GetDictionary()) return;
    TDBDictionary& dictionary = *ObjectFactory->GetDictionary();
    if (auto tables = dictionary.GetTables(SourceSchema)) ItemNames.AddStrings(*tables);
    if (ShowViews)
        if (auto views = dictionary.GetViews(SourceSchema)) ItemNames.AddStrings(*views);
}

// ---- TTableSourceOptions ----

TTableSourceOptions::TTableSourceOptions() = default;
TTableSourceOptions::~TTableSourceOptions() = default;

TDBObjectFactory& TTableSourceOptions::SourceFactory() const { return RequireSourceFactory(); }

// Both source factories are checked before the base class runs. Then the table part takes the
// schema part's defaults, and a database type with no SQL dialect raises.
void TTableSourceOptions::AfterConstruction() {
    RequireSourceFactory();
    if (!gSourceDBConvertObjectFactory)
        throw Exception("A table source needs a source database logon (no source convert factory is set)");
    TSourceOptions::AfterConstruction();
    SchemaOptions = std::make_unique<TSourceSchemaOptions>(&SourceFactory());
    TableOptions = std::make_unique<TSourceTableOptions>();
    TableOptions->SourceSchema = SchemaOptions->SourceSchema;
    TableOptions->ShowViews = SchemaOptions->ShowViews;
    DBHelper = TDBObjectFactory::CreateDBHelper(SourceFactory().GetDBType());
    if (!DBHelper)
        throw Exception("No SQL dialect for the source database type \"" + SourceFactory().GetDBType() +
                        "\"");
}

std::string TTableSourceOptions::GetDBType() const { return SourceFactory().GetDBType(); }

// Returns null when the reader made by CreateDataReader is not a TDBReader. GetOriginDataReader
// needs a non-const object.
TDBReader* TTableSourceOptions::DBReader() const {
    return dynamic_cast<TDBReader*>(const_cast<TTableSourceOptions*>(this)->GetOriginDataReader());
}

TDBTableStruct* TTableSourceOptions::DBTableStruct() const {
    return dynamic_cast<TDBTableStruct*>(TableStruct());
}

// The structure reads its fields through the source factory, so this raises without a source
// logon.
std::unique_ptr<TTableStruct> TTableSourceOptions::CreateTableStruct() {
    auto structure = std::make_unique<TDBTableStruct>();
    structure->SetFactory(&RequireSourceFactory());
    return structure;
}

std::unique_ptr<TDataReader> TTableSourceOptions::CreateDataReader() {
    if (!gSourceDBConvertObjectFactory)
        throw Exception("A table source needs a source database logon (no source convert factory is set)");
    return gSourceDBConvertObjectFactory->CreateReader();
}

// ItemName and TableName follow the table, so the reader and the item name agree.
void TTableSourceOptions::ConfigReader(const std::string& sql) {
    TDBReader* reader = DBReader();
    if (!reader)
        throw EProgrammingError("Invalid class typecast: the table source's reader is no database reader");
    reader->SourceType = "Table";
    reader->Schema = GetSchema();
    reader->Table = GetTable();
    reader->Sql = sql;
    ItemName = GetTable();
    TableName = GetTable();
}

// A preview reads every column, whatever columns are selected.
void TTableSourceOptions::ConfigDataReaderForPreview() {
    ConfigReader("select * from " + DBHelper->GetFullTableName(GetSchema(), GetTable()));
}

void TTableSourceOptions::ConfigDataReader() { ConfigReader(GenerateSql()); }

std::string TTableSourceOptions::GenerateSql() {
    const std::string table = DBHelper->GetFullTableName(GetSchema(), GetTable());
    TStringList names = GetSelectedColumnNames();
    // On dialects whose texts may outrun their declared length, a varchar column is cast to TEXT
    // under its own name. This happens when its declared length is 256 or more, or when the
    // longest stored value exceeds that length. For example, varchar(300) becomes CAST ("c" AS
    // TEXT) "c", and so does varchar(40) holding a 55-character value.
    if (DBHelper->TextsMayExceedDeclaredLength()) {
        // Long texts of varchar columns are read as TEXT, under their own names.
        const std::unique_ptr<TTableInfo> info =
            RequireDictionary(SourceFactory()).GetTableInfo(GetSchema(), GetTable());
        TUniQuery* query = SourceFactory().GetQuery();
        for (size_t i = 0; i < names.Count(); ++i) {
            const std::string& name = names[i];
            const std::string type = info ? info->FieldTypes.Values(name) : std::string();
            if (type.find("varchar") == std::string::npos) continue;
            const size_t open = type.find('('), close = type.find(')');
            // A type with no readable length in parentheses counts as 255. Such a column is cast
            // only when the measured data is longer.
            int n = 255;
            if (open != std::string::npos && close != std::string::npos && close > open)
                n = StrToIntDef(type.substr(open + 1, close - open - 1), 255);
            const std::string quoted = DBHelper->QuoteName(name);
            if (n >= 256 || (query && DBHelper->GetMaxDataLength(*query, table, quoted) > n))
                names.SetString(i, "CAST (" + quoted + " AS TEXT) " + quoted);
        }
    }
    std::string sql = "select " + DBHelper->QuoteNameList(names) + " from " + table;
    // With no selected columns, the name list is empty and the statement reads "select  from".
    // That stretch is exactly 12 characters, so it is replaced by select *.
    const size_t empty = sql.find("select  from");
    if (empty != std::string::npos) {
        sql.replace(empty, 12, "select * from");
        TLog::Global().Debug("TTableSourceOptions.GenerateSql: \"select  from\" => \"select * from\"");
    }
    return sql;
}

// TableStruct is the TDBTableStruct made by CreateTableStruct. The full structure is narrowed to
// the selected columns only once MetaColumnNames holds names.
void TTableSourceOptions::FillTableStruct() {
    TDBTableStruct* structure = DBTableStruct();
    structure->Clear();
    structure->FieldProperties().Schema = GetSchema();
    structure->FieldProperties().TableName = GetTable();
    structure->FillStruct();
    if (!MetaColumnNames.Empty()) structure->SetFieldNames(GetSelectedColumnNames());
}

// A copy is returned, and an explicit selection takes precedence over the base class's choice.
TStringList TTableSourceOptions::GetSelectedColumnNames() {
    if (!SelectedColumnNames.Empty()) {
        TStringList names;
        names.Assign(SelectedColumnNames);
        return names;
    }
    return TSourceOptions::GetSelectedColumnNames();
}

// With schema "sales" and table "orders" this gives "DB: <connection description>, Table:
// sales.orders". A blank schema gives just "Table: orders", and without a logon the description is
// empty.
std::string TTableSourceOptions::GetItemName() {
    std::string description;
    if (TDBLogon* logon = SourceFactory().GetDBLogon()) description = logon->GetConnectionDescription();
    const std::string schema = Trim(GetSchema());
    const std::string table = Trim(GetTable());
    return "DB: " + description + ", Table: " + (schema.empty() ? table : schema + "." + table);
}

std::string TTableSourceOptions::GetItemShortName() { return Trim(GetTable()); }

// Sets the table in the table part as well, so GetTable and the readers use the new name.
void TTableSourceOptions::SetItemName(const std::string& name) {
    TableOptions->SourceTable = name;
    ItemName = name;
    TableName = name;
}

// The base description is followed by the field type names and the database types of the fields,
// each after its own heading line.
std::string TTableSourceOptions::GetDescription() {
    std::string text = TSourceOptions::GetDescription();
    text += "\r\nSource Field Types:\r\n" + TableStruct()->GetFieldTypeNames()->Text();
    text += "\r\nSource Field DB Type:\r\n" + TableStruct()->FieldProperties().FieldDBTypes.Text();
    return text;
}

}  // namespace quorlix
