// The document mapper; with the provider (UMongoProvider.cpp), its stream (UMongoStream.cpp) and
// its BSON text (UBsonJson.cpp) the only files that include the libmongoc and libbson headers.
#include "platform/dac/providers/mongodb/UMongoDocumentMapper.h"

#include <bson/bson.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "platform/dac/UValueText.h"
#include "platform/dac/providers/mongodb/UBsonJson.h"

namespace quorlix {

namespace {

const char* BsonTypeName(bson_type_t t) {
    switch (t) {
        case BSON_TYPE_DOUBLE: return "double";
        case BSON_TYPE_UTF8: return "string";
        case BSON_TYPE_DOCUMENT: return "object";
        case BSON_TYPE_ARRAY: return "array";
        case BSON_TYPE_BINARY: return "binData";
        case BSON_TYPE_UNDEFINED: return "undefined";
        case BSON_TYPE_OID: return "objectId";
        case BSON_TYPE_BOOL: return "bool";
        case BSON_TYPE_DATE_TIME: return "date";
        case BSON_TYPE_NULL: return "null";
        case BSON_TYPE_REGEX: return "regex";
        case BSON_TYPE_DBPOINTER: return "dbPointer";
        case BSON_TYPE_CODE: return "javascript";
        case BSON_TYPE_SYMBOL: return "symbol";
        case BSON_TYPE_CODEWSCOPE: return "javascriptWithScope";
        case BSON_TYPE_INT32: return "int";
        case BSON_TYPE_TIMESTAMP: return "timestamp";
        case BSON_TYPE_INT64: return "long";
        case BSON_TYPE_DECIMAL128: return "decimal";
        case BSON_TYPE_MAXKEY: return "maxKey";
        case BSON_TYPE_MINKEY: return "minKey";
        default: return "unknown";
    }
}

// The field type of one BSON type (see the table in UMongoProvider.h).
TFieldType FieldTypeOf(bson_type_t t) {
    switch (t) {
        case BSON_TYPE_INT32: return ftInteger;
        case BSON_TYPE_INT64: return ftLargeint;
        case BSON_TYPE_DOUBLE: return ftFloat;
        case BSON_TYPE_DECIMAL128: return ftFMTBcd;
        case BSON_TYPE_BOOL: return ftBoolean;
        case BSON_TYPE_DATE_TIME: return ftDateTime;
        case BSON_TYPE_OID: return ftString;
        default: return ftMemo;
    }
}

bool IsIntegerType(TFieldType t) { return t == ftInteger || t == ftLargeint; }

// The type of a field that held values of types a and b.
TFieldType WidenFieldType(TFieldType a, TFieldType b) {
    if (a == b) return a;
    if (IsIntegerType(a) && IsIntegerType(b)) return ftLargeint;
    if ((IsIntegerType(a) || a == ftFloat) && (IsIntegerType(b) || b == ftFloat)) return ftFloat;
    return ftMemo;
}

// Relaxed Extended JSON of one value through libbson's writer: the value is wrapped as { "v" : ... }
// and unwrapped again, since libbson writes whole documents only. "" when libbson writes nothing.
std::string LibbsonValueJson(const bson_iter_t* it) {
    bson_t tmp = BSON_INITIALIZER;
    bson_append_value(&tmp, "v", 1, bson_iter_value(const_cast<bson_iter_t*>(it)));
    std::string whole;
    const bool written = AppendLibbsonDocumentJson(whole, bson_get_data(&tmp), tmp.len);
    bson_destroy(&tmp);
    // "{ \"v\" : " + value + " }"
    constexpr size_t kHead = 8, kTail = 2;
    if (!written || whole.size() < kHead + kTail) return std::string();
    return whole.substr(kHead, whole.size() - kHead - kTail);
}

// The relaxed Extended JSON of a value into `out` (cleared first), as libbson writes it inside a
// document (doubles in their shortest form, strings that are not valid UTF-8 with their bytes, see
// UBsonJson); libbson's writer for what ours leaves (corrupt BSON). False when neither writes it.
bool ValueJson(const bson_iter_t* it, std::string& out) {
    out.clear();
    if (AppendBsonElementJson(out, it->raw, it->len, bson_iter_offset(const_cast<bson_iter_t*>(it)),
                              bson_iter_key_len(it)))
        return true;
    out = LibbsonValueJson(it);
    return !out.empty();
}

// The relaxed Extended JSON of a whole document into `out` (cleared first), as ValueJson; false when
// neither writer can write it.
bool DocumentJson(const uint8_t* data, size_t len, std::string& out) {
    out.clear();
    return AppendBsonDocumentJson(out, data, len) || AppendLibbsonDocumentJson(out, data, len);
}

// "yyyy-mm-dd hh:nn:ss.zzz" in UTC into `out`; false for years outside 1..9999.
bool FormatUtcMillis(int64_t ms, std::string& out) {
    const TUtcMillisParts p = SplitUtcMillis(ms);
    if (p.Year < 1 || p.Year > 9999) return false;
    out.clear();
    AppendUtcDateTime(out, p, ' ');
    const char frac[4] = {'.', static_cast<char>('0' + p.Millisecond / 100),
                          static_cast<char>('0' + p.Millisecond / 10 % 10),
                          static_cast<char>('0' + p.Millisecond % 10)};
    out.append(frac, 4);
    return true;
}

void SetNumberText(TDBValue& v, int64_t n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    v.SetText(buf, static_cast<size_t>(r.ptr - buf));
}

void SetHexText(TDBValue& v, const uint8_t* data, uint32_t len) {
    static const char kDigits[] = "0123456789abcdef";
    std::string& text = v.TextBuffer();
    text.resize(static_cast<size_t>(len) * 2);
    for (uint32_t i = 0; i < len; ++i) {
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 15];
    }
}

// The most levels of dotted names: MongoDB lets a document nest 100 levels. A compatible server
// may hold deeper ones; their levels below this are JSON text, so that the names stay bounded and
// the mapping's recursion too.
constexpr unsigned kMaxDottedDepth = 100;

// Between the levels of a column's key path: a field's own key may hold dots ("a.b"), as its name
// as a path of embedded documents ({a: {b: ...}}) does, so the levels are kept apart by a control
// character that keys do not hold in practice.
constexpr char kLevelMark = '\x01';

}  // namespace

