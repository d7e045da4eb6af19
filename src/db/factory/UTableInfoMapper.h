#pragma once
// TTableInfoMapper: the description of a table to create in a target database, made from an existing
// table of the source database (TDBGlobalStore::SourceDBObjectFactory): column types translated by
// the column type maps, default values cleaned and rewritten for the target's habits, and the keys
// and indexes the target cannot carry on large columns removed. What each kind does as the source or
// the target is its row of the kind table kInfoRules in UTableInfoMapper.cpp, chosen by the exact
// type name. Every step is logged at debug level.
//
// Map's steps are public so that each can be run on a description of its own (they work in place).
#include <memory>
#include <string>

#include "db/factory/UDBFieldTypeMap.h"

namespace quorlix {

class TTableInfo;

class TTableInfoMapper {
public:
    std::string SourceDBType;
    std::string DestDBType;
    TDBFieldTypeMap TypeMap;

    // A new description (owned by the caller) of sourceSchema.sourceTable rewritten for destType and
    // named destSchema.destTable. Raises an Exception when no source database is connected; the
    // source catalog's errors pass through unchanged.
    std::unique_ptr<TTableInfo> Map(const std::string& sourceType, const std::string& sourceSchema,
                                    const std::string& sourceTable, const std::string& destType,
                                    const std::string& destSchema, const std::string& destTable);
    // The same from a description already read (Map's step 6 on a copy of info).
    std::unique_ptr<TTableInfo> MapTableInfo(const TTableInfo& info, const std::string& sourceType,
                                             const std::string& destType, const std::string& destSchema,
                                             const std::string& destTable);

    void ConvertFieldTypes(TTableInfo& info);
    // A default as the source catalog returns it, without enclosing parentheses, casts and quotes.
    // Function calls ("getdate()", "current_timestamp()") stay whole.
    static std::string SimplifyDefaultValue(const std::string& value);
    void ConvertDefaultValuesBySourceDBType(TTableInfo& info);
    void FixTypesForTarget(TTableInfo& info);
    void ConvertDefaultValuesByDestDBType(TTableInfo& info);
    void FixLobColumns(TTableInfo& info);
};

}  // namespace quorlix
