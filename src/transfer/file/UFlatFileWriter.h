#pragma once
// TFlatFileWriter: a file writer that owns a text output file. It creates the folder, keeps a ".bak"
// copy of a file that is already there, writes the byte-order mark of the encoding, converts every
// text from UTF-8 into the output encoding, and collects rows in a pending text that goes to the
// file whenever it passes 16 MiB and at the end (Flush, AfterWork).
//
// Output encodings by code: utf8 (no mark), utf8bom (EF BB BF), ucs2le (FF FE, UTF-16LE), ucs2be
// (FE FF, UTF-16BE), ansi (CP1252), any other code page through iconv. A character the code page
// lacks becomes "?"; a code iconv does not know leaves the UTF-8 bytes as they are.
//
// Write errors: every write and the close are checked. A failed write of the pending text leaves
// in the file the rows that went out whole (a row cut by the failure is taken back where the file
// allows it) and reports how many rows did not reach the file (PendingRowsFlushed, UnwrittenRows).
// From the first failed write on (WriteFailure: the file's name and the system's reason) the file
// takes nothing more: every later row and text is refused with that reason, so that the file never
// has a gap. A file name that names a device (/dev/stdout, /dev/full) is written in place: it is
// neither moved aside nor locked. A FIFO is refused (OpenFile raises EInOutError naming it): opened
// for reading and writing, it would drop whatever nobody read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/file/UFileWriter.h"

namespace quorlix {

class TFileDescriptor;

class TFlatFileWriter : public TFileWriter {
public:
    TFlatFileWriter();
    ~TFlatFileWriter() override;

    // The encoding name is one the writer can write in (UTF-8 with or without its mark, UCS-2, ANSI,
    // or a code page the system's iconv knows); an empty name is UTF-8.
    static bool IsEncodingKnown(const std::string& encodingName);

    // The line (or record text) a descendant is building.
    std::string Line;
    // Output produced by rows and not yet written to the file.
    std::string PendingText;
    int64_t PendingLength = 0;
    // Where the text of each pending row ends in PendingText (one entry per BufferLine).
    std::vector<size_t> PendingRowEnds;
    // The open output file; null while no file is open.
    std::unique_ptr<TFileDescriptor> Stream;
    // The first write of the file that failed: "Cannot write file "<name>": <reason>"; empty while
    // the file takes output.
    std::string WriteFailure;
    // Rows (BufferLine calls) since OpenFile that did not reach the file.
    int64_t UnwrittenRows = 0;

    // The pending text passes to the file when it grows beyond this many bytes.
    static constexpr int64_t kPendingLimit = 16777216;

    void AfterWork() override;
    void CloseOutput() override;
    void Flush() override { FlushBuffer(); }
    bool IsBatchWrite() override { return true; }
    std::string GetOutputFailure() override { return WriteFailure; }
    // The rows of the pending text.
    TUnsettledRows GetUnsettledRows() override { return {static_cast<int64_t>(PendingRowEnds.size()), 0}; }

    // Folder, ".bak" copy, new empty file (an EInOutError naming the file when it cannot be made),
    // byte-order mark.
    void OpenFile();
    void WriteBOM();
    // Converts text and writes it at once; a failed write takes back what it wrote of it.
    void WriteText(const std::string& text);
    // Appends Line to the pending text; writes the pending text when it passes the limit. Refused
    // (EInOutError) once a write of the file failed.
    void BufferLine();
    void FlushBuffer();
    // text in the output encoding.
    std::string EncodeText(const std::string& text) const;
    // The pending text in the output encoding, taken out of the writer.
    std::string TakePendingText();
    // Closes the file without writing the pending text and removes it when the writer created it
    // as a regular file: for a user whose start of the file failed.
    void DiscardFile();

protected:
    // A write of the pending text ended: its first rowsWritten rows reached the file whole, the
    // rowsLost rows after them did not [nothing].
    virtual void PendingRowsFlushed(size_t rowsWritten, size_t rowsLost);

private:
    // Writes bytes as they are; a failed write takes back what it wrote of them.
    void WriteRaw(const std::string& bytes);
    // Writes bytes at the file's position; done: how many went out. A failure sets WriteFailure.
    void WriteBytes(const std::string& bytes, size_t& done);
    // The file's position, -1 when the file is no regular file (nothing can be taken back there).
    int64_t Position() const;
    // Cuts a regular file back to size bytes and goes there; failures leave it as it is.
    void TakeBackTo(int64_t size);
    // Rows of the pending text whose bytes lie wholly in its first `bytes` encoded bytes; end: the
    // encoded length of those rows.
    size_t WholePendingRows(size_t bytes, size_t& end) const;
    bool EncodesAsIs() const;
    void ClearPending();

    bool RegularFile = false;
};

}  // namespace quorlix
