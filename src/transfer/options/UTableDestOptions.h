#pragma once
// TTableDestOptions: the destination of every transfer of this product: one table of the target
// database, or an SQL script file that receives the statements instead of the table ("SQL File").
// It owns the table's settings (schema; table, load type, key, save target, SQL file and encoding),
// the table's structure as the target catalog describes it, both writers and the adapter that maps
// the columns of the items of a several-to-one run. Keys (kTableDestKeys): the schema options', the
// table options', then the per-column settings under "DestFields".
//
// The target is TDBGlobalStore::DestDBObjectFactory (the proxy of the type chosen at logon); the
// database writer is made by gDBConvertObjectFactory for the target connection. Create with
// NewModel.
//
// "DestFields": one entry per destination field, joined by "|"; an entry is name;declared
// type;date format;NULL text. Older files may use ",", "#" or "*" inside the entries, and an entry
// of three parts is name;declared type;NULL text. A value whose names hold ";", "|" or control
// characters is written in the escaped form of UNestedNameListText.h, which older versions never
// wrote; values of ordinary names keep the plain form byte for byte.
#include <memory>
#include <string>

#include "transfer/base/USessionKeys.h"
#include "transfer/options/UDestOptions.h"

namespace quorlix {

class TDBHelper;
class TDBTableStruct;
class TDBWriter;
class TDestSchemaOptions;
class TDestTableOptions;
class TNTo1DestColumnsAdapter;
class TSqlWriter;

class TTableDestOptions : public TKeyedModel<TTableDestOptions, TDestOptions> {
public:
    TTableDestOptions();
    ~TTableDestOptions() override;

    TDestSchemaOptions& DestSchemaOptions() const { return *OwnedSchemaOptions; }
    TDestTableOptions& DestTableOptions() const { return *OwnedTableOptions; }
    TDBTableStruct& TableStruct() const { return *OwnedTableStruct; }
    TNTo1DestColumnsAdapter& ColumnsAdapter() const { return *OwnedColumnsAdapter; }
    // The database writer (nullptr while none could be made for the target connection) and the
    // SQL script writer.
    TDBWriter* DBWriter() const { return OwnedDBWriter.get(); }
    TSqlWriter& SqlWriter() const { return *OwnedSqlWriter; }
    // The writer ConfigDataWriter chose for the current item; nullptr before the first choice.
    TDataWriter* DataWriter() const override { return ChosenWriter; }

    void AfterConstruction() override;

    std::string GetSchema() const;
    // The schema options' schema and the table options' copy.
    void SetSchema(const std::string& schema);
    std::string GetTable() const;
    void SetTable(const std::string& table);
    std::string GetLoadType() const;
    void SetLoadType(const std::string& loadType);
    std::string GetUpdateKey() const;
    void SetUpdateKey(const std::string& key);
    std::string GetSaveTo() const;
    std::string GetSaveToSqlFile() const;
    std::string GetSqlToSqlEncoding() const;
    // GetSaveTo is exactly "SQL File".
    bool IsSaveToSqlFile() const;
    // column = declared type, as the target catalog gives them.
    const TStringList& GetDeclaredTypes() const;
    // The key of the table as an UpdateKey: its whole primary key (the columns joined by ","),
    // else its first auto-increment column, else empty (TDBDictionary::GetKeyFieldNames).
    std::string GetTableKey();

    static std::span<const TSessionKey<TTableDestOptions>> SessionKeys();
    // Re-reads the table's structure from the target (nothing for an empty table name).
    void Refresh() override;
    std::string GetDescription() override;
    std::string ClassName() const override { return "TTableDestOptions"; }

    // Every column of the table's structure.
    TStringList& GetSourceFieldNames() override;
    // Makes both writers; the base keeps no writer of its own.
    std::unique_ptr<TDataWriter> CreateDataWriter() override;
    void FreeDataWriter() override;
    // The SQL script writer for "SQL File" with a file name, else the database writer, after
    // CheckTargetTable when rows are to be written. "SQL File" without a file name raises: the
    // rows never go to the live table instead.
    void ConfigDataWriter() override;
    void AdjustForNTo1(const TStringList& columnNames) override;
    void MapAllForNTo1(const TStringList& columnNames) override { AdjustForNTo1(columnNames); }
    // False for the load type "Struct Only".
    bool NeedConvertData() override;
    // The SQL file name when saving to a file, else "DB: <connection>, Table: [schema.]table".
    std::string GetItemName() override;
    std::string GetItemShortName() override;
    void InitDestItemInfos() override;

    // The "DestFields" value of the current field lists.
    std::string GetDestFieldsText() const;
    // Replaces the field lists by those of a "DestFields" value (nothing for an empty one). An entry
    // of fewer than three parts raises ESessionSettingError about key (FieldsKey when empty),
    // naming sessionFile when given.
    void SetDestFieldsText(const std::string& text, const std::string& key = std::string(),
                           const std::string& sessionFile = std::string());

    // Raises ESessionSettingError when rows could not go to the table as the settings say: the
    // table is missing, a destination column is not one of its columns, or a keyed load type has
    // no key among the destination columns. Run before anything is written or cleared.
    void CheckTargetTable();

private:
    // A database writer for the target connection; raises with the factory's reason.
    void EnsureDBWriter();

    std::unique_ptr<TDestSchemaOptions> OwnedSchemaOptions;
    std::unique_ptr<TDestTableOptions> OwnedTableOptions;
    std::unique_ptr<TDBTableStruct> OwnedTableStruct;
    std::unique_ptr<TDBWriter> OwnedDBWriter;
    std::unique_ptr<TSqlWriter> OwnedSqlWriter;
    std::unique_ptr<TNTo1DestColumnsAdapter> OwnedColumnsAdapter;
    TDataWriter* ChosenWriter = nullptr;  // one of the two writers
    std::string WriterError;              // why no database writer could be made
};

// The current schema of the destination connection; empty when there is none or it cannot be read.
std::string GetDestCurrentSchema();

// The column of columns (a table's, as its catalog spells them) that a destination field name
// stands for: the name itself, else the name as the target folds it (dialect's GetServerName),
// else the first column equal to it but for letter case. Without such a column: the folded name.
std::string TableColumnName(const TStringList& columns, const std::string& name, const TDBHelper* dialect);

}  // namespace quorlix
