// The document-to-field mapping and the connection-string helpers, without a server.
#include <bson/bson.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/dac/UDBError.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"

namespace quorlix {
namespace {

// One BSON value, given in Extended JSON, with the column type it must map to and the text its
// single row must show; a null Text means the cell must be NULL.
struct TValueCase {
    const char* Name;
    const char* Json;  // the value in Extended JSON
    TFieldType Type;
    const char* Text;  // nullptr: NULL
};
// GoogleTest calls this to print a parameter, so a failing case is shown by its Name alone rather
// than by its raw JSON and byte strings.
void PrintTo(const TValueCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoValueMapping : public ::testing::TestWithParam<TValueCase> {};

// Each case makes its value the only member "v" of one document and maps it with ComplexAsString
// true and a block of 50. It then checks the single column's name and type, and the single row's
// NULL state or text.
TEST_P(MongoValueMapping, GivesTypeAndText) {
    const TValueCase& c = GetParam();
    // The third argument is how many leading documents decide the columns, as the field-discovery
    // tests below show; 50 covers the one document here.
    auto m = MapMongoDocuments({std::string("{\"v\": ") + c.Json + "}"}, true, 50);
    ASSERT_EQ(m.Columns.size(), 1u);
    EXPECT_EQ(m.Columns[0].Name, "v");
    // Types are compared through FieldTypeToName, so a mismatch prints readable names instead of
    // enum numbers.
    EXPECT_EQ(FieldTypeToName(m.Columns[0].DataType), FieldTypeToName(c.Type));
    ASSERT_EQ(m.Rows.size(), 1u);
    if (c.Text == nullptr) {
        EXPECT_TRUE(m.Rows[0][0].IsNull());
    } else {
        EXPECT_FALSE(m.Rows[0][0].IsNull());
        // The text is read with the column's own type, the same way a field would show it.
        EXPECT_EQ(m.Rows[0][0].AsString(m.Columns[0].DataType), c.Text);
    }
}

// DateYear1 is the earliest instant given as a date; one millisecond earlier (DateYear0), or the
// first instant of year 10000, still gives an ftDateTime column but shows the value's Extended
// JSON text. Int64 uses 2^53+1, which a double cannot hold, so its digits prove no conversion
// through double. Null and Undefined give NULL in an ftMemo column. The last argument names each
// generated test after its case.
INSTANTIATE_TEST_SUITE_P(
    BsonTypes, MongoValueMapping,
    ::testing::Values(
        TValueCase{"String", "\"h\\u00e9llo \\ud83d\\ude00\"", ftMemo, "h\xC3\xA9llo \xF0\x9F\x98\x80"},
        TValueCase{"Int32", "{\"$numberInt\": \"-42\"}", ftInteger, "-42"},
        TValueCase{"Int64", "{\"$numberLong\": \"9007199254740993\"}", ftLargeint, "9007199254740993"},
        TValueCase{"Double", "{\"$numberDouble\": \"0.1\"}", ftFloat, "0.1"},
        TValueCase{"DoubleWhole", "{\"$numberDouble\": \"3.0\"}", ftFloat, "3"},
        TValueCase{"DoubleLarge", "{\"$numberDouble\": \"1e20\"}", ftFloat, "1e+20"},
        TValueCase{"Decimal", "{\"$numberDecimal\": \"1.50\"}", ftFMTBcd, "1.50"},
        TValueCase{"True", "true", ftBoolean, "True"}, TValueCase{"False", "false", ftBoolean, "False"},
        TValueCase{"Date", "{\"$date\": \"2024-02-29T23:59:58.123Z\"}", ftDateTime,
                   "2024-02-29 23:59:58.123"},
        TValueCase{"DateWholeSecond", "{\"$date\": {\"$numberLong\": \"0\"}}", ftDateTime,
                   "1970-01-01 00:00:00.000"},
        TValueCase{"DateBefore1970", "{\"$date\": {\"$numberLong\": \"-1\"}}", ftDateTime,
                   "1969-12-31 23:59:59.999"},
        TValueCase{"DateYear1", "{\"$date\": {\"$numberLong\": \"-62135596800000\"}}", ftDateTime,
                   "0001-01-01 00:00:00.000"},
        TValueCase{"DateYear9999", "{\"$date\": {\"$numberLong\": \"253402300799999\"}}", ftDateTime,
                   "9999-12-31 23:59:59.999"},
        TValueCase{"DateYear0", "{\"$date\": {\"$numberLong\": \"-62135596800001\"}}", ftDateTime,
                   "{ \"$date\" : { \"$numberLong\" : \"-62135596800001\" } }"},
        TValueCase{"DateYear10000", "{\"$date\": {\"$numberLong\": \"253402300800000\"}}", ftDateTime,
                   "{ \"$date\" : \"10000-01-01T00:00:00Z\" }"},
        TValueCase{"ObjectId", "{\"$oid\": \"65A1B2C3D4E5F60718293A4B\"}", ftString,
                   "65a1b2c3d4e5f60718293a4b"},
        TValueCase{"Binary", "{\"$binary\": {\"base64\": \"AP8K\", \"subType\": \"00\"}}", ftMemo, "00ff0a"},
        TValueCase{"Null", "null", ftMemo, nullptr},
        TValueCase{"Undefined", "{\"$undefined\": true}", ftMemo, nullptr},
        TValueCase{"Regex", "{\"$regularExpression\": {\"pattern\": \"^a\", \"options\": \"i\"}}", ftMemo,
                   "{ \"$regularExpression\" : { \"pattern\" : \"^a\", \"options\" : \"i\" } }"},
        TValueCase{"Timestamp", "{\"$timestamp\": {\"t\": 5, \"i\": 1}}", ftMemo,
                   "{ \"$timestamp\" : { \"t\" : 5, \"i\" : 1 } }"},
        TValueCase{"Array", "[1, \"a\", {\"b\": 2}]", ftMemo, "[ 1, \"a\", { \"b\" : 2 } ]"},
        TValueCase{"Document", "{\"a\": 1, \"b\": [true]}", ftMemo, "{ \"a\" : 1, \"b\" : [ true ] }"}),
    [](const auto& info) { return std::string(info.param.Name); });

// With a block of 2, only the first two documents decide the columns: a and b from the first, then
// c from the second, in first-seen order. The third document's "late" never becomes a column, and
// its missing "a" and "c" read as NULL.
TEST(MongoFieldDiscovery, FirstBlockDecidesFieldsInFirstSeenOrder) {
    auto m = MapMongoDocuments(
        {R"({"a": 1, "b": "x"})", R"({"c": true, "a": 2})", R"({"b": "y", "late": 5})"}, false, 2);
    ASSERT_EQ(m.Columns.size(), 3u);
    EXPECT_EQ(m.Columns[0].Name, "a");
    EXPECT_EQ(m.Columns[1].Name, "b");
    EXPECT_EQ(m.Columns[2].Name, "c");
    // A document lacking a field gives NULL; a field first seen after the first block is not read.
    EXPECT_TRUE(m.Rows[1][1].IsNull());
    EXPECT_TRUE(m.Rows[2][0].IsNull());
    EXPECT_EQ(m.Rows[2][1].AsString(), "y");
    EXPECT_TRUE(m.Rows[2][2].IsNull());
}

// With ComplexAsString false, embedded documents become dotted columns and arrays stay JSON text,
// and the empty document adds no column. That gives name, address.city, address.geo.lat and tags.
// With true, each top-level member is one column, so "empty" is a column holding "{ }".
TEST(MongoFieldDiscovery, EmbeddedDocumentsAsDottedFieldsOrAsText) {
    const std::vector<std::string> docs = {
        R"({"name": "n", "address": {"city": "Oslo", "geo": {"lat": 1.5}}, "tags": ["a", "b"], "empty": {}})",
        R"({"name": "m", "address": {"geo": {"lat": 2.5}}})"};
    auto dotted = MapMongoDocuments(docs, false, 50);
    ASSERT_EQ(dotted.Columns.size(), 4u);
    EXPECT_EQ(dotted.Columns[1].Name, "address.city");
    EXPECT_EQ(dotted.Columns[2].Name, "address.geo.lat");
    EXPECT_EQ(dotted.Columns[2].DataType, ftFloat);
    EXPECT_EQ(dotted.Columns[3].Name, "tags");
    EXPECT_EQ(dotted.Rows[0][3].AsString(), "[ \"a\", \"b\" ]");
    // The second document has no city, so that cell is NULL even though the same row has a value
    // under address.geo.
    EXPECT_TRUE(dotted.Rows[1][1].IsNull());
    EXPECT_EQ(dotted.Rows[1][2].AsString(), "2.5");

    auto text = MapMongoDocuments(docs, true, 50);
    ASSERT_EQ(text.Columns.size(), 4u);
    EXPECT_EQ(text.Columns[1].Name, "address");
    EXPECT_EQ(text.Rows[0][1].AsString(), "{ \"city\" : \"Oslo\", \"geo\" : { \"lat\" : 1.5 } }");
    EXPECT_EQ(text.Columns[3].Name, "empty");
    EXPECT_EQ(text.Rows[0][3].AsString(), "{ }");
}

// Only the first two documents decide the types. "i" is int32 then int64, so it widens to
// ftLargeint. "f" is int32 then double, so it becomes ftFloat. "s" is int32 then string, so it
// becomes ftMemo with NativeType "mixed". "n" is only null, so it defaults to ftMemo.
TEST(MongoFieldDiscovery, MixedTypesWiden) {
    auto m = MapMongoDocuments({R"({"i": 1, "f": 1, "s": 1, "n": null})",
                                R"({"i": {"$numberLong": "5000000000"}, "f": 2.5, "s": "x", "n": null})",
                                R"({"i": 7, "f": 3, "s": true, "n": 1})",
                                R"({"i": 8, "f": {"$numberLong": "9007199254740993"}, "s": 1, "n": 1})"},
                               true, 2);
    EXPECT_EQ(m.Columns[0].DataType, ftLargeint);
    EXPECT_EQ(m.Columns[1].DataType, ftFloat);
    EXPECT_EQ(m.Columns[2].DataType, ftMemo);
    EXPECT_EQ(m.Columns[2].NativeType, "mixed");
    EXPECT_EQ(m.Columns[3].DataType, ftMemo);  // only NULLs in the first block
    EXPECT_EQ(m.Rows[1][0].AsLargeInt(), 5000000000LL);
    // Rows after the block are converted to the decided type: the int32 3 in the float column
    // becomes a float value, and the boolean and int in memo columns become text.
    EXPECT_EQ(m.Rows[2][1].Kind(), TValueKind::vkFloat);
    EXPECT_EQ(m.Rows[2][2].AsString(), "True");
    EXPECT_EQ(m.Rows[2][3].AsString(), "1");
    // An integer beyond a double's 53 bits in a column of doubles keeps its digits.
    EXPECT_EQ(m.Rows[3][1].AsString(), "9007199254740993");
}

TEST(MongoFieldDiscovery, MembersAfterADeeperLevelKeepTheirOwnPrefix) {
    // Nesting goes two levels into "a" and back out. d must be named "a.d" and not "a.b.d", e gets
    // no prefix, and f starts a new one. The values 1 to 4 are placed so that column i holds i+1.
    auto m = MapMongoDocuments({R"({"a": {"b": {"c": 1}, "d": 2}, "e": 3, "f": {"g": 4}})"}, false, 1);
    ASSERT_EQ(m.Columns.size(), 4u);
    const char* names[] = {"a.b.c", "a.d", "e", "f.g"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.Columns[i].Name, names[i]);
        EXPECT_EQ(m.Rows[0][i].AsLargeInt(), static_cast<int64_t>(i + 1)) << names[i];
    }
}

// A double in a column of mixed types is text: the same text as TDBValue's of the double.
TEST(MongoFieldDiscovery, DoublesInAMixedColumnHaveTheDoubleText) {
    // The list covers negative zero, a whole number, the smallest subnormal and the smallest
    // normal, exponents past the fixed-notation range on both sides, 2^53+1, the most negative
    // finite double, and the three non-finite values.
    const char* doubles[] = {"0.1",
                             "-0.0",
                             "3.0",
                             "5e-324",
                             "2.2250738585072014e-308",
                             "1e21",
                             "1e-7",
                             "9007199254740993",
                             "-1.7976931348623157e308",
                             "NaN",
                             "Infinity",
                             "-Infinity"};
    // The leading string makes the column mixed, so every double after it is carried as text. The
    // block spans all documents so that none falls outside type discovery.
    std::vector<std::string> docs = {R"({"v": "x"})"};
    for (const char* d : doubles) docs.push_back(std::string("{\"v\": {\"$numberDouble\": \"") + d + "\"}}");
    auto m = MapMongoDocuments(docs, true, docs.size());
    ASSERT_EQ(m.Columns[0].DataType, ftMemo);
    for (size_t i = 0; i < std::size(doubles); ++i) {
        // strtod parses the same text as the document, so both sides start from the same double,
        // and the expected text is whatever TDBValue prints for it.
        const double d = std::strtod(doubles[i], nullptr);
        EXPECT_EQ(m.Rows[i + 1][0].AsString(), TDBValue::Float(d).AsString()) << doubles[i];
    }
}

// Doubles in the JSON text of embedded documents and arrays are as short as reads back to them, a
// whole number still a double; integers and dates as they are.
TEST(MongoFieldDiscovery, DoublesInJsonTextAreShort) {
    const std::string doc =
        R"({"item": {"price": 70.57, "weight": {"$numberDouble": "1.0"}, "count": 3, "big": 1e300, "neg": -0.0,
                     "when": {"$date": "2024-01-02T03:04:05.678Z"}},
            "prices": [70.57, 0.1, 2.5e-8, {"$numberLong": "7"}]})";
    // Both modes are checked. With true, "item" is one JSON text; with false, its members become
    // dotted columns. "prices" is an array, so it is JSON text in both.
    for (const bool complexAsString : {true, false}) {
        auto m = MapMongoDocuments({doc}, complexAsString, 50);
        std::map<std::string, std::string> values;
        for (size_t i = 0; i < m.Columns.size(); ++i) values[m.Columns[i].Name] = m.Rows[0][i].AsString();
        if (complexAsString) {
            // In the JSON text a whole double keeps ".0", 1e300 prints with an explicit exponent
            // sign, negative zero keeps its sign, the int32 stays plain and the date stays in
            // Extended JSON.
            EXPECT_EQ(values["item"],
                      "{ \"price\" : 70.57, \"weight\" : 1.0, \"count\" : 3, \"big\" : 1e+300, "
                      "\"neg\" : -0.0, \"when\" : { \"$date\" : \"2024-01-02T03:04:05.678Z\" } }");
        } else {
            EXPECT_EQ(values["item.price"], "70.57");
        }
        // 2.5e-8 prints with a two-digit exponent, and the int64 7 prints without decoration, as
        // an integer.
        EXPECT_EQ(values["prices"], "[ 70.57, 0.1, 2.5e-08, 7 ]");
    }
}