class TDocumentMapper::TImpl {
public:
    TImpl(bool complexAsString, std::string documentField)
        : ComplexAsString(complexAsString), DocumentField(std::move(documentField)) {}

    void DeclareFields(const std::vector<std::string>& names) {
        // A projection's dotted name is a path of embedded documents.
        for (const std::string& name : names) {
            std::string key = name;
            std::replace(key.begin(), key.end(), '.', kLevelMark);
            if (Index.find(key) == Index.end()) AddColumn(name, key, true);
        }
    }

    void Discover(const bson_t* doc) {
        bson_iter_t it;
        if (bson_iter_init(&it, doc)) DiscoverLevel(&it, std::string(), std::string(), 1);
    }

    void Freeze() {
        PlaceDeclaredFields();
        for (size_t i = 0; i < Cols.size(); ++i) {
            TColumnDesc& c = Cols[i];
            if (!Seen[i]) {
                c.DataType = ftMemo;
                c.NativeType = "null";
            } else if (Mixed[i]) {
                c.NativeType = "mixed";
            }
            if (c.DataType == ftString && c.NativeType == "objectId") c.Size = 24;
            if (c.DataType == ftFMTBcd) {
                c.Precision = 34;
                c.Size = 0;
            }
        }
        if (!DocumentField.empty()) {
            TColumnDesc whole;
            whole.Name = DocumentField;
            whole.DataType = ftMemo;
            whole.NativeType = "object";
            Cols.push_back(std::move(whole));
        }
    }

    const std::vector<TColumnDesc>& Columns() const { return Cols; }

    void MapRow(const bson_t* doc, TRow& row) {
        row.resize(Cols.size());
        for (TDBValue& v : row) v.Clear();
        Hint = 0;
        Fault.clear();
        RowHasOtherField = false;
        bson_iter_t it;
        if (bson_iter_init(&it, doc)) MapLevel(&it, 0, 1, row, false);
        if (RowHasOtherField) ++Unmapped.OtherRows;
        // The JSON texts are written into the value itself: a large one is held once.
        if (!DocumentField.empty() && !DocumentJson(bson_get_data(doc), doc->len, row.back().TextBuffer())) {
            row.back().Clear();
            NoteValueFault(DocumentField);
        }
        if (!Fault.empty()) Faults.emplace(MappedRows, std::move(Fault));
        ++MappedRows;
    }

    std::string_view RowFault(int64_t row) const {
        if (Faults.empty()) return {};
        auto f = Faults.find(row);
        return f == Faults.end() ? std::string_view() : std::string_view(f->second);
    }

    const TUnmappedFields& UnmappedFields() const { return Unmapped; }

private:
    // name: the member's key path (kLevelMark between the levels).
    long FindColumn(std::string_view name) {
        if (Hint < Keys.size() && Keys[Hint] == name) return static_cast<long>(Hint++);
        Key.assign(name.data(), name.size());
        auto f = Index.find(Key);
        if (f == Index.end()) return -1;
        Hint = f->second + 1;
        return static_cast<long>(f->second);
    }

