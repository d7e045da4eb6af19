#include "platform/dac/providers/mongodb/UMongoStream.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <mongoc/mongoc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/dac/UServerWait.h"
#include "platform/rtl/UStopSignal.h"

namespace quorlix {

namespace {

// How long one wait of the library's stream lasts before ours looks whether to give the read up.
constexpr int32_t kSliceMs = 250;
// The same for a read beside, whose caller may abandon it at the end of the rows: it is not kept
// waiting for longer.
constexpr int32_t kSideSliceMs = 50;
// Not one of the library's stream types.
constexpr int kWatchedStreamType = 0x5158;

thread_local std::string tGivenUpRead;
// The latest read given up on any thread: the failure may be told on another thread than the one
// whose read it was (a cursor's read-ahead ends, its owner finds the cursor's error). Both texts
// stay until taken or until a read gets its data: a command's retries (the client library retries
// a read on a new connection) must not hide why the command failed.
std::mutex gGivenUpLock;
std::string gGivenUpRead;

void NoteGivenUp(const std::string& text) {
    std::lock_guard<std::mutex> lock(gGivenUpLock);
    gGivenUpRead = text;
}

void ForgetGivenUp(bool quiet) {
    tGivenUpRead.clear();
    if (quiet) return;
    std::lock_guard<std::mutex> lock(gGivenUpLock);
    gGivenUpRead.clear();
}

// What a stream of ours holds beside the library's vtable.
struct TStreamState : IServerWaitBreaker {
    mongoc_stream_t* Inner = nullptr;   // owned
    mongoc_stream_t* Reader = nullptr;  // what the reads read: Inner, or the stream Inner buffers
    std::string Server;
    std::atomic<bool> GiveUp{false};        // the watcher ended the read in progress
    bool TimedOut = false;                  // the last read ended at its timeout (or was given up)
    const TMongoSideWatch* Side = nullptr;  // not owned: set for the streams of a read beside

