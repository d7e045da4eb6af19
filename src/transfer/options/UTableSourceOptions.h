#pragma once
// TTableSourceOptions: the source side of an item read from a table of a relational database,
// through the database reader with a generated select statement. The source database is the one of
// TDBGlobalStore::SourceDBObjectFactory and its reader comes from gSourceDBConvertObjectFactory;
// whoever offers a table source sets both before creating it (construction raises a clear error
// without them). The schema and the table live in two small models of their own.
//
// Session keys after those of TSourceOptions: "SourceSchema" (older "Schema") and "ShowViews" of
// TSourceSchemaOptions, "SourceTable" (older "Table") of TSourceTableOptions; a section "Unload"
// without selected names takes them from "SelectedFields" or "UnloadFields".
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix {

class TDBHelper;
class TDBObjectFactory;
class TDBReader;
class TDBTableStruct;

class TSourceSchemaOptions : public TKeyedModel<TSourceSchemaOptions> {
public:
    // factory is not owned. The schema starts as the one selected in the catalog, else its current.
    explicit TSourceSchemaOptions(TDBObjectFactory* factory);

    std::string SourceSchema;
    bool ShowViews = false;
    // The tables (and, with ShowViews, views) of the schema.
    TStringList ItemNames;
    TDBObjectFactory* ObjectFactory;

    // Loading reads the names again (kSourceSchemaKeys).
    void RefreshItemNames();
    static std::span<const TSessionKey<TSourceSchemaOptions>> SessionKeys();
    std::string ClassName() const override { return "TSourceSchemaOptions"; }
};

class TSourceTableOptions : public TKeyedModel<TSourceTableOptions> {
public:
    std::string SourceTable;
    // Copies of the schema options' values, kept up to date by the table source (not saved here).
    std::string SourceSchema;
    bool ShowViews = false;

    static std::span<const TSessionKey<TSourceTableOptions>> SessionKeys();
    std::string ClassName() const override { return "TSourceTableOptions"; }
};

// Its keys: TSourceOptions', then the schema options', then the table options' (kTableSourceKeys).
class TTableSourceOptions : public TKeyedModel<TTableSourceOptions, TSourceOptions> {
public:
    TTableSourceOptions();
    ~TTableSourceOptions() override;

    std::unique_ptr<TSourceSchemaOptions> SchemaOptions;
    std::unique_ptr<TSourceTableOptions> TableOptions;
    std::unique_ptr<TDBHelper> DBHelper;

    TDBReader* DBReader() const;
    TDBTableStruct* DBTableStruct() const;
    std::string GetSchema() const { return SchemaOptions->SourceSchema; }
    std::string GetTable() const { return TableOptions->SourceTable; }
    std::string GetDBType() const;
    // The select statement of the selected columns (every column when none is selected).
    std::string GenerateSql();

    void AfterConstruction() override;
    std::unique_ptr<TTableStruct> CreateTableStruct() override;
    TDataReader* DataReader() override { return GetOriginDataReader(); }
    std::unique_ptr<TDataReader> CreateDataReader() override;
    void ConfigDataReader() override;
    void ConfigDataReaderForPreview() override;
    void FillTableStruct() override;
    TStringList GetSelectedColumnNames() override;
    std::string GetItemName() override;
    std::string GetItemShortName() override;
    void SetItemName(const std::string& name) override;
    void SetItemProperty(const std::string&, const std::string&) override {}
    std::string GetItemProperty(const std::string&) override { return std::string(); }

    static std::span<const TSessionKey<TTableSourceOptions>> SessionKeys();
    std::string GetDescription() override;
    std::string ClassName() const override { return "TTableSourceOptions"; }

private:
    void ConfigReader(const std::string& sql);
    TDBObjectFactory& SourceFactory() const;
};

}  // namespace quorlix