    // An embedded document is a level of dotted fields when ComplexAsString is off and the level
    // is not deeper than a MongoDB document may nest; deeper it is one field of JSON text.
    bool AsDottedFields(bson_type_t t, unsigned depth) const {
        return t == BSON_TYPE_DOCUMENT && !ComplexAsString && depth < kMaxDottedDepth;
    }

    // The members of one level at depth (1 for the document's own members); prefix: the dotted
    // name of the level, keyPrefix its key path.
    void DiscoverLevel(bson_iter_t* it, const std::string& prefix, const std::string& keyPrefix,
                       unsigned depth) {
        while (bson_iter_next(it)) {
            std::string name = prefix, key = keyPrefix;
            name.append(bson_iter_key(it), bson_iter_key_len(it));
            key.append(bson_iter_key(it), bson_iter_key_len(it));
            bson_type_t t = bson_iter_type(it);
            if (AsDottedFields(t, depth)) {
                bson_iter_t child;
                if (bson_iter_recurse(it, &child))
                    DiscoverLevel(&child, name + ".", key + kLevelMark, depth + 1);
                continue;
            }
            auto f = Index.find(key);
            const size_t index = f == Index.end() ? AddColumn(name, key, false) : f->second;
            if (t == BSON_TYPE_NULL || t == BSON_TYPE_UNDEFINED) continue;
            TFieldType ft = FieldTypeOf(t);
            TColumnDesc& c = Cols[index];
            if (!Seen[index]) {
                Seen[index] = true;
                c.DataType = ft;
                c.NativeType = BsonTypeName(t);
            } else if (c.NativeType != BsonTypeName(t) && !Mixed[index]) {
                c.DataType = WidenFieldType(c.DataType, ft);
                Mixed[index] = true;
            } else if (Mixed[index]) {
                c.DataType = WidenFieldType(c.DataType, ft);
            }
        }
    }

    // A column of key path key, named name; a name another path already has ({a: {b: 1}} and
    // {"a.b": 2}) gets "_2", "_3", ...: two fields are two columns.
    size_t AddColumn(const std::string& name, const std::string& key, bool declared) {
        const size_t index = Cols.size();
        TColumnDesc c;
        c.Name = name;
        for (int n = 2; Names.count(c.Name) > 0; ++n) c.Name = name + "_" + std::to_string(n);
        Names.insert(c.Name);
        Cols.push_back(std::move(c));
        Keys.push_back(key);
        Seen.push_back(false);
        Mixed.push_back(false);
        Declared.push_back(declared);
        Index.emplace(key, index);
        return index;
    }

    // A declared field that the first documents never held as a value of its own: the columns of
    // its members (found as dotted fields) take its place; below a field held as a plain value it
    // goes; else it stays, a column of NULLs until a later document holds it.
    void PlaceDeclaredFields() {
        bool any = false;
        for (size_t i = 0; i < Cols.size(); ++i) any = any || (Declared[i] && !Seen[i]);
        if (!any) return;
        const auto below = [](const std::string& key, const std::string& parent) {
            return key.size() > parent.size() && key[parent.size()] == kLevelMark && key.starts_with(parent);
        };
        std::vector<size_t> order;
        std::vector<bool> placed(Cols.size(), false);
        for (size_t i = 0; i < Cols.size(); ++i) {
            if (placed[i]) continue;
            if (!Declared[i] || Seen[i]) {
                order.push_back(i);
                placed[i] = true;
                continue;
            }
            bool heldAbove = false, members = false;
            for (size_t k = 0; k < Cols.size(); ++k) {
                if (k == i) continue;
                heldAbove = heldAbove || (Seen[k] && below(Keys[i], Keys[k]));
                members = members || below(Keys[k], Keys[i]);
            }
            placed[i] = true;
            if (heldAbove) continue;
            if (!members) {
                order.push_back(i);
                continue;
            }
            for (size_t k = 0; k < Cols.size(); ++k)
                if (!placed[k] && below(Keys[k], Keys[i])) {
                    order.push_back(k);
                    placed[k] = true;
                }
        }
        std::vector<TColumnDesc> cols;
        std::vector<std::string> keys;
        std::vector<bool> seen, mixed, declared;
        Index.clear();
        for (size_t i : order) {
            Index.emplace(Keys[i], cols.size());
            keys.push_back(std::move(Keys[i]));
            cols.push_back(std::move(Cols[i]));
            seen.push_back(Seen[i]);
            mixed.push_back(Mixed[i]);
            declared.push_back(Declared[i]);
        }
        Cols = std::move(cols);
        Keys = std::move(keys);
        Seen = std::move(seen);
        Mixed = std::move(mixed);
        Declared = std::move(declared);
    }

