/*
 * Owns the output file descriptor and the buffer of pending rows. OpenFile must come first: it
 * resets the failure state and buffer, moves a regular file aside, creates and locks the new file
 * and writes the mark. BufferLine then gathers rows, FlushBuffer encodes and writes them in one
 * go, and AfterWork flushes and closes. WriteBytes does every write; its first failure is kept in
 * WriteFailure and refuses all later output. Position and TakeBackTo let WriteRaw and FlushBuffer
 * trim a partial write, but only in a regular file.
 */
#include "transfer/file/UFlatFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/UTextFileUtil.h"
#include "platform/rtl/UCodecs.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TFlatFileWriter::TFlatFileWriter() = default;
TFlatFileWriter::~TFlatFileWriter() = default;

void TFlatFileWriter::AfterWork() {
    FlushBuffer();
    CloseOutput();
}

void TFlatFileWriter::CloseOutput() {
    if (!Stream) return;
    const int rc = Stream->Close();
    // errno is saved before the stream is dropped. The stream is released even when close fails,
    // so the file is never closed twice.
    const int err = errno;
    Stream.reset();
    if (rc != 0) RaiseFileError("write", FileName, err);
}

void TFlatFileWriter::OpenFile() {
    ForceFileFolder();
    // Each open starts with no failure, no lost rows and an empty buffer, so one writer can open
    // another file.
    WriteFailure.clear();
    UnwrittenRows = 0;
    ClearPending();
    struct stat st {};
    // Only a regular file is kept as name.bak: a device or a pipe is written as it stands (renaming
    // /dev/stdout or /dev/full would take it from everyone else).
    if (::stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // The previous output is kept as name.bak; when that fails the old file is simply replaced.
        const std::string backup = FileName + ".bak";
        if (FileExists(backup)) DeleteFile(backup);
        RenameFile(FileName, backup);
    }
    Stream.reset();
    // If the rename did not happen, O_TRUNC empties the old file here.
    const int fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) RaiseFileError("create", FileName, errno);
    Stream = std::make_unique<TFileDescriptor>(fd);
    const bool examined = ::fstat(fd, &st) == 0;
    // Opened for reading too, a FIFO takes every write, and whatever no reader took is gone when it
    // closes: the output would be lost while the rows count as written.
    if (examined && S_ISFIFO(st.st_mode)) {
        Stream.reset();
        throw EInOutError("Cannot write file \"" + FileName +
                          "\": it is a FIFO (named pipe), which would lose what nobody reads from it; name a "
                          "regular file");
    }
    // RegularFile decides whether Position, TakeBackTo and DiscardFile act on the file.
    RegularFile = examined && S_ISREG(st.st_mode);
    // Other writers are shut out while this one writes.
    if (RegularFile && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        Stream.reset();
        RaiseFileError("lock", FileName, err);
    }
    WriteBOM();
}

void TFlatFileWriter::DiscardFile() {
    // Pending rows are dropped unwritten. A device or other non-regular output is only closed,
    // never deleted.
    const bool remove = Stream && RegularFile;
    Stream.reset();
    ClearPending();
    if (remove) DeleteFile(FileName);
}

void TFlatFileWriter::WriteBOM() {
    const std::string code = EncodingCode();
    // The mark goes through WriteRaw, not EncodeText, so its bytes are never converted.
    if (code == "utf8bom")
        WriteRaw("\xEF\xBB\xBF");
    else if (code == "ucs2le")
        WriteRaw("\xFF\xFE");
    else if (code == "ucs2be")
        WriteRaw("\xFE\xFF");
}

bool TFlatFileWriter::IsEncodingKnown(const std::string& encodingName) {
    const std::string code = EncodingCodeOf(encodingName);
    // These codes need no iconv lookup; an empty code stands for UTF-8.
    if (code.empty() || code == "utf8" || code == "utf8bom" || code == "ucs2le" || code == "ucs2be" ||
        code == "ansi")
        return true;
    const std::string iconvName = IconvNameOfCode(code);
    return !iconvName.empty() && quorlix::IsEncodingKnown(iconvName);
}

bool TFlatFileWriter::EncodesAsIs() const {
    const std::string code = EncodingCode();
    if (code == "utf8" || code == "utf8bom" || code.empty()) return true;
    if (code == "ucs2le" || code == "ucs2be") return false;
    const std::string iconvName = code == "ansi" ? std::string(kAnsiEncoding) : IconvNameOfCode(code);
    // A code page iconv does not know leaves the text as UTF-8 bytes.
    return iconvName.empty() || !IsEncodingKnown(iconvName);
}

std::string TFlatFileWriter::EncodeText(const std::string& text) const {
    if (EncodesAsIs()) return text;
    const std::string code = EncodingCode();
    // Bytes that cannot be converted are replaced instead of failing the write.
    if (code == "ucs2le") return ConvertEncoding(text, "UTF-8", "UTF-16LE", TInvalidBytes::Replace);
    if (code == "ucs2be") return ConvertEncoding(text, "UTF-8", "UTF-16BE", TInvalidBytes::Replace);
    const std::string iconvName = code == "ansi" ? std::string(kAnsiEncoding) : IconvNameOfCode(code);
    return ConvertEncoding(text, "UTF-8", iconvName, TInvalidBytes::Replace);
}

