#pragma once
// TNumberFormatParser: how a number is written in the source (comma decimals, Boolean words,
// hexadecimal, dollar amounts, MongoDB NumberInt(...)/NumberLong(...) wrappers, plain) and the
// number text a database parameter ("DB") or a file or literal (any other target) takes.
//
// Separators: LocaleSeparator is the user's decimal separator, ConfiguredSeparator the import
// setting (gDecimalSeparator), both read at construction. When a value holds both "," and "." the
// one written last is the decimal separator, so "1,234.56" is 1234.56 and "1.234,56" is 1234,56;
// a thousands separator is never taken for a decimal point. A decimal number with an exponent
// ("1E5") is a number, never hexadecimal.
#include <cstdint>
#include <string>

namespace quorlix {

enum TNumberFormat {
    nfUndefined,
    nfNetherlands,
    nfBoolean,
    nfHex,
    nfDollar,
    nfNumberInt,
    nfNumberLong,
    nfNormal
};

// "nfUndefined" ... "nfNormal".
std::string NumberFormatToName(TNumberFormat format);

class TNumberFormatParser {
public:
    // The separators of the environment and the import settings.
    TNumberFormatParser();
    // Given separators.
    TNumberFormatParser(char localeSeparator, char configuredSeparator);

    TNumberFormat DetectFormat(const std::string& value) const;
    // "DB" (exactly) gives the database form, any other target the plain form. Raises EConvertError
    // ("\"<text>\" is an invalid integer") for a hexadecimal text beyond 64 bits.
    std::string ConvertNumber(const std::string& value, TNumberFormat format,
                              const std::string& target) const;

    // The separator that ConvertNumber drops from value as a thousands separator under format
    // ("," of a plain number whose point is ".", "." of a comma-decimal number) stands only between
    // groups of three digits before the decimal point: "1,234.5" and "1.234,5" are grouped, "1,5"
    // beside a "." format is not (the comma would vanish and make 15). True when value has no
    // such separator. The formats other than plain and comma-decimal numbers are not judged here.
    bool GroupsWithoutDoubt(const std::string& value, TNumberFormat format) const;
    // The thousands separator that value's format drops, or 0 when it drops none.
    char DroppedGroupSeparator(const std::string& value, TNumberFormat format) const;

    std::string ToDBNumberText(const std::string& value, TNumberFormat format) const;
    std::string ToPlainNumberText(const std::string& value, TNumberFormat format) const;
    bool IsNetherlands(const std::string& value) const;
    static std::string HexToDecimal(const std::string& text);

    char LocaleSeparator = '.';
    char ConfiguredSeparator = '.';

private:
    std::string NetherlandsToPlain(const std::string& value) const;
    std::string ConvertSpecial(const std::string& value, TNumberFormat format) const;
    static std::string FinishText(const std::string& text);
};

}  // namespace quorlix
