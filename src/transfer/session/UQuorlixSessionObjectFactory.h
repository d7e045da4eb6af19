#pragma once
// The product's session object factory: the four session kinds (".uld" one collection to a table,
// ".ulq" a query to a table, ".uls" similar collections to one table, ".ula" collections to tables)
// and the option models of their MongoDB sources and table destinations by type name. The
// application creates one at start-up and publishes it in gSessionObjectFactory.
//
// The wizard pages of the kinds are window code and are made by the wizard factory.
#include <memory>
#include <string>

#include "transfer/session/UConvertSessionObjectFactory.h"

namespace quorlix {

class TQuorlixSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    // Registers the kinds.
    TQuorlixSessionObjectFactory();

    void InitConvertTypeExts() override;
    void InitSessionFileSettings() override;
    // "MongoCollection" or "MongoQuery".
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) override;
    // Item type "MongoCollection".
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(
        const TConvertTypeOptions& convertTypeOptions) override;
    // "Table".
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string& destType) override;
    // "Table".
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& destType) override;
    // "MongoCollectionSet".
    std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
        const std::string& sourceType) override;
    // "TableSet".
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
        const std::string& destType) override;
};

// Set at start-up by the application object; not owned here.
extern TQuorlixSessionObjectFactory* gSessionObjectFactory;

}  // namespace quorlix
