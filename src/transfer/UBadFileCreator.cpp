/*
 * Collects the rows a transfer could not load into a comma-separated file in the configuration
 * folder. StartCreate takes the file name and the columns from the reader; the file is opened only
 * when a first row or text arrives (OpenOnDemand), and Close keeps it when anything was written
 * and deletes it otherwise. After WriteText puts a line of its own into the file, the creator
 * switches to appending: each later row is encoded by a fresh writer and added to the end of the
 * file. Names of kept files are remembered, so a later run of the same creator picks name_2,
 * name_3 and so on.
 */
#include "transfer/UBadFileCreator.h"

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UStringList.h"
#include "transfer/UDataReader.h"
#include "transfer/file/UTxtWriter.h"

namespace quorlix {

namespace {

constexpr const char* kBadFileEncoding = "UTF-8 + BOM";

// The configuration folder + the file-name part of a proposed name.
std::string InConfigFolder(const std::string& proposed) {
    // Any folder given in the proposed name is dropped.
    return GetAppConfigPath("Quorlix") + ExtractFileName(proposed);
}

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
    FileName = InConfigFolder(reader->GetBadFileName());
    if (KeptFiles.count(FileName)) {
        const std::string ext = ExtractFileExt(FileName);
        const std::string stem = ChangeFileExt(FileName, "");
        // For example, with bad.csv already kept, the next file is bad_2.csv, then bad_3.csv.
        for (int n = 2; KeptFiles.count(FileName); ++n) FileName = stem + "_" + std::to_string(n) + ext;
    }
    ColumnCount = reader->GetFieldCount();
    ColumnNames.clear();
    for (int i = 0; i < ColumnCount; ++i) ColumnNames.push_back(reader->GetFieldName(i));
    ConfigureWriter(*Writer, reader->HasFieldNames());
}

void TBadFileCreator::OpenOnDemand() {
    // In append mode rows go straight to the file's end, so the writer is not opened.
    if (Opened || Appending) return;
    HasRows = false;
    try {
        FileName = InConfigFolder(FileName);
        ForceAppConfigPath();
        Writer->SetFileName(FileName);
        Writer->BeforeWork();
        Opened = true;
    } catch (const std::exception& e) {
        // The transfer goes on without the file; the next failed row tries again.
        TLog::Global().Debug(std::string("Create bad file error: ") + e.what());
    }
}

void TBadFileCreator::WriteRow() {
    OpenOnDemand();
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
        // The row stays counted as failed; only its copy in the file is lost.
        TLog::Global().Debug(std::string("Write bad file error: ") + e.what());
    }
}

void TBadFileCreator::AppendRow() {
    Writer->NewRecord();
    for (int i = 0; i < ColumnCount; ++i) Writer->SetValue(i, Reader->GetValue(i));
    Writer->Write();
    // The written row is taken from the writer's pending text, encoded, and cleared there, then
    // added to the file's end.
    const std::string bytes = Writer->EncodeText(Writer->PendingText);
    Writer->PendingText.clear();
    Writer->PendingLength = 0;
    AppendFileBytes(FileName, bytes);
    HasRows = true;
}

void TBadFileCreator::WriteText(const std::string& text) {
    OpenOnDemand();
    if (Opened) {
        // The writer's file is finished first, so the text comes after its rows.
        Writer->AfterWork();
        Opened = false;
    }
    AppendFileBytes(FileName, text + "\r\n");
    HasRows = true;
    // The fresh writer has no header row, since the file already has content.
    Writer = NewWriter();
    ConfigureWriter(*Writer, false);
    Appending = true;
}

void TBadFileCreator::Close() {
    if (Opened) {
        try {
            Writer->AfterWork();
        } catch (const std::exception& e) {
            TLog::Global().Debug(std::string("Close bad file error: ") + e.what());
        }
        Opened = false;
    }
    Appending = false;
    // A kept name is never chosen again; a file without rows is deleted, and its name stays free
    // for the next run.
    if (HasRows)
        KeptFiles.insert(FileName);
    else if (!FileName.empty())
        DeleteFile(FileName);
}

}  // namespace quorlix
