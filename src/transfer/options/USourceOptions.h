#pragma once
// TSourceOptions: the source side of one conversion item. It owns the item's reader, remembers which
// of the reader's columns are selected, keeps the column names and up to 10 sample rows the reader
// showed last, and fills the table structure that the destination and the table creator read.
// Concrete sources (MongoDB collection, MongoDB query, ...) supply the reader and the item name.
//
// The column selection: Columns holds one decimal text per selected column, its 0-based index in
// MetaColumnNames, in output order (-1: a selected name the current reader does not have);
// SelectedColumnNames holds the names, parallel to Columns. Session keys, before any subclass key:
// the table kSourceKeys ("Columns" holds 1-based positions).
//
// Create concrete sources with NewModel: AfterConstruction makes the column adapters, the table
// structure and the reader (the last two through the virtual creators).
#include <cstdint>
#include <memory>
#include <string>

#include "app/USampleValueUtil.h"
#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/UDataReader.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

class TTableStruct;
class TPartColumnDataReaderAdapter;
class TNTo1SourceColumnsAdapter;

class TSourceOptions : public TKeyedModel<TSourceOptions> {
public:
    TSourceOptions();
    ~TSourceOptions() override;

    // "SetType1To1", "SetTypeNTo1" or "SetTypeNToN".
    std::string SetType = "SetType1To1";
    // Bare name of the current item; subclasses keep it equal to TableName.
    std::string ItemName;
    // The name under which the item is described to the table structure.
    std::string TableName;
    // Keep the column selection from item to item of a several-to-several run.
    bool MapColumns = false;

    THashedStringList Columns;
    THashedStringList SelectedColumnNames;
    THashedStringList MetaColumnNames;
    TStringList DefaultColumnNames;  // "Column_1", "Column_2", ... one per meta column
    TSampleRows SampleRows;          // up to 10 rows of the last Refresh (values cut at 64 KiB)
    // When the latest look at the source's first rows that read them began (milliseconds of the
    // monotonic clock, as TConvertStatus::TickCount); 0 before the first.
    double LookStartTime = 0;

    TTableStruct* TableStruct() const { return OwnedTableStruct.get(); }
    TNTo1SourceColumnsAdapter* NTo1ColumnsAdapter() const { return OwnedNTo1Adapter.get(); }

    void AfterConstruction() override;

    // A plain TTableStruct; a subclass may make a subclass of it.
    virtual std::unique_ptr<TTableStruct> CreateTableStruct();
    // The reader to convert from: the reader itself when every meta column is selected in order,
    // else a column filter over it (replaced on every call).
    virtual TDataReader* DataReader();
    virtual std::unique_ptr<TDataReader> CreateDataReader() = 0;
    // Hands the item's settings (collection, query, ...) to the reader.
    virtual void ConfigDataReader() = 0;
    virtual void ConfigDataReaderForPreview() { ConfigDataReader(); }
    virtual void FillTableStruct();
    // The meta column names at the indexes of Columns, in order. An index the reader does not have
    // raises an Exception naming the selected column and the item.
    virtual TStringList GetSelectedColumnNames();
    virtual void CheckColumns();
    virtual void UpdateColumnsBySelectedNames();
    virtual bool HasColumnNames() { return true; }
    virtual void BeforePrepareConvert() {}
    virtual int IndexOfMetaColumn(const std::string& name) { return MetaColumnNames.IndexOf(name); }
    virtual TDataReader* GetOriginDataReader() { return OwnedReader.get(); }
    virtual void FillTableStructWithAllColumns() { FillTableStruct(); }
    // The column that tells the source's rows apart, which a table made for an upsert takes as
    // its primary key; empty when the source gives none.
    virtual std::string GetRowIdColumn() { return std::string(); }
    // The source's own name of the field a column holds (a nested field's dotted path, a name
    // kept apart from another one); the column's name where the source names it so.
    virtual std::string GetColumnFieldName(const std::string& column) { return column; }
    virtual std::string GetItemName() = 0;
    virtual std::string GetItemShortName() = 0;
    virtual void SetItemName(const std::string& name) = 0;
    virtual void SetItemProperty(const std::string& key, const std::string& value) = 0;
    virtual std::string GetItemProperty(const std::string& key) = 0;
    // The items of a several-to-one set go into one table, whose columns are those of all its
    // items: after ClearSetColumns, AddSetColumnsOfItem after the Refresh of each item adds the
    // fields of that item, and every later Refresh gives the fields the item lacks as columns too
    // (empty in its rows). A source that cannot do so keeps each item's own columns.
    virtual void ClearSetColumns() {}
    virtual void AddSetColumnsOfItem() {}
    // The columns of the last Refresh that the item itself gives.
    virtual TStringList OwnColumnNames() { return MetaColumnNames; }
    // The rows of the current item, as the source counts them without handing them out (for an
    // item that ended before it read them); -1 when the source cannot tell [-1].
    virtual int64_t CountItemRows() { return -1; }
    // For an item of a several-to-one set: "Fields not copied (...): a, b." for the columns the
    // item gives that the selection does not take; empty for other sets and when it takes them all.
    std::string GetUnselectedColumnsText();

    // Before each item is converted: refresh, default names, check and complete the selection,
    // fill the table structure and configure the reader.
    void PrepareConvert();
    void SelectAllColumns();
    void ClearColumns();
    void AddColumn(int index, const std::string& name);
    bool IsColumnSelected(int index) const;
    int IndexOfColumn(int index) const;
    int SelectedColumnCount() const { return static_cast<int>(Columns.Count()); }
    int OriginColumnCount() const { return static_cast<int>(MetaColumnNames.Count()); }
    std::unique_ptr<TStringList> GetFieldTypeNames();
    // The per-item steps of a several-to-one and a several-to-several run.
    void SelectNTo1Item(int index);
    void SelectNToNItem();

    // Re-reads the meta column names and the sample rows from the reader (ReadFirstRows(false)).
    void Refresh() override;
    static std::span<const TSessionKey<TSourceOptions>> SessionKeys();
    std::string ClassName() const override { return "TSourceOptions"; }
    // The inherited description, CR LF, "Source:" + GetItemName().
    std::string GetDescription() override;

protected:
    // The meta column names and up to 10 sample rows from the origin reader opened for its first
    // 10 rows: as many as its count tells, none when it is unknown (-1), unless whileRowsCome (then
    // up to 10 while it has rows).
    void ReadFirstRows(bool whileRowsCome);

private:
    std::unique_ptr<TNTo1SourceColumnsAdapter> OwnedNTo1Adapter;
    std::unique_ptr<TDataReader> OwnedReader;
    std::unique_ptr<TTableStruct> OwnedTableStruct;
    std::unique_ptr<TPartColumnDataReaderAdapter> PartColumnAdapter;
};

}  // namespace quorlix
