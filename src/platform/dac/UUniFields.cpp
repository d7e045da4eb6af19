/*
 * TField keeps no value of its own: it reads through its data set's CurrentValue and writes
 * through SetFieldValue, so what it shows follows the data set's current row and edit buffer.
 * AssignString turns that value into text, and SetAsString parses a text by the field's type into
 * a typed value. TFields finds fields by name, preferring an exact match over a match that differs
 * only in letter case. ReportedFieldType swaps text types for their wide forms when Unicode is on.
 */
#include "platform/dac/UUniFields.h"

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniDataSet.h"
#include "platform/dac/UValueText.h"
#include "platform/rtl/UNumberText.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TField::TField(TUniDataSet* dataSet, int index, const TColumnDesc& desc, TFieldType dataType)
    : DataSet(dataSet), FieldIndex(index), Desc(desc), Type(dataType) {}

const TDBValue& TField::Value() const { return DataSet->CurrentValue(FieldIndex); }

std::string TField::AsString() const {
    std::string s;
    AssignString(s);
    return s;
}

void TField::AssignString(std::string& out) const {
    const TDBValue& v = Value();
    if (v.Kind() == TValueKind::vkText || v.Kind() == TValueKind::vkBytes) {
        const std::string& s = v.RawText();
        // Trimming applies only to text values of fixed-length types while TrimFixedChar is set;
        // bytes are always passed on raw. For example, "ab  " becomes "ab", and "   " finds no
        // non-blank, so it becomes empty.
        if ((Type == ftFixedChar || Type == ftFixedWideChar) && DataSet->Options.TrimFixedChar &&
            v.Kind() == TValueKind::vkText) {
            size_t e = s.find_last_not_of(' ');
            if (e == std::string::npos)
                out.clear();
            else
                out.assign(s, 0, e + 1);
        } else {
            out.assign(s);
        }
        return;
    }
    // Numbers as TDBValue::AsString writes them (UValueText's texts), without a new string.
    if (v.Kind() == TValueKind::vkInteger) {
        // Clearing and then appending reuses the capacity out already has.
        out.clear();
        AppendInteger(out, v.RawInteger());
        return;
    }
    if (v.Kind() == TValueKind::vkFloat) {
        out.clear();
        AppendFloat(out, v.RawFloat());
        return;
    }
    // Null, dates, Booleans and the other kinds are converted by TDBValue::AsString, which is
    // given the field type.
    out = v.AsString(Type);
}

int TField::AsInteger() const { return Value().AsInteger(); }
int64_t TField::AsLargeInt() const { return Value().AsLargeInt(); }
double TField::AsFloat() const { return Value().AsFloat(); }
bool TField::AsBoolean() const { return Value().AsBoolean(); }
TDateTime TField::AsDateTime() const { return Value().AsDateTime(); }
std::string TField::AsBytes() const { return Value().AsBytes(); }

void TField::SetValue(const TDBValue& value) { DataSet->SetFieldValue(FieldIndex, value); }

// Both the data set as a whole and this particular column must allow writing.
bool TField::CanModify() const { return DataSet->CanModify() && DataSet->CanModifyField(FieldIndex); }

namespace {
[[noreturn]] void NotValid(const std::string& text, const char* what) {
    throw EConvertError("'" + text + "' is not a valid " + what);
}
}  // namespace

void TField::SetAsString(const std::string& text) {
    // For these types the text is stored exactly as given, untrimmed, and an empty text stays an
    // empty text rather than becoming NULL.
    const bool textType = Type == ftString || Type == ftWideString || Type == ftFixedChar ||
                          Type == ftFixedWideChar || Type == ftMemo || Type == ftWideMemo ||
                          Type == ftFmtMemo || Type == ftOraClob || Type == ftGuid || Type == ftUnknown ||
                          Type == ftVariant;
    if (textType) {
        SetValue(TDBValue::Text(text));
        return;
    }
    // Every other type is trimmed before parsing, and an empty or all-blank text clears the field
    // to NULL. For example, " " written to an integer field becomes NULL.
    const std::string t = Trim(text);
    if (t.empty()) {
        Clear();
        return;
    }
    switch (Type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftAutoInc: {
            int64_t n = 0;
            // The error message quotes the text as the caller passed it, not the trimmed one.
            if (!TryStrToInt64(t, n)) NotValid(text, "integer value");
            SetValue(TDBValue::Integer(n));
            return;
        }
        case ftFloat:
        case ftCurrency: {
            double d = 0;
            if (!TryStrToFloat(t, d)) NotValid(text, "floating point value");
            SetValue(TDBValue::Float(d));
            return;
        }
        case ftBCD:
        case ftFMTBcd: {
            // Kept as its digits, so no decimal is lost on the way to the server.
            double d = 0;
            // The parse only checks that the text is a number. The trimmed digits are stored as
            // written, so "1.10" stays "1.10".
            if (!TryStrToFloat(t, d)) NotValid(text, "BCD value");
            SetValue(TDBValue::Text(t));
            return;
        }
        case ftBoolean: {
            // "-1" also counts as true. Any text not listed here, such as "2", raises.
            if (SameText(t, "true") || t == "1" || t == "-1" || SameText(t, "yes"))
                SetValue(TDBValue::Boolean(true));
            else if (SameText(t, "false") || t == "0" || SameText(t, "no"))
                SetValue(TDBValue::Boolean(false));
            else
                NotValid(text, "boolean value");
            return;
        }
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: {
            TDateTime d = 0;
            if (!ParseDbDateTime(t, d)) NotValid(text, "date and time");
            SetValue(TDBValue::DateTime(d));
            return;
        }
        default:
            // Types not handled above get the untrimmed text: binary types store it as bytes and
            // the rest as text.
            if (IsBinaryFieldType(Type))
                SetValue(TDBValue::Bytes(text));
            else
                SetValue(TDBValue::Text(text));
            return;
    }
}

TField* TFields::FindField(std::string_view name) const {
    // A field of that very name before one that differs in letter case only: a document may hold
    // "Name" and "name" side by side.
    TField* sameText = nullptr;
    // An exact match returns at once, even when a case-only match appeared earlier. With fields
    // "NAME" and "Name", a lookup of "Name" gives the second field and a lookup of "name" gives
    // the first.
    for (auto& f : List) {
        if (f->FieldName() == name) return f.get();
        if (!sameText && SameText(f->FieldName(), name)) sameText = f.get();
    }
    return sameText;
}

TField& TFields::FieldByName(std::string_view name) const {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError("Field '" + std::string(name) + "' not found");
}

void TFields::GetFieldNames(TStringList& names) const {
    // The list is emptied first, so afterwards it holds only these field names.
    names.Clear();
    for (auto& f : List) names.Add(f->FieldName());
}

TFieldType ReportedFieldType(TFieldType providerType, bool useUnicode) {
    // Without Unicode the provider's type passes through unchanged.
    if (!useUnicode) return providerType;
    switch (providerType) {
        case ftString: return ftWideString;
        case ftFixedChar: return ftFixedWideChar;
        case ftMemo: return ftWideMemo;
        default: return providerType;
    }
}

}  // namespace quorlix
