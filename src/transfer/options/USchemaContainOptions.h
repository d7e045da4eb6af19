#pragma once
// TSchemaContainOptions: the destination container of a collections-to-tables session: one schema
// of the target database holding the destination tables, with the one load type of all items. It
// knows the tables of the schema (as last read) and points the table destination at one table
// before each item. The target is TDBGlobalStore::DestDBObjectFactory. Create with NewModel.
//
// Keys: "DestSchema" (TDestSchemaOptions), "LoadType" (TDestBatchDBOptions).
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/options/UDestSetOptions.h"

namespace quorlix {

class TDBObjectFactory;
class TDestBatchDBOptions;
class TDestSchemaOptions;

// Its keys are the schema options' then the batch options' (kSchemaContainKeys).
class TSchemaContainOptions : public TKeyedModel<TSchemaContainOptions, TDestSetContainOptions> {
public:
    TSchemaContainOptions();
    ~TSchemaContainOptions() override;

    TDestSchemaOptions& DestSchemaOptions() const { return *OwnedSchemaOptions; }
    TDestBatchDBOptions& DestBatchDBOptions() const { return *OwnedBatchOptions; }
    // The tables of the schema as last read (names compared without letter case).
    THashedStringList TableNames;
    // The destination object set, taken at construction (not owned).
    TDBObjectFactory* DestDBObjectFactory = nullptr;

    void AfterConstruction() override;

    std::string GetSchema() const;
    // Does not re-read the table names.
    void SetSchema(const std::string& schema);
    std::string GetLoadType() const;
    void SetLoadType(const std::string& loadType);
    // TableNames := the tables of the schema.
    void RefreshTableNames();

    static std::span<const TSessionKey<TSchemaContainOptions>> SessionKeys();
    void Refresh() override { RefreshTableNames(); }
    std::string ClassName() const override { return "TSchemaContainOptions"; }

    // destOptions (a TTableDestOptions) gets the schema, the table (the item's destination name as
    // it stands: the name the item map found or made) and the load type; "Upsert" takes the
    // table's key column as the update key and raises when the table has none (not for an item
    // that copies nothing); then the field lists are cleared and the structure is read again.
    void ConfigDestItem(TDestOptions& destOptions, const TReferableItems& item) override;
    bool IsNewItem(const std::string& name) override;
    // The table of the schema that stands for name, as the catalog spells it: name itself, else
    // madeName (the name a table made for name gets: cleaned, cut and folded as the target does),
    // each first exactly, then without letter case. Empty when there is none.
    std::string FindTable(const std::string& name, const std::string& madeName) const;
    // The schema, or the destination database's name when the schema is empty.
    std::string GetSetName() override;

private:
    std::unique_ptr<TDestSchemaOptions> OwnedSchemaOptions;
    std::unique_ptr<TDestBatchDBOptions> OwnedBatchOptions;
};

}  // namespace quorlix