TEST(MongoFieldDiscovery, InvalidJsonRaises) {
    // Truncated JSON must raise EDatabaseError rather than yield an empty mapping.
    EXPECT_THROW(MapMongoDocuments({"{\"a\": "}, true, 10), EDatabaseError);
}

// ---------------------------------------------------------------------------------------------
// Documents a JSON text cannot hold, given as BSON

std::string BsonBytes(void (*build)(bson_t*)) {
    // The callback fills a stack-built document. Its bytes, length prefix and all, are copied by
    // length so that embedded NULs survive, and the copy outlives bson_destroy.
    bson_t doc = BSON_INITIALIZER;
    build(&doc);
    std::string bytes(reinterpret_cast<const char*>(bson_get_data(&doc)), doc.len);
    bson_destroy(&doc);
    return bytes;
}

// "name=text" of every column of a row, ", " between, "<null>" for NULL.
std::string RowText(const TMongoMappedRows& m, size_t row) {
    std::string text;
    for (size_t i = 0; i < m.Columns.size(); ++i) {
        const TDBValue& v = m.Rows[row][i];
        // The separator goes only between columns, so one column gives "name=text" with nothing
        // around it.
        text +=
            (i ? ", " : "") + m.Columns[i].Name + "=" + (v.IsNull() ? std::string("<null>") : v.AsString());
    }
    return text;
}

