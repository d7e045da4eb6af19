/*
 * Streams text between encodings with iconv. A TTextConverter holds one handle. Convert passes
 * chunks through Run and keeps an incomplete trailing sequence in Pending for the next chunk.
 * Finish converts what remains with final set and flushes the shift state. Invalid input either
 * raises EConvertError with its byte offset or is skipped and replaced, as TInvalidBytes selects.
 * ConvertEncoding and the helpers built on it use one converter per call, while IsValidUtf8 checks
 * UTF-8 by hand without iconv.
 */
#include "platform/rtl/UCodecs.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

// iconv_open takes the target first; this helper takes the source first.
iconv_t OpenIconv(const std::string& from, const std::string& to) {
    return iconv_open(to.c_str(), from.c_str());
}

// Gets the code unit width from the encoding name, ignoring case; e.g. "utf-16le" gives 2. Run
// skips this many bytes past an invalid unit.
size_t UnitSizeOf(std::string_view code) {
    std::string c = UpperCase(code);
    if (StartsStr("UTF-16", c) || StartsStr("UTF16", c) || StartsStr("UCS-2", c) || StartsStr("UCS2", c))
        return 2;
    if (StartsStr("UTF-32", c) || StartsStr("UTF32", c) || StartsStr("UCS-4", c) || StartsStr("UCS4", c))
        return 4;
    return 1;
}

bool IsUtf8Name(std::string_view code) { return SameText(code, "UTF-8") || SameText(code, "UTF8"); }

// text converted with a fresh handle, or empty when that fails.
std::string TryConvertSmall(const std::string& text, const std::string& from, const std::string& to) {
    // The 32-byte buffer holds the short strings this is used for. The second iconv call writes
    // any closing shift sequence, and leftover input or any failure gives an empty result.
    iconv_t cd = OpenIconv(from, to);
    if (cd == kNoHandle) return std::string();
    char buf[32];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) return std::string();
    return std::string(buf, static_cast<size_t>(outPtr - buf));
}

}  // namespace

TTextConverter::TTextConverter(std::string_view fromCode, std::string_view toCode, TInvalidBytes invalid)
    : From(fromCode),
      To(toCode),
      Invalid(invalid),
      UnitSize(UnitSizeOf(fromCode)),
      SourceIsUtf8(IsUtf8Name(fromCode)) {
    iconv_t cd = OpenIconv(From, To);
    if (cd == kNoHandle) {
        // EINVAL means a name is not supported. IsEncodingKnown opens From toward UTF-8 to tell
        // which one; if From opens, To is the name reported.
        if (errno == EINVAL) {
            const std::string& unknown = IsEncodingKnown(From) ? To : From;
            throw EConvertError("Unknown text encoding \"" + unknown + "\"");
        }
        throw EConvertError("Cannot convert text from " + From + " to " + To + ": " + std::strerror(errno));
    }
    Handle = cd;
    // The replacement is the given UTF-8 bytes in To, or "?" when To cannot express them. If both
    // fail it stays empty, and bad bytes are simply dropped.
    if (Invalid == TInvalidBytes::Replace) {
        Replacement = TryConvertSmall("\xEF\xBF\xBD", "UTF-8", To);
        if (Replacement.empty()) Replacement = TryConvertSmall("?", "UTF-8", To);
    }
}

TTextConverter::~TTextConverter() { iconv_close(static_cast<iconv_t>(Handle)); }

void TTextConverter::Reset() {
    // Null arguments put the handle back into its initial shift state.
    iconv(static_cast<iconv_t>(Handle), nullptr, nullptr, nullptr, nullptr);
    Pending.clear();
    Offset = 0;
}

void TTextConverter::AppendReplacement(std::string& out) const { out += Replacement; }

size_t TTextConverter::Run(const char* data, size_t len, std::string& out, bool final) {
    iconv_t cd = static_cast<iconv_t>(Handle);
    char buf[16384];
    char* in = const_cast<char*>(data);
    size_t inLeft = len;
    while (inLeft > 0) {
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int err = errno;
        out.append(buf, static_cast<size_t>(outPtr - buf));
        if (r != static_cast<size_t>(-1)) break;
        // E2BIG only means the buffer filled; its content was already appended, so conversion goes
        // on.
        if (err == E2BIG) continue;
        if (err == EINVAL && !final) break;  // incomplete sequence at the end: wait for more bytes
        if (err == EILSEQ || err == EINVAL) {
            // Counts bytes consumed by earlier calls since the last Finish plus those consumed in
            // this call.
            uint64_t at = Offset + static_cast<uint64_t>(in - data);
            if (Invalid == TInvalidBytes::Raise)
                throw EConvertError("Cannot convert text from " + From + " to " + To +
                                    ": invalid or unconvertible bytes at offset " + std::to_string(at));
            // Skip one code unit (for UTF-8 the whole damaged character) and put the replacement in.
            size_t skip = std::min(UnitSize, inLeft);
            // With E2 82 left at the end of final UTF-8 input, skip starts at 1, and the
            // continuation byte 82 raises it to 2, so the pair yields one replacement.
            if (SourceIsUtf8)
                while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
            in += skip;
            inLeft -= skip;
            AppendReplacement(out);
            continue;
        }
        throw EConvertError("Cannot convert text from " + From + " to " + To + ": " + std::strerror(err));
    }
    // Returns how many bytes were consumed; the caller keeps the rest.
    size_t used = len - inLeft;
    Offset += used;
    return used;
}