    // The members of one level; the key paths below the first level are Path's first prefixLen
    // bytes ("address" and kLevelMark) and the member's key, built in the one buffer of the row
    // (Dotted gives their names in messages). covered: a column
    // holds the level's document as its JSON text, so members without a column of their own are
    // not lost.
    void MapLevel(bson_iter_t* it, size_t prefixLen, unsigned depth, TRow& row, bool covered) {
        const char* lastKey = nullptr;  // of the member mapped last
        uint32_t lastKeyLen = 0;
        while (bson_iter_next(it)) {
            const char* key = bson_iter_key(it);
            uint32_t keyLen = bson_iter_key_len(it);
            bson_type_t t = bson_iter_type(it);
            std::string_view name(key, keyLen);
            if (prefixLen > 0) {
                Path.resize(prefixLen);
                Path.append(key, keyLen);
                name = Path;
            }
            long col = FindColumn(name);
            const bool dotted = AsDottedFields(t, depth);
            if (col >= 0)
                SetValue(row[static_cast<size_t>(col)], it, t, Cols[static_cast<size_t>(col)].DataType, name);
            else if (!covered && !dotted && t != BSON_TYPE_NULL && t != BSON_TYPE_UNDEFINED)
                NoteUnmapped(Dotted(name));
            if (dotted) {
                bson_iter_t child;
                if (prefixLen == 0) Path.assign(key, keyLen);
                Path += kLevelMark;
                if (bson_iter_recurse(it, &child))
                    MapLevel(&child, Path.size(), depth + 1, row, covered || col >= 0);
                else
                    NoteValueFault(Dotted(std::string_view(Path).substr(0, Path.size() - 1)));
            }
            lastKey = key;
            lastKeyLen = keyLen;
        }
        if (it->err_off != 0) NoteLevelFault(prefixLen, lastKey, lastKeyLen);
    }

    // A value that no column takes: its field first appears after the first block. Only such
    // values come here; the values the columns take cost nothing more.
    void NoteUnmapped(std::string_view name) {
        Key.assign(name.data(), name.size());
        if (auto f = UnmappedIndex.find(Key); f != UnmappedIndex.end()) {
            ++Unmapped.Fields[f->second].Rows;
        } else if (Unmapped.Fields.size() < TUnmappedFields::kMaxNames) {
            UnmappedIndex.emplace(Key, Unmapped.Fields.size());
            Unmapped.Fields.push_back({Key, 1});
        } else {
            RowHasOtherField = true;
        }
    }

    // The first fault of a row is the one it reports.
    void NoteValueFault(std::string_view field) {
        if (Fault.empty()) Fault = "The value of field \"" + std::string(field) + "\" is corrupt BSON";
    }

    // The members of a level end in corrupt BSON: after the member lastKey (null: before the
    // level's first member), below Path's first prefixLen bytes.
    void NoteLevelFault(size_t prefixLen, const char* lastKey, uint32_t lastKeyLen) {
        if (!Fault.empty()) return;
        if (!lastKey) {
            if (prefixLen == 0)
                Fault = "The document is corrupt BSON before its first field";
            else
                NoteValueFault(Dotted(std::string_view(Path).substr(0, prefixLen - 1)));
            return;
        }
        Fault = "The document is corrupt BSON after field \"" + Dotted(Path.substr(0, prefixLen)) +
                std::string(lastKey, lastKeyLen) + "\"";
    }

