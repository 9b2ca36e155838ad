/*
 * Hands the application record out to one borrower at a time, and only on the thread that built
 * the slot.
 */
#include "app/app_state.h"

namespace quendrel {

AppStateSlot::AppStateSlot() : owner_(std::this_thread::get_id()) {}

AppStateSlot::~AppStateSlot() {
    std::unique_ptr<AppState> leaving = std::move(state_);
    leaving.reset();
}

void AppStateSlot::install(AppState state) { state_ = std::make_unique<AppState>(std::move(state)); }

AppStateBorrow::AppStateBorrow(AppStateSlot& slot) : slot_(slot) {
    // An empty borrow never sets the flag, so releasing it cannot free another borrower's hold.
    if (slot.borrowed_ || !slot.state_ || std::this_thread::get_id() != slot.owner_) return;
    slot.borrowed_ = true;
    state_ = slot.state_.get();
}

AppStateBorrow::~AppStateBorrow() { release(); }

void AppStateBorrow::release() {
    if (!state_) return;
    state_ = nullptr;
    slot_.borrowed_ = false;
}

}  // namespace quendrel
