#pragma once
// Parameters of a query: TParam (one named parameter, optionally an array of values for array
// execution) and TParams (the list, built from the ":name" markers of the SQL text).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/UDBValue.h"
#include "platform/dac/UFieldTypes.h"

namespace quorlix {

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// One value slot of a parameter: the scalar value, or one element of its array.
class TParamValue {
public:
    const TDBValue& Value() const { return Val; }
    void SetValue(const TDBValue& v) { Val = v; }
    bool IsNull() const { return Val.IsNull(); }
    void Clear() { Val.Clear(); }

    void SetAsString(std::string_view v) { Val.SetText(v); }
    void SetAsWideString(std::string_view v) { Val.SetText(v); }  // texts are UTF-8 throughout
    void SetAsMemo(std::string_view v) { Val.SetText(v); }
    void SetAsInteger(int v) { Val.SetInteger(v); }
    void SetAsLargeInt(int64_t v) { Val.SetInteger(v); }
    void SetAsFloat(double v) { Val.SetFloat(v); }
    void SetAsBoolean(bool v) { Val.SetBoolean(v); }
    void SetAsDateTime(TDateTime v) { Val.SetDateTime(v); }
    void SetAsBytes(std::string_view v) { Val.SetBytes(v); }

    std::string AsString() const { return Val.AsString(); }
    int AsInteger() const { return Val.AsInteger(); }
    int64_t AsLargeInt() const { return Val.AsLargeInt(); }
    double AsFloat() const { return Val.AsFloat(); }
    bool AsBoolean() const { return Val.AsBoolean(); }
    TDateTime AsDateTime() const { return Val.AsDateTime(); }

private:
    TDBValue Val;
};

// A named parameter. Its DataType says how the provider binds it: ftUnknown binds by the kind of the
// value; a text value bound to a numeric or date type is handed to the server as text for it to
// convert. Blob types (ftBlob, ftMemo, ...) bind their bytes/text whole.
//
// Array execution: Items(i) is element i (0-based) of the parameter's array; element 0 is the
// scalar value itself. The size of the arrays is TParams::ArraySize.
class TParam : public TParamValue {
public:
    explicit TParam(std::string name) : Name(std::move(name)) {}

    std::string Name;
    TFieldType DataType = ftUnknown;
    TParamType ParamType = ptUnknown;

    // Clears the value and every array element; the data type stays.
    void ClearAll();
    // Element i of the array; i must be below the owning list's ArraySize.
    TParamValue& Items(size_t i);
    const TParamValue& Items(size_t i) const;
    TParamValue& operator[](size_t i) { return Items(i); }

    // Loads the parameter from a file's bytes with the given blob type; EInOutError naming the file
    // when it cannot be read.
    void LoadFromFile(const std::string& fileName, TFieldType blobType);
    // The parameter's value from bytes with the given blob type (ftMemo/ftWideMemo keep them as text).
    void LoadFromBytes(std::string_view bytes, TFieldType blobType);

private:
    friend class TParams;
    std::vector<TParamValue> Extra;  // elements 1.. of the array
};

class TParams {
public:
    TParams() = default;
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    size_t Count() const { return List.size(); }
    TParam& operator[](size_t i) { return *List.at(i); }
    const TParam& operator[](size_t i) const { return *List.at(i); }
    // nullptr when there is no parameter of that name (letter case ignored).
    TParam* FindParam(std::string_view name) const;
    // EDatabaseError "Parameter 'name' not found" when absent.
    TParam& ParamByName(std::string_view name) const;
    int IndexOf(std::string_view name) const;

    // Rebuilds the list for these names; parameters whose name stays keep their value and type.
    void SetNames(const std::vector<std::string>& names);
    TParam& Add(const std::string& name);
    void Clear();

    // Number of value rows for array execution (1 = scalar). Setting it sizes every parameter's
    // array; new elements are null.
    size_t ArraySize() const { return Size; }
    void SetArraySize(size_t n);

private:
    std::vector<std::unique_ptr<TParam>> List;
    size_t Size = 1;
};

}  // namespace quorlix
