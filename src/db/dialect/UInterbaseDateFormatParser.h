#pragma once
// InterBase/Firebird: takes no format text and reads a dashed date with a two-digit first field as
// month-day ("06-05-2019" is June 5), a two-digit year first not at all, and neither AM/PM nor
// more than four fraction digits. So every value of a known layout is rebuilt from its parts as
// "yyyy-mm-dd hh:mi:ss.ffff" (a date alone as "yyyy-mm-dd", a time alone as "hh:mi:ss"), which the
// server reads unambiguously; values that do not split by their layout get the clean-up chain of
// the other literal targets.
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TInterbaseDateFormatParser : public TDateFormatParser {
public:
    void RegisterRewriteFormats() override;
    void RewriteValue() override;
    void CleanValue() override;
    std::string ConvertFormat(const std::string& detectorFormat) override;

private:
    bool Rebuilt = false;
};

}  // namespace quorlix