    void SetValue(TDBValue& v, const bson_iter_t* it, bson_type_t t, TFieldType colType,
                  std::string_view name) {
        switch (t) {
            case BSON_TYPE_UTF8: {
                uint32_t len = 0;
                const char* s = bson_iter_utf8(it, &len);
                v.SetText(s, len);
                break;
            }
            case BSON_TYPE_INT32:
            case BSON_TYPE_INT64: {
                int64_t n = t == BSON_TYPE_INT32 ? bson_iter_int32(it) : bson_iter_int64(it);
                if (IsIntegerType(colType)) v.SetInteger(n);
                // A double holds integers exactly up to 2^53; a larger one keeps its digits as text.
                else if (colType == ftFloat && n >= -(int64_t{1} << 53) && n <= (int64_t{1} << 53))
                    v.SetFloat(static_cast<double>(n));
                else
                    SetNumberText(v, n);
                break;
            }
            case BSON_TYPE_DOUBLE: {
                double d = bson_iter_double(it);
                if (colType == ftFloat)
                    v.SetFloat(d);
                else {
                    Scratch.clear();
                    AppendFloat(Scratch, d);  // the same text as in a double field
                    v.SetText(Scratch);
                }
                break;
            }
            case BSON_TYPE_BOOL: {
                bool b = bson_iter_bool(it);
                if (colType == ftBoolean)
                    v.SetBoolean(b);
                else
                    v.SetText(b ? "True" : "False");
                break;
            }
            case BSON_TYPE_DATE_TIME:
                if (FormatUtcMillis(bson_iter_date_time(it), Scratch))
                    v.SetText(Scratch);
                else
                    SetJsonValue(v, it, name);
                break;
            case BSON_TYPE_OID: {
                char hex[25];
                bson_oid_to_string(bson_iter_oid(it), hex);
                v.SetText(hex, 24);
                break;
            }
            case BSON_TYPE_DECIMAL128: {
                bson_decimal128_t dec;
                char text[BSON_DECIMAL128_STRING];
                if (bson_iter_decimal128(it, &dec)) {
                    bson_decimal128_to_string(&dec, text);
                    v.SetText(text);
                }
                break;
            }
            case BSON_TYPE_BINARY: {
                bson_subtype_t sub;
                uint32_t len = 0;
                const uint8_t* data = nullptr;
                bson_iter_binary(it, &sub, &len, &data);
                SetHexText(v, data, data ? len : 0);
                break;
            }
            case BSON_TYPE_NULL:
            case BSON_TYPE_UNDEFINED: v.Clear(); break;
            case BSON_TYPE_DOCUMENT: {
                uint32_t len = 0;
                const uint8_t* data = nullptr;
                bson_iter_document(it, &len, &data);
                if (!data || !DocumentJson(data, len, v.TextBuffer())) {
                    v.Clear();
                    NoteValueFault(Dotted(name));
                }
                break;
            }
            default: SetJsonValue(v, it, name); break;
        }
    }

    // The value's JSON text, written into the value itself (a large one is held once); a value
    // that has none stays NULL and is the row's fault.
    void SetJsonValue(TDBValue& v, const bson_iter_t* it, std::string_view name) {
        if (ValueJson(it, v.TextBuffer())) return;
        v.Clear();
        NoteValueFault(Dotted(name));
    }

    // A key path as its dotted name.
    static std::string Dotted(std::string_view key) {
        std::string out(key);
        std::replace(out.begin(), out.end(), kLevelMark, '.');
        return out;
    }

    bool ComplexAsString;
    std::string DocumentField;  // a last column holding each whole document, when named
    std::vector<TColumnDesc> Cols;
    std::vector<bool> Seen;                         // a non-null value was found in the first block
    std::vector<bool> Mixed;                        // values of more than one BSON type were found
    std::vector<bool> Declared;                     // named by DeclareFields
    std::vector<std::string> Keys;                  // each column's key path
    std::unordered_map<std::string, size_t> Index;  // by key path
    std::unordered_set<std::string> Names;          // the columns' names
    size_t Hint = 0;  // the column expected next (documents of one collection share their order)
    std::string Key;
    std::string Scratch;
    std::string Path;                                 // the key path of the member being mapped (MapLevel)
    std::string Fault;                                // what of the row being mapped could not be read
    std::unordered_map<int64_t, std::string> Faults;  // by row, only rows with a fault
    int64_t MappedRows = 0;
    TUnmappedFields Unmapped;
    std::unordered_map<std::string, size_t> UnmappedIndex;  // name -> its place in Unmapped.Fields
    bool RowHasOtherField = false;  // the row being mapped holds a field beyond kMaxNames names
};

TDocumentMapper::TDocumentMapper(bool complexAsString, std::string documentField)
    : Impl(std::make_unique<TImpl>(complexAsString, std::move(documentField))) {}

TDocumentMapper::~TDocumentMapper() = default;

void TDocumentMapper::DeclareFields(const std::vector<std::string>& names) { Impl->DeclareFields(names); }

void TDocumentMapper::Discover(const bson_t* doc) { Impl->Discover(doc); }

void TDocumentMapper::Freeze() { Impl->Freeze(); }

const std::vector<TColumnDesc>& TDocumentMapper::Columns() const { return Impl->Columns(); }

void TDocumentMapper::MapRow(const bson_t* doc, TRow& row) { Impl->MapRow(doc, row); }

std::string_view TDocumentMapper::RowFault(int64_t row) const { return Impl->RowFault(row); }

const TUnmappedFields& TDocumentMapper::UnmappedFields() const { return Impl->UnmappedFields(); }

}  // namespace quorlix
