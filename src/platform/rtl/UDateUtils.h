#pragma once
// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day. Values before the
// epoch keep the platform's convention (the integral part is the day, counted backwards, and the
// fraction is always the positive time of that day: -1.25 is 1899-12-29 06:00).
//
// FormatDateTime patterns (letters in any case unless stated):
//   yyyy four-digit year, yy two-digit year, m/mm month (after h/hh: minutes), mmm/mmmm short/long
//   English month name, d/dd day, ddd/dddd short/long English day name, h/hh hour 0-23 (or 1-12 with
//   am/pm or a/p in the pattern), n/nn minutes, s/ss seconds, z/zzz milliseconds, am/pm and a/p,
//   "..." and '...' literal text, anything else copied as it is ("-", ":", ".", "/", " ", "T").
//   A single m, d, h, n, s or z gives the number without leading zeros; a run of the same letter
//   counts as one part ("zzzzzzz" is zzz, "yyy" is yyyy, "y" is yy). "m" means minutes when the
//   date-time letter before it (literal text between does not count) was an hour. am/pm and a/p
//   are written in the letter case of the pattern.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlix {

using TDateTime = double;

constexpr double kMSecsPerDay = 86400000.0;

struct TDateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int msec);

// EncodeDate/EncodeTime raise EConvertError for invalid parts; the Try forms return false.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& out);
// Milliseconds are rounded to the nearest; 23:59:59.9996 rounds into the next day.
TDateParts DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday ... 7 = Saturday

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Local time of the machine, and UTC.
TDateTime Now();
TDateTime NowUTC();
TDateTime Date();
// Seconds since 1970-01-01 UTC (with fraction) to TDateTime and back.
TDateTime UnixToDateTime(double unixSeconds);
double DateTimeToUnix(TDateTime value);
// Milliseconds between two values (b - a), exact to the millisecond.
int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
TDateTime IncMilliSecond(TDateTime value, int64_t msec);
TDateTime IncDay(TDateTime value, int days);

std::string FormatDateTime(std::string_view pattern, TDateTime value);

// Strict reading of "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.zzz]]" (also with 'T' between) and
// "hh:nn[:ss[.zzz]]"; false when the text is none of them or names an invalid date.
bool TryIsoStrToDateTime(std::string_view text, TDateTime& out);

}  // namespace quorlix
