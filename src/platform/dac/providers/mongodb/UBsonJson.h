#pragma once
// Relaxed Extended JSON of BSON documents and values, written straight from the BSON bytes into a
// buffer the caller reuses. The text is byte for byte what libbson's bson_as_relaxed_extended_json
// writes (its spacing "{ \"a\" : 1, \"b\" : [ 1, 2 ] }", its escapes, doubles as "%.20g" with ".0"
// after a whole number, dates as {"$date" : "...Z"} from 1970 to 9999).
//
// Each function appends the text and returns true, or leaves `out` as it was and returns false for
// what it does not write itself: a string or key that is not valid UTF-8, corrupt BSON, a date after
// 9999, nesting deeper than kBsonJsonMaxDepth. The caller then asks libbson for that value, so the
// text never differs from libbson's.
//
// libbson's types are not named here: its headers stay in the provider's .cpp files. A document is
// given by its bytes (bson_get_data, len), an element by the bytes of the document that holds it and
// its place there (bson_iter_offset, bson_iter_key_len).
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorlix {

constexpr unsigned kBsonJsonMaxDepth = 100;

// The JSON of a whole document: "{ }" when empty, else "{ \"k\" : v, ... }".
bool AppendBsonDocumentJson(std::string& out, const uint8_t* data, size_t length);

// The JSON of one element's value as libbson writes it inside a document (an empty embedded
// document as "{  }", an empty array as "[  ]").
bool AppendBsonElementJson(std::string& out, const uint8_t* data, size_t length, uint32_t offset, uint32_t keyLength);

// The UTC date and time of a BSON date (milliseconds since 1970-01-01, proleptic Gregorian calendar).
struct TUtcMillisParts {
    int64_t Year;
    unsigned Month, Day, Hour, Minute, Second, Millisecond;
};
TUtcMillisParts SplitUtcMillis(int64_t ms);
// Appends "yyyy-mm-dd" separator "hh:nn:ss"; the year must be 0..9999.
void AppendUtcDateTime(std::string& out, const TUtcMillisParts& parts, char separator);

}  // namespace quorlix
