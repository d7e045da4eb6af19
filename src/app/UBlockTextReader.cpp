#include "app/UBlockTextReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/ULog.h"
#include "app/USystemUtils.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

struct TSizes {
    int64_t Block, Memory;
};

TSizes SizesForMemory(uint64_t available) {
    if (available > 2147483648ull) return {134217728, 536870912};
    if (available > 1073741824ull) return {67108864, 268435456};
    return {16777216, 134217728};
}

// Bytes searched for CRs at a time when a block is cut into lines.
constexpr size_t kCrWindow = 32768;

// The position just after the last line end of text[from..) that is safe to cut at: after an LF,
// or after a CR that is not the last byte (a CR at the end may be the first half of CR LF). 0 when
// there is none.
size_t CutPosition(std::string_view text, size_t from, bool atEnd) {
    if (atEnd) return text.size();
    const size_t n = text.size();
    if (n <= from) return 0;
    const char* base = text.data();
    const void* lf = ::memrchr(base + from, '\n', n - from);
    const size_t afterLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : from;
    // A CR after the last LF (and before the last byte) ends a line too.
    if (n - 1 > afterLf) {
        const void* cr = ::memrchr(base + afterLf, '\r', n - 1 - afterLf);
        if (cr) return static_cast<size_t>(static_cast<const char*>(cr) - base) + 1;
    }
    return lf ? afterLf : 0;
}

}  // namespace

TBlockTextReader::TBlockTextReader()
    : TBlockTextReader(SizesForMemory(GetAvailablePhysicalMemory()).Block,
                       SizesForMemory(GetAvailablePhysicalMemory()).Memory) {}

TBlockTextReader::TBlockTextReader(int64_t blockSize, int64_t memoryLimit)
    : BlockSizeValue(std::max<int64_t>(blockSize, 1)), MemoryLimitValue(memoryLimit) {}

TBlockTextReader::~TBlockTextReader() { CloseFile(); }

void TBlockTextReader::CloseFile() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
}

void TBlockTextReader::SetFileName(const std::string& name) {
    CloseFile();
    MemoryCopy.clear();
    MemoryCopy.shrink_to_fit();
    InMemory = false;
    FileNameValue = name;
    Fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) RaiseFileError("open", name, errno);
    struct stat st {};
    if (::fstat(Fd, &st) != 0) RaiseFileError("open", name, errno);
    FileSizeValue = static_cast<int64_t>(st.st_size);
    if (FileSizeValue < MemoryLimitValue) {
        // Small files are read once; reading then needs no file handle.
        MemoryCopy = ReadFileBytes(name);
        FileSizeValue = static_cast<int64_t>(MemoryCopy.size());
        InMemory = true;
    }
    StartPositionValue = 0;
    ReadPos = 0;
    BlockPosition = 0;
    LinesRead = 0;
    ClearBuffer();
}

void TBlockTextReader::SetEncodingName(const std::string& name) {
    if (IsAutoDetectEncoding(name)) {
        EncodingNameValue = DetectFileEncoding(FileNameValue);
    } else {
        if (name == EncodingNameValue) return;
        EncodingNameValue = name;
    }
    TLog::Global().Debug("BlockTextReader EncodingName " + EncodingNameValue);
    EncodingCodeValue = NormalizeEncodingName(EncodingNameValue);
    Codec = GetTextEncoding(EncodingNameValue);
    const std::string iconvName = IconvNameOfCode(EncodingCodeValue);
    Converter = iconvName.empty()
                    ? nullptr
                    : std::make_unique<TTextConverter>(iconvName, "UTF-8", TInvalidBytes::Replace);
}

void TBlockTextReader::SetStartPosition(int64_t pos) {
    StartPositionValue = std::clamp<int64_t>(pos, 0, FileSizeValue);
    ReadPos = StartPositionValue;
    BlockPosition = StartPositionValue;
    ClearBuffer();
}

void TBlockTextReader::Reset() {
    ReadPos = StartPositionValue;
    LinesRead = 0;
    ClearBuffer();
}

