/*
 * Turns the harness's MongoDB URI into settings of the "MongoDB" provider and runs single JSON
 * commands on it through TUniQuery. ConnectTestMongo calls SetUpTestMongo, which calls
 * ParseTestMongoUri, and every other helper sends one command through RunMongo. The qx-prefixed
 * commands are answered only by the test server; elsewhere they raise EDatabaseError, which the
 * helpers turn into an empty string or false. TMongoTestDatabase ties a uniquely named database to
 * its own connection and drops that database when destroyed.
 */
#include "MongoTestServer.h"

#include "QxTestEnv.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::test {

TMongoServerSettings ParseTestMongoUri(const std::string& uri) {
    TMongoServerSettings s;
    const std::string scheme = "mongodb://";
    // Any other scheme leaves every field empty.
    if (uri.compare(0, scheme.size(), scheme) != 0) return s;
    std::string rest = uri.substr(scheme.size());
    size_t q = rest.find('?');
    if (q != std::string::npos) {
        s.Options = rest.substr(q + 1);
        rest.resize(q);
    }
    size_t slash = rest.find('/');
    if (slash != std::string::npos) rest.resize(slash);
    // The last '@' splits credentials from hosts.
    size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        std::string user = rest.substr(0, at);
        rest = rest.substr(at + 1);
        // Only the first colon splits, so a password may itself hold colons; with no colon
        // Password stays empty.
        size_t colon = user.find(':');
        s.Username = user.substr(0, colon);
        if (colon != std::string::npos) s.Password = user.substr(colon + 1);
    }
    s.Hosts = rest;
    return s;
}

void SetUpTestMongo(TUniConnection& conn, const std::string& database, const std::string& uri) {
    RegisterMongoProvider();
    // An empty uri falls back to QX_TEST_MONGO_URI.
    TMongoServerSettings s = ParseTestMongoUri(uri.empty() ? ServiceVar("MONGO", "URI") : uri);
    conn.ProviderName = "MongoDB";
    conn.Server = s.Hosts;
    conn.Database = database;
    conn.Username = s.Username;
    conn.Password = s.Password;
    conn.LoginPrompt = false;
    // Options are left unset when the URI carries none.
    if (!s.Options.empty()) conn.SpecificOptions.SetValue("MongoDB.ConnectionOptions", s.Options);
}

std::unique_ptr<TUniConnection> ConnectTestMongo(const std::string& database, const std::string& uri) {
    auto conn = std::make_unique<TUniConnection>();
    SetUpTestMongo(*conn, database, uri);
    conn->Connect();
    return conn;
}

std::unique_ptr<TUniQuery> RunMongo(TUniConnection& conn, const std::string& command,
                                    const std::string& fetchAll, int fetchRows) {
    // The query holds a pointer to conn, so conn must outlive the returned query.
    auto q = std::make_unique<TUniQuery>(&conn);
    q->FetchRows = fetchRows;
    q->SpecificOptions.SetValue("FetchAll", fetchAll);
    q->SetSQL(command);
    q->Execute();
    return q;
}

void InsertNumbered(TUniConnection& conn, const std::string& collection, int count) {
    std::string docs;
    for (int i = 0; i < count; ++i) {
        if (i) docs += ",";
        // Example: i = 3 gives {"i": 3, "name": "n3", "nested": {"k": 6}}; count 0 sends an empty
        // documents array.
        docs += Format("{\"i\": %d, \"name\": \"n%d\", \"nested\": {\"k\": %d}}", i, i, i * 2);
    }
    RunMongo(conn, "{\"insert\": \"" + collection + "\", \"documents\": [" + docs + "]}");
}

std::string RecordedMongoCommands(TUniConnection& conn, const std::string& collection) {
    try {
        auto q = RunMongo(conn, "{\"qxRecordedCommands\": 1, \"collection\": \"" + collection +
                                    "\", \"db\": \"" + conn.Database + "\"}");
        // Reads the "commands" field of the reply row as text.
        return q->FieldByName("commands").AsString();
    } catch (const EDatabaseError&) {
        return std::string();  // not the test server
    }
}

bool IgnoreListCollectionsFilter(TUniConnection& conn, bool on) {
    try {
        RunMongo(conn, std::string("{\"qxIgnoreListCollectionsFilter\": ") + (on ? "true" : "false") + "}");
        return true;
    } catch (const EDatabaseError&) {
        return false;  // not the test server
    }
}

bool FillBatchesOf(TUniConnection& conn, int maxBsonObjectSize) {
    // The switch names an application, and only connections that give that name in their
    // handshake are answered so: the tests running beside this one are not.
    const std::string app = UniqueName("fill");
    try {
        RunMongo(conn, "{\"qxFillBatches\": \"" + app +
                           "\", \"maxBsonObjectSize\": " + IntToStr(maxBsonObjectSize) + "}");
    } catch (const EDatabaseError&) {
        return false;  // not the test server
    }
    // The switch is set on the current connection first; appname is then appended, joined by '&'
    // only when options exist, and the reconnect makes the new handshake carry it. A failed
    // command leaves the connection untouched.
    std::string options = conn.SpecificOptions.Values("MongoDB.ConnectionOptions");
    conn.SpecificOptions.SetValue("MongoDB.ConnectionOptions",
                                  options + (options.empty() ? "" : "&") + "appname=" + app);
    conn.Disconnect();
    conn.Connect();
    return true;
}

// Name is declared before Conn, so it is initialised first and the connection opens on the new
// database name.
TMongoTestDatabase::TMongoTestDatabase(const std::string& prefix)
    : Name(UniqueName(prefix)), Conn(ConnectTestMongo(Name)) {}

TMongoTestDatabase::~TMongoTestDatabase() {
    try {
        // dropDatabase acts on the connection's own database.
        RunMongo(*Conn, "{\"dropDatabase\": 1}");
    } catch (const std::exception&) {
        // The test has failed already when the server went away.
    }
}

}  // namespace quorlix::test
