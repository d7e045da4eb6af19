#pragma once
// The MongoDB sources of a session, over their common base TMongoSourceOptions:
// TMongoCollectionSourceOptions reads a whole collection ("MongoCollection"),
// TMongoQuerySourceOptions the result of a user's command ("MongoQuery"). Each
// makes its reader (a TMongoReader through gMongoConvertObjectFactory) and its table structure (a
// TMongoTableStruct on gMongoObjectFactory) at construction; the base owns both.
//
// Session keys after the base's: the tables kCollectionKeys and kQueryKeys (the collection or the
// query, then the two reader flags below). ItemName and TableName are the collection: the
// collection itself, or the one the query names ("data" when it names none).
//
// The first documents (the look): a Refresh reads, through the reader, the documents the reader
// takes its columns from, and keeps their columns (names and types) and the sample rows; the
// structure is filled from the look of the reader's command and flags, so that a table made from
// it has a column for every column the reader gives. In a command-line run (no window) a look is
// read once per command, flags and connection: a later Refresh of the same gives what the first
// read (the run's own read is the reader's Open, apart); in the window every Refresh reads.
//
// Create them with NewModel (the reader and the structure are made in AfterConstruction).
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UFieldTypes.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix {

class TMongoReader;
class TMongoTableStruct;
class TUniConnection;

// The session keys of the two reader flags, as the MongoDB sources and the collections of a set
// keep them (after the source's own key). A file without UseComplexData reads it as set.
template <class M>
constexpr TSessionKey<M> kIncludeMongoIDKey{"IncludeMongoID", &M::IncludeMongoID, false};
template <class M>
constexpr TSessionKey<M> kUseComplexDataKey{"UseComplexData", &M::UseComplexData, true};

// What both MongoDB sources share: the two reader flags, the reader and the structure.
class TMongoSourceOptions : public TSourceOptions {
public:
    bool IncludeMongoID = false;
    bool UseComplexData = false;

    // The reader and the structure made at construction (owned by the base).
    TMongoReader* MongoReader() const { return Reader; }
    TMongoTableStruct* MongoTableStruct() const { return Struct; }

    std::unique_ptr<TTableStruct> CreateTableStruct() override;
    std::unique_ptr<TDataReader> CreateDataReader() override;
    // The meta column names and sample rows of the look (see above).
    void Refresh() override;
    // Every column selected, then FillTableStruct (a table made from the structure gets them all).
    void FillTableStructWithAllColumns() override;
    // "_id" when the reader keeps it (IncludeMongoID).
    std::string GetRowIdColumn() override { return IncludeMongoID ? "_id" : std::string(); }
    // The provider's field of the column ("address.city" for "city", "A" for "A_2"), by the look
    // or, without one, by the reader's latest open.
    std::string GetColumnFieldName(const std::string& column) override;
    void SetItemProperty(const std::string& key, const std::string& value) override {}
    std::string GetItemProperty(const std::string& key) override { return std::string(); }
    // The set's fields: those of every item refreshed since ClearSetColumns, which the reader gives
    // every item as columns (see TMongoReader::SetFields).
    void ClearSetColumns() override;
    void AddSetColumnsOfItem() override;
    TStringList OwnColumnNames() override;

protected:
    // The server's count of the documents a find command reads, on the reader's connection (a
    // count command, nothing else is sent); -1 for another command, or when the count fails.
    int64_t CountFindRows(const std::string& command);
    // The reader gets the source type, the command and our flags.
    void ConfigReader(const std::string& sourceType, const std::string& command);
    // The structure of the reader's columns for command with our flags: those of the look when it
    // is of that command, else read; its field names are the selected columns once the reader's
    // columns are known.
    void FillStructFrom(const std::string& command);

private:
    // What a look was read for.
    struct TLookKey {
        std::string Command;
        bool IncludeMongoID = false;
        bool UseComplexData = false;
        std::string SetFields;
        const TUniConnection* Connection = nullptr;  // not owned
        std::string Server;
        int Port = 0;
        std::string Database;
        bool operator==(const TLookKey&) const = default;
    };
    struct TLook {
        TLookKey Key;
        THashedStringList Columns;
        TStringList Fields;             // the provider's field of each column, parallel to Columns
        std::vector<TFieldType> Types;  // parallel to Columns
        TSampleRows Samples;
    };
    // The key of a look of command with the given flags on the reader's connection.
    TLookKey LookKey(const std::string& command, bool includeMongoID, bool useComplexData) const;

    TMongoReader* Reader = nullptr;       // not owned
    TMongoTableStruct* Struct = nullptr;  // not owned
    TStringList SetFields;
    std::vector<TFieldType> SetFieldTypes;  // parallel to SetFields
    std::unique_ptr<TLook> Look;            // of the latest Refresh that read; none after a failed one
};

class TMongoCollectionSourceOptions : public TKeyedModel<TMongoCollectionSourceOptions, TMongoSourceOptions> {
public:
    std::string SourceCollection;

    // SourceCollection, ItemName and TableName := name.
    void SetSourceCollection(const std::string& name);

    static std::span<const TSessionKey<TMongoCollectionSourceOptions>> SessionKeys();
    std::string ClassName() const override { return "TMongoCollectionSourceOptions"; }

    // The reader reads {"find": <collection>} with our flags.
    void ConfigDataReader() override;
    // The structure of the columns of {"find": <collection>} (FillStructFrom).
    void FillTableStruct() override;
    std::string GetItemName() override;
    std::string GetItemShortName() override;
    // Selects the collection and reconfigures the reader.
    void SetItemName(const std::string& name) override;
    // The collection's documents, as the server counts them.
    int64_t CountItemRows() override;
};

class TMongoQuerySourceOptions : public TKeyedModel<TMongoQuerySourceOptions, TMongoSourceOptions> {
public:
    std::string Query;

    // Query := text; ItemName and TableName := GetQueryCollectionName. A text that is no JSON
    // object raises the parser's exception.
    void SetQuery(const std::string& text);
    // The collection the query names; "data" when it names none (also for an empty query).
    std::string GetQueryCollectionName() const;

    static std::span<const TSessionKey<TMongoQuerySourceOptions>> SessionKeys();
    std::string ClassName() const override { return "TMongoQuerySourceOptions"; }

    void ConfigDataReader() override;
    // The structure from the first documents of the query's result (FillStructFrom); a query that
    // does not only read is refused unsent.
    void FillTableStruct() override;
    // The query when shorter than 85 characters, else its first 80 characters + " ...".
    std::string GetItemName() override;
    // The collection name.
    std::string GetItemShortName() override { return ItemName; }
    // A query source has no items to choose by name: ItemName and TableName := name.
    void SetItemName(const std::string& name) override;
    // The documents a find reads, as the server counts them; -1 for any other command.
    int64_t CountItemRows() override;
};

}  // namespace quorlix
