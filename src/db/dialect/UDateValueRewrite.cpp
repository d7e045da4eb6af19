/*
 * Keeps three constant tables, for Access, DBF and SQL Server, each pairing a detector format with
 * a function that rearranges a value of that format into a layout the database reads. Small
 * helpers wrap the string utilities so that each rule stays a short chain of cuts and
 * replacements. A rule that tests a length or a separator count returns the value unchanged when
 * the test fails. The accessors hand out each table as a span, FindValueRewrite picks a rule by
 * format name, and ConvertLiteralFormat rewrites a detector format into these targets' own
 * spelling.
 */
#include "db/dialect/UDateValueRewrite.h"

#include "app/UDateTimeText.h"
#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

using S = const std::string&;

// Characters i to j (1-based), clipped to the text.
std::string Sub(S v, size_t i, size_t j) { return j < i ? std::string() : Copy(v, i, j - i + 1); }
// From i to the end.
std::string From(S v, size_t i) { return Copy(v, i); }
// Short aliases for the shared string helpers, so that the table rules fit on a line or two.
std::string Before(S x, S s) { return TextBefore(x, s); }
std::string After(S x, S s) { return TextAfter(x, s); }
std::string Between(S x, S a, S b) { return TextBetween(x, a, b); }
std::string All(S x, S a, S b) { return ReplaceAll(x, a, b); }
std::string First(S x, S a, S b) { return ReplaceFirst(x, a, b); }
std::string Pad2(S x) { return PadTwoDigits(x); }
std::string Y20(S x) { return ExpandTwoDigitYear(x); }
// Counts the occurrences of one character; Fields uses it to check that a date has exactly two
// separators.
size_t Count(S v, char c) {
    size_t n = 0;
    for (char ch : v) n += ch == c;
    return n;
}

// The three fields of a date with two separators; false unless there are exactly two.
bool Fields(S v, const char* sep, std::string& a, std::string& b, std::string& c) {
    // Only sep[0] is counted, so each separator passed here is a single character ("/", "." or
    // "-").
    if (Count(v, sep[0]) != 2) return false;
    // For "6/5/2019" with "/", a is "6", b is "5" and c is "2019"; each cut stops at the next
    // separator.
    a = Before(v, sep);
    b = Before(After(v, sep), sep);
    c = After(After(v, sep), sep);
    return true;
}

// SQL Server: day-month-year fields (of any width) as year-month-day.
std::string MsDmyToYmd(S v, const char* sep) {
    std::string d, m, y;
    // Day first: "6/5/2019" becomes "2019-" + Pad2("5") + "-" + Pad2("6").
    if (!Fields(v, sep, d, m, y)) return v;
    return y + "-" + Pad2(m) + "-" + Pad2(d);
}
// SQL Server: a two-digit year as month-day-year, the fields named by their order in the value.
std::string MsToMdy(S v, const char* sep, int yearField, int monthField, int dayField) {
    std::string f[3];
    if (!Fields(v, sep, f[0], f[1], f[2])) return v;
    // The year gets a literal "20" in front. For "19.06.05" with fields 0,1,2 the result is
    // Pad2("06") + "-" + Pad2("05") + "-2019".
    return Pad2(f[monthField]) + "-" + Pad2(f[dayField]) + "-20" + f[yearField];
}

