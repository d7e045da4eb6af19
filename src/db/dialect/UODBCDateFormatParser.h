#pragma once
// ODBC: the server behind a data source is not known, and a driver hands a date text to it as it
// is, to be read by that server's own rules (PostgreSQL's DateStyle would take "06/03/2005" as
// June 3, MariaDB refuses it). So every value of a known layout is rebuilt from its parts as
// "yyyy-mm-dd hh:mi:ss.fff" (a date alone as "yyyy-mm-dd", a time alone as "hh:mi:ss", every
// fraction digit kept), the form every server reads alike and the form MongoDB dates take; a
// value that does not split by its layout, and a value of a column without a format, stay as
// they are. The format names are the detector's own, as for the base parser.
#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

class TODBCDateFormatParser : public TDateFormatParser {
public:
    void RegisterRewriteFormats() override;
    void RewriteValue() override;
    void CleanValue() override;

private:
    bool Rebuilt = false;
};

}  // namespace quorlix
