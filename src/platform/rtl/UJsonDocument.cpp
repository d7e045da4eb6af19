/*
 * Parses a JSON text into a flat, read-only array of node records and serves typed handles over
 * it. Parse copies the text into a padded buffer, lets simdjson's on-demand parser walk it, and
 * TJsonTreeBuilder collects each container's children per depth in Levels, moving them into Nodes
 * as one contiguous block when the container ends, so every subtree precedes its parent and the
 * root is last. ScanFlatObject is a tree-free path for objects of scalars, with its own parser and
 * a per-position name cache checked with one 8-byte compare. Clear bumps the generation, which
 * every TJsonNode access checks through RecAt.
 */
#include "platform/rtl/UJsonDocument.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace quorlix {

namespace {

using simdjson::error_code;
using simdjson::SUCCESS;
namespace od = simdjson::ondemand;

// Boolean and null values point at these literals, so their views never depend on a parse buffer.
constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";
constexpr std::string_view kNull = "null";

// The raw token of a number can carry the blanks that follow it, e.g. "12 \n" comes back as "12".
std::string_view TrimBlanksRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// IsJsonNumberText, inline for the record scan.
[[gnu::always_inline]] inline bool NumberTextOk(std::string_view t) {
    // Walks the number grammar once: "-0.5e+3" passes, while "01", "1." and "1e" end with p short
    // of e or on a missing digit and fail.
    const char* p = t.data();
    const char* const e = p + t.size();
    // Bytes below '0' wrap to large unsigned values, so a single compare tests for 0-9.
    const auto digit = [&] { return p < e && static_cast<unsigned char>(*p - '0') < 10; };
    if (p < e && *p == '-') ++p;
    if (!digit()) return false;
    // The first digit is consumed here; a leading 0 takes no more digits, so "01" stops at '1' and
    // fails at the end.
    if (*p++ != '0')
        while (digit()) ++p;
    if (p == e) return true;  // an integer, the usual number
    if (*p == '.') {
        ++p;
        if (!digit()) return false;
        while (digit()) ++p;
    }
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < e && (*p == '+' || *p == '-')) ++p;
        if (!digit()) return false;
        while (digit()) ++p;
    }
    return p == e;
}

using TMemberName = TJsonDocument::TMemberName;

// Makes name trusted (or not) for the key check of KeyIsName.
void SetPlain(TMemberName& name) {
    // A name without quote or backslash is written in the JSON exactly as it decodes, which is
    // what lets KeyIsName compare raw bytes.
    name.Plain = name.Text.find_first_of("\"\\") == std::string::npos;
    name.Head = 0;
    name.HeadMask = 0;
    if (!name.Plain) return;
    char head[8] = {};
    // For "id": head holds 'i', 'd', '"', used is 3 and the mask is (1 << 24) - 1, so the other
    // five bytes of the loaded word are ignored.
    const size_t n = std::min<size_t>(name.Text.size(), 7);
    std::memcpy(head, name.Text.data(), n);
    // The closing quote is part of the word when the name is short enough.
    if (name.Text.size() < 8) head[n] = '"';
    std::memcpy(&name.Head, head, 8);
    const size_t used = std::min<size_t>(name.Text.size() + 1, 8);
    name.HeadMask = used == 8 ? ~uint64_t(0) : (uint64_t(1) << (used * 8)) - 1;
}

// The key whose text starts at raw (after its opening quote) is plainly the name: its bytes and
// then a closing quote. raw is in a padded text: the 8 bytes at raw can be read.
inline bool KeyIsName(const char* raw, const char* end, const TMemberName& name) {
    // A name that needs escaping never matches, so its key is always decoded.
    if (!name.Plain) return false;
    uint64_t word;
    std::memcpy(&word, raw, 8);
    // One load compares the name's first bytes and, for short names, the closing quote, so "id"
    // does not match a key "idx".
    if ((word ^ name.Head) & name.HeadMask) return false;
    const size_t n = name.Text.size();
    // The byte after the name must lie inside the text, not in the padding.
    if (raw + n >= end) return false;
    if (n < 8) return true;  // the word held the closing quote
    return raw[n] == '"' && std::memcmp(raw + 8, name.Text.data() + 8, n - 8) == 0;
}

// Lengths are kept as 32 bits; Close already limits node counts to that range.
void SetValue(TJsonNodeRec& rec, std::string_view v) {
    rec.ValuePtr = v.data();
    rec.ValueLen = static_cast<uint32_t>(v.size());
}

}  // namespace

