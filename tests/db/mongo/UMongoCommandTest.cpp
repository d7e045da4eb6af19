// Classification of MongoDB command texts.
#include <gtest/gtest.h>

#include "db/UMongoCommand.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

// One case: a command text and the operation, collection and filter text ParseMongoOperation
// should return for it, with an empty string where none is expected.
struct TOpCase {
    const char* Name;
    const char* Command;
    const char* Operation;
    const char* Collection;
    const char* Filter;
};

class MongoOperation : public ::testing::TestWithParam<TOpCase> {};

TEST_P(MongoOperation, IsClassified) {
    auto op = ParseMongoOperation(GetParam().Command);
    EXPECT_EQ(op->Operation, GetParam().Operation);
    EXPECT_EQ(op->Collection, GetParam().Collection);
    EXPECT_EQ(op->Filter, GetParam().Filter);
}

// Operators in a filter come back renamed ("$gt" as "_dollar_gt"). With both find and count, count
// and its collection "d" are expected. An aggregate yields three empty fields, and a numeric name
// yields its text "5".
INSTANTIATE_TEST_SUITE_P(
    Cases, MongoOperation,
    ::testing::Values(TOpCase{"FindNoFilter", R"({"find":"c"})", "find", "c", ""},
                      TOpCase{"FindEmptyFilter", R"( {"find":"c","filter":{}} )", "find", "c", "{}"},
                      TOpCase{"Operator", R"({"find":"c","filter":{"a":{"$gt":1}}})", "find", "c",
                              R"({"a":{"_dollar_gt":1}})"},
                      TOpCase{"FindAndCount", R"({"find":"c","count":"d","filter":{"x":1}})", "count", "d",
                              R"({"x":1})"},
                      TOpCase{"Aggregate", R"({"aggregate":"c","pipeline":[],"cursor":{}})", "", "", ""},
                      TOpCase{"Delete", R"({"delete":"c","deletes":[]})", "delete", "c", ""},
                      TOpCase{"NonStringName", R"({"count":5})", "count", "5", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Both a truncated document and a top-level array, which is not an object, must throw.
TEST(MongoOperation, InvalidJsonRaisesParserMessage) {
    EXPECT_THROW(ParseMongoOperation("{\"find\": "), Exception);
    EXPECT_THROW(ParseMongoOperation("[1]"), Exception);
}

// Quote, backslash and newline are escaped, while UTF-8 bytes such as "é" pass through unchanged.
TEST(MongoJsonString, EscapesNames) {
    EXPECT_EQ(MongoJsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(MongoJsonString("line\nnext"), "\"line\\nnext\"");
    EXPECT_EQ(MongoJsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

}  // namespace
}  // namespace quorlix
