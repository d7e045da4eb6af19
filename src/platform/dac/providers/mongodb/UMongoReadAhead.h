#pragma once
// TMongoReadAhead: the documents of a cursor read on a thread of their own, so that the server's
// next batch is on its way while the caller's thread converts the documents read before. The
// reader thread hands raw documents over in chunks through a queue bounded in bytes and in
// documents; the caller takes the chunks in the order they were read.
//
// Threads: the read function runs on the reader thread only; Next and Stop are called from one
// other thread (the caller's). Whatever the read function uses (the cursor, the client) must not be
// used by another thread while it runs: the caller guards it with a lock of its own, or stops the
// reader first.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorlix {

// Documents as the server sent them, back to back (each begins with its own 32-bit length).
struct TMongoDocumentChunk {
    std::string Data;
    size_t Count = 0;

    void Clear() {
        Data.clear();
        Count = 0;
    }
};

class TMongoReadAhead {
public:
    // Appends the next documents to chunk (which comes empty) and returns true while more may
    // follow, false after the last one. When `stopping` turns true it should return soon (what it
    // appended then is dropped). An exception it throws ends the stream: the caller gets it after
    // the documents appended before it. handOver() hands the documents appended to chunk so far
    // to the caller at once and empties chunk for the documents that follow: for the moment before
    // a round trip to the server, so that the caller never waits for one that the documents it
    // could have do not need. It does not wait for room (room for a chunk was there when the read
    // began).
    using TReadChunk = std::function<bool(TMongoDocumentChunk& chunk, const std::atomic<bool>& stopping,
                                          const std::function<void()>& handOver)>;

    // Starts the reader thread. The queue holds at most maxBytes and maxDocs of documents, except
    // that one chunk always fits into an empty queue. The reader reads a chunk only when one of
    // the size of its last would fit, so that it does not hold a read chunk while it waits for
    // room (with large documents: one queued, none in hand). A chunk buffer handed back is kept
    // for reuse only when it is not larger than a quarter of maxBytes.
    TMongoReadAhead(TReadChunk read, size_t maxBytes, size_t maxDocs);
    ~TMongoReadAhead();  // Stop()
    TMongoReadAhead(const TMongoReadAhead&) = delete;
    TMongoReadAhead& operator=(const TMongoReadAhead&) = delete;

    // The next chunk into `chunk` (its old buffer goes back to the reader for reuse); waits while
    // the reader is still reading it. False at the end; the reader's exception is rethrown at the
    // end instead, at every call. False after Stop.
    bool Next(TMongoDocumentChunk& chunk);
    // Next would not wait: a chunk is queued, or the stream has ended.
    bool HasNext();

    // Asks the reader to stop, wakes it when it waits for room, and joins it. Returns once the read
    // in progress (a round trip to the server) has come back. Idempotent.
    void Stop();

private:
    void Run();
    // The documents of chunk so far into the queue (the read function's handOver).
    void HandOver(TMongoDocumentChunk& chunk);
    // Queues chunk (waiting for room) and, when last, ends the stream with error. False when
    // stopped.
    bool Push(TMongoDocumentChunk& chunk, bool last, std::exception_ptr error);

    TReadChunk Read;
    const size_t MaxBytes;
    const size_t MaxDocs;
    std::atomic<bool> Stopping{false};

    std::mutex Mutex;               // guards what follows
    std::condition_variable Ready;  // a chunk was queued or the stream ended
    std::condition_variable Room;   // a chunk was taken or the caller stops
    std::deque<TMongoDocumentChunk> Queue;
    std::vector<TMongoDocumentChunk> Spares;  // emptied buffers for the reader to fill again
    size_t QueuedBytes = 0;
    size_t QueuedDocs = 0;
    size_t LastBytes = 0;  // of the chunk pushed last
    size_t LastDocs = 0;
    bool Ended = false;
    std::exception_ptr Error;

    std::thread Reader;  // last: started when everything above is ready
};

}  // namespace quorlix
