#pragma once
// Small helpers of the JSON file readers: line tests, the value text of a parsed node, the finder
// of top-level objects in JSON text read in pieces, and the access to the cached layout reader of a
// file.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/UJsonDocument.h"

namespace quorlix {

class TJsonObjectReader;

// Text begins with "#" or "//", or begins with "/*" and ends with "*/" (not trimmed first).
bool IsJsonCommentLine(std::string_view text);
// Text begins with "{" and ends with "[" (the opening line of an object that wraps an array).
bool IsObjectArrayOpenLine(std::string_view text);

// The text a reader hands on for a node: with placeholders "{OBJECT}" and "[ARRAY]" for objects and
// arrays, else their compact JSON text (the node's own value, whatever its member name holds);
// numbers as written, "true", "false", "null"; strings decoded, without quotes.
void AppendJsonNodeValueText(std::string& out, const TJsonNode& node, bool placeholders);
std::string JsonNodeValueText(const TJsonNode& node, bool placeholders);

// The layout reader of a file and encoding, shared through the process-wide cache (an empty
// encoding is detected first). The caller keeps it alive as long as it uses it.
std::shared_ptr<TJsonObjectReader> GetJsonObjectReader(const std::string& fileName,
                                                       const std::string& encodingName);

// Finds the top-level objects of JSON text fed in pieces: counts braces outside strings (a "{" or
// "}" inside a string, escaped quotes included, never counts). Text between objects (blanks, commas,
// brackets) is passed over.
class TJsonRecordScanner {
public:
    // A new object may begin; an array that ended stays ended.
    void BeginObject() {
        Depth = 0;
        InString = false;
        Escaped = false;
        Junk = false;
    }
    void Reset() {
        Junk = false;
        Depth = 0;
        InString = false;
        Escaped = false;
        ArrayEnded = false;
    }
    // Scans text from position from on. True when an object that is open, or opens here, closes:
    // end is then the position just after its "}", and begin the position of its "{" when that was
    // met in this call (npos when it opened in an earlier piece).
    bool Scan(std::string_view text, size_t from, size_t& begin, size_t& end);
    bool InObject() const { return Depth > 0; }

    int64_t Depth = 0;
    bool InString = false;
    bool Escaped = false;
    // With StopAtArrayEnd a "]" between objects ends the scan for good (ArrayEnded; end is its
    // position): the objects read are the elements of an array.
    bool StopAtArrayEnd = false;
    bool ArrayEnded = false;
    // Set when the scan stopped at text between objects that is neither a blank, a comma, a brace
    // nor the array's end (a scalar element, stray text); end is its position.
    bool Junk = false;
};

// True when text, from the start, is an object whose first member holds an array: "{", a member
// name, ":" and "[" with blanks allowed between; name receives the member name (decoded quotes
// removed, escapes kept) and arrayStart the position just after that "[".
bool OpensWrappedArray(std::string_view text, std::string& name, size_t& arrayStart);

}  // namespace quorlix
