/*
 * Reads a file block by block and decodes each block into UTF-8 in Text, either from an in-memory
 * copy (files under InMemoryLimit) or by positioned reads on the open descriptor. SetFileName
 * opens and sizes the file and rewinds to position 0, and SetEncodingName picks a converter, or
 * none when the bytes are passed through. ReadLine then reads up to BlockSize bytes from Position
 * and decodes them, with Pending or the converter carrying a character cut at the block's end into
 * the next call. Reset and SetStartPosition return Position to StartPosition and drop that carried
 * state.
 */
#include "transfer/file/UBlockOneLineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/ULog.h"
#include "app/UTextFileUtil.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// Bytes at the end of text that begin a UTF-8 sequence the text does not complete.
size_t IncompleteUtf8Tail(const std::string& text) {
    // Looks back at most three bytes for the last lead byte. For example, a text ending E2 82
    // finds E2 at back 2, and since its length 3 is more than 2, two bytes are held. A finished
    // sequence, an ASCII byte, or three continuation bytes in a row give 0.
    const size_t n = text.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char ch = static_cast<unsigned char>(text[n - back]);
        if ((ch & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t length = 1;
        if ((ch & 0xE0) == 0xC0)
            length = 2;
        else if ((ch & 0xF0) == 0xE0)
            length = 3;
        else if ((ch & 0xF8) == 0xF0)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

}  // namespace

// Block sizes below 16 bytes are raised to 16.
TBlockOneLineReader::TBlockOneLineReader(int64_t blockSize, int64_t inMemoryLimit)
    : BlockSize(std::max<int64_t>(blockSize, 16)), InMemoryLimit(inMemoryLimit) {}

TBlockOneLineReader::~TBlockOneLineReader() { CloseFile(); }

void TBlockOneLineReader::CloseFile() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
}

void TBlockOneLineReader::SetFileName(const std::string& name) {
    // State from an earlier file, its memory copy included, is dropped before the new one is
    // opened.
    CloseFile();
    MemoryCopy.clear();
    InMemory = false;
    FileName = name;
    Fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) RaiseFileError("open", name, errno);
    struct stat st {};
    if (::fstat(Fd, &st) != 0) RaiseFileError("open", name, errno);
    Size = static_cast<int64_t>(st.st_size);
    if (Size < InMemoryLimit) {
        MemoryCopy = ReadFileBytes(name);
        // Size is taken again from the bytes actually read, so positions stay within MemoryCopy
        // even if the file changed after fstat. The descriptor is closed because every later read
        // comes from memory.
        Size = static_cast<int64_t>(MemoryCopy.size());
        InMemory = true;
        CloseFile();
    }
    SetStartPosition(0);
}

void TBlockOneLineReader::SetEncodingName(const std::string& name) {
    if (IsAutoDetectEncoding(name)) {
        EncodingName = DetectFileEncoding(FileName);
    } else {
        // The early return needs a code already set, so the first call always builds the
        // converter.
        if (name == EncodingName && !EncodingCode.empty()) return;
        EncodingName = name;
    }
    TLog::Global().Debug("BlockOneLineReader EncodingName " + EncodingName);
    EncodingCode = NormalizeEncodingName(EncodingName);
    const std::string iconvName = IconvNameOfCode(EncodingCode);
    // A code with no iconv name leaves Converter null, and DecodeBlock then treats the bytes as
    // UTF-8.
    Converter = iconvName.empty()
                    ? nullptr
                    : std::make_unique<TTextConverter>(iconvName, "UTF-8", TInvalidBytes::Replace);
    // Changing the encoding rewinds, since text decoded so far used the old one.
    Reset();
}

void TBlockOneLineReader::SetStartPosition(int64_t position) {
    // A position past the end clamps to Size, so HasMore is false at once.
    StartPosition = std::clamp<int64_t>(position, 0, Size);
    Reset();
}

void TBlockOneLineReader::Reset() {
    Position = StartPosition;
    AtFileStart = Position == 0;
    Pending.clear();
    Text.clear();
    // Bytes the converter held back belong to the old position and are discarded.
    if (Converter) Converter->Reset();
}

void TBlockOneLineReader::ReadBytes(int64_t count) {
    const size_t n = static_cast<size_t>(count);
    if (InMemory) {
        Raw.assign(MemoryCopy, static_cast<size_t>(Position), n);
    } else {
        Raw.resize(n);
        size_t done = 0;
        while (done < n) {
            const ssize_t got =
                ::pread(Fd, Raw.data() + done, n - done, Position + static_cast<int64_t>(done));
            if (got < 0) {
                if (errno == EINTR) continue;
                RaiseFileError("read", FileName, errno);
            }
            // A zero return before n bytes means the file is shorter than fstat reported, and EIO
            // reports it as a read error.
            if (got == 0) RaiseFileError("read", FileName, EIO);  // the file shrank while read
            done += static_cast<size_t>(got);
        }
    }
    Position += count;
}

void TBlockOneLineReader::DecodeBlock(bool atEnd) {
    Text.clear();
    // With a converter, the bytes of a cut character stay inside it, and Finish on the last block
    // flushes them. Without one, the previous Pending is put in front and a new incomplete UTF-8
    // tail is held back, except on the last block.
    if (Converter) {
        Converter->Convert(Raw, Text);
        if (atEnd) Converter->Finish(Text);
    } else {
        Text.swap(Pending);
        Text += Raw;
        Pending.clear();
        if (!atEnd) {
            const size_t tail = IncompleteUtf8Tail(Text);
            if (tail) {
                Pending.assign(Text, Text.size() - tail, tail);
                Text.resize(Text.size() - tail);
            }
        }
    }
    if (AtFileStart) {
        // Only the file's first character may be a byte-order mark (a UTF-16 mark decodes to the
        // same three bytes).
        if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Text.erase(0, 3);
        AtFileStart = false;
    }
}

void TBlockOneLineReader::ReadLine() {
    // The first read without a chosen encoding detects it from the file.
    if (EncodingCode.empty()) SetEncodingName("Auto Detect");
    if (!HasMore()) {
        Text.clear();
        if (!Pending.empty()) Text.swap(Pending);
        return;
    }
    ReadBytes(std::min(BlockSize, Size - Position));
    // atEnd is true only for the block that reaches Size.
    DecodeBlock(!HasMore());
}

}  // namespace quorlix