// Strings and names that are not valid UTF-8 keep their bytes, also inside the JSON text of
// documents and arrays and in dotted names; the row is read whole.
TEST(MongoInvalidUtf8, KeepsItsBytes) {
    // The document is built through libbson rather than JSON. The bytes are invalid UTF-8 in a
    // top-level string, a nested key and value, and an array element, with a nested document after
    // the bad key to show that reading continues.
    const std::string doc = BsonBytes([](bson_t* b) {
        bson_append_utf8(b, "s", -1, "a\xff", 2);
        bson_t d, n, arr;
        BSON_APPEND_DOCUMENT_BEGIN(b, "d", &d);
        bson_append_utf8(&d, "k\xfe", -1, "v\xfd", 2);
        BSON_APPEND_DOCUMENT_BEGIN(&d, "n", &n);
        BSON_APPEND_INT32(&n, "q", 1);
        bson_append_document_end(&d, &n);
        bson_append_document_end(b, &d);
        BSON_APPEND_ARRAY_BEGIN(b, "arr", &arr);
        bson_append_utf8(&arr, "0", -1, "\xfc", 1);
        bson_append_array_end(b, &arr);
    });
    const struct {
        bool ComplexAsString;
        const char* Row;
    } cases[] = {
        {true, "s=a\xff, d={ \"k\xfe\" : \"v\xfd\", \"n\" : { \"q\" : 1 } }, arr=[ \"\xfc\" ]"},
        {false, "s=a\xff, d.k\xfe=v\xfd, d.n.q=1, arr=[ \"\xfc\" ]"},
    };
    for (const auto& c : cases) {
        // MapMongoBsonDocuments takes raw BSON and gives one fault string per document; an empty
        // string means the document was read whole.
        const TMongoMappedRows m = MapMongoBsonDocuments({doc}, c.ComplexAsString, 50);
        EXPECT_EQ(RowText(m, 0), c.Row);
        EXPECT_EQ(m.Faults[0], "");
    }
}

