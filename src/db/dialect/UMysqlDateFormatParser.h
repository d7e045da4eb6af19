#pragma once
// MySQL/MariaDB: formats in str_to_date's "%" tokens. Values with zones, seven fraction digits or an
// AM/PM designator before the time are rearranged first; the expression is a format text for the
// dialect's str_to_date.
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TMysqlDateFormatParser : public TDateFormatParser {
public:
    void RegisterRewriteFormats() override;
    void RewriteValue() override;
    void CleanValue() override;
    std::string ConvertFormat(const std::string& detectorFormat) override;
    std::string GetDBFormatExpression(const std::string& format, TFieldType fieldType) override;
    // "%Y-%m-%d" into DATE, DATETIME and TIMESTAMP columns and "%Y-%m-%d %H:%i:%s" into DATETIME
    // and TIMESTAMP columns: the server reads a valid canonical text as str_to_date does.
    TCanonicalDateText CanonicalDateText(const std::string& dbFormat, TFieldType fieldType) override;
};

}  // namespace quorlix
