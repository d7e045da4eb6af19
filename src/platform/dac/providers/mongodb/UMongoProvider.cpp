// The MongoDB provider; with its document mapper (UMongoDocumentMapper.cpp), stream
// (UMongoStream.cpp) and BSON text (UBsonJson.cpp) the only files that include the libmongoc and
// libbson headers.
#include "platform/dac/providers/mongodb/UMongoProvider.h"

#include <mongoc/mongoc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/dac/UConnectTimeout.h"
#include "platform/dac/UDBError.h"
#include "platform/dac/UDacLog.h"
#include "platform/dac/providers/mongodb/UBsonJson.h"
#include "platform/dac/providers/mongodb/UMongoCommandCheck.h"
#include "platform/dac/providers/mongodb/UMongoDocumentMapper.h"
#include "platform/dac/providers/mongodb/UMongoReadAhead.h"
#include "platform/dac/providers/mongodb/UMongoStream.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// ---------------------------------------------------------------------------------------------
// Client errors

// servers: the host:port list of the connection, for the failures of a connection that was made
// (empty while it connects: its failure is the connect's).
[[noreturn]] void RaiseMongoError(const bson_error_t& error, const std::string& command = std::string(),
                                  const std::string& servers = std::string()) {
    // A read that was given up (a stop, the socket timeout) is told with its server and its wait.
    const std::string givenUp = TakeGivenUpRead();
    // The connection broke (the socket failed, or no server answers any more): the library's
    // words alone ("No servers yet eligible for rescan") name neither the server nor what happened.
    const bool lost = givenUp.empty() && !servers.empty() &&
                      (error.domain == MONGOC_ERROR_STREAM || error.domain == MONGOC_ERROR_SERVER_SELECTION);
    std::string message = error.message;
    if (!givenUp.empty())
        message = givenUp + ": " + message;
    else if (lost)
        message = "The connection to the MongoDB server " + servers + " was lost: " + message;
    EDatabaseError e(message, command, static_cast<int>(error.code));
    // A wait that was given up: a retry would only wait again (as TServerWait::GivenUpError says).
    e.TargetUnusable = !givenUp.empty();
    e.ConnectionLost = !givenUp.empty() || lost;
    throw e;
}

// An owned bson_t (from bson_new, bson_copy, or a stack bson_t that needs bson_destroy).
class TBsonPtr {
public:
    TBsonPtr() = default;
    explicit TBsonPtr(bson_t* b) : Ptr(b) {}
    TBsonPtr(std::nullptr_t) {}
    TBsonPtr(TBsonPtr&& other) noexcept : Ptr(other.Ptr) { other.Ptr = nullptr; }
    TBsonPtr& operator=(TBsonPtr&& other) noexcept {
        if (this != &other) {
            if (Ptr) bson_destroy(Ptr);
            Ptr = other.Ptr;
            other.Ptr = nullptr;
        }
        return *this;
    }
    TBsonPtr(const TBsonPtr&) = delete;
    TBsonPtr& operator=(const TBsonPtr&) = delete;
    ~TBsonPtr() {
        if (Ptr) bson_destroy(Ptr);
    }
    bson_t* get() const { return Ptr; }
    // Gives the document up to a callee that destroys it.
    bson_t* release() {
        bson_t* b = Ptr;
        Ptr = nullptr;
        return b;
    }
    explicit operator bool() const { return Ptr != nullptr; }

private:
    bson_t* Ptr = nullptr;
};

// What the client library logs goes to the program's log, never to the terminal: its warnings (a
// server without "endSessions", ...) as warnings, its errors as errors, its messages and infos at
// debug level; its connection details (debug, trace) are left out. The program's log is written by
// the thread that made the provider: lines of the library's other threads (a cursor's read-ahead)
// wait until that thread logs or disconnects.
std::thread::id gMongoLogThread;
std::mutex gMongoLogLock;
std::vector<std::pair<TDacLogLevel, std::string>> gMongoLogPending;

void FlushMongoLog() {
    if (std::this_thread::get_id() != gMongoLogThread) return;
    std::vector<std::pair<TDacLogLevel, std::string>> pending;
    {
        std::lock_guard<std::mutex> lock(gMongoLogLock);
        pending.swap(gMongoLogPending);
    }
    for (const auto& [level, text] : pending) DacLog(level, text);
}

// Set while this thread has the client library read a connection string (a URI parsed, a client
// made from it): what the library says then is about the string, and HideMongoUriPieces applies.
thread_local bool tReadingUri = false;

class TReadingUri {
public:
    TReadingUri() { tReadingUri = true; }
    ~TReadingUri() { tReadingUri = false; }
    TReadingUri(const TReadingUri&) = delete;
    TReadingUri& operator=(const TReadingUri&) = delete;
};

void MongoLogHandler(mongoc_log_level_t level, const char* domain, const char* message, void*) {
    if (level > MONGOC_LOG_LEVEL_INFO) return;
    const TDacLogLevel to = level <= MONGOC_LOG_LEVEL_CRITICAL  ? TDacLogLevel::Error
                            : level == MONGOC_LOG_LEVEL_WARNING ? TDacLogLevel::Warning
                                                                : TDacLogLevel::Debug;
    try {
        // A line never shows a connection string, nor, while one is read, a piece of it.
        std::string said = message ? message : "";
        said = tReadingUri ? HideMongoUriPieces(said) : HideMongoUris(said);
        std::string text = std::string("MongoDB client (") + (domain ? domain : "") + "): " + said;
        {
            std::lock_guard<std::mutex> lock(gMongoLogLock);
            gMongoLogPending.emplace_back(to, std::move(text));
        }
        FlushMongoLog();
    } catch (...) {
        // A line that cannot be kept is lost; the library goes on.
    }
}

void InitMongoClient() {
    static std::once_flag once;
    std::call_once(once, [] {
        gMongoLogThread = std::this_thread::get_id();
        mongoc_init();
        mongoc_log_set_handler(MongoLogHandler, nullptr);
    });
}

// ---------------------------------------------------------------------------------------------
// Cursors

// What the batches ask for. The first batch asks for one document: nothing tells the size of the
// documents before, and a compatible server may send every document a batch size asks for in one
// reply, however large, where a real one ends a batch at its 16 MiB (the client refuses a reply
// beyond the server's message size); one document is never larger than the server's largest
// document. The getMore for the rest of the first block (which decides the columns) asks for that
// rest, no more documents than the server's largest document size (maxBsonObjectSize of its
// hello, 16 MiB on a real server) holds of the largest one seen. Every getMore after the first
// block asks for no number at all: the server fills its reply up to its own bound (16 MiB on
// MongoDB, its largest document size), so a read takes as few round trips as the server allows
// and a reply holds no more than the server's largest document size of documents.
constexpr int kFirstBatch = 1;
constexpr size_t kDefaultReplyBytes = 16u << 20;
// A block handed to the data set ends once its documents pass this many bytes, with fewer than
// the rows asked for (one document alone when it is larger): the rows of a block are held as
// values, so large documents must not come FetchRows at a time. (The first block of a result that
// ended within the first read holds all of it.)
constexpr size_t kBlockBytes = 4u << 20;
// A chunk handed over by the read-ahead never holds more than this (a block of large documents is
// split).
constexpr size_t kChunkBytes = kBlockBytes / 4;
// The read-ahead holds for the caller, besides the reply the driver holds, one reply's worth of
// documents (the cursor's replyBytes, the server's largest document size: 16 MiB on MongoDB), as
// the server sent them (raw BSON): when the reader asks for the next reply, up to a whole reply
// of documents before it are left to convert, so the next reply is on its way while the caller
// converts and writes them (the server builds a whole reply before it sends any of it). The count
// bounds only the number of documents.
constexpr size_t kReadAheadRows = 1u << 17;
// The fields are discovered from the first block's rows, or from the first documents up to this
// many bytes when they are large; the documents read for that and not yet handed out wait as they
// came from the server.
constexpr size_t kDiscoveryBytes = 4 * kBlockBytes;

