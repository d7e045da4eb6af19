// Draining 200,000 documents of 10 fields from the MongoDB server of QX_TEST_MONGO_URI: through our
// query (unidirectional, FetchAll False, every value read as text as the transfer reads it) next
// to a plain libmongoc cursor loop that reads every value natively, with the same batch size, on
// the same server in the same run. Prints rows/s, the ratio and the resident memory during and
// after each drain (best of three runs of each).
//   bench_mongo [batch size ...]     (default: 50 1000)
#include <mongoc/mongoc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "BsonValues.h"
#include "DacBench.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;
using bench::ReadEveryValue;
using bench::RssKb;
using bench::Seconds;

namespace {

constexpr int kDocs = 200000;

void Check(bool ok, const bson_error_t& e, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", what, e.message);
        std::exit(1);
    }
}

void Fill(mongoc_collection_t* coll) {
    const int chunk = 10000;
    for (int start = 0; start < kDocs; start += chunk) {
        std::vector<void*> docs;  // bson_t*: a vector of the aligned type itself draws a warning
        for (int i = start; i < start + chunk; ++i) {
            bson_t* d = bson_new();
            bson_oid_t oid;
            bson_oid_init(&oid, nullptr);
            BSON_APPEND_OID(d, "_id", &oid);
            BSON_APPEND_INT32(d, "i", i);
            // The cast to 64 bits comes before the multiplication, because 199999 * 100003 is
            // about 2.0e10 and would overflow an int.
            BSON_APPEND_INT64(d, "l", static_cast<int64_t>(i) * 100003);
            BSON_APPEND_DOUBLE(d, "f", i / 7.0);
            std::string s = "name-" + std::to_string(i) + "-xxxxxxxxxx";
            BSON_APPEND_UTF8(d, "s", s.c_str());
            BSON_APPEND_BOOL(d, "b", i % 2 == 0);
            // Each document's time is one second (1000 ms) after the previous one's.
            BSON_APPEND_DATE_TIME(d, "t", 1700000000000LL + i * 1000LL);
            // The city cycles through 97 values and the zip through 10000..18999, so the embedded
            // document repeats values across the collection.
            std::string city = "city-" + std::to_string(i % 97);
            bson_t sub;
            BSON_APPEND_DOCUMENT_BEGIN(d, "addr", &sub);
            BSON_APPEND_UTF8(&sub, "city", city.c_str());
            BSON_APPEND_INT32(&sub, "zip", 10000 + i % 9000);
            bson_append_document_end(d, &sub);
            BSON_APPEND_UTF8(d, "note", "a somewhat longer text value of the document");
            docs.push_back(d);
        }
        bson_error_t e;
        // The vector of void* is cast back to bson_t** here. All 10000 documents of the chunk go
        // to the server in one insert_many call, so 200000 documents take 20 calls.
        bool ok = mongoc_collection_insert_many(
            coll, const_cast<const bson_t**>(reinterpret_cast<bson_t**>(docs.data())), docs.size(), nullptr,
            nullptr, &e);
        // Every document of the chunk is destroyed before Check runs, whether or not the insert
        // succeeded.
        for (void* d : docs) bson_destroy(static_cast<bson_t*>(d));
        Check(ok, e, "insert");
    }
}

// Reads every value of every document natively; returns the documents seen.
long PlainLoop(mongoc_collection_t* coll, int batch, long& rssMid) {
    // An empty filter matches every document. Only batchSize is set, so both loops ask the server
    // for the same block size.
    bson_t filter = BSON_INITIALIZER;
    bson_t* opts = BCON_NEW("batchSize", BCON_INT32(batch));
    mongoc_cursor_t* c = mongoc_collection_find_with_opts(coll, &filter, opts, nullptr);
    const bson_t* doc;
    long n = 0;
    uint64_t sink = 0;
    while (mongoc_cursor_next(c, &doc)) {
        // The values summed into sink, and its test against 42 further down, keep the compiler
        // from dropping the reads as unused.
        sink += ReadEveryValue(doc);
        // Resident memory is sampled once, at document 100000, while the cursor is still open.
        if (++n == kDocs / 2) rssMid = RssKb();
    }
    bson_error_t e;
    // mongoc_cursor_next returns false both at the end and on an error, so the error is checked
    // after the loop.
    Check(!mongoc_cursor_error(c, &e), e, "plain cursor");
    mongoc_cursor_destroy(c);
    bson_destroy(opts);
    if (sink == 42) std::puts("");
    return n;
}

