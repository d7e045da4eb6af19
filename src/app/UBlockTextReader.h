#pragma once
// TBlockTextReader: a text file of any size delivered line by line as UTF-8, in any encoding of the
// encoding table, without loading it whole.
//
// Use: SetFileName, SetEncodingName, SetStartPosition (in that order), then HasNextLine / ReadLine
// until HasNextLine answers false; Reset starts over from the start position.
//
// The file is read in blocks of BlockSize bytes and decoded as a stream, so a character or a UTF-16
// code unit cut by a block's end is completed by the next block. Each block's text is split into
// lines at CR, LF and CR LF (a final line end adds no empty line); the text after the block's last
// line end waits for the next block, so a line that crosses a block end, or is longer than a block,
// comes out whole and once. A byte-order mark at the very start of the file is dropped.
//
// While unread bytes remain, the last buffered line is held back until the next block is loaded,
// so after ReadLine either the file is read to its end or at least one more line is buffered
// (callers use BufferedLinesEqual to see how many lines are left at the end of the file).
//
// Files smaller than MemoryLimit are copied into memory once; FreeOwnedObject then closes the file
// and reading goes on from the copy. Memory otherwise stays bounded by about two blocks (plus twice
// the longest line). A line longer than a block is completed in place, block after block, so
// reading takes time in proportion to the file however long its lines are. Not thread-safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/UTextFileUtil.h"

namespace quorlix {

class TTextConverter;

class TBlockTextReader {
public:
    // Block size and memory limit by the available physical memory: above 2 GiB 128 MiB and
    // 512 MiB; above 1 GiB 64 MiB and 256 MiB; otherwise 16 MiB and 128 MiB.
    TBlockTextReader();
    TBlockTextReader(int64_t blockSize, int64_t memoryLimit);
    ~TBlockTextReader();
    TBlockTextReader(const TBlockTextReader&) = delete;
    TBlockTextReader& operator=(const TBlockTextReader&) = delete;

    // Opens the file for reading (a file opened before is closed); raises EInOutError when it
    // cannot be opened or read. The buffer is discarded and reading starts at byte 0.
    void SetFileName(const std::string& name);
    // An empty name or "Auto Detect" (any letter case) detects the encoding of the file, every
    // time; the same explicit name again changes nothing. Logs "BlockTextReader EncodingName " and
    // the name at debug level on the global logger when it changes or is detected.
    void SetEncodingName(const std::string& name);
    // Reading begins at byte pos (on a line start, and for UTF-16 on a code unit); the buffer is
    // discarded.
    void SetStartPosition(int64_t pos);
    // Back to the start position with an empty buffer; LinesRead is 0 again.
    void Reset();

    bool HasUnreadBytes() const { return ReadPos < FileSizeValue; }
    bool HasNextLine() const { return NextIndex < BufferedCount() || HasUnreadBytes(); }
    // delta 0: no buffered line is left; delta -k (k > 0): exactly k buffered lines are left.
    bool BufferedLinesEqual(int64_t delta) const;
    // The next line into CurrentLine (empty, with CurrentLineIndex -1, when none is left).
    void ReadLine();
    // ReadLine without the copy: the next line as a view into the buffer, valid until the next
    // ReadLine, ReadLineView or any call that discards the buffer; CurrentLine is left as it is.
    // False (and an empty view) when no line is left.
    bool ReadLineView(std::string_view& line);
    // Closes the file; a file copied into memory goes on being read from the copy.
    void FreeOwnedObject();

    const std::string& FileName() const { return FileNameValue; }
    const std::string& EncodingName() const { return EncodingNameValue; }
    const std::string& EncodingCode() const { return EncodingCodeValue; }
    int64_t FileSize() const { return FileSizeValue; }
    int64_t BlockSize() const { return BlockSizeValue; }
    int64_t MemoryLimit() const { return MemoryLimitValue; }
    int64_t StartPosition() const { return StartPositionValue; }
    bool ReadsFromMemory() const { return InMemory; }

    // The line handed out by the last ReadLine.
    std::string CurrentLine;
    // ReadLine calls since the file was set or the reader reset.
    int64_t LinesRead = 0;
    // Index in the buffer of the current line; -1 when none.
    int64_t CurrentLineIndex = -1;
    // Byte offset where the block loaded last starts.
    int64_t BlockPosition = 0;
    // Called after each block with the percentage read as a decimal text.
    std::function<void(const std::string&)> OnProgress;

private:
    size_t BufferedCount() const { return LineStarts.size(); }
    void ClearBuffer();
    void LoadBlock();
    bool NextLineSpan(std::string_view& line);
    // Appends the decoded bytes [ReadPos, ReadPos + count) to the text.
    void ReadAndDecode(int64_t count);
    void ReserveText(size_t length);
    void AppendText(std::string_view text);
    // Decodes bytes onto the end of the text (finish: the converter's last bytes).
    void ConvertInto(std::string_view bytes, bool finish);
    void CloseFile();

    std::string FileNameValue;
    int Fd = -1;
    std::string MemoryCopy;
    bool InMemory = false;
    int64_t FileSizeValue = 0;
    int64_t BlockSizeValue;
    int64_t MemoryLimitValue;
    int64_t StartPositionValue = 0;
    int64_t ReadPos = 0;  // next byte to read

    std::string EncodingNameValue;
    std::string EncodingCodeValue;
    TTextCodec Codec = TTextCodec::Utf8;
    std::unique_ptr<TTextConverter> Converter;  // null: the bytes are UTF-8 already (or unknown)

    // The decoded text of the buffered lines and the cut line after them is in Text[0,
    // TextLength) (the bytes after it are spare room), and where each line starts and ends in it.
    std::string Text;
    size_t TextLength = 0;
    std::vector<size_t> LineStarts, LineEnds;
    size_t NextIndex = 0;
    // The end of the buffered lines: Text[CutEnd, TextLength) is the decoded text after the last
    // line end of the blocks read so far (a cut line), completed by the next blocks in place.
    size_t CutEnd = 0;
    std::string RawBuffer;
    // The text read from byte 0 on has not been checked for a byte-order mark yet.
    bool BomCheckPending = true;
};

}  // namespace quorlix