// The parsers keep their buffers between documents. Records scanned without a tree have a parser
// of their own, so that the strings a scan reported stay in place when a tree is built meanwhile.
struct TJsonDocument::TParserState {
    od::parser Parser;
    od::parser Scanner;
};

// Builds the tree of one document from the parser's values; the children of a container are
// collected per depth and moved into place when the container ends, so they stay contiguous.
struct TJsonTreeBuilder {
    // The builder writes the document's Nodes and Levels directly and leaves its handles to Parse.
    TJsonDocument& Doc;
    // An error of our own checks (number syntax) beside simdjson's codes.
    const char* OwnError = nullptr;
    // The end of the text (before the padding).
    const char* TextEnd = nullptr;

    // Built once on first use; the returned pointer stays valid for the program's life, as
    // OwnError needs.
    static const char* DepthErrorText() {
        static const std::string text =
            "nesting deeper than " + std::to_string(TJsonDocument::kMaxNesting) + " levels";
        return text.c_str();
    }

    // Grows the deque up to depth; pushing to a deque's ends keeps references to existing
    // elements, so a level held by a caller survives deeper calls.
    std::vector<TJsonNodeRec>& Level(size_t depth) {
        while (Doc.Levels.size() <= depth) Doc.Levels.emplace_back();
        return Doc.Levels[depth];
    }

    // Fills out from one scalar: strings point at simdjson's decoded copy, numbers into the padded
    // text, booleans and null at the literals above.
    error_code Scalar(od::value& v, od::json_type type, TJsonNodeRec& out) {
        error_code e = SUCCESS;
        switch (type) {
            case od::json_type::string: {
                std::string_view s;
                if ((e = v.get_string().get(s))) return e;
                out.Kind = TJsonKind::String;
                SetValue(out, s);
                return SUCCESS;
            }
            case od::json_type::number: {
                const std::string_view t = TrimBlanksRight(v.raw_json_token());
                // The text is kept instead of converted, so its full syntax is checked here and
                // "1." or "-" fail.
                if (!IsJsonNumberText(t)) {
                    OwnError = "invalid number";
                    return simdjson::NUMBER_ERROR;
                }
                out.Kind = TJsonKind::Number;
                SetValue(out, t);
                return SUCCESS;
            }
            case od::json_type::boolean: {
                bool b = false;
                if ((e = v.get_bool().get(b))) return e;
                out.Kind = TJsonKind::Boolean;
                SetValue(out, b ? kTrue : kFalse);
                return SUCCESS;
            }
            case od::json_type::null: {
                bool isNull = false;
                if ((e = v.is_null().get(isNull))) return e;
                // A token that is typed as null but is not exactly null is refused.
                if (!isNull) return simdjson::INCORRECT_TYPE;
                out.Kind = TJsonKind::Null;
                SetValue(out, kNull);
                return SUCCESS;
            }
            default: return simdjson::INCORRECT_TYPE;
        }
    }

    // The children collected at depth become contiguous nodes of the tree.
    void Close(size_t depth, size_t base, TJsonNodeRec& out) {
        // E.g. base 2 with three children pushed: count is 3, they land at Nodes[First..First+2]
        // and the level is cut back to 2 entries for the parent's siblings.
        std::vector<TJsonNodeRec>& level = Doc.Levels[depth];
        const size_t count = level.size() - base;
        // Node indexes and counts are 32 bits; a tree past that limit raises instead of wrapping.
        if (Doc.Nodes.size() + count > std::numeric_limits<uint32_t>::max())
            throw EJsonParseError("JSON document has too many values");
        out.First = static_cast<uint32_t>(Doc.Nodes.size());
        out.Count = static_cast<uint32_t>(count);
        Doc.Nodes.insert(Doc.Nodes.end(), level.begin() + static_cast<std::ptrdiff_t>(base), level.end());
        level.resize(base);
    }

