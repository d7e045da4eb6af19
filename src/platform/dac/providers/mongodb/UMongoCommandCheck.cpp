#include "platform/dac/providers/mongodb/UMongoCommandCheck.h"

#include <bson/bson.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// A reading command and the fields it takes for a read (its name among them). Fields a read has no
// use for (writeConcern, bypassDocumentValidation, an older aggregate's "out", session and
// transaction fields) are left out on purpose.
struct TReadingCommand {
    const char* Name;
    std::initializer_list<const char*> Fields;
    const char* Pipeline;  // the field that holds a pipeline of stages, or nullptr
};

// clang-format off
const TReadingCommand kReadingCommands[] = {
    {"find", {"find", "filter", "sort", "projection", "hint", "skip", "limit", "batchSize", "singleBatch",
              "comment", "maxTimeMS", "readConcern", "max", "min", "returnKey", "showRecordId", "tailable",
              "oplogReplay", "noCursorTimeout", "awaitData", "allowPartialResults", "collation",
              "allowDiskUse", "let"}, nullptr},
    {"aggregate", {"aggregate", "pipeline", "explain", "allowDiskUse", "cursor", "maxTimeMS", "readConcern",
                   "collation", "hint", "comment", "let"}, "pipeline"},
    {"count", {"count", "query", "limit", "skip", "hint", "readConcern", "maxTimeMS", "collation", "comment"},
     nullptr},
    {"distinct", {"distinct", "key", "query", "readConcern", "collation", "comment", "hint", "maxTimeMS"},
     nullptr},
    {"listCollections", {"listCollections", "filter", "nameOnly", "authorizedCollections", "comment",
                         "cursor"}, nullptr},
    {"listIndexes", {"listIndexes", "cursor", "comment"}, nullptr},
    {"listDatabases", {"listDatabases", "filter", "nameOnly", "authorizedDatabases", "comment"}, nullptr},
    {"dbStats", {"dbStats", "scale", "freeStorage", "comment"}, nullptr},
    {"collStats", {"collStats", "scale", "comment"}, nullptr},
};

// The pipeline stages that only read. $out and $merge write; $changeStream never ends; the
// diagnostic stages ($currentOp, $listSessions, ...) are no source's.
constexpr const char* kReadingStages[] = {
    "$addFields", "$bucket", "$bucketAuto", "$collStats", "$count", "$densify", "$documents", "$facet",
    "$fill", "$geoNear", "$graphLookup", "$group", "$indexStats", "$limit", "$lookup", "$match",
    "$project", "$redact", "$replaceRoot", "$replaceWith", "$sample", "$set", "$setWindowFields",
    "$skip", "$sort", "$sortByCount", "$unionWith", "$unset", "$unwind",
};
// clang-format on

// Deeper than any document a server takes (100 levels), so only a crafted text gets here.
constexpr int kMaxDepth = 200;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A key that names a writing stage however it is spelt: letter case and blanks around it do not
// make it another name here, though a server would take it for an unknown one.
bool IsWritingStageName(std::string_view key) {
    const std::string name = LowerCase(Trim(std::string(key)));
    return name == "$out" || name == "$merge";
}

bool IsReadingStage(std::string_view key) {
    return std::any_of(std::begin(kReadingStages), std::end(kReadingStages),
                       [&](const char* s) { return key == s; });
}

class TReadOnlyCheck {
public:
    explicit TReadOnlyCheck(std::string name) : Name(std::move(name)) {}

    // Each of these returns false once Fault is set.
    bool Command(const bson_t* doc, const TReadingCommand& command) {
        bson_iter_t it;
        if (!bson_iter_init(&it, doc)) return Fail("cannot be read (its BSON is not well formed)");
        while (bson_iter_next(&it)) {
            const std::string_view key(bson_iter_key(&it), bson_iter_key_len(&it));
            const std::string path(key);
            if (IsWritingStageName(key)) return Writes(key, std::string());
            const bool known = std::any_of(command.Fields.begin(), command.Fields.end(),
                                           [&](const char* f) { return key == f; });
            if (!known) {
                std::string fields;
                for (const char* f : command.Fields)
                    if (Name != f) fields += (fields.empty() ? "" : ", ") + std::string(f);
                return Fail("has the field " + Quoted(key) + ", which is not one a reading " + Name +
                            " takes (" + fields + ")");
            }
            if (command.Pipeline && key == command.Pipeline) {
                if (!Pipeline(it, path, 1)) return false;
            } else if (!Value(it, path, 1)) {
                return false;
            }
        }
        return true;
    }

    std::string Fault;

private:
    bool Fail(const std::string& why) {
        Fault = "The MongoDB command " + Quoted(Name) + " " + why;
        return false;
    }
    // path: where the key stands (the stage's place in its pipeline, the document holding it);
    // empty for the command's own fields.
    bool Writes(std::string_view key, const std::string& path) {
        return Fail("holds the stage " + Quoted(key) + " (at " + (path.empty() ? "the top" : path) +
                    "), which writes to the database");
    }
    bool TooDeep(int depth) { return depth > kMaxDepth && !Fail("nests deeper than the server allows"); }

