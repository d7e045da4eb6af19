/*
 * Gives TDataReader its default behaviour. The open variants fall back to Open, filtered values
 * fall back to the raw value, and class names come from the dynamic type without namespaces.
 * CountUnreadRows derives the remaining rows from the record count and RecNo, and only trusts an
 * exact count.
 */
#include "transfer/base/UDataReader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string TransferClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // When demangling fails, the mangled name is used as it is.
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
    // Drop namespaces (and any enclosing scope) so logs show the class as its users know it.
    const size_t colon = name.rfind("::");
    // "quorlix::TPartRowDataReader" gives "TPartRowDataReader".
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

TDataReader::~TDataReader() = default;

int64_t TDataReader::GetRecNo() { return RecNo; }

std::string TDataReader::GetPositionText() { return " Row " + IntToStr(RecNo); }

bool TDataReader::HasFieldNames() { return FieldNamesKnown; }

std::string TDataReader::GetDescription() {
    return "DataReader class " + ClassName() + "\r\n" + " Desc: " + GetSourceText();
}

void TDataReader::OpenDefault() { Open(); }

// n is ignored here, so the whole source is opened.
void TDataReader::OpenFirst(int n) { Open(); }

void TDataReader::OpenForPreview() { Open(); }

std::string TDataReader::FilteredValue(int index) { return GetValue(index); }

std::string_view TDataReader::FilteredValueView(int index, std::string& buffer) {
    // The value is copied into buffer and the view points at it, so the view stays valid as long
    // as buffer does.
    buffer = FilteredValue(index);
    return buffer;
}

int64_t TDataReader::CountUnreadRows() {
    const int64_t total = GetRecordCount();
    // Without an exact count the number left is unknown, so it is -1 while a row remains and 0
    // otherwise.
    if (total < 0 || RecordCountIsEstimate()) return HasRow() ? -1 : 0;
    // With a total of 100 and RecNo 40 this gives 60; a RecNo at or above the total gives 0.
    return total > GetRecNo() ? total - GetRecNo() : 0;
}

bool TDataReader::RecordCountIsEstimate() { return false; }

std::string TDataReader::ClassName() const { return TransferClassName(typeid(*this)); }

}  // namespace quorlix
