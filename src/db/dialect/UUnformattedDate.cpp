#include "db/dialect/UUnformattedDate.h"

#include <set>
#include <tuple>

#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/URegExpr.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// The 24-hour clock's end of day (24:00:00) is a time servers take; no other hour beyond 23.
bool IsTimeOfDay(int hour, int minute, int second, const std::string& fraction) {
    if (minute > 59 || second > 59) return false;
    if (hour == 24) return minute == 0 && second == 0 && fraction.find_first_not_of('0') == std::string::npos;
    return hour >= 0 && hour <= 23;
}

std::string Digits(int n, size_t width) {
    std::string text = std::to_string(n);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// "+hh:mm" of a numeric offset ("+0100", "-03:30", "+02"), of "Z", "UTC", "GMT" and "UT"
// ("+00:00"); empty for none.
std::string OffsetText(const std::string& zone) {
    if (zone.empty()) return std::string();
    if (zone[0] != '+' && zone[0] != '-') return "+00:00";
    const std::string digits = ReplaceAll(zone.substr(1), ":", "");
    return zone.substr(0, 1) + digits.substr(0, 2) + ":" + (digits.size() >= 4 ? digits.substr(2, 2) : "00");
}

[[noreturn]] void Refuse(const std::string& value, const std::string& column, const std::string& why) {
    throw EConvertError("\"" + value + "\" " + why + " (column " + column + ")");
}

struct TTimeOfDay {
    bool Present = false;
    int Hour = 0, Minute = 0, Second = 0;
    std::string Fraction, Offset;
};

// The time of day after a date: blanks, "T" or "-" before it, hours and minutes, optional
// seconds and fraction (":" or "." between them), an optional AM/PM designator, an optional zone.
// False when rest is none of that; the time then names no time of day, valid false.
bool ReadTimeOfDay(const std::string& rest, TTimeOfDay& time, bool& valid) {
    valid = true;
    if (Trim(rest).empty()) return true;
    thread_local TRegExpr expr(
        "^(?:\\s+|\\s*T|-)(\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2})(?:[.,:](\\d{1,9}))?)?\\s*"
        "(?:([AaPp])\\.?[Mm]\\.?)?\\s*(Z|UTC|GMT|UT|[+-]\\d{2}(?::?\\d{2})?)?$");
    if (!expr.Exec(rest)) return false;
    time.Present = true;
    time.Hour = StrToIntDef(expr.Match(1), 0);
    time.Minute = StrToIntDef(expr.Match(2), 0);
    time.Second = StrToIntDef(expr.Match(3), 0);
    time.Fraction = expr.Match(4);
    time.Offset = OffsetText(expr.Match(6));
    if (const std::string half = UpperCase(expr.Match(5)); !half.empty()) {
        // A 12-hour clock: 12 AM is midnight, 12 PM noon.
        if (time.Hour < 1 || time.Hour > 12) valid = false;
        time.Hour = time.Hour % 12 + (half == "P" ? 12 : 0);
    }
    if (!IsTimeOfDay(time.Hour, time.Minute, time.Second, time.Fraction)) valid = false;
    return true;
}

std::string IsoText(int year, int month, int day, const TTimeOfDay& time) {
    std::string text = Digits(year, 4) + "-" + Digits(month, 2) + "-" + Digits(day, 2);
    if (!time.Present && time.Offset.empty()) return text;
    text += " " + Digits(time.Hour, 2) + ":" + Digits(time.Minute, 2) + ":" + Digits(time.Second, 2);
    if (!time.Fraction.empty()) text += "." + time.Fraction;
    return text + time.Offset;
}

// An ISO date text, checked; false when value is none.
bool CheckIso(const std::string& value, const std::string& column) {
    thread_local TRegExpr expr(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?)?"
        "\\s*(?:Z|[+-]\\d{2}(?::?\\d{2})?)?$");
    if (!expr.Exec(value)) return false;
    auto n = [&](int i) { return StrToIntDef(expr.Match(i), 0); };
    if (!IsValidDate(n(1), n(2), n(3))) Refuse(value, column, "names no date that exists");
    if (!expr.Match(4).empty() && !IsTimeOfDay(n(4), n(5), n(6), expr.Match(7)))
        Refuse(value, column, "names no time of day that exists");
    return true;
}

