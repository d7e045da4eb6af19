/*
 * Keeps the current run's counts where a signal handler or another thread can read them without a
 * lock. The run's thread keeps the sum of finished items in gFinished, publishes it (plus the
 * current item's counts) into the slot that is not current, then flips gCurrent. Read starts at
 * the current slot and checks the slot's version, switching slots when a copy was caught
 * mid-write. Until StartRunTotals sets gStarted, WriteRunTotals writes nothing. It builds its line
 * in a fixed buffer on the stack and sends it with write(2), keeping errno for the interrupted
 * code.
 */
#include "platform/rtl/URunTotals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace quorlix {

namespace {

using TCount = std::atomic<int64_t>;
// Lock-free atomics are needed here: their loads are usable inside a signal handler.
static_assert(TCount::is_always_lock_free, "the totals are read in signal handlers");
static_assert(std::atomic<unsigned>::is_always_lock_free, "the totals are read in signal handlers");

// Two copies: the writer fills the one not published and then publishes it, so that a handler
// interrupting the writer always finds a whole copy. Each copy's version is odd while it is being
// written, for a reader on another thread.
struct TSlot {
    std::atomic<unsigned> Version{0};
    TCount Committed{0}, Failed{0}, InDoubt{0}, Held{0}, NotRead{0}, NotReadUnknown{0};
};

TSlot gSlots[2];
std::atomic<unsigned> gCurrent{0};
std::atomic<bool> gStarted{false};
// The finished items' counts; the run's thread only.
TRunCounts gFinished;

void Publish(const TRunCounts& c) {
    // Writes into the slot that is not current, so a handler interrupting here reads the other,
    // complete slot.
    TSlot& slot = gSlots[(gCurrent.load(std::memory_order_relaxed) + 1) % 2];
    const unsigned version = slot.Version.load(std::memory_order_relaxed);
    // An odd version marks the slot as being written; the release fence keeps this store ahead of
    // the count stores for a reader on another thread.
    slot.Version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.Committed.store(c.Committed, std::memory_order_relaxed);
    slot.Failed.store(c.Failed, std::memory_order_relaxed);
    slot.InDoubt.store(c.InDoubt, std::memory_order_relaxed);
    slot.Held.store(c.Held, std::memory_order_relaxed);
    slot.NotRead.store(c.NotRead, std::memory_order_relaxed);
    slot.NotReadUnknown.store(c.NotReadUnknown, std::memory_order_relaxed);
    // The version is even again, two past where it started (0, then 1 while writing, then 2).
    slot.Version.store(version + 2, std::memory_order_release);
    // The slot becomes current only once all its counts are stored.
    gCurrent.store(static_cast<unsigned>(&slot - gSlots), std::memory_order_release);
}

// A whole copy; after a few tries against a writer on another thread, the last one read.
TRunCounts Read() noexcept {
    TRunCounts c;
    unsigned at = gCurrent.load(std::memory_order_acquire);
    // Each retry moves to the other slot; at most 8 tries, so a handler never spins for long.
    for (int tries = 0; tries < 8; ++tries, at ^= 1) {
        const TSlot& slot = gSlots[at];
        const unsigned before = slot.Version.load(std::memory_order_acquire);
        c = {slot.Committed.load(std::memory_order_relaxed),
             slot.Failed.load(std::memory_order_relaxed),
             slot.InDoubt.load(std::memory_order_relaxed),
             slot.Held.load(std::memory_order_relaxed),
             slot.NotRead.load(std::memory_order_relaxed),
             slot.NotReadUnknown.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        // A copy is kept only when its version was even before the reads and unchanged after them.
        if (before % 2 == 0 && slot.Version.load(std::memory_order_relaxed) == before) break;
    }
    return c;
}

// A line built in place, cut at its capacity.
struct TLine {
    char Text[1024];
    size_t Size = 0;
    // Copies up to the buffer's capacity and silently drops the rest.
    void Add(const char* s) {
        while (*s && Size < sizeof Text) Text[Size++] = *s++;
    }
    void Add(int64_t n) {
        char digits[24];
        size_t k = 0;
        // Negating as unsigned converts INT64_MIN without overflow; its 19 digits and sign fit in
        // 24 bytes.
        uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        do {
            digits[k++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        // Digits are produced least significant first and copied back in reverse: -120 collects
        // "021-" and writes "-120".
        if (n < 0) digits[k++] = '-';
        while (k > 0 && Size < sizeof Text) Text[Size++] = digits[--k];
    }
};

}  // namespace

TRunCounts operator+(const TRunCounts& a, const TRunCounts& b) {
    // NotReadUnknown is combined with OR rather than added: either side having an unknown rest
    // marks the sum.
    return {a.Committed + b.Committed, a.Failed + b.Failed,   a.InDoubt + b.InDoubt,
            a.Held + b.Held,           a.NotRead + b.NotRead, a.NotReadUnknown | b.NotReadUnknown};
}

void StartRunTotals() {
    // Resets the finished counts, so a previous run's totals are not published again.
    gFinished = TRunCounts();
    Publish(gFinished);
    // Set after the first publish, so a reader that sees it finds this run's zeroed totals.
    gStarted.store(true, std::memory_order_release);
}

// gFinished is left as it is; the item's counts so far only enter what is published.
void PublishItemTotals(const TRunCounts& item) { Publish(gFinished + item); }

void EndItemTotals(const TRunCounts& item) {
    gFinished = gFinished + item;
    Publish(gFinished);
}

void WriteRunTotals(int fd, const char* lead) noexcept {
    if (!gStarted.load(std::memory_order_acquire)) return;
    const TRunCounts c = Read();
    TLine line;
    line.Add(lead);
    line.Add(": ");
    line.Add(c.Committed);
    line.Add(" records committed, ");
    line.Add(c.Failed);
    line.Add(" failed, ");
    line.Add(c.InDoubt);
    line.Add(" in doubt (sent to the target, their commit not confirmed: the table may hold them or not)");
    if (c.Held > 0) {
        line.Add(", ");
        line.Add(c.Held);
        line.Add(" read and not yet sent (not in the table)");
    }
    if (c.NotRead > 0 || c.NotReadUnknown != 0) {
        line.Add(", ");
        line.Add(c.NotRead);
        // With an unknown rest this reads, for example, "5 and more (how many is not known) not
        // read from the source".
        line.Add(c.NotReadUnknown != 0 ? " and more (how many is not known)" : "");
        line.Add(" not read from the source");
    }
    line.Add(".\n");
    // The end of the line stays even when the lead filled it.
    if (line.Size == sizeof line.Text) line.Text[line.Size - 1] = '\n';
    // Saved and restored, so a signal handler calling this leaves errno as the interrupted code
    // had it.
    const int saved = errno;
    for (size_t done = 0; done < line.Size;) {
        const ssize_t n = ::write(fd, line.Text + done, line.Size - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero write or any error other than EINTR ends the attempt; there is nowhere else to
        // report it.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    errno = saved;
}

}  // namespace quorlix
