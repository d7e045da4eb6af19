#include "platform/dac/UUniFields.h"

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniDataSet.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TField::TField(TUniDataSet* dataSet, int index, const TColumnDesc& desc, TFieldType dataType)
    : DataSet(dataSet), FieldIndex(index), Desc(desc), Type(dataType) {}

const TDBValue& TField::Value() const { return DataSet->CurrentValue(FieldIndex); }

std::string TField::AsString() const {
    const TDBValue& v = Value();
    if ((Type == ftFixedChar || Type == ftFixedWideChar) && DataSet->Options.TrimFixedChar &&
        v.Kind() == TValueKind::vkText) {
        const std::string& s = v.RawText();
        size_t e = s.find_last_not_of(' ');
        return e == std::string::npos ? std::string() : s.substr(0, e + 1);
    }
    return v.AsString(Type);
}

int TField::AsInteger() const { return Value().AsInteger(); }
int64_t TField::AsLargeInt() const { return Value().AsLargeInt(); }
double TField::AsFloat() const { return Value().AsFloat(); }
bool TField::AsBoolean() const { return Value().AsBoolean(); }
TDateTime TField::AsDateTime() const { return Value().AsDateTime(); }
std::string TField::AsBytes() const { return Value().AsBytes(); }

TField* TFields::FindField(std::string_view name) const {
    for (auto& f : List)
        if (SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TField& TFields::FieldByName(std::string_view name) const {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError("Field '" + std::string(name) + "' not found");
}

void TFields::GetFieldNames(TStringList& names) const {
    names.Clear();
    for (auto& f : List) names.Add(f->FieldName());
}

TFieldType ReportedFieldType(TFieldType providerType, bool useUnicode) {
    if (!useUnicode) return providerType;
    switch (providerType) {
        case ftString: return ftWideString;
        case ftFixedChar: return ftFixedWideChar;
        case ftMemo: return ftWideMemo;
        default: return providerType;
    }
}

}  // namespace quorlix
