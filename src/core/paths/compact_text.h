#pragma once
// An unchanging text in 24 bytes, where a std::string takes 32: up to 23 bytes are held in place, a
// longer text on the heap. A switch of many targets holds four paths per target, each with its last
// name, and names are mostly short.

#include <cstddef>
#include <string_view>

namespace quendrel {

class CompactText {
public:
    CompactText() noexcept { bytes_[tag_at] = 0; }
    explicit CompactText(std::string_view text);
    CompactText(const CompactText& other) : CompactText(other.view()) {}
    CompactText(CompactText&& other) noexcept;
    CompactText& operator=(CompactText other) noexcept;
    ~CompactText();

    std::string_view view() const;

private:
    static constexpr std::size_t room = 24;
    static constexpr std::size_t tag_at = room - 1;
    // The last byte: how many bytes are held in place, or that the text is on the heap, where the first
    // bytes then say and how long it is.
    static constexpr unsigned char on_heap = 0xff;

    bool held_on_heap() const { return static_cast<unsigned char>(bytes_[tag_at]) == on_heap; }
    char* heap_text() const;
    std::size_t heap_size() const;

    alignas(char*) char bytes_[room];
};

}  // namespace quendrel
