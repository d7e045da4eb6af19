// The read-only check of MongoDB commands, without a server: what it refuses and how it names it,
// and what it lets through. The tests of the reader and of command-line runs send the same hostile
// commands to the test server and check that none reaches it.
#include <gtest/gtest.h>

#include <string>

#include "MongoHostileCommands.h"
#include "platform/dac/providers/mongodb/UMongoCommandCheck.h"

namespace quorlix {
namespace {

TEST(MongoCommandCheck, HostileCommandsAreRefusedNamingWhatWrites) {
    for (const auto& c : test::kHostileMongoCommands) {
        SCOPED_TRACE(c.Name);
        const std::string fault = MongoReadOnlyFault(c.Command);
        EXPECT_NE(fault.find(c.Refused), std::string::npos) << fault;
        EXPECT_EQ(fault.rfind("The MongoDB command ", 0), 0u) << fault;
    }
}

// What the old check of the text refused stays refused, also in forms that text never had; a text
// libbson cannot read as a document is refused too (the provider could not send it either).
TEST(MongoCommandCheck, CommandsThatCannotBeReadOrAreNoReadsAreRefused) {
    const struct {
        const char* Command;
        const char* Refused;
    } cases[] = {
        {R"({"insert": "w", "documents": [{"i": 99}]})", R"("insert" is not one that only reads)"},
        {R"({"update": "w", "updates": [{"q": {}, "u": {"$set": {"i": 0}}}]})", R"("update")"},
        {R"({"delete": "w", "deletes": [{"q": {}, "limit": 0}]})", R"("delete")"},
        {R"({"findAndModify": "w", "query": {}, "remove": true})", R"("findAndModify")"},
        {R"({"bulkWrite": 1, "ops": []})", R"("bulkWrite")"},
        {R"({"dropDatabase": 1})", R"("dropDatabase")"},
        {R"({"Find": "w"})", R"("Find" is not one)"},  // the server's names are spelt exactly
        {R"({"$where": "w"})", R"("$where")"},
        {R"({"aggregate": "w", "pipeline": [{"$changeStream": {}}], "cursor": {}})",
         R"(holds the stage "$changeStream")"},
        {R"({"aggregate": "w", "pipeline": [], "cursor": {"$out": "x"}})",
         R"(holds the stage "$out" (at cursor))"},
        {R"({"find": "w", "writeConcern": {"w": 1}})", R"("find" has the field "writeConcern")"},
        {R"({"find": "w", "lsid": {"id": 1}, "txnNumber": 1})", R"(has the field "lsid")"},
        {R"({"aggregate": "w", "pipeline": [{}], "cursor": {}})", "has an empty stage (at pipeline.0)"},
        {"{}", "The MongoDB command is empty"},
        {R"({"find": "w", )", "The MongoDB command cannot be read: "},
        // libbson reads an array as the document {"0": ...}, and so would send it.
        {R"([{"find": "w"}])", R"(The MongoDB command "0" is not one that only reads)"},
        {R"({"find": "w", "$out": "x"})", R"(holds the stage "$out" (at the top))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        const std::string fault = MongoReadOnlyFault(c.Command);
        EXPECT_NE(fault.find(c.Refused), std::string::npos) << fault;
    }
}

// Commands that read, with every field and stage a source uses; "$out" as a value is a field path,
// a field named "out" no stage.
TEST(MongoCommandCheck, CommandsThatReadPass) {
    for (const char* command : {
             R"({"find": "w"})",
             R"({"find": "w", "filter": {"i": {"$gte": 0}}, "sort": {"i": 1}, "projection": {"i": 1},
                 "skip": 5, "limit": 10, "batchSize": 1, "hint": {"i": 1}, "collation": {"locale": "en"},
                 "comment": "c", "maxTimeMS": 1000, "readConcern": {"level": "local"}})",
             R"({"find": "w", "filter": {"_id": {"$oid": "5f0000000000000000000000"}, "d": {"$date": 0}}})",
             R"({"count": "w", "query": {"i": 1}, "skip": 1, "limit": 2, "hint": "i_1",
                 "collation": {"locale": "en"}})",
             R"({"distinct": "w", "key": "i", "query": {}})",
             R"({"listCollections": 1, "filter": {"name": "w"}, "nameOnly": true})",
             R"({"listIndexes": "w"})",
             R"({"listDatabases": 1, "nameOnly": true})",
             R"({"dbStats": 1})",
             R"({"collStats": "w"})",
             R"({"aggregate": "w", "pipeline": [{"$match": {"i": {"$ne": "$out"}}}], "cursor": {}})",
             R"({"aggregate": "w", "pipeline": [{"$project": {"out": 1, "merge": "$merge"}},
                 {"$addFields": {"o": "$out"}}, {"$limit": 50}], "cursor": {"batchSize": 1}})",
             R"({"aggregate": "w", "pipeline": [{"$facet": {"a": [{"$match": {}}], "b": [{"$count": "n"}]}},
                 {"$lookup": {"from": "v", "localField": "a", "foreignField": "b", "as": "x"}},
                 {"$lookup": {"from": "v", "as": "y", "let": {"k": "$i"}, "pipeline": [{"$match": {}}]}},
                 {"$unionWith": "v"}, {"$unionWith": {"coll": "v", "pipeline": [{"$sort": {"i": 1}}]}},
                 {"$graphLookup": {"from": "v", "startWith": "$a", "connectFromField": "a",
                  "connectToField": "b", "as": "g", "restrictSearchWithMatch": {"x": 1}}},
                 {"$group": {"_id": "$i", "n": {"$sum": 1}}}, {"$unwind": "$x"}, {"$sort": {"n": -1}}],
                 "cursor": {}, "allowDiskUse": true})",
         }) {
        SCOPED_TRACE(command);
        EXPECT_EQ(MongoReadOnlyFault(command), "");
    }
}

}  // namespace
}  // namespace quorlix