    // Depth is the index of the Levels vector that holds this container's children; each child's
    // subtree is closed into Nodes before the child is pushed.
    error_code Build(od::value v, size_t depth, TJsonNodeRec& out) {
        od::json_type type;
        error_code e = v.type().get(type);
        if (e) return e;
        // Containers nest one level per depth; past the limit the text is refused before the
        // recursion could exhaust the stack.
        if ((type == od::json_type::object || type == od::json_type::array) &&
            depth >= TJsonDocument::kMaxNesting) {
            OwnError = DepthErrorText();
            return simdjson::DEPTH_ERROR;
        }
        if (type == od::json_type::object) {
            od::object object;
            if ((e = v.get_object().get(object))) return e;
            std::vector<TJsonNodeRec>& level = Level(depth);  // stays valid: a deque keeps its elements
            const size_t base = level.size();
            for (auto field : object) {
                od::field f;
                if ((e = std::move(field).get(f))) return e;
                std::string_view key;
                // The key is decoded by simdjson and the record keeps a view of it.
                if ((e = f.unescaped_key().get(key))) return e;
                TJsonNodeRec child;
                child.NamePtr = key.data();
                child.NameLen = static_cast<uint32_t>(key.size());
                // An error inside the child returns at once, leaving its siblings in the level;
                // Parse clears Levels before the next parse.
                if ((e = Build(f.value(), depth + 1, child))) return e;
                level.push_back(child);
            }
            out.Kind = TJsonKind::Object;
            Close(depth, base, out);
            return SUCCESS;
        }
        if (type == od::json_type::array) {
            od::array array;
            if ((e = v.get_array().get(array))) return e;
            std::vector<TJsonNodeRec>& level = Level(depth);
            const size_t base = level.size();
            for (auto element : array) {
                od::value item;
                if ((e = std::move(element).get(item))) return e;
                TJsonNodeRec child;
                if ((e = Build(item, depth + 1, child))) return e;
                level.push_back(child);
            }
            out.Kind = TJsonKind::Array;
            Close(depth, base, out);
            return SUCCESS;
        }
        return Scalar(v, type, out);
    }

    // Builds the root and appends it as the last node; a scalar root is read from the document
    // itself, containers go through Build from depth 0.
    error_code BuildDocument(od::document& doc) {
        bool scalar = false;
        error_code e = doc.is_scalar().get(scalar);
        if (e) return e;
        TJsonNodeRec root;
        if (scalar) {
            od::json_type type;
            if ((e = doc.type().get(type))) return e;
            switch (type) {
                case od::json_type::string: {
                    std::string_view s;
                    if ((e = doc.get_string().get(s))) return e;
                    root.Kind = TJsonKind::String;
                    SetValue(root, s);
                    break;
                }
                case od::json_type::number: {
                    std::string_view t;
                    // The raw token is read without moving the parser past it, so the
                    // trailing-text check below cannot be used for it.
                    if ((e = doc.raw_json_token().get(t))) return e;
                    t = TrimBlanksRight(t);
                    if (!IsJsonNumberText(t)) {
                        OwnError = "invalid number";
                        return simdjson::NUMBER_ERROR;
                    }
                    // The token is not consumed by reading it: what follows it must be blanks only.
                    if (TrimBlanksRight(
                            std::string_view(t.data(), static_cast<size_t>(TextEnd - t.data()))) != t) {
                        OwnError = "text after the JSON value";
                        return simdjson::TRAILING_CONTENT;
                    }
                    root.Kind = TJsonKind::Number;
                    SetValue(root, t);
                    // The number case has already checked for trailing text and returns before the
                    // location check.
                    Doc.Nodes.push_back(root);
                    return SUCCESS;
                }
                case od::json_type::boolean: {
                    bool b = false;
                    if ((e = doc.get_bool().get(b))) return e;
                    root.Kind = TJsonKind::Boolean;
                    SetValue(root, b ? kTrue : kFalse);
                    break;
                }
                case od::json_type::null: {
                    bool isNull = false;
                    if ((e = doc.is_null().get(isNull))) return e;
                    if (!isNull) return simdjson::INCORRECT_TYPE;
                    root.Kind = TJsonKind::Null;
                    SetValue(root, kNull);
                    break;
                }
                default: return simdjson::INCORRECT_TYPE;
            }
        } else {
            od::value v;
            if ((e = doc.get_value().get(v))) return e;
            if ((e = Build(v, 0, root))) return e;
        }
        // Anything after the value is an error (simdjson would otherwise leave it unread).
        const char* rest = nullptr;
        // A location is given only while unread text remains, so success here means something
        // follows the value.
        if (doc.current_location().get(rest) == SUCCESS) {
            OwnError = "text after the JSON value";
            return simdjson::TRAILING_CONTENT;
        }
        // Root relies on the root being the last node.
        Doc.Nodes.push_back(root);
        return SUCCESS;
    }
};

TJsonDocument::TJsonDocument() : Parser(std::make_unique<TParserState>()) {}
TJsonDocument::~TJsonDocument() = default;

void TJsonDocument::Clear() {
    // Every handle made before this call now fails the generation check in RecAt.
    ++GenerationValue;
    Nodes.clear();
}

