// The fidelity tables of DBF tables a user made in dBase III, FoxPro 2, Visual FoxPro and dBase VII
// (UTF-8 tables). A value reads back as "<kind>:<value>": i an integer, f a float (compared as a
// double), s a text (a C field without its trailing blanks, as every reader gives it), d a date,
// t a date-time, b a Boolean.
#include "Fidelity.h"

namespace quorlix::test::fidelity {

std::vector<TTable> DbfTables(TTargetId format) {
    using namespace v;
    std::vector<TTable> tables = {
        {"dbf_values",
         {
             // N(12,3) holds 3 decimals: a value with more is not rounded into it.
             {"n123",
              "N(12,3)",
              {Lands(R"({"$numberDouble": "1.5"})", "f:1.5"),
               Lands(R"({"$numberDouble": "-12.125"})", "f:-12.125"), Lands(kDouble0_1, "f:0.1"),
               Refused(kDouble1234_5678, "1234.5678"), Refused(kNaN, "NaN")}},
             {"n123_txt",
              "N(12,3)",
              {Lands(R"("1.5")", "f:1.5"), Lands(kTextGrouped, "f:1234.5"), Refused(kTextHex0x, "0x1F"),
               Refused(kTextParens, "(5)"), Refused(kTextPercent, "5%"), Refused(kTextCommaDecimal, "1,5")}},
             {"n100",
              "N(10,0)",
              {Lands(kInt1, "i:1"), Lands(kInt32Max, "i:2147483647"), Lands(kIntMinus1, "i:-1"),
               Refused(kInt64Max, "9223372036854775807")}},
             {"n100_dec",
              "N(10,0)",
              {Lands(R"({"$numberDecimal": "1"})", "i:1"), Lands(kDecZeroTiny, "i:0"),
               Refused(kDecTiny, "1E-6176")}},
             {"n100_hex", "N(10,0)", {Lands(kTextHexCaps, "i:255"), Lands(kTextHex7F, "i:127")}},
             {"c12",
              "C(12)",
              {Lands(R"("abc")", "s:abc"), Lands(kEmpty, "s:"), Lands(kEmoji, "s:\xF0\x9F\x98\x80 smile"),
               Lands(kBackslashes, "s:c:\\temp\\new"), Lands(R"("a'b\"c")", "s:a'b\"c"),
               Refused(kTwentyBytes, "abcdefghijklmnopqrst")},
              "s:"},
             {"d",
              "D",
              {Lands(kDateMidnight, "d:2024-05-06"), Lands(kDate, "d:2024-05-06"),
               Lands(kDate1800, "d:1800-01-01"), Lands(kDate1899, "d:1899-12-30")}},
             // A time of day alone is no date.
             {"d_txt",
              "D",
              {Lands(kTextIsoDate, "d:2024-05-06"), Refused(kTextTime, "13:14:15"),
               Refused(kTextDayMonth, "01/02/2024")}},
             {"l", "L", {Lands(kTrue, "b:true"), Lands(kFalse, "b:false")}},
             {"m",
              "M",
              {Lands(kText, "s:plain"), Lands(kEmoji, "s:\xF0\x9F\x98\x80 smile"), Lands(kCrLf, "s:a\r\nb"),
               Lands(kQuotes, "s:it's \"q\" \\' --"), Lands(kDoc, R"(s:{ "a" : 1, "b" : "x" })"),
               Lands(kArray, R"(s:[ 1, "x", 2.5 ])"), Lands(kOid, "s:65f0a1b2c3d4e5f601234567"),
               Lands(kDouble0_1, "s:0.1"),
               Lands(kTimestamp, R"(s:{ "$timestamp" : { "t" : 1700000000, "i" : 7 } })")}},
         }},
    };
    // F: the later formats' floating field (dBase III has none of its own).
    if (format != TTargetId::DbfIII)
        tables[0].Columns.push_back(
            {"f",
             "F(20,10)",
             {Lands(R"({"$numberDouble": "1.5"})", "f:1.5"), Lands(kDouble0_1, "f:0.1"),
              Lands(kDoublePi, "f:3.141592653589793"), Refused(kDoubleMax, "F(20,10)")}});
    if (format != TTargetId::VisualFoxPro) return tables;
    // Visual FoxPro's binary fields hold no NULL: a null or missing field is refused, naming the
    // column, never written as 0. Each is a table of its own, so that no other cell leaves it
    // empty.
    const auto noNulls = [](TColumn column) {
        column.NullRefused = true;
        return column;
    };
    tables.push_back(
        {"vfp_i",
         {noNulls({"i",
                   "I",
                   {Lands(kInt1, "i:1"), Lands(kInt32Max, "i:2147483647"), Lands(kInt32Min, "i:-2147483648"),
                    Refused(kInt64Max, "9223372036854775807")}})}});
    tables.push_back(
        {"vfp_it",
         {noNulls({"i",
                   "I",
                   {Lands(R"("1")", "i:1"), Lands(kTextNumber, "i:42"), Refused(kTextHex0x, "0x1F")}})}});
    // B is a double; Visual FoxPro itself knows no NaN, so one is refused rather than stored.
    tables.push_back({"vfp_b",
                      {noNulls({"b",
                                "B",
                                {Lands(R"({"$numberDouble": "1.5"})", "f:1.5"), Lands(kNegZero, "f:-0.0"),
                                 Lands(kTinyOff, "f:1.2345678901234567e-300"),
                                 Lands(kDoubleMax, "f:1.7976931348623157e+308"), Refused(kNaN, "NaN")}})}});
    // Y: a 64-bit count of ten-thousandths, up to 922337203685477.5807.
    tables.push_back({"vfp_y",
                      {noNulls({"y",
                                "Y",
                                {Lands(R"({"$numberDouble": "1.25"})", "s:1.25"),
                                 Lands(kDouble99999999999999, "s:99999999999999"),
                                 Lands(kDouble0_125, "s:0.125"), Refused(kDouble1e16, "1e+16"),
                                 Refused(R"({"$numberDouble": "1.23456"})", "1.23456")}})}});
    tables.push_back(
        {"vfp_dates",
         {{"t",
           "T",
           {Lands(kDate, "t:2024-05-06 07:08:09.000000"), Lands(kDateMs, "t:1999-12-31 23:59:59.999000"),
            Lands(kDate1800, "t:1800-01-01 00:00:00.000000")}},
          {"t_txt",
           "T",
           {Lands(kTextIsoDateTime, "t:2024-05-06 07:08:09.000000"), Refused(kTextTime, "13:14:15")}}}});
    return tables;
}

}  // namespace quorlix::test::fidelity
