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
// Failures of creating, writing and closing the file are logged (debug) and do not stop the
// transfer; an error while appending a batch writer's text (WriteText) is raised.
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
    // reader propagate.
    void StartCreate(TDataReader* reader);
    void ClearHasRows() { HasRows = false; }
    // Appends the raw values of the row the reader took last.
    void WriteRow();
    // Appends a batch writer's failure text unchanged, followed by CR LF.
    void WriteText(const std::string& text);
    // Closes the file; deletes it when nothing was written in the item.
    void Close();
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

    std::unique_ptr<TTxtWriter> Writer;
    // Column names of the current reader.
    std::vector<std::string> ColumnNames;
    // The file was created in this item and then closed for a text block: later rows are appended.
    bool Appending = false;
    // Files earlier items of this run left with rows.
    std::set<std::string> KeptFiles;
    // The current item created FileName.
    bool CreatedInRun = false;
    // The lock on the file while rows are appended after a text block.
    std::unique_ptr<TFileDescriptor> Hold;
};

}  // namespace quorlix
