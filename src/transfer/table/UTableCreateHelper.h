#pragma once
// TTableCreateHelper: turns source columns and their data-set field types into column = target type
// lines for a new table of the target database, through the data-set field type map and the
// target dialect's adjustments. Used when a destination table is created from a source.
#include <string>

#include "db/dialect/UDataSetFieldTypeMap.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

class TTableCreator;

class TTableCreateHelper {
public:
    std::string TableName;
    std::string Schema;
    // column = target type.
    TStringList FieldTypes;
    // Column names without types.
    TStringList FieldNames;
    TDataSetFieldTypeMap TypeMap;

    // columns: one line per source column, name = field type name ("ftString"); without names the
    // columns are Field_1, Field_2, ... A name met twice keeps its last type. dbType: the target's
    // database type name. creator (not owned, may be null): the target's table creator, whose own
    // type of a field type (TTableCreator::GetSourceColumnType) comes before the type table's.
    void MapFieldTypes(const TStringList& columns, bool hasNames, const std::string& dbType,
                       TTableCreator* creator = nullptr);
    // The target dialect's changes to the mapped types.
    void AdjustFieldTypes(const std::string& dbType);
};

}  // namespace quorlix
