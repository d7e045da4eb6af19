/*
 * Implements the readers' text helpers: quick line tests, the value text of a parsed node, the
 * lookup of the cached layout reader, and a brace-counting scanner. The scanner keeps its depth,
 * string, escape and array-end state in the object, so a record split over several pieces of text
 * resumes where the previous call stopped. OpensWrappedArray recognises a '{"name": [' opening and
 * gives the position just past the bracket, where a caller can start scanning the array's
 * elements.
 */
#include "transfer/file/UJsonTextHelper.h"

#include <cstring>

#include "app/UTextFileUtil.h"
#include "transfer/file/UJsonNodeCache.h"

namespace quorlix {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

}  // namespace

bool IsJsonCommentLine(std::string_view text) {
    if (text.empty() || (text[0] != '#' && text[0] != '/')) return false;  // the usual line, at once
    return StartsWith(text, "#") || StartsWith(text, "//") ||
           (text.size() >= 4 && StartsWith(text, "/*") && EndsWith(text, "*/"));
}

bool IsObjectArrayOpenLine(std::string_view text) { return StartsWith(text, "{") && EndsWith(text, "["); }

void AppendJsonNodeValueText(std::string& out, const TJsonNode& node, bool placeholders) {
    switch (node.Kind()) {
        case TJsonKind::Object:
            if (placeholders)
                out += "{OBJECT}";
            else
                node.AppendJson(out);
            break;
        case TJsonKind::Array:
            if (placeholders)
                out += "[ARRAY]";
            else
                node.AppendJson(out);
            break;
        default: out += node.Value();
    }
}

std::string JsonNodeValueText(const TJsonNode& node, bool placeholders) {
    std::string out;
    AppendJsonNodeValueText(out, node, placeholders);
    return out;
}

std::shared_ptr<TJsonObjectReader> GetJsonObjectReader(const std::string& fileName,
                                                       const std::string& encodingName) {
    // An empty encoding is replaced by the detected one, so the cache is asked with a real
    // encoding name rather than an empty one.
    return TJsonNodeCache::GetReader(fileName,
                                     encodingName.empty() ? DetectFileEncoding(fileName) : encodingName);
}

bool TJsonRecordScanner::Scan(std::string_view text, size_t from, size_t& begin, size_t& end) {
    begin = std::string_view::npos;
    Junk = false;
    if (ArrayEnded) return false;
    const char* p = text.data();
    const size_t n = text.size();
    size_t i = from;
    while (i < n) {
        if (InString) {
            // Skip to the next quote or backslash of the string.
            if (Escaped) {
                Escaped = false;
                ++i;
                continue;
            }
            while (i < n && p[i] != '"' && p[i] != '\\') ++i;
            // The piece ended inside a string: InString stays set and the next call continues the
            // string.
            if (i >= n) break;
            if (p[i] == '\\')
                Escaped = true;
            else
                InString = false;
            ++i;
            continue;
        }
        const char ch = p[i];
        // Only a "]" at depth 0 ends the array; one inside an object is passed over like any other
        // character.
        if (ch == ']' && Depth == 0 && StopAtArrayEnd) {
            ArrayEnded = true;
            end = i;
            return false;
        }
        // Between objects, anything other than braces, commas and blanks stops the scan with Junk
        // set; e.g. the 5 in "{...}, 5" gives end at its position. A "[" counts too, so the scan
        // must start after the array's opening bracket, as arrayStart gives.
        if (Depth == 0 && ch != '{' && ch != '}' && ch != ',' && ch != ' ' && ch != '\t' && ch != '\r' &&
            ch != '\n') {
            Junk = true;
            end = i;
            return false;
        }
        if (ch == '"') {
            InString = true;
        } else if (ch == '{') {
            // begin is set only when the object opens in this call; an object continued from an
            // earlier piece leaves it npos.
            if (Depth == 0) begin = i;
            ++Depth;
        } else if (ch == '}') {
            // A "}" at depth 0 is skipped, so Depth never goes negative.
            if (Depth > 0 && --Depth == 0) {
                end = i + 1;
                return true;
            }
        }
        ++i;
    }
    return false;
}

bool OpensWrappedArray(std::string_view text, std::string& name, size_t& arrayStart) {
    size_t i = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    if (i >= n || text[i] != '{') return false;
    ++i;
    skipBlanks();
    if (i >= n || text[i] != '"') return false;
    const size_t nameStart = ++i;
    while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    if (i >= n) return false;
    const size_t nameEnd = i++;
    skipBlanks();
    if (i >= n || text[i] != ':') return false;
    ++i;
    skipBlanks();
    if (i >= n || text[i] != '[') return false;
    name.assign(text.substr(nameStart, nameEnd - nameStart));
    arrayStart = i + 1;
    return true;
}

}  // namespace quorlix
