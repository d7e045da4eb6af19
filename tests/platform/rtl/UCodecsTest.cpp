/*
 * Checks conversions between UTF-8, UTF-16 in both byte orders, CP1252 and any named encoding,
 * both in one call and through a TTextConverter fed in chunks. ConvertEncoding and TTextConverter
 * throw EConvertError on bad input unless TInvalidBytes::Replace is given, which writes U+FFFD in
 * its place. The chunked tests need a converter to carry a cut multi-byte sequence from one
 * Convert call to the next, and to hold nothing after Finish or Reset. IsValidUtf8 is checked to
 * refuse overlong forms, surrogates, values above U+10FFFF and cut sequences.
 */
#include "platform/rtl/UCodecs.h"

#include <gtest/gtest.h>

#include "platform/rtl/USysUtils.h"

using namespace quorlix;

namespace {

// "Grüße €" with a character outside the basic plane.
const std::string kUtf8 =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x82\xAC\xF0\x9F\x98\x80";
// The UTF-16LE form of kUtf8, as the first test requires; the explicit length of 18 keeps the zero
// bytes, where a plain C string would stop.
const std::string kUtf16LE("G\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20\x3D\xD8\x00\xDE", 18);

TEST(Codecs, Utf16BothWays) {
    EXPECT_EQ(Utf8ToUtf16LE(kUtf8), kUtf16LE);
    EXPECT_EQ(Utf16LEToUtf8(kUtf16LE), kUtf8);
    std::string be = Utf8ToUtf16BE(kUtf8);
    ASSERT_EQ(be.size(), kUtf16LE.size());
    // UTF-16BE holds the same code units with the two bytes of each swapped, so every pair is
    // compared crosswise.
    for (size_t i = 0; i + 1 < be.size(); i += 2) {
        EXPECT_EQ(be[i], kUtf16LE[i + 1]);
        EXPECT_EQ(be[i + 1], kUtf16LE[i]);
    }
    EXPECT_EQ(Utf16BEToUtf8(be), kUtf8);
    EXPECT_EQ(Utf8ToUtf16LE(""), "");
}

// Both directions use CP1252, where byte 0x80 stands for the euro sign.
TEST(Codecs, AnsiIsCp1252) {
    EXPECT_EQ(AnsiToUtf8("Gr\xFC\xDF"
                         "e \x80"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(Utf8ToAnsi("Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x82\xAC"),
              "Gr\xFC\xDF"
              "e \x80");
    // A character CP1252 lacks becomes "?", once per character; an undefined byte becomes U+FFFD.
    EXPECT_EQ(Utf8ToAnsi("a\xC5\x82"
                         "b\xF0\x9F\x98\x80"),
              "a?b?");
    EXPECT_EQ(AnsiToUtf8("a\x81"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(Codecs, ConvertEncodingErrors) {
    EXPECT_EQ(ConvertEncoding("caf\xE9", "ISO-8859-1", "UTF-8"), "caf\xC3\xA9");
    EXPECT_EQ(ConvertEncoding("\xC1\xCF\xD7", "KOI8-R", "UTF-8"), "\xD0\xB0\xD0\xBE\xD0\xB2");
    try {
        ConvertEncoding(
            "ab\xFF"
            "cd",
            "UTF-8", "UTF-16LE");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // The offset counts bytes of the input: "ab" takes offsets 0 and 1, so the bad byte is at
        // 2.
        EXPECT_EQ(e.Message(),
                  "Cannot convert text from UTF-8 to UTF-16LE: invalid or unconvertible bytes at offset 2");
    }
    try {
        ConvertEncoding("x", "NO-SUCH-CODE", "UTF-8");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Unknown text encoding \"NO-SUCH-CODE\"");
    }
    // An unknown target name is refused just as an unknown source is.
    EXPECT_THROW(ConvertEncoding("x", "UTF-8", "NO-SUCH-CODE"), EConvertError);
    // A sequence cut at the very end is invalid too.
    EXPECT_THROW(ConvertEncoding("ab\xE2\x82", "UTF-8", "UTF-16LE"), EConvertError);
    // With Replace, the same cut tail becomes one U+FFFD instead of an error, so converting UTF-8
    // to itself serves as a repair.
    EXPECT_EQ(ConvertEncoding("ab\xE2\x82", "UTF-8", "UTF-8", TInvalidBytes::Replace), "ab\xEF\xBF\xBD");
    // Known names include lower-case forms such as cp1251.
    EXPECT_TRUE(IsEncodingKnown("cp1251"));
    EXPECT_TRUE(IsEncodingKnown("MACINTOSH"));
    EXPECT_FALSE(IsEncodingKnown("NO-SUCH-CODE"));
}

// Every way of cutting the input into two or three chunks gives the same text.
struct TChunkCase {
    const char* From;
    std::string Bytes;
};
void PrintTo(const TChunkCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.From); }

class ChunkedConversion : public ::testing::TestWithParam<TChunkCase> {};

// For a text of n bytes every pair of cut points a <= b is tried, including empty chunks at either
// end; one converter serves all rounds, so Finish must leave it ready for the next text, and a
// PendingBytes of zero shows nothing was held back.
TEST_P(ChunkedConversion, KeepsCutSequencesBetweenChunks) {
    const std::string& bytes = GetParam().Bytes;
    const std::string whole = ConvertEncoding(bytes, GetParam().From, "UTF-8");
    TTextConverter conv(GetParam().From, "UTF-8");
    for (size_t a = 0; a <= bytes.size(); ++a) {
        for (size_t b = a; b <= bytes.size(); ++b) {
            std::string out;
            conv.Convert(std::string_view(bytes).substr(0, a), out);
            conv.Convert(std::string_view(bytes).substr(a, b - a), out);
            conv.Convert(std::string_view(bytes).substr(b), out);
            conv.Finish(out);
            ASSERT_EQ(out, whole) << a << "," << b;
            EXPECT_EQ(conv.PendingBytes(), 0u);
        }
    }
}

// The cases cover multi-byte UTF-8, surrogate pairs in UTF-16LE, a double-byte code page and a
// stateful encoding whose escape sequences switch character sets, so a cut may also fall inside an
// escape.
INSTANTIATE_TEST_SUITE_P(Encodings, ChunkedConversion,
                         ::testing::Values(TChunkCase{"UTF-8", kUtf8}, TChunkCase{"UTF-16LE", kUtf16LE},
                                           TChunkCase{"CP936", "a\xD6\xD0\xCE\xC4z"},
                                           TChunkCase{"ISO-2022-JP", "\x1B$B$3$l\x1B(Bx"}));

TEST(Codecs, ChunkedReplaceAndReset) {
    TTextConverter conv("UTF-8", "UTF-8", TInvalidBytes::Replace);
    std::string out;
    // The last two bytes begin a three-byte sequence; they are held back rather than replaced,
    // since the next chunk may complete it.
    conv.Convert("a\xE2\x82", out);
    EXPECT_EQ(conv.PendingBytes(), 2u);
    conv.Convert(
        "\xAC\xFF"
        "b",
        out);
    // The held bytes join the next chunk's first byte into a whole character; only the 0xFF, which
    // no sequence can use, becomes U+FFFD.
    conv.Finish(out);
    EXPECT_EQ(out,
              "a\xE2\x82\xAC\xEF\xBF\xBD"
              "b");
    conv.Convert("\xE2", out);
    // Reset drops the held lead byte without writing anything for it.
    conv.Reset();
    EXPECT_EQ(conv.PendingBytes(), 0u);
}

struct TUtf8Case {
    std::string Text;
    bool Valid;
};
void PrintTo(const TUtf8Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.Text); }

class Utf8Validity : public ::testing::TestWithParam<TUtf8Case> {};

// Strict means the decoded value itself is checked, not only the pattern of lead and continuation
// bytes; a leading byte order mark counts as valid text.
TEST_P(Utf8Validity, IsStrict) { EXPECT_EQ(IsValidUtf8(GetParam().Text), GetParam().Valid); }

INSTANTIATE_TEST_SUITE_P(Texts, Utf8Validity,
                         ::testing::Values(TUtf8Case{"", true}, TUtf8Case{"plain", true},
                                           TUtf8Case{kUtf8, true}, TUtf8Case{"\xEF\xBB\xBFmark", true},
                                           TUtf8Case{"\xF4\x8F\xBF\xBF", true},
                                           TUtf8Case{"\xC3", false},              // cut
                                           TUtf8Case{"\xC0\xAF", false},          // overlong
                                           TUtf8Case{"\xE0\x80\xAF", false},      // overlong
                                           TUtf8Case{"\xED\xA0\x80", false},      // surrogate
                                           TUtf8Case{"\xF4\x90\x80\x80", false},  // above U+10FFFF
                                           TUtf8Case{"\xFF", false}, TUtf8Case{"caf\xE9", false},
                                           TUtf8Case{"\xE2\x28\xA1", false}));

}  // namespace
