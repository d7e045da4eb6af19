#include "transfer/file/UFlatFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
    const int err = errno;
    Stream.reset();
    if (rc != 0) RaiseFileError("write", FileName, err);
}

void TFlatFileWriter::OpenFile() {
    ForceFileFolder();
    if (FileExists(FileName)) {
        // The previous output is kept as name.bak; when that fails the old file is simply replaced.
        const std::string backup = FileName + ".bak";
        if (FileExists(backup)) DeleteFile(backup);
        RenameFile(FileName, backup);
    }
    Stream.reset();
    const int fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) RaiseFileError("create", FileName, errno);
    Stream = std::make_unique<TFileDescriptor>(fd);
    // Other writers are shut out while this one writes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        Stream.reset();
        RaiseFileError("lock", FileName, err);
    }
    WriteBOM();
    PendingLength = 0;
    PendingText.clear();
}

void TFlatFileWriter::WriteBOM() {
    const std::string code = EncodingCode();
    if (code == "utf8bom")
        WriteBytes("\xEF\xBB\xBF");
    else if (code == "ucs2le")
        WriteBytes("\xFF\xFE");
    else if (code == "ucs2be")
        WriteBytes("\xFE\xFF");
}

std::string TFlatFileWriter::EncodeText(const std::string& text) const {
    const std::string code = EncodingCode();
    if (code == "utf8" || code == "utf8bom" || code.empty()) return text;
    if (code == "ucs2le") return ConvertEncoding(text, "UTF-8", "UTF-16LE", TInvalidBytes::Replace);
    if (code == "ucs2be") return ConvertEncoding(text, "UTF-8", "UTF-16BE", TInvalidBytes::Replace);
    const std::string iconvName = code == "ansi" ? std::string(kAnsiEncoding) : IconvNameOfCode(code);
    if (iconvName.empty() || !IsEncodingKnown(iconvName)) return text;
    return ConvertEncoding(text, "UTF-8", iconvName, TInvalidBytes::Replace);
}

void TFlatFileWriter::WriteText(const std::string& text) { WriteBytes(EncodeText(text)); }

void TFlatFileWriter::WriteBytes(const std::string& bytes) {
    if (!Stream) throw EInOutError("Cannot write file \"" + FileName + "\": the file is not open");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(Stream->Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseFileError("write", FileName, errno);
        }
        done += static_cast<size_t>(n);
    }
}

void TFlatFileWriter::BufferLine() {
    PendingText += Line;
    PendingLength += static_cast<int64_t>(Line.size());
    if (PendingLength > kPendingLimit) FlushBuffer();
}

void TFlatFileWriter::FlushBuffer() {
    if (PendingLength <= 0) return;
    WriteText(PendingText);
    PendingLength = 0;
    PendingText.clear();
}

}  // namespace quorlix
