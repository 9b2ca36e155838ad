#pragma once
// The fingerprint's byte stream, hashed beside the reading. FNV-1a takes one multiply per byte in a
// chain no processor can shorten, so the reading (copies from the page cache, the system calls of a
// walk, the writes of a copy) is taken off its way: the bytes gather in one buffer of two halves,
// and while a helper thread hashes the one half, the walk fills the other. A short stream is hashed
// on the caller's thread alone; the helper starts only once the stream is long enough to gain from it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_ops.h"
#include "switcher/fnv1a.h"

namespace quendrel {

class HashStream final : public ByteSink {
public:
    // `earlier` is the hash of the bytes that came before this stream's: value() then answers the hash
    // of them all.
    explicit HashStream(std::uint64_t earlier = Fnv1a::offset_basis);
    HashStream(const HashStream&) = delete;
    HashStream& operator=(const HashStream&) = delete;
    ~HashStream() override;

    // The markers and names of the stream.
    void write(std::string_view bytes);
    // Contents go straight into the buffer: read into the room, then say how much was filled.
    std::span<unsigned char> room() override;
    void filled(std::size_t count) override;
    // The hash of everything written; the helper is gone afterwards.
    std::uint64_t value();
    // Asks for the hash of the stream up to here, without waiting for it: after value(), marks()
    // holds it at the index answered, the marks in the order they were made.
    std::size_t mark();
    const std::vector<std::uint64_t>& marks() const { return mark_values_; }

private:
    unsigned char* half(std::uint32_t number) const;
    void hand_over();
    void start_helper();
    void stop_helper();
    void hash_on_helper(std::uint32_t next);
    void hash_half(std::uint32_t number, std::size_t length);

    std::unique_ptr<unsigned char[]> buffer_;  // both halves, made when first needed
    std::size_t half_size_;                    // small at first, set before the helper starts
    std::size_t fill_ = 0;                     // bytes in the half being filled
    std::uint32_t halves_ = 0;                 // halves handed on so far; the next one fills half `halves_ % 2`
    std::uint64_t hashed_here_ = 0;            // bytes hashed on this thread before the helper started
    Fnv1a hash_;                               // the helper's while it runs
    std::array<std::size_t, 2> lengths_{};     // bytes in each half handed to the helper
    // Where in each half a mark was made; like the half's bytes, the helper's once handed over.
    std::array<std::vector<std::size_t>, 2> mark_offsets_;
    std::size_t mark_count_ = 0;
    std::vector<std::uint64_t> mark_values_;  // filled by whoever hashes; read after value()
    std::atomic<std::uint32_t> handed_{0};     // twice the halves handed to the helper, plus one at the end
    std::atomic<std::uint32_t> done_{0};       // halves the helper has hashed
    std::thread helper_;
};

}  // namespace quendrel
