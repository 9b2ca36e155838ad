/*
 * The writer fills current_ up to chunk_size and pushes it onto ready_, blocking while four chunks
 * are waiting. The reader takes chunks in order and hands its used buffer back to spare_, which
 * the writer reuses instead of allocating a new one.
 */
#include "switcher/chunk_pipe.h"

#include <algorithm>

namespace quendrel {

void ChunkPipe::write(std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        if (current_.capacity() < chunk_size) current_.reserve(chunk_size);
        const std::size_t room = chunk_size - current_.size();
        // For example, writing 2.5 MiB into an empty pipe sends two full chunks and leaves 0.5 MiB
        // in current_ until more bytes arrive or finish() is called.
        const std::size_t taken = std::min(room, bytes.size());
        current_.insert(current_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        bytes = bytes.subspan(taken);
        if (current_.size() == chunk_size) send_current();
    }
}

void ChunkPipe::send_current() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_.size() < chunks_in_flight; });
    ready_.push_back(std::move(current_));
    current_ = Chunk();
    if (!spare_.empty()) {
        current_ = std::move(spare_.back());
        spare_.pop_back();
    }
    changed_.notify_all();
}

void ChunkPipe::finish(bool succeeded) {
    if (!current_.empty()) send_current();
    std::lock_guard lock(mutex_);
    finished_ = true;
    succeeded_ = succeeded;
    changed_.notify_all();
}

bool ChunkPipe::next(Chunk& chunk) {
    std::unique_lock lock(mutex_);
    // A chunk with no buffer, as on the first call, has nothing to give back.
    if (chunk.capacity() > 0) {
        chunk.clear();
        spare_.push_back(std::move(chunk));
        chunk = Chunk();
    }
    changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
    // Waking with nothing ready means the writer has finished and every chunk was already taken.
    if (ready_.empty()) return false;
    chunk = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return true;
}

bool ChunkPipe::succeeded() const {
    std::lock_guard lock(mutex_);
    return finished_ && succeeded_;
}

}  // namespace quendrel
