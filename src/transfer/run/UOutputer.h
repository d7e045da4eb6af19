#pragma once
// Outputers: the line sinks of a run. The session executor sends its lines to Output; a convert
// outputer also follows the row loop's status object through its seven events. TLogConvertOutputer
// writes everything to the run's log file and serves runs without a window; the output pages use a
// TProgressConvertOutputer (UProgressConvertOutputer.h).
//
// Lifecycle: the executor sets the status (SetStatus), calls Clear, then Bind before its item loop;
// the binding stays for the whole run. The status is not owned and must outlive the binding.
// Window thread only.
#include <functional>
#include <string>

namespace quorlix {

class TConvertStatus;

class TOutputer {
public:
    virtual ~TOutputer() = default;

    // Empty: no log file.
    std::string LogFile;
    // The first failure to write LogFile ("Cannot write log file ..."); empty while there was none.
    std::string WriteFailure;
    void SetLogFile(const std::string& fileName) { LogFile = fileName; }

    virtual void Bind() = 0;
    virtual void Clear() {}
    // Appends msg as one time-stamped line to LogFile when one is set; a file that cannot be
    // written raises the file system's exception, and so does every later line (WriteFailure).
    virtual void Output(const std::string& msg);
    // Output, except that a line the log file could not take is not raised: false then, with
    // WriteFailure telling why (for callers that go on to where the run can stop).
    bool TryOutput(const std::string& msg);

protected:
    // Runs step (a handler that writes lines); a line the log file could not take ends the step
    // there and is noted (NoteWriteFailure) instead of raised. False then.
    bool KeepOn(const std::function<void()>& step);
    // The log file took no line (WriteFailure is set) [nothing].
    virtual void NoteWriteFailure() {}
};

class TConvertOutputer : public TOutputer {
public:
    // The word for rows in the texts; "records" when left empty at Bind.
    std::string UnitWord;
    // The run's status (not owned).
    TConvertStatus* Status = nullptr;
    void SetStatus(TConvertStatus* status) { Status = status; }

    // Fills in UnitWord, gives it to the status as its RowUnitName and points the status's events at
    // the handlers below. Raises when no status is set. A handler's line that the log file cannot
    // take does not leave the event (it fires inside the row loop): the status's LogFailure says
    // it, and the loop stops at the next row.
    void Bind() override;

    virtual void DoError() = 0;
    virtual void DoStop() = 0;
    virtual void DoStart() = 0;
    virtual void DoEnd() = 0;
    virtual void DoProgress() = 0;
    virtual void DoBeforeInit() = 0;
    virtual void DoAfterInit() = 0;

protected:
    // The status's LogFailure := WriteFailure.
    void NoteWriteFailure() override;
    // "<rows> <unit>,    Elapsed: hh:nn:ss.zzz" of the status.
    std::string EndLineStart() const;
    // "<errors> <unit> can not convert."
    std::string ErrorCountText() const;
    // "<rows> <unit> in doubt (...)."
    std::string InDoubtText() const;
    // "<rows> <unit> not read (...)." for the rows the item left unread (UnreadRows).
    std::string UnreadText() const;
    // After EndLineStart: the failed rows, the rows in doubt and the rows not read, those there
    // are, each after `first` for the first of them and four blanks for the others.
    std::string EndLineCounts(const std::string& first) const;
    // "<unmatched> of <converted> <unit> matched no row of the table." (Update, Delete); empty when
    // the item looked no rows up.
    std::string UnmatchedText() const;
};

// Everything to the log file: errors, the stop message and the end line of each item.
class TLogConvertOutputer : public TConvertOutputer {
public:
    void DoError() override;
    void DoStop() override;
    // The source and target texts (when both are set), then the end line, followed by
    // ".    <n> <unit> can not convert." when rows failed (and the rows in doubt and not read,
    // when there are); then, for Update and Delete, how many rows matched no row of the table.
    void DoEnd() override;
    void DoStart() override {}
    void DoProgress() override {}
    void DoBeforeInit() override {}
    void DoAfterInit() override {}
};

}  // namespace quorlix
