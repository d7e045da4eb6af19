#pragma once
// Connection strings of the MongoDB source: building one from a connection, the SRV host look-up of
// "mongodb+srv" URIs, percent-encoding, and the password inside a URI.
#include <string>
#include <string_view>

namespace quorlix {

class TUniConnection;

// The "host:port" list behind a "mongodb+srv" host: the DNS SRV records of "_mongodb._tcp." + host
// in the order of the answer, joined by ",". Raises Exception naming the host when host is not a
// valid DNS name of at least three labels, when the look-up fails or finds nothing, or when a
// record's target lies outside the host's parent domain (host without its first label).
std::string ResolveMongoSrvHosts(const std::string& host);

// A "mongodb://" connection string from the connection's user name and password (percent-encoded),
// server (a single host gets the port, 27017 when 0; a host list keeps its own ports), provider
// options "AdditionalServers" and "MongoDB.ConnectionOptions".
std::string BuildMongoConnectionString(const TUniConnection& connection);

// Percent-encoding of a user name or password for a URI: bytes outside 33..126, every "%" and the
// reserved characters " # ' / : ; < = > ? @ [ \ ] ^ ` { | } become "%XX" (MongoPercentEncode).
// text is the name or password itself, so "ab%41c" gives "ab%2541c".
std::string PercentEncodeUriPart(std::string_view text);
// The other way: each "%XX" (two hexadecimal digits) of a URI's user or password becomes its byte;
// a "%" that starts no escape stays as it is.
std::string PercentDecodeUriPart(std::string_view text);

// The password of "scheme://user:password@...", empty when the URI names none.
std::string GetUriPassword(const std::string& uri);
// The URI with its password replaced by "<password>"; unchanged when password is empty or does not
// occur in the URI.
std::string ReplaceUriPassword(const std::string& uri, const std::string& password);
// ReplaceUriPassword(uri, GetUriPassword(uri)); HideUriUserPart(uri) for a URI whose user part is
// not percent-encoded (UriHoldsUnencodedUserPart), so that no part of its password shows.
std::string MaskUriPassword(const std::string& uri);
// Whether the user name or password of a "scheme://" URI holds a character that must be
// percent-encoded there ("@", "/", "?", "#", "[", "]", a second ":", a "%" that starts no escape):
// such a URI would move the hosts or the database into the password, or the password into them.
// The URI is parted where the client library parts it (the authority ends at the first "/" or
// "?"), and an "@" anywhere but the one ending the user part counts: a second one in the
// authority, one in the database, one among the options that is not in the value of a
// name=value option ("...host/db?appName=a@b" is fine), and one in an option's value after hosts
// that are none (a "u:p" whose port is no number: the password went on after a "/" or "?").
bool UriHoldsUnencodedUserPart(const std::string& uri);
// The URI with all from after "://" up to its last "@" written "<user>:<password>"; unchanged
// without an "@".
std::string HideUriUserPart(const std::string& uri);
// The URI naming database as its path ("mongodb://h:1/other?x=1" for "mongodb://h:1/db?x=1"), the
// options kept; unchanged when database is empty or the text is no "scheme://" URI.
std::string ReplaceUriDatabase(const std::string& uri, const std::string& database);

// The parts of a "mongodb://" or "mongodb+srv://" connection string as written (nothing decoded or
// looked up): the authority (user part and hosts) ends at the first "/" or "?", the user part at
// the first "@", the database at "?". A text without either prefix gives empty parts.
struct TMongoUriParts {
    bool Srv = false;
    bool HasUser = false;
    std::string UserPart;  // "user:password", as written
    std::string Hosts;     // one host[:port] or a comma-separated list of them
    std::string Database;
    std::string Options;  // the text after the first "?"
};
TMongoUriParts SplitMongoUri(const std::string& uri);

// Raises Exception when uri cannot name the server a connection goes to: it does not start with
// "mongodb://" or "mongodb+srv://", names no host (or an empty one in its list), holds a user name
// or password that is not percent-encoded (UriHoldsUnencodedUserPart; the message then shows
// neither, nor anything that could be part of them), or
// gives a port that is no port (PortNumber). The message shows the URI without its password and names place
// (where the URI was read, IniKeyPlace / ParamPlace) when place is not empty.
void CheckMongoUri(const std::string& uri, const std::string& place);

// The program folder + the client library's file name. The libraries are linked with the program;
// the provider accepts these settings and does not load anything from them.
std::string GetBsonLibraryPath();
std::string GetMongoClientLibraryPath();

}  // namespace quorlix
