#pragma once
// The "MongoDB" provider over libmongoc and libbson (linked with the program).
//
// Connection (TUniConnection fields and SpecificOptions):
//   Server      one host ("db1", "db1:27018", "[::1]") or a host list with ports ("h1:1,h2:2");
//   Port        used for a single host without a port of its own (0 means 27017); a host list keeps
//               its own ports;
//   Database    the database commands run on ("admin" when empty);
//   Username, Password  credentials; they are authenticated against the "admin" database unless
//               the connection options name another "authSource";
//   "MongoDB.ConnectionOptions"  the query part of a connection string ("replicaSet=rs&ssl=true");
//   "AdditionalServers"          more hosts, "host[:port]" separated by ",";
//   "MongoDB.BSONLibrary", "MongoDB.ClientLibrary"  accepted and ignored: the client libraries are
//               linked, not loaded from a path.
// Connect checks the server with a "ping" (so a wrong password or an unreachable host fails there).
// Changing Database takes effect at the next Connect.
//
// Commands: a query's text is one database command written as JSON (Extended JSON accepted: $oid,
// $date, $numberLong, $numberDecimal, $binary, ...), for example {"find":"orders","filter":{...}}.
// It runs on the connection's database. A reply with a cursor ({"cursor":{"firstBatch":...}}) hands
// out the cursor's documents as rows; any other reply is one row holding the reply document. A
// reply with "ok" 0, "writeErrors" or a "writeConcernError" raises EDatabaseError with the
// server's message; so do network and authentication errors (the client's message unchanged).
// RowsAffected is the reply's "n" when it has one (insert, update, delete, count), else -1.
// Commands take no parameters (":" in JSON is not a parameter marker). There are no transactions,
// array executions or loaders: those raise EDatabaseError.
//
// Query options (TUniQuery SpecificOptions):
//   "FetchAll"  "False": the cursor hands out blocks of FetchRows documents (fewer once a block's
//               documents pass 4 MiB, at least one, unless the result ended within the first
//               16 MiB, or when the next documents have not come yet and some are at hand;
//               Exhausted tells the end): a find command without its own "batchSize" gets
//               batchSize 1, an aggregate command without a cursor batch size cursor.batchSize 1
//               (the size of the documents is not known before the first), a getMore asks for the
//               rest of the first block, never for more documents than the server's largest
//               document size (its hello's maxBsonObjectSize) holds of the largest seen (a server
//               may fill a reply to the batch size asked), and the getMores after the first block
//               ask for no number: the server fills each reply up to its own bound (16 MiB on
//               MongoDB), the fewest round trips (see TMongoCursor). "True" (the default): the
//               server's batch sizes.
//   Either way, from the second block on the cursor reads ahead on a thread of its own (at most
//   one reply's worth of documents more than the caller has taken, besides the reply the client
//   library holds, so that the next getMore is on its way while the caller converts the last documents
//   before it); rows, their order and the errors the caller sees are those of a plain read. While a
//   read-ahead waits for the server, other calls on the same connection wait for that answer.
//   The connection's reads and commands are not retried by the client library after a failure or
//   a timeout (retryReads is off unless the connection string sets it), and a failure of a
//   connection that was made names its servers ("The connection to the MongoDB server h:p was
//   lost: ...").
//   "ComplexAsString"  "True": an embedded document or array is one field holding its relaxed
//               Extended JSON text. "False" (the default): embedded documents become dotted fields
//               ("address.city", recursively, names of at most 100 parts, as deep as MongoDB lets a
//               document nest; a document deeper down is the JSON text of its dotted field); arrays
//               stay JSON text.
//   "ReadOnly"  "True": a command that may not only read (MongoReadOnlyFault, UMongoCommandCheck.h)
//               raises EDatabaseError naming why, and is not sent; the check is made on the document
//               as it goes to the server. "False" (the default): any command runs.
//   "DocumentField"  a name: a last field of that name (ftMemo) holds each whole document as relaxed
//               Extended JSON (for views that show documents as they are); empty (the default): none.
//
// Metadata: kind "Tables" lists the collections of the database named by TABLE_SCHEMA (the
// connection's database when empty): TABLE_CATALOG empty, TABLE_SCHEMA the database, TABLE_NAME the
// collection, TABLE_TYPE "TABLE" for a collection and "VIEW" for a view; TABLE_NAME and TABLE_TYPE
// restrict as usual. Other kinds raise EDatabaseError. GetDatabaseNames lists the server's
// databases; ServerVersion is buildInfo's "version"; ClientVersion the libmongoc version.
//
// Document-to-field mapping
// -------------------------
// Fields are discovered from the first documents of a cursor, in the order their names are first
// seen: the first FetchRows documents (or fewer at the end), or of large documents those up to the
// first that brings them past 16 MiB (they are then handed out in the blocks that follow). A
// document lacking a field gives NULL; a field first seen after those documents is not added (its
// values are not read). A find whose "projection" names the fields it returns (an inclusion
// projection) has those fields as its first columns, in the projection's order ("_id" first unless
// left out), whether the first documents hold them or not; a projected embedded document the first
// documents hold gives its members' dotted fields in its place. With "ComplexAsString"
// "False" an embedded document contributes its fields as "name.sub" (recursively) and no field of
// its own; an empty embedded document contributes nothing; where a field name already stands for a
// plain value, a document found there later is given as its JSON text. A field whose own name holds
// a dot ("a.b") is another field than the member b of an embedded a: the one seen second is named
// "a.b_2" (then "_3", ...).
//
// Values and field types per BSON type (texts are what TField::AsString returns):
//
//   BSON type            TFieldType        value and text
//   string               ftMemo            the text (ftWideMemo when the connection uses Unicode)
//   int32                ftInteger         integer, decimal text
//   int64                ftLargeint        integer, decimal text
//   double               ftFloat           double; the shortest text that reads back to the same
//                                          value, "." as decimal separator ("0.1", "3", "1e+20")
//   decimal128           ftFMTBcd (34)     its own text ("1.50", "1E+3", "NaN")
//   bool                 ftBoolean         "True" / "False"
//   date                 ftDateTime        UTC text "yyyy-mm-dd hh:nn:ss.zzz" (years 1-9999; other
//                                          years as relaxed Extended JSON: { "$date" : ... })
//   ObjectId             ftString (24)     24 lower-case hex digits
//   binary (any subtype) ftMemo            the bytes as lower-case hex digits ("0aff")
//   null, undefined      (from others)     NULL
//   document, array      ftMemo            relaxed Extended JSON text ({ "a" : 1 }, [ 1, 2 ]; doubles
//                                          in their shortest form, nesting of any depth whole)
//   regex, timestamp,    ftMemo            relaxed Extended JSON text of the value
//   minKey, maxKey, code, symbol, dbPointer
//
// A field's type comes from its non-null values in those first documents: one type gives the type
// above; int32 with int64 gives ftLargeint; integers with doubles give ftFloat; any other mix, or
// only NULLs, gives ftMemo. A later value that does not fit its field's type is given as its text (an
// integer in an ftFloat field as a double). TColumnDesc::NativeType holds the BSON type name
// ("string", "int", "long", "double", "decimal", "bool", "date", "objectId", "binData", "object",
// "array", "null", "regex", "timestamp", ...; "mixed" for a mix).
//
// A string or a name that is not valid UTF-8 (old data of drivers that did not check) keeps its
// bytes: as a string field's value, inside the JSON text of a document or array (see UBsonJson),
// and in dotted field names. The target decides whether it takes them, as for any text.
// A document whose BSON is corrupt inside (a member that cannot be read, a value without JSON text)
// gives what could be read, the rest NULL, and its row's fault (IProviderCursor::RowFault) names
// the field, so that a reader fails the row rather than storing it short.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/UUniProvider.h"

