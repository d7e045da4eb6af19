/*
 * Builds TDBValue values through factories that call the setters, converts them to text, numbers,
 * Booleans and date-times, and compares them. Each setter only switches the kind tag and writes
 * either the number union or the text buffer, so the buffer keeps its capacity when a value is
 * reused. Text becomes a number or a date-time through from_chars and ParseDbDateTime, which
 * SetValueFromText also uses when a client library hands a column's value as text. In the As
 * conversions, a text that is not wholly a number or date raises EConvertError naming it; in
 * SetValueFromText it simply stays text.
 */
#include "platform/dac/UDBValue.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/dac/UValueText.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TDBValue TDBValue::Text(std::string_view s) {
    TDBValue v;
    v.SetText(s);
    return v;
}
// Sets the fields directly instead of calling SetText, so the moved-in buffer is taken over rather
// than copied.
TDBValue TDBValue::Text(std::string&& s) {
    TDBValue v;
    v.ValueKind = TValueKind::vkText;
    v.Str = std::move(s);
    return v;
}
TDBValue TDBValue::Integer(int64_t i) {
    TDBValue v;
    v.SetInteger(i);
    return v;
}
TDBValue TDBValue::Float(double d) {
    TDBValue v;
    v.SetFloat(d);
    return v;
}
TDBValue TDBValue::Boolean(bool b) {
    TDBValue v;
    v.SetBoolean(b);
    return v;
}
TDBValue TDBValue::DateTime(TDateTime d) {
    TDBValue v;
    v.SetDateTime(d);
    return v;
}
TDBValue TDBValue::Bytes(std::string_view b) {
    TDBValue v;
    v.SetBytes(b);
    return v;
}

TDBValue TDBValue::Bytes(std::string&& b) {
    TDBValue v;
    v.ValueKind = TValueKind::vkBytes;
    v.Str = std::move(b);
    return v;
}

void TDBValue::SetText(std::string_view s) {
    ValueKind = TValueKind::vkText;
    Str.assign(s.data(), s.size());
}
void TDBValue::SetText(const char* data, size_t length) {
    ValueKind = TValueKind::vkText;
    Str.assign(data, length);
}
void TDBValue::SetInteger(int64_t v) {
    ValueKind = TValueKind::vkInteger;
    Num.I = v;
}
void TDBValue::SetFloat(double v) {
    ValueKind = TValueKind::vkFloat;
    Num.D = v;
}
void TDBValue::SetBoolean(bool v) {
    // Stored in the integer slot, so AsLargeInt, AsFloat and operator== read a Boolean as 1 or 0.
    ValueKind = TValueKind::vkBoolean;
    Num.I = v ? 1 : 0;
}
void TDBValue::SetDateTime(TDateTime v) {
    ValueKind = TValueKind::vkDateTime;
    Num.D = v;
}
void TDBValue::SetBytes(std::string_view b) {
    ValueKind = TValueKind::vkBytes;
    Str.assign(b.data(), b.size());
}
void TDBValue::SetBytes(const char* data, size_t length) {
    ValueKind = TValueKind::vkBytes;
    Str.assign(data, length);
}

namespace {

std::string FloatText(double d) {
    std::string s;
    AppendFloat(s, d);
    return s;
}

// An ftDate hint drops the time; other hints add ".zzz" only when the milliseconds are not 0, so a
// whole second stays "hh:nn:ss".
std::string DateText(TDateTime d, TFieldType hint) {
    if (hint == ftDate) return FormatDateTime("yyyy-mm-dd", d);
    TDateParts p = DecodeDateTime(d);
    const char* time = p.MilliSecond != 0 ? "hh:nn:ss.zzz" : "hh:nn:ss";
    if (hint == ftTime) return FormatDateTime(time, d);
    return FormatDateTime(p.MilliSecond != 0 ? "yyyy-mm-dd hh:nn:ss.zzz" : "yyyy-mm-dd hh:nn:ss", d);
}

double TextToFloat(const std::string& s) {
    std::string t = Trim(s);
    double d = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    // The whole trimmed text must parse: "1.5" reads as 1.5, while "1.5x" stops early and raises;
    // the message quotes the untrimmed text.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return d;
}

}  // namespace