// The rows of a command's cursor. Holds the client session the command ran in, so that every
// getMore goes out in the same session; destroying it kills a cursor still open on the server.
// `blockRows` > 0: the batch sizes are ours (see kFirstBatch): the first batch was kFirstBatch,
// the getMore of the first block asks for the rest of the data set's block, within `replyBytes`
// by the largest document seen, and every later getMore for the server's own batch (a batch size
// the command names itself is kept as it is).
//
// The first block is read on the caller's thread (it decides the columns). From the second Fetch
// on, a reader thread (TMongoReadAhead) owns mongoc_cursor_next and the getMores: it copies the
// documents into chunks of at most one block, handing the documents it has over before each
// getMore (so the caller never waits for a round trip its own rows do not need), and runs ahead by
// at most one reply's worth (replyBytes), so that the next getMore goes out while the caller
// converts the documents of the reply before. Mapping stays on the caller's thread, in order. The
// client is shared with the connection and its other cursors: every use of it, on either thread,
// holds the connection's client lock; the reader holds it for one chunk (or one getMore) at a
// time. A server error reaches the caller after the documents read before it, as the
// EDatabaseError the cursor itself would raise.
class TMongoCursor : public IProviderCursor {
public:
    TMongoCursor(std::mutex& clientLock, mongoc_cursor_t* cursor, mongoc_client_session_t* session,
                 bool complexAsString, std::string documentField, std::string command, size_t blockRows,
                 size_t replyBytes, const std::vector<std::string>& declaredFields, std::string servers)
        : ClientLock(clientLock),
          Cursor(cursor),
          Session(session),
          Mapper(complexAsString, std::move(documentField)),
          Command(std::move(command)),
          BlockRows(blockRows),
          ReplyBytes(std::max<size_t>(1, replyBytes)),
          Servers(std::move(servers)) {
        Mapper.DeclareFields(declaredFields);
    }
    ~TMongoCursor() override {
        // The reader goes first: it may be in a getMore, which ends with the server's answer (or the
        // socket time-out), as a Fetch waiting for it would.
        ReadAhead.reset();
        std::lock_guard<std::mutex> lock(ClientLock);
        EndCursor();
    }

    size_t Fetch(std::vector<TRow>& block, size_t maxRows) override {
        if (maxRows == 0) maxRows = 1;
        if (!Started) return FetchFirst(block, maxRows);
        if (!Waiting.empty()) return MapWaiting(block, maxRows);
        if (!ReadAhead) {
            if (Done) {
                std::lock_guard<std::mutex> lock(ClientLock);
                CheckError(true);
                return 0;
            }
            ChunkRows = maxRows;
            ReadAhead = std::make_unique<TMongoReadAhead>(
                [this](TMongoDocumentChunk& chunk, const std::atomic<bool>& stopping,
                       const std::function<void()>& handOver) {
                    return ReadChunk(chunk, stopping, handOver);
                },
                ReplyBytes, kReadAheadRows);
        }
        size_t n = 0, bytes = 0;
        while (n < maxRows && bytes < kBlockBytes) {
            if (InChunk == Chunk.Count) {
                // The rows at hand go now rather than wait for a round trip to the server: the
                // block is short then, as one of large documents is.
                if (n > 0 && !ReadAhead->HasNext()) break;
                InChunk = 0;  // Next empties Chunk even when it gives none or raises
                ChunkOffset = 0;
                if (!ReadAhead->Next(Chunk)) break;
            }
            const auto* data = reinterpret_cast<const uint8_t*>(Chunk.Data.data()) + ChunkOffset;
            uint32_t len = 0;
            std::memcpy(&len, data, sizeof len);
            len = BSON_UINT32_FROM_LE(len);
            bson_t doc;
            if (!bson_init_static(&doc, data, len))
                throw EDatabaseError("A document read from the server is corrupt", Command);
            if (block.size() <= n) block.emplace_back();
            Mapper.MapRow(&doc, block[n]);
            ++n;
            ++InChunk;
            ChunkOffset += len;
            bytes += len;
        }
        // A chunk mapped to its end is not held while the rows are written: the reader would not
        // take a buffer that large back for reuse anyway.
        if (InChunk == Chunk.Count && Chunk.Data.capacity() > ReplyBytes / 4) {
            Chunk = TMongoDocumentChunk();
            InChunk = ChunkOffset = 0;
        }
        ReleaseLargeRows(block, n);
        return n;
    }

    bool Exhausted() const override { return Started && Done && Waiting.empty() && !ReadAhead; }

    const std::vector<TColumnDesc>& Columns() const override { return Mapper.Columns(); }
    std::string_view RowFault(int64_t row) const override { return Mapper.RowFault(row); }
    TUnmappedFields UnmappedFields() const override { return Mapper.UnmappedFields(); }

private:
    size_t FetchFirst(std::vector<TRow>& block, size_t maxRows) {
        Started = true;
        {
            std::lock_guard<std::mutex> lock(ClientLock);
            const bson_t* doc = nullptr;
            size_t bytes = 0;
            bool more = true;
            while (Waiting.size() < maxRows && bytes < kDiscoveryBytes &&
                   (more = mongoc_cursor_next(Cursor, &doc))) {
                Waiting.emplace_back(bson_copy(doc));
                bytes += doc->len;
                Largest = std::max<size_t>(Largest, doc->len);
                // A getMore needed for the block asks for the rest of it, as many as fit.
                if (BlockRows > 0 && Waiting.size() < maxRows)
                    SetWireBatch(std::min(maxRows - Waiting.size(), Fitting()));
            }
            CheckError(!more);
            // The reads after the first block take what the server sends in one reply.
            if (BlockRows > 0 && !Done) SetWireBatch(0);
            // Everything is read (and copied into Waiting): the driver's reply goes now, not with
            // the cursor once the rows are written.
            if (Done) EndCursor();
        }
        for (const auto& d : Waiting) Mapper.Discover(d.get());
        Mapper.Freeze();
        // A result that ended within the first read is one block, known to be the whole result.
        return MapWaiting(block, maxRows, Done ? SIZE_MAX : kBlockBytes);
    }

    // The first documents not handed out yet, as a block of at most maxRows rows and maxBytes.
    size_t MapWaiting(std::vector<TRow>& block, size_t maxRows, size_t maxBytes = kBlockBytes) {
        size_t n = 0, bytes = 0;
        while (n < maxRows && bytes < maxBytes && !Waiting.empty()) {
            if (block.size() <= n) block.emplace_back();
            Mapper.MapRow(Waiting.front().get(), block[n]);
            bytes += Waiting.front().get()->len;
            Waiting.pop_front();
            ++n;
        }
        ReleaseLargeRows(block, n);
        return n;
    }