void TBlockTextReader::ClearBuffer() {
    TextLength = 0;
    LineStarts.clear();
    LineEnds.clear();
    NextIndex = 0;
    CutEnd = 0;
    CurrentLineIndex = -1;
    BomCheckPending = ReadPos == 0;  // a mark counts only at the very start of the file
    if (Converter) Converter->Reset();
}

bool TBlockTextReader::BufferedLinesEqual(int64_t delta) const {
    if (delta == 0) return NextIndex == BufferedCount();
    return NextIndex < BufferedCount() &&
           static_cast<int64_t>(NextIndex) - static_cast<int64_t>(BufferedCount()) == delta;
}

void TBlockTextReader::FreeOwnedObject() { CloseFile(); }

void TBlockTextReader::ReserveText(size_t length) {
    // The buffer's bytes past TextLength are never read, so it only grows (zero-filled once) and
    // is never cleared from block to block.
    if (Text.size() < length) Text.resize(std::max(length, Text.size() + Text.size() / 2));
}

void TBlockTextReader::AppendText(std::string_view text) {
    ReserveText(TextLength + text.size());
    if (!text.empty()) std::memcpy(Text.data() + TextLength, text.data(), text.size());
    TextLength += text.size();
}

void TBlockTextReader::ConvertInto(std::string_view bytes, bool finish) {
    // The converter appends to a string: the buffer is cut to the text before (which fills
    // nothing) and grows by what it appends.
    Text.resize(TextLength);
    if (finish)
        Converter->Finish(Text);
    else
        Converter->Convert(bytes, Text);
    TextLength = Text.size();
}

void TBlockTextReader::ReadAndDecode(int64_t count) {
    const size_t n = static_cast<size_t>(count);
    const char* bytes;
    if (InMemory) {
        bytes = MemoryCopy.data() + ReadPos;
    } else {
        // Without a converter the bytes are the text: read them straight into it.
        char* target;
        if (Converter) {
            if (RawBuffer.size() < n) RawBuffer.resize(n);
            target = RawBuffer.data();
        } else {
            ReserveText(TextLength + n);
            target = Text.data() + TextLength;
        }
        size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(Fd, target + done, n - done, ReadPos + static_cast<int64_t>(done));
            if (got < 0) {
                if (errno == EINTR) continue;
                RaiseFileError("read", FileNameValue, errno);
            }
            if (got == 0) RaiseFileError("read", FileNameValue, EIO);  // the file shrank while read
            done += static_cast<size_t>(got);
        }
        if (!Converter) {
            TextLength += n;
            ReadPos += count;
            return;
        }
        bytes = RawBuffer.data();
    }
    if (Converter)
        ConvertInto(std::string_view(bytes, n), false);
    else
        AppendText(std::string_view(bytes, n));
    ReadPos += count;
}

