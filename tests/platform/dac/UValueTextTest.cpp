/*
 * Checks the text forms values take on their way to a server: backslash escaping, float and
 * integer text, hex, bind text by field type, and typing text that comes from a client. Escaping
 * runs in two modes, with and without NUL escapes. A parameterized suite covers named cases, and a
 * brute-force test compares every byte at every position with a plain byte-by-byte walk. Further
 * tests check that floats read back exactly and match TDBValue's own string. Typed parsing is
 * checked to happen only for a whole, in-range text, and a moved string is shown to keep its
 * buffer inside a TDBValue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/dac/UDBValue.h"
#include "platform/dac/UValueText.h"
#include "platform/rtl/UDateUtils.h"

namespace quorlix {
namespace {

// kCopy leaves NUL bytes as they are, while kLoad writes them as a backslash and '0', as the "Nul"
// case shows.
constexpr TBackslashEscapes kCopy(false);
constexpr TBackslashEscapes kLoad(true);

struct TEscapeCase {
    const char* Name;
    std::string In;
    std::string Copy;  // without NUL escapes
    std::string Load;  // with them
};
void PrintTo(const TEscapeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class Escaping : public ::testing::TestWithParam<TEscapeCase> {};

// The first call writes after "prefix|", showing AppendEscaped appends and leaves earlier text
// alone.
TEST_P(Escaping, WritesEachSpecialByteAsItsPairAndKeepsTheRest) {
    const TEscapeCase& c = GetParam();
    std::string out = "prefix|";
    AppendEscaped(out, c.In, kCopy);
    EXPECT_EQ(out, "prefix|" + c.Copy);
    out.clear();
    AppendEscaped(out, c.In, kLoad);
    EXPECT_EQ(out, c.Load);
}

// "OnlySpecials" is two backslashes and a tab. Each backslash doubles, giving four, and the tab
// becomes "\t".
INSTANTIATE_TEST_SUITE_P(
    Texts, Escaping,
    ::testing::Values(TEscapeCase{"Empty", "", "", ""},
                      TEscapeCase{"Plain", "value-12 \xF0\x9F\x98\x80", "value-12 \xF0\x9F\x98\x80",
                                  "value-12 \xF0\x9F\x98\x80"},
                      TEscapeCase{"Specials", "a\tb\nc\rd\\e", "a\\tb\\nc\\rd\\\\e", "a\\tb\\nc\\rd\\\\e"},
                      TEscapeCase{"OnlySpecials", "\\\\\t", "\\\\\\\\\\t", "\\\\\\\\\\t"},
                      TEscapeCase{"Nul", std::string("x\0y", 3), std::string("x\0y", 3), "x\\0y"},
                      TEscapeCase{"TrailingSpecial", "end\n", "end\\n", "end\\n"}),
    [](const ::testing::TestParamInfo<TEscapeCase>& i) { return std::string(i.param.Name); });

// The escaping reads texts a word at a time: every byte value, at every position of texts around
// the word size and after a run of plain bytes, comes out as a byte-by-byte walk writes it.
TEST(ValueText, EscapingAgreesWithAByteWalkAtEveryPosition) {
    // Reference escaper: a backslash, tab, newline and carriage return become two-character pairs.
    // NUL becomes a pair only when nul is set, and every other byte is copied.
    auto walk = [](const std::string& in, bool nul) {
        std::string out;
        for (char ch : in) {
            switch (ch) {
                case '\\': out += "\\\\"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\0':
                    if (nul)
                        out += "\\0";
                    else
                        out += ch;
                    break;
                default: out += ch;
            }
        }
        return out;
    };
    // The lengths sit on both sides of 8 and 16 and cover a partial third word, so each probed
    // byte lands at a word's start, middle, end and tail.
    for (size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 23u}) {
        for (size_t at = 0; at < length; ++at) {
            for (int b = 0; b < 256; ++b) {
                std::string in(length, 'a');
                in[at] = static_cast<char>(b);
                // A high-bit byte also ends the text, unless the probed byte is itself the last
                // one, which this would overwrite.
                if (at + 1 < length) in[length - 1] = '\xE9';  // a byte with the high bit set
                for (bool nul : {false, true}) {
                    std::string out = "p";
                    AppendEscaped(out, in, nul ? kLoad : kCopy);
                    ASSERT_EQ(out, "p" + walk(in, nul))
                        << "length " << length << " at " << at << " byte " << b;
                }
            }
        }
    }
}

TEST(ValueText, NumbersReadBackExactlyAndMatchAsString) {
    // The values include ones that need 17 significant digits, the smallest subnormal, a negative
    // zero, NaN and both infinities. Every output must equal TDBValue::Float's own string.
    const double floats[] = {0.1,
                             -0.0,
                             1e300,
                             5e-324,
                             1.0 / 3,
                             66666.666666666672,
                             9007199254740993.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double d : floats) {
        std::string out;
        AppendFloat(out, d);
        EXPECT_EQ(out, TDBValue::Float(d).AsString());
        if (std::isfinite(d)) {
            // Only finite values are checked for reading back to the same double.
            EXPECT_EQ(std::strtod(out.c_str(), nullptr), d) << out;
        }
    }
    std::string out;
    AppendFloat(out, std::numeric_limits<double>::quiet_NaN());
    AppendFloat(out, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(out, "NaN-INF");
    out.clear();
    // The minimum has no positive counterpart, so it must be written without negating it first.
    AppendInteger(out, std::numeric_limits<int64_t>::min());
    out += ' ';
    AppendInteger(out, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(out, "-9223372036854775808 9223372036854775807");
}

TEST(ValueText, HexAndBindTexts) {
    std::string out;
    // The last argument selects upper-case digits: "007fabff" in lower case, then "AB".
    AppendHex(out, std::string("\x00\x7f\xab\xff", 4), false);
    AppendHex(out, "\xab", true);
    EXPECT_EQ(out, "007fabffAB");

    struct TBindCase {
        TDBValue Value;
        TFieldType Type;
        std::string Text;
    } cases[] = {
        {TDBValue(), ftUnknown, ""},
        {TDBValue::Text("a\tb"), ftString, "a\tb"},
        {TDBValue::Bytes(std::string("\x01\x00", 2)), ftBlob, std::string("\x01\x00", 2)},
        {TDBValue::Boolean(true), ftBoolean, "yes"},
        {TDBValue::Boolean(false), ftUnknown, "no"},
        {TDBValue::Integer(-7), ftInteger, "-7"},
        {TDBValue::Float(2.5), ftFloat, "2.5"},
        {TDBValue::DateTime(EncodeDate(2024, 2, 29)), ftDate, "2024-02-29"},
        {TDBValue::DateTime(EncodeDateTime(2024, 2, 29, 1, 2, 3, 4)), ftDateTime, "2024-02-29 01:02:03.004"},
    };
    // Null gives empty text and booleans take the given true and false words. Bytes are copied
    // raw, NUL included, and dates and datetimes are written year first, datetimes with
    // milliseconds. False with ftUnknown still gives "no", so for booleans the value's kind
    // decides.
    for (const auto& c : cases) {
        std::string text = "=";
        AppendBindText(text, c.Value, c.Type, "yes", "no");
        EXPECT_EQ(text, "=" + c.Text);
    }
}

// Text is typed only when all of it parses and fits the field. A trailing space, letters, an empty
// text, an out-of-range integer or 1e999 each keep the exact text. ftFMTBcd stays text too.
TEST(ValueText, TextFromClientsIsTypedOnlyWhenItIsWhole) {
    struct TCase {
        std::string Text;
        TFieldType Type;
        TValueKind Kind;
    } cases[] = {
        {"-42", ftInteger, TValueKind::vkInteger},
        {"9223372036854775807", ftLargeint, TValueKind::vkInteger},
        {"99999999999999999999", ftLargeint, TValueKind::vkText},  // out of range: kept, never 0
        {"12abc", ftSmallint, TValueKind::vkText},
        {"", ftInteger, TValueKind::vkText},
        {"1.5e3", ftFloat, TValueKind::vkFloat},
        {"1.5 ", ftFloat, TValueKind::vkText},
        {"1e999", ftFloat, TValueKind::vkText},
        {"2024-02-29 13:45:06", ftDateTime, TValueKind::vkDateTime},
        {"infinity", ftDate, TValueKind::vkText},
        {"12:30:00", ftTime, TValueKind::vkDateTime},
        {"123.45", ftFMTBcd, TValueKind::vkText},
        {"abc", ftString, TValueKind::vkText},
    };
    for (const auto& c : cases) {
        // Starting from Integer(1) shows the earlier value is always replaced, never kept or
        // zeroed.
        TDBValue v = TDBValue::Integer(1);
        SetValueFromText(v, c.Text.data(), c.Text.size(), c.Type);
        EXPECT_EQ(v.Kind(), c.Kind) << c.Text;
        if (c.Kind == TValueKind::vkText) {
            EXPECT_EQ(v.RawText(), c.Text);
        }
    }
    // A default-constructed value takes the typed result as well.
    TDBValue v;
    SetValueFromText(v, "1.5", 3, ftFloat);
    EXPECT_DOUBLE_EQ(v.AsFloat(), 1.5);
    SetValueFromText(v, "-42", 3, ftInteger);
    EXPECT_EQ(v.AsLargeInt(), -42);
}

TEST(ValueText, TemporaryStringsAreTakenOver) {
    std::string big(100, 'x');
    const char* buffer = big.data();
    TDBValue t = TDBValue::Text(std::move(big));
    EXPECT_EQ(t.Kind(), TValueKind::vkText);
    // A moved string keeps its buffer: the value's text points at the same data.
    EXPECT_EQ(t.RawText().data(), buffer);
    EXPECT_EQ(TDBValue::Bytes(std::string("ab")).Kind(), TValueKind::vkBytes);
    EXPECT_EQ(TDBValue::Text("lit").RawText(), "lit");
    EXPECT_EQ(TDBValue::Bytes("lit").Kind(), TValueKind::vkBytes);
}

}  // namespace
}  // namespace quorlix