    std::string WaitServer() const override { return Server; }
    // A read cannot be cancelled on the server: either way it is given up.
    void CancelWait() noexcept override { GiveUp = true; }
    void AbortWait() noexcept override { GiveUp = true; }
};

// The library calls a stream through the vtable at its start.
struct TWatchedStream {
    mongoc_stream_t Vtable;
    TStreamState* State;
};
static_assert(std::is_standard_layout_v<TWatchedStream>, "the library sees the vtable at the start");

TStreamState& StateOf(mongoc_stream_t* stream) { return *reinterpret_cast<TWatchedStream*>(stream)->State; }

void Free(mongoc_stream_t* stream) {
    auto* w = reinterpret_cast<TWatchedStream*>(stream);
    delete w->State;
    delete w;
}

void Destroy(mongoc_stream_t* stream) {
    mongoc_stream_destroy(StateOf(stream).Inner);
    Free(stream);
}

void Failed(mongoc_stream_t* stream) {
    mongoc_stream_failed(StateOf(stream).Inner);
    Free(stream);
}

int Close(mongoc_stream_t* stream) { return mongoc_stream_close(StateOf(stream).Inner); }
int Flush(mongoc_stream_t* stream) { return mongoc_stream_flush(StateOf(stream).Inner); }

// The TMongoBeforeSend of this thread, or none.
thread_local const std::function<void()>* tBeforeSend = nullptr;

ssize_t Writev(mongoc_stream_t* stream, mongoc_iovec_t* iov, size_t iovcnt, int32_t timeoutMs) {
    if (const std::function<void()>* before = tBeforeSend) {
        // Not again from within itself.
        tBeforeSend = nullptr;
        try {
            (*before)();
        } catch (...) {
            // Out of memory handing documents over: the message goes out all the same.
        }
        tBeforeSend = before;
    }
    return mongoc_stream_writev(StateOf(stream).Inner, iov, iovcnt, timeoutMs);
}

int SetSockOpt(mongoc_stream_t* stream, int level, int name, void* value, mongoc_socklen_t length) {
    return mongoc_stream_setsockopt(StateOf(stream).Inner, level, name, value, length);
}

mongoc_stream_t* BaseStream(mongoc_stream_t* stream) { return StateOf(stream).Inner; }
bool CheckClosed(mongoc_stream_t* stream) { return mongoc_stream_check_closed(StateOf(stream).Inner); }
bool TimedOut(mongoc_stream_t* stream) {
    TStreamState& s = StateOf(stream);
    return s.TimedOut || mongoc_stream_timed_out(s.Inner);
}
bool ShouldRetry(mongoc_stream_t* stream) { return mongoc_stream_should_retry(StateOf(stream).Inner); }

ssize_t Poll(mongoc_stream_poll_t* streams, size_t count, int32_t timeoutMs);

// The type the library gives its buffered streams, learnt from one made over /dev/null (the type
// numbers are not in its public headers); 0 when none can be made.
int BufferedStreamType() {
    static const int type = [] {
        mongoc_stream_t* file = mongoc_stream_file_new_for_path("/dev/null", O_RDONLY, 0);
        if (!file) return 0;
        mongoc_stream_t* buffered = mongoc_stream_buffered_new(file, 16);
        const int t = buffered->type;
        mongoc_stream_destroy(buffered);  // and the file with it
        return t;
    }();
    return type;
}

mongoc_stream_t* Unwrapped(mongoc_stream_t* stream) {
    return stream && stream->poll == Poll ? StateOf(stream).Inner : stream;
}

ssize_t Poll(mongoc_stream_poll_t* streams, size_t count, int32_t timeoutMs) {
    std::vector<mongoc_stream_poll_t> inner(count);
    for (size_t i = 0; i < count; ++i) inner[i] = {Unwrapped(streams[i].stream), streams[i].events, 0};
    const ssize_t ready = mongoc_stream_poll(inner.data(), count, timeoutMs);
    for (size_t i = 0; i < count; ++i) streams[i].revents = inner[i].revents;
    return ready;
}

// Reads at least minBytes into iov within timeoutMs (negative: no limit), as the library's
// readv does, in slices of kSliceMs between which a read the watcher gave up ends.
ssize_t Readv(mongoc_stream_t* stream, mongoc_iovec_t* iov, size_t iovcnt, size_t minBytes,
              int32_t timeoutMs) {
    TStreamState& s = StateOf(stream);
    s.TimedOut = false;
    // A read that does not wait (a check of the socket) is the library's alone; it leaves what the
    // latest read given up says for the failure that read is told by.
    if (timeoutMs == 0) return mongoc_stream_readv(s.Reader, iov, iovcnt, minBytes, 0);
    std::vector<mongoc_iovec_t> rest(iov, iov + iovcnt);
    size_t at = 0, total = 0;
    const int64_t start = MonotonicMs();
    s.GiveUp = false;
    const TServerWait wait(&s);
    for (;;) {
        const int64_t now = MonotonicMs();
        int32_t slice = s.Side ? kSideSliceMs : kSliceMs;
        const bool stopped = s.GiveUp.load();
        const bool abandoned = s.Side && s.Side->Abandon.load();
        if (timeoutMs > 0 && now - start >= timeoutMs) slice = 0;
        if (stopped || abandoned || slice == 0) {
            s.TimedOut = true;
            tGivenUpRead = TServerWait::GivenUpText(s.Server, now - start, stopped);
            // Told with the failure of the read (TakeGivenUpRead), or at the end of the item when
            // the failure never reaches the user; a read beside is the caller's to tell.
            if (!s.Side) {
                NoteGivenUp(tGivenUpRead);
                if (stopped) NoteEndedWait(tGivenUpRead);
            }
            errno = ETIMEDOUT;
            return -1;
        }
        if (timeoutMs > 0) slice = static_cast<int32_t>(std::min<int64_t>(slice, timeoutMs - (now - start)));
        const ssize_t n = mongoc_stream_readv(s.Reader, rest.data() + at, rest.size() - at, 1, slice);
        if (n > 0) {
            total += static_cast<size_t>(n);
            for (size_t got = static_cast<size_t>(n); got > 0 && at < rest.size();) {
                const size_t part = std::min(got, rest[at].iov_len);
                rest[at].iov_base = static_cast<char*>(rest[at].iov_base) + part;
                rest[at].iov_len -= part;
                got -= part;
                if (rest[at].iov_len == 0) ++at;
            }
            if (total >= minBytes || at == rest.size()) {
                ForgetGivenUp(s.Side != nullptr);
                return static_cast<ssize_t>(total);
            }
            continue;
        }
        // The slice passed without data: wait on. Anything else (the connection closed or failed)
        // is the read's end; the library's errno stays.
        if (n < 0 && mongoc_stream_timed_out(s.Reader) && MonotonicMs() - now >= slice - 5) continue;
        // The last few milliseconds of a read's timeout: the library's read of so short a wait may
        // fail at once without calling it a timeout (it does not wait below its clock's grain);
        // the timeout above ends the read then.
        if (n < 0 && slice < 10 &&
            (errno == EAGAIN || errno == EWOULDBLOCK || errno == ETIMEDOUT || errno == EINTR))
            continue;
        return total > 0 && total >= minBytes ? static_cast<ssize_t>(total) : -1;
    }
}

mongoc_stream_t* Wrap(mongoc_stream_t* inner, const std::string& server, const TMongoSideWatch* side) {
    auto* w = new TWatchedStream{};
    w->State = new TStreamState;
    w->State->Inner = inner;
    w->State->Side = side;
    // A buffered stream fills its buffer with all that a read asks for, and a read of the socket
    // that times out with a part of it drops that part: read in slices, a read through it would
    // lose the data of every slice that ends early. The reads go to the stream it buffers (TCP or
    // TLS), which gives what has come; its own buffer is never filled, as nothing else reads it.
    w->State->Reader = inner->type == BufferedStreamType() && BufferedStreamType() != 0
                           ? mongoc_stream_get_base_stream(inner)
                           : inner;
    w->State->Server = server;
    mongoc_stream_t& v = w->Vtable;
    v.type = kWatchedStreamType;
    v.destroy = Destroy;
    v.close = Close;
    v.flush = Flush;
    v.writev = Writev;
    v.readv = Readv;
    v.setsockopt = SetSockOpt;
    v.get_base_stream = BaseStream;
    v.check_closed = CheckClosed;
    v.poll = Poll;
    v.failed = Failed;
    v.timed_out = TimedOut;
    v.should_retry = ShouldRetry;
    return &w->Vtable;
}

// The library's own way of opening a connection (TCP, TLS by the client's settings). It is
// exported under this name but declared in no public header: it is looked up, and a library
// without it keeps its streams unwatched.
mongoc_stream_initiator_t DefaultInitiator() {
    static const mongoc_stream_initiator_t initiator = reinterpret_cast<mongoc_stream_initiator_t>(
        ::dlsym(RTLD_DEFAULT, "mongoc_client_default_stream_initiator"));
    return initiator;
}

mongoc_stream_t* InitiateFor(const mongoc_uri_t* uri, const mongoc_host_list_t* host, mongoc_client_t* client,
                             const TMongoSideWatch* side, bson_error_t* error) {
    mongoc_stream_t* inner = DefaultInitiator()(uri, host, client, error);
    if (!inner) return nullptr;
    try {
        return Wrap(inner, std::string("MongoDB server ") + host->host_and_port, side);
    } catch (const std::exception&) {
        // Out of memory: the library's stream serves unwatched.
        return inner;
    }
}

mongoc_stream_t* Initiate(const mongoc_uri_t* uri, const mongoc_host_list_t* host, void* client,
                          bson_error_t* error) {
    return InitiateFor(uri, host, static_cast<mongoc_client_t*>(client), nullptr, error);
}

mongoc_stream_t* InitiateSide(const mongoc_uri_t* uri, const mongoc_host_list_t* host, void* watch,
                              bson_error_t* error) {
    auto* side = static_cast<TMongoSideWatch*>(watch);
    return InitiateFor(uri, host, side->Client, side, error);
}

}  // namespace

TMongoBeforeSend::TMongoBeforeSend(const std::function<void()>& before) : Outer(tBeforeSend) {
    tBeforeSend = &before;
}

TMongoBeforeSend::~TMongoBeforeSend() { tBeforeSend = Outer; }

void WatchMongoReads(mongoc_client_t* client) {
    if (DefaultInitiator()) mongoc_client_set_stream_initiator(client, Initiate, client);
}

void WatchMongoSideReads(TMongoSideWatch& watch) {
    if (DefaultInitiator()) mongoc_client_set_stream_initiator(watch.Client, InitiateSide, &watch);
}

std::string TakeGivenUpRead() {
    std::string text;
    text.swap(tGivenUpRead);
    std::lock_guard<std::mutex> lock(gGivenUpLock);
    if (text.empty()) text = gGivenUpRead;
    gGivenUpRead.clear();
    return text;
}

}  // namespace quorlix
