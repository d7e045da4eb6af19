#pragma once
// Relaxed Extended JSON of BSON documents and values, written straight from the BSON bytes into a
// buffer the caller reuses. The text is what libbson's bson_as_relaxed_extended_json writes (its
// spacing "{ \"a\" : 1, \"b\" : [ 1, 2 ] }", its escapes, dates as {"$date" : "...Z"} from 1970 on),
// with three differences: a double is the shortest text that reads back to the same double, with
// ".0" after a whole number (70.57, 3.0, -0.0, 1e+300; libbson's "%.20g" writes 70.57 as
// 70.569999999999993179); nesting of any depth is written whole (libbson cuts it at 200 levels
// with "{ ... }", which is not JSON); and a string or key that is not valid UTF-8 keeps its bytes
// as they are, only the bytes JSON must escape escaped (libbson writes no text for the whole
// document), so that nothing of it is dropped and the target decides, as for a string field. The
// levels are kept on the heap, not the stack.
//
// Each function appends the text and returns true, or leaves `out` as it was and returns false for
// corrupt BSON (libbson writes no text for it either).
//
// libbson's types are not named here: its headers stay in the provider's .cpp files. A document is
// given by its bytes (bson_get_data, len), an element by the bytes of the document that holds it and
// its place there (bson_iter_offset, bson_iter_key_len).
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorlix {

// The JSON of a whole document: "{ }" when empty, else "{ \"k\" : v, ... }".
bool AppendBsonDocumentJson(std::string& out, const uint8_t* data, size_t length);

// The JSON of one element's value as libbson writes it inside a document (an empty embedded
// document as "{  }", an empty array as "[  ]").
bool AppendBsonElementJson(std::string& out, const uint8_t* data, size_t length, uint32_t offset,
                           uint32_t keyLength);

// libbson's own writer (bson_as_relaxed_extended_json) over a whole document: its text to the letter,
// for what the writer above cannot write and for texts that are libbson's by contract.
bool AppendLibbsonDocumentJson(std::string& out, const uint8_t* data, size_t length);

// The UTC date and time of a BSON date (milliseconds since 1970-01-01, proleptic Gregorian calendar).
struct TUtcMillisParts {
    int64_t Year;
    unsigned Month, Day, Hour, Minute, Second, Millisecond;
};
TUtcMillisParts SplitUtcMillis(int64_t ms);
// Appends "yyyy-mm-dd" separator "hh:nn:ss"; the year must be 0 or later (more than four digits
// after 9999).
void AppendUtcDateTime(std::string& out, const TUtcMillisParts& parts, char separator);

}  // namespace quorlix
