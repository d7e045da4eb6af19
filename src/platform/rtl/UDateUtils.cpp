/*
 * Implements the TDateTime calendar: dates become day numbers from 1899-12-30 through proleptic
 * Gregorian arithmetic, and times become fractions of a day. Values before the epoch keep a
 * backwards day with a forward fraction, so arithmetic and decoding first move a value onto a
 * straight line (milliseconds or days), work there, and then move the result back. DecodeDateTime
 * feeds FormatDateTime. TryIsoStrToDateTime reads fixed digit counts and builds its value through
 * TryEncodeDate and TryEncodeTime.
 */
#include "platform/rtl/UDateUtils.h"

#include <cmath>
#include <ctime>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

constexpr int64_t kMSecsPerDayInt = 86400000;

const char* const kShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
const char* const kShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

// Rounds toward minus infinity, which the day and era splits need for negative values:
// FloorDiv(-1, 86400000) is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1899-12-30 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March so that the leap day ends the year, and each 400-year era has
    // 146097 days. Worked: 1900-01-01 gives y 1899, era 4, yoe 299, mp 10, doy 306 and doe 109513,
    // and 4 * 146097 + 109513 - 693899 = 2.
    int64_t y = year - (month <= 2 ? 1 : 0);
    int64_t era = FloorDiv(y, 400);
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 693899: the day number of 1899-12-30 counted from 0000-03-01.
    return era * 146097 + doe - 693899;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    // Reverses DaysFromCivil with the same March-based era split. FloorDiv keeps doe in 0..146096
    // even for days before 0000-03-01.
    int64_t z = days + 693899;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

// A TDateTime as milliseconds on a straight time line from 1899-12-30 00:00 (rounded to the nearest
// millisecond). Values before the epoch count their day backwards and their time forwards.
int64_t ToLinearMs(TDateTime value) {
    // Worked: -1.25 has day -1 and time 0.25, giving -86400000 + 21600000 = -64800000, which is
    // 06:00 of day -1 on the line.
    double day = std::trunc(value);
    double time = std::fabs(value - day);
    return static_cast<int64_t>(day) * kMSecsPerDayInt + std::llround(time * kMSecsPerDay);
}

// The inverse of ToLinearMs.
TDateTime FromLinearMs(int64_t ms) {
    // FloorDiv keeps the remainder non-negative, so -64800000 splits into day -1 and time 0.25 and
    // is written back as -1.25.
    int64_t day = FloorDiv(ms, kMSecsPerDayInt);
    double time = static_cast<double>(ms - day * kMSecsPerDayInt) / kMSecsPerDay;
    return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

// Same on a line of days with fraction, without rounding.
double ToLinearDays(TDateTime value) {
    // No rounding here, so day arithmetic keeps fractions finer than a millisecond; -1.25 maps to
    // -0.75.
    double day = std::trunc(value);
    return day + std::fabs(value - day);
}

TDateTime FromLinearDays(double days) {
    // -0.75 splits into day -1 and fraction 0.25 and returns -1.25.
    double day = std::floor(days);
    double time = days - day;
    return day < 0 ? day - time : day + time;
}

TDateTime FromTm(const std::tm& t, long nanoseconds) {
    // A leap second (tm_sec 60) is held at 59, and nanoseconds are cut to milliseconds, not
    // rounded.
    return EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) +
           EncodeTime(t.tm_hour, t.tm_min, t.tm_sec > 59 ? 59 : t.tm_sec,
                      static_cast<int>(nanoseconds / 1000000));
}

void AppendNumber(std::string& out, int64_t value, int digits) {
    // The sign goes before the zero padding: -5 with 2 digits gives "-05".
    std::string s = std::to_string(value < 0 ? -value : value);
    if (value < 0) out.push_back('-');
    for (int i = static_cast<int>(s.size()); i < digits; ++i) out.push_back('0');
    out += s;
}

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// The am/pm marker at pos (as written in the pattern: "am/pm" or "a/p" in any case), 0 when none.
size_t AmPmLength(std::string_view pattern, size_t pos) {
    if (StartsText("am/pm", pattern.substr(pos))) return 5;
    if (StartsText("a/p", pattern.substr(pos))) return 3;
    return 0;
}

