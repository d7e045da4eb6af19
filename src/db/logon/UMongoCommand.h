#pragma once
// MongoDB commands written as JSON documents in the shape of the database command, such as
// {"find":"orders","filter":{"status":"A"}}: their classification, running one directly against
// the server, and counting the documents of a find command.
#include <cstdint>
#include <memory>
#include <string>

namespace quorlix {

class TUniConnection;
class TMongoCommandBeside;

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

// The count command of a find (its collection, its "filter" as the count's "query", its "skip",
// "limit", "hint" and "collation"); empty when the text is no find on a named collection.
std::string MongoFindCountCommand(const std::string& command);

// The number of documents a find selects, counted beside the connection's own work: the count is
// sent at once, through a client of the connection's settings on a thread of its own
// (TMongoCommandBeside, platform/dac/providers/mongodb/UMongoProvider.h), while the connection
// goes on reading. A stop ends its wait as it ends every wait for the server, and its failure is
// never retried: the count is then unknown. Destroying the object abandons a count under way.
// Called from the thread that made it.
class TMongoFindCount {
public:
    // Starts the count of findCommand; one that cannot start (no find on a named collection, not
    // connected) is unknown at once. Never raises.
    TMongoFindCount(TUniConnection& connection, const std::string& findCommand);
    ~TMongoFindCount();
    TMongoFindCount(const TMongoFindCount&) = delete;
    TMongoFindCount& operator=(const TMongoFindCount&) = delete;

    // The count has come (or failed): Count does not wait.
    bool Ready();
    // Ready, waiting for it at most milliseconds.
    bool WaitReady(int milliseconds);
    // Waits for the count; -1 when it failed or could not start. Never raises.
    int64_t Count();
    // Why the count failed, once Count gave -1; empty otherwise.
    const std::string& Failure() const { return FailureText; }

private:
    std::unique_ptr<TMongoCommandBeside> Command;
    bool Taken = false;
    int64_t Result = -1;
    std::string FailureText;
};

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