    // Rows of the block beyond the n handed out keep the values of an earlier block for reuse;
    // large ones are let go, so that a block holds no more than its own rows' values.
    static void ReleaseLargeRows(std::vector<TRow>& block, size_t n) {
        for (size_t i = n; i < block.size(); ++i)
            for (TDBValue& v : block[i]) v.Clear(kChunkBytes);
    }

    // On the reader thread: the next documents, as many as one block, fewer where kChunkBytes are
    // reached. The documents read before a getMore go to the caller before it is sent: the end of
    // a reply is not known before (the server decides what one holds).
    bool ReadChunk(TMongoDocumentChunk& chunk, const std::atomic<bool>& stopping,
                   const std::function<void()>& handOver) {
        std::lock_guard<std::mutex> lock(ClientLock);
        const TMongoBeforeSend before(handOver);
        const bson_t* doc = nullptr;
        while (!stopping.load(std::memory_order_relaxed)) {
            if (!mongoc_cursor_next(Cursor, &doc)) {
                CheckError(true);
                return false;
            }
            chunk.Data.append(reinterpret_cast<const char*>(bson_get_data(doc)), doc->len);
            ++chunk.Count;
            if (chunk.Count >= ChunkRows || chunk.Data.size() >= kChunkBytes) return true;
        }
        return true;
    }

    // The most documents a reply may hold by the largest document seen.
    size_t Fitting() const { return std::max<size_t>(1, ReplyBytes / std::max<size_t>(1, Largest)); }

    // With the client lock held: what the next getMore asks for (0: no number, the server's own
    // batch).
    void SetWireBatch(size_t documents) {
        if (documents == WireBatch) return;
        WireBatch = documents;
        mongoc_cursor_set_batch_size(Cursor, static_cast<uint32_t>(documents));
    }

    // With the client lock held.
    void CheckError(bool stopped) {
        if (!stopped) return;
        Done = true;
        bson_error_t error;
        if (Cursor && mongoc_cursor_error(Cursor, &error)) RaiseMongoError(error, Command, Servers);
    }

    // With the client lock held: the driver's cursor (with the reply it holds) and its session go.
    void EndCursor() {
        if (Cursor) mongoc_cursor_destroy(Cursor);
        if (Session) mongoc_client_session_destroy(Session);
        Cursor = nullptr;
        Session = nullptr;
    }

    std::mutex& ClientLock;            // not owned: the connection's, which outlives its cursors
    mongoc_cursor_t* Cursor;           // owned; the reader thread's while ReadAhead runs; null once ended
    mongoc_client_session_t* Session;  // owned, may be null
    TDocumentMapper Mapper;            // the caller's thread only
    std::string Command;
    size_t BlockRows;
    size_t ReplyBytes;    // the documents of one reply, at most (the server's largest document)
    std::string Servers;  // of the connection, for its failures
    // Used by FetchFirst only.
    size_t Largest = 0;           // the largest document seen
    size_t WireBatch = SIZE_MAX;  // what the next getMore asks for (0: no number; SIZE_MAX: not set yet)
    bool Done = false;            // the cursor has ended (or failed) before the reader started
    size_t ChunkRows = 0;         // the block size, set before the reader starts
    // The caller's thread.
    bool Started = false;
    std::deque<TBsonPtr> Waiting;  // documents of the first read, not handed out yet
    TMongoDocumentChunk Chunk;     // documents handed over by the reader, mapped from InChunk on
    size_t InChunk = 0;
    size_t ChunkOffset = 0;
    std::unique_ptr<TMongoReadAhead> ReadAhead;  // last: stopped before the members above go
};

// One document (a reply without a cursor) as one row.
class TMongoDocumentCursor : public IProviderCursor {
public:
    TMongoDocumentCursor(const bson_t* doc, bool complexAsString, std::string documentField)
        : Doc(bson_copy(doc)), Mapper(complexAsString, std::move(documentField)) {
        Mapper.Discover(Doc.get());
        Mapper.Freeze();
    }
    size_t Fetch(std::vector<TRow>& block, size_t maxRows) override {
        if (Given || maxRows == 0) return 0;
        Given = true;
        if (block.empty()) block.emplace_back();
        Mapper.MapRow(Doc.get(), block[0]);
        return 1;
    }
    bool Exhausted() const override { return Given; }
    const std::vector<TColumnDesc>& Columns() const override { return Mapper.Columns(); }
    std::string_view RowFault(int64_t row) const override { return Mapper.RowFault(row); }

private:
    TBsonPtr Doc;
    TDocumentMapper Mapper;
    bool Given = false;
};

// ---------------------------------------------------------------------------------------------
// Commands

// Commands that read: they run with the client's read preference. Others run on the primary.
bool IsReadCommand(std::string_view name) {
    static const char* const kRead[] = {
        "find",        "aggregate",     "count",    "distinct",     "listCollections",
        "listIndexes", "listDatabases", "dbStats",  "collStats",    "buildInfo",
        "ping",        "hello",         "isMaster", "serverStatus", "explain"};
    for (const char* r : kRead)
        if (name == r) return true;
    return false;
}

bool IsWriteCommand(std::string_view name) {
    return name == "insert" || name == "update" || name == "delete" || name == "findAndModify";
}

// An aggregate that writes ($out / $merge) must go to the primary.
bool PipelineWrites(const bson_t* cmd) {
    bson_iter_t it, stage, key;
    if (!bson_iter_init_find(&it, cmd, "pipeline") || !BSON_ITER_HOLDS_ARRAY(&it)) return false;
    if (!bson_iter_recurse(&it, &stage)) return false;
    while (bson_iter_next(&stage)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&stage) || !bson_iter_recurse(&stage, &key)) continue;
        while (bson_iter_next(&key)) {
            std::string_view k = bson_iter_key(&key);
            if (k == "$out" || k == "$merge") return true;
        }
    }
    return false;
}