namespace {
// Reads exactly n ASCII digits at pos; on a short text or any non-digit it returns false and
// leaves out unchanged.
bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// hh:nn[:ss[.fraction]] at pos; pos moves past it.
bool ParseTimePart(std::string_view s, size_t& pos, int& h, int& n, int& sec, int& ms) {
    sec = 0;
    ms = 0;
    // Requires "hh:nn": two digits, a colon at pos + 2 and two more digits; seconds and a fraction
    // are optional.
    if (!Digits(s, pos, 2, h) || pos + 2 >= s.size() || s[pos + 2] != ':' || !Digits(s, pos + 3, 2, n))
        return false;
    pos += 5;
    if (pos < s.size() && s[pos] == ':') {
        if (!Digits(s, pos + 1, 2, sec)) return false;
        pos += 3;
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            // The first fraction digit counts 100 ms, the next 10, then 1, with smaller parts
            // kept: ".5" gives 500 and ".1234" gives 123.4, rounded to 123.
            double scale = 100;
            double frac = 0;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                frac += (s[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            ms = static_cast<int>(std::lround(frac));
            // A fraction such as ".9996" rounds to 1000, which is held at 999 so it does not spill
            // into the next second.
            if (ms > 999) ms = 999;
        }
    }
    return true;
}
}  // namespace

bool ParseDbDateTime(std::string_view text, TDateTime& out) {
    std::string t = Trim(text);
    std::string_view s = t;
    int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
    size_t pos = 0;
    bool hasDate = false;
    // A date needs at least ten characters with dashes at positions 4 and 7; anything else is
    // tried as a time only, which leaves the date part 0.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, m) || !Digits(s, 8, 2, d)) return false;
        hasDate = true;
        pos = 10;
        if (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) {
            ++pos;
            if (!ParseTimePart(s, pos, h, n, sec, ms)) return false;
        }
    } else {
        if (!ParseTimePart(s, pos, h, n, sec, ms)) return false;
    }
    // A zone suffix (+02, +05:30, Z) is accepted and ignored: values are taken as written.
    if (pos < s.size() && !(s[pos] == '+' || s[pos] == '-' || s[pos] == 'Z' || s[pos] == ' ')) return false;
    TDateTime datePart = 0, timePart = 0;
    if (hasDate && !TryEncodeDate(y, m, d, datePart)) return false;
    if (!TryEncodeTime(h, n, sec, ms, timePart)) return false;
    // A negative date part has the time subtracted, so the fractional part still carries the time
    // of day for dates before day 0.
    out = datePart < 0 ? datePart - timePart : datePart + timePart;
    return true;
}

std::string TDBValue::AsString(TFieldType hint) const {
    switch (ValueKind) {
        case TValueKind::vkNull: return std::string();
        case TValueKind::vkText:
        case TValueKind::vkBytes: return Str;
        case TValueKind::vkInteger: return IntToStr(Num.I);
        case TValueKind::vkFloat: return FloatText(Num.D);
        // The text is "True" or "False", whatever the hint.
        case TValueKind::vkBoolean: return Num.I ? "True" : "False";
        case TValueKind::vkDateTime: return DateText(Num.D, hint);
    }
    return std::string();
}

int64_t TDBValue::AsLargeInt() const {
    switch (ValueKind) {
        case TValueKind::vkNull: return 0;
        case TValueKind::vkText:
        case TValueKind::vkBytes: {
            int64_t v = 0;
            if (TryStrToInt64(Str, v)) return v;
            // A decimal text such as "12.0" from a numeric column still reads as a whole number.
            double d = TextToFloat(Str);
            // Accepts only whole numbers within about ±9.2e18, inside the int64 range: "12.0"
            // gives 12, while "12.5" raises.
            if (d != std::trunc(d) || std::fabs(d) > 9.2e18)
                throw EConvertError("'" + Str + "' is not a valid integer value");
            return static_cast<int64_t>(d);
        }
        case TValueKind::vkInteger:
        case TValueKind::vkBoolean: return Num.I;
        case TValueKind::vkFloat:
        // Rounded to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        case TValueKind::vkDateTime: return static_cast<int64_t>(std::llround(Num.D));
    }
    return 0;
}

int TDBValue::AsInteger() const {
    int64_t v = AsLargeInt();
    // Reuses AsLargeInt's conversion and errors, then raises for a value outside int, quoting its
    // AsString text.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError("'" + AsString() + "' is not a valid integer value");
    return static_cast<int>(v);
}