// A time zone given by a name ("Europe/Berlin") or a word after the time of day ("PST"), other
// than the designators and the names of UTC; empty for none.
std::string ZoneWord(const TDateFormatParser& parser, const std::string& value) {
    thread_local TRegExpr name("([A-Za-z]+/[A-Za-z_]+(?:/[A-Za-z_]+)?)");
    if (name.Exec(value)) return name.Match(1);
    thread_local TRegExpr time("\\d{1,2}:\\d{2}");
    if (!time.Exec(value)) return std::string();
    thread_local TRegExpr word("([A-Za-z]+)");
    const std::string after = value.substr(static_cast<size_t>(time.MatchPos(0) - 1 + time.MatchLen(0)));
    for (bool found = word.Exec(after); found; found = word.ExecNext()) {
        const std::string w = UpperCase(word.Match(1));
        if (w == "AM" || w == "PM" || w == "A" || w == "P" || w == "M" || w == "UTC" || w == "GMT" ||
            w == "UT" || w == "Z")
            continue;
        // The designators of the environment's language, which the date parser translates.
        const auto& local = parser.LocaleTranslator.AmPmDesignators;
        if (SameText(word.Match(1), local[0]) || SameText(word.Match(1), local[1])) continue;
        return word.Match(1);
    }
    return std::string();
}

int EnglishMonth(const std::string& name) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int i = 0; i < 12; ++i)
        if (UpperCase(name) == kMonths[i]) return i + 1;
    return 0;
}

}  // namespace

bool DateTextPartsExist(const TDateTextParts& parts) {
    auto number = [](const std::string& text, int absent, int& out) {
        if (text.empty()) {
            out = absent;
            return true;
        }
        return text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos &&
               TryStrToInt(text, out);
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(parts.Year, 1900, year) || !number(parts.Month, 1, month) || !number(parts.Day, 1, day) ||
        !number(parts.Hour, 0, hour) || !number(parts.Minute, 0, minute) || !number(parts.Second, 0, second))
        return false;
    return IsValidDate(year, month, day) && IsTimeOfDay(hour, minute, second, parts.Fraction);
}