// A document whose BSON is corrupt inside is not stored short without a word: it gives what could
// be read and a fault naming the field, which fails its row (TMongoReader). The document is mapped
// after an intact copy of itself, which names the columns and has no fault.
struct TCorruptCase {
    // Name identifies the generated test. Build writes the intact document, Corrupt alters a copy
    // of its bytes in place, and Fault is the expected fault text for the corrupt row.
    const char* Name;
    void (*Build)(bson_t* doc);
    void (*Corrupt)(std::string& bytes);
    bool ComplexAsString;
    const char* Row;  // the corrupt document's row
    const char* Fault;
};

// The member named "bad" (once in the document) gets a type BSON does not have.
void UnknownTypeOfBad(std::string& bytes) {
    // A BSON element is its type byte followed by its NUL-terminated key, so the type sits just
    // before the key. Searching with the NUL keeps a key that merely starts with "bad" from
    // matching.
    const size_t at = bytes.find(std::string("bad\0", 4));
    ASSERT_NE(at, std::string::npos);
    bytes[at - 1] = 0x7E;
}

// The embedded document "d" lacks its final NUL (its members can still be read one by one, so as
// dotted fields nothing is lost; its JSON text cannot be written).
void UnterminatedD(std::string& bytes) {
    // The needle is the embedded-document type byte, the key "d" and its NUL; the four bytes after
    // it are the embedded document's int32 length.
    const size_t at = bytes.find(std::string{'\x03', 'd', '\0'});  // its type and key
    ASSERT_NE(at, std::string::npos);
    int32_t len = 0;
    // memcpy avoids an unaligned read and takes the bytes in host order, while BSON stores them
    // little-endian. The last byte of the embedded document, at offset len-1 from its start, is
    // its terminating NUL.
    std::memcpy(&len, bytes.data() + at + 3, sizeof len);
    bytes[at + 3 + static_cast<size_t>(len) - 1] = 0x01;
}

