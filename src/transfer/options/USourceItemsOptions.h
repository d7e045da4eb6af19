#pragma once
// TSourceItemsOptions: the names of the chosen source items (e.g. collections), in order.
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix {

class TSourceItemsOptions : public TKeyedModel<TSourceItemsOptions> {
public:
    // Names compare without letter case for look-up; order is the choice order.
    THashedStringList Items;

    // Items := a copy of the lines of list.
    void SetItems(const TStringList& list);

    // The names comma-delimited, a name holding a blank, a control character, a comma or a double
    // quote between double quotes (inner ones doubled); older keys are read until one gives names
    // (kSourceItemsKeys). A "TableMaps" entry whose flag is no Boolean raises EConvertError.
    static std::span<const TSessionKey<TSourceItemsOptions>> SessionKeys();
    // Same names in the same order, case-sensitive.
    std::string ClassName() const override { return "TSourceItemsOptions"; }
};

}  // namespace quorlix
