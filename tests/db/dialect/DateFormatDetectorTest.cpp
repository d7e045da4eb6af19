/*
 * Checks that TDateFormatDetector names the format of a sample date or time text. kRows holds one
 * sample per row of the detector's format table, in that table's order, and kEdges covers
 * tie-breaks and how input is cleaned first; one parameterised test runs both lists. A last test
 * ties kRows to DetectorFormats() row by row and checks the detector's own Formats list, so adding
 * a table row means adding its sample at the same place in kRows.
 */
#include <gtest/gtest.h>

#include <set>

#include "db/dialect/UDateFormatDetector.h"

namespace quorlix {
namespace {

// A sample value and the format name Detect is expected to return for it; "Cannot Detect" is the
// name expected when no row fits.
struct TDetectCase {
    const char* Value;
    const char* Format;
};
// gtest calls this to label a failing case, so the value is printed quoted and escaped, and blank
// or empty samples stay visible.
void PrintTo(const TDetectCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Value); }

// One value for every row of the table, in table order, plus the tie-breaks of the order.
const TDetectCase kRows[] = {
    {"ISODate(\"2019-05-06T07:08:09.123Z\")", "ISODate"},
    {"05/06/2019", "mm/dd/yyyy"},
    {"2019.05.06", "yyyy.mm.dd"},
    {"13/05/2019", "dd/mm/yyyy"},
    {"06.05.2019", "dd.mm.yyyy"},
    {"06-05-2019", "dd-mm-yyyy"},
    {"06 May 2019", "dd mon yyyy"},
    {"06-May-2019", "dd-mon-yyyy"},
    {"May 06, 2019", "mon dd, yyyy"},
    {"12-31-2019", "mm-dd-yyyy"},
    {"2019/05/06", "yyyy/mm/dd"},
    {"20190506", "yyyymmdd"},
    {"05/06/19", "mm/dd/yy"},
    {"19.05.06", "yy.mm.dd"},
    {"13/05/19", "dd/mm/yy"},
    {"31.05.45", "dd.mm.yy"},
    {"31-05-45", "dd-mm-yy"},
    {"06 May 19", "dd mon yy"},
    {"May 06, 19", "mon dd, yy"},
    {"12-31-45", "mm-dd-yy"},
    {"45/05/06", "yy/mm/dd"},
    {"190506", "yymmdd"},
    {"2019-05-06", "yyyy-mm-dd"},
    {"06-May-19", "dd-mon-yy"},
    {"Mon, 06 May 2019", "dy, dd mon yyyy"},
    {"06.05.2019.", "dd.mm.yyyy."},
    {"2019:05:06", "yyyy:mm:dd"},
    {"201905", "yyyymm"},
    {"2019-05", "yyyy-mm"},
    {"07:08:09", "hh24:mi:ss"},
    {"07:08:09123", "hh24:mi:ssfff"},
    {"201905060708", "yyyymmddhh24mi"},
    {"20190506070809", "yyyymmddhh24miss"},
    {"2019-05-06 07:08:09", "yyyy-mm-dd hh24:mi:ss"},
    {"2019-05-06 07:08", "yyyy-mm-dd hh24:mi"},
    {"20190506 07:08:09", "yyyymmdd hh24:mi:ss"},
    {"2019 05 06 07:08:09", "yyyy mm dd hh24:mi:ss"},
    {"06/05/2019 07:08:09", "dd/mm/yyyy hh24:mi:ss"},
    {"05.06.2019 07.08.09", "mm.dd.yyyy hh24.mi.ss"},
    {"2019/05/06 07:08", "yyyy/mm/dd hh24:mi"},
    {"06/05/2019 07:08", "dd/mm/yyyy hh24:mi"},
    {"2019-05-06T07:08:09", "yyyy-mm-ddThh24:mi:ss"},
    {"06.05.2019. 07:08:09", "dd.mm.yyyy. hh24:mi:ss"},
    {"06.05.2019 07:08:09", "dd.mm.yyyy hh24:mi:ss"},
    {"2019/05/06 07:08:09", "yyyy/mm/dd hh24:mi:ss"},
    {"05/06/19 07:08:09", "mm/dd/yy hh24:mi:ss"},
    {"19-05-06 07:08", "dd-mm-yy hh24:mi"},
    {"06/05/2019 07.08", "dd/mm/yyyy hh24.mi"},
    {"2019_05_06_07:08:09", "yyyy_mm_dd_hh24:mi:ss"},
    {"2019_05_06 07:08:09", "yyyy_mm_dd hh24:mi:ss"},
    {"2019_05_06 07_08_09", "yyyy_mm_dd hh24_mi_ss"},
    {"2019:05:06 07:08:09", "yyyy:mm:dd hh24:mi:ss"},
    {"2019-05-06 07:08:09.1", "yyyy-mm-dd hh24:mi:ss.f"},
    {"2019-05-06 07:08:09.12", "yyyy-mm-dd hh24:mi:ss.ff"},
    {"06 May 2019 07:08:09:123", "dd mon yyyy hh24:mi:ss:fff"},
    {"07:08:09:123", "hh24:mi:ss:fff"},
    {"2019-05-06 07:08:09.123", "yyyy-mm-dd hh24:mi:ss.fff"},
    {"2019-05-06T07:08:09.123", "yyyy-mm-ddThh24:mi:ss.fff"},
    {"2019.05.06 07:08:09.123", "yyyy.mm.dd hh24:mi:ss.fff"},
    {"20190506 07:08:09.123", "yyyymmdd hh24:mi:ss.fff"},
    {"2019-05-06T07:08:09.123456", "yyyy-mm-ddThh24:mi:ss.ffffff"},
    {"2019-05-06-07.08.09.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {"2019-05-06 07:08:09.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"2019-05-06 07:08:09.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
    {"2019-05-06 07:08:09.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {"05/06/19 07:08:09 PM", "mm/dd/yy hh:mi:ss AM"},
    {"07:08:09 PM", "hh24:mi:ss AM"},
    {"May 06 2019 07:08PM", "mon dd yyyy hh:miAM"},
    {"May 06 2019 07:08:09:123PM", "mon dd yyyy hh:mi:ss:fffAM"},
    {"06-May-19 07.08.09.123456 PM", "dd-mon-yy hh.mi.ss.ffffff AM"},
    {"2019/05/06 PM 07:08:09", "yyyy/mm/dd AM hh:mi:ss"},
    {"2019-05-06 PM 07:08:09", "yyyy-mm-dd AM hh:mi:ss"},
    {"05/06/2019 07:08:09 PM", "mm/dd/yyyy hh:mi:ss AM"},
    {"13/05/2019 07:08:09 PM", "dd/mm/yyyy hh:mi:ss AM"},
    {"05/06/19 07:08 PM", "mm/dd/yy hh:mi AM"},
    {"2019-05-06Z", "yyyy-mm-ddZ"},
    {"2019-05-06 07:08:09Z", "yyyy-mm-dd hh24:mi:ssZ"},
    {"2019-05-06T07:08:09Z", "yyyy-mm-ddThh24:mi:ssZ"},
    {"2019-05-06T07:08:09.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
    {"2019-05-06T07:08:09.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {"06/May/2019:07:08:09 +0200", "dd/mon/yyyy:hh24:mi:ss TZR"},
    {"2019-05-06 07:08:09.1234567 +0200", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {"2019-05-06 07:08:09.123456+0200", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {"Mon, 06 May 2019 10:20:30 +0200", "dy, dd mon yyyy hh24:mi:ss TZR"},
    {"Mon May 06 2019 07:08:09 GMT+0200", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {"Mon May 06 07:08:09 +0200 2019", "dy mon dd hh24:mi:ss TZR yyyy"},
    {"2019-05-06 07:08:09+02:00", "yyyy-mm-dd hh24:mi:ssTZR"},
    {"2019-05-06T07:08:09+02:00", "yyyy-mm-ddThh24:mi:ssTZR"},
    {"2019-05-06T07:08:09.123+02:00", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {"2019:05:06 07:08:09+02:00", "yyyy:mm:dd hh24:mi:ssTZR"},
    {"2019-05-06 10:20:30 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
    {"0.25", "Excel Time"},
    {"43831", "Excel Date"},
    {"43831.5", "Excel DateTime"},
};

// Samples that fit more than one row or need cleaning. Where both day-month orders fit, the
// earlier row wins: "01/02/2020" matches mm/dd/yyyy, while "13/02/2020" cannot have month 13 and
// so falls to dd/mm/yyyy.
const TDetectCase kEdges[] = {
    {"01/02/2020", "mm/dd/yyyy"},  // both day-month orders fit: the earlier row wins
    {"13/02/2020", "dd/mm/yyyy"},
    {"\"2020-01-02\"", "yyyy-mm-dd"},  // quotes are taken off
    {"'2020-01-02'", "yyyy-mm-dd"},
    {"  2020-01-02t03:04:05  ", "yyyy-mm-ddThh24:mi:ss"},  // trimmed, upper-cased
    {"isodate(whatever)", "ISODate"},
    {"06 Mai 2019", "dd mon yyyy"},  // any letters name a month
    {"0.5", "Excel Time"},
    {"123456.5", "Cannot Detect"},  // six digits before the point: no serial
    {"", "Cannot Detect"},
    {"   ", "Cannot Detect"},
    {"hello", "Cannot Detect"},
};

// Shared by both instantiations, so each value in kRows and kEdges is checked the same way.
class DetectorRows : public ::testing::TestWithParam<TDetectCase> {};

TEST_P(DetectorRows, NamesTheFormatOfTheValue) {
    // Each case builds its own detector, so no case depends on one run before it.
    TDateFormatDetector detector;
    EXPECT_EQ(detector.Detect(GetParam().Value), GetParam().Format) << GetParam().Value;
}

// The suite names "EveryRow" and "TieBreaksAndCleaning" keep failures from the two lists apart in
// the output.
INSTANTIATE_TEST_SUITE_P(EveryRow, DetectorRows, ::testing::ValuesIn(kRows));
INSTANTIATE_TEST_SUITE_P(TieBreaksAndCleaning, DetectorRows, ::testing::ValuesIn(kEdges));

// Guards the order that the tie-breaks in kEdges rely on.
TEST(DateFormatDetector, TableHasEveryRowOnceInOrder) {
    // ASSERT rather than EXPECT, because the loop below reads kRows[i] up to the table's size and
    // would run past kRows if the two counts differed.
    ASSERT_EQ(DetectorFormats().size(), std::size(kRows));
    std::set<std::string> expressions;
    for (size_t i = 0; i < DetectorFormats().size(); ++i) {
        // Compares by position, so a row moved in the table fails here even when every sample in
        // kRows still detects correctly.
        EXPECT_EQ(std::string(DetectorFormats()[i].Format), kRows[i].Format) << i;
        // set::insert gives false in .second for an expression already seen, so two rows with the
        // same expression fail at the later index.
        EXPECT_TRUE(expressions.insert(DetectorFormats()[i].Expression).second) << i;
    }
    TDateFormatDetector detector;
    // The same 94 rows as kRows.
    EXPECT_EQ(detector.Formats.Count(), 94u);
    // The ISODate row's expression is written in upper case, which fits the upper-casing of input
    // seen in kEdges, where "isodate(whatever)" is detected as ISODate.
    EXPECT_EQ(detector.Formats.Values("^ISODATE"), "ISODate");
}

}  // namespace
}  // namespace quorlix
