#pragma once
// Batch outputers: per-item listeners of the session executor for sessions of several items.
// The executor calls, per item, SetSourceItem, SetResult, SetRows (not for "Failed") and
// SetDestItem, in this order, so the monitor moves once per item, after the item; Start and
// SetTotal before the first item and Finish after the last.
#include <cstdint>
#include <memory>
#include <string>

#include "transfer/run/UProgressMonitor.h"

namespace quorlix {

class TBatchOutputer {
public:
    virtual ~TBatchOutputer() = default;
    virtual void SetSourceItem(const std::string& name) = 0;
    // "Success", "Partly" or "Failed"; "Unfinished" for an item (counted "Partly") that ended
    // before its source was read to the end (a stop, the error limit, a read error).
    virtual void SetResult(const std::string& text) = 0;
    virtual void SetRows(int64_t count) = 0;
    virtual void SetDestItem(const std::string& name) = 0;
    virtual void Start() = 0;
    virtual void SetTotal(int64_t itemCount) = 0;
    virtual void Finish(int64_t totalRows) = 0;
    virtual void SetMessage(const std::string& text) = 0;
};

// Shows the items done ("Success" and "Partly") on a progress monitor.
class TProgressBatchOutputer : public TBatchOutputer {
public:
    TProgressBatchOutputer();

    std::string SourceItem;
    std::string DestItem;
    int64_t Done = 0;   // items whose result was "Success" or "Partly"
    int64_t Rows = 0;   // the last item's rows (kept, not shown)
    int64_t Total = 0;  // items of the session
    // Created with the outputer and freed with it.
    TGUIProgressMonitor& Monitor() { return *OwnedMonitor; }

    // The page's progress controls (not owned) and the items word (e.g. "collections").
    void SetControls(TProgressDisplay* display, const std::string& unitWord);

    void Start() override;
    void SetTotal(int64_t itemCount) override;
    void SetSourceItem(const std::string& name) override;
    void SetResult(const std::string& text) override;
    void SetRows(int64_t count) override;
    void SetDestItem(const std::string& name) override;
    // Shows the items done and appends "Total Records: " + totalRows to the message.
    void Finish(int64_t totalRows) override;
    void SetMessage(const std::string& text) override;

private:
    // Moves the monitor once both names of the item are known.
    void Refresh();

    std::unique_ptr<TGUIProgressMonitor> OwnedMonitor;
};

}  // namespace quorlix
