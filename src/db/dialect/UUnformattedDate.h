#pragma once
// Date texts of a column that no date format reads (DestFields gives it none), for a target whose
// server would read such a text by rules of its own: PostgreSQL's DateStyle takes "01/02/2024" for
// 2 January or 1 February, Firebird reads the same day by its separator, and a zone abbreviation
// means what the server's own table says. Such a text is never handed to the server to guess: the
// program reads it exactly or refuses it by name.
//
// - An ISO text ("2024-05-06", "2024-05-06 07:08:09.5", "...T07:08:09+02:00", "...Z") goes on as
//   it is, once its date and time of day are checked to exist.
// - Day, month and year as numbers ("13/02/2024", "01.02.2024 10:11", "2024/05/06 7:08 PM"): read
//   when one order of day and month alone names a date (or both name the same one), refused when
//   both do ("01/02/2024") or the year has two digits (its century would be a guess); written as
//   the ISO text of that date and time.
// - An e-mail date ("Tue, 07 May 2024 07:08:09 +0100", also with "GMT", "UT" or "Z") and any text
//   of a known layout with a numeric UTC offset after it ("06/May/2024:07:08:09 +0200"): read with
//   the offset, as the ISO text of that instant with its offset (which the date parser takes to UTC).
// - A time zone given by a word ("PST", "CEST") or a name ("Europe/Berlin"): refused, since servers
//   read those differently or not at all.
// - Anything else (a month name without an offset, "infinity", ...) goes on as it is: its reading
//   is the server's, by rules that do not change with its settings.
// A text that names no date or time of day that exists (31 February, 25:00) is refused.
#include <string>

#include "db/dialect/UDateFormatParser.h"

namespace quorlix {

// The text to hand on for value (trimmed, its line breaks blanks) of column; raises EConvertError
// naming the value and the column where the text is refused (see above). parser: the target's,
// for the layouts of texts with an offset.
std::string ReadUnformattedDate(TDateFormatParser& parser, const std::string& value,
                                const std::string& column);

// The parts of a date text (TDateFormatParser::SplitDateText) name a day and a time of day that
// exist: numbers, a month of 1 to 12 with its days, hours to 23 (24:00:00 the end of a day),
// minutes and seconds to 59. A part the text does not give counts as 1900-01-01 00:00:00 does.
bool DateTextPartsExist(const TDateTextParts& parts);

}  // namespace quorlix
