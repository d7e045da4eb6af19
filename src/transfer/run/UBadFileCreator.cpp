#include "transfer/run/UBadFileCreator.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDataReader.h"
#include "transfer/file/UTxtWriter.h"

namespace quorlix {

namespace {

constexpr const char* kBadFileEncoding = "UTF-8 + BOM";

// The configuration folder + the file-name part of a proposed name.
std::string InConfigFolder(const std::string& proposed) {
    return GetAppConfigPath("Quorlix") + ExtractFileName(proposed);
}

// Another run (or another item of this one) holds the file open for writing: it keeps a lock on it.
bool HeldByAWriter(const std::string& fileName) {
    // O_NONBLOCK: a FIFO of that name would hold the run in open.
    TFileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return false;
    if (::flock(fd.Get(), LOCK_SH | LOCK_NB) == 0) return false;  // released with fd
    return errno == EWOULDBLOCK;
}

// Runs of the program choose and take their bad-row files one at a time: a lock on the folder
// while one looks for a free name and creates (and locks) its file. Without the folder lock the
// run goes on as before.
class TFolderLock {
public:
    explicit TFolderLock(const std::string& folder)
        : Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (Fd.Get() >= 0 && ::flock(Fd.Get(), LOCK_EX) != 0)
            TLog::Global().Debug("Bad file: cannot lock the folder " + folder);
    }

private:
    TFileDescriptor Fd;  // closing it releases the lock
};

}  // namespace

TBadFileCreator::TBadFileCreator() : Writer(NewWriter()) {}

TBadFileCreator::~TBadFileCreator() = default;

std::unique_ptr<TTxtWriter> TBadFileCreator::NewWriter() const {
    auto writer = std::make_unique<TTxtWriter>();
    writer->SetEncoding(kBadFileEncoding);
    return writer;
}

void TBadFileCreator::ConfigureWriter(TTxtWriter& writer, bool header) const {
    TStringList names;
    for (const std::string& name : ColumnNames) names.Add(name);
    writer.SetDelimiter(",");
    writer.SetQuoteChar('"');
    writer.SetHeader(header);
    writer.SetFieldNames(names);
    writer.SetSourceFieldNames(names);
}

void TBadFileCreator::StartCreate(TDataReader* reader) {
    Reader = reader;
    Appending = false;
    CreatedInRun = false;
    Sent = 0;
    Lost = 0;
    Reason.clear();
    Writer->UnwrittenRows = 0;
    FileName = InConfigFolder(reader->GetBadFileName());
    // Rows written into a FIFO nobody reads are lost, into a folder never made: the item is refused
    // before it writes anything. A device (/dev/full, /dev/null) is the user's choice and written.
    const TFileKind kind = GetFileKind(FileName);
    if (kind == TFileKind::fkFifo || kind == TFileKind::fkSocket || kind == TFileKind::fkFolder)
        throw Exception("The bad-row file " + FileName + " is " + FileKindText(kind) +
                        ", not a regular file, so the rows that fail could not be kept in it: remove it (or "
                        "give it another name) and run again.");
    if (KeptFiles.count(FileName)) FileName = FreeFileName(FileName);
    ColumnCount = reader->GetFieldCount();
    ColumnNames.clear();
    for (int i = 0; i < ColumnCount; ++i) ColumnNames.push_back(reader->GetFieldName(i));
    ConfigureWriter(*Writer, reader->HasFieldNames());
}

std::string TBadFileCreator::FreeFileName(const std::string& proposed) const {
    std::string name = proposed;
    const std::string ext = ExtractFileExt(proposed);
    const std::string stem = ChangeFileExt(proposed, "");
    for (int n = 2; (KeptFiles.count(name) || HeldByAWriter(name)) && n < 10000; ++n)
        name = stem + "_" + std::to_string(n) + ext;
    return name;
}

