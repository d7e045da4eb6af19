#pragma once
// SQLite: stores date texts as they come, so every value of a known layout (except spreadsheet
// serials, which become texts on their own, and "yyyymm") is rebuilt as
// "yyyy-mm-dd hh:mi:ss.fff" from the parts it has; the format text is the detector format itself.
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TSqliteDateFormatParser : public TDateFormatParser {
public:
    void RegisterRewriteFormats() override;
    void RewriteValue() override;
    void CleanValue() override;
};

}  // namespace quorlix
