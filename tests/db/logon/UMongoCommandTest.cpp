// Classification of MongoDB command texts, and the form of a command that asks for its first rows.
#include <gtest/gtest.h>

#include "db/logon/UMongoCommand.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {
namespace {

struct TOpCase {
    const char* Name;
    const char* Command;
    const char* Operation;
    const char* Collection;
    const char* Filter;
};
void PrintTo(const TOpCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoOperation : public ::testing::TestWithParam<TOpCase> {};

TEST_P(MongoOperation, IsClassified) {
    auto op = ParseMongoOperation(GetParam().Command);
    EXPECT_EQ(op->Operation, GetParam().Operation);
    EXPECT_EQ(op->Collection, GetParam().Collection);
    EXPECT_EQ(op->Filter, GetParam().Filter);
}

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

TEST(MongoOperation, InvalidJsonRaisesParserMessage) {
    EXPECT_THROW(ParseMongoOperation("{\"find\": "), Exception);
    EXPECT_THROW(ParseMongoOperation("[1]"), Exception);
}

struct TFirstRowsCase {
    const char* Name;
    const char* Command;
    const char* Sent;  // for 25 rows
};
void PrintTo(const TFirstRowsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class MongoCommandForFirstRowsCase : public ::testing::TestWithParam<TFirstRowsCase> {};

TEST_P(MongoCommandForFirstRowsCase, AsksForNoMore) {
    EXPECT_EQ(MongoCommandForFirstRows(GetParam().Command, 25), GetParam().Sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MongoCommandForFirstRowsCase,
    ::testing::Values(
        TFirstRowsCase{"Find", R"({"find":"c"})", R"({"find":"c","limit":25})"},
        TFirstRowsCase{"FindKeepsSkipSortAndFilter",
                       R"({"find":"c","filter":{"a":{"$gt":1.5}},"sort":{"a":-1},"skip":7})",
                       R"({"find":"c","filter":{"a":{"$gt":1.5}},"sort":{"a":-1},"skip":7,"limit":25})"},
        TFirstRowsCase{"SmallerLimitStays", R"({"find":"c","limit":5,"skip":3})",
                       R"({"find":"c","limit":5,"skip":3})"},
        TFirstRowsCase{"EqualLimitStays", R"({"find":"c","limit":25})", R"({"find":"c","limit":25})"},
        TFirstRowsCase{"LargerLimitShrinks", R"({"find":"c","limit":1000000,"batchSize":100})",
                       R"({"find":"c","batchSize":100,"limit":25})"},
        TFirstRowsCase{"NoLimitOfZero", R"({"find":"c","limit":0})", R"({"find":"c","limit":25})"},
        TFirstRowsCase{"RefusedLimitIsTheServersToRefuse", R"({"find":"c","limit":-3})",
                       R"({"find":"c","limit":-3})"},
        TFirstRowsCase{"Aggregate", R"({"aggregate":"c","pipeline":[{"$match":{"a":1}}],"cursor":{}})",
                       R"({"aggregate":"c","pipeline":[{"$match":{"a":1}},{"$limit":25}],"cursor":{}})"},
        TFirstRowsCase{"ExtendedJsonStays",
                       R"({"find":"c","filter":{"_id":{"$oid":"65a1b2c3d4e5f60718293a4b"}}})",
                       R"({"find":"c","filter":{"_id":{"$oid":"65a1b2c3d4e5f60718293a4b"}},"limit":25})"},
        TFirstRowsCase{"OtherCommand", R"({"listCollections": 1})", R"({"listCollections": 1})"},
        TFirstRowsCase{"NotJson", R"({"find": )", R"({"find": )"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MongoJsonString, EscapesNames) {
    EXPECT_EQ(MongoJsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(MongoJsonString("line\nnext"), "\"line\\nnext\"");
    EXPECT_EQ(MongoJsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

}  // namespace
}  // namespace quorlix
