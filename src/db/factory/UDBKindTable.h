#pragma once
// What the database layer makes for each database kind: the logon option and the dictionary. One
// row per kind (see UDBKind.h); the MongoDB source has neither here (its logon option and
// dictionary come from the MongoDB object factory).
#include <memory>

#include "platform/dac/UDBKind.h"

namespace quorlix {

class TDBDictionary;
class TDBLogonOption;

struct TDBKindRow {
    TDBKind Kind;
    std::unique_ptr<TDBLogonOption> (*NewLogonOption)();  // nullptr: none
    std::unique_ptr<TDBDictionary> (*NewDictionary)();    // nullptr: none
};

const TDBKindRow& DBKindRow(TDBKind kind);

}  // namespace quorlix
