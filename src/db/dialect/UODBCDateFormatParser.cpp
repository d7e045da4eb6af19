#include "db/dialect/UODBCDateFormatParser.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Spreadsheet serials become date texts of that form on their own (ExcelSerialToText).
void TODBCDateFormatParser::RegisterRewriteFormats() {
    for (const TDetectorFormat& row : DetectorFormats())
        if (!IsExcelFormat(row.Format)) AddRewriteFormat(row.Format);
}

void TODBCDateFormatParser::RewriteValue() { Rebuilt = RebuildValue(true, std::string::npos); }

// A time alone is rebuilt with a blank before it.
void TODBCDateFormatParser::CleanValue() {
    if (Rebuilt) CurrentValue = Trim(CurrentValue);
    Rebuilt = false;
}

}  // namespace quorlix
