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

// The position just after the last line end of text[from..) that is safe to cut at: after an LF,
// or after a CR that is not the last byte (a CR at the end may be the first half of CR LF). 0 when
// there is none.
size_t CutPosition(const std::string& text, size_t from, bool atEnd) {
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
    Converter = iconvName.empty() ? nullptr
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
    Text.clear();
    LineStarts.clear();
    LineEnds.clear();
    NextIndex = 0;
    Carry.clear();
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

void TBlockTextReader::ReadAndDecode(int64_t count) {
    const size_t n = static_cast<size_t>(count);
    const char* bytes;
    if (InMemory) {
        bytes = MemoryCopy.data() + ReadPos;
    } else {
        // Without a converter the bytes are the text: read them straight into it.
        std::string& target = Converter ? RawBuffer : Text;
        const size_t at = Converter ? 0 : Text.size();
        target.resize(at + n);
        size_t done = 0;
        while (done < n) {
            const ssize_t got = ::pread(Fd, target.data() + at + done, n - done, ReadPos + static_cast<int64_t>(done));
            if (got < 0) {
                if (errno == EINTR) continue;
                RaiseFileError("read", FileNameValue, errno);
            }
            if (got == 0) RaiseFileError("read", FileNameValue, EIO);  // the file shrank while read
            done += static_cast<size_t>(got);
        }
        if (!Converter) {
            ReadPos += count;
            return;
        }
        bytes = RawBuffer.data();
    }
    if (Converter)
        Converter->Convert(std::string_view(bytes, n), Text);
    else
        Text.append(bytes, n);
    ReadPos += count;
}

void TBlockTextReader::LoadBlock() {
    // Lines not handed out yet move to the front of the buffer, in place, before the new block's
    // lines (the buffer's memory is reused from block to block).
    size_t kept = 0;
    size_t length = 0;
    for (size_t i = NextIndex; i < BufferedCount(); ++i, ++kept) {
        const size_t lineLength = LineEnds[i] - LineStarts[i];
        std::memmove(Text.data() + length, Text.data() + LineStarts[i], lineLength);
        LineStarts[kept] = length;
        length += lineLength;
        LineEnds[kept] = length;
    }
    Text.resize(length);
    LineStarts.resize(kept);
    LineEnds.resize(kept);
    NextIndex = 0;

    BlockPosition = ReadPos;
    const size_t textStart = Text.size();
    Text += Carry;
    Carry.clear();
    ReadAndDecode(std::min(BlockSizeValue, FileSizeValue - ReadPos));
    const bool atEnd = !HasUnreadBytes();
    if (atEnd && Converter) Converter->Finish(Text);

    size_t cut;
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const std::string_view fresh = std::string_view(Text).substr(textStart);
    if (BomCheckPending && !atEnd && fresh.size() < kBom.size() && kBom.substr(0, fresh.size()) == fresh) {
        cut = textStart;  // too little decoded yet to tell whether the file starts with a mark
    } else {
        if (BomCheckPending && fresh.substr(0, kBom.size()) == kBom) Text.erase(textStart, kBom.size());
        BomCheckPending = false;
        cut = std::max(CutPosition(Text, textStart, atEnd), textStart);
    }
    Carry.assign(Text, cut, std::string::npos);
    Text.resize(cut);

    // Lines of Text[textStart, cut): CR, LF and CR LF end a line; a final line end adds no line.
    const char* base = Text.data();
    size_t pos = textStart;
    size_t nextLf = std::string::npos;
    while (pos < cut) {
        if (nextLf == std::string::npos || nextLf < pos) {
            const void* lf = std::memchr(base + pos, '\n', cut - pos);
            nextLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : cut;
        }
        const void* cr = std::memchr(base + pos, '\r', nextLf - pos);
        size_t end, next;
        if (cr) {
            end = static_cast<size_t>(static_cast<const char*>(cr) - base);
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
        OnProgress(IntToStr(std::llround(static_cast<double>(ReadPos) * 100.0 / static_cast<double>(FileSizeValue))));
}

void TBlockTextReader::ReadLine() {
    if (EncodingNameValue.empty()) SetEncodingName("Auto Detect");
    while (HasUnreadBytes() && (BufferedCount() == 0 || NextIndex + 1 >= BufferedCount())) LoadBlock();
    if (NextIndex < BufferedCount()) {
        CurrentLine.assign(Text, LineStarts[NextIndex], LineEnds[NextIndex] - LineStarts[NextIndex]);
        CurrentLineIndex = static_cast<int64_t>(NextIndex);
        ++NextIndex;
    } else {
        CurrentLine.clear();
        CurrentLineIndex = -1;
    }
    ++LinesRead;
}

}  // namespace quorlix