// The bad member sits in the middle of "d", with members before and after it inside and top-level
// members around it. This lets the expected rows show exactly where reading stops.
void EmbeddedWithBad(bson_t* b) {
    bson_t d;
    BSON_APPEND_INT32(b, "a", 1);
    BSON_APPEND_DOCUMENT_BEGIN(b, "d", &d);
    BSON_APPEND_INT32(&d, "x", 1);
    BSON_APPEND_INT32(&d, "bad", 2);
    BSON_APPEND_INT32(&d, "y", 3);
    bson_append_document_end(b, &d);
    BSON_APPEND_INT32(b, "z", 4);
}

// The array's second element is keyed "bad" rather than "1", so UnknownTypeOfBad can find it.
void ArrayWithBad(bson_t* b) {
    bson_t arr;
    BSON_APPEND_INT32(b, "a", 1);
    BSON_APPEND_ARRAY_BEGIN(b, "arr", &arr);
    BSON_APPEND_INT32(&arr, "0", 1);
    BSON_APPEND_INT32(&arr, "bad", 2);
    bson_append_array_end(b, &arr);
    BSON_APPEND_INT32(b, "z", 4);
}

void TopLevelBad(bson_t* b) {
    BSON_APPEND_INT32(b, "a", 1);
    BSON_APPEND_INT32(b, "bad", 2);
    BSON_APPEND_INT32(b, "z", 4);
}

