#include "app/app_state.h"

namespace quendrel {

AppStateSlot::AppStateSlot() : owner_(std::this_thread::get_id()) {}

AppStateSlot::~AppStateSlot() {
    std::optional<AppState> leaving = std::move(state_);
    state_.reset();
    leaving.reset();
}

void AppStateSlot::install(AppState state) { state_.emplace(std::move(state)); }

AppStateBorrow::AppStateBorrow(AppStateSlot& slot) : slot_(slot) {
    if (slot.borrowed_ || !slot.state_ || std::this_thread::get_id() != slot.owner_) return;
    slot.borrowed_ = true;
    state_ = &*slot.state_;
}

AppStateBorrow::~AppStateBorrow() { release(); }

void AppStateBorrow::release() {
    if (!state_) return;
    state_ = nullptr;
    slot_.borrowed_ = false;
}

}  // namespace quendrel
