/*
 * Adapts the shared helper to DBF files. It checks which characters a name's code page can hold,
 * picks the code page of a new table from the connection options and limits record counting. It
 * also narrows column types to the DBF format and loosens column capacities.
 */
#include "db/dialect/UDBFDBHelper.h"

#include "platform/dac/UUniConnection.h"
#include "platform/dac/providers/dbf/UDbfFile.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"

namespace quorlix {

// A hook set from outside; when it is empty or returns null, AdjustFieldTypes leaves the types as
// they are.
std::function<TUniConnection*()> TDBFDBHelper::GetDestConnection;

bool TDBFDBHelper::NameHoldsChar(uint32_t ch) const {
    if (ch == 0) return false;
    // No code page, or UTF-8, takes every non-zero code point. Otherwise the character is encoded
    // as UTF-8 and converted with errors raised, and a failed conversion means the page lacks that
    // character.
    if (NameCodePage.empty() || NameCodePage == "UTF-8") return true;
    std::string utf8;
    AppendUtf8(utf8, ch);
    try {
        ConvertEncoding(utf8, "UTF-8", NameCodePage, TInvalidBytes::Raise);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

std::string TDBFDBHelper::NewTableCodePage(const TUniConnection& connection) {
    const TStringList& options = connection.SpecificOptions;
    bool unicode = false;
    // A missing or unreadable UseUnicode option counts as false.
    if (!TryStrToBool(Trim(options.Values("UseUnicode")), unicode)) unicode = false;
    try {
        return DbfCodePageFromOption(options.Values("CodePage"), 0, unicode).Encoding;
    } catch (const Exception&) {
        return "CP1252";  // the connect refuses the word itself
    }
}

std::string TDBFDBHelper::GetFullTableName(const std::string&, const std::string& table) const {
    // The schema is ignored, so a table is named by its trimmed name alone.
    return QuoteName(Trim(table));
}

bool TDBFDBHelper::CanCountRecords(TUniConnection*, const std::string& sql) const {
    // Counting is refused when the text contains "where " in any letter case.
    return !ContainsText(sql, "where ");
}

bool TDBFDBHelper::RetriesOpenAfter(const std::string& message) const {
    return Trim(message) == "Invalid expression";
}

void TDBFDBHelper::AdjustFieldTypes(TStringList& fieldTypes) const {
    TUniConnection* connection = GetDestConnection ? GetDestConnection() : nullptr;
    if (!connection) return;
    AdjustFieldTypesForFormat(fieldTypes, connection->SpecificOptions.Values("DBFFormat"));
}

void TDBFDBHelper::AdjustFieldTypesForFormat(TStringList& fieldTypes, const std::string& dbfFormat) {
    // dfAuto or an empty option counts as dBase VII, and Visual FoxPro keeps every type unchanged.
    std::string format = dbfFormat == "dfAuto" || dbfFormat.empty() ? "dfdBaseVII" : dbfFormat;
    if (format == "dfVisualFoxPro") return;
    // dBase VII has a timestamp field: its date-times keep their time and milliseconds.
    const bool timestamps = format == "dfdBaseVII";
    for (size_t i = 0; i < fieldTypes.Count(); ++i) {
        std::string t = LowerCase(fieldTypes.ValueFromIndex(i));
        std::string n;
        // varchar(255) becomes char(254), and any other varchar drops "var", so varchar(40) gives
        // char(40). datetime becomes date unless timestamps are kept, and integer becomes numeric.
        if (t.find("varchar") != std::string::npos)
            n = t == "varchar(255)" ? "char(254)" : t.substr(t.find("var") + 3);
        else if (t.find("datetime") != std::string::npos && !timestamps)
            n = "date";
        else if (t == "integer")
            n = "numeric";
        else
            continue;  // other types keep their text as it was: a double or float gets the
                       // format's own floating field
        fieldTypes.SetValueFromIndex(i, n);
    }
}

TColumnCapacity TDBFDBHelper::GetColumnCapacity(std::string_view declaredType, TFieldType type) const {
    // Clears the character, byte and precision limits of the shared reading, while scale, ranges
    // and the other fields stay.
    TColumnCapacity c = TDBHelper::GetColumnCapacity(declaredType, type);
    c.MaxChars = -1;
    c.MaxBytes = -1;
    c.Precision = -1;
    // A float field (F) keeps its number's digits as text, as a numeric field does.
    if (SplitDeclaredType(declaredType).Name == "float") c.FloatBits = 0;
    // Currency keeps four decimals and the signed 64-bit integer range divided by 10^4.
    if (SplitDeclaredType(declaredType).Name == "currency") {
        c.HasScale = true;
        c.Scale = 4;
        c.Min = "-922337203685477.5808";
        c.Max = "922337203685477.5807";
    }
    return c;
}

}  // namespace quorlix
