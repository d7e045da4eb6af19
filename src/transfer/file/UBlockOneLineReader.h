#pragma once
// TBlockOneLineReader: a file that may be one enormous line, read in blocks of BlockSize bytes, each
// decoded into UTF-8 and handed out as the next "line" (Text). The one-line JSON layouts cut records
// out of these texts.
//
// Decoding is a stream: a character cut by a block's end (a UTF-8 sequence, a UTF-16 unit, a
// multibyte code-page character) is held back and completed with the next block, so every Text is
// valid text and the texts joined give the whole file. A byte-order mark is removed only at the very
// start of the file. Files smaller than InMemoryLimit are read into memory once.
#include <cstdint>
#include <memory>
#include <string>

namespace quorlix {

class TTextConverter;

class TBlockOneLineReader {
public:
    static constexpr int64_t kBlockSize = 4194304;        // 4 MiB
    static constexpr int64_t kInMemoryLimit = 104857600;  // 100 MiB

    explicit TBlockOneLineReader(int64_t blockSize = kBlockSize, int64_t inMemoryLimit = kInMemoryLimit);
    ~TBlockOneLineReader();
    TBlockOneLineReader(const TBlockOneLineReader&) = delete;
    TBlockOneLineReader& operator=(const TBlockOneLineReader&) = delete;

    // Opens the file read-only; raises EInOutError naming it when it cannot be read.
    void SetFileName(const std::string& name);
    // Empty or "Auto Detect" detects the encoding of the file; the same name again changes nothing.
    // Logs "BlockOneLineReader EncodingName " and the name at debug level.
    void SetEncodingName(const std::string& name);
    void SetStartPosition(int64_t position);
    // Back to the start position.
    void Reset();
    bool HasMore() const { return Position < Size; }
    // The next block, decoded, into Text (empty when none is left).
    void ReadLine();

    std::string FileName;
    std::string Text;
    int64_t Size = 0;
    int64_t BlockSize;
    int64_t InMemoryLimit;
    int64_t StartPosition = 0;
    std::string EncodingName;
    std::string EncodingCode;

private:
    void CloseFile();
    void ReadBytes(int64_t count);
    void DecodeBlock(bool atEnd);

    int Fd = -1;
    std::string MemoryCopy;
    bool InMemory = false;
    int64_t Position = 0;
    std::string Raw;                            // the bytes of the block being decoded
    std::string Pending;                        // UTF-8 bytes of a character cut by the last block's end
    std::unique_ptr<TTextConverter> Converter;  // null: the bytes are UTF-8 (or kept as they are)
    bool AtFileStart = true;
};

}  // namespace quorlix
