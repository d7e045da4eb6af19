#pragma once
// The MongoDB server the harness started (QX_TEST_MONGO_URI, "mongodb://host:port/..." with
// optional credentials and options), as connection settings of the provider, and a database of a
// test's own on it.
#include <memory>
#include <string>

#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"

namespace quorlix::test {

struct TMongoServerSettings {
    std::string Hosts;               // host list with ports
    std::string Username, Password;  // as written in the URI (percent-encoded)
    std::string Options;
};

// Parses a "mongodb://" URI; an empty Hosts when uri is empty or of another form.
TMongoServerSettings ParseTestMongoUri(const std::string& uri);

// Sets a connection (a program's object set's too) up for the server of QX_TEST_MONGO_URI (or of the
// given URI) on the database, not connected; credentials and options of the URI are used.
void SetUpTestMongo(TUniConnection& conn, const std::string& database,
                    const std::string& uri = std::string());

// A connected "MongoDB" connection to the server of QX_TEST_MONGO_URI (or of the given URI) on the
// database (SetUpTestMongo).
std::unique_ptr<TUniConnection> ConnectTestMongo(const std::string& database,
                                                 const std::string& uri = std::string());

// Runs one command on the connection's database; returns the query (open when it gave rows).
std::unique_ptr<TUniQuery> RunMongo(TUniConnection& conn, const std::string& command,
                                    const std::string& fetchAll = "True", int fetchRows = 25);

// Inserts count documents {i, name: "n<i>", nested: {k: 2 * i}} into the collection, in one command.
void InsertNumbered(TUniConnection& conn, const std::string& collection, int count);

// The commands the test server recorded for the collection of the connection's database, as JSON text of an
// array; empty when the server is not the test server (a real MongoDB server does not record).
std::string RecordedMongoCommands(TUniConnection& conn, const std::string& collection);

// Makes listCollections on the connection's database ignore its filter and list every collection
// (on) or filter again (off), as the test server does on request; false against a server that
// cannot (a real MongoDB server filters).
bool IgnoreListCollectionsFilter(TUniConnection& conn, bool on);

// Reconnects conn (to the test server) so that the server answers it as a compatible server that
// fills each reply with every document the batch size asks for, telling it the limits
// maxBsonObjectSize and 3 x maxBsonObjectSize for a message (qxFillBatches, see the server's
// README); false against a server that cannot (a real MongoDB server bounds its replies itself).
bool FillBatchesOf(TUniConnection& conn, int maxBsonObjectSize);

// A database of its own for one test (prefix names it), dropped by the destructor, which never
// throws; the one way a test gets a MongoDB database of its own.
class TMongoTestDatabase {
public:
    explicit TMongoTestDatabase(const std::string& prefix = "mongo");
    ~TMongoTestDatabase();
    TMongoTestDatabase(const TMongoTestDatabase&) = delete;
    TMongoTestDatabase& operator=(const TMongoTestDatabase&) = delete;
    const std::string Name;
    std::unique_ptr<TUniConnection> Conn;
};

}  // namespace quorlix::test