    // Any value: a document's or an array's members, at any depth, hold no key of a writing stage.
    bool Value(const bson_iter_t& at, const std::string& path, int depth) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&at) && !BSON_ITER_HOLDS_ARRAY(&at)) return true;
        if (TooDeep(depth)) return false;
        const bool array = BSON_ITER_HOLDS_ARRAY(&at);
        bson_iter_t child;
        if (!bson_iter_recurse(&at, &child)) return Fail("cannot be read at " + path);
        while (bson_iter_next(&child)) {
            const std::string_view key(bson_iter_key(&child), bson_iter_key_len(&child));
            const std::string childPath = path + "." + std::string(key);
            if (!array && IsWritingStageName(key)) return Writes(key, path);
            if (!Value(child, childPath, depth + 1)) return false;
        }
        return true;
    }

    // A pipeline: an array of stage documents.
    bool Pipeline(const bson_iter_t& at, const std::string& path, int depth) {
        if (!BSON_ITER_HOLDS_ARRAY(&at)) return Fail("has " + Quoted(path) + ", which is no array of stages");
        if (TooDeep(depth)) return false;
        bson_iter_t stage;
        if (!bson_iter_recurse(&at, &stage)) return Fail("cannot be read at " + path);
        while (bson_iter_next(&stage)) {
            const std::string stagePath = path + "." + bson_iter_key(&stage);
            if (!BSON_ITER_HOLDS_DOCUMENT(&stage))
                return Fail("has a stage that is no document (at " + stagePath + ")");
            if (!Stage(stage, stagePath, depth + 1)) return false;
        }
        return true;
    }

    // One stage document. A server takes one key per stage; every key is judged all the same.
    bool Stage(const bson_iter_t& at, const std::string& path, int depth) {
        if (TooDeep(depth)) return false;
        bson_iter_t key;
        if (!bson_iter_recurse(&at, &key)) return Fail("cannot be read at " + path);
        bool any = false;
        while (bson_iter_next(&key)) {
            any = true;
            const std::string_view name(bson_iter_key(&key), bson_iter_key_len(&key));
            if (IsWritingStageName(name)) return Writes(name, path);
            if (!IsReadingStage(name))
                return Fail("holds the stage " + Quoted(name) + " (at " + path +
                            "), which is not one known to only read");
            const std::string argPath = path + "." + std::string(name);
            if (name == "$facet" || name == "$lookup" || name == "$unionWith") {
                if (!NestedPipelines(key, name, argPath, depth + 1)) return false;
            } else if (!Value(key, argPath, depth + 1)) {
                return false;
            }
        }
        return any || Fail("has an empty stage (at " + path + ")");
    }

    // The arguments of a stage that runs pipelines of its own: every member of $facet is one, and
    // "pipeline" of $lookup and $unionWith; the other members are values like any.
    bool NestedPipelines(const bson_iter_t& at, std::string_view stage, const std::string& path, int depth) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&at)) return Value(at, path, depth);
        if (TooDeep(depth)) return false;
        bson_iter_t member;
        if (!bson_iter_recurse(&at, &member)) return Fail("cannot be read at " + path);
        while (bson_iter_next(&member)) {
            const std::string_view key(bson_iter_key(&member), bson_iter_key_len(&member));
            const std::string memberPath = path + "." + std::string(key);
            if (IsWritingStageName(key)) return Writes(key, path);
            const bool pipeline = stage == "$facet" || key == "pipeline";
            if (pipeline ? !Pipeline(member, memberPath, depth + 1) : !Value(member, memberPath, depth + 1))
                return false;
        }
        return true;
    }

    std::string Name;
};

std::string FaultOf(const bson_t* doc) {
    bson_iter_t it;
    if (!bson_iter_init(&it, doc)) return "The MongoDB command cannot be read (its BSON is not well formed)";
    if (!bson_iter_next(&it)) return "The MongoDB command is empty";
    const std::string name(bson_iter_key(&it), bson_iter_key_len(&it));
    const auto command = std::find_if(std::begin(kReadingCommands), std::end(kReadingCommands),
                                      [&](const TReadingCommand& c) { return name == c.Name; });
    if (command == std::end(kReadingCommands))
        return "The MongoDB command " + Quoted(name) + " is not one that only reads (a source runs " +
               MongoReadingCommandList() + ")";
    TReadOnlyCheck check(name);
    check.Command(doc, *command);
    return check.Fault;
}

}  // namespace

std::string MongoReadingCommandList() {
    std::string list;
    for (const TReadingCommand& c : kReadingCommands)
        list += (list.empty() ? "" : ", ") + std::string(c.Name);
    return list;
}

std::string MongoReadOnlyFaultOfBson(const uint8_t* data, size_t length) {
    try {
        bson_t doc;
        if (!data || !bson_init_static(&doc, data, length))
            return "The MongoDB command cannot be read (its BSON is not well formed)";
        return FaultOf(&doc);
    } catch (const std::exception&) {
        return "The MongoDB command cannot be checked (out of memory)";
    }
}

std::string MongoReadOnlyFault(const std::string& command) {
    try {
        // As the provider reads the text it sends.
        const std::string text = Trim(command);
        bson_error_t error;
        bson_t doc;
        if (!bson_init_from_json(&doc, text.data(), static_cast<ssize_t>(text.size()), &error))
            return std::string("The MongoDB command cannot be read: ") + error.message;
        struct TDestroy {
            bson_t* Doc;
            ~TDestroy() { bson_destroy(Doc); }
        } guard{&doc};
        return FaultOf(&doc);
    } catch (const std::exception&) {
        return "The MongoDB command cannot be checked (out of memory)";
    }
}

}  // namespace quorlix
