#pragma once
// TJsonDocument: one JSON text parsed into a read-only tree of nodes (our counterpart of the JSON
// node package the file readers were designed on). Parsing goes through simdjson and validates the
// whole text: structure, UTF-8, escapes, number syntax and nothing after the value. Number texts are
// kept exactly as written ("0.10", "1e2", integers of any length), never converted to doubles.
//
// A document is meant to be parsed again and again (one record after another): its buffers are kept
// and reused, so reading a file record by record allocates nothing in the steady state.
//
// TJsonNode is a small handle (document, node index, parse generation). It stays usable until the
// document is parsed again or destroyed; using a handle of an earlier parse raises an Exception
// instead of reading another record's nodes. Main thread only (one document per reader).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

enum class TJsonKind : uint8_t { Object, Array, String, Number, Boolean, Null };

// A text that is no valid JSON; the message names what is wrong and near which byte. Offset is
// that byte's position in the text (from 0), or npos when the parser did not say.
class EJsonParseError : public Exception {
public:
    explicit EJsonParseError(const std::string& message, size_t offset = std::string::npos)
        : Exception(message), Offset(offset) {}
    size_t Offset;
};

class TJsonDocument;

class TJsonNode {
public:
    TJsonNode() = default;

    // False for "no node" (a failed look-up).
    explicit operator bool() const { return Doc != nullptr; }
    bool Assigned() const { return Doc != nullptr; }

    inline TJsonKind Kind() const;
    bool IsObject() const { return Doc && Kind() == TJsonKind::Object; }
    bool IsArray() const { return Doc && Kind() == TJsonKind::Array; }
    bool IsContainer() const { return IsObject() || IsArray(); }
    bool IsNull() const { return Doc && Kind() == TJsonKind::Null; }

    // Members of an object, elements of an array, 0 for a scalar.
    inline size_t Count() const;
    // Member or element i; no node when i is out of range or this is a scalar.
    inline TJsonNode Child(size_t i) const;
    // The first member of that name (an array takes the name as a decimal index); no node when absent.
    TJsonNode ChildByName(std::string_view name) const;
    // Follows a "/"-separated path of member names and indexes from this node; an empty path gives
    // the node itself, a missing piece no node.
    TJsonNode Find(std::string_view path) const;

    // The member name (decoded); empty for an array element and for the root.
    inline std::string_view Name() const;
    // A scalar's text: the decoded string, the number as written, "true", "false", "null"; empty for
    // an object or an array.
    inline std::string_view Value() const;
    // The node's value as compact JSON text (strings quoted and escaped, numbers as written).
    std::string Json() const;
    void AppendJson(std::string& out) const;

private:
    friend class TJsonDocument;
    TJsonNode(const TJsonDocument* doc, uint32_t index, uint64_t generation)
        : Doc(doc), Index(index), Generation(generation) {}
    inline const struct TJsonNodeRec& Rec() const;

    const TJsonDocument* Doc = nullptr;
    uint32_t Index = 0;
    uint64_t Generation = 0;
};

// One node of the tree. Containers keep their children contiguous at [First, First + Count).
struct TJsonNodeRec {
    const char* NamePtr = nullptr;
    const char* ValuePtr = nullptr;
    uint32_t NameLen = 0;
    uint32_t ValueLen = 0;
    uint32_t First = 0;
    uint32_t Count = 0;
    TJsonKind Kind = TJsonKind::Null;
};

class TJsonDocument {
public:
    TJsonDocument();
    ~TJsonDocument();
    TJsonDocument(const TJsonDocument&) = delete;
    TJsonDocument& operator=(const TJsonDocument&) = delete;

    // Objects and arrays nested deeper than this are refused: the tree and everything that walks
    // it recurse once per level.
    static constexpr size_t kMaxNesting = 1024;

