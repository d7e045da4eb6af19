// What the client library says about a connection string, as the provider passes it on: no
// connection string, and while one is read no piece of it but the names of known options.
#include <gtest/gtest.h>

#include <string>

#include "platform/dac/providers/mongodb/UMongoProvider.h"

namespace quorlix {
namespace {

// The messages are those libmongoc gives for bad connection strings (its warnings and errors).
TEST(MongoClientMessages, PiecesOfAConnectionStringAreHidden) {
    const struct {
        const char* Said;
        const char* Shown;
    } cases[] = {
        {R"(Unsupported URI option "#%41 x@127.0.0.1:1/db?authsource")",
         R"(Unsupported URI option "<not shown>")"},
        {R"(Unsupported URI option "qxsecret")", R"(Unsupported URI option "<not shown>")"},
        {R"(Unsupported value for "tls": "s3cret")", R"(Unsupported value for "tls": "<not shown>")"},
        {"Unsupported readPreference value [readPreference=s3cret]",
         "Unsupported readPreference value [<not shown>]"},
        {"'s3cret' authentication mechanism requires username",
         "'<not shown>' authentication mechanism requires username"},
        {"Overwriting previously provided value for 'appname'",
         "Overwriting previously provided value for 'appname'"},
        {R"(Unsupported value for "readPreferenceTags": "dc:s3cret")",
         R"(Unsupported value for "readPreferenceTags": "<not shown>")"},
        {R"(Deprecated boolean value for "tlsinsecure": "1", please update to "tlsinsecure=true")",
         R"(Deprecated boolean value for "tlsinsecure": "<not shown>", please update to "<not shown>")"},
        {"Invalid host string in URI", "Invalid host string in URI"},
        {R"(A quote that does not end "s3cret and more)", R"(A quote that does not end "<not shown>)"},
        {"Error parsing URI: mongodb://u:s3cret@h/db and so on",
         "Error parsing URI: <connection string> and so on"},
        {"in 'MONGODB+SRV://u:s3cret@h/db'", "in '<not shown>'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Said);
        EXPECT_EQ(HideMongoUriPieces(c.Said), c.Shown);
    }
    // Other lines keep their quotes and hosts; only a connection string goes.
    EXPECT_EQ(HideMongoUris("No suitable servers found: [connection refused calling hello on '127.0.0.1:1']"),
              "No suitable servers found: [connection refused calling hello on '127.0.0.1:1']");
    EXPECT_EQ(HideMongoUris("Bad 'mongodb://u:p@h/db' here; mongodb://x@y/z"),
              "Bad '<connection string>' here; <connection string>");
    EXPECT_EQ(HideMongoUris("a mongodb server at mongodb+x://h"), "a mongodb server at mongodb+x://h");
}

}  // namespace
}  // namespace quorlix
