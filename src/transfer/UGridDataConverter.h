#pragma once
// The row loop of one item. TIterativeConverter holds the loop's state and stop flag and owns the
// status object the outputers are bound to; TGridDataConverter runs it over the session's convert
// item. The session executor creates one converter and calls Execute once per item. (The loop itself
// arrives with the convert item; until then Execute raises.)
//
// Execute is virtual so that a run can be driven by another loop (the executor's tests script one).
// Window thread only; Stop may be called from a handler that runs while the loop pumps messages.
#include <cstdint>
#include <memory>
#include <string>

#include "transfer/UConvertStatus.h"

namespace quorlix {

class TConvertItem;

class TIterativeConverter {
public:
    TIterativeConverter();
    virtual ~TIterativeConverter();
    TIterativeConverter(const TIterativeConverter&) = delete;
    TIterativeConverter& operator=(const TIterativeConverter&) = delete;

    // Rows handled so far in this item (0-based index of the row in hand).
    int64_t CurrentIndex = 0;
    // The step the loop is in ("HasNext", "Next", "ConvertOneRecord", "DoAfterConvertSome"), reported
    // by the executor when an exception escapes the loop.
    std::string StepName;

    // Owned; reused for every item.
    TConvertStatus& Status() { return *OwnedStatus; }

    // Runs one item; true when it returns.
    virtual bool Execute() = 0;
    void Stop() { Stopped = true; }
    bool IsStopped() const { return Stopped; }

protected:
    bool Stopped = false;

private:
    std::unique_ptr<TConvertStatus> OwnedStatus;
};

class TGridDataConverter : public TIterativeConverter {
public:
    // The session's convert item (not owned).
    TConvertItem* ConvertItem = nullptr;
    void SetConvertItem(TConvertItem* item) { ConvertItem = item; }

    bool Execute() override;
};

}  // namespace quorlix
