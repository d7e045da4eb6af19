/*
 * Holds the field lists a table's transfer shares and answers questions about them: type lookups,
 * key columns, null markers, unicode and collation tests. FindFieldType tries the exact name
 * first, then a single case-insensitive match; it returns ftUnknown when no name or several names
 * match. GetFieldType and GetFieldTypeNames both use it. Key handling splits PrimaryKey with
 * SplitKeyFieldNames, which keeps the whole text as one name when a column of that name exists,
 * and MissingKeyFields reports the key columns a column list lacks. SampleFieldLists hands out
 * pointers into these members, valid only while the object lives.
 */
#include "transfer/table/UFieldProperties.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TFieldProperties::Clear() {
    Schema.clear();
    TableName.clear();
    PrimaryKey.clear();
    LoadType = "Replace";
    FieldNamesFromTable = false;
    StrictTypes = false;
    for (THashedStringList* list : {&FieldNames, &SelectedFieldNames, &NumberFields, &DateTimeFields,
                                    &LobFields, &FieldDBTypes, &DateFormats, &NullValues, &Collations})
        list->Clear();
    FieldTypes.clear();
}

bool TFieldProperties::IsDateTimeField(const std::string& name) const {
    return DateTimeFields.IndexOf(name) >= 0;
}

bool TFieldProperties::IsNumberField(const std::string& name) const {
    return NumberFields.IndexOf(name) >= 0;
}

bool TFieldProperties::IsLobField(const std::string& name) const { return LobFields.IndexOf(name) >= 0; }

bool TFieldProperties::IsNullValue(const std::string& name, const std::string& value) const {
    const int at = NullValues.IndexOfName(name);
    // The null marker is set per field and compared ignoring case: with "amount=N/A", the value
    // "n/a" is null for amount, and a field without an entry has no marker.
    return at >= 0 && UpperCase(NullValues.ValueFromIndex(static_cast<size_t>(at))) == UpperCase(value);
}

bool TFieldProperties::IsUnicodeField(const std::string& name) const {
    // An unknown field gives an empty type and so false; "NVARCHAR(50)" and "nchar(10)" give true,
    // "varchar(50)" false.
    const std::string type = LowerCase(FieldDBTypes.Values(name));
    return type == "ntext" || type.find("nvarchar") != std::string::npos ||
           type.find("nchar") != std::string::npos;
}

bool TFieldProperties::HasFieldDBType(const std::string& typeName) const {
    // The type text must match exactly, letter case included.
    for (size_t i = 0; i < FieldDBTypes.Count(); ++i)
        if (FieldDBTypes.ValueFromIndex(i) == typeName) return true;
    return false;
}

bool TFieldProperties::IsNationalCollation(const std::string& name) const {
    const std::string collation = Collations.Values(name);
    // A column without a collation counts as not national; one starting with "Latin1_General_" is
    // not national either.
    return !collation.empty() && !StartsText("Latin1_General_", collation);
}

// One entry per selected field, all undefined, so this must run again after SelectedFieldNames
// changes.
void TFieldProperties::ResetNumberFormats() { NumberFormats.assign(SelectedFieldNames.Count(), nfUndefined); }

TFieldType TFieldProperties::GetFieldType(int index) const {
    // The index counts in SelectedFieldNames, not FieldNames, and must be within it.
    return FindFieldType(SelectedFieldNames[static_cast<size_t>(index)]);
}

TFieldType TFieldProperties::FindFieldType(const std::string& name) const {
    if (const auto it = FieldTypes.find(name); it != FieldTypes.end()) return it->second;
    const TFieldType* found = nullptr;
    for (const auto& [column, type] : FieldTypes) {
        if (!SameText(column, name)) continue;
        // A second case-insensitive match makes the name ambiguous, so no type is chosen.
        if (found) return ftUnknown;
        found = &type;
    }
    return found ? *found : ftUnknown;
}

std::unique_ptr<TStringList> TFieldProperties::GetFieldTypeNames() const {
    auto list = std::make_unique<TStringList>();
    for (const std::string& selected : SelectedFieldNames) {
        std::string name = selected;
        while (list->IndexOfName(name) >= 0) name += "_1";
        const TFieldType type = FindFieldType(name);
        list->AddPair(name, type == ftUnknown ? std::string() : FieldTypeToName(type));
    }
    return list;
}

std::vector<std::string> TFieldProperties::KeyFieldNames() const {
    // The whole text is one column when either list has it.
    return SplitKeyFieldNames(PrimaryKey,
                              FieldNames.IndexOf(PrimaryKey) >= 0 ? FieldNames : SelectedFieldNames);
}

bool TFieldProperties::MissingKeyFields(const TStringList& columns, bool exactCase,
                                        std::string& missing) const {
    const std::vector<std::string> keys = KeyFieldNames();
    // Without a key column, the whole key text (possibly blank) is reported missing.
    if (keys.empty()) {
        missing = PrimaryKey;
        return true;
    }
    std::vector<std::string> absent;
    for (const std::string& key : keys) {
        bool found = false;
        for (size_t i = 0; i < columns.Count() && !found; ++i)
            found = exactCase ? columns[i] == key : SameText(columns[i], key);
        if (!found) absent.push_back(key);
    }
    missing = JoinStrings(absent, ", ");
    return !absent.empty();
}

std::vector<std::string> SplitKeyFieldNames(const std::string& keyText, const TStringList& columns) {
    if (Trim(keyText).empty()) return {};
    // Text without a comma stays whole and untrimmed; "a, ,b" gives a and b unless a column is
    // named "a, ,b" exactly.
    if (keyText.find(',') == std::string::npos || columns.IndexOf(keyText) >= 0) return {keyText};
    std::vector<std::string> names;
    for (const std::string& part : SplitString(keyText, ","))
        if (const std::string name = Trim(part); !name.empty()) names.push_back(name);
    return names;
}

// The names are joined without spaces; SplitKeyFieldNames trims them either way.
std::string JoinKeyFieldNames(const std::vector<std::string>& names) { return JoinStrings(names, ","); }

std::string KeyNotInColumnsMessage(const std::string& table, const std::string& missing) {
    return Format("Target table \"%s\" primary key \"%s\" is not in column list.", table, missing);
}

TSampleFieldLists TFieldProperties::SampleFieldLists() {
    // Every pointer refers to a member of this object, so the lists must not be used after it is
    // destroyed.
    TSampleFieldLists lists;
    lists.SourceFieldNames = &FieldNames;
    lists.FieldNames = &SelectedFieldNames;
    lists.NumberFields = &NumberFields;
    lists.DateTimeFields = &DateTimeFields;
    lists.DateFormats = &DateFormats;
    lists.FieldTypes = &FieldTypes;
    return lists;
}

}  // namespace quorlix