bool UsesTwelveHourClock(std::string_view pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Quoted text is skipped so that a literal "am" inside quotes does not switch on the
        // twelve-hour clock. An unclosed quote makes the rest of the pattern literal, so the
        // search ends with false.
        if (c == '"' || c == '\'') {
            size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos) return false;
            i = close;
        } else if (AmPmLength(pattern, i) > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returns 0 for a month outside 1..12, so IsValidDate rejects every day of it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int msec) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 &&
           msec < 1000;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (!IsValidDate(year, month, day)) return false;
    out = static_cast<double>(DaysFromCivil(year, month, day));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
    if (!IsValidTime(hour, minute, second, msec)) return false;
    // The largest valid time, 23:59:59.999, gives 86399999, which stays within int range.
    out = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMSecsPerDay;
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& out) {
    TDateTime d, t;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, msec, t)) return false;
    // For a date before the epoch the time is subtracted to keep the backwards-day convention: day
    // -1 at 06:00 gives -1.25.
    out = d < 0 ? d - t : d + t;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(Format("Invalid argument to date encode: %d-%d-%d", year, month, day));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError(
            Format("Invalid argument to time encode: %d:%d:%d.%d", hour, minute, second, msec));
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    TDateTime r;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, r))
        throw EConvertError(Format("Invalid argument to date-time encode: %d-%d-%d %d:%d:%d.%d", year, month,
                                   day, hour, minute, second, msec));
    return r;
}

TDateParts DecodeDateTime(TDateTime value) {
    TDateParts p;
    int64_t ms = ToLinearMs(value);
    // Splitting on the linear line leaves rest in 0..86399999, so Hour stays in 0..23; rounding to
    // the millisecond can carry a value into the next day.
    int64_t day = FloorDiv(ms, kMSecsPerDayInt);
    int64_t rest = ms - day * kMSecsPerDayInt;
    CivilFromDays(day, p.Year, p.Month, p.Day);
    p.MilliSecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    p.Second = static_cast<int>(rest % 60);
    rest /= 60;
    p.Minute = static_cast<int>(rest % 60);
    p.Hour = static_cast<int>(rest / 60);
    return p;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    TDateParts p = DecodeDateTime(value);
    year = p.Year;
    month = p.Month;
    day = p.Day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
    TDateParts p = DecodeDateTime(value);
    hour = p.Hour;
    minute = p.Minute;
    second = p.Second;
    msec = p.MilliSecond;
}

int DayOfWeek(TDateTime value) {
    int64_t day = FloorDiv(ToLinearMs(value), kMSecsPerDayInt);
    // Day 0 (1899-12-30) was a Saturday.
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

// Uses trunc rather than floor: for -1.25 the date is -1, and TimeOf gives 0.25.
TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    localtime_r(&ts.tv_sec, &t);
    return FromTm(t, ts.tv_nsec);
}

TDateTime NowUTC() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    gmtime_r(&ts.tv_sec, &t);
    return FromTm(t, ts.tv_nsec);
}

TDateTime Date() { return DateOf(Now()); }

// 25569 is the day number of 1970-01-01 on this scale. Going through the linear line makes times
// before 1899-12-30 come out in the backwards-day form.
TDateTime UnixToDateTime(double unixSeconds) { return FromLinearDays(25569.0 + unixSeconds / 86400.0); }

double DateTimeToUnix(TDateTime value) { return (ToLinearDays(value) - 25569.0) * 86400.0; }

int64_t MilliSecondsBetween(TDateTime a, TDateTime b) { return ToLinearMs(b) - ToLinearMs(a); }

// Adding 1 ms to -1.0 (day -1 at midnight) gives -1 - 1/86400000, the next millisecond of day -1
// in the backwards form.
TDateTime IncMilliSecond(TDateTime value, int64_t msec) { return FromLinearMs(ToLinearMs(value) + msec); }

