/*
 * Holds the AM/PM designators and the twelve abbreviated month names of one locale, read from the
 * environment's time locale or passed in, and rewrites text that contains them into English forms.
 * The tests and the rewrites read the same two arrays and both skip empty names. A translator
 * whose names stayed empty therefore reports nothing and returns text as given. MonthNameToNumber
 * builds on TranslateMonthName, then matches the English abbreviations against the lower-cased
 * result.
 */
#include "db/dialect/UDateLocaleTranslator.h"

#include <langinfo.h>
#include <locale.h>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

// Index 0 is January. TranslateMonthName pairs these with LocalMonthNames by index, and
// MonthNameToNumber needs them in lower case because it matches them against lower-cased text.
const std::array<const char*, 12> TDateLocaleTranslator::EnglishMonthNames = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

TDateLocaleTranslator::TDateLocaleTranslator() {
    // The C locale gives "AM", "PM" and "Jan" ... "Dec" when the environment names no other.
    locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) loc = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    // When neither locale can be made, every name stays empty, so the tests answer false and the
    // rewrites return their input.
    if (loc == static_cast<locale_t>(0)) return;
    // nl_langinfo_l returns storage owned by the locale object, so each result is copied into a
    // std::string before freelocale releases it.
    AmPmDesignators[0] = ::nl_langinfo_l(AM_STR, loc);
    AmPmDesignators[1] = ::nl_langinfo_l(PM_STR, loc);
    // ABMON_1 to ABMON_12 run from January to December, so LocalMonthNames[i] lines up with
    // EnglishMonthNames[i].
    const nl_item months[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    for (int i = 0; i < 12; ++i) LocalMonthNames[i] = ::nl_langinfo_l(months[i], loc);
    ::freelocale(loc);
}

TDateLocaleTranslator::TDateLocaleTranslator(const std::array<std::string, 2>& amPm,
                                             const std::array<std::string, 12>& months)
    : AmPmDesignators(amPm), LocalMonthNames(months) {}

bool TDateLocaleTranslator::HasLocalAmPm(const std::string& text) const {
    for (const std::string& d : AmPmDesignators)
        if (!d.empty() && text.find(d) != std::string::npos) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateAmPm(const std::string& text) const {
    std::string result = text;
    // Only the first occurrence of each designator is replaced, AM before PM, each on the running
    // result.
    if (!AmPmDesignators[0].empty()) result = ReplaceFirst(result, AmPmDesignators[0], "AM");
    if (!AmPmDesignators[1].empty()) result = ReplaceFirst(result, AmPmDesignators[1], "PM");
    return result;
}

bool TDateLocaleTranslator::HasLocalMonthName(const std::string& text) const {
    for (const std::string& m : LocalMonthNames)
        if (!m.empty() && text.find(m) != std::string::npos) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateMonthName(const std::string& text) const {
    std::string result = text;
    // Months are replaced in calendar order on the running result, so a later month's local name
    // is searched in text already rewritten for the earlier months.
    for (size_t i = 0; i < LocalMonthNames.size(); ++i)
        if (!LocalMonthNames[i].empty())
            result = ReplaceFirst(result, LocalMonthNames[i], EnglishMonthNames[i]);
    return result;
}

std::string TDateLocaleTranslator::MonthNameToNumber(const std::string& text) const {
    const std::string translated = TranslateMonthName(text);
    const std::string lower = LowerCase(translated);
    for (size_t i = 0; i < EnglishMonthNames.size(); ++i)
        if (StartsStr(EnglishMonthNames[i], lower)) return IntToStr(static_cast<int64_t>(i + 1));
    return translated;
}

}  // namespace quorlix
