#pragma once
// Documents inserted into the MongoDB server of QX_TEST_MONGO_URI as BSON through libmongoc, without
// the client's checks: what an Extended JSON command cannot hold (nesting deeper than its JSON,
// strings and names that are not valid UTF-8 as drivers of old wrote them, corrupt BSON that a
// compatible server may keep). Tests that include this link qx_deps_clients.
#include <mongoc/mongoc.h>

#include <string>
#include <vector>

#include "QxTestEnv.h"

namespace quorlix::test {

// The bytes of a document (to insert, perhaps after altering them).
inline std::string BsonBytes(const bson_t* doc) {
    return std::string(reinterpret_cast<const char*>(bson_get_data(doc)), doc->len);
}

// {"_id": id, "code": "B-<id>", "note": {"text": text, "bad": 1}, "tags": [tag]} as BSON, text and
// tag as given (valid UTF-8 or not); corrupt: "bad" has a type BSON does not have, so the document
// is corrupt inside while its members at the top can be read.
inline std::string NoteDocument(int id, const char* text, const char* tag, bool corrupt = false) {
    bson_t doc = BSON_INITIALIZER, note, tags;
    BSON_APPEND_INT32(&doc, "_id", id);
    BSON_APPEND_UTF8(&doc, "code", ("B-" + std::to_string(id)).c_str());
    BSON_APPEND_DOCUMENT_BEGIN(&doc, "note", &note);
    bson_append_utf8(&note, "text", -1, text, -1);
    BSON_APPEND_INT32(&note, "bad", 1);
    bson_append_document_end(&doc, &note);
    BSON_APPEND_ARRAY_BEGIN(&doc, "tags", &tags);
    bson_append_utf8(&tags, "0", -1, tag, -1);
    bson_append_array_end(&doc, &tags);
    std::string bytes = BsonBytes(&doc);
    bson_destroy(&doc);
    if (corrupt) bytes[bytes.find(std::string("bad\0", 4)) - 1] = 0x7E;
    return bytes;
}

// Inserts the documents, given as their bytes, in order; false when the server (or the client)
// refuses one, its message in *error when given.
inline bool InsertBsonDocuments(const std::string& database, const std::string& collection,
                                const std::vector<std::string>& documents, std::string* error = nullptr) {
    mongoc_init();
    mongoc_client_t* client = mongoc_client_new(ServiceVar("MONGO", "URI").c_str());
    if (!client) {
        if (error) *error = "no client for the test server's URI";
        return false;
    }
    mongoc_collection_t* coll = mongoc_client_get_collection(client, database.c_str(), collection.c_str());
    bson_t opts = BSON_INITIALIZER;
    BSON_APPEND_BOOL(&opts, "validate", false);
    bool ok = true;
    for (const std::string& bytes : documents) {
        bson_t doc;
        bson_error_t e;
        if (!bson_init_static(&doc, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
            if (error) *error = "not framed as a BSON document";
            ok = false;
        } else if (!mongoc_collection_insert_one(coll, &doc, &opts, nullptr, &e)) {
            if (error) *error = e.message;
            ok = false;
        }
        if (!ok) break;
    }
    bson_destroy(&opts);
    mongoc_collection_destroy(coll);
    mongoc_client_destroy(client);
    return ok;
}

}  // namespace quorlix::test
