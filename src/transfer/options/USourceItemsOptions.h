#pragma once
// TSourceItemsOptions: the names of the chosen source items (e.g. collections), in order.
#include <string>

#include "platform/rtl/UStringList.h"
#include "transfer/base/UDataConvertModel.h"

namespace quorlix {

class TSourceItemsOptions : public TDataConvertModel {
public:
    // Names compare without letter case for look-up; order is the choice order.
    THashedStringList Items;

    // Items := a copy of the lines of list.
    void SetItems(const TStringList& list);

    // The names comma-delimited, a name holding a blank, a control character, a comma or a double
    // quote between double quotes (inner ones doubled); older keys are read until one gives names
    // (kSourceItemsKeys). A "TableMaps" entry whose flag is no Boolean raises EConvertError.
    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    // Same names in the same order, case-sensitive.
    bool SameAs(const TDataConvertModel& other) const override;
    std::string ClassName() const override { return "TSourceItemsOptions"; }
};

}  // namespace quorlix
