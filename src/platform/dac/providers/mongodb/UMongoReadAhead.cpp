/*
 * Runs a cursor's read function on a thread of its own and passes the chunks it fills to one
 * consuming thread through a deque bounded by MaxBytes and MaxDocs. The reader waits on Room
 * before each read and again in Push, while Next waits on Ready. The queue, its counters, the
 * spare buffers and the end state all sit under one mutex. Next hands emptied buffers back as
 * spares for the reader to refill, and Stop joins the reader before it clears the queue.
 */
#include "platform/dac/providers/mongodb/UMongoReadAhead.h"

#include <utility>

namespace quorlix {

namespace {
constexpr size_t kMaxSpares = 2;
}

TMongoReadAhead::TMongoReadAhead(TReadChunk read, size_t maxBytes, size_t maxDocs)
    : Read(std::move(read)), MaxBytes(maxBytes), MaxDocs(maxDocs) {
    Reader = std::thread([this] { Run(); });
}

// Stop joins the reader before any member it uses is destroyed.
TMongoReadAhead::~TMongoReadAhead() { Stop(); }

void TMongoReadAhead::Run() {
    TMongoDocumentChunk chunk;
    // HandOver takes the very chunk object Read is appending to, so after it Read goes on filling
    // an emptied buffer in the same place.
    const std::function<void()> handOver = [this, &chunk] { HandOver(chunk); };
    try {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(Mutex);
                // Room for a chunk like the last one before it is read: read documents are not
                // held in hand while the queue is full.
                Room.wait(lock, [&] {
                    return Stopping.load() || Queue.empty() ||
                           (QueuedBytes + LastBytes <= MaxBytes && QueuedDocs + LastDocs <= MaxDocs);
                });
                if (Stopping.load()) return;
                // Only a chunk that Push moved into the queue has no buffer left; a chunk that
                // read nothing keeps its own buffer.
                if (chunk.Data.capacity() == 0 && !Spares.empty()) {
                    chunk = std::move(Spares.back());
                    Spares.pop_back();
                }
            }
            chunk.Clear();
            bool more = true;
            std::exception_ptr error;
            try {
                more = Read(chunk, Stopping, handOver);
            } catch (...) {
                error = std::current_exception();
                more = false;
            }
            // A false Push means Stop came, and the chunk is dropped.
            if (!Push(chunk, !more, error) || !more) return;
        }
    } catch (...) {
        // Out of memory while queueing: the caller must not wait for a chunk that never comes.
        std::lock_guard<std::mutex> lock(Mutex);
        // An end Push already recorded keeps its own error.
        if (!Ended) {
            Ended = true;
            Error = std::current_exception();
        }
        Ready.notify_all();
    }
}

bool TMongoReadAhead::Push(TMongoDocumentChunk& chunk, bool last, std::exception_ptr error) {
    std::unique_lock<std::mutex> lock(Mutex);
    // An empty queue admits any chunk, so one larger than MaxBytes still passes.
    Room.wait(lock, [&] {
        return Stopping.load() || Queue.empty() ||
               (QueuedBytes + chunk.Data.size() <= MaxBytes && QueuedDocs + chunk.Count <= MaxDocs);
    });
    if (Stopping.load()) return false;
    if (chunk.Count > 0) {
        LastBytes = chunk.Data.size();
        LastDocs = chunk.Count;
        QueuedBytes += chunk.Data.size();
        QueuedDocs += chunk.Count;
        Queue.push_back(std::move(chunk));
        chunk = TMongoDocumentChunk();
    }
    if (last) {
        Ended = true;
        Error = std::move(error);
    }
    Ready.notify_all();
    return true;
}

void TMongoReadAhead::HandOver(TMongoDocumentChunk& chunk) {
    if (chunk.Count == 0) return;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        // Stop clears the queue anyway.
        if (Stopping.load()) return;  // dropped with the rest
        QueuedBytes += chunk.Data.size();
        QueuedDocs += chunk.Count;
        Queue.push_back(std::move(chunk));
        chunk = TMongoDocumentChunk();
        if (!Spares.empty()) {
            chunk = std::move(Spares.back());
            Spares.pop_back();
        }
    }
    chunk.Clear();
    Ready.notify_all();
}

bool TMongoReadAhead::HasNext() {
    std::lock_guard<std::mutex> lock(Mutex);
    return !Queue.empty() || Ended;
}

bool TMongoReadAhead::Next(TMongoDocumentChunk& chunk) {
    std::unique_lock<std::mutex> lock(Mutex);
    // With MaxBytes 8 MiB, a buffer of up to 2 MiB is kept, and at most kMaxSpares of them.
    if (chunk.Data.capacity() > 0 && chunk.Data.capacity() <= MaxBytes / 4 && Spares.size() < kMaxSpares) {
        chunk.Clear();
        Spares.push_back(std::move(chunk));
    }
    chunk = TMongoDocumentChunk();
    Ready.wait(lock, [&] { return !Queue.empty() || Ended; });
    // Queued chunks come out before the end is reported, so the documents read before an exception
    // reach the caller first.
    if (Queue.empty()) {
        if (Error) std::rethrow_exception(Error);
        return false;
    }
    chunk = std::move(Queue.front());
    Queue.pop_front();
    QueuedBytes -= chunk.Data.size();
    QueuedDocs -= chunk.Count;
    // A reader that waits for room goes on once half of the queue is free, not for every chunk
    // taken: it then reads several chunks in one go instead of waking at each.
    if (QueuedBytes <= MaxBytes / 2 && QueuedDocs <= MaxDocs / 2) Room.notify_all();
    return true;
}

void TMongoReadAhead::Stop() {
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Stopping = true;
    }
    Room.notify_all();
    if (Reader.joinable()) Reader.join();
    std::lock_guard<std::mutex> lock(Mutex);
    // After Stop, Next returns false with no error and does not wait.
    Ended = true;
    Error = nullptr;
    Queue.clear();
    QueuedBytes = QueuedDocs = 0;
}

}  // namespace quorlix
