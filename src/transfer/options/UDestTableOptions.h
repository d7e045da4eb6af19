#pragma once
// The plain settings of a table destination: the target schema (TDestSchemaOptions), the target
// table with its load type, key and where the rows go (TDestTableOptions), and the one load type of
// every table of a several-to-several destination (TDestBatchDBOptions). Owned and saved by the
// table destination and the schema container options into their section.
#include <string>

#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

class TDestSchemaOptions : public TKeyedModel<TDestSchemaOptions> {
public:
    // currentSchema: the current schema of the target connection, which a new object holds.
    explicit TDestSchemaOptions(std::string currentSchema = "") : DestSchema(std::move(currentSchema)) {}

    std::string DestSchema;

    // The keys of the three: the tables beside them in the .cpp.
    static std::span<const TSessionKey<TDestSchemaOptions>> SessionKeys();
    std::string ClassName() const override { return "TDestSchemaOptions"; }
};

class TDestTableOptions : public TKeyedModel<TDestTableOptions> {
public:
    // The load type of a destination nobody chose one for (a session made in code): the table is
    // emptied first, as the destination's structure and the writers take it too.
    static constexpr const char* kNewLoadType = "Replace";

    std::string DestSchema;  // a copy of the owner's schema; neither saved nor compared here
    std::string DestTable;
    // "Append", "Replace", "Update", "Upsert", "Delete" or "Struct Only" (kNewLoadType in a new
    // object; a file without the key loads "Append").
    std::string LoadType = kNewLoadType;
    std::string UpdateKey;  // the key column of "Update", "Upsert" and "Delete"
    std::string SaveTo;     // "Database Table" or "SQL File"
    std::string SaveToSqlFile;
    std::string SqlToSqlEncoding;

    // "LoadType" holds the code 0 to 3 of "Append", "Replace", "Update", "Upsert", and the word itself
    // for every other load type, so that each type reloads as chosen (older readers take a word as
    // code 0, "Append"). "UpdateKey" is written and compared for the load types that match rows by
    // it (and always read).
    static std::span<const TSessionKey<TDestTableOptions>> SessionKeys();
    std::string ClassName() const override { return "TDestTableOptions"; }
};

class TDestBatchDBOptions : public TKeyedModel<TDestBatchDBOptions> {
public:
    std::string LoadType;

    // "LoadType" as text. The destination of a set of tables takes "Replace", "Append", "Upsert"
    // and "Struct Only": a file naming "Update" or "Delete" raises ESessionSettingError.
    static std::span<const TSessionKey<TDestBatchDBOptions>> SessionKeys();
    std::string ClassName() const override { return "TDestBatchDBOptions"; }
};

}  // namespace quorlix