double TDBValue::AsFloat() const {
    switch (ValueKind) {
        case TValueKind::vkNull: return 0;
        case TValueKind::vkText:
        case TValueKind::vkBytes: return TextToFloat(Str);
        case TValueKind::vkInteger:
        case TValueKind::vkBoolean: return static_cast<double>(Num.I);
        case TValueKind::vkFloat:
        case TValueKind::vkDateTime: return Num.D;
    }
    return 0;
}

bool TDBValue::AsBoolean() const {
    switch (ValueKind) {
        case TValueKind::vkNull: return false;
        case TValueKind::vkText:
        case TValueKind::vkBytes: {
            std::string t = Trim(Str);
            // Trimmed single letters and yes/no are matched in any letter case before TryStrToBool
            // is tried.
            if (SameText(t, "t") || SameText(t, "y") || SameText(t, "yes")) return true;
            if (SameText(t, "f") || SameText(t, "n") || SameText(t, "no")) return false;
            bool b = false;
            if (TryStrToBool(t, b)) return b;
            throw EConvertError("'" + Str + "' is not a valid boolean value");
        }
        case TValueKind::vkInteger:
        case TValueKind::vkBoolean: return Num.I != 0;
        case TValueKind::vkFloat:
        case TValueKind::vkDateTime: return Num.D != 0;
    }
    return false;
}

TDateTime TDBValue::AsDateTime() const {
    switch (ValueKind) {
        case TValueKind::vkNull: return 0;
        case TValueKind::vkText:
        case TValueKind::vkBytes: {
            TDateTime d = 0;
            if (ParseDbDateTime(Str, d)) return d;
            throw EConvertError("'" + Str + "' is not a valid date and time");
        }
        case TValueKind::vkInteger:
        // An integer reads as a whole number of days with no time part.
        case TValueKind::vkBoolean: return static_cast<double>(Num.I);
        case TValueKind::vkFloat:
        case TValueKind::vkDateTime: return Num.D;
    }
    return 0;
}

std::string TDBValue::AsBytes() const {
    return ValueKind == TValueKind::vkBytes || ValueKind == TValueKind::vkText ? Str : AsString();
}

bool TDBValue::operator==(const TDBValue& other) const {
    // Values of different kinds never compare equal, so Integer(1) differs from Boolean(true) and
    // Text("1").
    if (ValueKind != other.ValueKind) return false;
    switch (ValueKind) {
        case TValueKind::vkNull: return true;
        case TValueKind::vkText:
        case TValueKind::vkBytes: return Str == other.Str;
        case TValueKind::vkInteger:
        case TValueKind::vkBoolean: return Num.I == other.Num.I;
        case TValueKind::vkFloat:
        case TValueKind::vkDateTime: return Num.D == other.Num.D;
    }
    return false;
}

}  // namespace quorlix

namespace quorlix {
std::string DateTimeBindText(TDateTime value, TFieldType dataType) {
    TDBValue v;
    v.SetDateTime(value);
    // Any type other than ftDate and ftTime is written in the full date and time form.
    return v.AsString(dataType == ftDate || dataType == ftTime ? dataType : ftDateTime);
}

bool IsBinaryFieldType(TFieldType t) {
    switch (t) {
        case ftBlob:
        case ftBytes:
        case ftVarBytes:
        case ftGraphic:
        case ftOraBlob:
        case ftTypedBinary:
        case ftParadoxOle:
        case ftDBaseOle: return true;
        default: return false;
    }
}

void SetValueFromText(TDBValue& v, const char* p, size_t n, TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftAutoInc: {
            int64_t x = 0;
            auto r = std::from_chars(p, p + n, x);
            // The whole text must be consumed: a trailing blank or an out-of-range number leaves
            // the value as text.
            if (r.ec == std::errc() && r.ptr == p + n)
                v.SetInteger(x);
            else
                v.SetText(p, n);
            return;
        }
        case ftFloat: {
            double d = 0;
            auto r = std::from_chars(p, p + n, d);
            if (r.ec == std::errc() && r.ptr == p + n)
                v.SetFloat(d);
            else
                v.SetText(p, n);
            return;
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            TDateTime d = 0;
            // Date, time and date-time columns all go through the same parser, so the column type
            // does not restrict which form is accepted.
            if (ParseDbDateTime(std::string_view(p, n), d))
                v.SetDateTime(d);
            else
                v.SetText(p, n);
            return;
        }
        default: v.SetText(p, n); return;
    }
}

}  // namespace quorlix