// Shared rules (the same text in more than one table).
std::string DotsToDashes(S v) { return All(v, ".", "-"); }
// "20190605" gives "2019-06-05"; any other length comes back unchanged.
std::string Ymd8(S v) { return v.size() == 8 ? Sub(v, 1, 4) + "-" + Sub(v, 5, 6) + "-" + Sub(v, 7, 8) : v; }
// There is no length check; the day is always "01", so "201906" gives "2019-06-01".
std::string Ym6(S v) { return Sub(v, 1, 4) + "-" + Sub(v, 5, 6) + "-01"; }
// The two-digit year stays as it is: "190605" gives "19-06-05".
std::string Ymd6(S v) { return v.size() == 6 ? Sub(v, 1, 2) + "-" + Sub(v, 3, 4) + "-" + Sub(v, 5, 6) : v; }
std::string DmyShortReversed(S v) {
    // Fixed positions, so the separator does not matter: "05/06/19" gives "19-06-05".
    return v.size() == 8 ? Sub(v, 7, 8) + "-" + Sub(v, 4, 5) + "-" + Sub(v, 1, 2) : v;
}
std::string DdMonYy(S v) {
    // "05 Jun 19" (9 characters) gives "19 Jun 05": the last two characters, the text between the
    // first two blanks, then the text before the first blank.
    return v.size() > 8 ? RightText(v, 2) + " " + Trim(Between(v, " ", " ")) + " " + Trim(Before(v, " ")) : v;
}
std::string MonDdYy(S v) {
    // "Jun 05, 19" gives "19 Jun 05": the part after the comma, the part before the first blank,
    // then the part between that blank and the comma.
    return v.size() > 8 ? Trim(After(v, ",")) + " " + Trim(Before(v, " ")) + " " + Trim(Between(v, " ", ","))
                        : v;
}
std::string TToBlank(S v) { return All(v, "T", " "); }
// Dots become "/" in the date and ":" in the time: "06.05.2019 13.45.10" gives "06/05/2019
// 13:45:10".
std::string MdyDotTime(S v) { return All(Before(v, " "), ".", "/") + " " + All(After(v, " "), ".", ":"); }
std::string DmyDotTime(S v) {
    // "05.06.2019 13:45:10" gives "2019-06-05 13:45:10"; the time after the first blank is kept as
    // it is.
    const std::string b = Before(v, " ");
    return After(After(b, "."), ".") + "-" + Before(After(b, "."), ".") + "-" + Before(b, ".") + " " +
           After(v, " ");
}
// The first two underscores separate the date and the third separates date from time:
// "2019_06_05_13:45:10" gives "2019-06-05 13:45:10".
std::string Underscore3(S v) { return First(First(First(v, "_", "-"), "_", "-"), "_", " "); }
std::string Underscore2(S v) { return First(First(v, "_", "-"), "_", "-"); }
// The third and fourth underscores are the time's, so they become ":".
std::string Underscore4(S v) { return First(First(First(First(v, "_", "-"), "_", "-"), "_", ":"), "_", ":"); }
std::string Ymd8Time(S v) {
    // There is no length check; the date part before the blank is cut at positions 1-4, 5-6 and
    // 7-8.
    const std::string b = Before(v, " ");
    return Sub(b, 1, 4) + "-" + Sub(b, 5, 6) + "-" + Sub(b, 7, 8) + " " + After(v, " ");
}
// "2019-06-05-13.45.10.123456" gives "2019-06-05 13.45.10.123456": character 11 is dropped, and
// the time keeps its dots.
std::string DashedTime6(S v) { return v.size() > 18 ? Sub(v, 1, 10) + " " + From(v, 12) : v; }
std::string DotFraction2(S v) { return v.size() > 21 ? Sub(v, 1, 19) : v; }
// The fraction is cut off first, so the only dots left to turn into "-" are the date's.
std::string DotDateFraction3(S v) { return v.size() > 21 ? All(Sub(v, 1, 19), ".", "-") : v; }
// There is no length check; a shorter value leaves the clipped fields empty.
std::string Compact14(S v) {
    return Sub(v, 1, 4) + "-" + Sub(v, 5, 6) + "-" + Sub(v, 7, 8) + " " + Sub(v, 9, 10) + ":" +
           Sub(v, 11, 12) + ":" + Sub(v, 13, 14);
}
std::string DmyDotDot(S v) {
    // The trailing dot ends the year: "05.06.2019." gives "2019-06-05".
    return Before(After(After(v, "."), "."), ".") + "-" + Before(After(v, "."), ".") + "-" + Before(v, ".");
}
std::string DmyDotDotTime(S v) {
    const std::string b = Before(v, " ");
    return Before(After(After(b, "."), "."), ".") + "-" + Before(After(b, "."), ".") + "-" + Before(b, ".") +
           " " + After(v, " ");
}
std::string ColonsToDashes(S v) { return All(v, ":", "-"); }
// Only the date part's colons become "-"; the time's stay.
std::string ColonDateTime(S v) { return All(Before(v, " "), ":", "-") + " " + After(v, " "); }
// Only the first colon, between date and time, becomes a blank: "05/Jun/2019:13:45:10 +0000" gives
// "05/Jun/2019 13:45:10 +0000".
std::string ApacheLog(S v) { return Before(v, ":") + " " + After(v, ":"); }

