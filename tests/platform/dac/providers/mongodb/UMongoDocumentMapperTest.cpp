// The document mapper called directly, for what MapMongoDocuments does not show: the fields of
// later documents that no column holds (UnmappedFields), which the reader names in the run's log.
// No server needed.
#include <bson/bson.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dac/providers/mongodb/UMongoDocumentMapper.h"

namespace quorlix {
namespace {

// The mapper's columns from the first `discovered` documents (JSON texts), after the declared
// fields; each document mapped in turn, the row handed to `mapped`.
void MapDocuments(TDocumentMapper& mapper, const std::vector<std::string>& docs, size_t discovered,
                  const std::function<void(const TRow&)>& mapped = nullptr) {
    std::vector<std::string> bytes;  // each document's BSON
    for (const std::string& json : docs) {
        bson_t doc;
        bson_error_t error;
        if (!bson_init_from_json(&doc, json.data(), static_cast<ssize_t>(json.size()), &error)) {
            ADD_FAILURE() << json << ": " << error.message;
            return;
        }
        bytes.emplace_back(reinterpret_cast<const char*>(bson_get_data(&doc)), doc.len);
        bson_destroy(&doc);
    }
    const auto data = [](const std::string& b) { return reinterpret_cast<const uint8_t*>(b.data()); };
    for (size_t i = 0; i < discovered; ++i) {
        bson_t doc;
        EXPECT_TRUE(bson_init_static(&doc, data(bytes[i]), bytes[i].size()));
        mapper.Discover(&doc);
    }
    mapper.Freeze();
    TRow row;
    for (const std::string& b : bytes) {
        bson_t doc;
        EXPECT_TRUE(bson_init_static(&doc, data(b), b.size()));
        mapper.MapRow(&doc, row);
        if (mapped) mapped(row);
    }
}

// Maps the documents, the columns taken from the first `discovered` of them, and gives what the
// mapper counted as "name rows, ...; other rows n".
std::string UnmappedAfter(const std::vector<std::string>& docs, size_t discovered, bool complexAsString) {
    TDocumentMapper mapper(complexAsString, std::string());
    MapDocuments(mapper, docs, discovered);
    std::string text;
    for (const TUnmappedFields::TField& f : mapper.UnmappedFields().Fields)
        text += f.Name + " " + std::to_string(f.Rows) + ", ";
    return text + "other rows " + std::to_string(mapper.UnmappedFields().OtherRows);
}

struct TUnmappedCase {
    const char* Name;
    bool ComplexAsString;
    std::vector<std::string> Docs;  // the first one gives the columns
    const char* Unmapped;
};
void PrintTo(const TUnmappedCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoUnmappedFields : public ::testing::TestWithParam<TUnmappedCase> {};

TEST_P(MongoUnmappedFields, AreCountedByFieldWithTheirRows) {
    const TUnmappedCase& c = GetParam();
    EXPECT_EQ(UnmappedAfter(c.Docs, 1, c.ComplexAsString), c.Unmapped);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MongoUnmappedFields,
    ::testing::Values(
        // Named in the order first met, with the rows that held them; a null loses nothing.
        TUnmappedCase{"LaterFieldsInFirstMetOrder",
                      false,
                      {R"({"a": 1})", R"({"a": 2, "b": 1, "c": {"d": 1}})", R"({"c": {"d": 2}, "b": 2})",
                       R"({"b": null, "e": null})"},
                      "b 2, c.d 2, other rows 0"},
        // A column holding the document as its JSON text keeps its members.
        TUnmappedCase{"MembersOfADocumentAColumnHolds",
                      false,
                      {R"({"m": "x", "n": {"k": 1}})", R"({"m": {"k": 1}, "n": {"k": 2, "j": 3}})"},
                      "n.j 1, other rows 0"},
        // A later field whose own name holds a dot is not the embedded member the columns have.
        TUnmappedCase{"ADottedKeyIsNotTheEmbeddedMember",
                      false,
                      {R"({"a": {"b": 1}})", R"({"a.b": 2})"},
                      "a.b 1, other rows 0"},
        // Without dotted fields an embedded document is one field.
        TUnmappedCase{"WholeDocumentsAsText",
                      true,
                      {R"({"a": 1})", R"({"e": {"k": 1, "j": 2}})"},
                      "e 1, other rows 0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Beyond the names it keeps, the mapper counts rows, not fields: a row with several fields of
// further names is one row.
TEST(MongoUnmappedFieldsBound, CountsTheRowsOfFurtherNames) {
    std::string many = R"({"a": 1)";
    for (size_t i = 0; i < TUnmappedFields::kMaxNames + 2; ++i) many += ", \"f" + std::to_string(i) + "\": 1";
    many += "}";
    const std::string text = UnmappedAfter({R"({"a": 1})", many, R"({"f0": 2, "g": 1, "h": 1})"}, 1, false);
    EXPECT_EQ(text.substr(0, 12), "f0 2, f1 1, ") << text;
    EXPECT_NE(text.find(", f99 1, other rows 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("f100"), std::string::npos) << text;
}

// The columns of declared fields (a find's projection) and each row's values, the columns taken
// from the first document: "name name ... | value value ... | ..." (NULL as "-").
std::string DeclaredMapping(const std::vector<std::string>& declared, const std::vector<std::string>& docs) {
    TDocumentMapper mapper(false, std::string());
    mapper.DeclareFields(declared);
    std::string rows;
    MapDocuments(mapper, docs, 1, [&](const TRow& row) {
        rows += " |";
        for (const TDBValue& v : row) rows += " " + (v.IsNull() ? std::string("-") : v.AsString());
    });
    std::string text;
    for (const TColumnDesc& c : mapper.Columns()) text += (text.empty() ? "" : " ") + c.Name;
    return text + rows;
}

struct TDeclaredCase {
    const char* Name;
    std::vector<std::string> Declared;
    std::vector<std::string> Docs;  // the first one gives the columns
    const char* Mapping;
};
void PrintTo(const TDeclaredCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoDeclaredFields : public ::testing::TestWithParam<TDeclaredCase> {};

TEST_P(MongoDeclaredFields, AreColumnsWhateverTheFirstDocumentsHold) {
    const TDeclaredCase& c = GetParam();
    EXPECT_EQ(DeclaredMapping(c.Declared, c.Docs), c.Mapping);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MongoDeclaredFields,
    ::testing::Values(
        // Fields the first document lacks are columns all the same, in the declared order, and a
        // later document's values land in them.
        TDeclaredCase{"LateFieldsInDeclaredOrder",
                      {"b", "a", "c.d"},
                      {R"({"a": 1})", R"({"a": 2, "b": "x", "c": {"d": 3}})"},
                      "b a c.d | - 1 - | x 2 3"},
        // A declared embedded document the first documents hold gives its members in its place.
        TDeclaredCase{"AnEmbeddedDocumentGivesItsMembers",
                      {"a", "e", "z"},
                      {R"({"a": 1, "e": {"k": 1, "j": 2}, "z": 0})", R"({"z": 9, "e": {"j": 4}, "a": 5})"},
                      "a e.k e.j z | 1 1 2 0 | 5 - 4 9"},
        // Below a field the first documents hold as a plain value (an array) there is no column:
        // that field holds it.
        TDeclaredCase{"NoColumnBelowAPlainValue",
                      {"a.b", "q"},
                      {R"({"a": [{"b": 1}], "q": 1})"},
                      "q a | 1 [ { \"b\" : 1 } ]"},
        // A field the first documents have that is not declared still is a column, after them.
        TDeclaredCase{"UndeclaredFieldsFollow", {"b"}, {R"({"_id": 7, "b": 1})"}, "b _id | 1 7"},
        // A field whose own name holds a dot is another field than the member of an embedded
        // document of that dotted name: two columns, the one met second named with "_2" (and a
        // name taken already by a field of its own gets the next one). No value is dropped.
        TDeclaredCase{"ADottedKeyBesideAnEmbeddedMember",
                      {},
                      {R"({"a": {"b": 1}, "a.b": 2})", R"({"a.b": 3})", R"({"a": {"b": 4}})"},
                      "a.b a.b_2 | 1 2 | - 3 | 4 -"},
        TDeclaredCase{"ADottedKeyMetFirst", {}, {R"({"a.b": 2, "a": {"b": 1}})"}, "a.b a.b_2 | 2 1"},
        TDeclaredCase{"ASuffixedNameTakenAlready",
                      {},
                      {R"({"a": {"b": 1}, "a.b": 2, "a.b_2": 3})"},
                      "a.b a.b_2 a.b_2_2 | 1 2 3"},
        // A declared dotted name is the path of embedded documents.
        TDeclaredCase{
            "ADeclaredDottedNameIsAPath", {"a.b"}, {R"({"a": {"b": 1}, "a.b": 2})"}, "a.b a.b_2 | 1 2"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quorlix
