#pragma once
// TTableItemMapDestColumnOptions: the destination side of the item map of a collections-to-tables
// session: the item pairs (source collection -> destination table, included or not) and one
// fields-map string per source item, saved as "TableMaps" and "FieldsMaps". It tells whether a
// destination table is new and then creates it from the source's columns without asking, and it
// applies the fields map of the current item to the source and destination options.
//
// The destination database is TDBGlobalStore::DestDBObjectFactory; its table creator is made on
// first use, so the options follow the target type chosen at logon. Create with NewModel.
//
// "TableMaps": one entry per item, joined by "|": the include flag ("-1" or "0"), ";", the source
// name, ";", the destination name ("#" is read in place of ";" in a text without ";"). Names that
// hold ";", "|" or control characters are written in the escaped form of UNestedNameListText.h.
// "FieldsMaps": the lines source name = fields-map string as comma-delimited text (a line holding a
// blank, a control character, a comma or a double quote between double quotes, inner double quotes
// doubled), read back by the same rules.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/options/UFieldsMapStringTranslator.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/table/UTableCreateHelper.h"

namespace quorlix {

class TCreateDestTableCommand;
class TDestOptions;
class TSchemaContainOptions;
class TSourceOptions;
class TTableCreator;

// Why the load type Upsert cannot be chosen for a target of the kind (its tables hold no primary
// key to match the rows by: DBF), for the page that offers the load types; empty when it can.
std::string UpsertRefusalForTarget(const std::string& dbType);

class TTableItemMapDestColumnOptions
    : public TKeyedModel<TTableItemMapDestColumnOptions, TItemMapDestColumnOptions> {
public:
    TTableItemMapDestColumnOptions();
    ~TTableItemMapDestColumnOptions() override;

    // The key of the item pairs.
    static constexpr const char* kTableMapsKey = "TableMaps";

    // source item name = fields-map string.
    TStringList FieldsMaps;
    // The last CheckDestItem found no table of that name (and created it).
    bool IsNewTable = false;
    TTableCreateHelper TableCreateHelper;
    TFieldsMapStringTranslator FieldsMapTranslator;

    // Made on first use for the destination's database type; raise when the type has none.
    TCreateDestTableCommand& CreateDestTableCommand();
    TTableCreator& TableCreator();

    static std::span<const TSessionKey<TTableItemMapDestColumnOptions>> SessionKeys();
    std::string ClassName() const override { return "TTableItemMapDestColumnOptions"; }

    std::string GetFieldsMap(const std::string& itemName) override;
    // An empty map removes the item's line.
    void SetFieldsMap(const std::string& itemName, const std::string& fieldsMap) override;
    // A new table takes every source column under its own name and stores that map; an existing
    // table gets the stored map, or without one the map by name (FieldsMapByName). Nothing for a
    // source without columns.
    void ApplyFieldsMap(const std::string& itemName) override;
    // The name to use: name itself when the schema has such a table; else the table is created from
    // the current source's columns and its (cleaned) name is returned. A source without columns (an
    // empty collection) makes no table: NoSourceColumns is set and ItemNote says why. For the load
    // type Upsert the table gets the source's row id column (GetRowIdColumn: "_id") as its primary
    // key (a text one as a text of a length a key takes); without one, or on a target whose
    // tables hold no key (DBF), no table is made and ESessionSettingError is raised.
    std::string CheckDestItem(const std::string& name) override;
    // Upsert from a source without a row id column (IncludeMongoID=0), or into a target whose
    // tables hold no key, needs every table to exist (with a key, checked per item): raises
    // ESessionSettingError naming the missing tables.
    void CheckDestItems(const TStringList& names) override;
    // The index statements prepared for the table created last.
    void AfterConvertItem() override;
    void FillDestItemNames(TStringList& list) override;
    std::string MakeDestItemName(const std::string& sourceItemName) override;
    std::string GetDestItemName(int index) override;

    std::string GetTableMapsText() const;
    void SetTableMapsText(const std::string& text);
    std::string GetFieldsMapsText() const;
    void SetFieldsMapsText(const std::string& text);

private:
    TSchemaContainOptions& Container();
    // The load type is Upsert and a table made from the current source would have no key (the
    // source has no row id column, or the target's tables hold no key).
    bool MakesKeylessUpsertTables();
    bool TargetHoldsKeys();
    [[noreturn]] void RefuseKeylessUpsert(const std::vector<std::string>& tables);
    // The map of an item into an existing table when none is stored: every source field to the
    // table column of its name (MatchColumnsByName, with the names a table made from the fields
    // gives them); the fields without a column are left out and named in ItemNote. Raises
    // ESessionSettingError when no field has a column.
    std::string FieldsMapByName(const std::string& itemName, TSourceOptions& source, TDestOptions& dest);
    // The line index of an item in FieldsMaps, -1 when absent (names compared exactly).
    int IndexOfFieldsMap(const std::string& itemName) const;

    std::unique_ptr<TCreateDestTableCommand> OwnedCreateCommand;
    std::unique_ptr<TTableCreator> OwnedTableCreator;
    std::string CreatorType;  // the database type the two were made for
};

}  // namespace quorlix
