/*
 * Stores parameter values and finds parameters by name. A TParam keeps its scalar value as array
 * element 0 and elements 1 and up in Extra. TParams owns the parameters and the array size Size,
 * and it keeps every parameter's Extra at Size - 1 elements, both when it creates a parameter and
 * when the size changes. Name lookups ignore letter case and return the first match in list order.
 */
#include "platform/dac/UUniParams.h"

#include <fstream>
#include <sstream>

#include "platform/dac/UDBError.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

void TParam::ClearAll() {
    Clear();
    for (auto& v : Extra) v.Clear();
}

TParamValue& TParam::Items(size_t i) {
    if (i == 0) return *this;
    // i is at least 1 here, so i - 1 cannot wrap. With ArraySize 3, Extra holds 2 elements: i = 2
    // reads Extra[1], and i = 3 gives 2 >= 2 and raises.
    if (i - 1 >= Extra.size())
        throw EDatabaseError(
            Format("Parameter '%s': array index %d out of range", Name, static_cast<int>(i)));
    return Extra[i - 1];
}

// The const overload delegates to the non-const one, which only reads and never changes the
// parameter.
const TParamValue& TParam::Items(size_t i) const { return const_cast<TParam*>(this)->Items(i); }

void TParam::LoadFromFile(const std::string& fileName, TFieldType blobType) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EInOutError("Cannot open file \"" + fileName + "\"");
    std::ostringstream s;
    s << in.rdbuf();
    LoadFromBytes(s.str(), blobType);
}

void TParam::LoadFromBytes(std::string_view bytes, TFieldType blobType) {
    // DataType is set before the value in both branches: the memo and CLOB types store the bytes
    // as text, and every other type stores them as bytes.
    DataType = blobType;
    if (blobType == ftMemo || blobType == ftWideMemo || blobType == ftFmtMemo || blobType == ftOraClob)
        SetAsString(bytes);
    else
        SetAsBytes(bytes);
}

TParam* TParams::FindParam(std::string_view name) const {
    for (auto& p : List)
        if (SameText(p->Name, name)) return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) const {
    if (TParam* p = FindParam(name)) return *p;
    throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
}

int TParams::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < List.size(); ++i)
        if (SameText(List[i]->Name, name)) return static_cast<int>(i);
    return -1;
}

void TParams::SetNames(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<TParam>> next;
    next.reserve(names.size());
    for (auto& n : names) {
        std::unique_ptr<TParam> p;
        // A matching old parameter is moved out, leaving a null entry that the old check skips. A
        // second occurrence of the same name therefore gets a new parameter. Old parameters that
        // are not named are destroyed when List is replaced.
        for (auto& old : List)
            if (old && SameText(old->Name, n)) {
                p = std::move(old);
                break;
            }
        if (!p) {
            p = std::make_unique<TParam>(n);
            // A new parameter is sized to the current array size, so Items(i) is valid for every i
            // below ArraySize.
            p->Extra.resize(Size - 1);
        }
        next.push_back(std::move(p));
    }
    List = std::move(next);
}

TParam& TParams::Add(const std::string& name) {
    auto p = std::make_unique<TParam>(name);
    p->Extra.resize(Size - 1);
    List.push_back(std::move(p));
    return *List.back();
}

void TParams::Clear() { List.clear(); }

void TParams::SetArraySize(size_t n) {
    // A size of 0 is treated as 1, so Size never drops below 1 and Size - 1 never wraps.
    if (n == 0) n = 1;
    Size = n;
    for (auto& p : List) p->Extra.resize(n - 1);
}

}  // namespace quorlix