// SQL Server: "mm/dd/yy" and a time as "20yy-mm-dd" and the time.
std::string MsMdyShortTime(S v) {
    // "06/05/19 1:45 PM" gives "2019-06-05 1:45 PM": r starts at the year, and the whole time
    // after its first blank is kept.
    const std::string r = After(After(v, "/"), "/");
    return "20" + Before(r, " ") + "-" + Before(v, "/") + "-" + Before(After(v, "/"), "/") + " " +
           After(r, " ");
}

// DBF: day, month and year fields in the given order, as year-month-day with padding.
std::string DbfYmd(S v, const char* sep, int yearField, int monthField, int dayField) {
    std::string f[3];
    if (!Fields(v, sep, f[0], f[1], f[2])) return v;
    // Unlike MsDmyToYmd, the year goes through Y20 as well; "6/5/2019" as mm/dd/yyyy passes fields
    // 2, 0 and 1.
    return Y20(f[yearField]) + "-" + Pad2(f[monthField]) + "-" + Pad2(f[dayField]);
}
// Only a value with exactly two separators has them replaced by "-".
std::string DbfSame(S v, const char* sep) { return Count(v, sep[0]) == 2 ? All(v, sep, "-") : v; }

constexpr TValueRewrite kAccess[] = {
    {"yyyy.mm.dd", DotsToDashes},
    {"dd.mm.yyyy", DotsToDashes},
    {"yyyymmdd", Ymd8},
    {"yyyymm", Ym6},
    {"yymmdd", Ymd6},
    {"dd/mm/yy", DmyShortReversed},
    {"dd.mm.yy", DmyShortReversed},
    {"dd-mm-yy", DmyShortReversed},
    {"yy.mm.dd", [](S v) { return v.size() == 8 ? All(v, ".", "-") : v; }},
    {"yy/mm/dd", [](S v) { return v.size() == 8 ? All(v, "/", "-") : v; }},
    {"dd mon yy", DdMonYy},
    {"mon dd, yy", MonDdYy},
    {"yyyy-mm-ddThh24:mi:ss.fff", TToBlank},
    {"mm.dd.yyyy hh24.mi.ss", MdyDotTime},
    {"dd.mm.yyyy hh24:mi:ss", DmyDotTime},
    {"yyyy_mm_dd_hh24:mi:ss", Underscore3},
    {"yyyy_mm_dd hh24:mi:ss", Underscore2},
    {"yyyy_mm_dd hh24_mi_ss", Underscore4},
    {"yyyymmdd hh24:mi:ss", Ymd8Time},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", DashedTime6},
    {"yyyy-mm-dd hh24.mi.ss.ff", DotFraction2},
    {"yyyy.mm.dd hh24:mi:ss.fff", DotDateFraction3},
    {"yyyymmddhh24miss", Compact14},
    {"dd.mm.yyyy.", DmyDotDot},
    {"dd.mm.yyyy. hh24:mi:ss", DmyDotDotTime},
    {"yyyy:mm:dd", ColonsToDashes},
    {"yyyy:mm:dd hh24:mi:ss", ColonDateTime},
    {"yyyy:mm:dd hh24:mi:ssTZR", ColonDateTime},
    {"dy mon dd hh24:mi:ss TZR yyyy",
     [](S v) {
         // The zone is taken as the 5 characters before " yyyy" and the year as the last 4. For
         // "Wed Jun 05 13:45:10 +0000 2019", u ends at the zone, w ends at the time, and t is
         // "13:45:10". The time is swapped for a blank, then the year, time and zone follow.
         const std::string u = RemoveRightChars(v, 5), w = RemoveRightChars(u, 6), t = RightText(w, 8);
         return First(w, t, " ") + RightText(v, 4) + " " + t + " " + RightText(u, 5);
     }},
    {"dd/mon/yyyy:hh24:mi:ss TZR", ApacheLog},
    {"yyyy-mm-dd hh24:mi:ss UTC", [](S v) { return Before(v, " UTC"); }},
};

