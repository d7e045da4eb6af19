/*
 * Checks TDateTime, a count of days from 1899-12-30 whose fraction is the time of day, with its
 * encoding, decoding, formatting, arithmetic and ISO text reading. Before day zero the whole part
 * counts back while the fraction still counts forward through that day, so -1.25 is 06:00 on
 * 1899-12-29, and the arithmetic tests need functions that cross that point to honour this.
 * Decoding rounds to the nearest millisecond and may carry into the next day. FormatDateTime
 * pattern letters may be upper or lower case, and mm means minutes directly after an hour part.
 */
#include "platform/rtl/UDateUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/USysUtils.h"

using namespace quorlix;

namespace {

struct TPatternCase {
    const char* Pattern;
    const char* Expected;
};
void PrintTo(const TPatternCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Pattern); }

// 2024-03-05 07:08:09.045, a Tuesday.
TDateTime SampleValue() { return EncodeDateTime(2024, 3, 5, 7, 8, 9, 45); }

class FormatDateTimePattern : public ::testing::TestWithParam<TPatternCase> {};

// Every case formats the same fixed value, so each pattern shows only how its letters are read.
TEST_P(FormatDateTimePattern, FormatsTheSample) {
    EXPECT_EQ(FormatDateTime(GetParam().Pattern, SampleValue()), GetParam().Expected);
}

// Single letters drop the leading zero (z gives 45, not 045), runs longer than zzz still give
// three digits, text in single or double quotes is copied as it stands, and a letter with no
// meaning, such as T, is copied too; am/pm and a/p keep the case they are written in.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDateTimePattern,
    ::testing::Values(
        TPatternCase{"yyyy-mm-dd hh.nn.ss.zzz", "2024-03-05 07.08.09.045"},
        TPatternCase{"yyyy-mm-dd hh:mm:ss:zzz", "2024-03-05 07:08:09:045"},  // mm after hh = minutes
        TPatternCase{"yyyy_mm_dd_hh_nn_ss", "2024_03_05_07_08_09"}, TPatternCase{"yyyymmdd", "20240305"},
        TPatternCase{"hh:nn:ss", "07:08:09"}, TPatternCase{"yyyy-mm-dd hh:nn:ss", "2024-03-05 07:08:09"},
        TPatternCase{"yy/m/d h:n:s.z", "24/3/5 7:8:9.45"},
        TPatternCase{"mmm mmmm ddd dddd", "Mar March Tue Tuesday"},
        TPatternCase{"YYYY-MM-DD HH:NN", "2024-03-05 07:08"},
        TPatternCase{"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-05T07:08:09"},
        TPatternCase{"'yyyy' \"mm\"", "yyyy mm"}, TPatternCase{"yyyy-mm-ddThh:nn", "2024-03-05T07:08"},
        TPatternCase{"hh:nn:ss.zzzzzzz", "07:08:09.045"}, TPatternCase{"h:nn am/pm", "7:08 am"},
        TPatternCase{"hh:nn AM/PM", "07:08 AM"}, TPatternCase{"h a/p", "7 a"}, TPatternCase{"", ""}));

// On the twelve-hour clock hour 0 shows as 12 AM and hour 12 as 12 P, while hour 13 becomes 1 pm.
TEST(FormatDateTime, TwelveHourClockAfterNoonAndAtMidnight) {
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeDateTime(2024, 1, 1, 13, 5, 0, 0)), "1:05 pm");
    EXPECT_EQ(FormatDateTime("hh AM/PM", EncodeDateTime(2024, 1, 1, 0, 0, 0, 0)), "12 AM");
    EXPECT_EQ(FormatDateTime("h A/P", EncodeDateTime(2024, 1, 1, 12, 0, 0, 0)), "12 P");
}

TEST(FormatDateTime, MonthAfterOtherPartsIsAMonth) {
    // "mm" is minutes only when it directly follows an hour part.
    EXPECT_EQ(FormatDateTime("nn mm", SampleValue()), "08 03");
    EXPECT_EQ(FormatDateTime("hh dd mm", SampleValue()), "07 05 03");
}