void TBlockTextReader::LoadBlock() {
    // The lines not handed out yet and the cut line after them (Text[keep, TextLength)) stay; the
    // handed-out text before them is dropped by moving what stays to the front, but only once it
    // is at least as long as what stays, so that a line longer than many blocks is not moved with
    // every block (each byte is then moved a bounded number of times, and reading stays linear).
    const size_t keep = NextIndex < BufferedCount() ? LineStarts[NextIndex] : CutEnd;
    LineStarts.erase(LineStarts.begin(), LineStarts.begin() + static_cast<std::ptrdiff_t>(NextIndex));
    LineEnds.erase(LineEnds.begin(), LineEnds.begin() + static_cast<std::ptrdiff_t>(NextIndex));
    NextIndex = 0;
    if (keep > 0 && keep >= TextLength - keep) {
        std::memmove(Text.data(), Text.data() + keep, TextLength - keep);
        for (size_t& start : LineStarts) start -= keep;
        for (size_t& end : LineEnds) end -= keep;
        CutEnd -= keep;
        TextLength -= keep;
    }

    BlockPosition = ReadPos;
    const size_t textStart = CutEnd;  // the cut line so far, then the new block's text
    const size_t freshStart = TextLength;
    ReadAndDecode(std::min(BlockSizeValue, FileSizeValue - ReadPos));
    const bool atEnd = !HasUnreadBytes();
    if (atEnd && Converter) ConvertInto(std::string_view(), true);

    size_t cut;
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const std::string_view fresh(Text.data() + textStart, TextLength - textStart);
    if (BomCheckPending && !atEnd && fresh.size() < kBom.size() && kBom.substr(0, fresh.size()) == fresh) {
        cut = textStart;  // too little decoded yet to tell whether the file starts with a mark
    } else {
        // The cut line holds no line end, but perhaps a CR as its last byte (the first half of a
        // CR LF, or a line end once more text follows): the search starts there, not at the
        // line's start (after a mark removed, the text moved: it starts at the line's start).
        size_t from = freshStart > textStart ? freshStart - 1 : textStart;
        if (BomCheckPending && fresh.substr(0, kBom.size()) == kBom) {
            std::memmove(Text.data() + textStart, Text.data() + textStart + kBom.size(),
                         TextLength - textStart - kBom.size());
            TextLength -= kBom.size();
            from = textStart;
        }
        BomCheckPending = false;
        cut = std::max(CutPosition(std::string_view(Text.data(), TextLength), from, atEnd), textStart);
    }
    CutEnd = cut;

    // Lines of Text[textStart, cut): CR, LF and CR LF end a line; a final line end adds no line.
    // CRs are looked for a window at a time just ahead of the lines being cut (a file without
    // any, the usual LF file, is then searched once for each, while the text is in the cache).
    const char* base = Text.data();
    size_t pos = textStart;
    size_t nextLf = std::string::npos;
    size_t nextCr = std::string::npos;  // a CR at or after pos, or npos: none in [pos, crKnown)
    size_t crKnown = textStart;
    const auto firstCr = [&](size_t limit) -> size_t {  // the first CR in [pos, limit), or npos
        if (nextCr != std::string::npos) {
            if (nextCr >= pos) return nextCr < limit ? nextCr : std::string::npos;
            crKnown = std::max(crKnown, nextCr + 1);
            nextCr = std::string::npos;
        }
        crKnown = std::max(crKnown, pos);
        while (crKnown < limit) {
            const size_t stop = std::min(cut, std::max(limit, crKnown + kCrWindow));
            const void* cr = std::memchr(base + crKnown, '\r', stop - crKnown);
            if (cr) {
                nextCr = static_cast<size_t>(static_cast<const char*>(cr) - base);
                return nextCr < limit ? nextCr : std::string::npos;
            }
            crKnown = stop;
        }
        return std::string::npos;
    };
    while (pos < cut) {
        if (nextLf == std::string::npos || nextLf < pos) {
            const void* lf = std::memchr(base + pos, '\n', cut - pos);
            nextLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : cut;
        }
        const size_t cr = firstCr(nextLf);
        size_t end, next;
        if (cr != std::string::npos) {
            end = cr;
            next = end + 1;
            if (next == nextLf) ++next;  // CR LF
        } else {
            end = nextLf;
            next = nextLf + 1;
        }
        LineStarts.push_back(pos);
        LineEnds.push_back(end);
        pos = next;
    }

    if (OnProgress && FileSizeValue > 0)
        OnProgress(IntToStr(
            std::llround(static_cast<double>(ReadPos) * 100.0 / static_cast<double>(FileSizeValue))));
}

bool TBlockTextReader::NextLineSpan(std::string_view& line) {
    if (EncodingNameValue.empty()) SetEncodingName("Auto Detect");
    while (HasUnreadBytes() && (BufferedCount() == 0 || NextIndex + 1 >= BufferedCount())) LoadBlock();
    ++LinesRead;
    if (NextIndex >= BufferedCount()) {
        CurrentLineIndex = -1;
        line = std::string_view();
        return false;
    }
    line = std::string_view(Text.data() + LineStarts[NextIndex], LineEnds[NextIndex] - LineStarts[NextIndex]);
    CurrentLineIndex = static_cast<int64_t>(NextIndex);
    ++NextIndex;
    return true;
}

bool TBlockTextReader::ReadLineView(std::string_view& line) { return NextLineSpan(line); }

void TBlockTextReader::ReadLine() {
    std::string_view line;
    NextLineSpan(line);
    CurrentLine.assign(line);
}

}  // namespace quorlix