constexpr TValueRewrite kDBF[] = {
    {"yyyy.mm.dd", [](S v) { return DbfSame(v, "."); }},
    {"yyyy/mm/dd", [](S v) { return DbfSame(v, "/"); }},
    {"mm/dd/yyyy", [](S v) { return DbfYmd(v, "/", 2, 0, 1); }},
    {"mm-dd-yyyy", [](S v) { return DbfYmd(v, "-", 2, 0, 1); }},
    {"mm.dd.yyyy", [](S v) { return DbfYmd(v, ".", 2, 0, 1); }},
    {"dd/mm/yyyy", [](S v) { return DbfYmd(v, "/", 2, 1, 0); }},
    {"dd-mm-yyyy", [](S v) { return DbfYmd(v, "-", 2, 1, 0); }},
    {"dd.mm.yyyy", [](S v) { return DbfYmd(v, ".", 2, 1, 0); }},
    {"yyyymmdd", Ymd8},
    {"yyyymm", Ym6},
    {"yymmdd", Ymd6},
    {"mm/dd/yy", [](S v) { return DbfYmd(v, "/", 2, 0, 1); }},
    {"mm.dd.yy", [](S v) { return DbfYmd(v, ".", 2, 0, 1); }},
    {"mm-dd-yy", [](S v) { return DbfYmd(v, "-", 2, 0, 1); }},
    {"dd/mm/yy", [](S v) { return DbfYmd(v, "/", 2, 1, 0); }},
    {"dd.mm.yy", [](S v) { return DbfYmd(v, ".", 2, 1, 0); }},
    {"dd-mm-yy", [](S v) { return DbfYmd(v, "-", 2, 1, 0); }},
    {"yy.mm.dd", [](S v) { return DbfSame(v, "."); }},
    {"yy/mm/dd", [](S v) { return DbfSame(v, "/"); }},
    {"dd mon yy", DdMonYy},
    {"mon dd, yy", MonDdYy},
    {"yyyy-mm-ddThh24:mi:ss.fff", TToBlank},
    {"mm.dd.yyyy hh24.mi.ss", MdyDotTime},
    {"dd.mm.yyyy hh24:mi:ss", DmyDotTime},
    {"yyyy_mm_dd_hh24:mi:ss", Underscore3},
    {"yyyymmdd hh24:mi:ss", Ymd8Time},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", DashedTime6},
    {"yyyy-mm-dd hh24.mi.ss.ff", DotFraction2},
    {"yyyy.mm.dd hh24:mi:ss.fff", DotDateFraction3},
    {"yyyymmddhh24miss", Compact14},
    {"dd.mm.yyyy.",
     [](S v) {
         // The DBF form passes the year through Y20 and pads day and month, unlike DmyDotDot.
         return Y20(Before(After(After(v, "."), "."), ".")) + "-" + Pad2(Before(After(v, "."), ".")) + "-" +
                Pad2(Before(v, "."));
     }},
    {"dd.mm.yyyy. hh24:mi:ss", DmyDotDotTime},
    {"yyyy:mm:dd", ColonsToDashes},
    {"yyyy:mm:dd hh24:mi:ss", ColonDateTime},
    {"yyyy:mm:dd hh24:mi:ssTZR", ColonDateTime},
    {"dy mon dd hh24:mi:ss TZR yyyy",
     [](S v) {
         const std::string w = RemoveRightChars(RemoveRightChars(v, 5), 6), t = RightText(w, 8);
         // The same rearrangement as for Access, but the zone is dropped.
         return First(w, t, " ") + RightText(v, 4) + " " + t;
     }},
};

