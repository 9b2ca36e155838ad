#include "paths/shared_text.h"

#include <utility>

namespace quendrel {

SharedText::SharedText(std::string_view text) : shared_(new Shared{std::string(text)}) {}

SharedText::SharedText(const SharedText& other) noexcept : shared_(other.shared_) {
    if (shared_ != nullptr) shared_->holders.fetch_add(1, std::memory_order_relaxed);
}

SharedText& SharedText::operator=(SharedText other) noexcept {
    std::swap(shared_, other.shared_);
    return *this;
}

SharedText::~SharedText() {
    // The last holder must see every other holder's use of the text done before it frees it.
    if (shared_ != nullptr && shared_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared_;
}

}  // namespace quendrel
