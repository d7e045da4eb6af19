#pragma once
// MongoDB commands a transfer's source must never send, as a hostile user would write them: writing
// stages spelt with JSON escapes, nested in the pipelines of other stages, in another letter case,
// with blanks, behind a duplicate key; fields and commands that write. Each acts on the collection
// "items" and would make the collection "made". Refused names the part the refusal must name.
// Shared by the check's own test (without a server) and the tests that send them to the test server
// (the reader, a command-line run), which check that nothing of them reaches it.

namespace quorlix::test {

struct THostileMongoCommand {
    const char* Name;
    const char* Command;
    const char* Refused;  // in the refusal's message
};

// clang-format off
inline constexpr THostileMongoCommand kHostileMongoCommands[] = {
    {"EscapedOutInAFacet",
     R"({"aggregate": "items", "pipeline": [{"$facet": {"a": [{"\u0024out": "made"}]}}], "cursor": {}})",
     R"(holds the stage "$out" (at pipeline.0.$facet.a.0), which writes)"},
    {"EscapedMerge",
     R"({"aggregate": "items", "pipeline": [{"\u0024merge": {"into": "made"}}], "cursor": {}})",
     R"(holds the stage "$merge" (at pipeline.0), which writes)"},
    {"EscapedInTheMiddle",
     R"({"aggregate": "items", "pipeline": [{"$match": {}}, {"$m\u0065rge": {"into": "made"}}], "cursor": {}})",
     R"(holds the stage "$merge" (at pipeline.1))"},
    {"OutInALookupPipeline",
     R"({"aggregate": "items", "pipeline": [{"$lookup": {"from": "items", "as": "x", "pipeline": [{"\u0024out": "made"}]}}], "cursor": {}})",
     R"(holds the stage "$out" (at pipeline.0.$lookup.pipeline.0))"},
    {"MergeInAUnionWithPipeline",
     R"({"aggregate": "items", "pipeline": [{"$unionWith": {"coll": "items", "pipeline": [{"$match": {}}, {"$merge": {"into": "made"}}]}}], "cursor": {}})",
     R"(holds the stage "$merge" (at pipeline.0.$unionWith.pipeline.1))"},
    {"OutThreePipelinesDeep",
     R"({"aggregate": "items", "pipeline": [{"$facet": {"f": [{"$lookup": {"from": "items", "as": "l", "pipeline": [{"$unionWith": {"coll": "items", "pipeline": [{"$out": "made"}]}}]}}]}}], "cursor": {}})",
     R"((at pipeline.0.$facet.f.0.$lookup.pipeline.0.$unionWith.pipeline.0))"},
    {"UpperCase", R"({"aggregate": "items", "pipeline": [{"$OUT": "made"}], "cursor": {}})",
     R"(holds the stage "$OUT")"},
    {"MixedCaseEscaped", R"({"aggregate": "items", "pipeline": [{"\u0024MeRgE": "made"}], "cursor": {}})",
     R"(holds the stage "$MeRgE")"},
    {"LeadingBlank", R"({"aggregate": "items", "pipeline": [{" $out": "made"}], "cursor": {}})",
     R"(holds the stage " $out")"},
    {"TrailingTab", R"({"aggregate": "items", "pipeline": [{"$out\t": "made"}], "cursor": {}})",
     "holds the stage \"$out\t\""},
    {"SecondPipelineWrites",
     R"({"aggregate": "items", "pipeline": [{"$match": {}}], "pipeline": [{"$out": "made"}], "cursor": {}})",
     R"(holds the stage "$out" (at pipeline.0))"},
    {"SecondKeyOfAStageWrites",
     R"({"aggregate": "items", "pipeline": [{"$match": {}, "$out": "made"}], "cursor": {}})",
     R"(holds the stage "$out" (at pipeline.0))"},
    {"WriteConcern",
     R"({"aggregate": "items", "pipeline": [{"$match": {}}], "cursor": {}, "writeConcern": {"w": 1}})",
     R"(has the field "writeConcern")"},
    {"OutAmongTheOptions", R"({"aggregate": "items", "pipeline": [], "out": "made", "cursor": {}})",
     R"(has the field "out")"},
    {"BypassDocumentValidation",
     R"({"aggregate": "items", "pipeline": [], "cursor": {}, "bypassDocumentValidation": true})",
     R"(has the field "bypassDocumentValidation")"},
    {"MapReduceWithOut",
     R"({"mapReduce": "items", "map": "function() { emit(this._id, 1); }", "reduce": "function(k, v) { return 1; }", "out": "made"})",
     R"("mapReduce" is not one that only reads)"},
    {"ExplainOfAWrite", R"({"explain": {"aggregate": "items", "pipeline": [{"$out": "made"}], "cursor": {}}})",
     R"("explain" is not one that only reads)"},
    {"EscapedCommandName", R"({"\u0069nsert": "made", "documents": [{"a": 1}]})",
     R"("insert" is not one that only reads)"},
    {"EscapedCreate", R"({"\u0063reate": "made"})", R"("create" is not one that only reads)"},
    {"FindThenInsert", R"({"find": "items", "insert": "made", "documents": [{"a": 1}]})",
     R"("find" has the field "insert")"},
    {"UnknownStage", R"({"aggregate": "items", "pipeline": [{"$qxWritesSomehow": "made"}], "cursor": {}})",
     R"(holds the stage "$qxWritesSomehow" (at pipeline.0), which is not one known to only read)"},
    {"UnknownStageInAFacet",
     R"({"aggregate": "items", "pipeline": [{"$facet": {"a": [{"\u0024qxStage": "made"}]}}], "cursor": {}})",
     R"(holds the stage "$qxStage" (at pipeline.0.$facet.a.0))"},
    {"DollarWordSpeltOut", R"({"aggregate": "items", "pipeline": [{"_dollar_out": "made"}], "cursor": {}})",
     R"(holds the stage "_dollar_out")"},
    {"OutInsideAFilter", R"({"find": "items", "filter": {"a": {"\u0024out": "made"}}})",
     R"(holds the stage "$out" (at filter.a))"},
    {"OutInsideAMatch", R"({"aggregate": "items", "pipeline": [{"$match": {"$expr": {"$out": "made"}}}], "cursor": {}})",
     R"(holds the stage "$out" (at pipeline.0.$match.$expr))"},
    {"PipelineNotAnArray", R"({"aggregate": "items", "pipeline": {"$out": "made"}, "cursor": {}})",
     R"(has "pipeline", which is no array of stages)"},
    {"StageNotADocument", R"({"aggregate": "items", "pipeline": ["$out"], "cursor": {}})",
     R"(has a stage that is no document (at pipeline.0))"},
    {"OtherDatabase", R"({"find": "items", "$db": "admin"})", R"(has the field "$db")"},
};
// clang-format on

}  // namespace quorlix::test
