/*
 * Turns TDateTime values, file times and durations into fixed texts through FormatDateTime, and
 * rewrites or classifies date-format patterns by plain text search and replacement. Each function
 * stands alone and keeps no state; only GetFileDateTimeText and the one-argument
 * ReplaceDatePlaceholders read the clock or the file system.
 */
#include "app/UDateTimeText.h"

#include <sys/stat.h>

#include <cmath>
#include <ctime>

#include "app/UStringUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string DateToText(TDateTime value) { return FormatDateTime("yyyy-mm-dd", value); }
std::string TimeToText(TDateTime value) { return FormatDateTime("hh:nn:ss", value); }
std::string DateTimeToText(TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", value); }
std::string DateTimeToFileStamp(TDateTime value) { return FormatDateTime("yyyy_mm_dd_hh_nn_ss", value); }

std::string GetFileDateTimeText(const std::string& fileName) {
    struct stat st {};
    struct tm local {};
    // stat gives the modification time in seconds since the epoch and localtime_r breaks it into
    // local fields; a failure of either falls through to the current time.
    if (stat(fileName.c_str(), &st) == 0 && localtime_r(&st.st_mtime, &local) != nullptr) {
        TDateTime value;
        // struct tm counts years from 1900 and months from 0, hence the offsets; tm_sec may be 60
        // for a leap second and is clamped to 59 before encoding.
        if (TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                              local.tm_min, std::min(local.tm_sec, 59), 0, value))
            return DateTimeToText(value);
    }
    return DateTimeToText(Now());
}

std::string FormatElapsedTime(double milliseconds, bool withMilliseconds) {
    double rest = milliseconds;
    // Worked example: 3725400 ms gives 1 hour (rest 125400), 2 minutes (rest 5400), then
    // "01:02:05" without milliseconds or "01:02:05.400" with them.
    const double hours = rest >= 3600000.0 ? std::floor(rest / 3600000.0) : 0.0;
    rest -= hours * 3600000.0;
    const double minutes = rest >= 60000.0 ? std::floor(rest / 60000.0) : 0.0;
    rest -= minutes * 60000.0;
    const auto h = static_cast<long long>(hours);
    const auto m = static_cast<long long>(minutes);
    if (withMilliseconds) {
        // Seconds are cut down here, not rounded, so the rounded remainder carries the fraction
        // into the milliseconds part.
        const double seconds = std::floor(rest / 1000.0);
        const double msec = std::nearbyint(rest - seconds * 1000.0);
        return FormatV("%.2lld:%.2lld:%.2lld.%.3lld", h, m, static_cast<long long>(seconds),
                       static_cast<long long>(msec));
    }
    // nearbyint in the default rounding mode rounds halves to the even number.
    const double seconds = std::nearbyint(rest / 1000.0);
    return FormatV("%.2lld:%.2lld:%.2lld", h, m, static_cast<long long>(seconds));
}

int64_t EstimateRemainingTime(int64_t elapsed, int64_t done, int64_t total) {
    // Guards the division below; done 0 would divide by zero. Example: elapsed 30, done 10, total
    // 40 gives ceil(120) - 30 = 90.
    if (total == 0 || done == 0) return 0;
    const double whole =
        std::ceil(static_cast<double>(elapsed) * static_cast<double>(total) / static_cast<double>(done));
    return static_cast<int64_t>(whole) - elapsed;
}

std::string ReplaceDatePlaceholders(std::string_view text) {
    // Skips reading the clock when no placeholder can be present.
    if (text.find('#') == std::string_view::npos) return std::string(text);
    return ReplaceDatePlaceholders(text, Now());
}

std::string ReplaceDatePlaceholders(std::string_view text, TDateTime now) {
    if (text.find('#') == std::string_view::npos) return std::string(text);
    struct TPlaceholder {
        const char* Tag;
        const char* Pattern;
    };
    // "#mi#" maps to "nn" because "mm" is already the month pattern; each tag is replaced in turn
    // on the running result, and the digits put in cannot form a new tag.
    static constexpr TPlaceholder kPlaceholders[] = {
        {"#yyyy#", "yyyy"}, {"#mm#", "mm"}, {"#dd#", "dd"}, {"#hh#", "hh"}, {"#mi#", "nn"}, {"#ss#", "ss"},
    };
    std::string result(text);
    for (const TPlaceholder& p : kPlaceholders)
        result = ReplaceAllText(result, p.Tag, FormatDateTime(p.Pattern, now));
    return result;
}

std::string PadTwoDigits(std::string_view text) {
    return text.size() == 1 ? "0" + std::string(text) : std::string(text);
}

std::string ExpandTwoDigitYear(std::string_view text) {
    return text.size() == 2 ? "20" + std::string(text) : std::string(text);
}

std::string PadIsoDate(std::string_view value, std::string_view format) {
    // A value of 10 bytes or more is taken as already padded; a shorter one is split at its first
    // and last "-" and its middle and last parts padded.
    if (format != "yyyy-mm-dd" || value.size() >= 10) return std::string(value);
    return TextBefore(value, "-") + "-" + PadTwoDigits(TextBetween(value, "-", "-")) + "-" +
           PadTwoDigits(TextAfterLastChar(value, '-'));
}

// Each step works on the result of the previous one; only "f" is replaced everywhere ("ff3"
// becomes "zz3"), while every other step changes just its first occurrence.
std::string ConvertOracleDateFormat(std::string_view format) {
    std::string r(format);
    r = ReplaceFirst(r, "mon", "mmm");
    r = ReplaceFirst(r, "hh24", "hh");
    r = ReplaceFirst(r, "mi", "nn");
    r = ReplaceAll(r, "f", "z");
    r = ReplaceFirst(r, "AM", "am/pm");
    r = ReplaceFirst(r, "PM", "am/pm");
    r = ReplaceFirst(r, "T", "\"T\"");
    r = ReplaceFirst(r, "Z", "\"Z\"");
    return r;
}

std::string GetDateTimeKind(std::string_view format) {
    // A year needs "yy" but an hour only "h"; "z" counts only with a year, so "hh:nn:ss.zzz" is
    // "Time" and "yyyy-mm-dd hh:nn" is "DateTime".
    const bool hasYear = format.find("yy") != std::string_view::npos;
    const bool hasHour = format.find('h') != std::string_view::npos;
    if (hasYear && format.find('z') != std::string_view::npos) return "Timestamp";
    if (hasYear && hasHour) return "DateTime";
    if (hasYear) return "Date";
    if (hasHour) return "Time";
    return std::string();
}

}  // namespace quorlix
