#include "switcher/hash_stream.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace quendrel {
namespace {

// Larger than a core's own cache: the helper then finds a half in the shared cache instead of
// pulling it line by line out of the reading core's (measured: 256 KiB halves hashed ~7% slower),
// and handing a half over costs nothing next to hashing it.
constexpr std::size_t half_size = std::size_t{1} << 20;
// Most streams are a file or two of settings. A stream's halves start this small and grow to their
// full size once the first is full: a full buffer for each would be room never used, and an edit
// check that reads many small files would leave its thread's allocator holding it.
constexpr std::size_t first_half_size = std::size_t{1} << 15;
// Below this a helper thread costs about what it saves.
constexpr std::uint64_t helper_threshold = std::uint64_t{1} << 20;

}  // namespace

HashStream::~HashStream() { stop_helper(); }

void HashStream::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto space = room();
        const std::size_t count = std::min(space.size(), bytes.size());
        std::memcpy(space.data(), bytes.data(), count);
        filled(count);
        bytes.remove_prefix(count);
    }
}

HashStream::HashStream(std::uint64_t earlier) : half_size_(first_half_size), hash_(earlier) {}

std::span<unsigned char> HashStream::room() {
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<unsigned char[]>(2 * half_size_);
    return {half(halves_) + fill_, half_size_ - fill_};
}

void HashStream::filled(std::size_t count) {
    fill_ += count;
    if (fill_ < half_size_) return;
    hand_over();
    // Without a helper both halves are hashed by now, and the buffer can be made anew.
    if (half_size_ < half_size && !helper_.joinable()) {
        half_size_ = half_size;
        buffer_.reset();
    }
}

std::uint64_t HashStream::value() {
    hand_over();
    stop_helper();
    return hash_.value();
}

std::size_t HashStream::mark() {
    (void)room();  // the halves exist before a mark can be hashed
    mark_offsets_[halves_ % 2].push_back(fill_);
    return mark_count_++;
}

unsigned char* HashStream::half(std::uint32_t number) const { return buffer_.get() + (number % 2) * half_size_; }

void HashStream::hand_over() {
    if (fill_ == 0 && mark_offsets_[halves_ % 2].empty()) return;
    const std::uint32_t number = halves_++;
    if (!helper_.joinable()) {
        hash_half(number, fill_);
        const bool crossed = hashed_here_ < helper_threshold && hashed_here_ + fill_ >= helper_threshold;
        hashed_here_ += fill_;
        fill_ = 0;
        if (crossed) start_helper();
        return;
    }
    lengths_[number % 2] = fill_;
    fill_ = 0;
    handed_.fetch_add(2, std::memory_order_release);
    handed_.notify_one();
    // The half to fill next was handed on two halves ago.
    for (auto done = done_.load(std::memory_order_acquire); done + 1 < halves_;
         done = done_.load(std::memory_order_acquire))
        done_.wait(done, std::memory_order_acquire);
}

void HashStream::start_helper() {
    handed_.store(2 * halves_, std::memory_order_relaxed);
    done_.store(halves_, std::memory_order_relaxed);
    try {
        helper_ = std::thread([this, next = halves_] { hash_on_helper(next); });
    } catch (const std::system_error&) {
        // No thread to be had: the hashing goes on here.
    }
}

void HashStream::stop_helper() {
    if (!helper_.joinable()) return;
    handed_.fetch_or(1, std::memory_order_release);
    handed_.notify_one();
    helper_.join();
}

void HashStream::hash_on_helper(std::uint32_t next) {
    for (;;) {
        auto handed = handed_.load(std::memory_order_acquire);
        while (handed / 2 == next) {
            if ((handed & 1) != 0) return;
            handed_.wait(handed, std::memory_order_acquire);
            handed = handed_.load(std::memory_order_acquire);
        }
        hash_half(next, lengths_[next % 2]);
        done_.store(++next, std::memory_order_release);
        done_.notify_one();
    }
}

void HashStream::hash_half(std::uint32_t number, std::size_t length) {
    const unsigned char* bytes = half(number);
    std::size_t hashed = 0;
    auto& offsets = mark_offsets_[number % 2];
    for (const std::size_t offset : offsets) {
        hash_.feed(std::span(bytes + hashed, offset - hashed));
        mark_values_.push_back(hash_.value());
        hashed = offset;
    }
    hash_.feed(std::span(bytes + hashed, length - hashed));
    offsets.clear();
}

}  // namespace quendrel
