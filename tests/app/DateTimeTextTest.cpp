#include <gtest/gtest.h>

#include <utime.h>

#include "QxTestEnv.h"
#include "app/UDateTimeText.h"

namespace quorlix {
namespace {

TEST(DateTimeText, FixedTexts) {
    const TDateTime t = EncodeDateTime(2024, 3, 1, 14, 5, 9, 750);
    EXPECT_EQ(DateToText(t), "2024-03-01");
    EXPECT_EQ(TimeToText(t), "14:05:09");
    EXPECT_EQ(DateTimeToText(t), "2024-03-01 14:05:09");
    EXPECT_EQ(DateTimeToFileStamp(t), "2024_03_01_14_05_09");
}

struct TElapsedCase {
    double Milliseconds;
    bool WithMilliseconds;
    const char* Expected;
};
void PrintTo(const TElapsedCase& c, std::ostream* os) { *os << c.Milliseconds; }

class FormatElapsedTimeCases : public ::testing::TestWithParam<TElapsedCase> {};

TEST_P(FormatElapsedTimeCases, Text) {
    EXPECT_EQ(FormatElapsedTime(GetParam().Milliseconds, GetParam().WithMilliseconds), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    All, FormatElapsedTimeCases,
    ::testing::Values(TElapsedCase{3723004, true, "01:02:03.004"}, TElapsedCase{3723004, false, "01:02:03"},
                      TElapsedCase{59600, false, "00:00:60"}, TElapsedCase{59600, true, "00:00:59.600"},
                      TElapsedCase{100 * 3600000.0, false, "100:00:00"},
                      TElapsedCase{0, true, "00:00:00.000"},
                      TElapsedCase{2500, false, "00:00:02"},  // halves go to the even number
                      TElapsedCase{3500, false, "00:00:04"}, TElapsedCase{1234.6, true, "00:00:01.235"}));

TEST(DateTimeText, EstimateRemainingTime) {
    EXPECT_EQ(EstimateRemainingTime(10000, 25, 100), 30000);
    EXPECT_EQ(EstimateRemainingTime(10000, 0, 100), 0);
    EXPECT_EQ(EstimateRemainingTime(10000, 25, 0), 0);
    EXPECT_EQ(EstimateRemainingTime(1000, 3, 10), 2334);  // 3333.33 rounded up, minus 1000
}

TEST(DateTimeText, ReplaceDatePlaceholders) {
    const TDateTime t = EncodeDateTime(2024, 3, 1, 4, 5, 9, 0);
    EXPECT_EQ(ReplaceDatePlaceholders("out_#yyyy##MM##dd#_#hh##mi##SS#.csv", t), "out_20240301_040509.csv");
    EXPECT_EQ(ReplaceDatePlaceholders("plain.csv", t), "plain.csv");
    EXPECT_EQ(ReplaceDatePlaceholders("#yyyy#-#yyyy#", t), "2024-2024");
    EXPECT_EQ(ReplaceDatePlaceholders("no#tag", t), "no#tag");
    // The form without a time reads the clock: only the shape can be checked.
    EXPECT_EQ(ReplaceDatePlaceholders("#yyyy#").size(), 4u);
}

TEST(DateTimeText, PaddingAndPatterns) {
    EXPECT_EQ(PadTwoDigits("5"), "05");
    EXPECT_EQ(PadTwoDigits("12"), "12");
    EXPECT_EQ(PadTwoDigits(""), "");
    EXPECT_EQ(ExpandTwoDigitYear("24"), "2024");
    EXPECT_EQ(ExpandTwoDigitYear("2024"), "2024");
    EXPECT_EQ(PadIsoDate("2024-1-5", "yyyy-mm-dd"), "2024-01-05");
    EXPECT_EQ(PadIsoDate("2024-1-5", "yyyy/mm/dd"), "2024-1-5");
    EXPECT_EQ(PadIsoDate("2024-10-15", "yyyy-mm-dd"), "2024-10-15");

    EXPECT_EQ(ConvertOracleDateFormat("yyyy-mm-ddThh24:mi:ss.ff3"), "yyyy-mm-dd\"T\"hh:nn:ss.zz3");
    EXPECT_EQ(ConvertOracleDateFormat("hh24:mi mi"), "hh:nn mi");
    EXPECT_EQ(ConvertOracleDateFormat("dd-mon-yyyy hh:mi AM"), "dd-mmm-yyyy hh:nn am/pm");
    EXPECT_EQ(ConvertOracleDateFormat("yyyy-mm-ddThh24:mi:ssZ"), "yyyy-mm-dd\"T\"hh:nn:ss\"Z\"");

    EXPECT_EQ(GetDateTimeKind("hh:nn"), "Time");
    EXPECT_EQ(GetDateTimeKind("yyyy-mm-dd hh:nn:ss.zzz"), "Timestamp");
    EXPECT_EQ(GetDateTimeKind("yyyy-mm-dd hh:nn"), "DateTime");
    EXPECT_EQ(GetDateTimeKind("dd.mm.yy"), "Date");
    EXPECT_EQ(GetDateTimeKind("YYYY"), "");
}

TEST(DateTimeText, FileDateTimeText) {
    test::TTempDir dir;
    const std::string file = dir.File("stamp.txt");
    test::WriteWholeFile(file, "x");
    // 2024-03-01 14:05:09 local time.
    struct tm local {};
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 1;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    struct utimbuf times {};
    times.actime = times.modtime = mktime(&local);
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    EXPECT_EQ(GetFileDateTimeText(file), "2024-03-01 14:05:09");
    // A missing file gives the current time in the same form.
    EXPECT_EQ(GetFileDateTimeText(dir.File("missing")).size(), 19u);
}

}  // namespace
}  // namespace quorlix