std::string ReadUnformattedDate(TDateFormatParser& parser, const std::string& value,
                                const std::string& column) {
    if (value.empty() || CheckIso(value, column)) return value;
    // A comment after a numeric offset names the zone the offset is of ("+0100 (CET)").
    std::string text = value;
    {
        thread_local TRegExpr comment("^(.*[+-]\\d{2}:?\\d{2})\\s*\\([^()]*\\)$");
        if (comment.Exec(text)) text = comment.Match(1);
    }
    if (const std::string zone = ZoneWord(parser, text); !zone.empty())
        Refuse(value, column,
               "gives its time zone as \"" + zone +
                   "\", which servers read differently or not at all: write its UTC offset, such as -08:00");

    // Day, month and year as numbers.
    thread_local TRegExpr numeric("^(\\d{1,4})([/.\\-])(\\d{1,2})\\2(\\d{1,4})\\.?(.*)$");
    if (numeric.Exec(text)) {
        const std::string a = numeric.Match(1), b = numeric.Match(3), c = numeric.Match(4);
        const int na = StrToIntDef(a, 0), nb = StrToIntDef(b, 0), nc = StrToIntDef(c, 0);
        std::set<std::tuple<int, int, int>> dates;
        auto add = [&](int y, int m, int d) {
            if (IsValidDate(y, m, d)) dates.insert({y, m, d});
        };
        bool known = true;
        if (a.size() == 4 && c.size() <= 2) {
            add(na, nb, nc);
        } else if (c.size() == 4 && a.size() <= 2) {
            add(nc, na, nb);
            add(nc, nb, na);
        } else if (a.size() <= 2 && c.size() <= 2) {
            Refuse(value, column,
                   "has a year of two digits, whose century only a date format can tell: give the column "
                   "its format in DestFields, such as dd/mm/yy");
        } else {
            known = false;
        }
        if (known) {
            if (dates.empty()) Refuse(value, column, "names no date that exists");
            if (dates.size() > 1)
                Refuse(
                    value, column,
                    "gives day and month in an order that only a date format can tell: give the column its "
                    "format in DestFields, such as dd/mm/yyyy or mm/dd/yyyy");
            TTimeOfDay time;
            bool valid = true;
            if (!ReadTimeOfDay(numeric.Match(5), time, valid)) return value;
            if (!valid) Refuse(value, column, "names no time of day that exists");
            const auto& [y, m, d] = *dates.begin();
            return IsoText(y, m, d, time);
        }
    }

    // An e-mail date.
    thread_local TRegExpr mail(
        "^(?:[A-Za-z]{3},?\\s+)?(\\d{1,2})\\s+([A-Za-z]{3})\\s+(\\d{4})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?"
        "\\s*"
        "([+-]\\d{2}:?\\d{2}|UTC|GMT|UT|Z)?$");
    if (mail.Exec(text)) {
        const int month = EnglishMonth(mail.Match(2));
        if (month > 0) {
            TTimeOfDay time;
            time.Present = true;
            time.Hour = StrToIntDef(mail.Match(4), 0);
            time.Minute = StrToIntDef(mail.Match(5), 0);
            time.Second = StrToIntDef(mail.Match(6), 0);
            time.Offset = OffsetText(mail.Match(7));
            const int year = StrToIntDef(mail.Match(3), 0), day = StrToIntDef(mail.Match(1), 0);
            if (!IsValidDate(year, month, day)) Refuse(value, column, "names no date that exists");
            if (!IsTimeOfDay(time.Hour, time.Minute, time.Second, ""))
                Refuse(value, column, "names no time of day that exists");
            return IsoText(year, month, day, time);
        }
    }

    // Any other layout with a UTC offset: the offset is applied to the date and time the layout
    // reads, or the text is refused (a server would drop the offset from a column without a zone).
    thread_local TRegExpr offset("^(.*?\\d)\\s*([+-]\\d{2}:?\\d{2})$");
    if (offset.Exec(text)) {
        // The layout of the whole text (one with its zone, such as "dd/mon/yyyy:hh24:mi:ss TZR"),
        // else of the text before the offset.
        TDateTextParts parts;
        auto reads = [&](const std::string& part) {
            const std::string layout = parser.DetectRawFormat(part);
            return layout != kCannotDetect && parser.SplitDateText(part, layout, parts) &&
                   !parts.Year.empty();
        };
        if (!reads(text) && !reads(offset.Match(1)))
            Refuse(value, column, "has a UTC offset after a date in a layout the program does not read");
        TTimeOfDay time;
        time.Present = !parts.Hour.empty();
        time.Hour = StrToIntDef(parts.Hour, 0);
        time.Minute = StrToIntDef(parts.Minute, 0);
        time.Second = StrToIntDef(parts.Second, 0);
        time.Fraction = parts.Fraction;
        time.Offset = OffsetText(offset.Match(2));
        const int year = StrToIntDef(parts.Year, 0), month = StrToIntDef(parts.Month, 0),
                  day = StrToIntDef(parts.Day, 1);
        if (!IsValidDate(year, month, day)) Refuse(value, column, "names no date that exists");
        if (!IsTimeOfDay(time.Hour, time.Minute, time.Second, time.Fraction))
            Refuse(value, column, "names no time of day that exists");
        return IsoText(year, month, day, time);
    }
    return value;
}

}  // namespace quorlix