namespace quorlix {

// The provider; CreateConnection's connections use the linked libmongoc.
std::unique_ptr<IProvider> CreateMongoProvider();
// Registers the provider under "MongoDB" unless a provider of that name is registered already.
void RegisterMongoProvider();

// The settings a connection string is made of.
struct TMongoUriSettings {
    std::string Server;    // a host, a host with ":port", or a comma-separated host list
    int Port = 0;          // for a single host without its own port; 0 means 27017
    std::string Username;  // empty: no credentials
    std::string Password;
    std::string AdditionalServers;  // appended to the host list after ","
    std::string Options;            // the query part, without "?"
};

// "mongodb://" [user ":" password "@"] hosts "/" ["?" options]. User and password are
// percent-encoded (MongoPercentEncode); an empty Server is "localhost"; a single host without a
// port gets ":" + Port (27017 when 0); a host list keeps the ports it has.
std::string BuildMongoUri(const TMongoUriSettings& settings);

// The UTF-8 bytes of text with every byte below 33 or above 126, every "%" and each of the reserved
// characters " # ' / : ; < = > ? @ [ \ ] ^ ` { | } written as "%" and two upper-case hexadecimal
// digits. The text is the user name or password itself (never an encoded form): the server gets
// back exactly these bytes.
std::string MongoPercentEncode(std::string_view text);

// What the client library says is kept from showing a connection string: HideMongoUris writes
// each "mongodb://..." or "mongodb+srv://..." in text (up to a blank or a quote) as
// "<connection string>"; HideMongoUriPieces does that and also writes every piece between quotes
// ("..." or '...') or brackets ([...]) as kHiddenUriPiece, unless it is the name of a
// connection-string option the library knows ("appname"): an unknown option's name or a value
// the library refused may be part of a password. The provider's log lines of the library pass
// HideMongoUris, those said while it reads a connection string, and the errors of a connection
// string, HideMongoUriPieces.
inline constexpr const char* kHiddenUriPiece = "<not shown>";
std::string HideMongoUris(const std::string& text);
std::string HideMongoUriPieces(const std::string& text);

// A command run beside a connection's own work (a count while the documents are read): on a thread
// of its own, through a client of the connection's own settings that the connection keeps for its
// commands beside (made at the first, destroyed with the connection, which ends its sessions with
// it, as the connection's own client does). Its reads are watched as the connection's are (a stop
// ends them, see UMongoStream.h), and its failure is its caller's to tell: it is never logged or
// noted for the other reads. Destroying the object abandons the command: a wait for the server
// ends at once (a connect in progress within its timeout) and the thread is joined.
//
// Thread: each object runs one thread, started by StartMongoCommandBeside and joined by the
// destructor; it uses only its client and the object's result, which Ready and Reply read under
// a lock. Ready, WaitReady and Reply are called from the thread that started it.
class TMongoCommandBeside {
public:
    virtual ~TMongoCommandBeside() = default;
    // The reply (or the failure) has come: Reply does not wait.
    virtual bool Ready() = 0;
    // Ready, waiting for it at most milliseconds.
    virtual bool WaitReady(int milliseconds) = 0;
    // Waits for the reply and returns it as relaxed Extended JSON text; raises the failure as
    // EDatabaseError (a reply with "ok" 0 included).
    virtual std::string Reply() = 0;
};

// Starts command (JSON text) on the database of connection, which must be a connected connection
// of this provider. Raises EDatabaseError for another connection, or when the text is no JSON
// document (nothing is started then).
std::unique_ptr<TMongoCommandBeside> StartMongoCommandBeside(IProviderConnection& connection,
                                                             const std::string& command);

// Runs one command (JSON text, as a query's) on database ("admin" when empty) through a client of
// its own made from the connection string uri, and returns the reply document as relaxed Extended
// JSON. Connection errors and failed commands ("ok" 0, write errors) raise EDatabaseError with the
// client's or server's message; a message never repeats the connection string.
std::string RunMongoCommandText(const std::string& uri, const std::string& database,
                                const std::string& command);

// The mapping above applied to documents given as Extended JSON texts, as a cursor would hand them
// out in blocks of blockSize (fields from the first block). For tests and tools; raises
// EDatabaseError when a text is not a JSON document.
struct TMongoMappedRows {
    std::vector<TColumnDesc> Columns;
    std::vector<TRow> Rows;
    std::vector<std::string> Faults;  // per row, the cursor's RowFault (empty: read whole)
};
TMongoMappedRows MapMongoDocuments(const std::vector<std::string>& jsonDocuments, bool complexAsString,
                                   size_t blockSize);
// The same for documents given as their BSON bytes, which may hold what JSON cannot: strings that
// are not valid UTF-8, corrupt BSON inside a document. Raises EDatabaseError when the bytes of one
// are not framed as a BSON document (its length and final NUL).
TMongoMappedRows MapMongoBsonDocuments(const std::vector<std::string>& bsonDocuments, bool complexAsString,
                                       size_t blockSize);

}  // namespace quorlix
