/*
 * Maps field types to their "ft" names and back through one name table indexed by the enum value.
 */
#include "platform/dac/UFieldTypes.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {
// clang-format off
constexpr const char* kFieldTypeNames[kFieldTypeCount] = {
    "ftUnknown",   "ftString",      "ftSmallint",   "ftInteger",  "ftWord",     "ftBoolean",
    "ftFloat",     "ftCurrency",    "ftBCD",        "ftDate",     "ftTime",     "ftDateTime",
    "ftBytes",     "ftVarBytes",    "ftAutoInc",    "ftBlob",     "ftMemo",     "ftGraphic",
    "ftFmtMemo",   "ftParadoxOle",  "ftDBaseOle",   "ftTypedBinary", "ftCursor", "ftFixedChar",
    "ftWideString", "ftLargeint",   "ftADT",        "ftArray",    "ftReference", "ftDataSet",
    "ftOraBlob",   "ftOraClob",     "ftVariant",    "ftInterface", "ftIDispatch", "ftGuid",
    "ftTimeStamp", "ftFMTBcd",      "ftFixedWideChar", "ftWideMemo",
};
// clang-format on
}  // namespace

std::string FieldTypeToName(TFieldType t) {
    int i = static_cast<int>(t);
    // A value outside 0..kFieldTypeCount-1 gives "ftUnknown".
    return (i >= 0 && i < kFieldTypeCount) ? kFieldTypeNames[i] : "ftUnknown";
}

bool TryNameToFieldType(std::string_view name, TFieldType& out) {
    // The first name matching in any letter case wins; out is left unchanged when none matches.
    for (int i = 0; i < kFieldTypeCount; ++i)
        if (SameText(name, kFieldTypeNames[i])) {
            out = static_cast<TFieldType>(i);
            return true;
        }
    return false;
}

}  // namespace quorlix