long OurLoop(TUniConnection& conn, const std::string& coll, int batch, long& rssMid) {
    TUniQuery q(&conn);
    q.UniDirectional = true;
    q.FetchRows = batch;
    // Unidirectional, FetchRows set to the batch and FetchAll False make the query stream rows in
    // blocks rather than load the whole result on Open.
    q.SpecificOptions.SetValue("FetchAll", "False");
    q.SetSQL("{\"find\": \"" + coll + "\"}");
    q.Open();
    std::vector<TField*> fields;
    // The field pointers are collected once after Open, not looked up again for every row.
    for (size_t i = 0; i < q.FieldCount(); ++i) fields.push_back(&q.Fields()[i]);
    long n = 0;
    size_t sink = 0;
    // The string is reused for every field, so each AsString result lands in the same object.
    std::string text;
    for (; !q.Eof(); q.Next()) {
        for (TField* f : fields) {
            text = f->AsString();
            sink += text.size();
        }
        if (++n == kDocs / 2) rssMid = RssKb();
    }
    if (sink == 42) std::puts("");
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::string uri = bench::Env("QX_TEST_MONGO_URI");
    if (uri.rfind("mongodb://", 0) != 0) {
        std::fprintf(stderr, "QX_TEST_MONGO_URI (mongodb://...) is not set\n");
        return 2;
    }
    std::vector<int> batches;
    for (int i = 1; i < argc; ++i) batches.push_back(std::atoi(argv[i]));
    if (batches.empty()) batches = {50, 1000};

    RegisterMongoProvider();  // also initialises libmongoc
    std::string dbName = "qx_bench_mongo_" + std::to_string(getpid());
    const std::string collName = "docs";
    bson_error_t e;
    mongoc_uri_t* u = mongoc_uri_new_with_error(uri.c_str(), &e);
    Check(u != nullptr, e, "uri");
    mongoc_client_t* client = mongoc_client_new_from_uri(u);
    mongoc_collection_t* coll = mongoc_client_get_collection(client, dbName.c_str(), collName.c_str());
    std::printf("filling %d documents of 10 fields ...\n", kDocs);
    double fill = Seconds([&] { Fill(coll); });
    std::printf("filled in %.1f s\n", fill);

    // Our connection from the same URI: its host list, credentials and options.
    TUniConnection conn;
    conn.ProviderName = "MongoDB";
    std::string rest = uri.substr(10);
    std::string options;
    if (size_t q = rest.find('?'); q != std::string::npos) {
        options = rest.substr(q + 1);
        rest.resize(q);
    }
    rest = rest.substr(0, rest.find('/'));
    // The last '@' separates credentials from hosts. Without a ':' only the user name is set, and
    // Password keeps its default.
    if (size_t at = rest.rfind('@'); at != std::string::npos) {
        std::string user = rest.substr(0, at);
        rest = rest.substr(at + 1);
        conn.Username = user.substr(0, user.find(':'));
        if (user.find(':') != std::string::npos) conn.Password = user.substr(user.find(':') + 1);
    }
    conn.Server = rest;
    conn.Database = dbName;
    if (!options.empty()) conn.SpecificOptions.SetValue("MongoDB.ConnectionOptions", options);
    conn.Connect();

    long rssStart = RssKb();
    std::printf("resident memory before the drains: %ld kB\n", rssStart);
    for (int batch : batches) {
        long plainMid = 0, ourMid = 0, plainRows = 0, ourRows = 0;
        // Best of three runs each, alternating, so that a busy moment of the server counts less.
        double plain = 1e9, ours = 1e9, plainCpu = 1e9, ourCpu = 1e9;
        long plainEnd = 0, ourEnd = 0;
        for (int run = 0; run < 3; ++run) {
            // std::clock measures this process's CPU time, so c1 - c0 and c2 - c1 cover the client
            // side only; server time does not count.
            std::clock_t c0 = std::clock();
            plain = std::min(plain, Seconds([&] { plainRows = PlainLoop(coll, batch, plainMid); }));
            std::clock_t c1 = std::clock();
            // Memory is read after each drain as well, to show what stays resident once the cursor
            // or query is gone.
            plainEnd = RssKb();
            ours = std::min(ours, Seconds([&] { ourRows = OurLoop(conn, collName, batch, ourMid); }));
            std::clock_t c2 = std::clock();
            ourEnd = RssKb();
            plainCpu = std::min(plainCpu, double(c1 - c0) / CLOCKS_PER_SEC);
            ourCpu = std::min(ourCpu, double(c2 - c1) / CLOCKS_PER_SEC);
        }
        // Rates are rows over the best seconds. The ratio plain / ours is above 1 when our query
        // took less time than the plain loop.
        std::printf(
            "batch %5d: plain libmongoc %9.0f docs/s (%ld docs)   our query %9.0f docs/s (%ld docs)   ratio "
            "%.2f\n",
            batch, plainRows / plain, plainRows, ourRows / ours, ourRows, plain / ours);
        std::printf(
            "             client CPU s: plain %.2f, ours %.2f; resident memory kB: plain half-way %ld, end "
            "%ld;"
            " ours half-way %ld, end %ld\n",
            plainCpu, ourCpu, plainMid, plainEnd, ourMid, ourEnd);
    }

    conn.Disconnect();
    bson_t* drop = BCON_NEW("dropDatabase", BCON_INT32(1));
    // The reply is not requested and the result is ignored, so a failed drop still lets the
    // program return 0.
    mongoc_client_command_simple(client, dbName.c_str(), drop, nullptr, nullptr, &e);
    bson_destroy(drop);
    mongoc_collection_destroy(coll);
    mongoc_client_destroy(client);
    mongoc_uri_destroy(u);
    return 0;
}
