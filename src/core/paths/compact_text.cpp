/*
 * Stores a text of up to 23 bytes inside the object and a longer one in an owned heap buffer, with
 * the last byte telling which. On the heap, the first bytes hold the pointer and the next ones the
 * size, copied in and out with memcpy.
 */
#include "paths/compact_text.h"

#include <cstring>
#include <utility>

namespace quendrel {

CompactText::CompactText(std::string_view text) {
    // A text of exactly 23 bytes still fits, with its size filling the tag byte; sizes 0 to 23 can
    // never equal the heap tag.
    if (text.size() <= tag_at) {
        std::memcpy(bytes_, text.data(), text.size());
        bytes_[tag_at] = static_cast<char>(text.size());
        return;
    }
    char* copy = new char[text.size()];
    std::memcpy(copy, text.data(), text.size());
    const std::size_t size = text.size();
    std::memcpy(bytes_, &copy, sizeof copy);
    std::memcpy(bytes_ + sizeof copy, &size, sizeof size);
    bytes_[tag_at] = static_cast<char>(on_heap);
}

CompactText::CompactText(CompactText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, room);
    other.bytes_[tag_at] = 0;  // what was on the heap is this one's now
}

CompactText& CompactText::operator=(CompactText other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
}

CompactText::~CompactText() {
    if (held_on_heap()) delete[] heap_text();
}

std::string_view CompactText::view() const {
    if (held_on_heap()) return {heap_text(), heap_size()};
    return {bytes_, static_cast<unsigned char>(bytes_[tag_at])};
}

char* CompactText::heap_text() const {
    char* text = nullptr;
    std::memcpy(&text, bytes_, sizeof text);
    return text;
}

std::size_t CompactText::heap_size() const {
    std::size_t size = 0;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return size;
}

}  // namespace quendrel
