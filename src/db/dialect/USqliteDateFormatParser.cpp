#include "db/dialect/USqliteDateFormatParser.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TSqliteDateFormatParser::RegisterRewriteFormats() {
    for (const TDetectorFormat& row : DetectorFormats())
        if (!IsExcelFormat(row.Format) && std::string(row.Format) != "yyyymm") AddRewriteFormat(row.Format);
}

// Fractions keep their digits (right-padded to milliseconds), so no precision is lost.
void TSqliteDateFormatParser::RewriteValue() { RebuildValue(false, std::string::npos); }

void TSqliteDateFormatParser::CleanValue() { CurrentValue = Trim(CurrentValue); }

}  // namespace quorlix
