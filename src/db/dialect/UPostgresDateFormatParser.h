#pragma once
// PostgreSQL: formats in to_timestamp's upper-case tokens (fractions as MS or US, literal T in double
// quotes); values keep their layout, cleaned of zones. Fractions beyond microseconds are cut to six
// digits, since to_timestamp refuses more.
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TPostgresDateFormatParser : public TDateFormatParser {
public:
    void CleanValue() override;
    std::string ConvertFormat(const std::string& detectorFormat) override;
    std::string GetDBFormatExpression(const std::string& format, TFieldType fieldType) override;
};

}  // namespace quorlix
