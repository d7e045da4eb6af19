// Relaxed Extended JSON of BSON, written from libbson's iterator. Every form below is the one
// libbson's own writer (bson_as_relaxed_extended_json) gives, but for doubles (the shortest text
// that reads back to the same double), for nesting (written whole, at any depth) and for strings
// and keys that are not valid UTF-8 (their bytes as they are, where libbson writes no text at all);
// tests/platform/dac/providers/mongodb/UBsonJsonTest.cpp compares the two on a table of cases and
// on random documents.
#include "platform/dac/providers/mongodb/UBsonJson.h"

#include <bson/bson.h>

#include "platform/rtl/UJsonDocument.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

namespace quorlix {

namespace {

// The text of s in quotes as bson_utf8_escape_for_json escapes it: \" \\ \b \f \n \r \t, other
// control bytes (NUL too) as \u00xx, everything else as it is, also a byte of a sequence that is
// not valid UTF-8 (old data written by drivers that did not check): the text keeps the string's
// bytes, as a string field's own value does, and the target decides whether it takes them.
void AppendQuoted(std::string& out, const char* s, size_t n) {
    AppendJsonString(out, std::string_view(s, n));
}

void AppendQuoted(std::string& out, const char* s) { AppendQuoted(out, s, std::strlen(s)); }

template <typename T>
void AppendNumber(std::string& out, T v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

// The shortest text that reads back to the same double (libbson's "%.20g" carries noise: 70.57 as
// 70.569999999999993179), with ".0" after a text of only digits and '-' as libbson writes it, so
// that a whole number stays a double (3.0, -0.0; 1e+16 has its exponent); NaN and the infinities
// wrapped as $numberDouble.
void AppendDouble(std::string& out, double d) {
    if (d != d) {
        out += "{ \"$numberDouble\" : \"NaN\" }";
        return;
    }
    if (d * 0 != 0) {
        out += d > 0 ? "{ \"$numberDouble\" : \"Infinity\" }" : "{ \"$numberDouble\" : \"-Infinity\" }";
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    const size_t n = static_cast<size_t>(r.ptr - buf);
    out.append(buf, n);
    if (std::strspn(buf, "0123456789-") >= n) out += ".0";
}

void AppendTwoDigits(std::string& out, unsigned v) {
    const char d[2] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
    out.append(d, 2);
}

void AppendThreeDigits(std::string& out, unsigned v) {
    out += static_cast<char>('0' + v / 100 % 10);
    AppendTwoDigits(out, v % 100);
}

void AppendDate(std::string& out, int64_t ms) {
    if (ms < 0) {
        out += "{ \"$date\" : { \"$numberLong\" : \"";
        AppendNumber(out, ms);
        out += "\" } }";
        return;
    }
    const TUtcMillisParts p = SplitUtcMillis(ms);
    out += "{ \"$date\" : \"";
    AppendUtcDateTime(out, p, 'T');
    if (p.Millisecond != 0) {
        out += '.';
        AppendThreeDigits(out, p.Millisecond);
    }
    out += "Z\" }";
}

void AppendBase64(std::string& out, const uint8_t* data, uint32_t len) {
    static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint32_t i = 0;
    for (; i + 3 <= len; i += 3) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        const char q[4] = {kB64[v >> 18], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63], kB64[v & 63]};
        out.append(q, 4);
    }
    if (len - i == 1) {
        const uint32_t v = uint32_t{data[i]} << 16;
        const char q[4] = {kB64[v >> 18], kB64[(v >> 12) & 63], '=', '='};
        out.append(q, 4);
    } else if (len - i == 2) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        const char q[4] = {kB64[v >> 18], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63], '='};
        out.append(q, 4);
    }
}

void AppendOid(std::string& out, const bson_oid_t* oid) {
    char hex[25];
    bson_oid_to_string(oid, hex);
    out += "{ \"$oid\" : \"";
    out.append(hex, 24);
    out += "\" }";
}

// A document or array being written: its members come from Iter, then Close is written. The levels
// live on the heap, so that nesting as deep as a document can hold is written without recursion.
struct TLevel {
    bson_iter_t Iter;
    bool Keys;          // a document's members have keys, an array's do not
    bool First;         // no member written yet
    const char* Close;  // " }", " ]", or " } }" for a code's scope
};
using TLevels = std::vector<TLevel>;

// The levels of the current call, kept from call to call for their memory. The writer calls
// nothing that could write JSON on the same thread meanwhile.
TLevels& LevelBuffer() {
    thread_local TLevels levels;
    levels.clear();
    return levels;
}

// A document or array inside another: its opening is written and a level pushed for its members.
// libbson writes an empty one with two spaces ("{  }", "[  ]").
bool OpenNested(std::string& out, const bson_iter_t* it, bool isArray, TLevels& levels) {
    bson_iter_t child;
    if (!bson_iter_recurse(it, &child)) return false;
    out += isArray ? "[ " : "{ ";
    levels.push_back(TLevel{child, !isArray, true, isArray ? " ]" : " }"});
    return true;
}