void TBadFileCreator::OpenOnDemand() {
    if (Opened || Appending) return;
    HasRows = false;
    try {
        FileName = InConfigFolder(FileName);
        const std::string folder = ForceAppConfigPath();
        TFolderLock lock(folder);
        // A file another run is writing is never replaced: this run takes the next free number.
        const std::string name = FreeFileName(FileName);
        if (name != FileName)
            TLog::Global().Debug("Bad file " + FileName + " is being written by another run; using " + name);
        FileName = name;
        Writer->SetFileName(FileName);
        Writer->BeforeWork();  // keeps the file locked while it is open
        Opened = true;
        CreatedInRun = true;
    } catch (const std::exception& e) {
        // The transfer goes on without the file; the next failed row tries again, and finds no
        // half-made file of this try to move over the ".bak" of the file before it.
        Writer->DiscardFile();
        NoteFailure("Create bad file error: ", e);
    }
}

void TBadFileCreator::NoteFailure(const char* what, const std::exception& e) {
    TLog::Global().Debug(what + std::string(e.what()));
    if (Reason.empty()) Reason = e.what();
}

void TBadFileCreator::TakeWriterLosses() {
    Lost += Writer->UnwrittenRows;
    Writer->UnwrittenRows = 0;
}

int64_t TBadFileCreator::LostRows() const { return Lost + Writer->UnwrittenRows; }

void TBadFileCreator::WriteRow() {
    ++Sent;
    OpenOnDemand();
    if (!Opened && !Appending) {
        ++Lost;  // the file could not be made; OpenOnDemand noted why
        return;
    }
    const int64_t unwritten = Writer->UnwrittenRows;
    try {
        if (Appending) {
            AppendRow();
            return;
        }
        Writer->NewRecord();
        for (int i = 0; i < ColumnCount; ++i) Writer->SetValue(i, Reader->GetValue(i));
        Writer->Write();
        HasRows = true;
    } catch (const std::exception& e) {
        // The row stays counted as failed; only its copy in the file is lost. The writer counts
        // the rows it could not write; a row that never reached it is counted here.
        if (Appending || Writer->UnwrittenRows == unwritten) ++Lost;
        NoteFailure("Write bad file error: ", e);
    }
}

void TBadFileCreator::AppendRow() {
    Writer->NewRecord();
    for (int i = 0; i < ColumnCount; ++i) Writer->SetValue(i, Reader->GetValue(i));
    Writer->Write();
    AppendFileBytes(FileName, Writer->TakePendingText());
    HasRows = true;
}

void TBadFileCreator::WriteText(const std::string& text, int64_t rows) {
    Sent += rows;
    OpenOnDemand();
    if (Opened) {
        // The file stays locked between the writer and the rows appended after the text.
        TFolderLock lock(GetAppConfigPath("Quorlix"));
        try {
            Writer->AfterWork();
        } catch (const std::exception& e) {
            NoteFailure("Close bad file error: ", e);
        }
        TakeWriterLosses();
        Opened = false;
        HoldFile();
    }
    try {
        AppendFileBytes(FileName, text + "\r\n");
        HasRows = true;
    } catch (const std::exception& e) {
        Lost += rows;
        NoteFailure("Write bad file error: ", e);
    }
    Writer = NewWriter();
    ConfigureWriter(*Writer, false);
    Appending = true;
}

void TBadFileCreator::Flush() {
    if (!Opened) return;
    try {
        Writer->Flush();
    } catch (const std::exception& e) {
        NoteFailure("Write bad file error: ", e);
    }
}

void TBadFileCreator::HoldFile() {
    Hold.reset();
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    Hold = std::make_unique<TFileDescriptor>(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) TLog::Global().Debug("Bad file: cannot lock " + FileName);
}

void TBadFileCreator::Close() {
    if (Opened) {
        try {
            Writer->AfterWork();
        } catch (const std::exception& e) {
            NoteFailure("Close bad file error: ", e);
        }
        TakeWriterLosses();
        Opened = false;
    }
    Hold.reset();
    Appending = false;
    // Only a file this run made is removed: an older file (of an earlier run, or one that another
    // run is writing right now) keeps its rows.
    if (HasRows)
        KeptFiles.insert(FileName);
    else if (CreatedInRun && !FileName.empty())
        DeleteFile(FileName);
    CreatedInRun = false;
}

}  // namespace quorlix
