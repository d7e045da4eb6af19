#pragma once
// Fixed texts of times and durations (lists, file names, logs, progress displays) and the conversion
// and classification of date-format patterns. Times are local times of the machine.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/UDateUtils.h"

namespace quorlix {

// "yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss" and "yyyy_mm_dd_hh_nn_ss" of a time.
std::string DateToText(TDateTime value);
std::string TimeToText(TDateTime value);
std::string DateTimeToText(TDateTime value);
std::string DateTimeToFileStamp(TDateTime value);

// The file's last-modification time as "yyyy-mm-dd hh:nn:ss" (the short-date and long-time form of
// this program); the current time in that form when the file's time cannot be read. The text has a
// resolution of one second, so two changes within one second give the same text.
std::string GetFileDateTimeText(const std::string& fileName);

// A duration as "hh:nn:ss" or, with milliseconds, "hh:nn:ss.zzz". Hours are not wrapped at 24 and
// minutes are not carried from rounded seconds (59600 ms without milliseconds is "00:00:60").
std::string FormatElapsedTime(double milliseconds, bool withMilliseconds);

// Remaining time in the unit of elapsed: ceil(elapsed * total / done) - elapsed; 0 when total or
// done is 0.
int64_t EstimateRemainingTime(int64_t elapsed, int64_t done, int64_t total);

// When the text contains "#": "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#" and "#ss#" (any letter case)
// replaced by the parts of the current time (one reading of the clock for all of them).
std::string ReplaceDatePlaceholders(std::string_view text);
// The same with a given time.
std::string ReplaceDatePlaceholders(std::string_view text, TDateTime now);

// "0" + text when the text is exactly one byte long.
std::string PadTwoDigits(std::string_view text);
// "20" + text when the text is exactly two bytes long.
std::string ExpandTwoDigitYear(std::string_view text);
// For the format "yyyy-mm-dd" and a value shorter than 10 bytes: month and day padded to two digits.
std::string PadIsoDate(std::string_view value, std::string_view format);

// An SQL-style date-format pattern ("yyyy-mm-ddThh24:mi:ss.ff3") turned into this program's pattern
// letters ("yyyy-mm-dd\"T\"hh:nn:ss.zz3").
std::string ConvertOracleDateFormat(std::string_view format);
// "Timestamp", "DateTime", "Date", "Time" or empty, from the letters of a pattern (case-sensitive).
std::string GetDateTimeKind(std::string_view format);

}  // namespace quorlix