// A document at the outer level (the whole document, a code's scope): "{ }" when empty. A scope's
// level also closes the code's wrapper.
bool OpenTopDocument(std::string& out, const uint8_t* data, size_t length, bool scope, TLevels& levels) {
    bson_iter_t it;
    if (!bson_iter_init_from_data(&it, data, length)) return false;
    if (length == 5) {
        out += scope ? "{ } }" : "{ }";
        return true;
    }
    out += "{ ";
    levels.push_back(TLevel{it, true, true, scope ? " } }" : " }"});
    return true;
}

// The regex options libbson writes: those of "ilmsux" that occur, in that order.
void AppendRegexOptions(std::string& out, const char* options) {
    for (const char* o = "ilmsux"; *o; ++o)
        if (std::strchr(options, *o)) out += *o;
}

// head, the quoted text and " }": a code's or a symbol's wrapper. False for a missing text.
bool AppendWrappedText(std::string& out, const char* head, const char* text, uint32_t len) {
    if (!text) return false;
    out += head;
    AppendQuoted(out, text, len);
    out += " }";
    return true;
}

// The value `it` stands on. A document or array is only opened (see OpenNested): the members of
// the levels are written by WriteLevels. `it` may lie in `levels`, so it is read before a push.
bool AppendValue(std::string& out, const bson_iter_t* it, TLevels& levels) {
    switch (bson_iter_type(it)) {
        case BSON_TYPE_DOUBLE: AppendDouble(out, bson_iter_double(it)); return true;
        case BSON_TYPE_UTF8: {
            uint32_t len = 0;
            const char* s = bson_iter_utf8(it, &len);
            AppendQuoted(out, s, len);
            return true;
        }
        case BSON_TYPE_DOCUMENT: return OpenNested(out, it, false, levels);
        case BSON_TYPE_ARRAY: return OpenNested(out, it, true, levels);
        case BSON_TYPE_BINARY: {
            bson_subtype_t sub;
            uint32_t len = 0;
            const uint8_t* data = nullptr;
            bson_iter_binary(it, &sub, &len, &data);
            if (!data && len != 0) return false;
            out += "{ \"$binary\" : { \"base64\" : \"";
            AppendBase64(out, data, len);
            out += "\", \"subType\" : \"";
            static const char kHex[] = "0123456789abcdef";
            const unsigned s = static_cast<unsigned>(sub) & 0xFF;
            out += kHex[s >> 4];
            out += kHex[s & 15];
            out += "\" } }";
            return true;
        }
        case BSON_TYPE_UNDEFINED: out += "{ \"$undefined\" : true }"; return true;
        case BSON_TYPE_OID: AppendOid(out, bson_iter_oid(it)); return true;
        case BSON_TYPE_BOOL: out += bson_iter_bool(it) ? "true" : "false"; return true;
        case BSON_TYPE_DATE_TIME: AppendDate(out, bson_iter_date_time(it)); return true;
        case BSON_TYPE_NULL: out += "null"; return true;
        case BSON_TYPE_REGEX: {
            const char* options = nullptr;
            const char* pattern = bson_iter_regex(it, &options);
            if (!pattern || !options) return false;
            out += "{ \"$regularExpression\" : { \"pattern\" : ";
            AppendQuoted(out, pattern);
            out += ", \"options\" : \"";
            AppendRegexOptions(out, options);
            out += "\" } }";
            return true;
        }
        case BSON_TYPE_DBPOINTER: {
            uint32_t len = 0;
            const char* collection = nullptr;
            const bson_oid_t* oid = nullptr;
            bson_iter_dbpointer(it, &len, &collection, &oid);
            if (!collection || !oid) return false;
            out += "{ \"$dbPointer\" : { \"$ref\" : ";
            AppendQuoted(out, collection);
            out += ", \"$id\" : ";
            AppendOid(out, oid);
            out += " } }";
            return true;
        }
        case BSON_TYPE_CODE: {
            uint32_t len = 0;
            const char* code = bson_iter_code(it, &len);
            return AppendWrappedText(out, "{ \"$code\" : ", code, len);
        }
        case BSON_TYPE_SYMBOL: {
            uint32_t len = 0;
            const char* symbol = bson_iter_symbol(it, &len);
            return AppendWrappedText(out, "{ \"$symbol\" : ", symbol, len);
        }
        case BSON_TYPE_CODEWSCOPE: {
            uint32_t len = 0, scopeLen = 0;
            const uint8_t* scope = nullptr;
            const char* code = bson_iter_codewscope(it, &len, &scopeLen, &scope);
            if (!code || !scope) return false;
            out += "{ \"$code\" : ";
            AppendQuoted(out, code, len);
            out += ", \"$scope\" : ";
            return OpenTopDocument(out, scope, scopeLen, true, levels);
        }
        case BSON_TYPE_INT32: AppendNumber(out, bson_iter_int32(it)); return true;
        case BSON_TYPE_TIMESTAMP: {
            uint32_t t = 0, i = 0;
            bson_iter_timestamp(it, &t, &i);
            out += "{ \"$timestamp\" : { \"t\" : ";
            AppendNumber(out, t);
            out += ", \"i\" : ";
            AppendNumber(out, i);
            out += " } }";
            return true;
        }
        case BSON_TYPE_INT64: AppendNumber(out, bson_iter_int64(it)); return true;
        case BSON_TYPE_DECIMAL128: {
            bson_decimal128_t dec;
            if (!bson_iter_decimal128(it, &dec)) return false;
            char text[BSON_DECIMAL128_STRING];
            bson_decimal128_to_string(&dec, text);
            out += "{ \"$numberDecimal\" : \"";
            out += text;
            out += "\" }";
            return true;
        }
        case BSON_TYPE_MAXKEY: out += "{ \"$maxKey\" : 1 }"; return true;
        case BSON_TYPE_MINKEY: out += "{ \"$minKey\" : 1 }"; return true;
        default: return false;
    }
}

