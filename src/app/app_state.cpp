#include "app/app_state.h"

namespace quendrel {
namespace {

struct AppStateSlot {
    std::optional<AppState> state;
    bool borrowed = false;
};

// Only the UI thread ever sees a record.
thread_local AppStateSlot slot;

}  // namespace

AppStateBorrow::AppStateBorrow() {
    if (slot.borrowed || !slot.state) return;
    slot.borrowed = true;
    state_ = &*slot.state;
}

AppStateBorrow::~AppStateBorrow() { release(); }

void AppStateBorrow::release() {
    if (!state_) return;
    state_ = nullptr;
    slot.borrowed = false;
}

const CoreContext* core_of_the_record() {
    const AppStateBorrow app;
    return app ? app->core : nullptr;
}

void install_app_state(AppState state) { slot.state.emplace(std::move(state)); }

InstalledAppState::~InstalledAppState() {
    // Taken out first, so that nothing the record's destruction runs can borrow a half-destroyed record.
    std::optional<AppState> leaving = std::move(slot.state);
    slot.state.reset();
    leaving.reset();
}

}  // namespace quendrel