// The fields the documents of a find have when its "projection" names the fields to return (an
// inclusion projection): "_id" unless the projection leaves it out, then the named fields in their
// order, each as the mapping names it (a dotted path of embedded documents, its first part when
// they are JSON text; a positional "$" part dropped). Empty when the projection names the fields
// to leave out, or there is none: then the documents tell.
std::vector<std::string> ProjectedFields(const bson_t* cmd, bool complexAsString) {
    bson_iter_t it, field;
    if (!bson_iter_init_find(&it, cmd, "projection") || !BSON_ITER_HOLDS_DOCUMENT(&it) ||
        !bson_iter_recurse(&it, &field))
        return {};
    std::vector<std::string> names;
    bool inclusion = false, withId = true;
    while (bson_iter_next(&field)) {
        const std::string key(bson_iter_key(&field), bson_iter_key_len(&field));
        const bson_type_t t = bson_iter_type(&field);
        const bool flag = BSON_ITER_HOLDS_NUMBER(&field) || t == BSON_TYPE_BOOL;
        if (key == "_id") {
            withId = !flag || bson_iter_as_bool(&field);
            continue;
        }
        if (flag && !bson_iter_as_bool(&field)) return {};  // the fields to leave out
        // {"$slice": n} alone leaves every other field in: it includes nothing by itself.
        bson_iter_t op;
        const bool slice = t == BSON_TYPE_DOCUMENT && bson_iter_recurse(&field, &op) && bson_iter_next(&op) &&
                           std::string_view(bson_iter_key(&op)) == "$slice";
        if (!slice) inclusion = true;
        std::string name;
        for (const std::string& part : SplitString(key, ".")) {
            if (part.empty() || part[0] == '$') break;
            name += (name.empty() ? "" : ".") + part;
            if (complexAsString) break;
        }
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    if (!inclusion) return {};
    if (withId) names.insert(names.begin(), "_id");
    return names;
}

// The command with batchSize set where it has none: "batchSize" of a find, "cursor.batchSize" of
// an aggregate. Null when nothing needs to change, and for a find whose one batch is its whole
// answer ("singleBatch").
TBsonPtr WithBatchSize(const bson_t* cmd, std::string_view name, int batchSize) {
    bson_iter_t it;
    if (name == "find") {
        if (bson_iter_init_find(&it, cmd, "batchSize")) return nullptr;
        if (bson_iter_init_find(&it, cmd, "singleBatch") && bson_iter_as_bool(&it)) return nullptr;
        TBsonPtr out(bson_copy(cmd));
        BSON_APPEND_INT32(out.get(), "batchSize", batchSize);
        return out;
    }
    if (name == "aggregate") {
        bson_iter_t c, inner;
        if (!bson_iter_init_find(&c, cmd, "cursor") || !BSON_ITER_HOLDS_DOCUMENT(&c)) return nullptr;
        if (bson_iter_recurse(&c, &inner) && bson_iter_find(&inner, "batchSize")) return nullptr;
        TBsonPtr out(bson_new());
        bson_iter_init(&it, cmd);
        while (bson_iter_next(&it)) {
            if (std::strcmp(bson_iter_key(&it), "cursor") != 0) {
                bson_append_iter(out.get(), bson_iter_key(&it), -1, &it);
                continue;
            }
            bson_t sub;
            bson_append_document_begin(out.get(), "cursor", -1, &sub);
            bson_iter_t old;
            if (bson_iter_recurse(&it, &old))
                while (bson_iter_next(&old)) bson_append_iter(&sub, bson_iter_key(&old), -1, &old);
            BSON_APPEND_INT32(&sub, "batchSize", batchSize);
            bson_append_document_end(out.get(), &sub);
        }
        return out;
    }
    return nullptr;
}

// The largest document the server takes, from its hello; 16 MiB when it does not say.
size_t ServerDocumentLimit(const mongoc_server_description_t* server) {
    const bson_t* hello = mongoc_server_description_hello_response(server);
    bson_iter_t it;
    if (hello && bson_iter_init_find(&it, hello, "maxBsonObjectSize") && BSON_ITER_HOLDS_NUMBER(&it) &&
        bson_iter_as_int64(&it) > 0)
        return static_cast<size_t>(bson_iter_as_int64(&it));
    return kDefaultReplyBytes;
}

// The error a successful reply may still carry (write errors, write concern errors).
void CheckReplyErrors(const bson_t* reply, const std::string& command) {
    bson_iter_t it, item, field;
    if (bson_iter_init_find(&it, reply, "writeErrors") && BSON_ITER_HOLDS_ARRAY(&it) &&
        bson_iter_recurse(&it, &item) && bson_iter_next(&item) && BSON_ITER_HOLDS_DOCUMENT(&item)) {
        std::string message = "Write error";
        int code = 0;
        if (bson_iter_recurse(&item, &field)) {
            while (bson_iter_next(&field)) {
                std::string_view k = bson_iter_key(&field);
                if (k == "errmsg" && BSON_ITER_HOLDS_UTF8(&field)) message = bson_iter_utf8(&field, nullptr);
                if (k == "code") code = static_cast<int>(bson_iter_as_int64(&field));
            }
        }
        throw EDatabaseError(message, command, code);
    }
    if (bson_iter_init_find(&it, reply, "writeConcernError") && BSON_ITER_HOLDS_DOCUMENT(&it) &&
        bson_iter_recurse(&it, &field)) {
        std::string message = "Write concern error";
        int code = 0;
        while (bson_iter_next(&field)) {
            std::string_view k = bson_iter_key(&field);
            if (k == "errmsg" && BSON_ITER_HOLDS_UTF8(&field)) message = bson_iter_utf8(&field, nullptr);
            if (k == "code") code = static_cast<int>(bson_iter_as_int64(&field));
        }
        throw EDatabaseError(message, command, code);
    }
}

bool ReplyHasCursor(const bson_t* reply) {
    bson_iter_t it, inner;
    if (!bson_iter_init_find(&it, reply, "cursor") || !BSON_ITER_HOLDS_DOCUMENT(&it)) return false;
    if (!bson_iter_recurse(&it, &inner)) return false;
    bool hasId = false, hasBatch = false;
    while (bson_iter_next(&inner)) {
        std::string_view k = bson_iter_key(&inner);
        if (k == "id") hasId = true;
        if (k == "firstBatch") hasBatch = true;
    }
    return hasId && hasBatch;
}

// ---------------------------------------------------------------------------------------------
// Commands beside

// A client for commands beside a connection, with the watch of its streams (the initiator holds the
// watch's address: the two go together).
struct TSideClient {
    TMongoSideWatch Watch;
    TSideClient() = default;
    TSideClient(const TSideClient&) = delete;
    TSideClient& operator=(const TSideClient&) = delete;
    // Ends the sessions the client used, as every client does at its end.
    ~TSideClient() {
        if (Watch.Client) mongoc_client_destroy(Watch.Client);
    }
};

// What a connection shares with the commands it started beside: its settings and the client kept
// for them. The connection and every command hold it; the client is made at the first command,
// used by one command at a time (a second one at the same time makes a client of its own, which
// goes with it), and destroyed when the connection disconnects (by the command still using it,
// when there is one, at its end).
struct TSideClients {
    std::mutex Lock;              // guards Idle and Closed
    mongoc_uri_t* Uri = nullptr;  // owned: the connection's, with the options its Connect set
    std::string Database;
    std::unique_ptr<TSideClient> Idle;
    bool Closed = false;

    TSideClients(const mongoc_uri_t* uri, std::string database)
        : Uri(mongoc_uri_copy(uri)), Database(std::move(database)) {}
    TSideClients(const TSideClients&) = delete;
    TSideClients& operator=(const TSideClients&) = delete;
    ~TSideClients() { mongoc_uri_destroy(Uri); }

    // The kept client, or a new one; raises EDatabaseError when none can be made.
    std::unique_ptr<TSideClient> Take() {
        std::lock_guard<std::mutex> lock(Lock);
        if (Idle) return std::move(Idle);
        auto client = std::make_unique<TSideClient>();
        bson_error_t error;
        client->Watch.Client = mongoc_client_new_from_uri_with_error(Uri, &error);
        if (!client->Watch.Client)
            throw EDatabaseError(std::string("Invalid MongoDB connection settings: ") + error.message);
        mongoc_client_set_error_api(client->Watch.Client, MONGOC_ERROR_API_VERSION_2);
        WatchMongoSideReads(client->Watch);
        return client;
    }
    // Keeps the client for the next command, unless the connection is gone or one is kept (it is
    // destroyed then, on the caller's thread).
    void Give(std::unique_ptr<TSideClient> client) {
        {
            std::lock_guard<std::mutex> lock(Lock);
            if (!Closed && !Idle) {
                Idle = std::move(client);
                return;
            }
        }
        client.reset();
    }
    // The connection disconnects: the kept client goes now, one in use at its command's end.
    void Close() {
        std::unique_ptr<TSideClient> idle;
        {
            std::lock_guard<std::mutex> lock(Lock);
            Closed = true;
            idle = std::move(Idle);
        }
    }
};

class TSideCommand : public TMongoCommandBeside {
public:
    TSideCommand(std::shared_ptr<TSideClients> clients, TBsonPtr command, std::string text)
        : Clients(std::move(clients)), Command(std::move(command)), Text(std::move(text)) {
        Thread = std::thread([this] { Run(); });
    }
    ~TSideCommand() override {
        {
            std::lock_guard<std::mutex> lock(Lock);
            Abandoned = true;
            if (Running) Running->Watch.Abandon = true;
        }
        if (Thread.joinable()) Thread.join();
    }

    bool Ready() override {
        std::lock_guard<std::mutex> lock(Lock);
        return Done;
    }

    bool WaitReady(int milliseconds) override {
        std::unique_lock<std::mutex> lock(Lock);
        return Answered.wait_for(lock, std::chrono::milliseconds(std::max(0, milliseconds)),
                                 [this] { return Done; });
    }

    std::string Reply() override {
        std::unique_lock<std::mutex> lock(Lock);
        Answered.wait(lock, [this] { return Done; });
        if (Failure) std::rethrow_exception(Failure);
        return ReplyText;
    }

private:
    // On the command's thread.
    void Run() {
        std::string reply;
        std::exception_ptr failure;
        std::unique_ptr<TSideClient> client;
        try {
            client = Clients->Take();
            {
                std::lock_guard<std::mutex> lock(Lock);
                client->Watch.Abandon = Abandoned;
                Running = client.get();
            }
            bson_t replyDoc;
            bson_error_t error;
            const bool ok =
                mongoc_client_read_command_with_opts(client->Watch.Client, Clients->Database.c_str(),
                                                     Command.get(), nullptr, nullptr, &replyDoc, &error);
            {
                std::lock_guard<std::mutex> lock(Lock);
                Running = nullptr;
            }
            TBsonPtr replyGuard(&replyDoc);
            // The client's message as it stands: what a given-up read of ours noted stays on this
            // thread, which ends with the command.
            if (!ok) throw EDatabaseError(error.message, Text, static_cast<int>(error.code));
            CheckReplyErrors(&replyDoc, Text);
            AppendLibbsonDocumentJson(reply, bson_get_data(&replyDoc), replyDoc.len);
        } catch (...) {
            failure = std::current_exception();
        }
        // Kept also after a failure: the client connects again at its next command, and is
        // destroyed with the connection rather than here, where its end would wait for a server.
        if (client) Clients->Give(std::move(client));
        {
            std::lock_guard<std::mutex> lock(Lock);
            ReplyText = std::move(reply);
            Failure = failure;
            Done = true;
        }
        Answered.notify_all();
    }

    std::shared_ptr<TSideClients> Clients;
    TBsonPtr Command;
    std::string Text;
    std::mutex Lock;  // guards what follows
    std::condition_variable Answered;
    TSideClient* Running = nullptr;  // not owned: the command's client while it waits for the server
    bool Abandoned = false;
    bool Done = false;
    std::string ReplyText;
    std::exception_ptr Failure;
    std::thread Thread;  // last: started when everything above is ready
};

class TMongoConnection;

class TMongoStatement : public IProviderStatement {
public:
    TMongoStatement(TMongoConnection& conn, const std::string& text) : Conn(conn), Text(text) {}
    void Execute(const TParams& params, size_t row, const TExecOptions& options,
                 TExecResult& result) override;
    void ExecuteArray(const TParams&, size_t, size_t, const TExecOptions&, TExecResult&) override {
        throw EDatabaseError("Array execution is not supported by the MongoDB provider", Text);
    }

private:
    // With the connection's client lock held.
    void Run(const TExecOptions& options, TExecResult& result);

    TMongoConnection& Conn;   // not owned: the connection outlives its statements
    const std::string& Text;  // the caller's (see IProviderConnection::Prepare)
};

class TMongoConnection : public IProviderConnection {
public:
    ~TMongoConnection() override { Disconnect(); }

    void Connect(const TConnectParams& params) override {
        Disconnect();
        TMongoUriSettings s;
        s.Server = Trim(params.Server);
        s.Port = params.Port;
        s.Username = params.Username;
        s.Password = params.Password;
        s.AdditionalServers = Trim(ProviderOption(params.Options, "AdditionalServers"));
        s.Options = Trim(ProviderOption(params.Options, "MongoDB.ConnectionOptions"));
        while (!s.Options.empty() && s.Options.front() == '?') s.Options.erase(0, 1);
        bson_error_t error;
        std::optional<TReadingUri> reading(std::in_place);
        mongoc_uri_t* uri = mongoc_uri_new_with_error(BuildMongoUri(s).c_str(), &error);
        // The message of a bad connection string never repeats the string (it holds the password),
        // nor a piece of it.
        if (!uri)
            throw EDatabaseError(std::string("Invalid MongoDB connection settings: ") +
                                 HideMongoUriPieces(error.message));
        // The program names itself to the server unless the connection options name an application.
        if (!mongoc_uri_get_appname(uri)) mongoc_uri_set_option_as_utf8(uri, MONGOC_URI_APPNAME, "Quorlix");
        // The connect's bound: the connection string's connectTimeoutMS, else the connection's
        // bound, shortened to a shorter serverSelectionTimeoutMS (this single-threaded client
        // selects a server in one scan, whose hello waits up to connectTimeoutMS).
        int bound = mongoc_uri_get_option_as_int32(uri, MONGOC_URI_CONNECTTIMEOUTMS, 0);
        if (bound <= 0) {
            bound = ConnectTimeoutSeconds(params.Options) * 1000;
            const int selection = mongoc_uri_get_option_as_int32(uri, MONGOC_URI_SERVERSELECTIONTIMEOUTMS, 0);
            if (selection > 0 && selection < bound) bound = selection;
            mongoc_uri_set_option_as_int32(uri, MONGOC_URI_CONNECTTIMEOUTMS, bound);
        }
        // A failed read or command is never retried by the library: a retry of a read that timed
        // out (or that a stop ended) would wait once more, and a stop or a timeout is the end of
        // the read (unless the connection string asks for retries itself).
        if (!mongoc_uri_has_option(uri, MONGOC_URI_RETRYREADS))
            mongoc_uri_set_option_as_bool(uri, MONGOC_URI_RETRYREADS, false);
        std::string servers;
        for (const mongoc_host_list_t* h = mongoc_uri_get_hosts(uri); h; h = h->next)
            servers += (servers.empty() ? "" : ",") + std::string(h->host_and_port);
        Client = mongoc_client_new_from_uri_with_error(uri, &error);
        Database = Trim(params.Database);
        if (Client) Side = std::make_shared<TSideClients>(uri, DatabaseName());
        mongoc_uri_destroy(uri);
        reading.reset();
        if (!Client)
            throw EDatabaseError(std::string("Invalid MongoDB connection settings: ") +
                                 HideMongoUriPieces(error.message));
        mongoc_client_set_error_api(Client, MONGOC_ERROR_API_VERSION_2);
        WatchMongoReads(Client);
        TBsonPtr ping(BCON_NEW("ping", BCON_INT32(1)));
        bson_t reply;
        const TConnectDeadline deadline(bound);
        bool ok =
            mongoc_client_command_simple(Client, DatabaseName().c_str(), ping.get(), nullptr, &reply, &error);
        bson_destroy(&reply);
        if (!ok) {
            Disconnect();
            // No server answered its hello before the bound.
            if (error.domain == MONGOC_ERROR_SERVER_SELECTION && deadline.UsedUp())
                throw NoAnswerError(servers, bound, error.message);
            RaiseMongoError(error);
        }
        ServerList = servers;
    }

    void Disconnect() noexcept override {
        if (Side) Side->Close();
        Side.reset();
        if (Client) mongoc_client_destroy(Client);
        Client = nullptr;
        ServerList.clear();
        FlushMongoLog();
    }

    std::unique_ptr<IProviderStatement> Prepare(const TParsedSql& sql, bool) override {
        return std::make_unique<TMongoStatement>(*this, sql.NativeSql);
    }

    void StartTransaction() override {
        throw EDatabaseError("Transactions are not supported by the MongoDB provider");
    }
    void Commit() override { throw EDatabaseError("Transactions are not supported by the MongoDB provider"); }
    void Rollback() override {
        throw EDatabaseError("Transactions are not supported by the MongoDB provider");
    }

    std::string ServerVersion() override {
        std::lock_guard<std::mutex> lock(Lock);
        TBsonPtr cmd(BCON_NEW("buildInfo", BCON_INT32(1)));
        bson_t reply;
        bson_error_t error;
        if (!mongoc_client_command_simple(CheckClient(), "admin", cmd.get(), nullptr, &reply, &error)) {
            bson_destroy(&reply);
            RaiseMongoError(error);
        }
        std::string version;
        bson_iter_t it;
        if (bson_iter_init_find(&it, &reply, "version") && BSON_ITER_HOLDS_UTF8(&it))
            version = bson_iter_utf8(&it, nullptr);
        bson_destroy(&reply);
        return version;
    }

    std::string ClientVersion() override { return mongoc_get_version(); }

    std::vector<std::string> GetDatabaseNames() override {
        std::lock_guard<std::mutex> lock(Lock);
        bson_error_t error;
        char** names = mongoc_client_get_database_names_with_opts(CheckClient(), nullptr, &error);
        if (!names) RaiseMongoError(error);
        std::vector<std::string> out;
        for (char** p = names; *p; ++p) out.emplace_back(*p);
        bson_strfreev(names);
        return out;
    }

    std::unique_ptr<IProviderCursor> OpenMetaData(const std::string& kind,
                                                  const TStringList& restrictions) override {
        if (!SameText(kind, "Tables"))
            throw EDatabaseError("Metadata kind \"" + kind + "\" is not supported by the MongoDB provider");
        std::string dbName = Trim(restrictions.Values("TABLE_SCHEMA"));
        if (dbName.empty()) dbName = DatabaseName();
        std::string tableName = restrictions.Values("TABLE_NAME");
        std::string tableType = UpperCase(Trim(restrictions.Values("TABLE_TYPE")));
        std::vector<TColumnDesc> cols(4);
        const char* names[] = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"};
        for (size_t i = 0; i < 4; ++i) {
            cols[i].Name = names[i];
            cols[i].DataType = ftString;
            cols[i].NativeType = "string";
        }
        auto result = std::make_unique<TMemoryCursor>(cols);
        std::lock_guard<std::mutex> lock(Lock);
        mongoc_database_t* db = mongoc_client_get_database(CheckClient(), dbName.c_str());
        TBsonPtr opts(BCON_NEW("nameOnly", BCON_BOOL(true)));
        // The server may ignore the filter and list everything: the rows are compared below anyway.
        if (!tableName.empty())
            BCON_APPEND(opts.get(), "filter", "{", "name", BCON_UTF8(tableName.c_str()), "}");
        mongoc_cursor_t* cursor = mongoc_database_find_collections_with_opts(db, opts.get());
        const bson_t* doc = nullptr;
        while (mongoc_cursor_next(cursor, &doc)) {
            std::string name, type = "collection";
            bson_iter_t it;
            if (bson_iter_init(&it, doc)) {
                while (bson_iter_next(&it)) {
                    std::string_view k = bson_iter_key(&it);
                    if (k == "name" && BSON_ITER_HOLDS_UTF8(&it)) name = bson_iter_utf8(&it, nullptr);
                    if (k == "type" && BSON_ITER_HOLDS_UTF8(&it)) type = bson_iter_utf8(&it, nullptr);
                }
            }
            std::string kindText = type == "view" ? "VIEW" : "TABLE";
            if (!tableName.empty() && name != tableName) continue;
            if (!tableType.empty() &&
                !(tableType == kindText || (tableType == "BASE TABLE" && kindText == "TABLE")))
                continue;
            TRow row(4);
            row[0].SetText("");
            row[1].SetText(dbName);
            row[2].SetText(name);
            row[3].SetText(kindText);
            result->AddRow(std::move(row));
        }
        bson_error_t error;
        bool failed = mongoc_cursor_error(cursor, &error);
        mongoc_cursor_destroy(cursor);
        mongoc_database_destroy(db);
        if (failed) RaiseMongoError(error);
        return result;
    }

    std::unique_ptr<IProviderLoader> CreateLoader(const std::string&,
                                                  const std::vector<TLoaderColumn>&) override {
        throw EDatabaseError("Bulk loading is not supported by the MongoDB provider");
    }

    mongoc_client_t* CheckClient() {
        if (!Client) throw EDatabaseError("Connection is not connected");
        return Client;
    }
    std::string DatabaseName() const { return Database.empty() ? std::string("admin") : Database; }
    // Held by every use of the client while cursors of the connection may be open: their reader
    // threads use the client too. Connect and Disconnect run with no cursor open (the connection's
    // data sets are closed first).
    std::mutex& ClientLock() { return Lock; }
    // What the commands beside the connection share with it; null when not connected.
    const std::shared_ptr<TSideClients>& SideClients() const { return Side; }
    // The host:port list of the connection string, once connected.
    const std::string& Servers() const { return ServerList; }

private:
    mongoc_client_t* Client = nullptr;  // owned
    std::shared_ptr<TSideClients> Side;
    std::string ServerList;
    std::string Database;
    std::mutex Lock;
};

void TMongoStatement::Execute(const TParams&, size_t, const TExecOptions& options, TExecResult& result) {
    TExecResult out;
    {
        std::lock_guard<std::mutex> lock(Conn.ClientLock());
        Run(options, out);
    }
    // Outside the lock: a cursor result held before goes here, and its destructor takes the lock.
    result.RowsAffected = out.RowsAffected;
    result.Cursor = std::move(out.Cursor);
}

void TMongoStatement::Run(const TExecOptions& options, TExecResult& result) {
    mongoc_client_t* client = Conn.CheckClient();
    bson_error_t error;
    bson_t parsed;
    std::string text = Trim(Text);
    if (!bson_init_from_json(&parsed, text.data(), static_cast<ssize_t>(text.size()), &error))
        RaiseMongoError(error, Text);
    TBsonPtr cmd(bson_copy(&parsed));
    bson_destroy(&parsed);
    bson_iter_t first;
    if (!bson_iter_init(&first, cmd.get()) || !bson_iter_next(&first))
        throw EDatabaseError("The MongoDB command is empty", Text);
    std::string name = bson_iter_key(&first);

    bool fetchAll = ProviderBoolOption(options.QueryOptions, "FetchAll", true);
    bool complexAsString = ProviderBoolOption(options.QueryOptions, "ComplexAsString", false);
    std::string documentField = ProviderOption(options.QueryOptions, "DocumentField");
    int batchSize = options.FetchRows > 0 ? options.FetchRows : 25;
    size_t blockRows = 0;  // > 0: the batch sizes are ours, set from the block
    if (!fetchAll) {
        if (TBsonPtr withBatch = WithBatchSize(cmd.get(), name, kFirstBatch)) {
            cmd = std::move(withBatch);
            blockRows = static_cast<size_t>(batchSize);
        }
    }

    if (ProviderBoolOption(options.QueryOptions, "ReadOnly", false)) {
        const std::string fault = MongoReadOnlyFaultOfBson(bson_get_data(cmd.get()), cmd.get()->len);
        if (!fault.empty()) throw EDatabaseError(fault + "; it was not sent", Text);
    }
    bool read = IsReadCommand(name) && !(name == "aggregate" && PipelineWrites(cmd.get()));
    bool write = IsWriteCommand(name);
    mongoc_server_description_t* server = mongoc_client_select_server(client, !read, nullptr, &error);
    if (!server) RaiseMongoError(error, Text, Conn.Servers());
    uint32_t serverId = mongoc_server_description_id(server);
    const size_t replyBytes = ServerDocumentLimit(server);
    mongoc_server_description_destroy(server);

    // One explicit session for the command and its getMores; servers without sessions get none.
    mongoc_client_session_t* session = mongoc_client_start_session(client, nullptr, &error);
    TBsonPtr opts(bson_new());
    BSON_APPEND_INT32(opts.get(), "serverId", static_cast<int32_t>(serverId));
    if (session && !mongoc_client_session_append(session, opts.get(), &error)) {
        mongoc_client_session_destroy(session);
        RaiseMongoError(error, Text);
    }
    std::unique_ptr<mongoc_client_session_t, void (*)(mongoc_client_session_t*)> sessionGuard(
        session, [](mongoc_client_session_t* s) {
            if (s) mongoc_client_session_destroy(s);
        });

    std::string dbName = Conn.DatabaseName();
    bson_t reply;
    bool ok;
    if (read)
        ok = mongoc_client_read_command_with_opts(client, dbName.c_str(), cmd.get(), nullptr, opts.get(),
                                                  &reply, &error);
    else if (write)
        ok = mongoc_client_write_command_with_opts(client, dbName.c_str(), cmd.get(), opts.get(), &reply,
                                                   &error);
    else
        ok = mongoc_client_command_with_opts(client, dbName.c_str(), cmd.get(), nullptr, opts.get(), &reply,
                                             &error);
    TBsonPtr replyGuard(&reply);
    if (!ok) RaiseMongoError(error, Text, Conn.Servers());
    CheckReplyErrors(&reply, Text);

    bson_iter_t it;
    result.RowsAffected = -1;
    if (bson_iter_init_find(&it, &reply, "n") && BSON_ITER_HOLDS_NUMBER(&it))
        result.RowsAffected = bson_iter_as_int64(&it);

    if (ReplyHasCursor(&reply)) {
        TBsonPtr cursorOpts(bson_new());
        BSON_APPEND_INT32(cursorOpts.get(), "serverId", static_cast<int32_t>(serverId));
        // As a 64-bit integer: the driver changes an option of that type in place when the batch
        // grows (one of another type would stay first and win).
        if (!fetchAll) BSON_APPEND_INT64(cursorOpts.get(), "batchSize", batchSize);
        if (session && !mongoc_client_session_append(session, cursorOpts.get(), &error))
            RaiseMongoError(error, Text);
        // The cursor takes the reply over (and destroys it): no copy of the first batch.
        mongoc_cursor_t* cursor =
            mongoc_cursor_new_from_command_reply_with_opts(client, replyGuard.release(), cursorOpts.get());
        if (mongoc_cursor_error(cursor, &error)) {
            mongoc_cursor_destroy(cursor);
            RaiseMongoError(error, Text);
        }
        result.Cursor = std::make_unique<TMongoCursor>(
            Conn.ClientLock(), cursor, sessionGuard.release(), complexAsString, documentField, Text,
            blockRows, replyBytes,
            name == "find" ? ProjectedFields(cmd.get(), complexAsString) : std::vector<std::string>(),
            Conn.Servers());
        return;
    }
    result.Cursor = std::make_unique<TMongoDocumentCursor>(&reply, complexAsString, documentField);
}

class TMongoProvider : public IProvider {
public:
    TMongoProvider() {
        InitMongoClient();
        ProviderInfo.Name = "MongoDB";
        ProviderInfo.ParamStyle = TParamStyle::psNone;
        ProviderInfo.SqlText = false;
    }
    const TProviderInfo& Info() const override { return ProviderInfo; }
    std::unique_ptr<IProviderConnection> CreateConnection() override {
        return std::make_unique<TMongoConnection>();
    }

private:
    TProviderInfo ProviderInfo;
};

// True when a single host text names its port ("h:1", "[::1]:1"); a bare IPv6 address has none.
bool HostHasPort(const std::string& host) {
    if (!host.empty() && host.front() == '[') return host.find("]:") != std::string::npos;
    size_t colon = host.find(':');
    return colon != std::string::npos && host.find(':', colon + 1) == std::string::npos;
}

}  // namespace