// The members of every open level, innermost first, each after ", " but the first; keys only for
// a document. False on corrupt BSON.
bool WriteLevels(std::string& out, TLevels& levels) {
    while (!levels.empty()) {
        TLevel& level = levels.back();
        if (!bson_iter_next(&level.Iter)) {
            if (level.Iter.err_off != 0) return false;
            out += level.Close;
            levels.pop_back();
            continue;
        }
        if (!level.First) out += ", ";
        level.First = false;
        if (level.Keys) {
            AppendQuoted(out, bson_iter_key(&level.Iter), bson_iter_key_len(&level.Iter));
            out += " : ";
        }
        if (!AppendValue(out, &level.Iter, levels)) return false;  // `level` is not used after a push
    }
    return true;
}

// Runs an append; on false, `out` is cut back to what it was.
template <typename F>
bool AppendOrRestore(std::string& out, F&& append) {
    const size_t start = out.size();
    if (append()) return true;
    out.resize(start);
    return false;
}

}  // namespace

bool AppendBsonDocumentJson(std::string& out, const uint8_t* data, size_t length) {
    TLevels& levels = LevelBuffer();
    return AppendOrRestore(
        out, [&] { return OpenTopDocument(out, data, length, false, levels) && WriteLevels(out, levels); });
}

bool AppendLibbsonDocumentJson(std::string& out, const uint8_t* data, size_t length) {
    bson_t doc;
    if (!data || !bson_init_static(&doc, data, length)) return false;
    size_t textLength = 0;
    const std::unique_ptr<char, void (*)(void*)> text(bson_as_relaxed_extended_json(&doc, &textLength),
                                                      bson_free);
    if (!text) return false;
    out.append(text.get(), textLength);
    return true;
}

bool AppendBsonElementJson(std::string& out, const uint8_t* data, size_t length, uint32_t offset,
                           uint32_t keyLength) {
    bson_iter_t it;
    if (!bson_iter_init_from_data_at_offset(&it, data, length, offset, keyLength)) return false;
    TLevels& levels = LevelBuffer();
    return AppendOrRestore(out, [&] { return AppendValue(out, &it, levels) && WriteLevels(out, levels); });
}

TUtcMillisParts SplitUtcMillis(int64_t ms) {
    constexpr int64_t kDay = 86400000;
    int64_t days = ms / kDay;
    int64_t rest = ms % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    // Civil date of a day count since 1970-01-01.
    int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    TUtcMillisParts p;
    p.Day = doy - (153 * mp + 2) / 5 + 1;
    p.Month = mp < 10 ? mp + 3 : mp - 9;
    p.Year = static_cast<int64_t>(yoe) + era * 400 + (p.Month <= 2 ? 1 : 0);
    const auto secs = static_cast<unsigned>(rest / 1000);
    p.Hour = secs / 3600;
    p.Minute = secs / 60 % 60;
    p.Second = secs % 60;
    p.Millisecond = static_cast<unsigned>(rest % 1000);
    return p;
}

void AppendUtcDateTime(std::string& out, const TUtcMillisParts& p, char separator) {
    if (p.Year > 9999) {
        AppendNumber(out, p.Year);
    } else {
        const auto y = static_cast<unsigned>(p.Year);
        AppendTwoDigits(out, y / 100);
        AppendTwoDigits(out, y % 100);
    }
    out += '-';
    AppendTwoDigits(out, p.Month);
    out += '-';
    AppendTwoDigits(out, p.Day);
    out += separator;
    AppendTwoDigits(out, p.Hour);
    out += ':';
    AppendTwoDigits(out, p.Minute);
    out += ':';
    AppendTwoDigits(out, p.Second);
}

}  // namespace quorlix
