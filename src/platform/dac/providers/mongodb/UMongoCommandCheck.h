#pragma once
// Whether a MongoDB command only reads, judged on the document the server receives: the command
// text is parsed as the provider parses what it sends (libbson's Extended JSON: every key decoded,
// so "\u0024out" is "$out"; duplicate keys each kept, as they go over the wire), and every part of
// that document is judged, never the text as written.
//
// A command only reads when all of these hold:
// - its name (its first key, spelt exactly, as the server takes it) is one of the reading commands
//   (find, aggregate, count, distinct, listCollections, listIndexes, listDatabases, dbStats,
//   collStats);
// - each of its fields is one that command takes for a read (so no writeConcern, no "out" of an
//   older aggregate, no session or transaction fields);
// - each stage of an aggregate's pipeline, and of every pipeline nested in a stage ($facet's,
//   $lookup's and $unionWith's, at any depth), is a document whose keys are stages known to only
//   read; any other stage, also one added to the server later, is refused by name;
// - no key anywhere in it, at any depth, is "$out" or "$merge" in any letter case or with blanks
//   around it (a value "$out" is a field path, not a stage).
// The lists say what is allowed, so what they do not know is refused.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorlix {

// Why the command (JSON text) may not only read, naming the command and the field or stage and
// where it stands ("pipeline.0.$facet.a.0"); empty for a command that only reads. A text libbson
// cannot read as a document gives its message (such a text cannot be sent either). Never raises.
std::string MongoReadOnlyFault(const std::string& command);

// The same for a command already parsed into BSON (the bytes of one document).
std::string MongoReadOnlyFaultOfBson(const uint8_t* data, size_t length);

// The reading commands, for messages: "find, aggregate, count, ...".
std::string MongoReadingCommandList();

}  // namespace quorlix
