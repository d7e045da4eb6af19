// Our relaxed Extended JSON writer against libbson's own (bson_as_relaxed_extended_json), value by
// value: a table of cases, then random nested documents of every BSON type. Ours writes doubles in
// their shortest form where libbson writes "%.20g": libbson's text is compared with its doubles
// rewritten so, everything else byte for byte; the doubles have a table of their own. Strings and
// keys that are not valid UTF-8 keep their bytes in ours, where libbson writes no text at all: the
// table gives those texts, and the random documents are compared with libbson's text of the same
// document holding a marker in place of each invalid sequence, the markers then put back. No server
// needed.
#include <bson/bson.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "DeepBson.h"
#include "platform/dac/providers/mongodb/UBsonJson.h"

namespace quorlix {
namespace {

struct TBsonFree {
    void operator()(char* p) const { bson_free(p); }
};

// The shortest text of a double that reads back to it, ".0" after only digits and '-'.
std::string ShortestDouble(double d) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string text(buf, r.ptr);
    if (text.find_first_not_of("0123456789-") == std::string::npos) text += ".0";
    return text;
}

// A JSON text with each number that has a fraction or an exponent (libbson's doubles; its integers
// have neither) read and written again in its shortest form; strings and everything else as they are.
std::string WithShortestDoubles(const std::string& json) {
    std::string out;
    size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            size_t j = i + 1;
            while (j < json.size() && json[j] != '"') j += json[j] == '\\' ? 2 : 1;
            out.append(json, i, j + 1 - i);
            i = j + 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t j = i + 1;
            while (j < json.size() && std::strchr("0123456789+-.eE", json[j]) && json[j] != '\0') ++j;
            const std::string number = json.substr(i, j - i);
            out += number.find_first_of(".eE") == std::string::npos
                       ? number
                       : ShortestDouble(std::strtod(number.c_str(), nullptr));
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// libbson's text of a whole document, its doubles in their shortest form; "(null)" when it writes
// none.
std::string LibbsonJson(const bson_t* doc) {
    size_t len = 0;
    std::unique_ptr<char, TBsonFree> s(bson_as_relaxed_extended_json(doc, &len));
    return s ? WithShortestDoubles(std::string(s.get(), len)) : std::string("(null)");
}

// libbson's text of one value inside a document: the value alone of { "v" : value }.
std::string LibbsonValueJson(const bson_iter_t* it) {
    bson_t tmp = BSON_INITIALIZER;
    bson_append_value(&tmp, "v", 1, bson_iter_value(const_cast<bson_iter_t*>(it)));
    std::string s = LibbsonJson(&tmp);
    bson_destroy(&tmp);
    if (s == "(null)") return s;
    return s.substr(8, s.size() - 10);  // "{ \"v\" : " ... " }"
}

// Our text of a whole document; "(left to libbson)" when the writer declines it. A declined
// append must leave the buffer as it was.
std::string OurJson(const bson_t* doc) {
    std::string out = "prefix";
    if (!AppendBsonDocumentJson(out, bson_get_data(doc), doc->len)) {
        EXPECT_EQ(out, "prefix");
        return "(left to libbson)";
    }
    return out.substr(6);
}

std::string OurValueJson(const bson_iter_t* it) {
    std::string out = "prefix";
    if (!AppendBsonElementJson(out, it->raw, it->len, bson_iter_offset(const_cast<bson_iter_t*>(it)),
                               bson_iter_key_len(it))) {
        EXPECT_EQ(out, "prefix");
        return "(left to libbson)";
    }
    return out.substr(6);
}

// The sequences that are not valid UTF-8 that the random documents hold, and the marker that stands
// for each in the reference documents libbson writes ('~' occurs in no other text of theirs).
const char* const kInvalidUtf8[] = {"\xff",     "\xc0\x80", "\xed\xa0\x80",
                                    "\xe2\x82", "\x80",     "\xf8\x88\x80\x80\x80"};

std::string InvalidUtf8Marker(size_t i) { return "~BAD" + std::to_string(i) + "~"; }

// A text of libbson with each marker replaced by the sequence it stands for.
std::string Unmarked(std::string text) {
    for (size_t i = 0; i < std::size(kInvalidUtf8); ++i) {
        const std::string marker = InvalidUtf8Marker(i);
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
            text.replace(at, marker.size(), kInvalidUtf8[i]);
    }
    return text;
}

// Compares our text of doc and of each of its members (and so, below them, of their documents and
// arrays) with libbson's text of reference, the same document with markers in place of the
// sequences that are not valid UTF-8 (doc itself when it holds none), the markers put back. Our
// writer must write every one of them.
void CompareAll(const bson_t* doc, const bson_t* reference, const std::string& label) {
    EXPECT_EQ(OurJson(doc), Unmarked(LibbsonJson(reference))) << label;
    bson_iter_t it, ref;
    if (!bson_iter_init(&it, doc) || !bson_iter_init(&ref, reference)) return;
    while (bson_iter_next(&it)) {
        ASSERT_TRUE(bson_iter_next(&ref)) << label;
        EXPECT_EQ(OurValueJson(&it), Unmarked(LibbsonValueJson(&ref)))
            << label << " member " << bson_iter_key(&ref);
    }
}

// ---------------------------------------------------------------------------------------------
// Cases

struct TJsonCase {
    const char* Name;
    void (*Build)(bson_t* doc);
    // nullptr: libbson's text. Else our text of a document that holds strings or keys that are
    // not valid UTF-8, of which libbson writes none.
    const char* Expected;
};

void AppendDoubles(bson_t* b, std::initializer_list<double> values) {
    int i = 0;
    for (double d : values) {
        const std::string key = "d" + std::to_string(i++);
        bson_append_double(b, key.c_str(), -1, d);
    }
}

const TJsonCase kCases[] = {
    {"Empty", [](bson_t*) {}, nullptr},
    {"Int32AndInt64",
     [](bson_t* b) {
         BSON_APPEND_INT32(b, "a", 0);
         BSON_APPEND_INT32(b, "b", INT32_MIN);
         BSON_APPEND_INT32(b, "c", INT32_MAX);
         BSON_APPEND_INT64(b, "d", INT64_MIN);
         BSON_APPEND_INT64(b, "e", INT64_MAX);
         BSON_APPEND_INT64(b, "f", (int64_t{1} << 53) + 1);
     },
     nullptr},
    {"Doubles",
     [](bson_t* b) {
         AppendDoubles(b, {1.0,
                           0.1,
                           -0.0,
                           0.0,
                           3.14,
                           100.0,
                           1e15,
                           1e16,
                           1e17,
                           1e20,
                           1e21,
                           1e22,
                           1e-7,
                           1e-5,
                           1e300,
                           -1e-300,
                           5e-324,
                           2.2250738585072014e-308,
                           2.2250738585072009e-308,
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           9007199254740993.0,
                           123456789012345678.0,
                           0.30000000000000004,
                           -2.5,
                           12345.678});
     },
     nullptr},
    {"NonFiniteDoubles",
     [](bson_t* b) {
         AppendDoubles(b, {std::nan(""), -std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()});
     },
     nullptr},
    {"Strings",
     [](bson_t* b) {
         const char s[] = "a\"b\\c\n\t\r\b\f\x01\x1f\x7f/ \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbf";
         bson_append_utf8(b, "s", -1, s, sizeof s - 1);
         bson_append_utf8(b, "nul", -1, "a\0b", 3);
         bson_append_utf8(b, "empty", -1, "", 0);
         bson_append_utf8(b, "k\"e\\y\n\x02 \xc3\xa9", -1, "v", 1);
         bson_append_utf8(b, "", 0, "empty key", -1);
     },
     nullptr},
    {"InvalidUtf8Value", [](bson_t* b) { bson_append_utf8(b, "s", -1, "a\xff!", 3); },
     "{ \"s\" : \"a\xff!\" }"},
    {"Surrogate", [](bson_t* b) { bson_append_utf8(b, "s", -1, "\xed\xa0\x80", 3); },
     "{ \"s\" : \"\xed\xa0\x80\" }"},
    {"OverlongNul", [](bson_t* b) { bson_append_utf8(b, "s", -1, "\xc0\x80", 2); },
     "{ \"s\" : \"\xc0\x80\" }"},
    {"AboveUnicode", [](bson_t* b) { bson_append_utf8(b, "s", -1, "\xf4\x90\x80\x80", 4); },
     "{ \"s\" : \"\xf4\x90\x80\x80\" }"},
    {"TruncatedSequence", [](bson_t* b) { bson_append_utf8(b, "s", -1, "ab\xe2\x82", 4); },
     "{ \"s\" : \"ab\xe2\x82\" }"},
    {"InvalidUtf8Key", [](bson_t* b) { bson_append_int32(b, "k\xfe", -1, 1); }, "{ \"k\xfe\" : 1 }"},
    // What JSON must escape is escaped next to the bytes kept.
    {"InvalidUtf8AmongEscapes", [](bson_t* b) { bson_append_utf8(b, "s\n", -1, "\"\xff\n\x01\\\xfe", 6); },
     "{ \"s\\n\" : \"\\\"\xff\\n\\u0001\\\\\xfe\" }"},
    // Inside documents and arrays, where the value is the JSON text of its field.
    {"InvalidUtf8Nested",
     [](bson_t* b) {
         bson_t d, a, e;
         BSON_APPEND_DOCUMENT_BEGIN(b, "d", &d);
         bson_append_utf8(&d, "s", -1, "caf\xe9", 4);
         bson_append_document_end(b, &d);
         BSON_APPEND_ARRAY_BEGIN(b, "a", &a);
         BSON_APPEND_UTF8(&a, "0", "x");
         bson_append_utf8(&a, "1", -1, "\xfe", 1);
         bson_append_array_end(b, &a);
         bson_append_document_begin(b, "k\xff", -1, &e);
         BSON_APPEND_INT32(&e, "n\xc0", 2);
         bson_append_document_end(b, &e);
     },
     "{ \"d\" : { \"s\" : \"caf\xe9\" }, \"a\" : [ \"x\", \"\xfe\" ], \"k\xff\" : { \"n\xc0\" : 2 } }"},
    {"Dates",
     [](bson_t* b) {
         const int64_t ms[] = {0,
                               1,
                               999,
                               1000,
                               1700000000123,
                               951782400000 /* 2000-02-29 */,
                               253402300799999,
                               -1,
                               -1000,
                               -62135596800000,
                               INT64_MIN};
         int i = 0;
         for (int64_t m : ms) bson_append_date_time(b, ("t" + std::to_string(i++)).c_str(), -1, m);
     },
     nullptr},
    {"DatesAfter9999",
     [](bson_t* b) {
         bson_append_date_time(b, "t", -1, 253402300800000);
         bson_append_date_time(b, "u", -1, 253402300800123);
         bson_append_date_time(b, "v", -1, INT64_MAX);
     },
     nullptr},
    {"EmbeddedAndArrays",
     [](bson_t* b) {
         bson_t c, d, e, f;
         BSON_APPEND_DOCUMENT_BEGIN(b, "empty", &c);
         bson_append_document_end(b, &c);
         BSON_APPEND_ARRAY_BEGIN(b, "none", &d);
         bson_append_array_end(b, &d);
         BSON_APPEND_DOCUMENT_BEGIN(b, "a", &e);
         BSON_APPEND_INT32(&e, "b", 1);
         BSON_APPEND_ARRAY_BEGIN(&e, "c", &f);
         BSON_APPEND_INT32(&f, "0", 1);
         BSON_APPEND_UTF8(&f, "1", "x");
         bson_append_array_end(&e, &f);
         bson_append_document_end(b, &e);
     },
     nullptr},
    {"Binary",
     [](bson_t* b) {
         const uint8_t bin[] = {0, 1, 2, 250, 251, 252, 253};
         for (uint32_t n = 0; n <= 7; ++n)
             bson_append_binary(b, ("b" + std::to_string(n)).c_str(), -1, BSON_SUBTYPE_BINARY, bin, n);
         bson_append_binary(b, "uuid", -1, BSON_SUBTYPE_UUID, bin, 4);
         bson_append_binary(b, "old", -1, BSON_SUBTYPE_BINARY_DEPRECATED, bin, 3);
         bson_append_binary(b, "user", -1, static_cast<bson_subtype_t>(0x80), bin, 2);
     },
     nullptr},
    {"OtherTypes",
     [](bson_t* b) {
         bson_oid_t o;
         bson_oid_init_from_string(&o, "0123456789abcdef01234567");
         bson_append_oid(b, "o", -1, &o);
         bson_append_regex(b, "r", -1, "a\"b/\\d\xc3\xa9", "xmsiz");
         bson_append_regex(b, "r2", -1, "", "");
         bson_append_timestamp(b, "ts", -1, 4294967295u, 7);
         bson_append_minkey(b, "mi", -1);
         bson_append_maxkey(b, "ma", -1);
         bson_append_undefined(b, "u", -1);
         bson_append_null(b, "n", -1);
         bson_append_bool(b, "t", -1, true);
         bson_append_bool(b, "f", -1, false);
         bson_append_dbpointer(b, "p", -1, "coll\"x", &o);
         bson_append_code(b, "c", -1, "function(){return \"x\";}\n");
         bson_append_symbol(b, "s", -1, "sym\x01", -1);
         bson_decimal128_t dec;
         for (const char* d :
              {"1.2345E+300", "-0", "NaN", "-Infinity", "0.000001", "12345678901234567890123456789012345"}) {
             bson_decimal128_from_string(d, &dec);
             bson_append_decimal128(b, d, -1, &dec);
         }
     },
     nullptr},
    {"CodeWithScope",
     [](bson_t* b) {
         bson_t scope = BSON_INITIALIZER, empty = BSON_INITIALIZER;
         BSON_APPEND_INT32(&scope, "x", 1);
         BSON_APPEND_UTF8(&scope, "y", "z\n");
         bson_append_code_with_scope(b, "cs", -1, "code \"q\"", &scope);
         bson_append_code_with_scope(b, "empty", -1, "", &empty);
         bson_destroy(&scope);
     },
     nullptr},
};

void PrintTo(const TJsonCase& c, std::ostream* os) { *os << c.Name; }

class BsonJsonCase : public ::testing::TestWithParam<TJsonCase> {};

TEST_P(BsonJsonCase, GivesLibbsonsText) {
    bson_t doc = BSON_INITIALIZER;
    GetParam().Build(&doc);
    if (GetParam().Expected) {
        const std::string expected = GetParam().Expected;
        EXPECT_EQ(OurJson(&doc), expected);
        EXPECT_EQ(LibbsonJson(&doc), "(null)");  // libbson drops the whole document
        bson_iter_t it;
        ASSERT_TRUE(bson_iter_init(&it, &doc));
        while (bson_iter_next(&it)) {
            EXPECT_NE(expected.find(" : " + OurValueJson(&it)), std::string::npos) << bson_iter_key(&it);
        }
    } else {
        CompareAll(&doc, &doc, GetParam().Name);
    }
    bson_destroy(&doc);
}

INSTANTIATE_TEST_SUITE_P(Types, BsonJsonCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The texts users see for doubles: as short as reads back to the same double, a whole number still
// a double, the same inside documents and arrays; integers as they are.
TEST(BsonJson, DoublesInTheirShortestForm) {
    struct TDoubleCase {
        double Value;
        const char* Text;
    };
    // clang-format off
    const TDoubleCase cases[] = {
        {70.57, "70.57"},     {0.1, "0.1"},         {-2.5, "-2.5"},       {0.30000000000000004, "0.30000000000000004"},
        {1.0, "1.0"},         {100.0, "100.0"},     {-0.0, "-0.0"},       {0.0, "0.0"},
        {1e300, "1e+300"},    {1e16, "1e+16"},      {1e-7, "1e-07"},      {5e-324, "5e-324"},
        {123456789012345678.0, "123456789012345680.0"},                  {-1.7976931348623157e308, "-1.7976931348623157e+308"},
        {std::nan(""), "{ \"$numberDouble\" : \"NaN\" }"},
        {std::numeric_limits<double>::infinity(), "{ \"$numberDouble\" : \"Infinity\" }"},
        {-std::numeric_limits<double>::infinity(), "{ \"$numberDouble\" : \"-Infinity\" }"},
    };
    // clang-format on
    for (const TDoubleCase& c : cases) {
        bson_t doc = BSON_INITIALIZER, sub, arr;
        bson_append_double(&doc, "d", -1, c.Value);
        BSON_APPEND_DOCUMENT_BEGIN(&doc, "sub", &sub);
        bson_append_double(&sub, "d", -1, c.Value);
        BSON_APPEND_INT32(&sub, "i", 1);
        bson_append_document_end(&doc, &sub);
        BSON_APPEND_ARRAY_BEGIN(&doc, "arr", &arr);
        bson_append_double(&arr, "0", -1, c.Value);
        bson_append_array_end(&doc, &arr);
        const std::string text = c.Text;
        EXPECT_EQ(OurJson(&doc), "{ \"d\" : " + text + ", \"sub\" : { \"d\" : " + text +
                                     ", \"i\" : 1 }, \"arr\" : [ " + text + " ] }");
        // libbson reads the text back as the same double, a double still.
        bson_error_t error;
        bson_t* back =
            bson_new_from_json(reinterpret_cast<const uint8_t*>(OurJson(&doc).c_str()), -1, &error);
        ASSERT_NE(back, nullptr) << error.message;
        bson_iter_t it;
        ASSERT_TRUE(bson_iter_init_find(&it, back, "d"));
        EXPECT_EQ(bson_iter_type(&it), BSON_TYPE_DOUBLE) << c.Text;
        const double readBack = bson_iter_double(&it);
        if (c.Value == c.Value) {
            EXPECT_EQ(std::memcmp(&readBack, &c.Value, sizeof readBack), 0) << c.Text;
        } else {
            EXPECT_NE(readBack, readBack);
        }
        bson_destroy(back);
        bson_destroy(&doc);
    }
}

// Nesting of any depth is written whole (libbson cuts it at 200 levels with "{ ... }"), documents
// and arrays alike, without running out of stack.
TEST(BsonJson, DeepNestingIsWrittenWhole) {
    for (const unsigned levels : {2u, 150u, 199u, 1000u, 100000u}) {
        for (const bool arrays : {false, true}) {
            SCOPED_TRACE(std::to_string(levels) + (arrays ? " arrays" : " documents"));
            bson_t top = BSON_INITIALIZER;
            test::AppendDeepNesting(&top, levels, arrays, 70.57);
            std::string expected = "{ \"x\" : ";
            for (unsigned i = 1; i < levels; ++i) expected += arrays ? "[ " : "{ \"x\" : ";
            expected += arrays ? "[ 70.57" : "{ \"leaf\" : 70.57";
            for (unsigned i = 0; i < levels; ++i) expected += arrays ? " ]" : " }";
            expected += " }";
            EXPECT_EQ(OurJson(&top), expected);
            if (levels < 200) {
                EXPECT_EQ(OurJson(&top), LibbsonJson(&top));
            }
            bson_iter_t it;
            ASSERT_TRUE(bson_iter_init_find(&it, &top, "x"));
            EXPECT_EQ(OurValueJson(&it), expected.substr(8, expected.size() - 10));
            bson_destroy(&top);
        }
    }
}

// libbson writes no text for these either.
TEST(BsonJson, CorruptDocumentIsLeftToLibbson) {
    bson_t doc = BSON_INITIALIZER;
    BSON_APPEND_UTF8(&doc, "a", "text");
    BSON_APPEND_INT32(&doc, "b", 1);
    std::vector<uint8_t> bytes(bson_get_data(&doc), bson_get_data(&doc) + doc.len);
    const auto libbsonText = [&bytes] {
        bson_t corrupt;
        if (!bson_init_static(&corrupt, bytes.data(), bytes.size())) return std::string("(null)");
        return LibbsonJson(&corrupt);
    };
    bytes[4] = 0x7E;  // an unknown type
    std::string out;
    EXPECT_FALSE(AppendBsonDocumentJson(out, bytes.data(), bytes.size()));
    EXPECT_EQ(libbsonText(), "(null)");
    bytes[4] = 0x02;
    bytes[7] = 0xFF;  // a string length beyond the document
    EXPECT_FALSE(AppendBsonDocumentJson(out, bytes.data(), bytes.size()));
    EXPECT_EQ(libbsonText(), "(null)");
    EXPECT_TRUE(out.empty());
    bson_destroy(&doc);
}

TEST(BsonJson, UtcDateTimeOfMillis) {
    struct TDateCase {
        int64_t Ms;
        const char* Text;
    };
    const TDateCase cases[] = {{0, "1970-01-01 00:00:00"},
                               {-1, "1969-12-31 23:59:59"},
                               {951825600000, "2000-02-29 12:00:00"},
                               {-62135596800000, "0001-01-01 00:00:00"},
                               {253402300799999, "9999-12-31 23:59:59"},
                               {-62162121600000, "0000-02-29 00:00:00"}};
    for (const TDateCase& c : cases) {
        std::string out;
        AppendUtcDateTime(out, SplitUtcMillis(c.Ms), ' ');
        EXPECT_EQ(out, c.Text) << c.Ms;
    }
}

// ---------------------------------------------------------------------------------------------
// Random documents

class TRandomDocuments {
public:
    explicit TRandomDocuments(uint32_t seed) : Rng(seed) {}

    // A document of up to six members nested up to `depth` levels. With Markers, each sequence that
    // is not valid UTF-8 is its marker instead: a generator copied before a Fill gives the same
    // document with markers. HoldsInvalidUtf8 is set when such a sequence was put in.
    void Fill(bson_t* b, int depth, bool isArray) {
        const int n = Pick(0, 6);
        for (int i = 0; i < n; ++i) {
            const std::string key = isArray ? std::to_string(i) : Key();
            AppendRandom(b, key, depth);
        }
    }

    bool Markers = false;
    bool HoldsInvalidUtf8 = false;

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    std::string Text(bool allowNul) {
        static const char* const kPieces[] = {"a",
                                              "Z",
                                              " ",
                                              "\"",
                                              "\\",
                                              "/",
                                              "\n",
                                              "\t",
                                              "\r",
                                              "\b",
                                              "\f",
                                              "\x01",
                                              "\x1f",
                                              "\x7f",
                                              "\xc3\xa9",
                                              "\xe2\x82\xac",
                                              "\xf0\x9f\x98\x80",
                                              "\xed\x9f\xbf",
                                              "\xee\x80\x80",
                                              "\xf4\x8f\xbf\xbf",
                                              "\xdf\xbf",
                                              "0",
                                              "{"};
        std::string s;
        const int n = Pick(0, 12);
        for (int i = 0; i < n; ++i) {
            if (allowNul && Chance(3)) s += '\0';
            s += kPieces[Pick(0, static_cast<int>(std::size(kPieces)) - 1)];
        }
        if (Chance(3)) {
            const auto i = static_cast<size_t>(Pick(0, static_cast<int>(std::size(kInvalidUtf8)) - 1));
            s += Markers ? InvalidUtf8Marker(i) : std::string(kInvalidUtf8[i]);
            HoldsInvalidUtf8 = true;
        }
        return s;
    }

    std::string Key() {
        std::string k = Text(false);
        k.erase(std::remove(k.begin(), k.end(), '\0'), k.end());
        return k;
    }

    double Double() {
        switch (Pick(0, 5)) {
            case 0: {
                uint64_t bits = std::uniform_int_distribution<uint64_t>()(Rng);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                return d;  // any pattern: subnormals, huge exponents, NaNs
            }
            case 1:
                return static_cast<double>(std::uniform_int_distribution<int64_t>(-1000000, 1000000)(Rng));
            case 2: return Pick(-100000, 100000) / std::pow(10.0, Pick(0, 8));
            case 3: return std::ldexp(1.0, Pick(-1074, 1023)) * (Chance(50) ? -1 : 1);
            case 4: {
                static const double kSpecial[] = {0.0,
                                                  -0.0,
                                                  1e21,
                                                  1e-7,
                                                  9007199254740993.0,
                                                  std::numeric_limits<double>::infinity(),
                                                  std::nan("")};
                return kSpecial[Pick(0, static_cast<int>(std::size(kSpecial)) - 1)];
            }
            default: return static_cast<double>(std::uniform_int_distribution<int64_t>()(Rng));
        }
    }

    void AppendRandom(bson_t* b, const std::string& key, int depth) {
        const char* k = key.c_str();
        const int len = static_cast<int>(key.size());
        switch (Pick(0, depth > 0 ? 21 : 19)) {
            case 0: bson_append_double(b, k, len, Double()); break;
            case 1: {
                const std::string s = Text(true);
                bson_append_utf8(b, k, len, s.data(), static_cast<int>(s.size()));
                break;
            }
            case 2: bson_append_int32(b, k, len, std::uniform_int_distribution<int32_t>()(Rng)); break;
            case 3: bson_append_int64(b, k, len, std::uniform_int_distribution<int64_t>()(Rng)); break;
            case 4: bson_append_bool(b, k, len, Chance(50)); break;
            case 5: bson_append_null(b, k, len); break;
            case 6: {
                int64_t ms =
                    Chance(80) ? std::uniform_int_distribution<int64_t>(-62135596800000, 253402300799999)(Rng)
                               : std::uniform_int_distribution<int64_t>()(Rng);
                if (Chance(30)) ms -= ms % 1000;
                bson_append_date_time(b, k, len, ms);
                break;
            }
            case 7: {
                std::vector<uint8_t> bytes(static_cast<size_t>(Pick(0, 10)));
                for (auto& c : bytes) c = static_cast<uint8_t>(Pick(0, 255));
                const auto sub = static_cast<bson_subtype_t>(Chance(50) ? Pick(0, 8) : Pick(0x80, 0xFF));
                bson_append_binary(b, k, len, sub, bytes.data(), static_cast<uint32_t>(bytes.size()));
                break;
            }
            case 8: {
                bson_oid_t o;
                for (auto& c : o.bytes) c = static_cast<uint8_t>(Pick(0, 255));
                bson_append_oid(b, k, len, &o);
                break;
            }
            case 9: bson_append_undefined(b, k, len); break;
            case 10: {
                std::string pattern = Key(), options;
                for (char c : std::string("ilmsuxzg"))
                    if (Chance(30)) options += c;
                bson_append_regex(b, k, len, pattern.c_str(), options.c_str());
                break;
            }
            case 11: {
                bson_append_timestamp(b, k, len, std::uniform_int_distribution<uint32_t>()(Rng),
                                      std::uniform_int_distribution<uint32_t>()(Rng));
                break;
            }
            case 12: bson_append_minkey(b, k, len); break;
            case 13: bson_append_maxkey(b, k, len); break;
            case 14: {
                const std::string code = Text(true);
                bson_append_code(b, k, len, code.c_str());  // up to the first NUL
                break;
            }
            case 15: {
                const std::string symbol = Text(true);
                bson_append_symbol(b, k, len, symbol.data(), static_cast<int>(symbol.size()));
                break;
            }
            case 16: {
                bson_decimal128_t dec;
                dec.high = std::uniform_int_distribution<uint64_t>()(Rng);
                dec.low = std::uniform_int_distribution<uint64_t>()(Rng);
                if (Chance(50))
                    bson_decimal128_from_string(std::to_string(Pick(-100000, 100000)).c_str(), &dec);
                bson_append_decimal128(b, k, len, &dec);
                break;
            }
            case 17: {
                bson_oid_t o;
                for (auto& c : o.bytes) c = static_cast<uint8_t>(Pick(0, 255));
                const std::string collection = Key();
                bson_append_dbpointer(b, k, len, collection.c_str(), &o);
                break;
            }
            case 18: {
                bson_t scope = BSON_INITIALIZER;
                if (depth > 0) Fill(&scope, depth - 1, false);
                const std::string code = Text(false);
                bson_append_code_with_scope(b, k, len, code.c_str(), &scope);
                bson_destroy(&scope);
                break;
            }
            case 19: bson_append_int32(b, k, len, Pick(-5, 5)); break;
            case 20: {
                bson_t child;
                bson_append_document_begin(b, k, len, &child);
                Fill(&child, depth - 1, false);
                bson_append_document_end(b, &child);
                break;
            }
            default: {
                bson_t child;
                bson_append_array_begin(b, k, len, &child);
                Fill(&child, depth - 1, true);
                bson_append_array_end(b, &child);
                break;
            }
        }
    }

    std::mt19937 Rng;
};

TEST(BsonJson, RandomDocumentsGiveLibbsonsText) {
    TRandomDocuments gen(20241215);
    int valid = 0, invalid = 0;
    for (int round = 0; round < 20000; ++round) {
        TRandomDocuments marking = gen;
        marking.Markers = true;
        gen.HoldsInvalidUtf8 = false;
        bson_t doc = BSON_INITIALIZER, reference = BSON_INITIALIZER;
        gen.Fill(&doc, 4, false);
        marking.Fill(&reference, 4, false);
        ++(gen.HoldsInvalidUtf8 ? invalid : valid);
        CompareAll(&doc, &reference, "round " + std::to_string(round));
        bson_destroy(&doc);
        bson_destroy(&reference);
        if (::testing::Test::HasFailure()) break;  // one failing round tells enough
    }
    // Both kinds of document came often enough to tell.
    EXPECT_GT(valid, 10000);
    EXPECT_GT(invalid, 1000);
}

}  // namespace
}  // namespace quorlix