// The day-month-year layouts are split at their separators rather than cut at fixed positions, so
// one-digit days and months ("6/5/2019") come out right.
constexpr TValueRewrite kMsSql[] = {
    {"dd/mm/yyyy", [](S v) { return MsDmyToYmd(v, "/"); }},
    {"dd.mm.yyyy", [](S v) { return MsDmyToYmd(v, "."); }},
    {"dd-mm-yyyy", [](S v) { return MsDmyToYmd(v, "-"); }},
    {"dd.mm.yyyy.",
     [](S v) {
         // Day and month are padded; the year is left as it stands.
         return Before(After(After(v, "."), "."), ".") + "-" + Pad2(Before(After(v, "."), ".")) + "-" +
                Pad2(Before(v, "."));
     }},
    {"yy.mm.dd", [](S v) { return MsToMdy(v, ".", 0, 1, 2); }},
    {"yy/mm/dd", [](S v) { return MsToMdy(v, "/", 0, 1, 2); }},
    {"dd/mm/yy", [](S v) { return MsToMdy(v, "/", 2, 1, 0); }},
    {"dd.mm.yy", [](S v) { return MsToMdy(v, ".", 2, 1, 0); }},
    {"dd-mm-yy", [](S v) { return MsToMdy(v, "-", 2, 1, 0); }},
    {"mm/dd/yy", [](S v) { return MsToMdy(v, "/", 2, 0, 1); }},
    {"mm-dd-yy", [](S v) { return MsToMdy(v, "-", 2, 0, 1); }},
    {"mm.dd.yyyy hh24.mi.ss", MdyDotTime},
    {"dd.mm.yyyy hh24:mi:ss", DmyDotTime},
    {"yyyy_mm_dd_hh24:mi:ss", Underscore3},
    {"yyyy_mm_dd hh24:mi:ss", Underscore2},
    {"yyyy_mm_dd hh24_mi_ss", Underscore4},
    {"yyyy mm dd hh24:mi:ss", [](S v) { return First(First(v, " ", "-"), " ", "-"); }},
    {"dd.mm.yyyy. hh24:mi:ss", DmyDotDotTime},
    {"dd/mm/yyyy hh24.mi",
     [](S v) {
         const std::string b = Before(v, " ");
         return After(After(b, "/"), "/") + "-" + Before(After(b, "/"), "/") + "-" + Before(b, "/") + " " +
                First(After(v, " "), ".", ":");
     }},
    {"dd-mm-yy hh24:mi",
     [](S v) {
         const std::string b = Before(v, " ");
         return "20" + After(After(b, "-"), "-") + "-" + Before(After(b, "-"), "-") + "-" + Before(b, "-") +
                " " + After(v, " ");
     }},
    {"yyyymmddhh24miss", Compact14},
    {"yyyymm", Ym6},
    {"yyyy-mm", [](S v) { return v + "-01"; }},
    {"yyyy:mm:dd", ColonsToDashes},
    {"yyyy:mm:dd hh24:mi:ss", ColonDateTime},
    {"yyyy:mm:dd hh24:mi:ssTZR", ColonDateTime},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff",
     [](S v) {
         // Only characters 12 to 19 (the time's "hh.mi.ss") have their dots replaced, so the
         // fraction keeps its dot: "2019-06-05-13.45.10.123456" gives "2019-06-05
         // 13:45:10.123456".
         return v.size() > 20 ? Sub(v, 1, 10) + " " + All(Sub(v, 12, 19), ".", ":") + From(v, 20) : v;
     }},
    {"hh24:mi:ssfff", [](S v) { return v.size() == 11 ? Sub(v, 1, 8) + "." + Sub(v, 9, 11) : v; }},
    {"yyyy/mm/dd AM hh:mi:ss",
     [](S v) {
         if (v.size() <= 20) return v;
         // The designator is the text between the first two blanks. Every occurrence of it is
         // blanked and one copy goes to the end; an empty one leaves the value unchanged.
         const std::string d = Between(v, " ", " ");
         return d.empty() ? v : All(v, d, " ") + " " + d;
     }},
    {"dd/mm/yyyy hh:mi:ss AM",
     [](S v) {
         const std::string b = Before(v, " ");
         return After(After(b, "/"), "/") + "-" + Before(After(b, "/"), "/") + "-" + Before(b, "/") + " " +
                After(v, " ");
     }},
    {"mm/dd/yy hh:mi AM", MsMdyShortTime},
    {"mm/dd/yy hh:mi:ss AM", MsMdyShortTime},
    {"mm/dd/yy hh24:mi:ss", MsMdyShortTime},
    {"dd mon yy",
     [](S v) {
         // The month name is kept as text: "05 Jun 19" gives "2019-Jun-05".
         return "20" + After(After(v, " "), " ") + "-" + Before(After(v, " "), " ") + "-" + Before(v, " ");
     }},
    {"dd-mon-yy",
     [](S v) {
         return "20" + After(After(v, "-"), "-") + "-" + Before(After(v, "-"), "-") + "-" + Before(v, "-");
     }},
    {"dd mon yyyy",
     [](S v) { return After(After(v, " "), " ") + "-" + Before(After(v, " "), " ") + "-" + Before(v, " "); }},
    {"dd-mon-yyyy",
     [](S v) { return After(After(v, "-"), "-") + "-" + Before(After(v, "-"), "-") + "-" + Before(v, "-"); }},
    {"dd mon yyyy hh24:mi:ss:fff",
     [](S v) {
         // "05 Jun 2019 13:45:10:123" gives "2019-Jun-05 13:45:10:123"; the year ends at the third
         // blank.
         return Before(After(After(v, " "), " "), " ") + "-" + Before(After(v, " "), " ") + "-" +
                Before(v, " ") + " " + After(After(After(v, " "), " "), " ");
     }},
    // The year ends at the blank before the time (there is no third "-"), and the time's dots
    // become colons, so neither the year nor the time is lost.
    {"dd-mon-yy hh.mi.ss.ffffff AM",
     [](S v) {
         const std::string r = After(After(v, "-"), "-");
         const std::string time = After(r, " ");
         // Only the first two dots of the time change, so "01.45.10.123456 PM" becomes
         // "01:45:10.123456 PM" and the fraction keeps its dot.
         return "20" + Before(r, " ") + "-" + Before(After(v, "-"), "-") + "-" + Before(v, "-") + " " +
                First(First(time, ".", ":"), ".", ":");
     }},
    {"dy, dd mon yyyy",
     [](S v) {
         // The weekday stays in front: "Wed, 05 Jun 2019" gives "Wed 2019-Jun-05".
         const std::string r = Trim(After(v, ","));
         return Before(v, ",") + " " + After(After(r, " "), " ") + "-" + Before(After(r, " "), " ") + "-" +
                Before(r, " ");
     }},
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     [](S v) {
         const std::string r = Trim(After(v, ","));
         // "Wed, 05 Jun 2019 13:45:10 GMT" gives "Wed 2019-Jun-05 13:45:10 GMT"; everything after
         // the year is kept.
         return Before(v, ",") + " " + Before(After(After(r, " "), " "), " ") + "-" +
                Before(After(r, " "), " ") + "-" + Before(r, " ") + " " +
                After(After(After(r, " "), " "), " ");
     }},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     [](S v) {
         // a1, a2 and a3 start at the month, the day and the year. "Wed Jun 05 2019 13:45:10
         // GMT+0000" gives "Wed 2019-Jun-05 13:45:10 +0000".
         const std::string a1 = After(v, " "), a2 = After(a1, " "), a3 = After(a2, " ");
         return Before(v, " ") + " " + Before(a3, " ") + "-" + Before(a1, " ") + "-" + Before(a2, " ") + " " +
                First(After(a3, " "), "GMT", "");
     }},
    {"dy mon dd hh24:mi:ss TZR yyyy",
     [](S v) {
         // The year comes from the last four characters. The zone is dropped, and the time is
         // moved after the rebuilt date.
         const std::string w = RemoveRightChars(RemoveRightChars(v, 5), 6), t = RightText(w, 8),
                           x = First(w, t, " ");
         return Before(x, " ") + " " + RightText(v, 4) + "-" + Before(After(x, " "), " ") + "-" +
                After(After(x, " "), " ") + " " + t;
     }},
    {"dd/mon/yyyy:hh24:mi:ss TZR", [](S v) { return First(v, ":", " "); }},
    {"yyyy-mm-dd hh24:mi:ss UTC", [](S v) { return First(v, "UTC", ""); }},
};

// These counts match the ones stated beside the accessors in the header.
static_assert(std::size(kAccess) == 31);
static_assert(std::size(kDBF) == 36);
static_assert(std::size(kMsSql) == 45);

}  // namespace

// Each span covers a static array, so it stays valid for the whole run.
std::span<const TValueRewrite> AccessValueRewrites() { return kAccess; }
std::span<const TValueRewrite> DBFValueRewrites() { return kDBF; }
std::span<const TValueRewrite> MsSqlValueRewrites() { return kMsSql; }

std::string ConvertLiteralFormat(const std::string& detectorFormat) {
    // "hh24:mi:ss.fff" gives "hh:mi:ss.nnn"; every "f" in the text is replaced, wherever it
    // stands.
    return ReplaceAll(ReplaceAll(detectorFormat, "hh24", "hh"), "f", "n");
}

// A linear scan that returns the first matching row; the pointer refers into the static table.
const TValueRewrite* FindValueRewrite(std::span<const TValueRewrite> rules, const std::string& format) {
    for (const TValueRewrite& rule : rules)
        if (SameText(rule.Format, format)) return &rule;
    return nullptr;
}

}  // namespace quorlix
