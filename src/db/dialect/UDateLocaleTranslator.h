#pragma once
// TDateLocaleTranslator: the AM/PM designators and short month names of the running system (the
// LC_TIME category of the environment, as the decimal separator comes from LC_NUMERIC) and their
// translation into the English forms that the detector table and the databases expect.
//
// Every test and replacement is case-sensitive and byte-wise; an empty local name never counts.
// Read-only after construction.
#include <array>
#include <string>

namespace quorlix {

class TDateLocaleTranslator {
public:
    // The names of the environment's locale.
    TDateLocaleTranslator();
    // Given names (for a fixed locale): the designators for 11:00 and 13:00, and the short month
    // names from January to December.
    TDateLocaleTranslator(const std::array<std::string, 2>& amPm, const std::array<std::string, 12>& months);

    // The text contains the local AM or PM designator.
    bool HasLocalAmPm(const std::string& text) const;
    // The first local AM designator becomes "AM", then the first local PM designator "PM".
    std::string TranslateAmPm(const std::string& text) const;
    // Some local short month name occurs in the text.
    bool HasLocalMonthName(const std::string& text) const;
    // For each month from January on, the first occurrence of its local short name becomes the
    // English abbreviation ("jan" ... "dec").
    std::string TranslateMonthName(const std::string& text) const;
    // TranslateMonthName of the text; when that begins (ignoring case) with an English
    // abbreviation, the month's number without leading zero ("1" ... "12"); otherwise the
    // translated text.
    std::string MonthNameToNumber(const std::string& text) const;

    std::array<std::string, 2> AmPmDesignators;
    std::array<std::string, 12> LocalMonthNames;
    static const std::array<const char*, 12> EnglishMonthNames;
};

}  // namespace quorlix