// As JSON text, the whole damaged value is NULL, but the members after it are still read. As
// dotted fields, reading stops at the damage, so every later column is NULL, even the top-level
// "z".
const TCorruptCase kCorruptCases[] = {
    {"EmbeddedAsText", EmbeddedWithBad, UnknownTypeOfBad, true, "a=1, d=<null>, z=4",
     "The value of field \"d\" is corrupt BSON"},
    {"EmbeddedAsDottedFields", EmbeddedWithBad, UnknownTypeOfBad, false,
     "a=1, d.x=1, d.bad=<null>, d.y=<null>, z=4", "The document is corrupt BSON after field \"d.x\""},
    {"UnterminatedAsText", EmbeddedWithBad, UnterminatedD, true, "a=1, d=<null>, z=4",
     "The value of field \"d\" is corrupt BSON"},
    {"Array", ArrayWithBad, UnknownTypeOfBad, false, "a=1, arr=<null>, z=4",
     "The value of field \"arr\" is corrupt BSON"},
    {"TopLevel", TopLevelBad, UnknownTypeOfBad, false, "a=1, bad=<null>, z=<null>",
     "The document is corrupt BSON after field \"a\""},
    {"FirstMember", [](bson_t* b) { BSON_APPEND_INT32(b, "bad", 2); }, UnknownTypeOfBad, false, "bad=<null>",
     "The document is corrupt BSON before its first field"},
};

void PrintTo(const TCorruptCase& c, std::ostream* os) { *os << c.Name; }

class MongoCorruptDocument : public ::testing::TestWithParam<TCorruptCase> {};

