// Date texts of a column without a date format, as the program reads them before a server that
// would read them by rules of its own (PostgreSQL's DateStyle, Firebird's separators): the text
// handed on, or the reason it is refused.
#include <gtest/gtest.h>

#include "db/dialect/UDateFormatParser.h"
#include "db/dialect/UUnformattedDate.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

struct TCase {
    const char* Text;
    // The text handed on; nullptr: refused, the message holding Refusal.
    const char* Out;
    const char* Refusal = "";
};

// clang-format off
const TCase kCases[] = {
    // ISO texts go on as they are, once their day and time of day exist.
    {"2024-05-06", "2024-05-06"},
    {"2024-05-06 07:08:09.456", "2024-05-06 07:08:09.456"},
    {"2024-05-06T07:08:09.5+02:00", "2024-05-06T07:08:09.5+02:00"},
    {"2024-05-06T07:08:09Z", "2024-05-06T07:08:09Z"},
    {"2024-05-06 24:00:00", "2024-05-06 24:00:00"},
    {"2024-02-30", nullptr, "names no date that exists"},
    {"2023-02-29 10:00:00", nullptr, "names no date that exists"},
    {"2024-02-29 25:00:00", nullptr, "names no time of day that exists"},
    {"2024-02-29 24:00:01", nullptr, "names no time of day that exists"},
    // Numbers: one order of day and month names the date, or both the same one.
    {"13/02/2024", "2024-02-13"},
    {"02/13/2024 10:11", "2024-02-13 10:11:00"},
    {"01.02.2024", nullptr, "only a date format can tell"},
    {"05/05/2024 10:11:12 PM", "2024-05-05 22:11:12"},
    {"05-05-2024 12:00 AM", "2024-05-05 00:00:00"},
    {"2024/05/06 07:08", "2024-05-06 07:08:00"},
    {"2024.5.6", "2024-05-06"},
    {"31.12.1999.", "1999-12-31"},
    {"13/02/2024 10:11:12.250 +0100", "2024-02-13 10:11:12.250+01:00"},
    {"13/02/2024T10:11:12Z", "2024-02-13 10:11:12+00:00"},
    {"01/02/2024", nullptr, "only a date format can tell"},
    {"01-02-2024 10:00", nullptr, "only a date format can tell"},
    {"01/02/24", nullptr, "a year of two digits"},
    {"31/12/99", nullptr, "a year of two digits"},
    {"31/02/2024", nullptr, "names no date that exists"},
    {"13/02/2024 13:00 PM", nullptr, "names no time of day that exists"},
    {"13/02/2024 10:61", nullptr, "names no time of day that exists"},
    // E-mail dates and other layouts with their offset.
    {"Tue, 07 May 2024 07:08:09 +0100", "2024-05-07 07:08:09+01:00"},
    {"7 May 2024 07:08 GMT", "2024-05-07 07:08:00+00:00"},
    {"Tue, 07 May 2024 07:08:09 -0330 (NST)", "2024-05-07 07:08:09-03:30"},
    {"Tue, 30 Feb 2024 07:08:09 +0100", nullptr, "names no date that exists"},
    {"06/May/2024:07:08:09 +0200", "2024-05-06 07:08:09+02:00"},
    {"06 May 2024 07:08:09 +02:00", "2024-05-06 07:08:09+02:00"},
    {"day 127 of 2024 +0100", nullptr, "a layout the program does not read"},
    // Zones by a word or a name.
    {"2024-05-06 07:08:09 PST", nullptr, "gives its time zone as \"PST\""},
    {"Tue May 07 07:08:09 CEST 2024", nullptr, "gives its time zone as \"CEST\""},
    {"06 May 2024 10:00 Europe/Berlin", nullptr, "gives its time zone as \"Europe/Berlin\""},
    {"13/02/2024 10:00 America/St_Johns", nullptr, "\"America/St_Johns\""},
    // The server's own reading, which no setting changes.
    {"06 May 2024", "06 May 2024"},
    {"May 6, 2024", "May 6, 2024"},
    {"infinity", "infinity"},
    {"20240506", "20240506"},
};
// clang-format on

TEST(UnformattedDate, ReadExactlyOrRefusedByName) {
    TDateFormatParser parser;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Text);
        try {
            const std::string out = ReadUnformattedDate(parser, c.Text, "d");
            if (c.Out)
                EXPECT_EQ(out, c.Out);
            else
                ADD_FAILURE() << "handed on as " << out;
        } catch (const EConvertError& e) {
            const std::string message = e.what();
            if (c.Out) {
                ADD_FAILURE() << "refused: " << message;
                continue;
            }
            EXPECT_NE(message.find("\"" + std::string(c.Text) + "\""), std::string::npos) << message;
            EXPECT_NE(message.find("(column d)"), std::string::npos) << message;
            EXPECT_NE(message.find(c.Refusal), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace quorlix