    // Parses text (copied; the caller's text may change afterwards). Raises EJsonParseError; the
    // document is then empty (no root). A text nested deeper than kMaxNesting is refused with a
    // message naming the limit ("nesting deeper than 1024 levels").
    void Parse(std::string_view text);
    // The members of a text that is one object of scalar members (the common record), without
    // building a tree: values[i] becomes the value of member i (as TJsonNode::Value gives it) and
    // values holds as many entries as the object has members. A value stays valid until the next
    // ScanFlatObject or until text changes (a number's text is in text, a decoded string in the
    // scanning parser's own buffer, which Parse leaves alone).
    // names holds the member name of each position from the record before (records of a file
    // mostly repeat them): a key that is plainly that name is not decoded again; any other is
    // decoded into names and renamed becomes true (it is left alone otherwise: the caller resets
    // it once it has taken note).
    // False when the text is anything else or does not parse: the caller then parses it with
    // Parse, which builds the tree or names the fault. The text is parsed where it is (its
    // capacity grows by the parser's padding); the tree is cleared either way.
    struct TMemberName {
        std::string Text;
        bool Plain = false;  // no quote or backslash: the key's text in the JSON is the name itself
        // For a plain name: its first bytes and closing quote as one word, and the bytes of the
        // word that take part (a key is checked against the name with one load).
        uint64_t Head = 0;
        uint64_t HeadMask = 0;
    };
    bool ScanFlatObject(std::string& text, std::vector<TMemberName>& names,
                        std::vector<std::string_view>& values, bool& renamed);
    // An empty object as the document.
    void SetEmptyObject();
    // No document (no root).
    void Clear();

    // The root; no node when nothing was parsed.
    TJsonNode Root() const;
    bool HasRoot() const { return !Nodes.empty(); }
    // Parses done so far; node handles of an earlier generation are refused.
    uint64_t Generation() const { return GenerationValue; }
    // Nodes of the current tree.
    size_t NodeCount() const { return Nodes.size(); }

private:
    friend class TJsonNode;
    friend struct TJsonTreeBuilder;
    inline const TJsonNodeRec& RecAt(uint32_t index, uint64_t generation) const;
    [[noreturn]] static void RaiseStale();
    [[noreturn]] static void RaiseUnassigned();

    struct TParserState;
    std::unique_ptr<TParserState> Parser;
    std::unique_ptr<char[]> Buffer;  // the text, padded as the parser needs
    size_t BufferCapacity = 0;
    std::vector<TJsonNodeRec> Nodes;               // the root is the last node
    std::deque<std::vector<TJsonNodeRec>> Levels;  // children being collected, per depth
    uint64_t GenerationValue = 0;
};

// ---- inline parts of the node handle (called per value on the read path) ----

inline const TJsonNodeRec& TJsonDocument::RecAt(uint32_t index, uint64_t generation) const {
    if (generation != GenerationValue || index >= Nodes.size()) RaiseStale();
    return Nodes[index];
}

inline const TJsonNodeRec& TJsonNode::Rec() const {
    if (!Doc) TJsonDocument::RaiseUnassigned();
    return Doc->RecAt(Index, Generation);
}

inline TJsonKind TJsonNode::Kind() const { return Rec().Kind; }

inline size_t TJsonNode::Count() const {
    if (!Doc) return 0;
    const TJsonNodeRec& r = Rec();
    return r.Kind == TJsonKind::Object || r.Kind == TJsonKind::Array ? r.Count : 0;
}

inline TJsonNode TJsonNode::Child(size_t i) const {
    if (!Doc) return {};
    const TJsonNodeRec& r = Rec();
    if ((r.Kind != TJsonKind::Object && r.Kind != TJsonKind::Array) || i >= r.Count) return {};
    return TJsonNode(Doc, r.First + static_cast<uint32_t>(i), Generation);
}

inline std::string_view TJsonNode::Name() const {
    const TJsonNodeRec& r = Rec();
    return std::string_view(r.NamePtr ? r.NamePtr : "", r.NameLen);
}

inline std::string_view TJsonNode::Value() const {
    const TJsonNodeRec& r = Rec();
    return std::string_view(r.ValuePtr ? r.ValuePtr : "", r.ValueLen);
}

// The text as a JSON string literal: in double quotes, with ", \ and control characters escaped.
void AppendJsonString(std::string& out, std::string_view text);

// True when text is a JSON number as the grammar writes it (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?).
bool IsJsonNumberText(std::string_view text);

}  // namespace quorlix
