#pragma once
// TDBValue: one value of a field, a parameter or a loader cell. A small tagged value: null, text,
// 64-bit integer, double, Boolean, TDateTime or bytes. Texts are UTF-8; bytes are raw.
//
// Conversions follow the data-access conventions the program relies on: a null reads as "" / 0 /
// false; a text converts to a number or date only when it is one (else EConvertError naming the text);
// AsString of a number is its shortest round-trip decimal text with "." as separator.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dac/UFieldTypes.h"
#include "platform/rtl/UDateUtils.h"

namespace quorlix {

enum class TValueKind : uint8_t { vkNull, vkText, vkInteger, vkFloat, vkBoolean, vkDateTime, vkBytes };

class TDBValue {
public:
    TDBValue() = default;
    // A copy takes the text only of a text or bytes value: a reused null or number keeps a stale
    // text buffer (for its capacity) that is not part of its value. Assignment keeps this value's
    // buffer capacity.
    TDBValue(const TDBValue& other) : ValueKind(other.ValueKind), Num(other.Num) {
        if (other.HasText()) Str = other.Str;
    }
    TDBValue& operator=(const TDBValue& other) {
        if (this != &other) {
            ValueKind = other.ValueKind;
            Num = other.Num;
            if (other.HasText()) Str.assign(other.Str);
        }
        return *this;
    }
    TDBValue(TDBValue&&) noexcept = default;
    TDBValue& operator=(TDBValue&&) noexcept = default;
    static TDBValue Text(std::string_view s);
    static TDBValue Text(std::string&& s);  // takes the string's buffer
    static TDBValue Text(const char* s) { return Text(std::string_view(s)); }
    static TDBValue Integer(int64_t v);
    static TDBValue Float(double v);
    static TDBValue Boolean(bool v);
    static TDBValue DateTime(TDateTime v);
    static TDBValue Bytes(std::string_view b);
    static TDBValue Bytes(std::string&& b);  // takes the string's buffer
    static TDBValue Bytes(const char* b) { return Bytes(std::string_view(b)); }

    TValueKind Kind() const { return ValueKind; }
    bool IsNull() const { return ValueKind == TValueKind::vkNull; }

    // Setters keep the text buffer's capacity, so a row reused for the next fetch does not allocate.
    void Clear() { ValueKind = TValueKind::vkNull; }
    // Clear, and frees the text buffer when its capacity is above maxCapacity (for values kept
    // for reuse, so that one large value does not stay allocated).
    void Clear(size_t maxCapacity) {
        ValueKind = TValueKind::vkNull;
        if (Str.capacity() > maxCapacity) std::string().swap(Str);
    }
    void SetText(std::string_view s);
    void SetText(const char* data, size_t length);
    // Makes the value an empty text and returns its buffer (its capacity kept), for a caller that
    // writes the text in place instead of copying it from a text of its own.
    std::string& TextBuffer() {
        ValueKind = TValueKind::vkText;
        Str.clear();
        return Str;
    }
    void SetInteger(int64_t v);
    void SetFloat(double v);
    void SetBoolean(bool v);
    void SetDateTime(TDateTime v);
    void SetBytes(std::string_view b);
    void SetBytes(const char* data, size_t length);

    // Moves the text of a text or bytes value into out (out's own buffer is let go) and leaves
    // this value null; false, changing nothing, for another kind.
    bool TakeText(std::string& out) {
        if (!HasText()) return false;
        std::string taken(std::move(Str));
        out.swap(taken);
        Str.clear();
        ValueKind = TValueKind::vkNull;
        return true;
    }

    // The text of a text or bytes value without a copy. Only meaningful for those kinds: another
    // kind may hold a stale text left from a reused value.
    const std::string& RawText() const { return Str; }
    // The stored number as it is (integer, float, boolean or date-time), for providers that bind it.
    int64_t RawInteger() const { return Num.I; }
    double RawFloat() const { return Num.D; }

    // hint: the field type the value belongs to; it picks the text form of a date-time value
    // (ftDate "yyyy-mm-dd", ftTime "hh:nn:ss", others "yyyy-mm-dd hh:nn:ss", with ".zzz" when the
    // milliseconds are not 0).
    std::string AsString(TFieldType hint = ftUnknown) const;
    int AsInteger() const;  // EConvertError when the value is out of the 32-bit range
    int64_t AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    std::string AsBytes() const;  // the bytes of a bytes value, else the AsString text

    bool operator==(const TDBValue& other) const;

private:
    bool HasText() const { return ValueKind == TValueKind::vkText || ValueKind == TValueKind::vkBytes; }
    TValueKind ValueKind = TValueKind::vkNull;
    union {
        int64_t I;
        double D;
    } Num{0};
    std::string Str;
};

// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss[.fraction]]" (also with 'T') and "hh:nn[:ss[.fraction]]",
// as servers write them; a zone suffix is ignored, fractions are rounded to milliseconds.
bool ParseDbDateTime(std::string_view text, TDateTime& out);

}  // namespace quorlix

namespace quorlix {
// The text a date-time value is written as when a provider binds it as text (ftDate: "yyyy-mm-dd",
// ftTime: "hh:nn:ss[.zzz]", others "yyyy-mm-dd hh:nn:ss[.zzz]").
std::string DateTimeBindText(TDateTime value, TFieldType dataType);
// True for the field types whose values are bytes (ftBlob, ftBytes, ftVarBytes, ftGraphic, ...).
bool IsBinaryFieldType(TFieldType t);
// A value a client library hands as text, typed by its column's field type: ftSmallint, ftInteger,
// ftWord, ftLargeint and ftAutoInc as an integer, ftFloat as a double, ftDate, ftTime and ftDateTime
// as a date-time (ParseDbDateTime), each only when the whole text is one; otherwise (a number out of
// range, "infinity", a zero date), and for every other type, the text unchanged. Nothing is lost or
// turned into 0.
void SetValueFromText(TDBValue& v, const char* p, size_t n, TFieldType type);
}  // namespace quorlix
