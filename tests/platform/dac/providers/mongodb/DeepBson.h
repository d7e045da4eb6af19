#pragma once
// A deeply nested BSON document for the tests of deep nesting, built as BSON (the JSON of a command
// or of MapMongoDocuments nests at most about 100 levels).
#include <bson/bson.h>

#include <vector>

namespace quorlix::test {

// Appends {"x": {"x": ... {"leaf": leaf} ...}} to top, with `levels` documents below top; with
// arrays they are arrays instead ({"x": [[... [leaf] ...]]}).
inline void AppendDeepNesting(bson_t* top, unsigned levels, bool arrays, double leaf) {
    struct TKid {
        bson_t Doc;  // a member: bson_t's alignment attribute is lost on a template argument
    };
    std::vector<TKid> kids(levels);
    bson_t* cur = top;
    for (unsigned i = 0; i < levels; ++i) {
        const char* key = arrays && cur != top ? "0" : "x";
        if (arrays)
            bson_append_array_begin(cur, key, -1, &kids[i].Doc);
        else
            bson_append_document_begin(cur, key, -1, &kids[i].Doc);
        cur = &kids[i].Doc;
    }
    bson_append_double(cur, arrays ? "0" : "leaf", -1, leaf);
    for (unsigned i = levels; i-- > 0;) {
        bson_t* parent = i ? &kids[i - 1].Doc : top;
        if (arrays)
            bson_append_array_end(parent, &kids[i].Doc);
        else
            bson_append_document_end(parent, &kids[i].Doc);
    }
}

}  // namespace quorlix::test