void TTextConverter::Convert(std::string_view chunk, std::string& out) {
    if (!Pending.empty()) {
        // Complete the cut sequence with the first bytes of this chunk (no sequence is longer than
        // a few bytes), then go on with the chunk itself without copying it.
        const size_t take = std::min<size_t>(chunk.size(), 16);
        // If Pending holds E2 82 and the chunk starts with AC, head is those two bytes plus up to
        // 16 chunk bytes. Once used exceeds 2, the chunk is advanced by used minus 2 and converted
        // from there.
        std::string head = Pending + std::string(chunk.substr(0, take));
        size_t used = Run(head.data(), head.size(), out, false);
        if (used < Pending.size()) {
            // The chunk was too short to complete it: keep everything for the next one.
            std::string rest = head.substr(used) + std::string(chunk.substr(take));
            used = Run(rest.data(), rest.size(), out, false);
            Pending = rest.substr(used);
            return;
        }
        chunk.remove_prefix(used - Pending.size());
        Pending.clear();
    }
    // Whatever Run leaves, an incomplete sequence at the end, becomes Pending.
    size_t used = Run(chunk.data(), chunk.size(), out, false);
    Pending.assign(chunk.substr(used));
}

void TTextConverter::Finish(std::string& out) {
    if (!Pending.empty()) {
        std::string rest;
        rest.swap(Pending);
        // With final set, a still incomplete sequence is raised or replaced instead of kept.
        Run(rest.data(), rest.size(), out, true);
    }
    iconv_t cd = static_cast<iconv_t>(Handle);
    char buf[64];
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    // Writes the closing shift sequence if the target needs one.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buf, static_cast<size_t>(outPtr - buf));
    // Offset restarts, so the converter can take a new text.
    Offset = 0;
}

std::string ConvertEncoding(std::string_view bytes, std::string_view fromCode, std::string_view toCode,
                            TInvalidBytes invalid) {
    TTextConverter conv(fromCode, toCode, invalid);
    std::string out;
    // Reserves the input size as a guess at the output size.
    out.reserve(bytes.size());
    conv.Convert(bytes, out);
    conv.Finish(out);
    return out;
}

bool IsEncodingKnown(std::string_view code) {
    // A name counts as known when iconv can convert from it to UTF-8.
    iconv_t cd = OpenIconv(std::string(code), "UTF-8");
    if (cd == kNoHandle) return false;
    iconv_close(cd);
    return true;
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        // For example, E0 80 80 fails because its second byte 80 is below A0.
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;  // overlong
            else if (c == 0xED)
                hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;  // overlong
            else if (c == 0xF4)
                hi = 0x8F;  // above U+10FFFF
        } else {
            // C0, C1, F5 to FF and stray continuation bytes are never valid lead bytes.
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + len > n) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

std::string Utf8ToUtf16LE(std::string_view text) { return ConvertEncoding(text, "UTF-8", "UTF-16LE"); }
std::string Utf8ToUtf16BE(std::string_view text) { return ConvertEncoding(text, "UTF-8", "UTF-16BE"); }
std::string Utf16LEToUtf8(std::string_view bytes) { return ConvertEncoding(bytes, "UTF-16LE", "UTF-8"); }
std::string Utf16BEToUtf8(std::string_view bytes) { return ConvertEncoding(bytes, "UTF-16BE", "UTF-8"); }

std::string AnsiToUtf8(std::string_view bytes) {
    // Replace means malformed input never raises here.
    return ConvertEncoding(bytes, kAnsiEncoding, "UTF-8", TInvalidBytes::Replace);
}

std::string Utf8ToAnsi(std::string_view text) {
    return ConvertEncoding(text, "UTF-8", kAnsiEncoding, TInvalidBytes::Replace);
}

}  // namespace quorlix