void TJsonDocument::SetEmptyObject() {
    Clear();
    TJsonNodeRec root;
    root.Kind = TJsonKind::Object;
    Nodes.push_back(root);
}

void TJsonDocument::Parse(std::string_view text) {
    Clear();
    // A failed parse can leave children collected in the levels.
    for (auto& level : Levels) level.clear();
    const size_t need = text.size() + simdjson::SIMDJSON_PADDING;
    if (need > BufferCapacity) {
        // Capacity starts at 4096 and doubles: a need of 5000 bytes gives 8192; the buffer never
        // shrinks, so later parses of smaller records reuse it.
        size_t capacity = BufferCapacity ? BufferCapacity : 4096;
        while (capacity < need) capacity *= 2;
        Buffer = std::make_unique<char[]>(capacity);
        BufferCapacity = capacity;
    }
    if (!text.empty()) std::memcpy(Buffer.get(), text.data(), text.size());
    // The padding is zeroed so the parser never reads stale bytes of an earlier, longer text.
    std::memset(Buffer.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);

    TJsonTreeBuilder builder{*this};
    builder.TextEnd = Buffer.get() + text.size();
    od::document doc;
    // Passing the full capacity tells simdjson the padding is present.
    error_code e = Parser->Parser.iterate(Buffer.get(), text.size(), BufferCapacity).get(doc);
    const char* location = nullptr;
    if (!e) {
        try {
            e = builder.BuildDocument(doc);
        } catch (...) {
            Nodes.clear();
            throw;
        }
        if (e) {
            const char* at = nullptr;
            if (doc.current_location().get(at) == SUCCESS) location = at;
        }
    }
    if (e) {
        Nodes.clear();
        std::string message = "Invalid JSON: ";
        message += builder.OwnError ? builder.OwnError : simdjson::error_message(e);
        size_t offset = std::string::npos;
        // Only a location inside the text gives an offset; the message counts from 1, so Offset 9
        // reads "near byte 10".
        if (location && location >= Buffer.get() && location <= Buffer.get() + text.size()) {
            offset = static_cast<size_t>(location - Buffer.get());
            message += " (near byte " + std::to_string(offset + 1) + ")";
        }
        throw EJsonParseError(message, offset);
    }
}

// Returns false at the first thing a flat record cannot hold, leaving the full check and message
// to Parse; names persists between calls so keys of repeated records can be matched without
// decoding.
bool TJsonDocument::ScanFlatObject(std::string& text, std::vector<TMemberName>& names,
                                   std::vector<std::string_view>& values, bool& renamed) {
    Clear();
    values.clear();
    const size_t size = text.size();
    // reserve keeps the size and contents; it may move the data, so end is taken after it.
    if (text.capacity() < size + simdjson::SIMDJSON_PADDING) text.reserve(size + simdjson::SIMDJSON_PADDING);
    const char* const end = text.data() + size;
    od::document doc;
    // The scanner's string buffer is separate from Parser's, so decoded values survive a Parse of
    // another text.
    if (Parser->Scanner.iterate(text.data(), size, text.capacity()).get(doc)) return false;
    od::object object;
    if (doc.get_object().get(object)) return false;
    size_t position = 0;
    // Positions at or beyond known have no earlier name and are always decoded.
    size_t known = names.size();
    for (auto field : object) {
        od::field f;
        if (std::move(field).get(f)) return false;
        // The key's text starts after its opening quote; the text is padded, so the byte after a
        // name that ends before the text does can be read.
        const char* raw = reinterpret_cast<const char*>(f.key().raw());
        // A key that matches the cached name at its position skips decoding entirely.
        const bool fresh = position >= known || !KeyIsName(raw, end, names[position]);
        if (fresh) {
            std::string_view key;
            if (f.unescaped_key().get(key)) return false;
            // Names grow one position at a time, as members are met in order.
            if (position >= names.size()) {
                names.resize(position + 1);
                known = names.size();
                renamed = true;
            }
            TMemberName& name = names[position];
            if (name.Text != key) {
                name.Text.assign(key);
                renamed = true;
            }
            // A name is trusted without decoding only once its member was read: should the scan
            // stop at this member, the name is decoded again next time.
            name.Plain = false;
        }
        od::value v = f.value();
        od::json_type type;
        if (v.type().get(type)) return false;
        std::string_view value;
        switch (type) {
            case od::json_type::string:
                if (v.get_string().get(value)) return false;
                break;
            case od::json_type::number:
                // The number's view points into text itself.
                value = TrimBlanksRight(v.raw_json_token());
                if (!NumberTextOk(value)) return false;
                break;
            case od::json_type::boolean: {
                bool b = false;
                if (v.get_bool().get(b)) return false;
                value = b ? kTrue : kFalse;
                break;
            }
            case od::json_type::null: {
                bool isNull = false;
                if (v.is_null().get(isNull) || !isNull) return false;
                value = kNull;
                break;
            }
            default: return false;  // a nested object or array: the tree is needed
        }
        // Only now, with the value read, may the name skip decoding in the next record.
        if (fresh) SetPlain(names[position]);
        values.push_back(value);
        ++position;
    }
    // Anything after the object is a fault that Parse reports.
    const char* rest = nullptr;
    // At the end of the text no location is given, so true means nothing follows the object.
    return doc.current_location().get(rest) != SUCCESS;
}

