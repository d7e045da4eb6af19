/*
 * Keeps the destination side of a run into one schema of the target database. The schema lives in
 * one owned options object and the load type in another, and the schema's table names are cached
 * in TableNames from the target's catalog. AfterConstruction makes both objects and takes the
 * destination factory, so every accessor needs it to have run first. ConfigDestItem points the
 * table destination at each item's table with the shared schema and load type. IsNewItem and
 * FindTable answer only from the cached names, so they reflect the last RefreshTableNames.
 */
#include "transfer/options/USchemaContainOptions.h"

#include "app/ULog.h"
#include "db/catalog/UDBDictionary.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UTableDestOptions.h"

namespace quorlix {

TSchemaContainOptions::TSchemaContainOptions() = default;
TSchemaContainOptions::~TSchemaContainOptions() = default;

void TSchemaContainOptions::AfterConstruction() {
    TDestSetContainOptions::AfterConstruction();
    // The schema starts as GetDestCurrentSchema(); GetSchema and SetSchema dereference this
    // pointer, so they need AfterConstruction to have run.
    OwnedSchemaOptions = std::make_unique<TDestSchemaOptions>(GetDestCurrentSchema());
    OwnedBatchOptions = std::make_unique<TDestBatchDBOptions>();
    DestDBObjectFactory = TDBGlobalStore::DestDBObjectFactory;
    try {
        RefreshTableNames();
    } catch (const std::exception& e) {
        // Made before the target is logged on (a wizard, a test): the names are read at Refresh.
        TLog::Global().Debug(std::string("TSchemaContainOptions: ") + e.what());
    }
}

std::string TSchemaContainOptions::GetSchema() const { return OwnedSchemaOptions->DestSchema; }
void TSchemaContainOptions::SetSchema(const std::string& schema) { OwnedSchemaOptions->DestSchema = schema; }
std::string TSchemaContainOptions::GetLoadType() const { return OwnedBatchOptions->LoadType; }
void TSchemaContainOptions::SetLoadType(const std::string& loadType) {
    OwnedBatchOptions->LoadType = loadType;
}

void TSchemaContainOptions::RefreshTableNames() {
    // Cleared before the catalog is asked, so a missing catalog or a failed read leaves no names
    // of another schema behind.
    TableNames.Clear();
    TDBDictionary* dictionary = DestDBObjectFactory ? DestDBObjectFactory->GetDictionary() : nullptr;
    if (!dictionary) throw Exception("TSchemaContainOptions: no catalog of the target database");
    // A null list leaves TableNames empty, and IsNewItem then calls every name new.
    std::unique_ptr<TStringList> tables = dictionary->GetTables(GetSchema());
    if (tables) TableNames.AddStrings(*tables);
}

namespace {

using TSchemaContainKey = TSessionKey<TSchemaContainOptions>;
// Parts are handled in this order: the schema options' keys, then the batch options'.
constexpr TSchemaContainKey kSchemaContainKeys[] = {
    TSchemaContainKey::Part<&TSchemaContainOptions::DestSchemaOptions>("DestSchemaOptions"),
    TSchemaContainKey::Part<&TSchemaContainOptions::DestBatchDBOptions>("DestBatchDBOptions"),
};
static_assert(SessionKeysComplete(kSchemaContainKeys));

}  // namespace

std::span<const TSessionKey<TSchemaContainOptions>> TSchemaContainOptions::SessionKeys() {
    return kSchemaContainKeys;
}

void TSchemaContainOptions::ConfigDestItem(TDestOptions& destOptions, const TReferableItems& item) {
    auto& dest =
        const_cast<TTableDestOptions&>(ModelCast<TTableDestOptions>(destOptions, "TTableDestOptions"));
    // The name as the item map found or made the table (the table creator made it fit the
    // target): a table's name may hold a backslash, a slash or a colon where the target allows it.
    const std::string table = item.DestItemName;
    // Set on every call, so a destination reused from item to item always reads the same map keys.
    dest.TableKey = "TableMaps";
    dest.FieldsKey = "FieldsMaps";
    dest.SetSchema(GetSchema());
    dest.SetTable(table);
    dest.SetLoadType(GetLoadType());
    // UpperCase makes the match case-blind: "Upsert" and "upsert" both take this path; an item
    // with NothingToCopy skips the key check and cannot raise here.
    if (UpperCase(GetLoadType()) == "UPSERT" && !item.NothingToCopy) {
        // Every column of the key: a row matched by a part of it would be another row's.
        const std::string key = dest.GetTableKey();
        if (key.empty())
            throw Exception(Format(
                "\"UPSERT\" table need primary key, cannot find primary key in target table \"%s\".", table));
        dest.SetUpdateKey(key);
    }
    // Cleared before Refresh so the structure read for this table replaces the previous item's
    // field infos instead of adding to them.
    dest.ClearDestItemInfos();
    dest.Refresh();
}

// TableNames compares without letter case, so "ORDERS" is not new when the catalog lists "Orders".
bool TSchemaContainOptions::IsNewItem(const std::string& name) { return TableNames.IndexOf(name) < 0; }

std::string TSchemaContainOptions::FindTable(const std::string& name, const std::string& madeName) const {
    // Exact matches are tried for both names before any case-blind one: with "Sales" and "SALES"
    // both listed, name "SALES" returns "SALES" rather than whichever the hashed look-up finds
    // first.
    for (const std::string& n : {name, madeName})
        for (const std::string& table : TableNames)
            if (table == n) return table;
    // Only when neither name matches exactly; the list's entry is returned, so the result has the
    // catalog's spelling.
    for (const std::string& n : {name, madeName})
        if (const int i = TableNames.IndexOf(n); i >= 0) return TableNames[static_cast<size_t>(i)];
    return std::string();
}

std::string TSchemaContainOptions::GetSetName() {
    // An empty schema falls back to the database name, and to an empty string when there is no
    // factory or catalog.
    if (!GetSchema().empty()) return GetSchema();
    TDBDictionary* dictionary = DestDBObjectFactory ? DestDBObjectFactory->GetDictionary() : nullptr;
    return dictionary ? dictionary->GetDatabaseName() : std::string();
}

}  // namespace quorlix
