#pragma once
// TDataTypeMap: the rules of a connection that give the result columns of one database type another
// field type (and size) than the one their provider reports; the data sets apply them when they
// build their fields.
//
// A database type is the provider's own code of a column's type (TColumnDesc::DBType: the OID on
// PostgreSQL, the codes of UOracleProvider.h on Oracle); 0 stands for none and matches no rule.
// Values stay as the provider read them, never cut to a rule's length: a rule changes what the
// field reports (its type and size), and a text field gives the value's text.
#include <cstddef>
#include <vector>

#include "platform/dac/UFieldTypes.h"

namespace quorlix {

struct TDataTypeRule {
    int DBType = 0;
    TFieldType FieldType = ftUnknown;
    int FieldLength = -1;  // the field's size; -1 keeps the column's own
};

class TDataTypeMap {
public:
    // A rule for a database type that already has one replaces it.
    void AddDBTypeRule(int dbType, TFieldType fieldType, int fieldLength = -1);
    // The rule of a database type; nullptr when it has none (always for 0).
    const TDataTypeRule* Find(int dbType) const;
    size_t Count() const { return Rules.size(); }
    const TDataTypeRule& operator[](size_t i) const { return Rules.at(i); }
    void Clear() { Rules.clear(); }

private:
    std::vector<TDataTypeRule> Rules;
};

}  // namespace quorlix