struct TDecodeCase {
    TDateTime Value;
    const char* Expected;  // "yyyy-mm-dd hh:nn:ss.zzz"
};
void PrintTo(const TDecodeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Expected); }

class DecodeValue : public ::testing::TestWithParam<TDecodeCase> {};

// The cases fix the convention: 0.0 is 1899-12-30, and 2.5 is two days on at noon, 1900-01-01
// 12:00.
TEST_P(DecodeValue, ByConvention) {
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", GetParam().Value), GetParam().Expected);
}

// -1.9999999999 is day -1 with a fraction of 0.9999999999, about 86399999.99 ms; rounding gives a
// full 86400000 ms, which carries into the next day, 1899-12-30 at midnight. The 86399999.6 case
// carries in the same way.
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeValue,
    ::testing::Values(
        TDecodeCase{0.0, "1899-12-30 00:00:00.000"}, TDecodeCase{1.0, "1899-12-31 00:00:00.000"},
        TDecodeCase{2.5, "1900-01-01 12:00:00.000"},
        // Before the epoch the day counts backwards and the fraction is the time of that day.
        TDecodeCase{-1.25, "1899-12-29 06:00:00.000"}, TDecodeCase{-1.0, "1899-12-29 00:00:00.000"},
        TDecodeCase{-36524.5, "1799-12-30 12:00:00.000"}, TDecodeCase{45356.5, "2024-03-05 12:00:00.000"},
        // Milliseconds are rounded to the nearest.
        TDecodeCase{45356.0 + 1.4 / 86400000.0, "2024-03-05 00:00:00.001"},
        TDecodeCase{45356.0 + 1.6 / 86400000.0, "2024-03-05 00:00:00.002"},
        TDecodeCase{45356.0 + 86399999.6 / 86400000.0, "2024-03-06 00:00:00.000"},
        TDecodeCase{-1.9999999999, "1899-12-30 00:00:00.000"}));

// The last day of every month in years that test the leap rules: 4, 2024, 1600 and 2000 are leap
// years and 100, 1900 and 2100 are not, so February ends on 28 or 29; 1 and 9999 are the lowest
// and highest years used.
TEST(DateTime, EncodeDecodeRoundTripsAcrossTheCalendar) {
    const int years[] = {1, 4, 100, 1600, 1899, 1900, 1970, 2000, 2024, 2100, 9999};
    for (int y : years) {
        for (int m = 1; m <= 12; ++m) {
            int d = DaysInMonth(y, m);
            TDateTime v = EncodeDateTime(y, m, d, 23, 59, 58, 999);
            TDateParts p = DecodeDateTime(v);
            EXPECT_EQ(p.Year, y);
            EXPECT_EQ(p.Month, m);
            EXPECT_EQ(p.Day, d);
            EXPECT_EQ(p.Hour, 23);
            EXPECT_EQ(p.Minute, 59);
            EXPECT_EQ(p.Second, 58);
            EXPECT_EQ(p.MilliSecond, 999);
        }
    }
    // Encoding mirrors the decoding convention: one day before the epoch is -1.0, and 06:00 on
    // that day is -1.25, not -0.75.
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // 25569 is the day number of 1970-01-01, which UnixToDateTime below uses as Unix time 0.
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
}

// The Try forms return false for a year, month, day or time part out of range, while the plain
// forms throw EConvertError.
TEST(DateTime, InvalidPartsRaiseOrFail) {
    TDateTime v;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, v));
    // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, v));
    // Hours run from 0 to 23 and milliseconds from 0 to 999, so 24 and 1000 are refused.
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, v));
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
}

TEST(DateTime, DayOfWeekDateOfTimeOf) {
    // DayOfWeek counts from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 31)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 29)), 6);
    EXPECT_EQ(DayOfWeek(SampleValue()), 3);  // Tuesday
    // DateOf keeps the whole day, -1.0, and TimeOf gives the forward time of day, 0.25, even for a
    // value below zero.
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    EXPECT_EQ(TimeOf(2.75), 0.75);
}

