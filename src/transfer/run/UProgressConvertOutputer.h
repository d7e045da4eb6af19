#pragma once
// TProgressConvertOutputer: the outputer of the output pages. Besides the log-file lines it fills
// the page's output memo and drives a progress monitor over the page's progress controls; the page
// implements TOutputMemo and TProgressDisplay.
#include <memory>
#include <string>

#include "transfer/run/UOutputer.h"
#include "transfer/run/UProgressMonitor.h"

namespace quorlix {

// The output memo of a page.
class TOutputMemo {
public:
    virtual ~TOutputMemo() = default;
    virtual void AddLine(const std::string& line) = 0;
    virtual void Clear() = 0;
};

class TProgressConvertOutputer : public TConvertOutputer {
public:
    TProgressConvertOutputer();

    // Created with the outputer and freed with it.
    TGUIProgressMonitor& Monitor() { return *OwnedMonitor; }

    // The page's progress controls go to the monitor; both are kept (not owned, may be nullptr).
    void SetControls(TProgressDisplay* display, TOutputMemo* memo);

    // A memo line when there is a memo, then the inherited log-file line.
    void Output(const std::string& msg) override;
    // Empties the memo and resets the monitor.
    void Clear() override;

    void DoError() override;
    void DoStop() override;
    void DoStart() override;
    void DoProgress() override;
    void DoEnd() override;
    // "Preparing ......" in the message label with the busy cursor while an item is initialised.
    void DoBeforeInit() override;
    void DoAfterInit() override;

private:
    std::unique_ptr<TGUIProgressMonitor> OwnedMonitor;
    TProgressDisplay* Display = nullptr;  // not owned
    TOutputMemo* Memo = nullptr;          // not owned
    bool Busy = false;
};

}  // namespace quorlix
