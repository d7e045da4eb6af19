#pragma once
// The raw-cursor loops of the MongoDB benchmarks: every value of a document read natively, the
// way a hand-written client would, so that the comparison with our reader is fair.
#include <bson/bson.h>

#include <cstdint>

namespace quorlix::bench {

// Reads each value of doc (texts by length and first byte, embedded documents and arrays one level
// down by type, everything else as a number) and returns a sum the caller keeps alive.
inline uint64_t ReadEveryValue(const bson_t* doc) {
    uint64_t sink = 0;
    bson_iter_t it, sub;
    bson_iter_init(&it, doc);
    while (bson_iter_next(&it)) {
        switch (bson_iter_type(&it)) {
            case BSON_TYPE_UTF8: {
                uint32_t len;
                sink += static_cast<unsigned char>(bson_iter_utf8(&it, &len)[0]) + len;
                break;
            }
            case BSON_TYPE_DOCUMENT:
            case BSON_TYPE_ARRAY:
                bson_iter_recurse(&it, &sub);
                while (bson_iter_next(&sub)) sink += bson_iter_type(&sub);
                break;
            default: sink += static_cast<uint64_t>(bson_iter_as_int64(&it)); break;
        }
    }
    return sink;
}

}  // namespace quorlix::bench
