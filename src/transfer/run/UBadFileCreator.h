#pragma once
// TBadFileCreator: the bad-row file of a transfer: the rows one item failed to write, as UTF-8
// (with byte-order mark) comma-separated text, every value in double quotes, a header line of the
// source column names when the source has names. One object serves every item of a session.
//
// Per item: StartCreate (after the reader opened) -> any number of WriteRow / WriteText (the first
// creates the file, moving an older file of that name aside as name + ".bak") -> Close (the file is
// closed; a file this run created and left empty is deleted, a file of an earlier run never is).
//
// Concurrent runs: while an item writes its file it holds a lock on it (flock), and a run that
// finds the file it would write locked by another run writes a numbered file instead
// ("x_bad_2.csv"), so no run replaces or deletes the file of another. Runs choose and create their
// files one at a time under a lock on the configuration folder.
//
// The file always lies in the configuration folder: only the file-name part of the name the reader
// proposes is used, so a reader can neither write nor delete a file elsewhere. Within one run, an
// item whose proposed name is that of a file an earlier item left with rows (two collection names
// that clean to the same file name) gets a numbered name too, so no item's file is replaced or
// deleted by a later one; EndRun forgets those files.
// Failures of creating, writing and closing the file do not stop the transfer, but they are
// counted: every row handed to the file (a row, or the rows of a batch writer's text) that does not
// reach it is a lost row, with the first reason (the file's name and the system's message). Rows
// wait in the row writer until Flush or Close: Flush before reporting, so that the counts hold.
// Nothing is left half-written: a row cut by a full disk is taken back, and a file whose start
// failed is removed again, so that the next try does not move it over the previous run's ".bak".
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorlix {

class TDataReader;
class TFileDescriptor;
class TTxtWriter;

class TBadFileCreator {
public:
    TBadFileCreator();
    ~TBadFileCreator();
    TBadFileCreator(const TBadFileCreator&) = delete;
    TBadFileCreator& operator=(const TBadFileCreator&) = delete;

    // The file of the current item, in the configuration folder.
    std::string FileName;
    // A row or a text reached the file in the current item.
    bool HasRows = false;
    // The file is open through the row writer.
    bool Opened = false;
    // The current item's reader (not owned).
    TDataReader* Reader = nullptr;
    int ColumnCount = 0;

    // Takes the reader's bad-row file name and column names; the file is not touched. Errors of the
    // reader propagate; a name that stands for a FIFO, a socket or a folder raises Exception naming
    // it (the rows could not be kept there).
    void StartCreate(TDataReader* reader);
    void ClearHasRows() { HasRows = false; }
    // Appends the raw values of the row the reader took last.
    void WriteRow();
    // Appends a batch writer's failure text unchanged, followed by CR LF; rows: how many failed
    // rows the text holds.
    void WriteText(const std::string& text, int64_t rows = 1);
    // Writes the rows handed so far to the file.
    void Flush();
    // Closes the file; deletes it when nothing was written in the item.
    void Close();
    // Failed rows handed to the file in the current item, and those of them that are not in it.
    int64_t SentRows() const { return Sent; }
    int64_t LostRows() const;
    // Why rows are not in the file (the first failure of the item); empty when none was lost.
    const std::string& LossReason() const { return Reason; }
    // The run ended: the next item's file may take any name again.
    void EndRun() { KeptFiles.clear(); }

private:
    std::unique_ptr<TTxtWriter> NewWriter() const;
    // The proposed name, or the first numbered one that neither an item of this run kept nor
    // another run holds.
    std::string FreeFileName(const std::string& proposed) const;
    // Locks the file for the rest of the item once the writer has closed it.
    void HoldFile();
    void ConfigureWriter(TTxtWriter& writer, bool header) const;
    void OpenOnDemand();
    // Rows after a text block go to the end of the file of this item (no second mark, header or
    // backup).
    void AppendRow();
    // Records a failure of the file (the first one of the item is its reason).
    void NoteFailure(const char* what, const std::exception& e);
    // Adds the rows the current row writer could not write to Lost.
    void TakeWriterLosses();

    std::unique_ptr<TTxtWriter> Writer;
    // Column names of the current reader.
    std::vector<std::string> ColumnNames;
    // The file was created in this item and then closed for a text block: later rows are appended.
    bool Appending = false;
    // See SentRows and LostRows: Lost holds the losses outside the current row writer's count.
    int64_t Sent = 0;
    int64_t Lost = 0;
    std::string Reason;
    // Files earlier items of this run left with rows.
    std::set<std::string> KeptFiles;
    // The current item created FileName.
    bool CreatedInRun = false;
    // The lock on the file while rows are appended after a text block.
    std::unique_ptr<TFileDescriptor> Hold;
};

}  // namespace quorlix
