#pragma once
// The date format parser of a database type name, from the kind's row as the transfer's convert
// factory takes it.
#include <memory>
#include <optional>
#include <string>

#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UDialectKindTable.h"
#include "platform/dac/UDBKind.h"

namespace quorlix::test {

// English designators and month names, so that results do not depend on the machine's locale.
inline TDateLocaleTranslator EnglishLocale() {
    return TDateLocaleTranslator(
        {"AM", "PM"}, {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
}

inline std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& dbType) {
    const std::optional<TDBKind> kind = FindDBKind(dbType);
    const auto make = kind ? DialectKindRow(*kind).NewDateFormatParser : nullptr;
    std::unique_ptr<TDateFormatParser> p = make ? make() : std::make_unique<TDateFormatParser>();
    p->LocaleTranslator = EnglishLocale();
    return p;
}

}  // namespace quorlix::test
