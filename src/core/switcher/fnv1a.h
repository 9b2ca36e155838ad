#pragma once
// FNV-1a 64: the hash of the content fingerprint.

#include <cstdint>
#include <span>
#include <string_view>

namespace quendrel {

class Fnv1a {
public:
    static constexpr std::uint64_t offset_basis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t prime = 0x100000001b3ULL;

    Fnv1a() = default;
    // Goes on from where a hash of earlier bytes stopped: feeding the rest gives the hash of the whole.
    explicit Fnv1a(std::uint64_t earlier) : value_(earlier) {}

    void feed(std::span<const unsigned char> bytes) {
        std::uint64_t h = value_;
        for (const unsigned char b : bytes) {
            h ^= b;
            h *= prime;
        }
        value_ = h;
    }
    void feed(std::string_view text) {
        feed(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = offset_basis;
};

}  // namespace quendrel
