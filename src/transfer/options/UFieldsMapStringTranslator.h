#pragma once
// The fields-map string: the field map of one source item as one line of text, stored per item in
// session files. Entries are separated by "|", one per source column in column order; an entry is
// Include;SourceField;DestField;DateFormat;IsNumeric with the Booleans written "-1" and "0".
// Readers need the first three fields and accept three or four ("True"/"False" and numbers are read
// as Booleans too); blanks and control characters around the whole text and each entry are ignored.
//
// Names that hold ";", "|" or control characters cannot stand in that plain form. A map with such a
// name is written in the escaped form instead: a leading "\" (a plain map always starts with its
// Boolean), then the same entries with "\" written "\\", ";" "\;", "|" "\|" and every byte below the
// blank as "\x" and two hex digits. Maps of ordinary names keep the plain form byte for byte, and
// plain maps written before read as they always did.
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TSourceOptions;
class TDestOptions;

struct TFieldsMapItemInfo {
    bool Include = false;
    std::string SourceField;
    std::string DestField;
    std::string DateFormat;
    std::string NullIf;  // not part of the string: stays empty when read
    bool IsNumeric = false;
};
using TFieldsMapItemInfos = std::vector<TFieldsMapItemInfo>;

class TFieldsMapStringTranslator {
public:
    // Not owned; set by the caller before use.
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;

    // The map of the current state: one entry per meta column of the source; an included column
    // maps to the destination field at its position in the column selection. A selected column
    // without a destination field raises an Exception naming it.
    std::string ToFieldsMapString() const;
    // Clears the source's column selection and the destination's field information, then selects
    // and maps the included entries. A Boolean field that is no Boolean text raises EConvertError;
    // an entry of fewer than three fields raises an Exception naming the entry.
    void FromFieldsMapString(const std::string& text);
};

// One record per entry; none for the empty text. Errors as FromFieldsMapString.
void ParseFieldsMapItemInfos(const std::string& text, TFieldsMapItemInfos& infos);
// The map of the records, one entry each (NullIf is not written): the plain form, or the escaped
// form when a name needs it.
std::string FieldsMapItemInfosToString(const TFieldsMapItemInfos& infos);

// A list of names stored as one text, separated by sep. Written plain (names joined by sep) unless a
// name holds sep or a control character, the first starts with "\" or a blank, or the last ends with
// a blank; then in the escaped form described above, with sep among the escaped characters.
std::string EncodeNameList(const TStringList& names, char sep);
// Reads either form back into names (cleared first); the plain form is split like SplitText.
void DecodeNameList(std::string_view text, char sep, TStringList& names);

}  // namespace quorlix