// Shifts by whole days for either sign: -1.25 plus one day is 0.25.
TDateTime IncDay(TDateTime value, int days) { return FromLinearDays(ToLinearDays(value) + days); }

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
    const TDateParts p = DecodeDateTime(value);
    // Decided once for the whole pattern, so a single am/pm marker anywhere turns every hour into
    // 1..12.
    const bool twelveHour = UsesTwelveHourClock(pattern);
    std::string out;
    out.reserve(pattern.size() + 8);
    // With "hh:mm" the m run follows H and writes minutes; with "dd/mm" it follows D and writes
    // the month.
    char lastLetter = 0;  // the last date-time letter seen; decides "m" after "h"
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        const char token = Upper(c);
        if (c == '"' || c == '\'') {
            size_t close = pattern.find(c, i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            if (close == std::string_view::npos) close = pattern.size();
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (token == 'A') {
            size_t len = AmPmLength(pattern, i);
            if (len == 5) {
                // "am/pm" writes its first two or its last two letters exactly as the pattern
                // spells them, so "AM/PM" gives "PM" at 13:00.
                out.append(pattern.substr(i + (p.Hour >= 12 ? 3 : 0), 2));
            } else if (len == 3) {
                // "a/p" writes its first or its third character, in the case the pattern uses.
                out.push_back(pattern[i + (p.Hour >= 12 ? 2 : 0)]);
            } else {
                // An 'a' that starts no marker is copied as a literal letter, although it still
                // sets lastLetter.
                out.push_back(c);
                len = 1;
            }
            lastLetter = 'A';
            i += len;
            continue;
        }
        size_t count = 1;
        while (i + count < pattern.size() && Upper(pattern[i + count]) == token) ++count;
        switch (token) {
            case 'Y':
                // A run of one or two writes the year modulo 100, padded to two digits; a run of
                // three or more writes at least four digits.
                if (count <= 2)
                    AppendNumber(out, p.Year % 100, 2);
                else
                    AppendNumber(out, p.Year, 4);
                break;
            case 'M':
                // Writes minutes instead of the month; a run of three or more still writes two
                // digits.
                if (lastLetter == 'H') {
                    AppendNumber(out, p.Minute, count == 1 ? 1 : 2);
                } else if (count <= 2) {
                    AppendNumber(out, p.Month, static_cast<int>(count));
                } else {
                    // A run of 3 gives the short name; a run of 4 or more gives the long name.
                    out += count == 3 ? kShortMonthNames[p.Month - 1] : kLongMonthNames[p.Month - 1];
                }
                break;
            case 'D':
                if (count <= 2) {
                    AppendNumber(out, p.Day, static_cast<int>(count));
                } else {
                    // DayOfWeek rounds the same way DecodeDateTime does, so the day name matches
                    // the day number written.
                    int dow = DayOfWeek(value) - 1;
                    out += count == 3 ? kShortDayNames[dow] : kLongDayNames[dow];
                }
                break;
            case 'H': {
                int hour = p.Hour;
                if (twelveHour) {
                    // Hour 0 becomes 12, and 13 becomes 1.
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                AppendNumber(out, hour, count == 1 ? 1 : 2);
                break;
            }
            case 'N': AppendNumber(out, p.Minute, count == 1 ? 1 : 2); break;
            case 'S': AppendNumber(out, p.Second, count == 1 ? 1 : 2); break;
            case 'Z': AppendNumber(out, p.MilliSecond, count == 1 ? 1 : 3); break;
            // Any other character, or a run of it, is copied unchanged.
            default: out.append(pattern.substr(i, count)); break;
        }
        // Only these letters set lastLetter, so separators and other characters between "h" and
        // "m" do not stop "m" from being read as minutes.
        if (token == 'Y' || token == 'M' || token == 'D' || token == 'H' || token == 'N' || token == 'S' ||
            token == 'Z')
            lastLetter = token;
        i += count;
    }
    return out;
}

namespace {
// Reads exactly n digits at pos.
bool ReadDigits(std::string_view s, size_t& pos, size_t n, int& out) {
    // Fails without moving pos when the text is too short or a byte is not a digit, so pos
    // advances only on success.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
        char c = s[pos + k];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    pos += n;
    return true;
}

// "hh:nn[:ss[.z{1,3}]]" from pos to the end of s.
bool ReadIsoTime(std::string_view s, size_t pos, TDateTime& out) {
    int h, n, sec = 0, ms = 0;
    // Each post-increment reads a separator and steps past it; the size check before it keeps the
    // read in range.
    if (!ReadDigits(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':' || !ReadDigits(s, pos, 2, n))
        return false;
    if (pos < s.size()) {
        if (s[pos++] != ':' || !ReadDigits(s, pos, 2, sec)) return false;
        if (pos < s.size()) {
            if (s[pos++] != '.') return false;
            // The fraction must run to the end of the text, so any character after it makes the
            // text invalid.
            size_t digits = s.size() - pos;
            if (digits < 1 || digits > 3 || !ReadDigits(s, pos, digits, ms)) return false;
            // Scales the fraction to milliseconds: ".5" becomes 500 and ".05" becomes 50.
            for (size_t k = digits; k < 3; ++k) ms *= 10;  // a decimal fraction of the second
        }
    }
    // Range checks happen here, so "24:00" or "12:60" returns false.
    return TryEncodeTime(h, n, sec, ms, out);
}
}  // namespace

bool TryIsoStrToDateTime(std::string_view text, TDateTime& out) {
    // A colon at index 2 marks a text that holds only a time, read from its start.
    if (text.size() >= 3 && text[2] == ':') return ReadIsoTime(text, 0, out);
    size_t pos = 0;
    int y, m, d;
    if (!ReadDigits(text, pos, 4, y) || pos >= text.size() || text[pos++] != '-' ||
        !ReadDigits(text, pos, 2, m) || pos >= text.size() || text[pos++] != '-' ||
        !ReadDigits(text, pos, 2, d))
        return false;
    TDateTime date;
    // Dates that have the right shape but cannot exist, such as 2023-02-29 or year 0000, fail
    // here.
    if (!TryEncodeDate(y, m, d, date)) return false;
    if (pos == text.size()) {
        out = date;
        return true;
    }
    // After a complete date, only a space or 'T' may follow, and a time must then follow it.
    if (text[pos] != ' ' && text[pos] != 'T') return false;
    TDateTime time;
    if (!ReadIsoTime(text, pos + 1, time)) return false;
    // Uses the same combining rule as TryEncodeDateTime.
    out = date < 0 ? date - time : date + time;
    return true;
}

}  // namespace quorlix