TJsonNode TJsonDocument::Root() const {
    if (Nodes.empty()) return {};
    // The handle carries the current generation, so it fails once the document changes.
    return TJsonNode(this, static_cast<uint32_t>(Nodes.size() - 1), GenerationValue);
}

void TJsonDocument::RaiseStale() { throw Exception("JSON node used after its document was parsed again"); }
void TJsonDocument::RaiseUnassigned() { throw Exception("JSON node is not assigned"); }

// ---- TJsonNode ----

TJsonNode TJsonNode::ChildByName(std::string_view name) const {
    if (!Doc) return {};
    const TJsonNodeRec& r = Rec();
    if (r.Kind == TJsonKind::Object) {
        for (uint32_t i = 0; i < r.Count; ++i) {
            const TJsonNodeRec& c = Doc->Nodes[r.First + i];
            // A linear scan; with duplicate names the first one wins.
            if (std::string_view(c.NamePtr ? c.NamePtr : "", c.NameLen) == name)
                return TJsonNode(Doc, r.First + i, Generation);
        }
        return {};
    }
    if (r.Kind == TJsonKind::Array) {
        // Up to 10 digits fit in 64 bits; Child then checks the range, and leading zeros are
        // taken, so "03" gives element 3.
        if (name.empty() || name.size() > 10) return {};
        uint64_t index = 0;
        for (char ch : name) {
            if (ch < '0' || ch > '9') return {};
            index = index * 10 + static_cast<uint64_t>(ch - '0');
        }
        return Child(static_cast<size_t>(index));
    }
    return {};
}

// Each piece goes through ChildByName: "a/0" takes member a and then its first element; a trailing
// slash as in "a/" leaves path empty and returns a.
TJsonNode TJsonNode::Find(std::string_view path) const {
    TJsonNode node = *this;
    while (node && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view piece = path.substr(0, slash);
        // A missing piece makes node empty, which ends the loop.
        node = node.ChildByName(piece);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return node;
}

std::string TJsonNode::Json() const {
    std::string out;
    AppendJson(out);
    return out;
}

// Recurses once per level, which kMaxNesting bounds; names and strings are escaped again, other
// scalars written as stored.
void TJsonNode::AppendJson(std::string& out) const {
    const TJsonNodeRec& r = Rec();
    switch (r.Kind) {
        case TJsonKind::Object:
            out += '{';
            for (uint32_t i = 0; i < r.Count; ++i) {
                if (i) out += ',';
                const TJsonNodeRec& c = Doc->Nodes[r.First + i];
                AppendJsonString(out, std::string_view(c.NamePtr ? c.NamePtr : "", c.NameLen));
                out += ':';
                TJsonNode(Doc, r.First + i, Generation).AppendJson(out);
            }
            out += '}';
            break;
        case TJsonKind::Array:
            out += '[';
            for (uint32_t i = 0; i < r.Count; ++i) {
                if (i) out += ',';
                TJsonNode(Doc, r.First + i, Generation).AppendJson(out);
            }
            out += ']';
            break;
        case TJsonKind::String: AppendJsonString(out, Value()); break;
        // Numbers, booleans and null keep their JSON text as Value, so it is written unchanged.
        default: out += Value(); break;
    }
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch >= 0x20 && ch != '"' && ch != '\\') continue;
        // Flushes the plain bytes since the last escape before writing this one.
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out += kHex[ch >> 4];
                out += kHex[ch & 15];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

// Out-of-line form of the inline check used by the record scan.
bool IsJsonNumberText(std::string_view t) { return NumberTextOk(t); }

}  // namespace quorlix
