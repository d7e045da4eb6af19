/*
 * Keeps at most one type rule per database type in a vector searched linearly, with 0 matching no
 * rule.
 */
#include "platform/dac/UDataTypeMap.h"

namespace quorlix {

void TDataTypeMap::AddDBTypeRule(int dbType, TFieldType fieldType, int fieldLength) {
    for (TDataTypeRule& rule : Rules)
        if (rule.DBType == dbType) {
            rule = {dbType, fieldType, fieldLength};
            return;
        }
    Rules.push_back({dbType, fieldType, fieldLength});
}

const TDataTypeRule* TDataTypeMap::Find(int dbType) const {
    // Even a rule added for 0 is never found.
    if (dbType == 0) return nullptr;
    for (const TDataTypeRule& rule : Rules)
        if (rule.DBType == dbType) return &rule;
    return nullptr;
}

}  // namespace quorlix