void TFlatFileWriter::WriteText(const std::string& text) { WriteRaw(EncodeText(text)); }

void TFlatFileWriter::WriteRaw(const std::string& bytes) {
    // If the start is 100 and 30 of 50 bytes went out, the file is cut back to 100. For a
    // non-regular file the start is -1 and nothing is taken back.
    const int64_t start = Position();
    size_t done = 0;
    try {
        WriteBytes(bytes, done);
    } catch (const EInOutError&) {
        if (done > 0) TakeBackTo(start);
        throw;
    }
}

void TFlatFileWriter::WriteBytes(const std::string& bytes, size_t& done) {
    done = 0;
    // Once any write failed, every later write raises the same reason.
    if (!WriteFailure.empty()) throw EInOutError(WriteFailure);
    if (!Stream) throw EInOutError("Cannot write file \"" + FileName + "\": the file is not open");
    while (done < bytes.size()) {
        const ssize_t n = ::write(Stream->Get(), bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            // An interrupted call is retried. A write of 0 bytes is reported as EIO.
            if (n < 0 && errno == EINTR) continue;
            // A write that takes nothing without an error would never end.
            WriteFailure = "Cannot write file \"" + FileName + "\": " + std::strerror(n < 0 ? errno : EIO);
            throw EInOutError(WriteFailure);
        }
        done += static_cast<size_t>(n);
    }
}

int64_t TFlatFileWriter::Position() const {
    if (!Stream || !RegularFile) return -1;
    // A failed lseek gives -1, which TakeBackTo then ignores.
    return static_cast<int64_t>(::lseek(Stream->Get(), 0, SEEK_CUR));
}

void TFlatFileWriter::TakeBackTo(int64_t size) {
    if (size < 0 || !Stream || !RegularFile) return;
    // Freeing space works on a full disk; when it fails, the cut row stays at the end of the file.
    if (::ftruncate(Stream->Get(), static_cast<off_t>(size)) == 0)
        ::lseek(Stream->Get(), static_cast<off_t>(size), SEEK_SET);
}

void TFlatFileWriter::BufferLine() {
    if (!WriteFailure.empty()) {
        ++UnwrittenRows;
        throw EInOutError(WriteFailure);
    }
    // Rows are kept as UTF-8 and encoded only at flush, so the 16 MiB limit counts unencoded
    // bytes.
    PendingText += Line;
    PendingLength += static_cast<int64_t>(Line.size());
    // For rows "a\n" and "bc\n" the ends are 2 and 5.
    PendingRowEnds.push_back(PendingText.size());
    if (PendingLength > kPendingLimit) FlushBuffer();
}

// Rows are taken in order while their encoded lengths still fit in bytes. With ends 2 and 5
// written as is and bytes 4, the first row fits (end 2), the second would reach 5, so the result
// is 1 row with end 2.
size_t TFlatFileWriter::WholePendingRows(size_t bytes, size_t& end) const {
    const bool asIs = EncodesAsIs();
    size_t rows = 0, from = 0;
    end = 0;
    for (const size_t rowEnd : PendingRowEnds) {
        const size_t length =
            asIs ? rowEnd - from : EncodeText(PendingText.substr(from, rowEnd - from)).size();
        if (end + length > bytes) break;
        end += length;
        from = rowEnd;
        ++rows;
    }
    return rows;
}

void TFlatFileWriter::FlushBuffer() {
    // With nothing pending there is no write and no PendingRowsFlushed call.
    if (PendingLength <= 0 && PendingRowEnds.empty()) return;
    const int64_t start = Position();
    size_t done = 0;
    try {
        WriteBytes(EncodeText(PendingText), done);
    } catch (const EInOutError&) {
        size_t end = 0;
        const size_t whole = WholePendingRows(done, end);
        // In the example above, with start 100 the file is cut to 102, removing the part of the
        // second row that went out.
        if (done > end && start >= 0) TakeBackTo(start + static_cast<int64_t>(end));
        const size_t rows = PendingRowEnds.size();
        // Rows not written whole are counted as lost and cleared, so they are never retried.
        UnwrittenRows += static_cast<int64_t>(rows - whole);
        ClearPending();
        // The descendant hears of the split before the error is raised again.
        PendingRowsFlushed(whole, rows - whole);
        throw;
    }
    const size_t rows = PendingRowEnds.size();
    ClearPending();
    PendingRowsFlushed(rows, 0);
}

std::string TFlatFileWriter::TakePendingText() {
    // The caller writes these bytes itself, so PendingRowsFlushed is not called for them.
    std::string bytes = EncodeText(PendingText);
    ClearPending();
    return bytes;
}

void TFlatFileWriter::ClearPending() {
    PendingText.clear();
    PendingLength = 0;
    PendingRowEnds.clear();
}

// The base ignores the counts; descendants override it to track rows.
void TFlatFileWriter::PendingRowsFlushed(size_t rowsWritten, size_t rowsLost) {
    (void)rowsWritten;
    (void)rowsLost;
}

}  // namespace quorlix
