#pragma once
// MongoDB commands written as JSON documents in the shape of the database command, such as
// {"find":"orders","filter":{"status":"A"}}: their classification, running one directly against
// the server, and counting the documents of a find command.
#include <cstdint>
#include <memory>
#include <string>

namespace quorlix {

class TUniConnection;

// The classification of a command text. Every "$" of the command stands as "_dollar_" in
// Collection and Filter; a caller that needs the command's own text replaces "_dollar_" by "$".
class TMongoOperation {
public:
    std::string Operation;   // "find", "count", "insert", "update", "delete", or empty
    std::string Collection;  // the value of that key as text
    std::string Filter;      // for "find": the "filter" member as JSON text, empty when absent
};

// Raises Exception with the JSON parser's message when the text is not a JSON object. Of the keys
// "find", "count", "insert", "update", "delete" the last present in this order decides Operation.
std::unique_ptr<TMongoOperation> ParseMongoOperation(const std::string& command);

// Runs the command on the connection's database through a client connection of its own (made with
// BuildMongoConnectionString) and returns the reply as relaxed Extended JSON text. Errors (and a
// reply with "ok" 0) raise EDatabaseError.
std::string RunMongoCommand(const TUniConnection& connection, const std::string& command);

// The number of documents a find command selects: a count command with the find's collection,
// its "filter" as the count's "query", and its "skip", "limit", "hint" and "collation", run on the
// connection itself. -1 when the command is no find on a named collection, the count fails or its
// reply is not "ok" 1; the one failure it raises is a wait for the server that was given up (a
// stop, the socket timeout: EDatabaseError with TargetUnusable), which ends the read.
int64_t GetMongoFindCount(TUniConnection& connection, const std::string& command);

// The command asking for no more than its first `rows` documents, for a look at its columns or
// its first rows: a find gets "limit" = rows unless its own limit is positive and no larger; an
// aggregate gets a {"$limit": rows} stage at the end of its pipeline. Its own skip and sort stay.
// Other commands, and a text that is no JSON object, come back as they are. Never raises.
std::string MongoCommandForFirstRows(const std::string& command, int64_t rows);

// The collection a find command names, as the command writes it (no "_dollar_" stands for a "$",
// so a name that holds "_dollar_" itself stays as it is); empty when the text is no find on a
// named collection. Never raises.
std::string MongoFindCollection(const std::string& command);

// False only when the collections and views the connection's database lists do not include that
// name (compared exactly, whatever the server made of the listing's filter); true when they do or
// the server cannot say (listCollections failed, e.g. for want of the right).
bool MongoCollectionExists(TUniConnection& connection, const std::string& collection);

// A JSON string literal of text (quotes, backslashes and control characters escaped), for names put
// into command texts: MongoJsonString("a\"b") gives "a\"b" in quotes.
std::string MongoJsonString(const std::string& text);

}  // namespace quorlix
