#pragma once
// Text encodings over the C library's iconv. Encodings are named as iconv knows them ("UTF-8",
// "UTF-16LE", "UTF-16BE", "CP1252", "ISO-8859-15", "KOI8-R", ...; letter case does not matter).
// The system "ansi" code page of this program is CP1252 (kAnsiEncoding).
//
// Bytes that are invalid in the source encoding, or characters the target cannot hold, are handled
// by TInvalidBytes: Raise throws EConvertError naming both encodings and the byte offset; Replace
// puts U+FFFD (or "?" where the target has no such character) in place of each bad sequence and goes
// on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlix {

inline constexpr const char* kAnsiEncoding = "CP1252";

enum class TInvalidBytes { Raise, Replace };

// One conversion, fed in chunks of any size: a multibyte sequence cut by a chunk's end is kept and
// completed by the next chunk, so a block reader can convert a file block by block.
class TTextConverter {
public:
    // Raises EConvertError when iconv knows either name not.
    TTextConverter(std::string_view fromCode, std::string_view toCode,
                   TInvalidBytes invalid = TInvalidBytes::Raise);
    ~TTextConverter();
    TTextConverter(const TTextConverter&) = delete;
    TTextConverter& operator=(const TTextConverter&) = delete;

    // Appends the converted chunk to out.
    void Convert(std::string_view chunk, std::string& out);
    // Ends the input: writes what a stateful encoding still holds; a sequence left incomplete is
    // invalid. The converter is then ready for new input.
    void Finish(std::string& out);
    // Drops pending bytes and state (for a reader that seeks).
    void Reset();
    // Bytes of an incomplete sequence waiting for the next chunk.
    size_t PendingBytes() const { return Pending.size(); }

    const std::string& FromCode() const { return From; }
    const std::string& ToCode() const { return To; }

private:
    // Converts data[0..len) and returns how many bytes were used; stops before an incomplete
    // sequence at the end unless final.
    size_t Run(const char* data, size_t len, std::string& out, bool final);
    void AppendReplacement(std::string& out) const;

    void* Handle;  // iconv_t
    std::string From, To;
    TInvalidBytes Invalid;
    std::string Replacement;  // the replacement character in the target encoding
    size_t UnitSize;          // bytes of one code unit of the source (2 for UTF-16, ...)
    bool SourceIsUtf8;
    std::string Pending;
    uint64_t Offset = 0;  // bytes of input used so far, for error messages
};

// The whole text converted at once.
std::string ConvertEncoding(std::string_view bytes, std::string_view fromCode, std::string_view toCode,
                            TInvalidBytes invalid = TInvalidBytes::Raise);
// True when iconv can convert from code to UTF-8.
bool IsEncodingKnown(std::string_view code);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Without byte-order marks. Invalid input raises EConvertError.
std::string Utf8ToUtf16LE(std::string_view text);
std::string Utf8ToUtf16BE(std::string_view text);
std::string Utf16LEToUtf8(std::string_view bytes);
std::string Utf16BEToUtf8(std::string_view bytes);
// CP1252 both ways. Bytes CP1252 leaves undefined become U+FFFD; characters it cannot hold become "?".
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view text);

}  // namespace quorlix