// a is -1 - 23/24, about -1.9583, and b is 1/24; subtracting the raw values would give 2 days, yet
// the real gap is two hours, so MilliSecondsBetween must undo the sign convention first.
TEST(DateTime, ArithmeticAcrossTheEpoch) {
    TDateTime a = EncodeDateTime(1899, 12, 29, 23, 0, 0, 0);
    TDateTime b = EncodeDateTime(1899, 12, 30, 1, 0, 0, 0);
    EXPECT_EQ(MilliSecondsBetween(a, b), 2 * 3600 * 1000);
    EXPECT_EQ(MilliSecondsBetween(b, a), -2 * 3600 * 1000);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", IncMilliSecond(a, 2 * 3600 * 1000)), "1899-12-30 01:00");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", IncDay(b, -2)), "1899-12-28 01:00");
    // Adding 955 ms to 09.045 gives 10.000: the millisecond overflow carries into the seconds.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", IncMilliSecond(SampleValue(), 955)),
              "2024-03-05 07:08:10.000");
}

TEST(DateTime, UnixTime) {
    EXPECT_EQ(UnixToDateTime(0), 25569.0);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixToDateTime(1709622489)), "2024-03-05 07:08:09");
    EXPECT_DOUBLE_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400.0);
    // -2209165200 s is 25569 days of 86400 s plus one more hour before 1970, so it lands one hour
    // before the epoch, at 23:00 on 1899-12-29.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", UnixToDateTime(-2209165200.0)), "1899-12-29 23:00");
}

TEST(DateTime, NowIsLocalAndCloseToUtc) {
    TDateTime local = Now(), utc = NowUTC();
    // Time zones lie within 14 hours of UTC.
    EXPECT_LT(std::fabs(local - utc), 14.5 / 24);
    // Date carries no time part, so cutting it to its day changes nothing.
    EXPECT_EQ(Date(), DateOf(Date()));
    EXPECT_GT(utc, EncodeDate(2020, 1, 1));
}

struct TIsoCase {
    const char* Text;
    bool Ok;
    const char* Expected;  // "yyyy-mm-dd hh:nn:ss.zzz" when Ok
};
void PrintTo(const TIsoCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class IsoText : public ::testing::TestWithParam<TIsoCase> {};

// Only a whole text in the exact form is read: two-digit month, day and hour fields, no leading
// space, and one to three fraction digits taken as a decimal fraction, so .5 is 500 ms.
TEST_P(IsoText, ReadsStrictly) {
    TDateTime v = 0;
    ASSERT_EQ(TryIsoStrToDateTime(GetParam().Text, v), GetParam().Ok) << GetParam().Text;
    if (GetParam().Ok) {
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v), GetParam().Expected);
    }
}

// A time alone lands on day zero, 1899-12-30, and a date that does not exist, such as 30 February,
// is refused like a malformed one.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsoText,
    ::testing::Values(TIsoCase{"2024-03-05", true, "2024-03-05 00:00:00.000"},
                      TIsoCase{"2024-03-05 07:08", true, "2024-03-05 07:08:00.000"},
                      TIsoCase{"2024-03-05T07:08:09", true, "2024-03-05 07:08:09.000"},
                      TIsoCase{"2024-03-05 07:08:09.045", true, "2024-03-05 07:08:09.045"},
                      TIsoCase{"2024-03-05 07:08:09.5", true, "2024-03-05 07:08:09.500"},
                      TIsoCase{"1899-12-29 06:00", true, "1899-12-29 06:00:00.000"},
                      TIsoCase{"07:08:09", true, "1899-12-30 07:08:09.000"},
                      TIsoCase{"2024-02-30", false, ""}, TIsoCase{"2024-3-5", false, ""},
                      TIsoCase{"2024-03-05 25:00", false, ""},
                      TIsoCase{"2024-03-05 07:08:09.1234", false, ""}, TIsoCase{"2024-03-05x", false, ""},
                      TIsoCase{" 2024-03-05", false, ""}, TIsoCase{"2024-03-05 07", false, ""},
                      TIsoCase{"", false, ""}, TIsoCase{"07:08:", false, ""}));

}  // namespace