std::unique_ptr<IProvider> CreateMongoProvider() { return std::make_unique<TMongoProvider>(); }

void RegisterMongoProvider() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!HasProvider("MongoDB")) RegisterProvider("MongoDB", CreateMongoProvider);
    });
}

std::unique_ptr<TMongoCommandBeside> StartMongoCommandBeside(IProviderConnection& connection,
                                                             const std::string& command) {
    auto* mongo = dynamic_cast<TMongoConnection*>(&connection);
    if (!mongo) throw EDatabaseError("A command beside a connection needs a MongoDB connection", command);
    if (!mongo->SideClients()) throw EDatabaseError("Connection is not connected", command);
    const std::string text = Trim(command);
    bson_t parsed;
    bson_error_t error;
    if (!bson_init_from_json(&parsed, text.data(), static_cast<ssize_t>(text.size()), &error))
        throw EDatabaseError(error.message, command, static_cast<int>(error.code));
    TBsonPtr cmd(bson_copy(&parsed));
    bson_destroy(&parsed);
    return std::make_unique<TSideCommand>(mongo->SideClients(), std::move(cmd), command);
}

std::string MongoPercentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    static const std::string_view kReserved = "\"#'/:;<=>?@[\\]^`{|}";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Every "%" is a character of the text: a password "ab%41c" is not "abAc".
        if (c < 33 || c > 126 || c == '%' || kReserved.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string BuildMongoUri(const TMongoUriSettings& settings) {
    std::string uri = "mongodb://";
    if (!settings.Username.empty())
        uri += MongoPercentEncode(settings.Username) + ":" + MongoPercentEncode(settings.Password) + "@";
    std::string server = Trim(settings.Server);
    if (server.empty()) server = "localhost";
    if (server.find(',') != std::string::npos) {
        uri += server;  // a host list keeps the ports it names
    } else {
        bool bareIpv6 = server.front() != '[' && std::count(server.begin(), server.end(), ':') > 1;
        if (bareIpv6) server = "[" + server + "]";
        uri += server;
        if (!HostHasPort(server)) uri += ":" + IntToStr(settings.Port > 0 ? settings.Port : 27017);
    }
    std::string more = Trim(settings.AdditionalServers);
    if (!more.empty()) uri += "," + more;
    uri += "/";
    if (!settings.Options.empty()) uri += "?" + settings.Options;
    return uri;
}

namespace {

// A name the client library takes as a connection-string option (letter case aside).
bool IsMongoUriOptionName(const std::string& text) {
    const std::string name = LowerCase(text);
    if (name.empty() || !std::all_of(name.begin(), name.end(),
                                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
        return false;
    // Options the library reads by their own functions, not by type.
    static const char* const kOthers[] = {"readpreferencetags", "authmechanismproperties", "compressors",
                                          "authsource",         "authmechanism",           "w",
                                          "gssapiservicename",  "readconcernlevel"};
    return mongoc_uri_option_is_bool(name.c_str()) || mongoc_uri_option_is_int32(name.c_str()) ||
           mongoc_uri_option_is_int64(name.c_str()) || mongoc_uri_option_is_utf8(name.c_str()) ||
           std::any_of(std::begin(kOthers), std::end(kOthers), [&](const char* o) { return name == o; });
}

}  // namespace

std::string HideMongoUris(const std::string& text) {
    const std::string lower = LowerCase(text);  // the same positions: ASCII letters only change
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t at = lower.find("mongodb", pos);
        if (at == std::string::npos) break;
        const size_t scheme = text.find("://", at);
        const std::string_view between =
            std::string_view(lower).substr(at + 7, scheme == std::string::npos ? 0 : scheme - at - 7);
        if (scheme == std::string::npos || !(between.empty() || between == "+srv")) {
            out += text.substr(pos, at + 7 - pos);
            pos = at + 7;
            continue;
        }
        out += text.substr(pos, at - pos) + "<connection string>";
        // The string runs to the next blank or quote (a password holds neither unencoded).
        pos = std::min(text.find_first_of(" \t\"'", scheme), text.size());
    }
    return out + text.substr(pos);
}

std::string HideMongoUriPieces(const std::string& text) {
    const std::string plain = HideMongoUris(text);
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        const char close = c == '"' ? '"' : c == '\'' ? '\'' : c == '[' ? ']' : '\0';
        if (!close) {
            out += c;
            continue;
        }
        const size_t end = plain.find(close, i + 1);
        const std::string piece =
            plain.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        out += c;
        out += IsMongoUriOptionName(piece) ? piece : std::string(kHiddenUriPiece);
        if (end == std::string::npos) break;  // the rest is the piece
        out += close;
        i = end;
    }
    return out;
}

std::string RunMongoCommandText(const std::string& uri, const std::string& database,
                                const std::string& command) {
    InitMongoClient();
    bson_error_t error;
    mongoc_client_t* client = nullptr;
    {
        const TReadingUri reading;
        mongoc_uri_t* parsedUri = mongoc_uri_new_with_error(uri.c_str(), &error);
        if (!parsedUri)
            throw EDatabaseError(std::string("Invalid MongoDB connection settings: ") +
                                 HideMongoUriPieces(error.message));
        client = mongoc_client_new_from_uri_with_error(parsedUri, &error);
        mongoc_uri_destroy(parsedUri);
    }
    if (!client)
        throw EDatabaseError(std::string("Invalid MongoDB connection settings: ") +
                             HideMongoUriPieces(error.message));
    std::unique_ptr<mongoc_client_t, void (*)(mongoc_client_t*)> guard(client, mongoc_client_destroy);
    mongoc_client_set_error_api(client, MONGOC_ERROR_API_VERSION_2);
    std::string text = Trim(command);
    bson_t cmd;
    if (!bson_init_from_json(&cmd, text.data(), static_cast<ssize_t>(text.size()), &error))
        RaiseMongoError(error, command);
    TBsonPtr cmdGuard(&cmd);
    std::string dbName = Trim(database).empty() ? std::string("admin") : Trim(database);
    bson_t reply;
    bool ok = mongoc_client_command_with_opts(client, dbName.c_str(), &cmd, nullptr, nullptr, &reply, &error);
    TBsonPtr replyGuard(&reply);
    if (!ok) RaiseMongoError(error, command);
    CheckReplyErrors(&reply, command);
    std::string json;
    AppendLibbsonDocumentJson(json, bson_get_data(&reply), reply.len);
    return json;
}

namespace {

TMongoMappedRows MapDocuments(const std::vector<TBsonPtr>& docs, bool complexAsString, size_t blockSize) {
    TDocumentMapper mapper(complexAsString, std::string());
    size_t first = std::min(docs.size(), blockSize == 0 ? size_t(1) : blockSize);
    for (size_t i = 0; i < first; ++i) mapper.Discover(docs[i].get());
    mapper.Freeze();
    TMongoMappedRows out;
    out.Rows.resize(docs.size());
    out.Faults.resize(docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        mapper.MapRow(docs[i].get(), out.Rows[i]);
        out.Faults[i] = mapper.RowFault(static_cast<int64_t>(i));
    }
    out.Columns = mapper.Columns();
    return out;
}

}  // namespace

TMongoMappedRows MapMongoDocuments(const std::vector<std::string>& jsonDocuments, bool complexAsString,
                                   size_t blockSize) {
    InitMongoClient();
    std::vector<TBsonPtr> docs;
    for (const std::string& json : jsonDocuments) {
        bson_error_t error;
        bson_t* doc = bson_new_from_json(reinterpret_cast<const uint8_t*>(json.data()),
                                         static_cast<ssize_t>(json.size()), &error);
        if (!doc) RaiseMongoError(error, json);
        docs.emplace_back(doc);
    }
    return MapDocuments(docs, complexAsString, blockSize);
}

TMongoMappedRows MapMongoBsonDocuments(const std::vector<std::string>& bsonDocuments, bool complexAsString,
                                       size_t blockSize) {
    std::vector<TBsonPtr> docs;
    for (const std::string& bytes : bsonDocuments) {
        bson_t* doc = bson_new_from_data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (!doc) throw EDatabaseError("Not a BSON document (" + std::to_string(bytes.size()) + " bytes)");
        docs.emplace_back(doc);
    }
    return MapDocuments(docs, complexAsString, blockSize);
}

}  // namespace quorlix
