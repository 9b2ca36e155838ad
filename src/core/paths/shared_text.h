#pragma once
// An unchanging text that its holders share by count, held in the room of one pointer: a switch of
// many targets holds four paths per target, each with the text of its folder.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quendrel {

class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string_view text);
    SharedText(const SharedText& other) noexcept;
    SharedText(SharedText&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
    SharedText& operator=(SharedText other) noexcept;
    ~SharedText();

    std::string_view view() const { return shared_ ? std::string_view(shared_->text) : std::string_view(); }

private:
    struct Shared {
        const std::string text;
        // Copies of one path may go to other threads (the staging's, the judging's).
        std::atomic<std::size_t> holders{1};
    };

    Shared* shared_ = nullptr;
};

}  // namespace quendrel
