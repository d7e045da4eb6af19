#pragma once
// Fields of an open data set: TField describes one result column and reads the value of the current
// row; TFields is the ordered list. Fields belong to their data set and live until it closes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/UDBValue.h"
#include "platform/dac/UFieldTypes.h"
#include "platform/dac/UUniProvider.h"

namespace quorlix {

class TUniDataSet;
class TStringList;

class TField {
public:
    TField(TUniDataSet* dataSet, int index, const TColumnDesc& desc, TFieldType dataType);

    const std::string& FieldName() const { return Desc.Name; }
    TFieldType DataType() const { return Type; }
    // Characters of a sized text, bytes of a sized binary; for ftBCD/ftFMTBcd the number of decimals.
    int Size() const { return Desc.Size; }
    int Precision() const { return Desc.Precision; }
    int Scale() const { return Desc.Scale; }
    bool Required() const { return Desc.Required; }
    const std::string& NativeType() const { return Desc.NativeType; }
    int Index() const { return FieldIndex; }  // 0-based position in the data set

    // Display format a window may set (kept, not applied by the data set).
    std::string DisplayFormat;

    // Value of the current row; null when the data set has no current row.
    const TDBValue& Value() const;
    bool IsNull() const { return Value().IsNull(); }
    // Text of the value: dates as "yyyy-mm-dd" / "hh:nn:ss" / "yyyy-mm-dd hh:nn:ss[.zzz]" by type,
    // Booleans "True"/"False", bytes raw; fixed-length texts lose their trailing blanks when the
    // data set trims them (TrimFixedChar).
    std::string AsString() const;
    // The AsString text into out, reusing its buffer (no allocation once it has grown).
    void AssignString(std::string& out) const;
    int AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    std::string AsBytes() const;
    std::string AsWideString() const { return AsString(); }

    // Writing (the data set must be in edit or insert state; see TUniDataSet::Edit).
    void SetValue(const TDBValue& value);
    void Clear() { SetValue(TDBValue()); }
    // A text read by the field's type: whole numbers, numbers ("." as separator), Booleans
    // ("True"/"False", "1"/"0", "Yes"/"No"), dates as DB servers write them, bytes as they are;
    // an empty text is NULL except for text fields. EConvertError names a text that does not fit.
    void SetAsString(const std::string& text);
    void SetAsInteger(int64_t value) { SetValue(TDBValue::Integer(value)); }
    void SetAsFloat(double value) { SetValue(TDBValue::Float(value)); }
    void SetAsBoolean(bool value) { SetValue(TDBValue::Boolean(value)); }
    void SetAsDateTime(TDateTime value) { SetValue(TDBValue::DateTime(value)); }
    void SetAsBytes(const std::string& bytes) { SetValue(TDBValue::Bytes(bytes)); }
    // True when the data set can change the rows and this field is one it writes.
    bool CanModify() const;

private:
    TUniDataSet* DataSet;  // not owned: the owner
    int FieldIndex;
    TColumnDesc Desc;
    TFieldType Type;
};

class TFields {
public:
    size_t Count() const { return List.size(); }
    TField& operator[](size_t i) const { return *List.at(i); }
    // The field of that name in the same letter case, else the first one whose name differs only
    // in letter case; nullptr when absent.
    TField* FindField(std::string_view name) const;
    // EDatabaseError "Field 'name' not found" when absent.
    TField& FieldByName(std::string_view name) const;
    void GetFieldNames(TStringList& names) const;

    void Clear() { List.clear(); }
    void Add(std::unique_ptr<TField> field) { List.push_back(std::move(field)); }

private:
    std::vector<std::unique_ptr<TField>> List;
};

// The field type the data set reports for a provider's type: with the connection option
// "UseUnicode" true, text types become their wide forms (ftString -> ftWideString, ftFixedChar ->
// ftFixedWideChar, ftMemo -> ftWideMemo); the values stay UTF-8 either way.
TFieldType ReportedFieldType(TFieldType providerType, bool useUnicode);

}  // namespace quorlix