TEST_P(MongoCorruptDocument, FailsItsRowNamingTheField) {
    const TCorruptCase& c = GetParam();
    // The corrupt copy is made from the same build, so it differs from the intact bytes only where
    // Corrupt changed them.
    const std::string intact = BsonBytes(c.Build);
    std::string corrupt = intact;
    c.Corrupt(corrupt);
    // The intact copy comes first, so it names the columns. The one after the corrupt document
    // checks that reading resumes normally.
    const TMongoMappedRows m = MapMongoBsonDocuments({intact, corrupt, intact}, c.ComplexAsString, 50);
    EXPECT_EQ(RowText(m, 1), c.Row);
    EXPECT_EQ(m.Faults[1], c.Fault);
    // Rows 0 and 2 must have no fault and no NULL cell: the corrupt document between them must not
    // spill into them.
    for (const size_t whole : {size_t{0}, size_t{2}}) {
        EXPECT_EQ(m.Faults[whole], "") << whole;
        EXPECT_EQ(RowText(m, whole).find("<null>"), std::string::npos) << RowText(m, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, MongoCorruptDocument, ::testing::ValuesIn(kCorruptCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TUriCase {
    const char* Server;
    int Port;
    const char* User;
    const char* Password;
    const char* Additional;
    const char* Options;
    const char* Uri;
};
void PrintTo(const TUriCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Server); }

class MongoUri : public ::testing::TestWithParam<TUriCase> {};

// Each setting is copied into TMongoUriSettings unchanged, and BuildMongoUri's whole output is
// compared.
TEST_P(MongoUri, IsBuiltFromSettings) {
    const TUriCase& c = GetParam();
    TMongoUriSettings s;
    s.Server = c.Server;
    s.Port = c.Port;
    s.Username = c.User;
    s.Password = c.Password;
    s.AdditionalServers = c.Additional;
    s.Options = c.Options;
    EXPECT_EQ(BuildMongoUri(s), c.Uri);
}

// An empty server and port 0 fall back to localhost:27017. A server that already names a port, or
// lists hosts, keeps its own ports. AdditionalServers follow after a comma. An IPv6 literal is
// bracketed. Credentials are percent-encoded, and options follow "/?".
INSTANTIATE_TEST_SUITE_P(
    Cases, MongoUri,
    ::testing::Values(TUriCase{"", 0, "", "", "", "", "mongodb://localhost:27017/"},
                      TUriCase{"db1", 27018, "", "", "", "", "mongodb://db1:27018/"},
                      TUriCase{"db1:1234", 27018, "", "", "", "", "mongodb://db1:1234/"},
                      TUriCase{"h1:1,h2:2", 27017, "", "", "", "replicaSet=rs",
                               "mongodb://h1:1,h2:2/?replicaSet=rs"},
                      TUriCase{"h1", 5, "", "", "h2:6", "", "mongodb://h1:5,h2:6/"},
                      TUriCase{"::1", 0, "", "", "", "", "mongodb://[::1]:27017/"},
                      TUriCase{"db", 0, "me", "p@ss:w/rd%", "", "authSource=admin",
                               "mongodb://me:p%40ss%3Aw%2Frd%25@db:27017/?authSource=admin"}));

// The text is a user name or password itself: a "%" in it is a character, also before two
// hexadecimal digits ("ab%41c" is not "abAc").
TEST(MongoPercentEncode, EncodesReservedAndEveryPercent) {
    // A space becomes %20, not "+".
    EXPECT_EQ(MongoPercentEncode("a b@c"), "a%20b%40c");
    EXPECT_EQ(MongoPercentEncode("50%25"), "50%2525");
    // Each "%" is encoded even when two hex digits follow, so the text never reads as an escape.
    EXPECT_EQ(MongoPercentEncode("ab%41c"), "ab%2541c");
    EXPECT_EQ(MongoPercentEncode("50%2g"), "50%252g");
    EXPECT_EQ(MongoPercentEncode(""), "");
    EXPECT_EQ(MongoPercentEncode("\"#'/:;<=>?@[\\]^`{|}"),
              "%22%23%27%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D");
    // Each byte of a multi-byte character is encoded in uppercase hex, while "~" and "!" pass
    // through unchanged.
    EXPECT_EQ(MongoPercentEncode("\xC3\xA9~!"), "%C3%A9~!");
}

}  // namespace
}  // namespace quorlix
