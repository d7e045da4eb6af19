#pragma once
// The field types of the database-access layer: what a provider reports for a column of a result or
// of a table, and what the type maps, table creators and writers translate into column types.
// The order is fixed (it is the order of the names in FieldTypeNames).
#include <string>
#include <string_view>

namespace quorlix {

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
};

constexpr int kFieldTypeCount = ftWideMemo + 1;

// "ftString" for ftString, and so on; "ftUnknown" for a value out of range.
std::string FieldTypeToName(TFieldType t);
// The type of a name written by FieldTypeToName (any letter case); false when unknown.
bool TryNameToFieldType(std::string_view name, TFieldType& out);

}  // namespace quorlix
