#pragma once
// Hands a byte stream from one thread to another in large chunks, so that reading the next chunk
// overlaps with working on the previous one. A few chunks are in flight at most.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace quendrel {

class ChunkPipe {
public:
    using Chunk = std::vector<unsigned char>;

    // Writer side: bytes are gathered into chunks; finish() sends the last one and whether all went well.
    void write(std::span<const unsigned char> bytes);
    void write(std::string_view text) {
        write(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    }
    void finish(bool succeeded);

    // Reader side: the next chunk, or false once the writer has finished and every chunk was taken.
    // The chunk taken before is given back for reuse.
    bool next(Chunk& chunk);
    bool succeeded() const;

private:
    static constexpr std::size_t chunk_size = 1 << 20;
    static constexpr std::size_t chunks_in_flight = 4;

    void send_current();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> ready_;
    std::vector<Chunk> spare_;
    Chunk current_;
    bool finished_ = false;
    bool succeeded_ = false;
};

}  // namespace quendrel
