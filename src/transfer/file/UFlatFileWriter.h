#pragma once
// TFlatFileWriter: a file writer that owns a text output file. It creates the folder, keeps a ".bak"
// copy of a file that is already there, writes the byte-order mark of the encoding, converts every
// text from UTF-8 into the output encoding, and collects rows in a pending text that goes to the
// file whenever it passes 16 MiB and at the end (Flush, AfterWork).
//
// Output encodings by code: utf8 (no mark), utf8bom (EF BB BF), ucs2le (FF FE, UTF-16LE), ucs2be
// (FE FF, UTF-16BE), ansi (CP1252), any other code page through iconv. A character the code page
// lacks becomes "?"; a code iconv does not know leaves the UTF-8 bytes as they are.
#include <cstdint>
#include <memory>
#include <string>

#include "transfer/file/UFileWriter.h"

namespace quorlix {

class TFileDescriptor;

class TFlatFileWriter : public TFileWriter {
public:
    TFlatFileWriter();
    ~TFlatFileWriter() override;

    // The line (or record text) a descendant is building.
    std::string Line;
    // Output produced by rows and not yet written to the file.
    std::string PendingText;
    int64_t PendingLength = 0;
    // The open output file; null while no file is open.
    std::unique_ptr<TFileDescriptor> Stream;

    // The pending text passes to the file when it grows beyond this many bytes.
    static constexpr int64_t kPendingLimit = 16777216;

    void AfterWork() override;
    void CloseOutput() override;
    void Flush() override { FlushBuffer(); }
    bool IsBatchWrite() override { return true; }

    // Folder, ".bak" copy, new empty file (an EInOutError naming the file when it cannot be made),
    // byte-order mark.
    void OpenFile();
    void WriteBOM();
    // Converts text and writes it at once.
    void WriteText(const std::string& text);
    // Appends Line to the pending text; writes the pending text when it passes the limit.
    void BufferLine();
    void FlushBuffer();
    // text in the output encoding.
    std::string EncodeText(const std::string& text) const;

private:
    void WriteBytes(const std::string& bytes);
};

}  // namespace quorlix
