/*
 * Tests that TDBValue converts between kinds, and that reused values carry only their current
 * value. It also checks that database date-time texts are parsed and written back in ISO form.
 * Finally it checks that TParams keeps values by name when the names change and bounds-checks
 * array items.
 */
#include <gtest/gtest.h>

#include "platform/dac/UDBError.h"
#include "platform/dac/UDBValue.h"
#include "platform/dac/UUniParams.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

TEST(DBValue, ConvertsBetweenKinds) {
    EXPECT_EQ(TDBValue::Integer(-42).AsString(), "-42");
    EXPECT_EQ(TDBValue::Float(0.1).AsString(), "0.1");
    EXPECT_EQ(TDBValue::Boolean(true).AsString(), "True");
    // Blanks around a number are ignored when text is read as an integer.
    EXPECT_EQ(TDBValue::Text(" 17 ").AsInteger(), 17);
    // A text with a zero fraction such as "12.0" still reads as a whole number.
    EXPECT_EQ(TDBValue::Text("12.0").AsLargeInt(), 12);
    EXPECT_DOUBLE_EQ(TDBValue::Text("2.5").AsFloat(), 2.5);
    EXPECT_TRUE(TDBValue::Text("t").AsBoolean());
    EXPECT_FALSE(TDBValue::Text("0").AsBoolean());
    // A default-constructed value is null, and it reads as an empty text or as 0 instead of
    // throwing.
    EXPECT_EQ(TDBValue().AsString(), "");
    EXPECT_EQ(TDBValue().AsInteger(), 0);
    EXPECT_TRUE(TDBValue().IsNull());
    EXPECT_THROW(TDBValue::Text("abc").AsInteger(), EConvertError);
    // 2^40 does not fit AsInteger's range and throws, while AsLargeInt returns it unchanged.
    EXPECT_THROW(TDBValue::Integer(int64_t(1) << 40).AsInteger(), EConvertError);
    EXPECT_EQ(TDBValue::Integer(int64_t(1) << 40).AsLargeInt(), int64_t(1) << 40);
}

// Values are reused (fetch blocks, loader rows): a null or a number that held a text before keeps
// that buffer only for its capacity; copies and assignments carry the value, never the old text.
TEST(DBValue, ReusedValuesCopyOnlyTheirOwnValue) {
    // The 40-character text is replaced by an integer; the copy must show "7" and an empty
    // RawText, not the old characters.
    TDBValue v = TDBValue::Text(std::string(40, 'o'));
    v.SetInteger(7);
    TDBValue copy = v;
    EXPECT_EQ(copy.Kind(), TValueKind::vkInteger);
    EXPECT_EQ(copy.AsString(), "7");
    EXPECT_TRUE(copy.RawText().empty());
    v.Clear();
    TDBValue target = TDBValue::Text("before");
    // Assigning a null over a text leaves the target null, not holding "before".
    target = v;
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(target.AsString(), "");
    // Two bytes with a leading NUL: the explicit length keeps the NUL in the value.
    target = TDBValue::Bytes(std::string("\0b", 2));
    TDBValue texts = TDBValue::Text(std::string(50, 't'));
    texts = target;
    EXPECT_EQ(texts, target);
    EXPECT_EQ(texts.AsBytes(), std::string("\0b", 2));
    texts.Clear(16);
    EXPECT_TRUE(texts.IsNull());
    texts.SetText("again");
    EXPECT_EQ(texts.AsString(), "again");
}

TEST(DBValue, DateTimesReadServerTextsAndWriteIsoTexts) {
    TDateTime d = 0;
    // The "+02" offset is not applied to the clock time, and the microseconds are shown only to
    // milliseconds when written back.
    ASSERT_TRUE(ParseDbDateTime("2024-02-29 13:45:06.123456+02", d));
    TDBValue v = TDBValue::DateTime(d);
    EXPECT_EQ(v.AsString(), "2024-02-29 13:45:06.123");
    EXPECT_EQ(v.AsString(ftDate), "2024-02-29");
    EXPECT_EQ(v.AsString(ftTime), "13:45:06.123");
    ASSERT_TRUE(ParseDbDateTime("1899-12-29 06:00:00", d));
    // An integer part of -1 is the day before 1899-12-30, and .25 is six hours counted forward
    // from that day although the number is negative.
    EXPECT_DOUBLE_EQ(d, -1.25);
    // A time alone is accepted and gives a value that prints as that time.
    ASSERT_TRUE(ParseDbDateTime("23:59:59", d));
    EXPECT_EQ(TDBValue::DateTime(d).AsString(ftTime), "23:59:59");
    EXPECT_FALSE(ParseDbDateTime("2024-13-01", d));
    EXPECT_FALSE(ParseDbDateTime("tomorrow", d));
    // Text keeps its "T" separator as given; only after parsing to a date-time is it written with
    // a blank.
    EXPECT_EQ(TDBValue::Text("2001-01-02T03:04:05").AsString(), "2001-01-02T03:04:05");
    EXPECT_EQ(TDBValue::DateTime(TDBValue::Text("2001-01-02T03:04:05").AsDateTime()).AsString(),
              "2001-01-02 03:04:05");
}

TEST(Params, NamesKeepValuesAndArraysGrow) {
    TParams p;
    p.SetNames({"a", "b"});
    // Names are looked up without regard to case: "A" finds "a".
    p.ParamByName("A").SetAsInteger(5);
    // Reordering and extending the names keeps "a"'s value, and the new name "c" starts null.
    p.SetNames({"b", "a", "c"});
    EXPECT_EQ(p.ParamByName("a").AsInteger(), 5);
    EXPECT_TRUE(p.ParamByName("c").IsNull());
    EXPECT_THROW(p.ParamByName("zz"), EDatabaseError);
    // With an array size of 3, items 0 to 2 exist and index 3 throws.
    p.SetArraySize(3);
    p[0].Items(2).SetAsString("x");
    EXPECT_EQ(p[0].Items(2).AsString(), "x");
    EXPECT_TRUE(p[0].Items(1).IsNull());
    EXPECT_THROW(p[0].Items(3), EDatabaseError);
    p[0].ClearAll();
    EXPECT_TRUE(p[0].Items(2).IsNull());
}

}  // namespace
}  // namespace quorlix
